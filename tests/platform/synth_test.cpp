// The speaker as heard: tones and tunes go through the real note queue on the
// headless clock, are rendered to samples, and the samples are measured.
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "tone_measure.h"

namespace {

constexpr int kRate = plat::kSampleRate;
constexpr double kTick = 1 / plat::kTicksPerSecond;
constexpr double kL64T255 = 240.0 / (64 * 255);

double Sec(int64_t samples) { return double(samples) / kRate; }

double Pitch(int octave, int semitone) { return 440.0 * std::pow(2.0, (12 * octave + semitone - 33) / 12.0); }

class SynthTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    plat::SetAudioOut(&recorder);
  }
  void TearDown() override {
    plat::SetAudioOut(nullptr);
    HeadlessTest::TearDown();
  }
  // Everything played so far, from second 0 of the virtual clock on.
  std::vector<int16_t> Heard(double tail = 0.2) const {
    return plat::RenderNotes(recorder.Notes(), kRate, 0, tail);
  }

  plat::NoteRecorder recorder;
};

TEST_F(SynthTest, ToneHasItsPitchAndLengthThenSilence) {
  struct Case {
    double hz, ticks;
  } cases[] = {{100, 0.5}, {432, 0.5}, {1555, 0.2}, {1900, 1}, {57, 0.5}, {2000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    recorder.Clear();
    const double start = plat::Elapsed();
    plat::Tone(c.hz, c.ticks);
    plat::Tone(0, 0.1);
    plat::WaitMusicDone();
    const std::vector<int16_t> s = plat::RenderNotes(recorder.Notes(), kRate, start, 0.5);
    const auto bursts = tone::FindBursts(s, kRate);
    ASSERT_EQ(bursts.size(), 1u);
    const tone::Burst& b = bursts[0];
    EXPECT_EQ(b.start, 0);
    EXPECT_NEAR(b.Seconds(kRate), c.ticks * kTick, kTick);
    EXPECT_NEAR(b.Seconds(kRate), c.ticks * kTick, 2.0 / kRate);
    ASSERT_EQ(b.notes.size(), 1u);
    EXPECT_NEAR(b.notes[0].hz, c.hz, c.hz * 0.01);
    // The rest is silence to the end of the render.
    EXPECT_TRUE(tone::AllSilent(std::vector<int16_t>(s.begin() + b.end, s.end())));
  }
}

TEST_F(SynthTest, ZeroHertzIsSilenceThatKeepsTime) {
  plat::Tone(0, 5);
  plat::Tone(440, 1);
  plat::Tone(0, 2);
  plat::Tone(660, 1);
  const auto bursts = tone::FindBursts(Heard(), kRate);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR(Sec(bursts[0].start), 5 * kTick, 1.0 / kRate);
  EXPECT_NEAR(Sec(bursts[1].start - bursts[0].end), 2 * kTick, 1.0 / kRate);
  EXPECT_NEAR(bursts[0].notes.at(0).hz, 440, 4.4);
  EXPECT_NEAR(bursts[1].notes.at(0).hz, 660, 6.6);
}

TEST_F(SynthTest, EndOfGameTuneIsNineLegatoNotesAlternatingOctaves) {
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  const auto bursts = tone::FindBursts(Heard(), kRate);
  // Legato: one unbroken sound.
  ASSERT_EQ(bursts.size(), 1u);
  const tone::Burst& b = bursts[0];
  EXPECT_NEAR(b.Seconds(kRate), 9 * kL64T255, 2.0 / kRate);
  ASSERT_EQ(b.notes.size(), 9u);
  int low = 0, high = 0;
  for (std::size_t i = 0; i < b.notes.size(); ++i) {
    SCOPED_TRACE(i);
    const double want = i % 2 == 0 ? 523.25 : 1046.50;
    EXPECT_NEAR(b.notes[i].hz, want, want * 0.01);
    (i % 2 == 0 ? low : high) += 1;
    // Each note starts where the tune text puts it, to within one period.
    EXPECT_NEAR(Sec(b.notes[i].start - b.start), i * kL64T255, 1 / 523.25);
    EXPECT_NEAR(Sec(b.notes[i].end - b.notes[i].start), kL64T255, 2 / 523.25);
  }
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 4);
}

