// The worker threads on their own: a job runs once on each worker it got,
// the workers take none of the signals meant for the game's thread, what a
// job's function throws reaches the thread that joins it (drawing nothing),
// a thread the system will not start means fewer workers, not a failure,
// and the core of the thread that starts a job stays its own meanwhile.
#include "platform/workers.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/halt.h"
#include "platform/screen.h"

namespace {

std::atomic<int> g_ran[plat::kMaxWorkers + 1];
std::atomic<int> g_calls{0};

void CountRun(int worker) {
  g_ran[worker].fetch_add(1);
  g_calls.fetch_add(1);
}

void ResetCounts() {
  for (auto& r : g_ran) r.store(0);
  g_calls.store(0);
}

TEST(Workers, AJobRunsOnceOnEachWorkerItGotAndJoinWaitsForAll) {
  const plat::WorkerThreads workers;
  for (const int k : {3, 1, 5}) {
    SCOPED_TRACE(k);
    ResetCounts();
    ASSERT_EQ(plat::StartJob(k, CountRun), k);
    plat::JoinJob();
    EXPECT_EQ(g_calls.load(), k);
    for (int w = 1; w <= plat::kMaxWorkers; ++w) EXPECT_EQ(g_ran[w].load(), w <= k ? 1 : 0) << "worker " << w;
  }
  EXPECT_THROW(
      {
        plat::StartJob(1, CountRun);
        plat::StartJob(1, CountRun);
      },
      std::logic_error);
  plat::JoinJob();
  EXPECT_THROW(plat::WorkerThreads second, std::logic_error);
}

TEST(Workers, NoWorkersWithoutTheirOwner) {
  ResetCounts();
  EXPECT_EQ(plat::StartJob(4, CountRun), 0);
  plat::JoinJob();
  EXPECT_EQ(g_calls.load(), 0);
}

// Works until it is stopped.
void UntilStopped(int) {
  g_calls.fetch_add(1);
  while (!plat::JobStopping()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

std::atomic<pthread_t> g_caught{};
std::atomic<int> g_signals{0};
void NoteSignal(int) {
  g_caught.store(pthread_self());
  g_signals.fetch_add(1);
}

// SIGWINCH, one of the signals the terminal takes: with it blocked on this
// thread, a worker that did not block it would take it at once.
TEST(Workers, TheyTakeNoSignalTheGameThreadBlocksForAWhile) {
  struct sigaction mine {};
  struct sigaction before {};
  mine.sa_handler = NoteSignal;
  sigemptyset(&mine.sa_mask);
  ASSERT_EQ(sigaction(SIGWINCH, &mine, &before), 0);
  g_signals.store(0);
  {
    // Started while this thread takes the signal: they do not inherit it
    // blocked from here.
    const plat::WorkerThreads workers;
    ResetCounts();
    ASSERT_EQ(plat::StartJob(4, UntilStopped), 4);
    while (g_calls.load() < 4) std::this_thread::yield();
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    sigset_t mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &winch, &mask), 0);
    for (int i = 0; i < 3; ++i) {
      kill(getpid(), SIGWINCH);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(g_signals.load(), 0) << "a worker took the signal";
    // Let go here, it comes to this thread.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (int i = 0; i < 100 && g_signals.load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_signals.load(), 1);
    EXPECT_TRUE(pthread_equal(g_caught.load(), pthread_self()));
    plat::StopJob();
    plat::JoinJob();
  }
  sigaction(SIGWINCH, &before, nullptr);
}

void FailsOnTwo(int worker) {
  g_calls.fetch_add(1);
  if (worker == 2) Stop();
  if (worker == 3) throw std::runtime_error("three");
}

// The first failure is thrown by JoinJob, the other functions having run on;
// Stop() on a worker has drawn nothing.
TEST(Workers, WhatAFunctionThrowsComesOutOfTheJoinAndAWorkerDrawsNothing) {
  const plat::WorkerThreads workers;
  plat::SetTextMode(true);
  for (int round = 0; round < 20; ++round) {
    ResetCounts();
    ASSERT_EQ(plat::StartJob(4, FailsOnTwo), 4);
    std::string what;
    try {
      plat::JoinJob();
    } catch (const FatalStop&) {
      what = "STOP";
    } catch (const std::runtime_error& e) {
      what = e.what();
    }
    EXPECT_TRUE(what == "STOP" || what == "three") << what;
    EXPECT_EQ(g_calls.load(), 4);
  }
  EXPECT_EQ(std::string(plat::LineText(1)).find("STOP"), std::string::npos);
  // The next job starts clean.
  ResetCounts();
  ASSERT_EQ(plat::StartJob(2, CountRun), 2);
  EXPECT_NO_THROW(plat::JoinJob());
}

// A stack larger than the address space is one the system never gives.
TEST(Workers, AThreadTheSystemWillNotStartMeansFewerWorkers) {
  const plat::WorkerThreads workers(std::size_t{1} << 60);
  ResetCounts();
  EXPECT_EQ(plat::StartJob(3, CountRun), 0);
  plat::JoinJob();
  EXPECT_EQ(g_calls.load(), 0);
}

TEST(Workers, ACpuClockCountsOnlyItsThreadsTime) {
  const plat::CpuClock mine = plat::ThisThreadsCpuClock();
  ASSERT_TRUE(mine.valid);
  const std::int64_t before = plat::CpuNanos(mine);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::int64_t slept = plat::CpuNanos(mine) - before;
  volatile unsigned spin = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(30)) spin = spin + 1;
  const std::int64_t worked = plat::CpuNanos(mine) - before - slept;
  EXPECT_LT(slept, 10'000'000);
  EXPECT_GT(worked, slept);
  EXPECT_EQ(plat::CpuNanos(plat::CpuClock{}), 0);
}

cpu_set_t g_workerMask[plat::kMaxWorkers + 1];
void NotesItsCoresUntilStopped(int worker) {
  pthread_getaffinity_np(pthread_self(), sizeof g_workerMask[worker], &g_workerMask[worker]);
  UntilStopped(worker);
}

TEST(Workers, WhileAJobRunsItsStarterKeepsItsCoreAndTheWorkersKeepOffIt) {
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "one core only";
  const plat::WorkerThreads workers;
  ResetCounts();
  ASSERT_EQ(plat::StartJob(3, NotesItsCoresUntilStopped), 3);
  while (g_calls.load() < 3) std::this_thread::yield();
  cpu_set_t during;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof during, &during), 0);
  plat::StopJob();
  plat::JoinJob();
  ASSERT_EQ(CPU_COUNT(&during), 1);
  int mine = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &during)) mine = cpu;
  EXPECT_TRUE(CPU_ISSET(mine, &before));
  for (int w = 1; w <= 3; ++w) {
    EXPECT_FALSE(CPU_ISSET(mine, &g_workerMask[w])) << "worker " << w;
    EXPECT_GT(CPU_COUNT(&g_workerMask[w]), 0) << "worker " << w;
  }
  cpu_set_t after;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

}  // namespace
