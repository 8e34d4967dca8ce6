// The search: SearchBestMove starts it, SearchNode enters a level, and
// RunNode is the alpha-beta loop over the level's moves, in numbered steps:
// poll, a move's value, compare, record, trace, cut off.
//
// How a move gets its value is ChildValue's business, by the first of four
// ways that applies:
//   1. reused from the node's stored child values (child_values.h), when its
//      position was met before in this search; the loop also compares a run
//      of them at once, up to the next poll (CompareStoredRun);
//   2. its leaf found in the leaf table (leaf_table.h) or scored on square
//      sets (moves_on_sets.h);
//   3. the child node searched from this node's square sets with the move
//      played on them (moves_on_sets.h): RunNode again;
//   4. the move made on the level arrays: TryMove, SearchNode and
//      UndoTriedMove, the only way while the trace or diagnostics are on.
// Ways 1 to 3 are the fast paths, switched by SearchContext::FastPathsOn.
// Every way gives the same value, evaluation count and coin draws, and the
// screen shows the same whenever the keyboard and the clock get their turn.
#include "ai/search.h"

#include <cstdlib>

#include "ai/evaluate.h"
#include "ai/search_context.h"
#include "ai/trace.h"
#include "ai/view.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "rules/diag.h"
#include "state/state.h"

bool IsBetterValue(int v, int b) {
  const bool coin = plat::Rnd() < 0.5;
  return v > b || (v == b && coin);
}

void ScoreLeaf(int L) {
  const float e1 = EvaluateSide(L, LevelSide[L]);
  const float e2 = EvaluateSide(L, 3 - LevelSide[L]);
  levelScore[L] = ClampScore(e1 - e2);
}

void RecordBestMove(int L, int i) {
  if (L == 1 && i < 1) {
    view::SearchStarts();
    return;
  }
  bestLine[L] = MoveList[L].move[i];
  if (L == 1) view::BestMove(bestLine[1], TraceLevel > 0, std::abs(static_cast<int>(bestScore[1])));
}

void UndoTriedMove(int L, int i) {
  if (MoveList[L].move[i].MoveStatus < 1) Stop();
  if (TraceLevel > 0) DimTraceLine(0, L);
  if (i < 1 || i > MoveList[L].count) Stop();
  const MoveRecord& m = MoveList[L].move[i];
  UndoMove(1, L, LevelSide[L], m.FromRow, m.FromCol, m.ToRow, m.ToCol);
}

void PollSearchKeys() {
  plat::Poll();  // function keys and the clock tick run here
  // A hang-up or stop signal is a confirmed quit, noticed here at once rather
  // than at the next clock tick.
  if (plat::StopPending()) quitRequested = true;
  if (quitRequested) {
    interruptReason = 3;
    searchInterrupted = true;
    return;
  }
  const int k = plat::ReadKey();
  if (k == key::kNone) return;
  if (k == key::kEsc) {
    // Only once there is a root move to play.
    if (bestLine[1].MoveStatus > 0) {
      if (soundOn) plat::Beep(1666, 0.5, 0.1, plat::Wait::kLater);
      plat::WaitMusicDone();
      interruptReason = 1;
      searchInterrupted = true;
    }
    return;
  }
  if (k == '!') {
    if (soundOn) plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
    plat::WaitMusicDone();
    interruptReason = 2;
    searchInterrupted = true;
    gameOver = true;
    winner = 0;
  }
}

