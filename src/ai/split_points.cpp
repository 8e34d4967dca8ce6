// The split points of every search thread, and how a helper takes a move
// of one and hands its result over.
#include "ai/split_points.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/workers.h"

namespace {

// Two per thread and level, so that a node opens one while helpers of the
// node there before may still be on their way out of the other. Each
// thread's are made when it first opens one (a fixed array of all of them
// took 30 MB at start); they are never freed, as a helper may look at them
// until the program ends. Another thread reads a thread's pointer only
// after seeing one of its split points open.
struct ThreadSplits {
  SplitPoint at[kSearchLevels + 1][2];
};
std::atomic<ThreadSplits*> g_splits[kMaxSearchThreads];
// Bit t of level L: thread t's split point there is open; g_current says
// which of the two.
std::atomic<std::uint64_t> g_openAt[kSearchLevels + 1];
std::atomic<int> g_current[kMaxSearchThreads][kSearchLevels + 1];

// How long a search the owner waits for may stand still at least: a
// helper that runs polls every few microseconds, and one that waits for its
// own helper looks at it every fraction of a millisecond.
constexpr std::int64_t kStallTime = 500'000;  // ns
// The same for a helper that never waits: long enough to see whether its
// CPU clock moves.
constexpr std::int64_t kLeafwardStallTime = 100'000;
// Tasks this many levels above the leaves or more note their helper's CPU
// time at the claim (a clock read, under a microsecond, where the task
// takes a millisecond or more).
constexpr int kCpuAtClaimDepth = 5;

std::int64_t Now() { return SteadyNanos(); }

// Where an owner waits for its helpers: a count of the results handed over
// to it, which a helper bumps and wakes it on when it sleeps there. No lock,
// so that an owner never waits for a helper the system has put aside in the
// middle of a hand-over. The owner says it sleeps before it looks at the
// slot, the helper bumps the count before it looks whether the owner
// sleeps: store buffering, sequentially consistent on both sides.
struct Wake {
  plat::WakeWord results{0};
  std::atomic<bool> asleep{false};
};
Wake g_wake[kMaxSearchThreads];

// The thread's own CPU clock, for the slots it claims.
const plat::CpuClock& MyClock() {
  thread_local const plat::CpuClock clock = plat::ThisThreadsCpuClock();
  return clock;
}

// Between a node's copy and the walk's arrays, one way or the other.
template <bool kSave, class Levels>
void Transfer(Levels& n, int L) {
  for (int k = 0; k < 2; ++k) {
    const int at = L - 1 + k;
    Carry<kSave>(n.board[k], LevelBoard[at]);
    Carry<kSave>(n.bloc[k], Bloc[at]);
    Carry<kSave>(n.kingPresent[k], KingPresent[at]);
    Carry<kSave>(n.kingRow[k], KingRow[at]);
    Carry<kSave>(n.kingCol[k], KingCol[at]);
    Carry<kSave>(n.inCheck[k], InCheck[at]);
  }
  Carry<kSave>(n.side, LevelSide);
  MoveListTable& list = MoveList[L];
  Carry<kSave>(n.moves.count, list.count);
  // The moves the list holds, not its whole capacity.
  const std::size_t bytes = sizeof(MoveRecord) * static_cast<std::size_t>(list.count);
  if constexpr (kSave) {
    std::memcpy(&n.moves.move[1], &list.move[1], bytes);
  } else {
    std::memcpy(&list.move[1], &n.moves.move[1], bytes);
  }
}

}  // namespace

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void NodeLevels::Save(int L) { Transfer<true>(*this, L); }

void NodeLevels::Load(int L) const { Transfer<false>(*this, L); }

