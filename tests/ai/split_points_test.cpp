// The split points' bookkeeping on its own, outside a search: a node never
// waits for helpers that have not left, an owner takes back a move whose
// helper stands still or has not started, but never one that is done, and
// near the root a node offers moves only while its lower bound stands.
#include "ai/split_points.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

#include "ai/search_state.h"
#include "platform/workers.h"

namespace {

// A thread number and level no search of the suite uses.
constexpr int kThread = kMaxSearchThreads - 1;
constexpr int kLevel = 3;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SplitPoint* Open() {
  searchDepth = kLevel + 3;
  windowLow[kLevel] = -100;
  windowHigh[kLevel] = 100;
  return OpenSplitPoint(kThread, kLevel, 2, 4);
}

TEST(SplitPoints, ANodeWithHelpersStillOnBothSplitPointsGoesOnAlone) {
  SplitPoint* a = Open();
  ASSERT_NE(a, nullptr);
  const SplitTask late = ClaimTask();
  ASSERT_EQ(late.split, a);
  CloseSplitPoint(*a);
  EXPECT_TRUE(TaskVoid(late));

  // The helper of the first has not left: the next node opens the other.
  SplitPoint* b = Open();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  const SplitTask later = ClaimTask();
  ASSERT_EQ(later.split, b);
  CloseSplitPoint(*b);
  EXPECT_EQ(Open(), nullptr);

  // Once one helper has left, its split point is free again.
  FinishTask(late, SplitSlot::kFree);
  SplitPoint* c = Open();
  EXPECT_EQ(c, a);
  if (c != nullptr) CloseSplitPoint(*c);
  FinishTask(later, SplitSlot::kFree);
}

TEST(SplitPoints, OwnerTakesBackAMoveNotStartedOrStandingStillButNotADoneOne) {
  SplitPoint* s = Open();
  ASSERT_NE(s, nullptr);
  const SplitTask stalled = ClaimTask();
  ASSERT_EQ(stalled.split, s);
  ASSERT_EQ(stalled.move, 2);
  EXPECT_EQ(TakesFrom(*s, 2, -100), SlotUse::kWait);

  // Standing still: only once for longer than the helper had been at work,
  // and only while its thread does not run. This thread, the helper here,
  // sleeps between looks; a helper that runs without polling (in a task of
  // its own, as it were) has a CPU clock that keeps up with the real time:
  // the monotonic clock stands for it.
  const std::int64_t mine = s->slot[2].clockId.load();
  const std::int64_t alwaysRuns = CLOCK_MONOTONIC;
  // The time at work is the helper's CPU time once known (a task far from
  // the leaves): claimed a second ago, but put aside for all but a moment.
  const plat::CpuClock myClock = plat::ThisThreadsCpuClock();
  // A task with no split point below (leafward) is looked at sooner, as
  // its helper never waits for another, but by the same rule.
  struct Case {
    std::int64_t workedNs;  // since the claim
    bool cpuKnown;          // its CPU time at the claim: now
    bool runs;
    bool leafward;
    bool stalls;
  } cases[] = {{0, false, false, false, true},
               {1'000'000'000, false, false, false, false},
               {1'000'000'000, true, false, false, true},
               {0, false, true, false, false},
               {0, false, false, true, true},
               {0, false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.workedNs) + (c.cpuKnown ? ", CPU time known" : "") +
                 (c.runs ? ", running" : "") + (c.leafward ? ", leafward" : ""));
    s->slot[2].started.store(NowNs() - c.workedNs);
    s->slot[2].clockId.store(c.runs ? alwaysRuns : mine);
    s->slot[2].cpuAtClaim.store(c.cpuKnown ? plat::CpuNanos(myClock) : -1);
    Stalled watch(s->slot[2], c.leafward);
    Progress(stalled);
    EXPECT_FALSE(watch());
    EXPECT_TRUE(watch.Moved());
    bool stalls = false;
    for (int look = 0; look < 60 && !stalls; ++look) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      stalls = watch();
      EXPECT_FALSE(watch.Moved());
    }
    EXPECT_EQ(stalls, c.stalls);
  }
  s->slot[2].clockId.store(mine);
  EXPECT_TRUE(GiveUp(s->slot[2]));
  EXPECT_TRUE(TaskVoid(stalled));
  // Its result, should it still come, is not handed over.
  FinishTask(stalled, SplitSlot::kDone);
  EXPECT_EQ(s->slot[2].state.load(), SplitSlot::kOwn);

  const SplitTask done = ClaimTask();
  ASSERT_EQ(done.move, 3);
  FinishTask(done, SplitSlot::kDone);
  EXPECT_FALSE(GiveUp(s->slot[3]));
  EXPECT_EQ(s->slot[3].state.load(), SplitSlot::kDone);

  // A helper between its claim and its start is not waited for.
  s->slot[4].state.store(SplitSlot::kClaimed);
  EXPECT_EQ(TakesFrom(*s, 4, -100), SlotUse::kSearch);
  EXPECT_EQ(s->slot[4].state.load(), SplitSlot::kOwn);
  CloseSplitPoint(*s);
}

// Two nodes on the owner's path: the upper one at its sixth move, the lower
// one, inside its fifth, at its second. The walk's order wants the lower
// one's move first; risk first, the upper one's, where a rise of the bound
// before the owner gets there is least likely.
TEST(SplitPoints, RiskFirstAHelperTakesTheMoveOfTheNodeFurthestOnOtherwiseTheOneNeededSoonest) {
  for (const bool riskFirst : {false, true}) {
    SCOPED_TRACE(riskFirst);
    searchDepth = kLevel + 3;
    for (int L = kLevel; L <= kLevel + 1; ++L) {
      windowLow[L] = -100;
      windowHigh[L] = 100;
    }
    for (int l = 1; l < kLevel; ++l) moveIndex[l] = 1;
    SplitPoint* upper = OpenSplitPoint(kThread, kLevel, 2, 8);
    ASSERT_NE(upper, nullptr);
    for (int i = 2; i <= 5; ++i) ASSERT_EQ(TakesFrom(*upper, i, -100), SlotUse::kSearch);
    moveIndex[kLevel] = 5;
    SplitPoint* lower = OpenSplitPoint(kThread, kLevel + 1, 2, 8);
    ASSERT_NE(lower, nullptr);
    SetRiskFirst(riskFirst);
    const SplitTask task = ClaimTask();
    SetRiskFirst(false);
    EXPECT_EQ(task.split, riskFirst ? upper : lower);
    EXPECT_EQ(task.move, riskFirst ? 6 : 2);
    if (task.split != nullptr) FinishTask(task, SplitSlot::kFree);
    CloseSplitPoint(*lower);
    CloseSplitPoint(*upper);
  }
}

// Six levels above the leaves, the owner at its move i with the bound it has
// then: once the bound has risen, no move is to be had until the owner has
// searched one more with it.
TEST(SplitPoints, NearTheRootANodeOffersMovesOnlyOnceItsLowerBoundHasStood) {
  searchDepth = kLevel + 5;
  windowLow[kLevel] = -100;
  windowHigh[kLevel] = 100;
  SplitPoint* s = OpenSplitPoint(kThread, kLevel, 2, 9);
  ASSERT_NE(s, nullptr);
  struct Step {
    int move;   // the owner comes to it
    int alpha;  // with this lower bound
    bool offers;
  } steps[] = {{2, -100, true}, {3, -100, true}, {4, -50, false},
               {5, -50, true},  {6, -40, false}, {7, -40, true}};
  for (const Step& st : steps) {
    SCOPED_TRACE("move " + std::to_string(st.move));
    ASSERT_EQ(TakesFrom(*s, st.move, st.alpha), SlotUse::kSearch);
    const SplitTask task = ClaimTask();
    EXPECT_EQ(task.split != nullptr, st.offers);
    if (task.split != nullptr) {
      EXPECT_EQ(task.move, st.move + 1);
      EXPECT_EQ(task.alpha, st.alpha);
      FinishTask(task, SplitSlot::kFree);
    }
  }
  CloseSplitPoint(*s);
}

// Near the root, with every move the rules offer taken, a helper fills in
// the tables ahead: the first move held back in the walk's order, one helper
// at a time, the same move again when cut short and the next once done; the
// filling is of no use once the owner comes to the move or a helper claims
// it, and it never takes a move from the helpers or the owner.
TEST(SplitPoints, AHelperWithNothingToTakeFillsInAMoveHeldBackNearTheRoot) {
  searchDepth = kLevel + 4;  // five levels above the leaves: two moves ahead at most
  windowLow[kLevel] = -100;
  windowHigh[kLevel] = 100;
  EXPECT_EQ(ClaimAhead().split, nullptr);
  SplitPoint* s = OpenSplitPoint(kThread, kLevel, 2, 7);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TakesFrom(*s, 2, -100), SlotUse::kSearch);
  const SplitTask third = ClaimTask();
  const SplitTask fourth = ClaimTask();
  ASSERT_EQ(third.move, 3);
  ASSERT_EQ(fourth.move, 4);
  EXPECT_EQ(ClaimTask().split, nullptr);

