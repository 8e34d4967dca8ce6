// The real audio back end, through SDL's file-writing driver: what the device
// was given is read back from the file and measured like the offline render.
#include "platform/audio_sdl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/synth.h"
#include "tone_measure.h"

namespace {

constexpr int kRate = plat::kSampleRate;
constexpr double kTick = 1 / plat::kTicksPerSecond;

// Real time, no terminal: the audio device runs on the wall clock.
class RealClock : public plat::Backend {
 public:
  void PumpInput() override {}
  void WaitForInput(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  double Monotonic() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double WallTimeOfDay() override { return std::fmod(Monotonic(), 86400.0); }
  void Present(const plat::Screen&, bool) override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

RealClock g_clock;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "velkris_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    plat::ResetPlatformState();
    plat::ResetSoundState();
    plat::SetBackend(&g_clock);
  }
  void TearDown() override {
    plat::StopAudio();
    plat::SetAudioOut(nullptr);
    plat::ResetSoundState();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // Closes the device and reads what it wrote.
  std::vector<int16_t> Written() {
    plat::StopAudio();
    return tone::ReadRaw(path_);
  }
  static void Sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

  std::string path_;
};

class DiskAudioTest : public AudioTest {
 protected:
  void SetUp() override {
    if (!plat::AudioBuiltIn()) GTEST_SKIP() << "built without SDL2: silent only";
    AudioTest::SetUp();
  }
};

TEST_F(DiskAudioTest, TonesAndTunesReachTheDeviceAsScheduled) {
  ASSERT_TRUE(plat::StartAudio());
  EXPECT_TRUE(plat::AudioRunning());
  EXPECT_TRUE(plat::StartAudio());  // opened once; a second call changes nothing
  plat::Tone(432, 0.5);
  plat::Tone(0, 0.1);
  plat::WaitMusicDone();
  plat::PlayTune("MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  EXPECT_EQ(plat::NotesQueued(), 9);
  plat::WaitMusicDone();
  plat::Tone(0, 0.1);
  plat::Tone(1000, 2);
  const std::vector<int16_t> s = Written();
  ASSERT_GT(s.size(), std::size_t(kRate / 10));
  const auto bursts = tone::FindBursts(s, kRate);
  ASSERT_EQ(bursts.size(), 3u);

  EXPECT_NEAR(bursts[0].Seconds(kRate), 0.5 * kTick, 2.0 / kRate);
  ASSERT_EQ(bursts[0].notes.size(), 1u);
  EXPECT_NEAR(bursts[0].notes[0].hz, 432, 4.32);

  // The tune's notes meet sample for sample although each was handed over on
  // its own.
  EXPECT_NEAR(bursts[1].Seconds(kRate), 9 * 240.0 / (64 * 255), 2.0 / kRate);
  ASSERT_EQ(bursts[1].notes.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    const double want = i % 2 == 0 ? 523.25 : 1046.5;
    EXPECT_NEAR(bursts[1].notes[i].hz, want, want * 0.01) << i;
  }
  // Each sound waited for the one before: the tone's silence at least.
  EXPECT_GE(bursts[1].start - bursts[0].end, plat::SampleAt(0.1 * kTick, kRate) - 1);

  EXPECT_NEAR(bursts[2].Seconds(kRate), 2 * kTick, 2.0 / kRate);
  EXPECT_NEAR(bursts[2].notes.at(0).hz, 1000, 10);
}

TEST_F(DiskAudioTest, OnlySilenceWhileSoundIsOff) {
  ASSERT_TRUE(plat::StartAudio());
  plat::SetSoundEnabled(false);
  plat::Tone(432, 0.5);
  plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
  plat::WaitMusicDone();
  Sleep(0.1);
  const std::vector<int16_t> s = Written();
  ASSERT_GT(s.size(), std::size_t(kRate / 20));
  EXPECT_TRUE(tone::AllSilent(s));
}

TEST_F(DiskAudioTest, SwitchingOffStopsATonePlaying) {
  ASSERT_TRUE(plat::StartAudio());
  plat::Tone(500, 18.2 * 2);  // two seconds
  Sleep(0.15);
  plat::SetSoundEnabled(false);
  EXPECT_EQ(plat::NotesQueued(), 0);
  Sleep(0.1);
  const auto bursts = tone::FindBursts(Written(), kRate);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GT(bursts[0].Seconds(kRate), 0.01);
  EXPECT_LT(bursts[0].Seconds(kRate), 1.0);  // of two seconds asked for
}

TEST_F(AudioTest, WithoutADeviceTheQueueKeepsTimeInSilence) {
  setenv("SDL_AUDIODRIVER", "velkris-no-such-driver", 1);
  EXPECT_FALSE(plat::StartAudio());
  EXPECT_FALSE(plat::AudioRunning());
  const double start = plat::Elapsed();
  plat::Tone(432, 3);
  EXPECT_EQ(plat::NotesQueued(), 1);
  plat::WaitMusicDone();
  EXPECT_GE(plat::Elapsed() - start, 3 * kTick);
  plat::StopAudio();  // harmless when nothing was opened
}

}  // namespace

namespace {

// The game's own recording: the game run with SDL_AUDIODRIVER=disk writes
// VELKRIS_GAME_AUDIO; VELKRIS_GAME_AUDIO_EXPECT says "tone" (the difficulty
// question's 432 Hz, half a tick) or "silence" (started with "S").
TEST(GameAudioFile, HoldsTheDifficultyToneOrOnlySilence) {
  const char* path = std::getenv("VELKRIS_GAME_AUDIO");
  const char* expect = std::getenv("VELKRIS_GAME_AUDIO_EXPECT");
  if (path == nullptr || expect == nullptr) GTEST_SKIP() << "no game recording named";
  const std::vector<int16_t> s = tone::ReadRaw(path);
  ASSERT_GT(s.size(), std::size_t(kRate / 10)) << "the device hardly ran: " << path;
  if (std::string(expect) == "silence") {
    EXPECT_TRUE(tone::AllSilent(s));
    return;
  }
  int found = 0;
  for (const tone::Burst& b : tone::FindBursts(s, kRate))
    if (b.notes.size() == 1 && std::fabs(b.notes[0].hz - 432) < 4.32 &&
        std::fabs(b.Seconds(kRate) - 0.5 * kTick) < kTick)
      ++found;
  EXPECT_GE(found, 1);
}

}  // namespace
