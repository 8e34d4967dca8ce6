// The helper threads, their sleep and their wake-up.
#include "ai/helpers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "ai/search_context.h"
#include "ai/split_points.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

int g_wanted = 0;  // SetSearchThreads' number; 0: the cores

std::mutex g_m;
std::condition_variable g_wake;  // for the helpers: work, or the end
std::condition_variable g_idle;  // for StopHelping: the last helper asleep
HelperWork g_work = nullptr;
int g_helpers = 0;  // helpers wanted in this search
int g_busy = 0;     // helpers awake
bool g_quit = false;
std::atomic<bool> g_active{false};
// A new split point bumps the epoch; a helper sleeps only while it is the
// one it last looked at, and says so first (g_sleeping), so no wake-up is
// lost between its look and its sleep.
std::atomic<std::uint64_t> g_epoch{0};
std::atomic<int> g_sleeping{0};

void HelperMain(int id) {
  SearchContext ctx(leafTable, childValueTable);
  ctx.thread = id;
  ctx.helper = true;
  ctx.parallel = true;
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(g_m);
  for (;;) {
    g_sleeping.fetch_add(1);
    g_wake.wait(lock,
                [&] { return g_quit || (g_active.load() && id <= g_helpers && g_epoch.load() != seen); });
    g_sleeping.fetch_sub(1);
    if (g_quit) return;
    ++g_busy;
    const HelperWork work = g_work;
    lock.unlock();
    for (;;) {
      seen = g_epoch.load();
      if (!g_active.load(std::memory_order_relaxed) || !work(ctx)) break;
    }
    lock.lock();
    if (--g_busy == 0) g_idle.notify_all();
  }
}

// The threads, started as they are first wanted, joined when the program ends.
struct Threads {
  std::thread t[kMaxSearchThreads];
  int started = 0;

  void Want(int helpers) {
    for (; started < helpers; ++started) t[started + 1] = std::thread(HelperMain, started + 1);
  }
  ~Threads() {
    {
      std::lock_guard<std::mutex> lock(g_m);
      g_active.store(false);
      g_quit = true;
    }
    g_wake.notify_all();
    for (int i = 1; i <= started; ++i) t[i].join();
  }
};
Threads g_threads;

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

void SetSearchThreads(int n) { g_wanted = n < 0 ? 0 : n > kMaxSearchThreads ? kMaxSearchThreads : n; }

int SearchThreads() {
  const int n = g_wanted > 0 ? g_wanted : AvailableCores();
  return n > kMaxSearchThreads ? kMaxSearchThreads : n;
}

void StartHelping(HelperWork work) {
  const int helpers = SearchThreads() - 1;
  g_threads.Want(helpers);
  {
    std::lock_guard<std::mutex> lock(g_m);
    g_work = work;
    g_helpers = helpers;
    g_active.store(true);
    g_epoch.fetch_add(1);
  }
  g_wake.notify_all();
}

void NewWork() {
  g_epoch.fetch_add(1);
  if (g_sleeping.load() > 0) {
    { std::lock_guard<std::mutex> lock(g_m); }
    g_wake.notify_all();
  }
}

bool Helping() { return g_active.load(std::memory_order_relaxed); }

void StopHelping() {
  std::unique_lock<std::mutex> lock(g_m);
  g_active.store(false);
  g_idle.wait(lock, [] { return g_busy == 0; });
}
