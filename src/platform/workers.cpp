// The worker threads, their jobs and their parking.
#include "platform/workers.h"

#include <pthread.h>
#include <sched.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/halt.h"

namespace plat {
namespace {

std::mutex g_m;
std::condition_variable g_wake;  // for the workers: a job, or the end of the run
std::condition_variable g_done;  // for JoinJob: the job's last function returned
bool g_owned = false;            // a WorkerThreads is alive
bool g_ending = false;           // it is going: the workers leave
std::size_t g_stack = WorkerThreads::kStackBytes;
pthread_t g_thread[kMaxWorkers + 1];
int g_started = 0;  // workers 1 .. g_started run
bool g_refused = false;

// The job: its number (each job a new one), its function and how many run it.
std::uint64_t g_job = 0;
JobFunction g_work = nullptr;
int g_wanted = 0;   // workers 1 .. g_wanted take part
int g_running = 0;  // of them, those whose function has not returned
bool g_inJob = false;
std::exception_ptr g_failure;
std::atomic<bool> g_stopping{false};

#if defined(__linux__)
// The core the thread that started the job runs on is kept for it while
// the job runs: it stays there, and the job's workers keep off it. On a
// machine busy with other programs, the core a thread alone would have had
// to itself stays the starting thread's, instead of being shared with one
// of its own workers. The thread's mask before the job, to give back.
cpu_set_t g_starterMask;
bool g_kept = false;

void KeepCoreForStarter(int workers) {
  g_kept = false;
  if (pthread_getaffinity_np(pthread_self(), sizeof g_starterMask, &g_starterMask) != 0) return;
  const int cpu = sched_getcpu();
  if (cpu < 0 || !CPU_ISSET(cpu, &g_starterMask) || CPU_COUNT(&g_starterMask) < 2) return;
  cpu_set_t others = g_starterMask;
  CPU_CLR(cpu, &others);
  cpu_set_t mine;
  CPU_ZERO(&mine);
  CPU_SET(cpu, &mine);
  if (pthread_setaffinity_np(pthread_self(), sizeof mine, &mine) != 0) return;
  g_kept = true;
  for (int id = 1; id <= workers; ++id) pthread_setaffinity_np(g_thread[id], sizeof others, &others);
}

void GiveBackStartersCore() {
  if (g_kept) pthread_setaffinity_np(pthread_self(), sizeof g_starterMask, &g_starterMask);
  g_kept = false;
}
#else
void KeepCoreForStarter(int) {}
void GiveBackStartersCore() {}
#endif

void* WorkerMain(void* arg) {
  const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
  SetSilentThread(true);
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(g_m);
  for (;;) {
    g_wake.wait(lock, [&] { return g_ending || (g_job != seen && id <= g_wanted); });
    if (g_ending) return nullptr;
    seen = g_job;
    const JobFunction work = g_work;
    lock.unlock();
    std::exception_ptr failure;
    try {
      work(id);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !g_failure) g_failure = failure;
    if (--g_running == 0) g_done.notify_all();
  }
}

// Starts workers up to n; false once the system refuses one (none is tried
// after that).
void StartUpTo(int n) {
  if (g_refused) return;
  // The new thread takes the mask of the one that makes it: every signal
  // that comes from outside blocked from its first instruction on. Faults
  // stay open: they belong to the thread that makes them.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&all, sig);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, g_stack);
  while (g_started < n) {
    const int id = g_started + 1;
    if (pthread_create(&g_thread[id], &attr, WorkerMain,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(id))) != 0) {
      g_refused = true;
      break;
    }
    g_started = id;
  }
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

WorkerThreads::WorkerThreads(std::size_t stackBytes) {
  std::lock_guard<std::mutex> lock(g_m);
  if (g_owned) throw std::logic_error("a second set of worker threads");
  g_owned = true;
  g_ending = false;
  g_refused = false;
  g_stack = stackBytes;
}

WorkerThreads::~WorkerThreads() {
  {
    std::lock_guard<std::mutex> lock(g_m);
    g_stopping.store(true);
    g_ending = true;
  }
  g_wake.notify_all();
  // A job still on (its owner unwound without joining) ends first: its
  // functions see JobStopping.
  for (int id = 1; id <= g_started; ++id) pthread_join(g_thread[id], nullptr);
  std::lock_guard<std::mutex> lock(g_m);
  g_started = 0;
  g_owned = false;
  g_inJob = false;
  g_running = 0;
  g_failure = nullptr;
  g_stopping.store(false);
}

int StartJob(int k, JobFunction work) {
  std::lock_guard<std::mutex> lock(g_m);
  if (g_inJob) throw std::logic_error("a job while another runs");
  if (!g_owned || k <= 0) return 0;
  StartUpTo(k > kMaxWorkers ? kMaxWorkers : k);
  const int n = k < g_started ? k : g_started;
  if (n == 0) return 0;
  KeepCoreForStarter(n);
  g_inJob = true;
  g_work = work;
  g_wanted = n;
  g_running = n;
  g_failure = nullptr;
  g_stopping.store(false);
  ++g_job;
  g_wake.notify_all();
  return n;
}

void StopJob() { g_stopping.store(true); }

bool JobStopping() { return g_stopping.load(std::memory_order_relaxed); }

void JoinJob() {
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(g_m);
    if (!g_inJob) return;
    g_done.wait(lock, [] { return g_running == 0; });
    g_inJob = false;
    failure = g_failure;
    g_failure = nullptr;
    GiveBackStartersCore();
  }
  if (failure) std::rethrow_exception(failure);
}

void SleepWhile(const WakeWord& word, std::uint32_t value, double seconds) {
  if (word.load() != value) return;
#if defined(__linux__)
  static_assert(sizeof(WakeWord) == sizeof(std::uint32_t) && WakeWord::is_always_lock_free);
  timespec limit{};
  if (seconds >= 0) {
    limit.tv_sec = static_cast<time_t>(seconds);
    limit.tv_nsec = static_cast<long>((seconds - static_cast<double>(limit.tv_sec)) * 1e9);
  }
  // The kernel sleeps only while the word still holds the value, so that a
  // change and its wake-up between the look above and the sleep are not lost.
  syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value,
          seconds >= 0 ? &limit : nullptr, nullptr, 0);
#else
  std::this_thread::sleep_for(
      std::chrono::duration<double>(seconds >= 0 && seconds < 0.001 ? seconds : 0.001));
#endif
}

void WakeAll(WakeWord& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
          0);
#else
  (void)word;
#endif
}

CpuClock ThisThreadsCpuClock() {
  CpuClock c;
  clockid_t id;
  if (pthread_getcpuclockid(pthread_self(), &id) == 0) {
    c.id = static_cast<std::int64_t>(id);
    c.valid = true;
  }
  return c;
}

std::int64_t CpuNanos(const CpuClock& clock) {
  if (!clock.valid) return 0;
  timespec t{};
  if (clock_gettime(static_cast<clockid_t>(clock.id), &t) != 0) return 0;
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace plat
