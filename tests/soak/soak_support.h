// Shared by the soak runs: a throw-away working folder, the position checks
// made after every turn, and the process's memory and stack figures.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/screen.h"
#include "rules/board.h"
#include "state/state.h"

namespace soak {

// A check failed inside the game; carries what was wrong.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The runs live in a fresh folder, so the three files come and go there.
class WorkFolder {
 public:
  WorkFolder() {
    char tmpl[] = "/tmp/velkris-soak-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// The whole of a file (empty when it cannot be read).
inline std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Where(int r, int c) { return " at " + std::to_string(r) + "," + std::to_string(c); }

// What is wrong with the game position and the engine's root copy of it;
// empty when all is well. Only reads.
inline std::string PositionFault() {
  if ((boardRows != 5 && boardRows != 6) || boardCols != 5)
    return "board size " + std::to_string(boardRows) + "x" + std::to_string(boardCols);
  if (sideToMove != WHITE && sideToMove != BLACK) return "side to move " + std::to_string(sideToMove);
  if (HistorySlot < 0 || HistorySlot > kHistorySlots) return "history slot " + std::to_string(HistorySlot);

  int pieces[3] = {0, 0, 0};
  int kings[3] = {0, 0, 0};
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) {
      const PieceCode code = GameBoard[r][c];
      if (r == 0) continue;  // the counts
      const bool on = r <= boardRows && c >= 1;
      if (!on) {
        if (code != EMPTY) return "piece " + std::to_string(code) + " off the board" + Where(r, c);
        continue;
      }
      if (code < -kKindCount || code > kKindCount) return "piece code " + std::to_string(code) + Where(r, c);
      if (code == EMPTY) continue;
      const int side = code < 0 ? WHITE : BLACK;
      ++pieces[side];
      if (KindOf(code) == KING) ++kings[side];
      // A pawn on its promotion row has been promoted (an archer may stand
      // there: it is one of the kinds a pawn can become).
      if (KindOf(code) == PAWN && r == PromoRow[side]) return "unpromoted pawn" + Where(r, c);
    }
  for (int side = WHITE; side <= BLACK; ++side) {
    const std::string s = side == WHITE ? "White" : "Black";
    if (GameBoard[0][side] != pieces[side])
      return s + " count " + std::to_string(GameBoard[0][side]) + " but " + std::to_string(pieces[side]) +
             " on the board";
    if (pieces[side] > kBlocSize) return s + " has " + std::to_string(pieces[side]) + " pieces";
    if (kings[side] > 1) return s + " has " + std::to_string(kings[side]) + " kings";
  }

  // The engine's root level, when it holds this position (after a move it
  // does: the move was made there and copied back), must list exactly the
  // pieces on the board in its blocs and know where the kings stand.
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c)
      if (LevelBoard[1][r][c] != GameBoard[r][c]) return {};
  for (int side = WHITE; side <= BLACK; ++side) {
    const std::string s = side == WHITE ? "White" : "Black";
    const BlocList& bloc = Bloc[1][side];
    if (bloc.count < 0 || bloc.count > kBlocSize) return s + " bloc count " + std::to_string(bloc.count);
    int listed = 0;
    bool seen[kMaxBoardRows + 1][kMaxBoardCols + 1] = {};
    for (int k = 1; k <= bloc.count; ++k) {
      const BlocEntry e = bloc.entry[k];
      if (e.row == 0 && e.col == 0) continue;  // a captured piece
      if (!OnBoard(e.row, e.col)) return s + " bloc entry off the board" + Where(e.row, e.col);
      if (!IsOwnPiece(side, LevelBoard[1][e.row][e.col]))
        return s + " bloc entry on no own piece" + Where(e.row, e.col);
      if (seen[e.row][e.col]) return s + " bloc lists a square twice" + Where(e.row, e.col);
      seen[e.row][e.col] = true;
      ++listed;
    }
    if (listed != pieces[side])
      return s + " bloc lists " + std::to_string(listed) + " of " + std::to_string(pieces[side]) + " pieces";
    const bool king = kings[side] == 1;
    if (KingPresent[1][side] != king) return s + " king presence wrong";
    if (king && KindOf(LevelBoard[1][KingRow[1][side]][KingCol[1][side]]) != KING)
      return s + " king not where the engine has it" + Where(KingRow[1][side], KingCol[1][side]);
  }
  return {};
}

inline std::string ScreenDump() {
  std::string dump;
  for (int l = 1; l <= plat::kLines; ++l) dump += "|" + std::string(plat::LineText(l)) + "|\n";
  return dump;
}

// Kilobytes of a /proc/self/status field (VmHWM: peak resident size, VmRSS).
inline long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// Address of this call's frame, for stack-depth probes.
[[gnu::noinline]] inline std::uintptr_t StackMark() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// A seed from the environment ("random" or unset with allowRandom: from the
// clock), else the fallback.
inline std::uint64_t SeedFromEnv(const char* name, std::uint64_t fallback, bool allowRandom) {
  const char* v = std::getenv(name);
  if (v != nullptr && std::string(v) != "random" && *v != 0) return std::strtoull(v, nullptr, 0);
  if ((v != nullptr && std::string(v) == "random") || allowRandom) {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ static_cast<std::uint64_t>(getpid());
  }
  return fallback;
}

inline long LongFromEnv(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::strtol(v, nullptr, 0) : fallback;
}

}  // namespace soak