TEST_F(SynthTest, DrawTuneIsSevenNotesFallingInPitch) {
  plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
  const auto bursts = tone::FindBursts(Heard(), kRate);
  ASSERT_EQ(bursts.size(), 1u);
  const auto& notes = bursts[0].notes;
  ASSERT_EQ(notes.size(), 7u);
  const int semitone[7] = {8, 7, 6, 5, 4, 2, 0};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(notes[i].hz, Pitch(3, semitone[i]), Pitch(3, semitone[i]) * 0.01);
    if (i > 0) {
      EXPECT_LT(notes[i].hz, notes[i - 1].hz);
    }
  }
  EXPECT_NEAR(bursts[0].Seconds(kRate), 7 * kL64T255, 2.0 / kRate);
}

TEST_F(SynthTest, ArticulationShortensEachNote) {
  struct Case {
    const char* tune;
    double fill;
  } cases[] = {{"T120L8MNCDE", 7.0 / 8}, {"T120L8MSCDE", 3.0 / 4}, {"T120L8CDE", 7.0 / 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune);
    recorder.Clear();
    const double start = plat::Elapsed();
    plat::PlayTune(c.tune);  // foreground: returns when played
    EXPECT_NEAR(plat::Elapsed() - start, 3 * 0.25, 0.06);
    const auto bursts = tone::FindBursts(plat::RenderNotes(recorder.Notes(), kRate, start), kRate);
    ASSERT_EQ(bursts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(Sec(bursts[i].start), i * 0.25, 1.0 / kRate);
      EXPECT_NEAR(bursts[i].Seconds(kRate), 0.25 * c.fill, 2.0 / kRate);
    }
  }
  // Legato leaves no gap at all.
  recorder.Clear();
  const double start = plat::Elapsed();
  plat::PlayTune("T120L8MLCDE");
  const auto bursts = tone::FindBursts(plat::RenderNotes(recorder.Notes(), kRate, start), kRate);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].notes.size(), 3u);
  EXPECT_NEAR(bursts[0].Seconds(kRate), 0.75, 2.0 / kRate);
}

// The count reaches 0 at the moment the last sound (with its articulation
// silence) ends, not a step before or after.
TEST_F(SynthTest, QueueDrainsExactlyWhenTheSoundEnds) {
  struct Case {
    const char* tune;
    double gapAfterSound;  // articulation silence after the last note
  } cases[] = {{"MBMLT255L64O3C>C<C>C<C>C<C>C<C", 0}, {"MBMNT200L16CDEF", 0.075 / 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune);
    recorder.Clear();
    const double start = plat::Elapsed();
    plat::PlayTune(c.tune);
    const auto bursts = tone::FindBursts(plat::RenderNotes(recorder.Notes(), kRate, start), kRate);
    ASSERT_FALSE(bursts.empty());
    const double soundEnd = start + Sec(bursts.back().end) + c.gapAfterSound;
    constexpr double kStep = 0.0001;
    int before = -1;
    while (plat::NotesQueued() > 0) {
      before = plat::NotesQueued();
      console->Advance(kStep);
    }
    EXPECT_EQ(before, 1);
    EXPECT_NEAR(plat::Elapsed(), soundEnd, kStep + 1.0 / kRate);
  }
}