SplitPoint* OpenSplitPoint(int t, int L, int first, int count) {
  // Helpers of a node here before may still be on their way out (or put
  // aside by the system): never wait for them.
  ThreadSplits* mine = g_splits[t].load(std::memory_order_relaxed);
  if (mine == nullptr) {
    mine = new ThreadSplits();
    g_splits[t].store(mine, std::memory_order_relaxed);
  }
  int b = g_current[t][L].load(std::memory_order_relaxed);
  // Sequentially consistent against the helpers' count and look (SplitPoint).
  if (mine->at[L][b].workers.load() != 0) {
    b ^= 1;
    if (mine->at[L][b].workers.load() != 0) return nullptr;
  }
  SplitPoint& s = mine->at[L][b];
  s.owner = t;
  s.L = L;
  s.depth = searchDepth;
  s.beta = windowHigh[L];
  s.count = count;
  for (int l = 0; l <= kSearchLevels + 1; ++l)
    s.path[l] = l >= 1 && l < L ? static_cast<std::uint8_t>(moveIndex[l]) : 0;
  s.levels.Save(L);
  for (int i = first; i <= count; ++i) {
    s.slot[i].state.store(SplitSlot::kFree, std::memory_order_relaxed);
    s.slot[i].ahead.store(false, std::memory_order_relaxed);
  }
  s.alpha.store(windowLow[L], std::memory_order_relaxed);
  s.next.store(first, std::memory_order_relaxed);
  s.stood.store(1, std::memory_order_relaxed);
  g_current[t][L].store(b, std::memory_order_relaxed);
  s.open.store(true, std::memory_order_release);
  g_openAt[L].fetch_or(std::uint64_t{1} << t, std::memory_order_release);
  return &s;
}

void CloseSplitPoint(SplitPoint& s) {
  s.open.store(false);  // sequentially consistent: see SplitPoint
  g_openAt[s.L].fetch_and(~(std::uint64_t{1} << s.owner), std::memory_order_release);
}

namespace {

// Near the root, where a node's window moves most and its subtrees are
// largest, helpers take at most this many moves ahead of the owner, so that
// they work together inside those moves instead of one on each.
constexpr int kNearRoot = 5;  // levels above the leaves
constexpr int kAheadNearRoot = 2;
// Nearer still, where a search thrown away because the node's lower bound
// rose costs most, a node whose bound has just risen offers no move until
// its owner has searched the next one with the new bound too: a best that
// has stood a move is likelier to keep standing. Holding back longer
// (three moves, and the first two of every node) saved CPU time only on a
// machine too busy to run every helper, and left helpers asleep for want
// of work elsewhere: 10 to 30% slower on 8 and 15 threads at levels 8 and
// 9, from the ZORPER 6 x 5 start, the ZORP 6 x 5 start and the bench's
// ZORP 5 x 5 middle game.
constexpr int kStableRoot = 6;  // levels above the leaves
constexpr int kStableMoves = 2;

// The first free move of an open split point, from the owner's next one
// on; 0 when there is none.
int FirstFree(const SplitPoint& s) {
  const int next = s.next.load(std::memory_order_acquire);
  const int d = s.depth - s.L + 1;
  if (d >= kStableRoot && next - s.stood.load(std::memory_order_relaxed) < kStableMoves) return 0;
  const int last = d >= kNearRoot ? next + kAheadNearRoot - 1 : s.count;
  for (int i = next; i <= s.count && i <= last; ++i)
    if (s.slot[i].state.load(std::memory_order_relaxed) == SplitSlot::kFree) return i;
  return 0;
}

// Where move i of split point s comes in the walk's order: the moves that
// lead to it; compared byte by byte, the smaller comes first.
struct WalkKey {
  std::uint8_t move[kSearchLevels + 2];
};
WalkKey KeyOf(const SplitPoint& s, int i) {
  WalkKey k;
  std::memcpy(k.move, s.path, sizeof k.move);
  k.move[s.L] = static_cast<std::uint8_t>(i);
  return k;
}

// The helpers' order (SetRiskFirst).
std::atomic<bool> g_riskFirst{false};

// How much likelier move i of split point a is to be searched in vain than
// move j of b: below zero less, zero as likely. With the moves in no
// particular order, move k of a node beats the ones before it about once in
// k times, and a move searched ahead while the owner is at move `at` is lost
// when one of the moves in between raises the node's lower bound: about
// (i - at) / at.
int RiskOrder(const SplitPoint& a, int i, const SplitPoint& b, int j) {
  const int atA = a.next.load(std::memory_order_relaxed) - 1;
  const int atB = b.next.load(std::memory_order_relaxed) - 1;
  return (i - atA) * std::max(atB, 1) - (j - atB) * std::max(atA, 1);
}

}  // namespace

