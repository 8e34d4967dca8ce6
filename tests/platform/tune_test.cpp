// The music-macro interpreter against its definitions: pitch, length,
// articulation, the defaults, and what a faulty tune does.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound.h"
#include "support/fixture.h"

namespace {

double Pitch(int octave, int semitone) { return 440.0 * std::pow(2.0, (12 * octave + semitone - 33) / 12.0); }

TEST(TuneText, NotesHaveTheirPitchLengthAndFill) {
  struct Case {
    const char* tune;
    int note;      // which note to look at
    double hz;     // 0 for a rest
    double total;  // seconds, sound and silence
    double fill;   // share of it sounding
  } cases[] = {
      {"C", 0, Pitch(4, 0), 0.5, 7.0 / 8},  // defaults: T120 L4 O4 MN
      {"L4C..", 0, Pitch(4, 0), 0.5 * 9 / 4, 7.0 / 8},
      {"L4C8D", 0, Pitch(4, 0), 0.25, 7.0 / 8},
      {"L4C8D", 1, Pitch(4, 2), 0.5, 7.0 / 8},  // a length number is for its note only
      {"T60L16C", 0, Pitch(4, 0), 0.25, 7.0 / 8},
      {"T32L1C", 0, Pitch(4, 0), 7.5, 7.0 / 8},
      {"T255L64C", 0, Pitch(4, 0), 240.0 / (64 * 255), 7.0 / 8},
      {"O2A#", 0, Pitch(2, 10), 0.5, 7.0 / 8},
      {"O2A+", 0, Pitch(2, 10), 0.5, 7.0 / 8},
      {"O2B-", 0, Pitch(2, 10), 0.5, 7.0 / 8},
      {"O6>C", 0, Pitch(6, 0), 0.5, 7.0 / 8},  // no octave above 6
      {"O0<C", 0, 65.41, 0.5, 7.0 / 8},        // nor below 0
      {"O3C>C<<C", 2, Pitch(2, 0), 0.5, 7.0 / 8},
      {"MLN37", 0, 523.25, 0.5, 1},
      {"MSN1", 0, 65.41, 0.5, 3.0 / 4},
      {"L8N0", 0, 0, 0.25, 7.0 / 8},
      {"MSP4.", 0, 0, 0.75, 1},  // a pause is silence whatever the articulation
      {"MLL2G#.", 0, Pitch(4, 8), 1.5, 1},
      {"c d e", 2, Pitch(4, 4), 0.5, 7.0 / 8},
      {"MLMNMSE", 0, Pitch(4, 4), 0.5, 3.0 / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune);
    const plat::Tune t = plat::ParseTune(c.tune);
    ASSERT_TRUE(t.error.empty()) << t.error;
    ASSERT_GT(t.notes.size(), std::size_t(c.note));
    const plat::Note& n = t.notes[c.note];
    EXPECT_NEAR(n.hz, c.hz, 0.01);
    EXPECT_NEAR(n.sound + n.silence, c.total, 1e-9);
    if (c.hz > 0) {
      EXPECT_NEAR(n.sound, c.total * c.fill, 1e-9);
    }
  }
}

TEST(TuneText, OutOfRangeOrUnknownTextIsAFault) {
  for (const char* bad : {"T31C", "T256C", "TC", "L65C", "O7C", "O-1C", "P0", "P65", "N85", "C65", "C0", "M",
                          "MX", "H", "C;D", "T120L"}) {
    const plat::Tune t = plat::ParseTune(bad);
    EXPECT_FALSE(t.error.empty()) << bad;
  }
  for (const char* good : {"T32C", "T255C", "L1C", "L64C", "O0C", "O6B", "P1", "P64", "N0", "N84"})
    EXPECT_TRUE(plat::ParseTune(good).error.empty()) << good;
}

class TunePlayTest : public HeadlessTest {};

TEST_F(TunePlayTest, AFaultyTunePlaysOnlyWhatCameBeforeTheFault) {
  plat::PlayTune("MBCDT999EF");
  EXPECT_FALSE(plat::LastTuneError().empty());
  EXPECT_EQ(plat::NotesQueued(), 2);
  plat::WaitMusicDone();
  plat::PlayTune("MBC");
  EXPECT_TRUE(plat::LastTuneError().empty());
  EXPECT_EQ(plat::NotesQueued(), 1);
}

TEST_F(TunePlayTest, ForegroundWaitsAndBackgroundDoesNot) {
  double start = plat::Elapsed();
  plat::PlayTune("T120L4CD");
  EXPECT_GE(plat::Elapsed() - start, 1.0 - 1e-9);
  EXPECT_EQ(plat::NotesQueued(), 0);
  start = plat::Elapsed();
  plat::PlayTune("MBT120L4CD");
  EXPECT_DOUBLE_EQ(plat::Elapsed(), start);
  EXPECT_EQ(plat::NotesQueued(), 2);
  // MF after MB: the tune's last word counts.
  plat::PlayTune("MBMFC");
  EXPECT_GE(plat::Elapsed() - start, 1.5 - 1e-9);
}

}  // namespace
