// The program's worker threads: the cores a search uses besides the game's
// own thread. A job runs one function on k of them at once: StartJob starts
// it, StopJob asks its functions to return, JoinJob waits until they have.
// The rules every job gets:
//  - the threads are started when a job first wants them, park between jobs
//    (taking no time while nobody searches) and are joined by the
//    WorkerThreads that main holds; without one, a job gets no worker;
//  - every signal the terminal may send is blocked in them, so that SIGINT,
//    SIGTSTP, SIGWINCH and the rest reach the game's thread, whose waits
//    count on being cut short by them;
//  - a thread the system will not start means fewer workers, never a
//    failure: StartJob says how many it got;
//  - an exception a job's function throws ends that function and is carried
//    to JoinJob, which throws it on the joining thread (the first one; any
//    later one is dropped);
//  - a worker draws nothing: Stop() on one only throws (halt.h);
//  - while a job runs, the thread that started it stays on the core it was
//    on and the job's workers keep off that core (on Linux, with two cores
//    or more): on a machine busy with other programs the core a thread
//    alone would have had to itself is not shared with its own workers.
// One job at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat {

// The most workers there can be.
constexpr int kMaxWorkers = 63;

// The workers of the run: they end, joined, with this (main holds one, and
// so does every test that searches on several threads). At most one at a
// time. Each worker's stack is `stackBytes`, whatever the shell's limit
// says, so that every worker has room for the deepest search.
class WorkerThreads {
 public:
  static constexpr std::size_t kStackBytes = 8u << 20;
  explicit WorkerThreads(std::size_t stackBytes = kStackBytes);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
};

// A job's function, run on worker `worker` (1 .. the workers it got).
using JobFunction = void (*)(int worker);

// Starts work(1) .. work(n) on n workers at once, n up to k (fewer when the
// system starts no more threads, none without a WorkerThreads); returns n.
int StartJob(int k, JobFunction work);
// The job is to end: JobStopping() is true for its functions from now on.
void StopJob();
bool JobStopping();
// Returns once every function of the job has returned, and throws here the
// first exception one of them threw.
void JoinJob();

// A word threads sleep on until another thread changes it and wakes them:
// no lock between them and no spinning (a spin that yields the core would
// hand the sleeper's share of it to other programs on a busy machine).
// SleepWhile returns once the word is no longer `value`, after a wake-up,
// or after `seconds` (below 0: no time limit); it may also return early.
using WakeWord = std::atomic<std::uint32_t>;
void SleepWhile(const WakeWord& word, std::uint32_t value, double seconds);
void WakeAll(WakeWord& word);

// A thread's CPU clock, which any thread may read: how long it has run.
struct CpuClock {
  std::int64_t id = 0;
  bool valid = false;
};
CpuClock ThisThreadsCpuClock();
// Nanoseconds the clock's thread has run; 0 for a clock that is not valid.
std::int64_t CpuNanos(const CpuClock& clock);

}  // namespace plat