namespace {

// Looks at every open split point from level `top` on, counted in while it
// looks, for its move `move(s)` (0: none) where `wanted(s, key)`; the best of
// them by `better(s, i, best, j, sooner)` (`sooner`: in the walk's order)
// stays counted in, its key in `bestKey`. Null when there is none.
template <class Wanted, class Move, class Better>
SplitPoint* BestOpen(int top, Wanted wanted, Move move, Better better, WalkKey& bestKey) {
  SplitPoint* best = nullptr;
  for (int L = top; L <= kSearchLevels; ++L) {
    for (std::uint64_t m = g_openAt[L].load(std::memory_order_acquire); m != 0; m &= m - 1) {
      const int t = std::countr_zero(m);
      SplitPoint& s =
          g_splits[t].load(std::memory_order_relaxed)->at[L][g_current[t][L].load(std::memory_order_relaxed)];
      // Counted in, then the look: sequentially consistent (SplitPoint).
      s.workers.fetch_add(1);
      if (s.open.load()) {
        const int i = move(s);
        if (i > 0) {
          const WalkKey key = KeyOf(s, i);
          const bool sooner = best == nullptr || std::memcmp(&key, &bestKey, sizeof key) < 0;
          if (wanted(s, key) && (best == nullptr || better(s, i, *best, bestKey.move[best->L], sooner))) {
            if (best != nullptr) best->workers.fetch_sub(1, std::memory_order_release);
            best = &s;
            bestKey = key;
            continue;  // keeps its worker count while it is the best
          }
        }
      }
      s.workers.fetch_sub(1, std::memory_order_release);
    }
  }
  return best;
}

}  // namespace

namespace {
std::atomic<bool> g_timeTasks{false};
std::mutex g_reportLock;
ThreadsReport g_report;
}  // namespace

void TimeTasks(bool on) { g_timeTasks.store(on, std::memory_order_relaxed); }
bool TimingTasks() { return g_timeTasks.load(std::memory_order_relaxed); }

ThreadsReport LastThreadsReport() {
  const std::lock_guard<std::mutex> lock(g_reportLock);
  return g_report;
}

void StartThreadsReport(int helpers) {
  const std::lock_guard<std::mutex> lock(g_reportLock);
  g_report = ThreadsReport{};
  g_report.helpers = helpers;
}

void AddToThreadsReport(const ThreadsReport& mine) {
  const std::lock_guard<std::mutex> lock(g_reportLock);
  g_report.Add(mine);
}

void EndThreadsReport(double wallSeconds) {
  const std::lock_guard<std::mutex> lock(g_reportLock);
  g_report.wallSeconds = wallSeconds;
}

void SetRiskFirst(bool on) { g_riskFirst.store(on, std::memory_order_relaxed); }

