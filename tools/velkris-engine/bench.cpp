// velkris-engine bench: a fixed set of perfts over the engine's tree and a
// fixed set of searches. The total of leaves and evaluated positions is a
// signature of every answer the engine gives; leaves and evaluations per
// second are the speed figures.
#include <chrono>
#include <cstdio>

#include "ai/helpers.h"
#include "ai/split_points.h"
#include "analyse.h"
#include "command.h"
#include "rules/moves.h"
#include "rules/perft.h"
#include "state/state.h"

namespace {

// One timed perft: a start that is set up afresh and the depth to count from it. The leaves go
// into the final signature, so changing, adding or dropping an entry changes that number even when
// the engine's answers stay the same.
struct BenchPerft {
  const char* label;
  NewGameOptions start;
  int depth;
};

NewGameOptions Zorp(int rows) {
  NewGameOptions o;
  o.rows = rows;
  return o;
}
NewGameOptions ZorpWith(int rows, bool castling, bool queenSide, bool enPassant) {
  NewGameOptions o = Zorp(rows);
  o.castling = castling;
  o.queenSide = queenSide;
  o.enPassant = enPassant;
  return o;
}
// Setting seeded matters as much as the seed itself: without it SetUpNewGame takes a seed from the
// clock, and the leaf count could differ from run to run.
NewGameOptions Zorper(int rows, std::uint64_t seed) {
  NewGameOptions o = Zorp(rows);
  o.zorper = true;
  o.seeded = true;
  o.seed = seed;
  return o;
}

const BenchPerft kBenchPerfts[] = {
    {"zorp 5x5", Zorp(5), 7},
    {"zorp 6x5", Zorp(6), 6},
    {"zorp 5x5 queen-side castling, en passant", ZorpWith(5, true, true, true), 6},
    {"zorp 6x5 king-side castling, en passant", ZorpWith(6, true, false, true), 5},
    {"zorper 5x5 seed 1", Zorper(5, 1), 5},
    {"zorper 6x5 seed 2", Zorper(6, 2), 5},
};

// Deep enough for the search's every part to take its share of the time.
constexpr int kMasterBenchDepth = 16;

}  // namespace

int BenchCommand(const Args& args) {
  Args rest = args;
  int masterThreads = 1;  // the master's bench counts one thread's positions unless told
  if (rest.size() >= 2 && rest[0] == "--threads") {
    SetSearchThreads(static_cast<int>(ParseNumber(rest[1], 1, kMaxSearchThreads, "--threads")));
    masterThreads = SearchThreads();
    rest.erase(rest.begin(), rest.begin() + 2);
  }
  if (rest.size() == 2 && rest[0] == "--write-positions") {
    WriteBenchPositions(rest[1]);
    return 0;
  }
  if (!rest.empty() && rest[0] == "--master") {
    const int depth =
        rest.size() == 2 ? static_cast<int>(ParseNumber(rest[1], 1, 64, "--master")) : kMasterBenchDepth;
    if (rest.size() > 2) throw UsageError("unexpected argument \"" + rest[2] + "\"");
    std::printf("master nodes: %llu\n",
                static_cast<unsigned long long>(BenchMasterSearches(depth, masterThreads)));
    return 0;
  }
  if (!rest.empty()) throw UsageError("unexpected argument \"" + rest[0] + "\"");
  std::uint64_t totalLeaves = 0;
  double totalSeconds = 0;
  for (const BenchPerft& b : kBenchPerfts) {
    SetUpNewGame(b.start);
    LoadRootPosition(GameBoard);
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t leaves = PerftRoot(b.depth, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    totalLeaves += leaves;
    totalSeconds += seconds;
    std::printf("perft %d %-42s %12llu leaves %8.3f s\n", b.depth, b.label,
                static_cast<unsigned long long>(leaves), seconds);
    std::fflush(stdout);
  }
  std::printf("total leaves: %llu\n", static_cast<unsigned long long>(totalLeaves));
  std::printf("time: %.3f s\n", totalSeconds);
  std::printf("leaves per second: %.0f\n", totalSeconds > 0 ? totalLeaves / totalSeconds : 0.0);
  const std::uint64_t evals = BenchSearches();
  std::printf("bench: %llu\n", static_cast<unsigned long long>(totalLeaves + evals));
  return 0;
}
