// The search half of velkris-engine bench: the computer's search at a few
// levels from fixed positions, starts and middle games. The count of
// evaluated positions is fixed by the rules for each position and level, so it
// joins the bench signature.
#include <chrono>
#include <cstdio>
#include <string>

#include "ai/master.h"
#include "ai/search.h"
#include "analyse.h"
#include "platform/headless.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "shell/files.h"
#include "state/state.h"
#include "ui/computer_view.h"

namespace {

// A new game's position, or a middle game drawn over it: rows from the
// highest (Black's home row) down, upper case White, lower case Black, with
// its officer kinds when they differ from the new game's.
struct BenchPosition {
  const char* name;
  NewGameOptions start;
  const char* rows[kMaxBoardRows];
  int officers[5];
  int promoSlot;
};

NewGameOptions Start(int rows, bool zorper = false, std::uint64_t seed = 0) {
  NewGameOptions o;
  o.rows = rows;
  o.zorper = zorper;
  o.seeded = true;
  o.seed = seed;
  return o;
}

const BenchPosition kPositions[] = {
    {"zorp-5x5", Start(5), {}, {}, 0},
    {"zorp-6x5", Start(6), {}, {}, 0},
    {"zorper-5x5-seed-1", Start(5, true, 1), {}, {}, 0},
    {"zorper-6x5-seed-2", Start(6, true, 2), {}, {}, 0},
    // Bishops traded, a knight out, pawns locked in the centre.
    {"zorp-5x5-middle", Start(5), {"r.kqn", "pp.p.", ".Np.p", "PP.PP", "RBKQ."}, {}, 0},
    // Wizards, jokers, dukes and an earl, White's earl in Black's half.
    {"zorper-6x5-middle",
     Start(6, true, 2),
     {"w.kdj", "pp.pp", "..p..", ".E.P.", "PPP.P", "W.KDJ"},
     {0, 8, 7, 11, 9},
     3},
};

struct BenchSearch {
  int position;  // index into kPositions
  int level;
};

const BenchSearch kBenchSearches[] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 4}, {2, 4}, {3, 3}, {0, 6}, {4, 4}, {4, 5}, {5, 3}, {5, 4},
};

PieceCode CodeOfLetter(char ch) {
  if (ch == '.') return EMPTY;
  const char up = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  for (int k = 1; k <= kKindCount; ++k) {
    if (PieceLetter[k] == up) return static_cast<PieceCode>(ch == up ? -k : k);
  }
  return EMPTY;
}

void SetUpBenchPosition(const BenchPosition& p) {
  SetUpNewGame(p.start);
  if (p.rows[0] != nullptr) {
    for (auto& row : GameBoard)
      for (PieceCode& cell : row) cell = EMPTY;
    for (int i = 0; i < boardRows; ++i) {
      for (int c = 1; c <= boardCols; ++c) {
        const PieceCode code = CodeOfLetter(p.rows[i][c - 1]);
        GameBoard[boardRows - i][c] = code;
        if (code < 0) ++GameBoard[0][1];
        if (code > 0) ++GameBoard[0][2];
      }
    }
  }
  if (p.promoSlot > 0) {
    for (int s = 1; s <= 4; ++s) OfficerKinds[s] = p.officers[s];
    DefaultPromoSlot = p.promoSlot;
  }
}

}  // namespace

std::uint64_t BenchSearches() {
  std::uint64_t totalEvals = 0;
  double totalSeconds = 0;
  for (const BenchSearch& b : kBenchSearches) {
    const BenchPosition& p = kPositions[b.position];
    SetUpBenchPosition(p);
    level = b.level;
    plat::Headless console;
    plat::SetTextMode(true);
    ResetAiState();
    ConnectComputerView();
    searchInterrupted = false;
    plat::SeedRandom(1);
    LoadGamePosition(GameBoard);
    const auto t0 = std::chrono::steady_clock::now();
    SearchBestMove();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto evals = static_cast<std::uint64_t>(evalCount);
    totalEvals += evals;
    totalSeconds += seconds;
    std::printf("search level %d %-34s %12llu evals %10.6f s %10.0f evals/s\n", b.level, p.name,
                static_cast<unsigned long long>(evals), seconds, seconds > 0 ? evals / seconds : 0.0);
    std::fflush(stdout);
  }
  std::printf("total evals: %llu\n", static_cast<unsigned long long>(totalEvals));
  std::printf("evals per second: %.0f\n", totalSeconds > 0 ? totalEvals / totalSeconds : 0.0);
  return totalEvals;
}

std::uint64_t BenchMasterSearches(int depth, int threads) {
  std::uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const BenchPosition& p : kPositions) {
    SetUpBenchPosition(p);
    master::NewGame();
    master::Limits limits;
    limits.depth = depth;
    limits.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    const master::Report r = master::Search(limits);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    totalNodes += r.nodes;
    totalSeconds += seconds;
    std::printf("master depth %2d %-34s %12llu nodes %10.6f s %10.0f nodes/s\n", r.depth, p.name,
                static_cast<unsigned long long>(r.nodes), seconds, seconds > 0 ? r.nodes / seconds : 0.0);
    std::fflush(stdout);
  }
  std::printf("time: %.3f s\n", totalSeconds);
  std::printf("nodes per second: %.0f\n", totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
  return totalNodes;
}

void WriteBenchPositions(const std::string& dir) {
  for (const BenchPosition& p : kPositions) {
    SetUpBenchPosition(p);
    const std::string path = dir + "/" + p.name + ".tmp";
    plat::TextWriter out;
    OpenOutput(out, path);
    CloseOutput(out, path, WriteSavedGame(out));
    std::printf("%s\n", path.c_str());
  }
}
