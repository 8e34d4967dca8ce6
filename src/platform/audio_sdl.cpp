#include "platform/audio_sdl.h"

#ifdef VELKRIS_HAVE_SDL2

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/synth.h"

namespace plat {

namespace {

constexpr int kDeviceSamples = 512;  // about 12 ms a buffer

// Audio drivers may complain on stderr, which is the game's screen.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Notes arrive with start seconds on the platform clock; the device counts
// samples. A run of back-to-back notes is laid out from one anchor so that its
// edges meet exactly; a note after a gap gets a new anchor at the device's
// current position plus the wait the queue asked for. What is heard is thus
// at most two device buffers (about 25 ms) behind the queue's own times.
class SdlOut : public AudioOut {
 public:
  void Play(double start, const Note& n) override {
    const double now = Elapsed();
    SDL_LockAudioDevice(device_);
    if (!chained_ || std::fabs(start - chainEnd_) > 1e-9) {
      // One buffer ahead, so that the device cannot pass the later notes of
      // a tune while they are still being handed over.
      chainSample_ = synth_.Position() + buffer_ + SampleAt(std::max(0.0, start - now), synth_.Rate());
      chainTime_ = start;
      chained_ = true;
    }
    const double s = start - chainTime_;
    const int rate = synth_.Rate();
    const int64_t want = chainSample_ + SampleAt(s, rate);
    const int64_t at = synth_.Schedule(want, chainSample_ + SampleAt(s + n.sound, rate),
                                       chainSample_ + SampleAt(s + n.sound + n.silence, rate), n.hz);
    // The device had already passed the run's anchor: the rest of the run
    // follows the moved note.
    if (at > want) chainSample_ += at - want;
    chainEnd_ = start + n.sound + n.silence;
    SDL_UnlockAudioDevice(device_);
  }

  void Silence() override {
    SDL_LockAudioDevice(device_);
    synth_.Clear();
    chained_ = false;
    SDL_UnlockAudioDevice(device_);
  }

  static void Fill(void* self, Uint8* stream, int len) {
    static_cast<SdlOut*>(self)->synth_.Render(reinterpret_cast<int16_t*>(stream), len / 2);
  }

  bool Open() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
    if (device_ == 0) return false;
    synth_ = Synth(kSampleRate);
    chained_ = false;
    buffer_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() {
    // Wait (at most a second) until the last note and one more buffer have
    // gone to the device, so the end of the last note is not cut off.
    for (int i = 0; i < 100; ++i) {
      SDL_LockAudioDevice(device_);
      const bool done = synth_.Position() >= synth_.ScheduledEnd() + 2 * buffer_;
      SDL_UnlockAudioDevice(device_);
      if (done) break;
      SDL_Delay(10);
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  bool IsOpen() const { return device_ != 0; }

 private:
  SDL_AudioDeviceID device_ = 0;
  Synth synth_;
  int buffer_ = kDeviceSamples;
  bool chained_ = false;
  double chainTime_ = 0;
  double chainEnd_ = 0;
  int64_t chainSample_ = 0;
};

SdlOut g_out;

}  // namespace

bool StartAudio() {
  if (g_out.IsOpen()) return true;
  // The platform handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Velkris");
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!g_out.Open()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SetAudioOut(&g_out);
  return true;
}

void StopAudio() {
  if (!g_out.IsOpen()) return;
  SetAudioOut(nullptr);
  QuietStderr quiet;
  g_out.Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioRunning() { return g_out.IsOpen(); }
bool AudioBuiltIn() { return true; }

}  // namespace plat

#else

namespace plat {

bool StartAudio() { return false; }
void StopAudio() {}
bool AudioRunning() { return false; }
bool AudioBuiltIn() { return false; }

}  // namespace plat

#endif