TEST_F(SynthTest, SilentBackEndKeepsTheSameTime) {
  auto play = [&] {
    const double start = plat::Elapsed();
    plat::Tone(432, 0.5);
    plat::Tone(0, 0.1);
    plat::WaitMusicDone();
    plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
    const int queued = plat::NotesQueued();
    plat::WaitMusicDone();
    plat::PlayTune("T200L16CDE");
    return std::pair<int, double>(queued, plat::Elapsed() - start);
  };
  const auto heard = play();
  ASSERT_FALSE(recorder.Notes().empty());
  plat::SetAudioOut(nullptr);
  const auto silent = play();
  EXPECT_EQ(heard.first, 7);
  EXPECT_EQ(silent.first, heard.first);
  EXPECT_NEAR(silent.second, heard.second, 1e-9);
  // Waits end at a polling step after the sound, never before it.
  EXPECT_GE(silent.second, 0.6 * kTick + 7 * kL64T255 + 3 * 0.075 - 1e-9);
  EXPECT_LT(silent.second, 0.6 * kTick + 7 * kL64T255 + 3 * 0.075 + 3 * 0.051);
}

TEST_F(SynthTest, NothingIsPlayedWhileSoundIsOff) {
  plat::SetSoundEnabled(false);
  const double start = plat::Elapsed();
  plat::Tone(432, 0.5);
  plat::PlayTune("T120L4CDEF");  // foreground, yet nothing to wait for
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  EXPECT_EQ(plat::NotesQueued(), 0);
  EXPECT_DOUBLE_EQ(plat::Elapsed(), start);
  EXPECT_TRUE(recorder.Notes().empty());
  EXPECT_TRUE(tone::AllSilent(Heard()));
  // The requests are still logged, so a caller that forgets soundOn shows.
  EXPECT_EQ(console->Sounds().size(), 3u);
  plat::PlayTune("CXD");
  EXPECT_FALSE(plat::LastTuneError().empty());

  plat::SetSoundEnabled(true);
  plat::Tone(432, 0.5);
  EXPECT_EQ(tone::FindBursts(Heard(), kRate).size(), 1u);
}

TEST_F(SynthTest, SwitchingSoundOffCutsTheTuneAndEmptiesTheQueue) {
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  console->Advance(0.05);
  plat::SetSoundEnabled(false);
  EXPECT_EQ(plat::NotesQueued(), 0);
  const double before = plat::Elapsed();
  plat::WaitMusicDone();
  EXPECT_DOUBLE_EQ(plat::Elapsed(), before);
  const auto bursts = tone::FindBursts(Heard(), kRate);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(bursts[0].Seconds(kRate), 0.05, 2.0 / kRate);
}

// The device renders in small pieces; the result must not depend on them.
TEST(Synth, RenderingInPiecesMatchesOneGo) {
  const plat::Tune t = plat::ParseTune("MNT255L32O3CG>C<A-P16N40");
  ASSERT_TRUE(t.error.empty()) << t.error;
  std::vector<plat::TimedNote> notes;
  double at = 0.01;
  for (const plat::Note& n : t.notes) {
    notes.push_back({at, n});
    at += n.sound + n.silence;
  }
  const std::vector<int16_t> whole = plat::RenderNotes(notes, kRate);
  plat::Synth synth(kRate);
  for (const plat::TimedNote& n : notes)
    synth.Schedule(plat::SampleAt(n.start, kRate), plat::SampleAt(n.start + n.note.sound, kRate),
                   plat::SampleAt(n.start + n.note.sound + n.note.silence, kRate), n.note.hz);
  std::vector<int16_t> pieces(whole.size());
  for (std::size_t done = 0; done < pieces.size();) {
    const int n = static_cast<int>(std::min<std::size_t>(333, pieces.size() - done));
    synth.Render(pieces.data() + done, n);
    done += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(tone::FindBursts(whole, kRate).size(), 5u);  // P16 and the gaps of MN split it
}

TEST(Synth, OneVoiceNeverOverlapsAndInaudiblePitchIsSilent) {
  plat::Synth synth(8000);
  EXPECT_EQ(synth.Schedule(0, 800, 800, 400), 0);
  EXPECT_EQ(synth.Schedule(400, 1200, 1200, 200), 800);     // waits for the first note
  EXPECT_EQ(synth.Schedule(1600, 2000, 2000, 4000), 1600);  // at half the rate: silent
  std::vector<int16_t> s(2400);
  synth.Render(s.data(), 2400);
  const auto bursts = tone::FindBursts(s, 8000);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].end, 1600);
  ASSERT_EQ(bursts[0].notes.size(), 2u);
  EXPECT_NEAR(bursts[0].notes[0].hz, 400, 4);
  EXPECT_NEAR(bursts[0].notes[1].hz, 200, 2);
  EXPECT_FALSE(plat::Audible(0, 8000));
  EXPECT_FALSE(plat::Audible(-5, 8000));
}

