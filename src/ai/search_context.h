// One search thread's own working state beside the search arrays of
// search_state.h and the level arrays (both per thread): the tables it looks
// positions up in (shared by every thread), the scratch of the fast paths
// near the leaves, and what the search on other cores needs. The game's
// search has one; each helper thread has one (helpers.h); the search loop
// hands it down the recursion.
#pragma once

#include "ai/child_values.h"
#include "ai/leaf_table.h"
#include "ai/moves_on_sets.h"
#include "ai/split_points.h"
#include "platform/random.h"
#include "platform/workers.h"
#include "rules/diag.h"
#include "state/state.h"

// Nodes this many levels above the leaves or nearer (the leaves' parents
// counting as one) may be made on square sets, from their parents' sets,
// instead of on the level arrays (moves_on_sets.h).
constexpr int kSetsDepth = 2;

struct SearchContext {
  constexpr SearchContext(LeafTable& leafEntries, ChildValueTable& childValueEntries)
      : leaves(&leafEntries), childValues(&childValueEntries) {}

  LeafTable* leaves;
  ChildValueTable* childValues;

  // The level whose moves lead to leaves (one at a time), and two of its
  // moves: the one being scored and the next, read one move ahead so that
  // its table entry is fetched by the time it is scored.
  LeafParent leafParent;
  LeafMove leafMoves[2];

  // The stored child values of the level whose moves lead to leaves, as
  // read from the table when its node opened.
  StoredChildValues storedValues;

  // Two and three levels above the leaves ([0] and [1]): such a level's own
  // square sets, and its child made on them.
  ParentSets parents[kSetsDepth];
  MovedLevel moved[kSetsDepth];

  // --- the search on other cores
  int thread = 0;         // 0: the game's own thread
  bool helper = false;    // no keyboard, screen or diagnostics; its coin draws only counted
  bool parallel = false;  // helpers search beside this thread now
  // A helper's task, and its moves tried so far: those before the poll
  // countdown's current period, and the count that period started from.
  SplitTask task;
  // The task only fills the shared tables ahead of its node's owner
  // (ClaimAhead): nothing goes into its slot.
  bool ahead = false;
  // It gives way to work that comes meanwhile (the work count moves on from
  // `aheadWork`).
  bool aheadGivesWay = false;
  unsigned aheadWork = 0;
  std::uint64_t movesBefore = 0;
  int period = 0;
  // Where a helper's bounds come from: 0 from its own search, +-1 plus or
  // minus its split node's lower bound, +-2 plus or minus its upper one; and
  // the range of those two its search still holds for.
  std::int8_t lowFrom[kSearchLevels + 1] = {};
  std::int8_t highFrom[kSearchLevels + 1] = {};
  WindowRange window = kAnyWindow;
  // The game's thread searches again a subtree in which it has already made
  // the first poll: that poll is not made twice, and the diagnostics it may
  // have switched on wait for it, as does the generator as that poll's
  // handlers left it.
  bool skipPoll = false;
  int heldDebugLevel = 0;
  plat::RandomState heldRandom = {};
  // The game's thread searching a task while it waits: moves tried since
  // it last read the keyboard, whether that stopped the task, and the walk's
  // generator and evaluation count, which are the ones a key's handler
  // meets there (the task's own are only counted).
  int keysMoves = 0;
  bool keysStop = false;
  bool inWalkPoll = false;  // reading the keyboard for the walk, from inside a task
  // What this thread did, added to the search's report at its end; and its
  // CPU clock, for timing tasks.
  ThreadsReport report;
  plat::CpuClock clock;
  std::int64_t innerNanos = 0;    // CPU time of tasks searched inside tasks, so far
  std::uint64_t takenInside = 0;  // positions this walk or task took from others' results
  plat::RandomState walkRandom = {};
  double walkEvalCount = 0;

  // A helper's bound that comes from its split node's (`from` as lowFrom
  // says, nonzero) lies in [lo, hi] for the search to go as it went.
  void Narrow(int from, int lo, int hi) {
    int& low = from == 1 || from == -1 ? window.alphaLow : window.betaLow;
    int& high = from == 1 || from == -1 ? window.alphaHigh : window.betaHigh;
    if (from < 0) {
      const int t = lo;
      lo = -hi;
      hi = -t;
    }
    if (lo > low) low = lo;
    if (hi < high) high = hi;
  }

  // The diagnostics level this thread's search runs with: a helper's none.
  int DebugLevel() const { return helper ? 0 : debugLevel; }

  // The one switch of the fast paths (leaves, tables, moves on square sets):
  // on while neither the trace nor diagnostics are. Asked afresh at each use,
  // since a poll may turn diagnostics on in the middle of a node.
  bool FastPathsOn() const { return TraceLevel <= 0 && DebugLevel() <= 0; }

  // Forgets what earlier searches left in the tables (settings may have
  // changed since), and sizes them for a search of this depth, on one
  // thread or with helpers.
  void StartSearch(int depth, bool threads) {
    leaves->StartSearch(depth, threads);
    childValues->StartSearch(depth, threads);
  }
};
