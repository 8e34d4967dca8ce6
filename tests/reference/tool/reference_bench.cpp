// Side-by-side search timing of the fast engine and the reference engine on
// one saved-game position (bench/compare.sh runs it). Each search is repeated
// until it has run for the minimum time, so that short ones are measured
// too; both must give the same value and evaluation count.
//
//   velkris-reference-bench --position FILE --levels FROM-TO [--min-time SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/search.h"
#include "platform/headless.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "reference/engine/reference.h"
#include "rules/board.h"
#include "shell/files.h"
#include "state/state.h"
#include "ui/computer_view.h"

namespace {

struct Result {
  int score;
  double evals;
  double seconds;  // for one search
};

Result Time(bool fast, int searchLevel, double minTime) {
  int runs = 0;
  double total = 0;
  Result r{};
  do {
    level = searchLevel;
    ResetAiState();
    searchInterrupted = false;
    plat::SeedRandom(1);
    const auto t0 = std::chrono::steady_clock::now();
    if (fast) {
      LoadGamePosition(GameBoard);
      SearchBestMove();
    } else {
      ref::LoadGamePosition(GameBoard);
      ref::SearchBestMove();
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    r.score = bestScore[1];
    r.evals = evalCount;
  } while (total < minTime);
  r.seconds = total / runs;
  return r;
}

int Usage() {
  std::fprintf(stderr,
               "usage: velkris-reference-bench --position FILE --levels FROM-TO [--min-time SECONDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  int from = 1, to = 5;
  double minTime = 0.2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--position") == 0) {
      path = argv[i + 1];
    } else if (std::strcmp(argv[i], "--levels") == 0) {
      if (std::sscanf(argv[i + 1], "%d-%d", &from, &to) != 2) return Usage();
    } else if (std::strcmp(argv[i], "--min-time") == 0) {
      minTime = std::atof(argv[i + 1]);
    } else {
      return Usage();
    }
  }
  if (path.empty() || from < 1 || to > 9 || from > to || argc % 2 == 0) return Usage();

  ResetShellState();
  ResetRulesState();
  if (!TransferSavedGameFile(Transfer::kLoad, path.c_str())) {
    std::fprintf(stderr, "velkris-reference-bench: \"%s\" is not a complete, valid saved game\n",
                 path.c_str());
    return 2;
  }
  PromoRow[1] = boardRows;
  PromoRow[2] = 1;
  plat::Headless console;
  plat::SetTextMode(true);
  ConnectComputerView();  // both engines write their readouts, as in the game

  double fastEvals = 0, fastSeconds = 0, refEvals = 0, refSeconds = 0;
  for (int l = from; l <= to; ++l) {
    const Result f = Time(true, l, minTime);
    const Result r = Time(false, l, minTime);
    if (f.score != r.score || f.evals != r.evals) {
      std::fprintf(stderr, "level %d: fast score %d evals %.0f, reference score %d evals %.0f\n", l, f.score,
                   f.evals, r.score, r.evals);
      return 1;
    }
    std::printf(
        "level %d  evals %9.0f  fast %10.6f s %10.0f evals/s  reference %10.6f s %10.0f evals/s  x%.1f\n", l,
        f.evals, f.seconds, f.evals / f.seconds, r.seconds, r.evals / r.seconds, r.seconds / f.seconds);
    fastEvals += f.evals;
    fastSeconds += f.seconds;
    refEvals += r.evals;
    refSeconds += r.seconds;
  }
  std::printf("total  evals %9.0f  fast %10.0f evals/s  reference %10.0f evals/s  x%.1f\n", fastEvals,
              fastEvals / fastSeconds, refEvals / refSeconds,
              (fastEvals / fastSeconds) / (refEvals / refSeconds));
  return 0;
}
