// How many helpers the default gives a search: as many as they measurably
// buy, from what the search before them cost against what one thread would
// have spent.
#include "ai/helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "ai/split_points.h"

namespace {

// A search of `wall` seconds with `helpers` helpers, `cpu` seconds of CPU
// time over all threads, and `work` positions evaluated by them in all for
// the `evals` the walk counts; the game's thread had `mainCpu` of CPU time
// and slept `blocked` seconds waiting for results.
ThreadsReport Search(int helpers, double wall, double cpu, std::uint64_t work, double mainCpu,
                     double blocked) {
  ThreadsReport r;
  r.helpers = helpers;
  r.wallSeconds = wall;
  r.cpuSeconds = cpu;
  r.walkEvals = work / 4;
  r.all.evals = work - r.walkEvals;
  r.mainCpuSeconds = mainCpu;
  r.blockedSeconds = blocked;
  return r;
}

constexpr double kEvals = 1'000'000;

TEST(Helpers, TheSpeedAgainstOneThreadIsTheWorkOneThreadWouldHaveDoneOverTheTimeAtItsShare) {
  struct Case {
    const char* what;
    ThreadsReport r;
    double speedup;
  } cases[] = {
      {"nothing thrown away, a core each", Search(3, 1, 4, 1'000'000, 1, 0), 4},
      {"half the work thrown away", Search(3, 2, 8, 2'000'000, 2, 0), 2},
      {"the game's thread asleep half the time", Search(3, 2, 8, 2'000'000, 1, 1), 2},
      // A lone thread would have had half a core too.
      {"the game's thread put aside half the time", Search(3, 2, 8, 2'000'000, 1, 0), 4},
      {"slower than one thread", Search(3, 2, 3, 2'000'000, 2, 0), 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(MeasuredSpeedup(c.r, kEvals), c.speedup);
  }
}

TEST(Helpers, TheDefaultsHelpersHalveWhereTheyDoNotPayDoubleWhereTheyPayWellAndComeBackAfterAWhile) {
  constexpr int kMost = 14;
  struct Case {
    const char* what;
    HelperCount now;
    ThreadsReport last;
    HelperCount next;
  } cases[] = {
      {"too short to tell", {6, 0}, Search(6, kLearnSeconds / 2, 0.1, 2'000'000, 0.05, 0), {6, 0}},
      {"the first search, slower than one thread", {-1, 0}, Search(kMost, 1, 0.9, 1'000'000, 1, 0), {7, 0}},
      {"paying, not well", {7, 0}, Search(7, 1, 1.1, 1'000'000, 1, 0), {7, 0}},
      {"paying well", {7, 0}, Search(7, 1, 3, 1'000'000, 1, 0), {kMost, 0}},
      {"paying well, at most every core", {10, 0}, Search(10, 1, 3, 1'000'000, 1, 0), {kMost, 0}},
      {"the last helper does not pay", {1, 0}, Search(1, 1, 0.6, 1'000'000, 1, 0), {0, 0}},
      {"alone a while", {0, 1}, Search(0, 1, 1, 1'000'000, 1, 0), {0, 2}},
      {"alone long enough: one helper again",
       {0, kAloneSearches - 1},
       Search(0, 1, 1, 1'000'000, 1, 0),
       {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HelperCount next = NextHelperCount(c.now, kMost, c.last, kEvals);
    EXPECT_EQ(next.helpers, c.next.helpers);
    EXPECT_EQ(next.alone, c.next.alone);
  }
}

}  // namespace
