// One search's own working state beside the program-wide search arrays of
// search_state.h: the tables it looks positions up in, and the scratch of the
// fast paths near the leaves. The game's search has one; the search loop
// hands it down the recursion. The fast paths take the sides and moves they
// work on as arguments, and what they still share with the level arrays is
// said in moves_on_sets.h; so a second context could search a subtree from
// square sets beside the first, sharing the tables or not.
#pragma once

#include "ai/child_values.h"
#include "ai/leaf_table.h"
#include "ai/moves_on_sets.h"
#include "rules/diag.h"
#include "state/state.h"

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

  // Two and three levels above the leaves ([0] and [1]): such a level's own
  // square sets, and its child made on them.
  ParentSets parents[2];
  MovedLevel moved[2];

  // The one switch of the fast paths (leaves, tables, moves on square sets):
  // on while neither the trace nor diagnostics are. Asked afresh at each use,
  // since a poll may turn diagnostics on in the middle of a node.
  bool FastPathsOn() const { return TraceLevel <= 0 && debugLevel <= 0; }

  // Forgets what earlier searches left in the tables (settings may have
  // changed since), and sizes them for a search of this depth.
  void StartSearch(int depth) {
    leaves->StartSearch(depth);
    childValues->StartSearch(depth);
  }
};
