// Split points: the work the search threads share. A node far enough above
// the leaves, once its first move is searched, offers its later moves to the
// helper threads: each helper that takes one searches that move's subtree
// from a copy of the node's levels, with the node's window as it stands
// when the helper starts, and leaves in the move's slot the value, the
// counts and what the walk needs to replay them (SubtreeCounts). The
// node's own thread (its owner) still tries the moves in their order; at
// each one it takes the slot's result only when it is the very result its
// own search would give with the window the node has now (TakesFrom). A
// subtree searched with one window has one value, one evaluation count and
// one count of coin draws, whoever searches it; and the search only ever
// compares values with the window's bounds, so the helper notes, for each
// comparison with a bound that comes from the node's, which other bounds
// would have given the same answer: the result holds for the node's lower
// bound anywhere in the range left (WindowRange). Otherwise the owner
// searches the move itself, helped by whatever the helpers left in the
// shared tables.
//
// Every thread owns two split points per level, in a fixed array, and opens
// one whose helpers of before have all left; a helper finds work by looking
// at the open ones (a set of threads per level says which) and takes a free
// move by SetRiskFirst's rule. No thread ever waits for a helper the system has put
// aside: a node whose two split points both still have helpers is searched
// as on one thread, and an owner whose helper makes no progress for a few
// milliseconds searches the move itself (Stalled).
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ai/search_state.h"
#include "rules/board.h"
#include "rules/moves.h"

// Search threads at most: the game's own and its helpers.
constexpr int kMaxSearchThreads = 64;

// The first poll inside a subtree comes before one of its first seven moves
// tried, whatever the countdown stands at when the subtree starts.
constexpr int kFirstMoves = kPollInterval + 1;

// What a subtree's search adds to the walk besides its value: positions
// evaluated, coin draws and moves tried (each of which counts the poll
// countdown down), and where the first two stood before each of its first
// moves tried, for the poll that may come there.
struct SubtreeCounts {
  std::uint64_t evals;
  std::uint64_t draws;
  std::uint64_t moves;
  std::uint64_t evalsAt[kFirstMoves];
  std::uint64_t drawsAt[kFirstMoves];
};

// Tasks: moves searched by a thread for the owner of their node.
struct TaskCounts {
  std::uint64_t tasks = 0;
  std::uint64_t done = 0;   // of them, searched to the end
  std::uint64_t taken = 0;  // of those, results their owner took
  // Positions evaluated by the tasks' own searches (not those of tasks they
  // took from others), of all, of those done, of those taken.
  std::uint64_t evals = 0;
  std::uint64_t doneEvals = 0;
  std::uint64_t takenEvals = 0;
  // Their CPU time likewise, while TimeTasks is on.
  double seconds = 0;
  double doneSeconds = 0;
  double takenSeconds = 0;

  void Add(const TaskCounts& r) {
    for (auto count : {&TaskCounts::tasks, &TaskCounts::done, &TaskCounts::taken, &TaskCounts::evals,
                       &TaskCounts::doneEvals, &TaskCounts::takenEvals})
      this->*count += r.*count;
    for (auto time : {&TaskCounts::seconds, &TaskCounts::doneSeconds, &TaskCounts::takenSeconds})
      this->*time += r.*time;
  }
};

