// The speaker synthesiser: one voice, a square wave like the PC speaker's.
// Notes are placed at sample positions and rendered in order; the same code
// feeds the audio device and the offline renderer the tests listen to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace plat {

constexpr int kSampleRate = 44100;
constexpr int16_t kSquareLevel = 6000;  // loud enough, far from clipping

class Synth {
 public:
  explicit Synth(int rate = kSampleRate) : rate_(rate) {}

  int Rate() const { return rate_; }
  // Samples rendered so far.
  int64_t Position() const { return pos_; }
  // End of everything scheduled, in samples.
  int64_t ScheduledEnd() const { return lastEnd_; }

  // Places a note: it sounds `hz` from sample `start` to `soundEnd` and is
  // silent from there to `end`. One voice: a note never overlaps the one
  // before it, and what is already rendered cannot change, so an early note is
  // moved later whole. Returns the sample it really starts at; a full schedule
  // drops the note (-1).
  int64_t Schedule(int64_t start, int64_t soundEnd, int64_t end, double hz);
  // Writes the next `count` samples and moves on.
  void Render(int16_t* out, int count);
  // Stops all sound at once and forgets what was scheduled.
  void Clear();

 private:
  struct Slot {
    int64_t start, soundEnd, end;
    double step;  // cycles per sample, 0 for silence
  };
  static constexpr int kSlots = 1024;
  Slot slots_[kSlots] = {};
  int head_ = 0;
  int count_ = 0;
  int rate_;
  int64_t pos_ = 0;
  int64_t lastEnd_ = 0;
  double phase_ = 0;
};

// Frequencies the voice cannot carry (at or above half the sample rate) are
// rendered as silence, like any 0 Hz note.
bool Audible(double hz, int rate);

// The sample at `seconds` after sample 0. Note edges are always rounded from
// one origin, so notes played back to back share their edge sample exactly.
inline int64_t SampleAt(double seconds, int rate) {
  return static_cast<int64_t>(seconds * rate + (seconds < 0 ? -0.5 : 0.5));
}

// A note as the queue hands it to an AudioOut: its start second on the
// platform clock.
struct TimedNote {
  double start = 0;
  Note note;
};

// Keeps every note the queue plays, for the offline renderer. Silence() cuts
// at the current platform time: later notes go, a sounding one is shortened.
class NoteRecorder : public AudioOut {
 public:
  void Play(double start, const Note& n) override { notes_.push_back(TimedNote{start, n}); }
  void Silence() override;
  const std::vector<TimedNote>& Notes() const { return notes_; }
  void Clear() { notes_.clear(); }

 private:
  std::vector<TimedNote> notes_;
};

// Renders the notes as heard from second `origin` on, through the end of the
// last note and `tail` seconds more.
std::vector<int16_t> RenderNotes(const std::vector<TimedNote>& notes, int rate = kSampleRate,
                                 double origin = 0, double tail = 0);

// A 16-bit mono PCM WAV file. False when it cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate = kSampleRate);

}  // namespace plat
