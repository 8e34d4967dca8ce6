#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/sound.h"
#include "support/fixture.h"

class SoundQueueTest : public HeadlessTest {};

TEST_F(SoundQueueTest, QueuedToneTakesItsDurationToDrain) {
  plat::Tone(440, 18.2);  // one second
  plat::Tone(0, 9.1);     // half a second of silence
  EXPECT_EQ(plat::NotesQueued(), 2);
  console->Advance(0.99);
  EXPECT_EQ(plat::NotesQueued(), 2);
  console->Advance(0.02);
  EXPECT_EQ(plat::NotesQueued(), 1);
  const double start = plat::Elapsed();
  plat::WaitMusicDone();
  EXPECT_EQ(plat::NotesQueued(), 0);
  EXPECT_GE(plat::Elapsed() - start, 0.48);
  ASSERT_EQ(console->Sounds().size(), 2u);
  EXPECT_EQ(console->Sounds()[0].hz, 440);
}

TEST_F(SoundQueueTest, BeepIsToneThenSilenceAndWaitsUnlessTheCallerWaitsLater) {
  double start = plat::Elapsed();
  plat::Beep(1900, 18.2, 9.1);
  EXPECT_EQ(plat::NotesQueued(), 0);
  EXPECT_GE(plat::Elapsed() - start, 1.5 - 1e-9);
  start = plat::Elapsed();
  plat::Beep(900, 18.2, 9.1, plat::Wait::kLater);
  EXPECT_DOUBLE_EQ(plat::Elapsed(), start);
  EXPECT_EQ(plat::NotesQueued(), 2);
  const std::vector<plat::SoundRequest>& s = console->Sounds();
  ASSERT_EQ(s.size(), 4u);
  const double expected[4][2] = {{1900, 18.2}, {0, 9.1}, {900, 18.2}, {0, 9.1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(s[i].tune);
    EXPECT_EQ(s[i].hz, expected[i][0]) << i;
    EXPECT_EQ(s[i].ticks, expected[i][1]) << i;
  }
}

TEST_F(SoundQueueTest, BackgroundTuneReturnsAtOnceAndKeepsTime) {
  const double start = plat::Elapsed();
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  EXPECT_DOUBLE_EQ(plat::Elapsed(), start);
  EXPECT_EQ(plat::NotesQueued(), 9);
  plat::WaitMusicDone();
  EXPECT_GE(plat::Elapsed() - start, 9 * 240.0 / (64 * 255) - 1e-9);
  ASSERT_EQ(console->Sounds().size(), 1u);
  EXPECT_TRUE(console->Sounds()[0].tune);
}

TEST(TuneParse, PitchLengthAndArticulation) {
  plat::Tune t = plat::ParseTune("MBMLT255L64O3C>C<C");
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_TRUE(t.background);
  ASSERT_EQ(t.notes.size(), 3u);
  EXPECT_NEAR(t.notes[0].hz, 523.25, 0.01);
  EXPECT_NEAR(t.notes[1].hz, 1046.50, 0.02);
  EXPECT_NEAR(t.notes[0].sound, 240.0 / (64 * 255), 1e-12);
  EXPECT_EQ(t.notes[0].silence, 0);

  t = plat::ParseTune("T120L4O2AN37N1N0");
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_FALSE(t.background);
  EXPECT_NEAR(t.notes[0].hz, 440.0, 1e-9);
  EXPECT_NEAR(t.notes[0].sound + t.notes[0].silence, 0.5, 1e-12);
  EXPECT_NEAR(t.notes[0].sound, 0.5 * 7 / 8, 1e-12);  // normal articulation
  EXPECT_NEAR(t.notes[1].hz, 523.25, 0.01);
  EXPECT_NEAR(t.notes[2].hz, 65.41, 0.01);
  EXPECT_EQ(t.notes[3].hz, 0);

  t = plat::ParseTune("MST60L4C.");
  EXPECT_NEAR(t.notes[0].sound + t.notes[0].silence, 1.5, 1e-12);
  EXPECT_NEAR(t.notes[0].sound, 1.5 * 3 / 4, 1e-12);
}

TEST(TuneParse, MalformedTextIsReportedAndItsBadPartNotPlayed) {
  for (const char* bad : {"T999C", "L0C", "O9C", "CXC", "MQ", "N99"}) {
    plat::Tune t = plat::ParseTune(bad);
    EXPECT_FALSE(t.error.empty()) << bad;
  }
  plat::Tune t = plat::ParseTune("CDXE");
  EXPECT_EQ(t.notes.size(), 2u);
}

TEST(TuneParse, ARunOfDotsIsRefusedInsteadOfANoteThatNeverEnds) {
  plat::Tune t = plat::ParseTune("T255L64C...D");
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_EQ(t.notes.size(), 2u);
  t = plat::ParseTune("C" + std::string(2000, '.') + "D");
  EXPECT_FALSE(t.error.empty());
  EXPECT_TRUE(t.notes.empty());
}

TEST(RandomTest, SeededSequenceRepeatsAndStaysInRange) {
  plat::SeedRandom(7);
  int first[20];
  for (int& v : first) v = Random(6);
  plat::SeedRandom(7);
  for (int v : first) EXPECT_EQ(Random(6), v);

  int count[11] = {};
  for (int i = 0; i < 100000; ++i) {
    const int r = Random(10);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 10);
    ++count[r];
  }
  for (int v = 1; v <= 10; ++v) EXPECT_NEAR(count[v], 10000, 500) << v;
  for (int i = 0; i < 1000; ++i) {
    const double x = plat::Rnd();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
}
