// The helpers' loop, their sleep and their wake-up.
#include "ai/helpers.h"

#include <atomic>
#include <cstdint>
#include <thread>

#include "ai/search_context.h"
#include "ai/split_points.h"
#include "platform/workers.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

int g_wanted = 0;  // SetSearchThreads' number; 0: the default
// The default's helpers as they have paid so far: -1 until a search learns.
HelperCount g_learnt = {-1, 0};

HelperWork g_work = nullptr;  // set before the helpers start
bool g_helping = false;       // the game's thread's own: a scope's helpers run
// A new split point bumps the epoch; a helper sleeps only while it is the
// one it last looked at. It says that it sleeps before it looks again
// (g_sleeping), and NewWork bumps the epoch before it looks whether anyone
// sleeps: a store-buffering pair, sequentially consistent on both sides (the
// default order), so that one of the two always sees the other and no
// wake-up is lost.
plat::WakeWord g_epoch{0};
std::atomic<int> g_sleeping{0};

void HelperLoop(int id) {
  SearchContext ctx(leafTable, childValueTable);
  ctx.thread = id;
  ctx.helper = true;
  ctx.parallel = true;
  ctx.clock = plat::ThisThreadsCpuClock();
  const std::int64_t cpuBefore = plat::CpuNanos(ctx.clock);
  const HelperWork work = g_work;
  while (!plat::JobStopping()) {
    const std::uint32_t seen = g_epoch.load();
    if (work(ctx)) continue;
    g_sleeping.fetch_add(1);
    const std::int64_t asleep = SteadyNanos();
    if (!plat::JobStopping()) plat::SleepWhile(g_epoch, seen, -1);
    ctx.report.idleSeconds += static_cast<double>(SteadyNanos() - asleep) * 1e-9;
    g_sleeping.fetch_sub(1);
  }
  ctx.report.cpuSeconds = static_cast<double>(plat::CpuNanos(ctx.clock) - cpuBefore) * 1e-9;
  AddToThreadsReport(ctx.report);
}

// Wakes every sleeping helper.
void WakeAll() {
  g_epoch.fetch_add(1);
  if (g_sleeping.load() > 0) plat::WakeAll(g_epoch);
}

void Dismiss(bool rethrow) {
  if (!g_helping) return;
  g_helping = false;
  plat::StopJob();
  // Bumped after the stop, so that a helper on its way to sleep wakes.
  g_epoch.fetch_add(1);
  plat::WakeAll(g_epoch);
  if (rethrow) {
    plat::JoinJob();
    return;
  }
  try {
    plat::JoinJob();
  } catch (...) {
    // The search is unwinding already, or goes on alone.
  }
}

}  // namespace

int AvailableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n >= 1) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n >= 1 ? static_cast<int>(n) : 1;
}

void SetSearchThreads(int n) {
  g_wanted = n < 0 ? 0 : n > kMaxSearchThreads ? kMaxSearchThreads : n;
  g_learnt = HelperCount{-1, 0};
}

int SearchThreads() {
  const int n = g_wanted > 0 ? g_wanted : AvailableCores();
  return n > kMaxSearchThreads ? kMaxSearchThreads : n;
}

int SearchHelpers() {
  const int most = SearchThreads() - 1;
  if (g_wanted > 0 || g_learnt.helpers < 0) return most;
  return g_learnt.helpers < most ? g_learnt.helpers : most;
}

double MeasuredSpeedup(const ThreadsReport& r, double evals) {
  const double work = static_cast<double>(r.walkEvals + r.all.evals + r.aheadEvals);
  const double awake = r.wallSeconds - r.blockedSeconds;
  if (work <= 0 || awake <= 0 || r.mainCpuSeconds <= 0) return 1;
  const double oneThreadCpu = r.cpuSeconds * evals / work;
  const double share = r.mainCpuSeconds / awake;
  return oneThreadCpu / (r.wallSeconds * (share < 1 ? share : 1));
}

HelperCount NextHelperCount(HelperCount now, int most, const ThreadsReport& last, double evals) {
  if (last.wallSeconds < kLearnSeconds) return now;
  if (now.helpers < 0) now.helpers = most;
  if (last.helpers == 0) {
    // Alone because the helpers did not pay: now and then, one again.
    if (now.helpers == 0 && ++now.alone >= kAloneSearches) return HelperCount{1, 0};
    return now;
  }
  const double speedup = MeasuredSpeedup(last, evals);
  if (speedup < 1) return HelperCount{last.helpers / 2, 0};
  if (speedup >= kPaysWell && last.helpers < most)
    return HelperCount{2 * last.helpers < most ? 2 * last.helpers : most, 0};
  return HelperCount{last.helpers, 0};
}

void LearnFromSearch(const ThreadsReport& last, double evals) {
  if (g_wanted > 0) return;
  g_learnt = NextHelperCount(g_learnt, SearchThreads() - 1, last, evals);
}

HelpingScope::HelpingScope(bool on, HelperWork work) {
  if (!on) return;
  g_work = work;
  helpers_ = plat::StartJob(SearchHelpers(), HelperLoop);
  g_helping = helpers_ > 0;
}

HelpingScope::~HelpingScope() { Dismiss(false); }

void HelpingScope::End() { Dismiss(true); }

void NewWork() { WakeAll(); }

unsigned WorkCount() { return g_epoch.load(std::memory_order_relaxed); }

bool Helping() { return !plat::JobStopping(); }

void StopHelping() { Dismiss(false); }
