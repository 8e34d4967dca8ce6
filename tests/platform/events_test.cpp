#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace {

int g_calls[15];
int g_ticks;
int g_nestedSeen;

void CountF3() { ++g_calls[3]; }
void CountF8() { ++g_calls[8]; }
void Tick() { ++g_ticks; }

// A handler that waits at polling points, as the quit box does.
void WaitingF1() {
  ++g_calls[1];
  for (int i = 0; i < 5; ++i) plat::Idle();
  g_nestedSeen = g_calls[8];
}

class EventsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    for (int& c : g_calls) c = 0;
    g_ticks = 0;
    g_nestedSeen = -1;
  }
};

}  // namespace

TEST_F(EventsTest, BeforeHandlersAreInstalledFunctionKeysAreOrdinaryKeys) {
  console->Key(key::F(3));
  EXPECT_EQ(plat::ReadKey(), key::F(3));
}

TEST_F(EventsTest, EnabledKeyRunsItsHandlerAndNeverReachesAReader) {
  plat::SetKeyHandler(3, CountF3);
  plat::EnableKey(3);
  console->Key(key::F(3));
  console->Type("a");
  EXPECT_EQ(plat::ReadKey(), 'a');
  EXPECT_EQ(plat::ReadKey(), 0);
  EXPECT_EQ(g_calls[3], 0);  // handlers run at polling points only
  plat::Poll();
  EXPECT_EQ(g_calls[3], 1);
}

TEST_F(EventsTest, DisabledKeyIsDroppedNotKeptForLater) {
  plat::SetKeyHandler(3, CountF3);
  console->Key(key::F(3));
  plat::Poll();
  plat::EnableKey(3);
  plat::Poll();
  EXPECT_EQ(g_calls[3], 0);
  EXPECT_FALSE(plat::KeyWaiting());
}

TEST_F(EventsTest, StandInIsItsKeyWhileEnabledAndTheKeysTypedWhileNot) {
  plat::PushStandIn(key::F(1), 'q');  // no handlers yet: the function key itself
  EXPECT_EQ(plat::ReadKey(), key::F(1));
  plat::SetKeyHandler(1, WaitingF1);
  plat::EnableKey(1);
  plat::PushStandIn(key::F(1), 'q');
  EXPECT_FALSE(plat::KeyWaiting());
  plat::Poll();
  EXPECT_EQ(g_calls[1], 1);
  // Switched off (the quit box is up): the Esc and the letter, as typed.
  plat::DisableKey(1);
  plat::PushStandIn(key::F(1), 'Q');
  EXPECT_EQ(plat::ReadKey(), key::kEsc);
  EXPECT_EQ(plat::ReadKey(), 'Q');
  plat::Poll();
  EXPECT_EQ(g_calls[1], 1);
}

TEST_F(EventsTest, DiscardingKeysKeepsAPendingEnabledEvent) {
  plat::SetKeyHandler(3, CountF3);
  plat::EnableKey(3);
  console->Type("xy");
  console->Key(key::F(3));
  plat::DiscardKeys();
  EXPECT_FALSE(plat::KeyWaiting());
  plat::Poll();
  EXPECT_EQ(g_calls[3], 1);
}

TEST_F(EventsTest, RunningHandlerBlocksOnlyItselfOtherKeysRunNested) {
  plat::SetKeyHandler(1, WaitingF1);
  plat::SetKeyHandler(8, CountF8);
  plat::EnableKey(1);
  plat::EnableKey(8);
  console->Key(key::F(1), 0);
  console->Key(key::F(1), 0.01);  // pressed again while the first runs
  console->Key(key::F(8), 0.02);
  plat::Poll();
  EXPECT_EQ(g_calls[1], 1);
  EXPECT_EQ(g_nestedSeen, 1);  // F8 ran inside F1's waits
  EXPECT_EQ(g_calls[8], 1);
  // The second F1 waited for the first to finish rather than re-entering.
  plat::Poll();
  EXPECT_EQ(g_calls[1], 2);
}

TEST_F(EventsTest, TickFiresOncePerSecondOfVirtualTimeOnlyWhileOn) {
  plat::SetTickHandler(Tick);
  for (int i = 0; i < 100; ++i) plat::Idle();  // 5 s with the tick off
  EXPECT_EQ(g_ticks, 0);
  plat::SetTickOn(true);
  const double start = plat::Elapsed();
  while (plat::Elapsed() - start < 10.0) plat::Idle();
  EXPECT_GE(g_ticks, 9);
  EXPECT_LE(g_ticks, 10);
  // Many polling points within one second fire it at most once.
  const int before = g_ticks;
  for (int i = 0; i < 1000; ++i) plat::Poll();
  EXPECT_LE(g_ticks - before, 1);
  // Seconds without a polling point are not made up.
  console->Advance(30);
  const int late = g_ticks;
  plat::Poll();
  plat::Poll();
  EXPECT_EQ(g_ticks, late + 1);
  plat::SetTickOn(false);
  console->Advance(5);
  plat::Poll();
  EXPECT_EQ(g_ticks, late + 1);
}

TEST(ClockTest, TimeOfDayWrapsAtMidnightWithHundredths) {
  plat::ResetPlatformState();
  plat::Headless h(86400.0 - 1.5);
  EXPECT_DOUBLE_EQ(plat::TimeOfDay(), 86398.5);
  EXPECT_EQ(plat::TickCount(), static_cast<long>((86400.0 - 1.5) * 18.2));
  h.Advance(1.0);
  EXPECT_DOUBLE_EQ(plat::TimeOfDay(), 86399.5);
  h.Advance(0.755);
  EXPECT_NEAR(plat::TimeOfDay(), 0.25, 1e-9);  // hundredths, rounded down
  EXPECT_LT(plat::TickCount(), 10);
  EXPECT_GT(plat::Elapsed(), 1.7);  // the interval clock never wraps
}

TEST(ClockTest, IdleAdvancesTheVirtualClockWithoutSleeping) {
  plat::ResetPlatformState();
  plat::Headless h;
  const double start = plat::Elapsed();
  while (plat::Elapsed() - start < 600.0) plat::Idle();
  EXPECT_GE(plat::Elapsed() - start, 600.0);
}

TEST(ClockTest, ScriptedKeyArrivesAtItsTime) {
  plat::ResetPlatformState();
  plat::Headless h;
  h.Key('k', 3.0);
  EXPECT_EQ(plat::ReadKey(), 0);
  int k = 0;
  while ((k = plat::ReadKey()) == 0) plat::Idle();
  EXPECT_EQ(k, 'k');
  EXPECT_NEAR(plat::Elapsed(), 3.0, 1e-9);
}

TEST(ClockTest, AWaitPastTheLimitFailsInsteadOfHanging) {
  plat::ResetPlatformState();
  plat::Headless h;
  h.SetTimeLimit(2.0);
  EXPECT_THROW(
      {
        while (plat::ReadKey() == 0) plat::Idle();
      },
      plat::HeadlessTimeout);
}