// How the search threads spent a search: for measuring (velkris-engine
// analyse --report) and for the tests. Each thread counts its own and adds
// them in when the search ends. The CPU times of tasks only while
// TimeTasks is on (a clock read at each task's start and end).
struct ThreadsReport {
  int helpers = 0;  // helpers that came
  TaskCounts all;
  TaskCounts byDepth[kSearchLevels + 1];  // by their node's levels above the leaves
  std::uint64_t walkEvals = 0;            // evaluated by the game's thread's own walk, outside tasks
  std::uint64_t failed = 0;               // task searches that threw
  std::uint64_t takenBack = 0;            // moves an owner took back from a helper that stood still
  std::uint64_t sidePolls = 0;            // the game's thread's polls made from inside a side task
  std::uint64_t ahead = 0;                // subtrees searched only to fill the tables ahead (ClaimAhead)
  std::uint64_t aheadDone = 0;            // of them, to the end
  std::uint64_t aheadEvals = 0;           // positions they evaluated
  double wallSeconds = 0;                 // the search, start to end
  double cpuSeconds = 0;                  // every thread's CPU time in it
  double waitSeconds = 0;     // the game's thread at a move a helper searched: waiting, or on side tasks
  double sideSeconds = 0;     // of that, on side tasks (CPU)
  double blockedSeconds = 0;  // of that, asleep until a result came or it looked again
  double mainCpuSeconds = 0;  // the game's thread's CPU time in the search
  double idleSeconds = 0;     // helpers asleep for want of a free move

  void Add(const ThreadsReport& r) {
    all.Add(r.all);
    for (int d = 0; d <= kSearchLevels; ++d) byDepth[d].Add(r.byDepth[d]);
    for (auto count : {&ThreadsReport::walkEvals, &ThreadsReport::failed, &ThreadsReport::takenBack,
                       &ThreadsReport::sidePolls, &ThreadsReport::ahead, &ThreadsReport::aheadDone,
                       &ThreadsReport::aheadEvals})
      this->*count += r.*count;
    for (auto time :
         {&ThreadsReport::cpuSeconds, &ThreadsReport::waitSeconds, &ThreadsReport::sideSeconds,
          &ThreadsReport::blockedSeconds, &ThreadsReport::mainCpuSeconds, &ThreadsReport::idleSeconds})
      this->*time += r.*time;
  }
};
// The real time, in nanoseconds (the platform's clock may be a script's).
std::int64_t SteadyNanos();
void TimeTasks(bool on);
bool TimingTasks();
// The last search's, once it has ended.
ThreadsReport LastThreadsReport();
// The search starts it afresh, and each thread adds its own at the end.
void StartThreadsReport(int helpers);
void AddToThreadsReport(const ThreadsReport& mine);
void EndThreadsReport(double wallSeconds);

// The node's bounds a subtree's search would go the same way for: its lower
// bound (alpha) and its upper one (beta), each within a range.
struct WindowRange {
  int alphaLow;
  int alphaHigh;
  int betaLow;
  int betaHigh;
  bool Holds(int alpha) const { return alphaLow <= alpha && alpha <= alphaHigh; }
};
// Wider than any bound, so that a range starts as "any".
constexpr WindowRange kAnyWindow = {-65536, 65536, -65536, 65536};

// One move of a split point, and what became of it.
struct SplitSlot {
  // kFailed: its search threw (a consistency check); the owner searches it
  // itself, which fails there as on one thread.
  enum State : int { kFree, kClaimed, kRunning, kDone, kOwn, kFailed };
  std::atomic<int> state;
  // During the search, how many of counts.evalsAt and drawsAt hold.
  std::atomic<int> first;
  // The lower bounds the search still holds for, narrowed as it goes (the
  // owner waits for it only while its own lies in there).
  std::atomic<int> alphaLow;
  std::atomic<int> alphaHigh;
  // Bumped by the search at its polls (and while it waits for work of its
  // own that moves on): the owner sees whether it still makes progress.
  std::atomic<std::uint32_t> progress;
  std::atomic<std::int64_t> started;  // when its helper claimed it (steady clock, ns)
  // Its helper's CPU clock (kNoClock: none), and the time on it at the
  // claim (-1: not read, for tasks near the leaves, which take microseconds).
  static constexpr std::int64_t kNoClock = INT64_MIN;
  std::atomic<std::int64_t> clockId;
  std::atomic<std::int64_t> cpuAtClaim;
  // A helper fills the tables ahead in its subtree, or has done (ClaimAhead).
  std::atomic<bool> ahead;
  WindowRange window;  // when done: the bounds the result holds for
  std::int16_t value;  // the subtree's value, for the side to move in it
  SubtreeCounts counts;
  // When done: what its own search evaluated, and its CPU time (TimeTasks).
  std::uint64_t ownEvals;
  double cpuSeconds;
};