  struct Step {
    bool done;  // the filling before ran to the end
    int move;   // the next filling's
  } steps[] = {{false, 5}, {true, 6}, {true, 7}, {true, 0}};
  SplitTask fill = ClaimAhead();
  ASSERT_EQ(fill.split, s);
  EXPECT_EQ(fill.move, 5);
  EXPECT_EQ(fill.alpha, -100);
  EXPECT_EQ(ClaimAhead().split, nullptr);  // one at a time
  EXPECT_EQ(s->slot[5].state.load(), SplitSlot::kFree);
  EXPECT_FALSE(AheadVoid(fill));
  for (const Step& st : steps) {
    SCOPED_TRACE("after move " + std::to_string(fill.move));
    EndAhead(fill, st.done);
    fill = ClaimAhead();
    EXPECT_EQ(fill.move, st.move);
    if (fill.split == nullptr) break;
  }
  if (fill.split != nullptr) EndAhead(fill, true);

  // Void once a helper claims the move, or the owner comes to it.
  for (int i = 5; i <= 7; ++i) s->slot[i].ahead.store(false);
  fill = ClaimAhead();
  ASSERT_EQ(fill.move, 5);
  ASSERT_EQ(TakesFrom(*s, 3, -100), SlotUse::kWait);
  const SplitTask fifth = ClaimTask();
  ASSERT_EQ(fifth.move, 5);
  EXPECT_TRUE(AheadVoid(fill));
  EndAhead(fill, false);
  fill = ClaimAhead();
  ASSERT_EQ(fill.move, 6);
  EXPECT_FALSE(AheadVoid(fill));
  for (int i = 4; i <= 5; ++i) ASSERT_EQ(TakesFrom(*s, i, -100), SlotUse::kWait);
  EXPECT_FALSE(AheadVoid(fill));
  ASSERT_EQ(TakesFrom(*s, 6, -100), SlotUse::kSearch);
  EXPECT_TRUE(AheadVoid(fill));
  EndAhead(fill, false);
  for (const SplitTask& t : {third, fourth, fifth}) FinishTask(t, SplitSlot::kFree);
  CloseSplitPoint(*s);
  EXPECT_EQ(ClaimAhead().split, nullptr);
}

}  // namespace