// The game's sounds in one file; with VELKRIS_WAV_DIR set it is kept there for
// a person to listen to.
TEST_F(SynthTest, WavFileHoldsTheSamples) {
  for (double hz : {50.0, 432.0, 100.0, 120.0, 65.0, 1900.0, 900.0, 2000.0, 55.0}) {
    plat::Tone(hz, hz == 50 ? 0.1 : 0.5);
    plat::Tone(0, 0.1);
    plat::Tone(0, 9.1);  // half a second apart
  }
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  plat::Tone(0, 9.1);
  plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
  const std::vector<int16_t> s = Heard(0.5);
  const char* dir = std::getenv("VELKRIS_WAV_DIR");
  const std::string path =
      (dir != nullptr ? std::string(dir) + "/" : testing::TempDir()) + "velkris_sounds.wav";
  ASSERT_TRUE(plat::WriteWav(path, s));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char h[44];
  ASSERT_EQ(std::fread(h, 1, 44, f), 44u);
  std::vector<int16_t> back(s.size() + 1);
  EXPECT_EQ(std::fread(back.data(), 2, back.size(), f), s.size());
  std::fclose(f);
  if (dir == nullptr) std::remove(path.c_str());
  auto u32 = [&](int at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24; };
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h) + 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), uint32_t(kRate));
  EXPECT_EQ(h[22], 1);   // mono
  EXPECT_EQ(h[34], 16);  // bits
  EXPECT_EQ(u32(40), s.size() * 2);
  back.resize(s.size());
  EXPECT_EQ(back, s);
  EXPECT_FALSE(plat::WriteWav("/nonexistent-dir/x.wav", s));
}

// The measuring side on a recording written to disk and read back: what the
// device test and the game test look for.
TEST(ToneMeasure, FindsA432HzBurstOfHalfATickInARawFile) {
  std::vector<plat::TimedNote> notes = {{0.3, {432, 0.5 * kTick, 0.1 * kTick}},
                                        {1.0, {50, 0.1 * kTick, 0.1 * kTick}},
                                        {1.5, {2000, 1 * kTick, 0}}};
  const std::vector<int16_t> s = plat::RenderNotes(notes, kRate, 0, 0.3);
  const std::string path = testing::TempDir() + "velkris_tone.raw";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(s.data(), 2, s.size(), f);
  std::fclose(f);
  const std::vector<int16_t> back = tone::ReadRaw(path);
  std::remove(path.c_str());
  ASSERT_EQ(back, s);
  const auto bursts = tone::FindBursts(back, kRate);
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_NEAR(Sec(bursts[0].start), 0.3, 1.0 / kRate);
  EXPECT_NEAR(bursts[0].Seconds(kRate), 0.5 * kTick, 2.0 / kRate);
  ASSERT_EQ(bursts[0].notes.size(), 1u);
  EXPECT_NEAR(bursts[0].notes[0].hz, 432, 4.32);
  // 50 Hz for a tenth of a tick is a fraction of a period: a burst, no pitch.
  EXPECT_TRUE(bursts[1].notes.empty());
  EXPECT_NEAR(bursts[2].notes.at(0).hz, 2000, 20);
  EXPECT_TRUE(tone::AllSilent(std::vector<int16_t>(kRate, 0)));
  EXPECT_FALSE(tone::AllSilent(s));
  EXPECT_TRUE(tone::ReadRaw("/nonexistent-dir/x.raw").empty());
}

}  // namespace