// Copies a datum between a thread's walk and a copy kept of it, one way
// (kSave: into the copy) or the other, so that a transfer names each datum
// once and its two directions cannot drift apart.
template <bool kSave, class Kept, class Walk>
void Carry(Kept& kept, Walk& walk) {
  static_assert(sizeof kept == sizeof walk);
  if constexpr (kSave) {
    std::memcpy(&kept, &walk, sizeof kept);
  } else {
    std::memcpy(&walk, &kept, sizeof kept);
  }
}

// Level L and the level above it as the node's owner has them between its
// moves, with the sides and the node's move list: what a helper starts from.
struct NodeLevels {
  BoardArray board[2];
  BlocList bloc[2][3];
  bool kingPresent[2][3];
  int kingRow[2][3];
  int kingCol[2][3];
  bool inCheck[2][3];
  int side[kTopLevel + 1];
  MoveListTable moves;

  void Save(int L);
  void Load(int L) const;
};

struct SplitPoint {
  // A helper counts itself in (workers) before it looks whether the split
  // point is open; the owner closes it before, at its next node, it looks
  // whether anyone is still in. Both pairs are sequentially consistent:
  // with only acquire and release, both could miss the other (store
  // buffering), and the owner would fill in a split point a helper still
  // reads.
  std::atomic<bool> open;
  std::atomic<int> workers;  // helpers that may still read it or write a slot
  std::atomic<int> next;     // helpers take moves from here on
  std::atomic<int> alpha;    // the node's lower bound as it stands
  std::atomic<int> stood;    // the owner's move at which it last found the bound risen
  int owner;                 // the thread walking the node
  int L;
  int depth;          // searchDepth
  std::int16_t beta;  // the node's upper bound, fixed through its loop
  int count;          // its moves
  // The moves that lead to the node from the root, at levels 1 .. L - 1
  // (zero from L on): where its moves come in the walk's order.
  std::uint8_t path[kSearchLevels + 2];
  NodeLevels levels;
  SplitSlot slot[kMaxMoves + 1];
};

// Thread t's node at level L, its moves before `first` searched, offers
// moves `first` on; the level arrays hold the node (between its moves), and
// moveIndex the moves that lead to it. Null when both of the thread's split
// points at the level still have helpers on their way out: the node then
// goes on alone.
SplitPoint* OpenSplitPoint(int t, int L, int first, int count);
// The node is done (cut off, out of moves, or stopped): its helpers stop.
void CloseSplitPoint(SplitPoint& s);

// Which free move a helper takes. By default the one that comes first in the
// walk's order: the one the game's thread will need soonest, so that many
// helpers gather on its path. With risk first (few helpers, measured), the
// one least likely to be searched in vain because its node's lower bound
// rises before its owner gets there; ties go by the walk's order. Set
// before a search starts.
void SetRiskFirst(bool on);

