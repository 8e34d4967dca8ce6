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
//
// With helpers (helpers.h, split_points.h), every answer is still the one
// thread's, on three rules:
//   - a value is compared with a bound of the window only in CutOff, which
//     has a helper note the comparison (NoteComparisons): that range is all
//     that tells an owner whether a helper's result holds for its window;
//   - a split point opens only at a node on the level arrays, which the
//     helpers copy: kSplitDepth levels above the leaves or more, where no
//     node is made on square sets (a static_assert says so);
//   - every per-thread datum a task may change that the walk reads again
//     (the state lives in search_state.h, rules/board.h, rules/moves.h,
//     rules/diag.h, state/state.h and platform/random.h) is in WalkAt's one
//     transfer, or said there to be scratch.
#include "ai/search.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

#include "ai/evaluate.h"
#include "ai/helpers.h"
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
  ++coinDraws;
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

void PollSearchKeys() { PollStopKeys(bestLine[1].MoveStatus > 0); }

void PollStopKeys(bool moveToPlay) {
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
    // Only once there is a root move to play, unless nothing will be played.
    if (moveToPlay || escapeStopsAtOnce) {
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
  SplitPoint* split = nullptr;    // its later moves offered to the helpers
};

// A split point closes with the node, whichever way the node is left.
struct SplitScope {
  SplitPoint* s = nullptr;
  SplitScope() = default;
  SplitScope(const SplitScope&) = delete;
  SplitScope& operator=(const SplitScope&) = delete;
  ~SplitScope() {
    if (s != nullptr) CloseSplitPoint(*s);
  }
};

void RunNode(SearchContext& ctx, int L, MovedLevel* moved);

// Split points sit this many levels above the leaves or more (the leaves'
// parents counting as one): nearer the leaves a subtree is too small to be
// worth handing to another thread (measured: 5 saves a tenth of the CPU
// time on 15 threads but takes a fifth longer, and on 2 changes nothing).
constexpr int kSplitDepth = 4;
// A helper starts from a copy of its node's level arrays (NodeLevels), which
// a node made on square sets does not keep up to date.
static_assert(kSplitDepth > kSetsDepth, "split points only at nodes on the level arrays");

// How many of its moves a node this many levels above the leaves searches
// before it offers the rest (0: it never does). Where a split point's tasks
// are the smallest, a node that goes three moves without a cut-off is
// likely to have none at all, while one cut off soon after throws away
// what helpers did of the rest (measured on the ZORPER 6 x 5 start at level
// 9 on 15 threads: opened after its first move, half of the helpers' CPU
// time there went to moves whose result was never taken; after its third,
// the search took a tenth less CPU time in all).
constexpr int kEldersNearLeaves = 3;
constexpr int ElderMoves(int fromLeaves) {
  return fromLeaves < kSplitDepth ? 0 : fromLeaves == kSplitDepth ? kEldersNearLeaves : 1;
}

// A task of this split point has no split point below its node's children:
// its helper never waits for another.
bool Leafward(const SplitPoint& s) { return s.depth - s.L + 1 <= kSplitDepth; }
// Up to this many threads, helpers take the moves least likely to be
// searched in vain; above it, the moves the game's thread needs soonest
// (measured: 2 threads 11-13% faster, 4 threads 7%; on 13, a ZORPER level-9
// search used 40% more CPU time).
constexpr int kRiskFirstThreads = 4;
// Searches of fewer levels run on one thread: there the helpers cost more
// than they save.
constexpr int kParallelLevel = 6;
// A helper looks at its task again after this many moves tried and one.
constexpr int kHelperPollInterval = 31;
// The game's thread, helping while it waits at a poll, reads the keyboard
// again after about this many moves tried (a few milliseconds).
constexpr int kKeysEvery = 1 << 14;
// An owner waiting for a helper's result looks again this often (seconds)
// when no result wakes it: whether the helper stands still (Stalled), and
// at a poll, the keyboard; a helper that waits so passes on to its own
// owner that the search it waits for moves on.
constexpr double kOwnerWaitLook = 0.0002;

// The first failure of a task's search in this search (RunTask).
std::mutex g_failureLock;
std::exception_ptr g_taskFailure;

void NoteTaskFailure(std::exception_ptr failure) {
  const std::lock_guard<std::mutex> lock(g_failureLock);
  if (!g_taskFailure) g_taskFailure = std::move(failure);
}

// A task's failure ends the search as it would on one thread: "STOP" shown
// by the game's thread for a consistency check, anything else thrown on.
void EndOnTaskFailure() {
  std::exception_ptr failure;
  {
    const std::lock_guard<std::mutex> lock(g_failureLock);
    failure = std::exchange(g_taskFailure, nullptr);
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const FatalStop&) {
    Stop();
  }
}

// The EVALS readout, the game's thread's alone.
inline void ShowEvalCount(const SearchContext& ctx) {
  if (!ctx.helper) view::EvalCount(evalCount);
}

// The diagnostics came on: the search goes on as it would without helpers.
void GoOnAlone(SearchContext& ctx) {
  ctx.parallel = false;
  StopHelping();
}

// A helper's task holds for its node's lower bound in this range, so far.
void PublishWindow(const SearchContext& ctx) {
  SplitSlot& slot = ctx.task.split->slot[ctx.task.move];
  slot.alphaLow.store(ctx.window.alphaLow, std::memory_order_relaxed);
  slot.alphaHigh.store(ctx.window.alphaHigh, std::memory_order_relaxed);
}

// The running search in a slot still holds for lower bound `alpha`.
bool StillHolds(const SplitSlot& slot, int alpha) {
  return alpha >= slot.alphaLow.load(std::memory_order_relaxed) &&
         alpha <= slot.alphaHigh.load(std::memory_order_relaxed);
}

// A helper's poll: it notes where its counts stand before each of its first
// moves tried, since the first poll inside its subtree comes at one of them,
// and stops when its task is of no use any more.
void HelperPoll(SearchContext& ctx) {
  if (ctx.ahead) {
    // Filling the tables ahead (FillAhead): nothing to note.
    pollCountdown = kHelperPollInterval;
    if (!Helping() || AheadVoid(ctx.task) || (ctx.aheadGivesWay && WorkCount() != ctx.aheadWork))
      searchInterrupted = true;
    return;
  }
  ctx.movesBefore += static_cast<std::uint64_t>(ctx.period) + 1;
  const std::uint64_t k = ctx.movesBefore;  // the move about to be tried
  if (k <= kFirstMoves) {
    SplitSlot& slot = ctx.task.split->slot[ctx.task.move];
    slot.counts.evalsAt[k - 1] = static_cast<std::uint64_t>(evalCount);
    slot.counts.drawsAt[k - 1] = coinDraws;
    slot.first.store(static_cast<int>(k), std::memory_order_release);
  }
  ctx.period = k < kFirstMoves ? 0 : kHelperPollInterval;
  pollCountdown = ctx.period;
  PublishWindow(ctx);
  Progress(ctx.task);
  // The game's thread helping while it waits reads the keyboard now and then.
  if (ctx.thread == 0 && (ctx.keysMoves += kHelperPollInterval + 1) >= kKeysEvery) {
    ctx.keysMoves = 0;
    // The poll is the walk's: its handlers draw from the walk's generator
    // and see its count, as at that poll on one thread.
    const plat::RandomState task = plat::SaveRandom();
    const double taskEvals = evalCount;
    plat::RestoreRandom(ctx.walkRandom);
    evalCount = ctx.walkEvalCount;
    // It draws as on one thread, and what it throws (a quit that ends the
    // program) unwinds the walk, not only the task (RunTask).
    plat::SetSilentThread(false);
    ctx.inWalkPoll = true;
    ++ctx.report.sidePolls;
    PollSearchKeys();
    ctx.inWalkPoll = false;
    plat::SetSilentThread(true);
    ctx.walkRandom = plat::SaveRandom();
    plat::RestoreRandom(task);
    evalCount = taskEvals;
    if (searchInterrupted || debugLevel > 0) {
      ctx.keysStop = true;
      searchInterrupted = true;
    }
  }
  if (!Helping() || TaskVoid(ctx.task)) searchInterrupted = true;
}

// Step 7.3's poll, once the countdown has run out.
void PollAt(SearchContext& ctx) {
  if (ctx.helper) {
    HelperPoll(ctx);
    return;
  }
  pollCountdown = kPollInterval;
  if (ctx.skipPoll) {
    // Made already, inside a subtree a helper was searching.
    ctx.skipPoll = false;
    debugLevel = ctx.heldDebugLevel;
    plat::RestoreRandom(ctx.heldRandom);
  } else {
    PollSearchKeys();
  }
  if (ctx.parallel && !ctx.FastPathsOn()) GoOnAlone(ctx);
}

// SearchNode, with the context the recursion hands down.
void EnterNode(SearchContext& ctx) {
  // 1, 2.
  if (searchInterrupted) return;
  TraceLevel = ctx.DebugLevel();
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
// At the root the coin never replaces the move: a later move searched with
// the best so far as its lower bound and returning just that value may have
// been refuted (its true value is at most that, often far less), so only a
// better value replaces it there, and the move played is the first that
// reached the best value, which is exact. A lost root still takes every
// move, the last staying the choice.
inline bool CompareValue(int L, int v) {
  const bool better = IsBetterValue(v, bestScore[L]);
  if (bestScore[L] != kLost && !(L == 1 ? v > bestScore[L] : better)) return false;
  bestScore[L] = static_cast<std::int16_t>(v);
  return true;
}

// What a helper notes of the two comparisons below where a bound comes from
// its split node's: which of those bounds give the same answers.
void NoteComparisons(SearchContext& ctx, int L, int best, bool cut) {
  constexpr int kAny = kAnyWindow.alphaHigh;
  if (ctx.highFrom[L] != 0) {
    if (cut)
      ctx.Narrow(ctx.highFrom[L], -kAny, best);
    else
      ctx.Narrow(ctx.highFrom[L], best + 1, kAny);
  }
  if (cut) return;
  const bool raised = best > windowLow[L];
  if (ctx.lowFrom[L] != 0) {
    if (raised)
      ctx.Narrow(ctx.lowFrom[L], -kAny, best - 1);
    else
      ctx.Narrow(ctx.lowFrom[L], best, kAny);
  }
  if (raised) ctx.lowFrom[L] = 0;
}

// After a move is compared: true when the best reaches the window's top, the
// rest of the level's moves then being cut off; otherwise the window narrows.
inline bool CutOff(SearchContext& ctx, int L) {
  const int best = bestScore[L];
  const bool cut = best >= windowHigh[L];
  if (ctx.helper) NoteComparisons(ctx, L, best, cut);
  if (cut) return true;
  if (best > windowLow[L]) windowLow[L] = bestScore[L];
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
    StoredChildValues& stored = ctx.storedValues;
    if (moved != nullptr ? table.Find(moved->p, moved->bloc, moved->at, moved->boardHash, n.side, stored)
                         : table.FindForLevel(L, n.side, stored)) {
      n.stored = &stored.entry;
      n.reusing = stored.found;
    }
  }
  if (!n.reusing) ListMoves(ctx, n);
  n.count = n.listed ? MoveList[L].count : n.stored->count;
  if (n.stored != nullptr && !n.reusing) n.stored->count = static_cast<std::uint8_t>(n.count);
  legalMoveCount[n.side] = n.count;
  return n;
}

// Step 5, a leaf: the mobility term needs both sides' counts in this
// position.
void ScoreLeafNode(const SearchContext& ctx, int L) {
  const int side = LevelSide[L];
  LevelSide[L] = 3 - side;
  GenerateMoves(L);
  legalMoveCount[3 - side] = MoveList[L].count;
  LevelSide[L] = side;
  ScoreLeaf(L);
  evalCount += 1;
  ShowEvalCount(ctx);
}

// Two and three levels above the leaves, the node's moves may be made on its
// square sets (and one level higher, only the board hash is of use, to fetch
// its children's stored values ahead).
void PrepareSets(SearchContext& ctx, Node& n) {
  const int fromLeaves = searchDepth - n.L;  // 1: the level below has the leaves
  if (fromLeaves < 1 || fromLeaves > kSetsDepth || !ctx.FastPathsOn()) return;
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
bool CompareStoredRun(SearchContext& ctx, Node& n) {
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
    if (CutOff(ctx, L)) {
      done = true;
      break;
    }
  }
  if (compared > 0) {
    TraceLevel = ctx.DebugLevel();
    levelScore[L + 1] = static_cast<std::int16_t>(-v);
    levelScore[L] = static_cast<std::int16_t>(v);
    reusedLeafValues += static_cast<std::uint64_t>(compared);
    evalCount += compared;
    ShowEvalCount(ctx);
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

enum class Taken { kNo, kYes, kStopped };

void RunTask(SearchContext& ctx, const SplitTask& task);

// What a thread's walk holds at its node at level L, kept while it searches
// a task from its own node's subtree meanwhile: every per-thread datum that
// the task may change and the walk reads again, each named once, in
// Transfer. The rest of the per-thread state is the walk's scratch there:
// the levels and move lists below L (its node is between two moves), those
// above L - 1 (a task loads levels from L - 1 on), the best moves below the
// root (never read), the evaluation's move counts (written at every node
// before they are read), the square sets kept by the rules (checked against
// the board at every use) and the context's scratch of the fast paths (used
// only kSetsDepth + 1 levels above the leaves or nearer, below any split
// node). The walk's generator is kept apart (SearchContext::walkRandom), as
// the task's own polls of the keyboard draw from it.
struct WalkAt {
  NodeLevels levels;
  int moveIndex[kSearchLevels + 1];
  std::int16_t windowLow;
  std::int16_t windowHigh;
  std::int16_t bestScore;
  std::int16_t levelScore;
  int currentLevel;
  int searchDepth;
  double evalCount;
  std::uint64_t coinDraws;
  int pollCountdown;
  SplitTask task;
  std::uint64_t movesBefore;
  int period;
  WindowRange window;
  std::int8_t lowFrom[kSearchLevels + 1];
  std::int8_t highFrom[kSearchLevels + 1];
  std::uint64_t takenInside;

  void Save(SearchContext& ctx, int L) { Transfer<true>(*this, ctx, L); }
  void Restore(SearchContext& ctx, int L) {
    Transfer<false>(*this, ctx, L);
    // The walk was at a node with the fast paths on, and not stopped.
    TraceLevel = 0;
    ::searchInterrupted = false;
  }

 private:
  template <bool kSave>
  static void Transfer(WalkAt& w, SearchContext& ctx, int L) {
    if constexpr (kSave) {
      w.levels.Save(L);
    } else {
      w.levels.Load(L);
    }
    Carry<kSave>(w.moveIndex, ::moveIndex);
    Carry<kSave>(w.windowLow, ::windowLow[L]);
    Carry<kSave>(w.windowHigh, ::windowHigh[L]);
    Carry<kSave>(w.bestScore, ::bestScore[L]);
    Carry<kSave>(w.levelScore, ::levelScore[L]);
    Carry<kSave>(w.currentLevel, ::currentLevel);
    Carry<kSave>(w.searchDepth, ::searchDepth);
    Carry<kSave>(w.evalCount, ::evalCount);
    Carry<kSave>(w.coinDraws, ::coinDraws);
    Carry<kSave>(w.pollCountdown, ::pollCountdown);
    Carry<kSave>(w.task, ctx.task);
    Carry<kSave>(w.movesBefore, ctx.movesBefore);
    Carry<kSave>(w.period, ctx.period);
    Carry<kSave>(w.window, ctx.window);
    Carry<kSave>(w.lowFrom, ctx.lowFrom);
    Carry<kSave>(w.highFrom, ctx.highFrom);
    Carry<kSave>(w.takenInside, ctx.takenInside);
  }
};

// The game's thread, waiting at a poll inside a subtree a helper searches,
// searches a task meanwhile as a helper would: no readout, its coin draws
// only counted (the game's generator is put back), and the keyboard read now
// and then, as at that same poll, with the walk's generator. kStopped: Esc,
// "!" or a quit came then; kNo: the diagnostics came on.
Taken SideTaskOnMain(SearchContext& ctx, int L, const SplitTask& task) {
  WalkAt walk;
  walk.Save(ctx, L);
  ctx.walkRandom = plat::SaveRandom();
  ctx.walkEvalCount = evalCount;
  ctx.keysMoves = 0;
  ctx.keysStop = false;
  {
    // A helper until the task ends, also when a key's handler ends the
    // program from inside it.
    struct AsHelper {
      SearchContext& ctx;
      explicit AsHelper(SearchContext& c) : ctx(c) { ctx.helper = true; }
      ~AsHelper() { ctx.helper = false; }
      AsHelper(const AsHelper&) = delete;
      AsHelper& operator=(const AsHelper&) = delete;
    } asHelper(ctx);
    const std::int64_t start = TimingTasks() ? plat::CpuNanos(ctx.clock) : 0;
    RunTask(ctx, task);
    if (TimingTasks())
      ctx.report.sideSeconds += static_cast<double>(plat::CpuNanos(ctx.clock) - start) * 1e-9;
  }
  walk.Restore(ctx, L);
  plat::RestoreRandom(ctx.walkRandom);
  if (!ctx.keysStop) return Taken::kYes;
  if (ctx.FastPathsOn()) {
    searchInterrupted = true;
    return Taken::kStopped;
  }
  return Taken::kNo;
}

// The game's thread waits for a helper's result, asleep until it comes or
// it is time to look again; the time counts against its share of a core.
void Block(SearchContext& ctx, const SplitSlot& slot, int state) {
  const std::int64_t start = SteadyNanos();
  WaitForSlot(ctx.thread, slot, state, kOwnerWaitLook);
  ctx.report.blockedSeconds += static_cast<double>(SteadyNanos() - start) * 1e-9;
}

// The game's thread takes a subtree a helper searched. If the walk would
// poll inside it, the poll is made where the first one would come, with the
// EVALS readout and the generator as they would stand there, and the later
// ones are left out; while the helper is still at work, the walk waits at
// that poll, making it again now and then. Should the poll switch the
// diagnostics on, the subtree is searched here after all, from its start,
// up to that poll, which is then not made twice.
Taken TakeOnMain(SearchContext& ctx, int L, SplitPoint& s, int i) {
  SplitSlot& slot = s.slot[i];
  const int alpha = windowLow[L];
  const int c = pollCountdown;  // the first poll inside comes before its move c + 1
  const double base = evalCount;
  const plat::RandomState before = plat::SaveRandom();
  bool polled = false;
  int debugBefore = debugLevel;
  const auto searchAgain = [&] {
    if (!ctx.FastPathsOn()) GoOnAlone(ctx);
    ctx.heldRandom = plat::SaveRandom();
    plat::RestoreRandom(before);
    evalCount = base;
    pollCountdown = c;
    ctx.skipPoll = true;
    ctx.heldDebugLevel = debugLevel;
    debugLevel = debugBefore;
    return Taken::kNo;
  };
  const auto poll = [&] {
    if (!polled) {
      polled = true;
      debugBefore = debugLevel;
      plat::SkipRandom(slot.counts.drawsAt[c]);
      evalCount = base + static_cast<double>(slot.counts.evalsAt[c]);
      ShowEvalCount(ctx);
      pollCountdown = kPollInterval;
    }
    PollSearchKeys();
    if (searchInterrupted) return Taken::kStopped;
    if (!ctx.FastPathsOn()) return searchAgain();
    return Taken::kYes;
  };
  Stalled stalled(slot, Leafward(s));
  for (;;) {
    const int state = slot.state.load(std::memory_order_acquire);
    if (state == SplitSlot::kDone) break;
    if (state != SplitSlot::kRunning || !StillHolds(slot, alpha)) return polled ? searchAgain() : Taken::kNo;
    // A helper put aside by the system is not waited for.
    if (stalled() && GiveUp(slot)) {
      ++ctx.report.takenBack;
      return polled ? searchAgain() : Taken::kNo;
    }
    if (!polled && slot.first.load(std::memory_order_acquire) <= c) {
      Block(ctx, slot, state);
      continue;
    }
    if (polled) {
      // Meanwhile the walk helps in the node's subtree from that move on.
      const SplitTask side = ClaimTask(&s, i);
      if (side.split != nullptr) {
        const Taken t = SideTaskOnMain(ctx, L, side);
        if (t == Taken::kStopped) return t;
        if (t == Taken::kNo) return searchAgain();
        continue;
      }
    }
    const Taken t = poll();
    if (t != Taken::kYes) return t;
    Block(ctx, slot, state);
  }
  if (!slot.window.Holds(alpha)) return polled ? searchAgain() : Taken::kNo;
  const SubtreeCounts& r = slot.counts;
  if (!polled && r.moves > static_cast<std::uint64_t>(c)) {
    const Taken t = poll();
    if (t != Taken::kYes) return t;
  }
  plat::SkipRandom(r.draws - (polled ? r.drawsAt[c] : 0));
  evalCount = base + static_cast<double>(r.evals);
  ctx.takenInside += r.evals;
  ShowEvalCount(ctx);
  pollCountdown =
      polled ? kPollInterval - static_cast<int>((r.moves - static_cast<std::uint64_t>(c) - 1) % kFirstMoves)
             : c - static_cast<int>(r.moves);
  levelScore[L + 1] = slot.value;
  return Taken::kYes;
}

// A helper takes a subtree another helper searched inside its own task,
// waiting for it if need be, and meanwhile searching what it can of its own
// node's subtree from that move on: the counts join its own, and so do the
// first moves' counts where they fall inside its task's first moves.
Taken TakeOnHelper(SearchContext& ctx, int L, SplitPoint& s, int i) {
  SplitSlot& slot = s.slot[i];
  const int alpha = windowLow[L];
  Stalled stalled(slot, Leafward(s));
  for (;;) {
    const int state = slot.state.load(std::memory_order_acquire);
    if (state == SplitSlot::kDone) break;
    if (state != SplitSlot::kRunning || !StillHolds(slot, alpha)) return Taken::kNo;
    if (!Helping() || TaskVoid(ctx.task)) {
      searchInterrupted = true;
      return Taken::kStopped;
    }
    // Waiting for a search that moves on is progress to this one's owner.
    if (stalled()) {
      if (GiveUp(slot)) {
        ++ctx.report.takenBack;
        return Taken::kNo;
      }
      continue;
    }
    if (stalled.Moved()) Progress(ctx.task);
    const SplitTask side = ClaimTask(&s, i);
    if (side.split != nullptr) {
      WalkAt walk;
      walk.Save(ctx, L);
      RunTask(ctx, side);
      walk.Restore(ctx, L);
      Progress(ctx.task);
      continue;
    }
    WaitForSlot(ctx.thread, slot, state, kOwnerWaitLook);
  }
  const WindowRange& w = slot.window;
  if (!w.Holds(alpha)) return Taken::kNo;
  // This helper's own result holds only where the taken one does.
  if (ctx.lowFrom[L] != 0) ctx.Narrow(ctx.lowFrom[L], w.alphaLow, w.alphaHigh);
  if (ctx.highFrom[L] != 0) ctx.Narrow(ctx.highFrom[L], w.betaLow, w.betaHigh);
  const SubtreeCounts& r = slot.counts;
  const std::uint64_t m0 = ctx.movesBefore + static_cast<std::uint64_t>(ctx.period - pollCountdown);
  if (m0 < kFirstMoves) {
    SplitSlot& own = ctx.task.split->slot[ctx.task.move];
    const std::uint64_t end = std::min<std::uint64_t>(kFirstMoves, m0 + r.moves);
    for (std::uint64_t k = m0 + 1; k <= end; ++k) {
      own.counts.evalsAt[k - 1] = static_cast<std::uint64_t>(evalCount) + r.evalsAt[k - m0 - 1];
      own.counts.drawsAt[k - 1] = coinDraws + r.drawsAt[k - m0 - 1];
    }
    if (end > m0) own.first.store(static_cast<int>(end), std::memory_order_release);
  }
  evalCount += static_cast<double>(r.evals);
  ctx.takenInside += r.evals;
  coinDraws += r.draws;
  ctx.movesBefore += r.moves;
  levelScore[L + 1] = slot.value;
  return Taken::kYes;
}

// Move i of a node whose later moves are offered to the helpers: its value
// from the helper that searched it, when it was searched with the window
// the node has now.
Taken TakeFromHelper(SearchContext& ctx, Node& n, int i) {
  SplitPoint& s = *n.split;
  const SlotUse use = TakesFrom(s, i, windowLow[n.L]);
  if (use == SlotUse::kSearch) return Taken::kNo;
  Taken taken = Taken::kNo;
  if (ctx.helper) {
    taken = TakeOnHelper(ctx, n.L, s, i);
  } else if (use == SlotUse::kTake) {
    taken = TakeOnMain(ctx, n.L, s, i);
  } else {
    const std::int64_t start = SteadyNanos();
    taken = TakeOnMain(ctx, n.L, s, i);
    ctx.report.waitSeconds += static_cast<double>(SteadyNanos() - start) * 1e-9;
  }
  if (taken == Taken::kYes) {
    const SplitSlot& slot = s.slot[i];
    for (TaskCounts* c : {&ctx.report.all, &ctx.report.byDepth[s.depth - s.L + 1]}) {
      ++c->taken;
      c->takenEvals += slot.ownEvals;
      c->takenSeconds += slot.cpuSeconds;
    }
  }
  return taken;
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
    TraceLevel = ctx.DebugLevel();
    levelScore[L + 1] = leaf.score;
    evalCount += 1;
    ShowEvalCount(ctx);
  } else {
    if (n.sets != nullptr && fast &&
        MoveOnSets(*n.sets, L, i, MoveList[L].move[i], n.side, n.childSide, *n.child)) {
      // Way 3: what TryMove and SearchNode would do, on square sets.
      TraceLevel = ctx.DebugLevel();
      ++currentLevel;
      RunNode(ctx, L + 1, n.child);
      --currentLevel;
      if (TraceLevel > 0) ShowLevelBoard(currentLevel);
      made = n.child->made;
    } else {
      // A helper may have searched the move (a node far from the leaves).
      if (n.split != nullptr && fast && ctx.parallel) {
        const Taken taken = TakeFromHelper(ctx, n, i);
        if (taken == Taken::kStopped) return false;
        if (taken == Taken::kYes) {
          v = -levelScore[L + 1];
          levelScore[L] = static_cast<std::int16_t>(v);
          return true;
        }
      }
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

// Step 7 and 8 for a node with moves.
void RunMoves(SearchContext& ctx, Node& n) {
  const int L = n.L;
  // 7.1 The window as this side sees it.
  windowHigh[L] = static_cast<std::int16_t>(-windowLow[L - 1]);
  windowLow[L] = static_cast<std::int16_t>(-windowHigh[L - 1]);
  if (ctx.helper) {
    ctx.highFrom[L] = static_cast<std::int8_t>(-ctx.lowFrom[L - 1]);
    ctx.lowFrom[L] = static_cast<std::int8_t>(-ctx.highFrom[L - 1]);
  }
  bestScore[L] = kLost;
  moveIndex[L] = 0;
  PrepareSets(ctx, n);
  SplitScope split;
  bool stopped = false;
  for (;;) {
    // 7.2 The next move; a run of reused child values is compared here.
    if (n.reusing && ctx.FastPathsOn() && CompareStoredRun(ctx, n)) break;
    if (++moveIndex[L] > n.count) break;
    // 7.3 The keyboard, before every seventh move tried over all levels.
    if (--pollCountdown < 0) PollAt(ctx);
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
    if (CutOff(ctx, L)) break;
    // Far from the leaves, the later moves are offered to the helpers once
    // the first (nearest the leaves, the first three) are searched.
    if (moveIndex[L] == ElderMoves(searchDepth - L + 1) && ctx.parallel && n.count > moveIndex[L] &&
        n.moved == nullptr && ctx.FastPathsOn()) {
      n.split = OpenSplitPoint(ctx.thread, L, moveIndex[L] + 1, n.count);
      split.s = n.split;
      if (n.split != nullptr) NewWork();
    }
  }
  // 8. Done: the best value, which may lie outside the window.
  if (!stopped) levelScore[L] = bestScore[L];
}

// One node at level L, from step 4 on. `moved` is the node as made on square
// sets, or null when the level arrays hold its position.
void RunNode(SearchContext& ctx, int L, MovedLevel* moved) {
  // 4. The moves, and their count for the evaluation.
  Node n = OpenNode(ctx, L, moved);
  // 5. A leaf is scored.
  if (L > searchDepth) {
    ScoreLeafNode(ctx, L);
    return;
  }
  // 6. No legal move: lost, in check or not.
  if (n.count < 1) {
    levelScore[L] = kLost;
  } else {
    RunMoves(ctx, n);
  }
  // What the node learnt of its child values goes back into the table.
  if (n.stored != nullptr) ctx.childValues->Keep(ctx.storedValues);
}

// The subtree of a split point's move, searched from a copy of the node's
// levels with the node's window as it stood at the claim.
void SearchSubtree(SearchContext& ctx, const SplitTask& task) {
  const SplitPoint& s = *task.split;
  const int L = s.L;
  s.levels.Load(L);
  searchDepth = s.depth;
  currentLevel = L;
  windowHigh[L] = s.beta;
  windowLow[L] = static_cast<std::int16_t>(task.alpha);
  for (int l = 1; l < L; ++l) moveIndex[l] = s.path[l];
  moveIndex[L] = task.move;
  TraceLevel = 0;
  searchInterrupted = false;
  evalCount = 0;
  coinDraws = 0;
  pollCountdown = 0;
  ctx.task = task;
  ctx.movesBefore = 0;
  ctx.period = 0;
  ctx.lowFrom[L] = 1;
  ctx.highFrom[L] = 2;
  ctx.window = kAnyWindow;
  ctx.takenInside = 0;
  TryMove(1, L, task.move);
  EnterNode(ctx);
}

// A helper's task: the subtree of a split point's move, searched from a copy
// of the node's levels with the node's window as it stood when the task was
// claimed; the result goes into the move's slot. It draws nothing. Should
// its search throw (a consistency check), the slot says so and the owner
// searches the move itself, failing there as one thread would; the failure
// is kept, so that it ends the search even if the owner never gets there.
void RunTask(SearchContext& ctx, const SplitTask& task) {
  SplitPoint& s = *task.split;
  SplitSlot& slot = s.slot[task.move];
  SplitSlot::State outcome = SplitSlot::kFree;
  const plat::SilentScope silent;
  // Timed without the tasks it searches inside itself, which count apart.
  const bool timed = TimingTasks();
  const std::int64_t start = timed ? plat::CpuNanos(ctx.clock) : 0;
  const std::int64_t innerBefore = ctx.innerNanos;
  const auto ownNanos = [&] {
    return timed ? plat::CpuNanos(ctx.clock) - start - (ctx.innerNanos - innerBefore) : 0;
  };
  TaskCounts mine;
  ++mine.tasks;
  try {
    const int L = s.L;
    SearchSubtree(ctx, task);
    if (!searchInterrupted) {
      SubtreeCounts& c = slot.counts;
      c.evals = static_cast<std::uint64_t>(evalCount);
      c.draws = coinDraws;
      c.moves = ctx.movesBefore + static_cast<std::uint64_t>(ctx.period - pollCountdown);
      slot.value = levelScore[L + 1];
      slot.window = ctx.window;
      slot.cpuSeconds = static_cast<double>(ownNanos()) * 1e-9;
      slot.ownEvals = c.evals - ctx.takenInside;
      PublishWindow(ctx);
      outcome = SplitSlot::kDone;
      ++mine.done;
      mine.doneEvals = slot.ownEvals;
      mine.doneSeconds = slot.cpuSeconds;
    }
  } catch (...) {
    if (ctx.inWalkPoll) {
      // The game's own poll, made from inside the task (or a task inside
      // it): the walk unwinds, through every task it is in.
      FinishTask(task, SplitSlot::kFree);
      throw;
    }
    NoteTaskFailure(std::current_exception());
    outcome = SplitSlot::kFailed;
    ++ctx.report.failed;
  }
  mine.evals = static_cast<std::uint64_t>(evalCount) - ctx.takenInside;
  if (timed) {
    mine.seconds = static_cast<double>(ownNanos()) * 1e-9;
    ctx.innerNanos = innerBefore + (plat::CpuNanos(ctx.clock) - start);
  }
  ctx.report.all.Add(mine);
  ctx.report.byDepth[s.depth - s.L + 1].Add(mine);
  FinishTask(task, outcome);
}

// With more than one helper, a filling gives way to work that comes
// meanwhile, which another helper would otherwise leave waiting (one that
// ran on was 4% slower on four cores); a lone helper runs on, as the work
// that comes then is mostly the riskier (giving way was 5% slower on two).
// Set before the helpers look for work.
std::atomic<bool> g_aheadGivesWay{false};

// A helper with nothing else to do searches a held-back move's subtree for
// the tables alone (ClaimAhead), on its own: it opens no split point. What
// the search meets is left to whoever searches the move for real: a check
// that fails here fails there, where it counts, or is never met.
void FillAhead(SearchContext& ctx, const SplitTask& task) {
  const plat::SilentScope silent;
  // Given back however the search ends.
  struct Filling {
    SearchContext& ctx;
    const SplitTask& task;
    const bool parallel;
    bool done = false;
    Filling(SearchContext& c, const SplitTask& t)
        : ctx(c), task(t), parallel(std::exchange(c.parallel, false)) {
      ctx.ahead = true;
      ctx.aheadGivesWay = g_aheadGivesWay.load(std::memory_order_relaxed);
      ctx.aheadWork = WorkCount();
    }
    ~Filling() {
      ctx.ahead = false;
      ctx.parallel = parallel;
      ++ctx.report.ahead;
      ctx.report.aheadEvals += static_cast<std::uint64_t>(evalCount);
      if (done) ++ctx.report.aheadDone;
      EndAhead(task, done);
    }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;
  } filling(ctx, task);
  try {
    SearchSubtree(ctx, task);
    filling.done = !searchInterrupted;
  } catch (const FatalStop&) {
  }
}

// One piece of a helper's work; false when there was none to be had.
bool SearchTask(SearchContext& ctx) {
  const SplitTask task = ClaimTask();
  if (task.split != nullptr) {
    RunTask(ctx, task);
    return true;
  }
  const SplitTask ahead = ClaimAhead();
  if (ahead.split == nullptr) return false;
  FillAhead(ctx, ahead);
  return true;
}

}  // namespace

void SearchNode() { EnterNode(g_search); }

bool PollingInsideATask() { return g_search.inWalkPoll; }

void SearchBestMove() {
  // 1.
  searchDepth = level;
  // Helpers beside this thread, where they pay; never with diagnostics.
  const bool wanted = SearchThreads() > 1 && searchDepth >= kParallelLevel && debugLevel <= 0;
  {
    const std::lock_guard<std::mutex> lock(g_failureLock);
    g_taskFailure = nullptr;
  }
  const std::int64_t started = SteadyNanos();
  g_search.report = ThreadsReport{};
  g_search.takenInside = 0;
  g_search.clock = plat::ThisThreadsCpuClock();
  const std::int64_t cpuBefore = plat::CpuNanos(g_search.clock);
  HelpingScope helping(wanted, SearchTask);
  g_search.parallel = helping.Helpers() > 0;
  SetRiskFirst(helping.Helpers() + 1 <= kRiskFirstThreads);
  g_aheadGivesWay.store(helping.Helpers() > 1, std::memory_order_relaxed);
  StartThreadsReport(helping.Helpers());
  // Nothing stored by an earlier search is used: settings may have changed.
  g_search.StartSearch(searchDepth, g_search.parallel);
  g_search.skipPoll = false;
  g_search.inWalkPoll = false;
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
  helping.End();
  g_search.report.cpuSeconds = static_cast<double>(plat::CpuNanos(g_search.clock) - cpuBefore) * 1e-9;
  g_search.report.mainCpuSeconds = g_search.report.cpuSeconds;
  g_search.report.walkEvals = static_cast<std::uint64_t>(evalCount) - g_search.takenInside;
  AddToThreadsReport(g_search.report);
  EndThreadsReport(static_cast<double>(SteadyNanos() - started) * 1e-9);
  if (wanted) LearnFromSearch(LastThreadsReport(), evalCount);
  EndOnTaskFailure();
  if (currentLevel != 0) Stop();
}