namespace {

// The game's search; its tables are the program's.
SearchContext g_search(leafTable, childValueTable);

// What RunNode keeps of one node besides the level arrays.
struct Node {
  int L = 0;
  int side = 0;                   // LevelSide[L]
  int childSide = 0;              // LevelSide[L + 1], for a node with children
  MovedLevel* moved = nullptr;    // the node as made on square sets; null: the level arrays hold it
  int count = 0;                  // its moves
  bool listed = false;            // MoveList[L] holds them
  ChildValues* stored = nullptr;  // its stored child values, or null
  bool reusing = false;           // they were met before: reused while the fast paths are on
  bool leafParent = false;        // the context's leafParent holds the node
  int readAhead = 0;              // the move read ahead into the context's leafMoves
  ParentSets* sets = nullptr;     // the node's square sets, when its moves may be made on them
  MovedLevel* child = nullptr;    // where such a move is made
  bool fetchAhead = false;        // its children's stored values are fetched one move ahead
};

void RunNode(SearchContext& ctx, int L, MovedLevel* moved);

// SearchNode, with the context the recursion hands down.
void EnterNode(SearchContext& ctx) {
  // 1, 2.
  if (searchInterrupted) return;
  TraceLevel = debugLevel;
  ++currentLevel;
  const int L = currentLevel;
  // 3.
  CopyLevel(L);
  if (TraceLevel > 0) ShowLevelBoard(L);
  RunNode(ctx, L, nullptr);
  // 9. Leave.
  --currentLevel;
  if (TraceLevel > 0) ShowLevelBoard(currentLevel);
}

// Level L's best so far against the value v of its next move; the coin is
// drawn for every move compared, needed or not. True when v is the new best.
inline bool CompareValue(int L, int v) {
  const bool better = IsBetterValue(v, bestScore[L]);
  if (bestScore[L] != kLost && !better) return false;
  bestScore[L] = static_cast<std::int16_t>(v);
  return true;
}

// After a move is compared: true when the best reaches the window's top, the
// rest of the level's moves then being cut off; otherwise the window narrows.
inline bool CutOff(int L) {
  if (bestScore[L] >= windowHigh[L]) return true;
  if (bestScore[L] > windowLow[L]) windowLow[L] = bestScore[L];
  return false;
}

// The node's moves, listed as GenerateMoves lists them, and what its leaves
// need of it when they lie right below.
void ListMoves(SearchContext& ctx, Node& n) {
  const int L = n.L;
  if (n.moved != nullptr) {
    MovedLevel& m = *n.moved;
    FollowMovedSets(m);
    GenerateMovesFrom(m.p, m.at, m.bloc[n.side], L, n.side);
    n.leafParent =
        L == searchDepth && PrepareLeafParentOn(m.p, m.at, m.boardHash, n.childSide, ctx.leafParent);
  } else {
    GenerateMoves(L);
    n.leafParent = L == searchDepth && PrepareLeafParent(L, n.childSide, ctx.leafParent);
  }
  n.listed = true;
}

// Step 4: the node's moves and their count. A level whose moves lead to
// leaves may have been met before in this search; its child values are then
// reused, and its moves are listed only once values past them are needed.
// (Below the root, the best move a level records is never read.)
Node OpenNode(SearchContext& ctx, int L, MovedLevel* moved) {
  Node n;
  n.L = L;
  n.side = LevelSide[L];
  if (L <= searchDepth) n.childSide = LevelSide[L + 1];
  n.moved = moved;
  if (L == searchDepth && L >= 2 && ctx.FastPathsOn()) {
    ChildValueTable& table = *ctx.childValues;
    n.stored = moved != nullptr
                   ? table.Find(moved->p, moved->bloc, moved->at, moved->boardHash, n.side, n.reusing)
                   : table.FindForLevel(L, n.side, n.reusing);
  }
  if (!n.reusing) ListMoves(ctx, n);
  n.count = n.listed ? MoveList[L].count : n.stored->count;
  if (n.stored != nullptr && !n.reusing) n.stored->count = static_cast<std::uint8_t>(n.count);
  legalMoveCount[n.side] = n.count;
  return n;
}

// Step 5, a leaf: the mobility term needs both sides' counts in this
// position.
void ScoreLeafNode(int L) {
  const int side = LevelSide[L];
  LevelSide[L] = 3 - side;
  GenerateMoves(L);
  legalMoveCount[3 - side] = MoveList[L].count;
  LevelSide[L] = side;
  ScoreLeaf(L);
  evalCount += 1;
  view::EvalCount(evalCount);
}

// Two and three levels above the leaves, the node's moves may be made on its
// square sets (and one level higher, only the board hash is of use, to fetch
// its children's stored values ahead).
void PrepareSets(SearchContext& ctx, Node& n) {
  const int fromLeaves = searchDepth - n.L;  // 1: the level below has the leaves
  if ((fromLeaves != 1 && fromLeaves != 2) || !ctx.FastPathsOn()) return;
  ParentSets& sets = ctx.parents[fromLeaves - 1];
  n.child = &ctx.moved[fromLeaves - 1];
  if (n.moved != nullptr ? PrepareParentSetsOn(*n.moved, sets) : PrepareParentSets(n.L, sets)) n.sets = &sets;
  n.fetchAhead = fromLeaves == 1 && n.sets != nullptr;
}

// Steps 7.2 to 7.11 for a run of the node's reused child values, from the
// move after moveIndex[L] on, up to the next one before which the keyboard
// is polled (the loop itself tries that one): the same coin draws, windows
// and counts, with the readout written once at the end instead of at every
// leaf, since nothing else draws in between. True when the node is done:
// cut off or out of moves.
bool CompareStoredRun(Node& n) {
  if (searchInterrupted) return false;
  const int L = n.L;
  const ChildValues& stored = *n.stored;
  const int last = stored.known < n.count ? stored.known : n.count;
  int i = moveIndex[L];
  int v = 0;
  int compared = 0;
  bool done = false;
  while (i < last && pollCountdown > 0) {
    --pollCountdown;
    v = stored.value[i++];
    ++compared;
    CompareValue(L, v);
    if (CutOff(L)) {
      done = true;
      break;
    }
  }
  if (compared > 0) {
    TraceLevel = debugLevel;
    levelScore[L + 1] = static_cast<std::int16_t>(-v);
    levelScore[L] = static_cast<std::int16_t>(v);
    reusedLeafValues += static_cast<std::uint64_t>(compared);
    evalCount += compared;
    view::EvalCount(evalCount);
  }
  if (!done && i >= n.count) {
    done = true;
    i = n.count + 1;  // where the loop's count ends
  }
  moveIndex[L] = i;
  return done;
}

// The stored child values of the next move's level are fetched while this
// move's is searched (the first move's just before).
void FetchChildValuesAhead(SearchContext& ctx, const Node& n, int i) {
  const ParentSets& s = *n.sets;
  const MoveListTable& list = MoveList[n.L];
  if (i == 1) ctx.childValues->Prefetch(s.p, s.boardHash, n.side, n.childSide, list.move[1]);
  if (i < n.count) ctx.childValues->Prefetch(s.p, s.boardHash, n.side, n.childSide, list.move[i + 1]);
}

// Each leaf's move is read one move ahead, so that its table entry is
// fetched by the time it is scored.
void ReadLeavesAhead(SearchContext& ctx, Node& n, int i) {
  const MoveListTable& list = MoveList[n.L];
  if (n.readAhead != i) ReadLeafMove(*ctx.leaves, ctx.leafParent, n.side, list.move[i], ctx.leafMoves[i & 1]);
  if (i < n.count) {
    ReadLeafMove(*ctx.leaves, ctx.leafParent, n.side, list.move[i + 1], ctx.leafMoves[(i + 1) & 1]);
    n.readAhead = i + 1;
  }
}

// Steps 7.5 to 7.8 for move i of the node: its value v, by the first way that
// applies (see the top of this file). False when the search was stopped
// inside it; the value is then not used.
bool ChildValue(SearchContext& ctx, Node& n, int i, int& v) {
  const int L = n.L;
  const bool fast = ctx.FastPathsOn();
  const bool reused = n.stored != nullptr && i <= n.stored->known && fast;
  if (!reused && !n.listed) {
    // Past the values stored: the rest as if none had been reused.
    ListMoves(ctx, n);
    if (MoveList[L].count != n.count) Stop();
  }
  if (n.fetchAhead) FetchChildValuesAhead(ctx, n, i);
  if (n.leafParent) ReadLeavesAhead(ctx, n, i);

  LeafOutcome leaf{};
  const bool onSets = reused || (n.leafParent && fast &&
                                 ScoreLeafOnSets(*ctx.leaves, ctx.leafParent, L + 1, n.side,
                                                 MoveList[L].move[i], ctx.leafMoves[i & 1], leaf));
  bool made = false;  // the move was made on the level arrays, to be taken back
  if (onSets) {
    // Ways 1 and 2, and what the leaf's own node would have done besides.
    if (reused) {
      leaf.score = static_cast<std::int16_t>(-n.stored->value[i - 1]);
      ++reusedLeafValues;
    } else {
      legalMoveCount[n.childSide] = leaf.moves;
      legalMoveCount[n.side] = leaf.replies;
    }
    TraceLevel = debugLevel;
    levelScore[L + 1] = leaf.score;
    evalCount += 1;
    view::EvalCount(evalCount);
  } else {
    if (n.sets != nullptr && fast &&
        MoveOnSets(*n.sets, L, i, MoveList[L].move[i], n.side, n.childSide, *n.child)) {
      // Way 3: what TryMove and SearchNode would do, on square sets.
      TraceLevel = debugLevel;
      ++currentLevel;
      RunNode(ctx, L + 1, n.child);
      --currentLevel;
      if (TraceLevel > 0) ShowLevelBoard(currentLevel);
      made = n.child->made;
    } else {
      // Way 4, steps 7.5 and 7.6.
      if (n.moved != nullptr) MakeOnLevelArrays(L, *n.moved);
      TryMove(1, L, i);
      if (TraceLevel > 0) ShowWindowField(L);
      EnterNode(ctx);
      made = true;
    }
    // 7.7 A move cut short is taken back without being compared.
    if (searchInterrupted) {
      if (made) UndoTriedMove(L, i);
      return false;
    }
  }
  // 7.8
  v = -levelScore[L + 1];
  levelScore[L] = static_cast<std::int16_t>(v);
  if (made) UndoTriedMove(L, i);
  if (n.stored != nullptr) StoreChildValue(*n.stored, i, onSets, v);
  return true;
}

// One node at level L, from step 4 on. `moved` is the node as made on square
// sets, or null when the level arrays hold its position.
void RunNode(SearchContext& ctx, int L, MovedLevel* moved) {
  // 4. The moves, and their count for the evaluation.
  Node n = OpenNode(ctx, L, moved);
  // 5. A leaf is scored.
  if (L > searchDepth) {
    ScoreLeafNode(L);
    return;
  }
  // 6. No legal move: lost, in check or not.
  if (n.count < 1) {
    levelScore[L] = kLost;
    return;
  }
  // 7.1 The window as this side sees it.
  windowHigh[L] = static_cast<std::int16_t>(-windowLow[L - 1]);
  windowLow[L] = static_cast<std::int16_t>(-windowHigh[L - 1]);
  bestScore[L] = kLost;
  moveIndex[L] = 0;
  PrepareSets(ctx, n);
  bool stopped = false;
  for (;;) {
    // 7.2 The next move; a run of reused child values is compared here.
    if (n.reusing && ctx.FastPathsOn() && CompareStoredRun(n)) break;
    if (++moveIndex[L] > n.count) break;
    // 7.3 The keyboard, before every seventh move tried over all levels.
    if (--pollCountdown < 0) {
      pollCountdown = kPollInterval;
      PollSearchKeys();
    }
    // 7.4 A stop leaves the node without a value.
    if (searchInterrupted) {
      stopped = true;
      break;
    }
    // 7.5 to 7.8 The move's value.
    int v = 0;
    if (!ChildValue(ctx, n, moveIndex[L], v)) {
      stopped = true;
      break;
    }
    // 7.9 Compared (one coin each), and a new best recorded.
    if (CompareValue(L, v) && n.listed) RecordBestMove(L, moveIndex[L]);
    // 7.10 The trace's value and result lines.
    if (TraceLevel > 0) ShowValueLines(L, v);
    // 7.11 Cut off, or the window narrows.
    if (CutOff(L)) break;
  }
  // 8. Done: the best value, which may lie outside the window.
  if (!stopped) levelScore[L] = bestScore[L];
}

}  // namespace

void SearchNode() { EnterNode(g_search); }

void SearchBestMove() {
  // 1.
  searchDepth = level;
  // Nothing stored by an earlier search is used: settings may have changed.
  g_search.StartSearch(searchDepth);
  // 2.-5.
  RecordBestMove(1, 0);
  evalCount = 0;
  pollCountdown = 0;
  plat::DiscardKeys();
  for (int L = 0; L <= kSearchLevels; ++L) {
    bestLine[L].MoveStatus = 0;
    windowLow[L] = kLost;
    windowHigh[L] = kWon;
  }
  // 6., 7.
  currentLevel = 0;
  SearchNode();
  if (currentLevel != 0) Stop();
}