SplitTask ClaimTask(const SplitPoint* within, int from) {
  const int top = within != nullptr ? within->L : 1;
  const bool riskFirst = g_riskFirst.load(std::memory_order_relaxed);
  for (;;) {
    WalkKey bestKey{};
    SplitPoint* best = BestOpen(
        top,
        [&](const SplitPoint&, const WalkKey& key) {
          return within == nullptr ||
                 (std::memcmp(key.move, within->path, static_cast<std::size_t>(top)) == 0 &&
                  key.move[top] >= from);
        },
        FirstFree,
        [&](const SplitPoint& s, int i, const SplitPoint& b, int j, bool sooner) {
          if (!riskFirst) return sooner;
          const int risk = RiskOrder(s, i, b, j);
          return risk < 0 || (risk == 0 && sooner);
        },
        bestKey);
    if (best == nullptr) return SplitTask{};
    SplitPoint& s = *best;
    const int i = bestKey.move[s.L];
    SplitSlot& slot = s.slot[i];
    int free = SplitSlot::kFree;
    if (slot.state.compare_exchange_strong(free, SplitSlot::kClaimed, std::memory_order_acq_rel)) {
      // The owner may have come to this move meanwhile: it searches it.
      if (i >= s.next.load(std::memory_order_acquire) && s.open.load(std::memory_order_acquire)) {
        const int alpha = s.alpha.load(std::memory_order_acquire);
        slot.alphaLow.store(kAnyWindow.alphaLow, std::memory_order_relaxed);
        slot.alphaHigh.store(kAnyWindow.alphaHigh, std::memory_order_relaxed);
        slot.first.store(0, std::memory_order_relaxed);
        slot.started.store(Now(), std::memory_order_relaxed);
        const plat::CpuClock& mine = MyClock();
        slot.clockId.store(mine.valid ? mine.id : SplitSlot::kNoClock, std::memory_order_relaxed);
        slot.cpuAtClaim.store(mine.valid && s.depth - s.L + 1 >= kCpuAtClaimDepth ? plat::CpuNanos(mine) : -1,
                              std::memory_order_relaxed);
        // The owner may also have taken the move back meanwhile (TakesFrom).
        int claimed = SplitSlot::kClaimed;
        if (slot.state.compare_exchange_strong(claimed, SplitSlot::kRunning, std::memory_order_acq_rel))
          return SplitTask{&s, i, alpha};
      } else {
        int claimed = SplitSlot::kClaimed;
        slot.state.compare_exchange_strong(claimed, SplitSlot::kFree, std::memory_order_acq_rel);
      }
    }
    // Taken by another meanwhile: look again.
    s.workers.fetch_sub(1, std::memory_order_release);
  }
}

namespace {

// The first move held back that no helper fills in ahead, in the walk's
// order, counted in at its split point.
SplitTask FindAhead() {
  for (;;) {
    WalkKey bestKey{};
    SplitPoint* best = BestOpen(
        1, [](const SplitPoint& s, const WalkKey&) { return s.depth - s.L + 1 >= kNearRoot; },
        [](const SplitPoint& s) {
          for (int i = s.next.load(std::memory_order_acquire); i <= s.count; ++i)
            if (s.slot[i].state.load(std::memory_order_relaxed) == SplitSlot::kFree &&
                !s.slot[i].ahead.load(std::memory_order_relaxed))
              return i;
          return 0;
        },
        [](const SplitPoint&, int, const SplitPoint&, int, bool sooner) { return sooner; }, bestKey);
    if (best == nullptr) return SplitTask{};
    SplitPoint& s = *best;
    const int i = bestKey.move[s.L];
    bool none = false;
    if (s.slot[i].ahead.compare_exchange_strong(none, true, std::memory_order_acq_rel))
      return SplitTask{&s, i, s.alpha.load(std::memory_order_acquire)};
    // Taken by another meanwhile: look again.
    s.workers.fetch_sub(1, std::memory_order_release);
  }
}

// Helpers filling the tables ahead at a time: more kept helpers from work
// that came meanwhile.
constexpr int kMostFilling = 1;
std::atomic<int> g_filling{0};

}  // namespace

SplitTask ClaimAhead() {
  if (g_filling.fetch_add(1, std::memory_order_relaxed) >= kMostFilling) {
    g_filling.fetch_sub(1, std::memory_order_relaxed);
    return SplitTask{};
  }
  const SplitTask task = FindAhead();
  if (task.split == nullptr) g_filling.fetch_sub(1, std::memory_order_relaxed);
  return task;
}

void EndAhead(const SplitTask& task, bool done) {
  // Cut short: another may fill it in later.
  if (!done) task.split->slot[task.move].ahead.store(false, std::memory_order_relaxed);
  task.split->workers.fetch_sub(1, std::memory_order_release);
  g_filling.fetch_sub(1, std::memory_order_relaxed);
}

