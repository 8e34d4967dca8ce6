// The search half of velkris-engine bench: the computer's search at a few
// levels from fixed positions. The count of evaluated positions is fixed by
// the rules for each position and level, so it joins the bench signature.
#include <chrono>
#include <cstdio>

#include "ai/search.h"
#include "analyse.h"
#include "platform/headless.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "shell/state.h"

namespace {

struct BenchSearch {
  const char* label;
  NewGameOptions start;
  int level;
};

NewGameOptions Start(int rows, bool zorper = false, std::uint64_t seed = 0) {
  NewGameOptions o;
  o.rows = rows;
  o.zorper = zorper;
  o.seeded = true;
  o.seed = seed;
  return o;
}

const BenchSearch kBenchSearches[] = {
    {"zorp 5x5", Start(5), 1},
    {"zorp 5x5", Start(5), 2},
    {"zorp 5x5", Start(5), 3},
    {"zorp 5x5", Start(5), 4},
    {"zorp 5x5", Start(5), 5},
    {"zorp 6x5", Start(6), 4},
    {"zorper 5x5 seed 1", Start(5, true, 1), 4},
    {"zorper 6x5 seed 2", Start(6, true, 2), 3},
};

}  // namespace

std::uint64_t BenchSearches() {
  std::uint64_t totalEvals = 0;
  double totalSeconds = 0;
  for (const BenchSearch& b : kBenchSearches) {
    SetUpNewGame(b.start);
    level = b.level;
    plat::Headless console;
    plat::SetTextMode(true);
    ResetAiState();
    searchInterrupted = false;
    plat::SeedRandom(1);
    LoadGamePosition(GameBoard);
    const auto t0 = std::chrono::steady_clock::now();
    SearchBestMove();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto evals = static_cast<std::uint64_t>(evalCount);
    totalEvals += evals;
    totalSeconds += seconds;
    std::printf("search level %d %-34s %12llu evals %8.3f s %10.0f evals/s\n", b.level, b.label,
                static_cast<unsigned long long>(evals), seconds, seconds > 0 ? evals / seconds : 0.0);
    std::fflush(stdout);
  }
  std::printf("total evals: %llu\n", static_cast<unsigned long long>(totalEvals));
  std::printf("evals per second: %.0f\n", totalSeconds > 0 ? totalEvals / totalSeconds : 0.0);
  return totalEvals;
}
