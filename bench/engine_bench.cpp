// Microbenchmarks of the engine's hot paths; `velkris-engine bench` is the
// benchmark of record (with its signature), these help when profiling one step.
#include <benchmark/benchmark.h>

#include "ai/evaluate.h"
#include "platform/random.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/perft.h"
#include "rules/setup.h"
#include "state/state.h"

namespace {

void NewZorpGame(int rows) {
  ResetShellState();
  ResetRulesState();
  boardRows = rows;
  boardCols = 5;
  plat::SeedRandom(1);
  PrepareNewGame();
  SetUpPosition();
  sideToMove = WHITE;
}

void BM_PerftStart(benchmark::State& state) {
  NewZorpGame(static_cast<int>(state.range(0)));
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    LoadRootPosition(GameBoard);
    leaves = PerftRoot(4, nullptr, nullptr);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftStart)->Arg(5)->Arg(6);

void BM_GenerateMovesStart(benchmark::State& state) {
  NewZorpGame(5);
  LoadRootPosition(GameBoard);
  for (auto _ : state) {
    GenerateMoves(1);
    benchmark::DoNotOptimize(MoveList[1].count);
  }
}
BENCHMARK(BM_GenerateMovesStart);

void BM_EvaluateSideStart(benchmark::State& state) {
  NewZorpGame(5);
  LoadRootPosition(GameBoard);
  CopyLevel(2);
  legalMoveCount[WHITE] = legalMoveCount[BLACK] = 6;
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateSide(2, WHITE));
}
BENCHMARK(BM_EvaluateSideStart);

}  // namespace