void FinishTask(const SplitTask& task, SplitSlot::State outcome) {
  SplitPoint& s = *task.split;
  SplitSlot& slot = s.slot[task.move];
  // The owner may have given up on it (GiveUp): the slot is then its own.
  int running = SplitSlot::kRunning;
  if (outcome == SplitSlot::kFree) {
    slot.state.compare_exchange_strong(running, SplitSlot::kFree, std::memory_order_acq_rel);
  } else if (slot.state.compare_exchange_strong(running, outcome, std::memory_order_acq_rel)) {
    Wake& owner = g_wake[s.owner];
    owner.results.fetch_add(1);
    if (owner.asleep.load()) plat::WakeAll(owner.results);
  }
  s.workers.fetch_sub(1, std::memory_order_release);
}

SlotUse TakesFrom(SplitPoint& s, int i, int alpha) {
  if (s.alpha.load(std::memory_order_relaxed) != alpha) s.stood.store(i, std::memory_order_relaxed);
  s.alpha.store(alpha, std::memory_order_release);
  s.next.store(i + 1, std::memory_order_release);
  SplitSlot& slot = s.slot[i];
  for (;;) {
    int state = slot.state.load(std::memory_order_acquire);
    switch (state) {
      case SplitSlot::kFree:
      case SplitSlot::kClaimed:  // a helper about to start: not waited for
        if (slot.state.compare_exchange_strong(state, SplitSlot::kOwn, std::memory_order_acq_rel))
          return SlotUse::kSearch;
        break;
      case SplitSlot::kRunning:
        return alpha >= slot.alphaLow.load(std::memory_order_relaxed) &&
                       alpha <= slot.alphaHigh.load(std::memory_order_relaxed)
                   ? SlotUse::kWait
                   : SlotUse::kSearch;
      case SplitSlot::kDone:
        return slot.window.Holds(alpha) ? SlotUse::kTake : SlotUse::kSearch;
      default:
        return SlotUse::kSearch;
    }
  }
}

void WaitForSlot(int owner, const SplitSlot& slot, int state, double seconds) {
  // A result handed over from here on ends the wait.
  Wake& w = g_wake[owner];
  const std::uint32_t seen = w.results.load();
  w.asleep.store(true);
  if (slot.state.load() == state) plat::SleepWhile(w.results, seen, seconds);
  w.asleep.store(false);
}

bool GiveUp(SplitSlot& slot) {
  int running = SplitSlot::kRunning;
  return slot.state.compare_exchange_strong(running, SplitSlot::kOwn, std::memory_order_acq_rel) ||
         running != SplitSlot::kDone;
}

Stalled::Stalled(const SplitSlot& slot, bool leafward)
    : slot_(slot),
      seen_(slot.progress.load(std::memory_order_relaxed)),
      started_(slot.started.load(std::memory_order_relaxed)),
      since_(Now()),
      floor_(leafward ? kLeafwardStallTime : kStallTime) {}

std::int64_t Stalled::HelperCpu() const {
  const std::int64_t id = slot_.clockId.load(std::memory_order_relaxed);
  if (id == SplitSlot::kNoClock) return -1;
  plat::CpuClock helper;
  helper.id = id;
  helper.valid = true;
  return plat::CpuNanos(helper);
}

bool Stalled::operator()() {
  const std::uint32_t p = slot_.progress.load(std::memory_order_relaxed);
  const std::int64_t now = Now();
  moved_ = p != seen_;
  if (moved_) {
    seen_ = p;
    since_ = now;
    cpuAt_ = kUnread;
    return false;
  }
  const std::int64_t stood = now - since_;
  if (stood < floor_) return false;
  if (cpuAt_ == kUnread) {
    cpuAt_ = HelperCpu();
    cpuMark_ = now;
    return false;
  }
  if (cpuAt_ >= 0) {
    // A helper that runs on without polling (in a task of its own) is not
    // put aside.
    const std::int64_t watched = now - cpuMark_;
    if (watched < floor_ / 2 || (HelperCpu() - cpuAt_) * 2 > watched) return false;
  }
  const std::int64_t atClaim = slot_.cpuAtClaim.load(std::memory_order_relaxed);
  const std::int64_t worked = atClaim >= 0 && cpuAt_ >= 0 ? cpuAt_ - atClaim : since_ - started_;
  return stood >= worked;
}