// A helper's claim on one move of a split point; a default one is none.
struct SplitTask {
  SplitPoint* split = nullptr;
  int move = 0;
  int alpha = 0;
};
// Claims the free move of an open split point that comes first in the
// walk's order: the caller searches it and then calls FinishTask. With
// `within`, only moves inside that node's subtree from its move `from` on:
// an owner waiting for one of its moves helps there, and only there, so
// that its own node is never kept waiting by other work.
SplitTask ClaimTask(const SplitPoint* within = nullptr, int from = 0);
// With no move free, a move held back near the root (ahead of its owner
// by more than the rules let a helper take, or after a rise of its node's
// bound) whose subtree no helper has filled in ahead yet: the caller
// searches it only to fill the leaf table and the stored child values, whose
// contents hold whatever the window, so that the owner's own search there
// finds them; no rise of a bound makes that work useless. The slot stays
// free: the move may still be claimed or searched by its owner, which ends
// the filling (AheadVoid). One helper fills at a time; ended by EndAhead
// (`done`: to the end, so that no helper fills the move again).
SplitTask ClaimAhead();
void EndAhead(const SplitTask& task, bool done);
inline bool AheadVoid(const SplitTask& task) {
  const SplitPoint& s = *task.split;
  return !s.open.load(std::memory_order_acquire) || s.next.load(std::memory_order_relaxed) > task.move ||
         s.slot[task.move].state.load(std::memory_order_relaxed) != SplitSlot::kFree;
}
// Hands the result over (kDone), gives the move back so that another helper
// may take it with the window as it then stands (kFree), or says that its
// search failed (kFailed).
void FinishTask(const SplitTask& task, SplitSlot::State outcome);
// A helper's task is of no use any more: its node is done, the node's
// lower bound now lies outside the range its search still holds for, or
// the owner has given up waiting for it (GiveUp).
inline bool TaskVoid(const SplitTask& task) {
  const SplitPoint& s = *task.split;
  const SplitSlot& slot = s.slot[task.move];
  const int alpha = s.alpha.load(std::memory_order_relaxed);
  return !s.open.load(std::memory_order_acquire) || alpha < slot.alphaLow.load(std::memory_order_relaxed) ||
         alpha > slot.alphaHigh.load(std::memory_order_relaxed) ||
         slot.state.load(std::memory_order_relaxed) != SplitSlot::kRunning;
}
// A task's search moved on (its poll, or work of its own while it waits).
inline void Progress(const SplitTask& task) {
  std::atomic<std::uint32_t>& p = task.split->slot[task.move].progress;
  p.store(p.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The owner, at move i of its split point with lower bound `alpha`: the
// slot's result may be taken (when done) or waited for (while running) when
// it holds for that bound. Otherwise the owner searches the move itself: it
// then claims the slot, so that no helper starts on it.
enum class SlotUse { kSearch, kWait, kTake };
SlotUse TakesFrom(SplitPoint& s, int i, int alpha);

// The owner waits up to `seconds` for a slot to change, woken by its helper.
void WaitForSlot(int owner, const SplitSlot& slot, int state, double seconds);
// The owner stops waiting for a running slot and searches the move itself;
// false when the result came meanwhile (the slot is then done).
bool GiveUp(SplitSlot& slot);

// Whether the search in a slot the owner waits for has stood still: its
// progress count unchanged for kStallTime and for at least as long as its
// helper had been at work on it before (its CPU time when known, otherwise
// the time since its claim), while the helper's CPU clock moved on by less
// than half that time. Its thread is then most likely put aside by the
// system (preempted), or waits for one that is, for longer than searching
// the move again would take the owner; a helper that runs without polling
// (in a task of its own) is not stalled. It decides only who searches,
// never a result.
class Stalled {
 public:
  // `leafward`: a task with no split point below its node's children, whose
  // helper never waits for another: a still count there is a still thread,
  // and kStallTime is not waited for.
  Stalled(const SplitSlot& slot, bool leafward);
  bool operator()();
  // Whether the count moved since the last look (for a helper that waits,
  // to pass on to its own owner).
  bool Moved() const { return moved_; }

 private:
  std::int64_t HelperCpu() const;  // -1: not to be had

  static constexpr std::int64_t kUnread = -2;

  const SplitSlot& slot_;
  std::uint32_t seen_;
  std::int64_t started_;  // steady clock, ns
  std::int64_t since_;    // when the count last moved
  // The helper's CPU time (kUnread, or -1: not to be had) and when it was
  // read, once the count has stood still for kStallTime.
  std::int64_t cpuAt_ = kUnread;
  std::int64_t cpuMark_ = 0;
  std::int64_t floor_;  // how long the count must stand still at least
  bool moved_ = false;
};
