// Cross-check of the move generator against Fairy-Stockfish on positions
// reached by random play from both ZORP starts. Without castling and en
// passant, ZORP moves exactly like chess on a 5-column board with no double
// step and promotion to R, B, Q, N: the generator drops moves that leave the
// own king attacked (chess legality), and a side without moves simply has no
// children, which perft counts the same way whatever the game's verdict.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/perft.h"
#include "rules_fixture.h"

namespace {

std::string FindFairyStockfish() {
  if (const char* env = std::getenv("FAIRY_STOCKFISH")) return env;
  for (const char* p :
       {"/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish", "/usr/local/bin/fairy-stockfish"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return "";
}

std::string Fen(const BoardArray& b, int side) {
  std::string fen;
  for (int r = boardRows; r >= 1; --r) {
    int empty = 0;
    for (int c = 1; c <= boardCols; ++c) {
      if (b[r][c] == EMPTY) {
        ++empty;
        continue;
      }
      if (empty) fen += std::to_string(empty);
      empty = 0;
      fen += LetterOf(b[r][c]);
    }
    if (empty) fen += std::to_string(empty);
    if (r > 1) fen += '/';
  }
  return fen + (side == WHITE ? " w" : " b") + " - - 0 1";
}

struct Sample {
  int rows;
  std::string fen;
  BoardArray board;
  int side;
  std::uint64_t leaves;
};

class FairyStockfishCrossCheck : public RulesTest {
 protected:
  // Plays `plies` random listed moves on GameBoard; false when a side ran out of moves.
  bool RandomWalk(std::mt19937& rng, int plies) {
    for (int p = 0; p < plies; ++p) {
      LoadRootPosition(GameBoard);
      GenerateMoves(1);
      const int n = MoveList[1].count;
      if (n == 0) return false;
      const MoveRecord m = MoveList[1].move[1 + static_cast<int>(rng() % n)];
      ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
      std::memcpy(GameBoard, LevelBoard[1], sizeof GameBoard);
      sideToMove = 3 - sideToMove;
    }
    return true;
  }
};

TEST_F(FairyStockfishCrossCheck, PerftThreeOfRandomPositionsFromBothStarts) {
  const std::string engine = FindFairyStockfish();
  if (engine.empty()) GTEST_SKIP() << "fairy-stockfish is not installed";

  char dir[] = "/tmp/velkris-fsf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string ini = std::string(dir) + "/variants.ini";
  const std::string commands = std::string(dir) + "/commands.txt";
  {
    std::ofstream out(ini);
    for (int rows : {5, 6}) {
      out << "[velkris" << rows << ":chess]\n"
          << "maxRank = " << rows << "\nmaxFile = e\npromotionRank = " << rows
          << "\ndoubleStep = false\ncastling = false\n"
          << "startFen = rbkqn/ppppp/" << (rows == 5 ? "5" : "5/5") << "/PPPPP/RBKQN w - - 0 1\n\n";
    }
  }

  std::mt19937 rng(20240611);
  std::vector<Sample> samples;
  std::map<std::string, bool> seen;
  for (int rows : {5, 6}) {
    int kept = 0;
    for (int game = 0; kept < 260 && game < 2000; ++game) {
      StartZorp(rows);
      if (!RandomWalk(rng, 4 + static_cast<int>(rng() % 17))) continue;
      Sample s{rows, Fen(GameBoard, sideToMove), {}, sideToMove, 0};
      if (seen[std::to_string(rows) + s.fen]) continue;
      seen[std::to_string(rows) + s.fen] = true;
      std::memcpy(s.board, GameBoard, sizeof s.board);
      LoadRootPosition(GameBoard);
      s.leaves = PerftRoot(3, nullptr, nullptr);
      samples.push_back(s);
      ++kept;
    }
  }
  ASSERT_GE(samples.size(), 500u);

  {
    std::ofstream out(commands);
    out << "uci\nsetoption name VariantPath value " << ini << "\n";
    int variant = 0;
    for (const Sample& s : samples) {
      if (s.rows != variant) {
        variant = s.rows;
        out << "setoption name UCI_Variant value velkris" << variant << "\n";
      }
      out << "position fen " << s.fen << "\ngo perft 3\n";
    }
    out << "quit\n";
  }
  const std::string run = engine + " < " + commands + " 2>&1";
  std::FILE* pipe = popen(run.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::uint64_t> theirs;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    unsigned long long n = 0;
    if (std::sscanf(line, "Nodes searched: %llu", &n) == 1) theirs.push_back(n);
  }
  pclose(pipe);
  std::remove(ini.c_str());
  std::remove(commands.c_str());
  rmdir(dir);

  ASSERT_EQ(theirs.size(), samples.size()) << "fairy-stockfish answered only part of the positions";
  int mismatches = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].leaves != theirs[i] && ++mismatches <= 10) {
      ADD_FAILURE() << samples[i].rows << " rows, " << samples[i].fen << ": ours " << samples[i].leaves
                    << ", fairy-stockfish " << theirs[i];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
