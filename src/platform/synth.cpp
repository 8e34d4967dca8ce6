/*
 * Turns notes into 16-bit square-wave samples and writes them out as WAV data. Schedule appends to
 * a ring of slots measured in samples, and Render consumes them from the head while advancing
 * pos_, so a slot is freed only by rendering past its end or by Clear. RenderNotes runs the same
 * pair offline: it schedules the whole list first, because the buffer length comes from
 * ScheduledEnd.
 */
#include "platform/synth.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace plat {

bool Audible(double hz, int rate) { return hz > 0 && hz < rate / 2.0; }

int64_t Synth::Schedule(int64_t start, int64_t soundEnd, int64_t end, double hz) {
  if (count_ == kSlots) return -1;
  const int64_t length = std::max<int64_t>(end - start, 0);
  const int64_t sounding = std::clamp<int64_t>(soundEnd - start, 0, length);
  // A late start shifts all three edges and keeps the durations: 100/150/200 with lastEnd_ at 120
  // becomes 120/170/220.
  const int64_t at = std::max({start, lastEnd_, pos_});
  slots_[(head_ + count_) % kSlots] =
      Slot{at, at + sounding, at + length, Audible(hz, rate_) ? hz / rate_ : 0.0};
  ++count_;
  lastEnd_ = at + length;
  return at;
}

void Synth::Render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i, ++pos_) {
    // A loop, since zero-length slots can expire together at one sample.
    while (count_ > 0 && slots_[head_].end <= pos_) {
      head_ = (head_ + 1) % kSlots;
      --count_;
    }
    if (count_ > 0) {
      const Slot& s = slots_[head_];
      if (s.step > 0 && pos_ >= s.start && pos_ < s.soundEnd) {
        out[i] = phase_ < 0.5 ? kSquareLevel : static_cast<int16_t>(-kSquareLevel);
        // At 441 Hz and 44100 samples a second the step is 0.01, so a cycle takes about 100
        // samples, half high and half low.
        phase_ += s.step;
        if (phase_ >= 1) phase_ -= 1;
        continue;
      }
    }
    // Every tone after a silence starts on a fresh cycle; legato notes carry
    // the phase on, as the speaker does when only its divisor changes.
    phase_ = 0;
    out[i] = 0;
  }
}

void Synth::Clear() {
  head_ = count_ = 0;
  // Pulled back to the present, or the next note would wait for the dropped ones to end.
  lastEnd_ = pos_;
  phase_ = 0;
}

void NoteRecorder::Silence() {
  const double now = Elapsed();
  while (!notes_.empty() && notes_.back().start >= now) notes_.pop_back();
  if (notes_.empty()) return;
  Note& n = notes_.back().note;
  const double into = now - notes_.back().start;
  // Cut 0.3 s into a note of 0.5 s sound and 0.2 s silence, this leaves 0.3 and 0.
  n.sound = std::min(n.sound, into);
  n.silence = std::max(0.0, std::min(n.silence, into - n.sound));
}

std::vector<int16_t> RenderNotes(const std::vector<TimedNote>& notes, int rate, double origin, double tail) {
  Synth synth(rate);
  for (const TimedNote& t : notes) {
    const double s = t.start - origin;
    synth.Schedule(SampleAt(s, rate), SampleAt(s + t.note.sound, rate),
                   SampleAt(s + t.note.sound + t.note.silence, rate), t.note.hz);
  }
  std::vector<int16_t> out(static_cast<std::size_t>(synth.ScheduledEnd() + SampleAt(tail, rate)));
  synth.Render(out.data(), static_cast<int>(out.size()));
  return out;
}

namespace {

// Low byte first, as WAV requires, whatever the host's byte order.
void Put(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  std::fputs("RIFF", f);
  Put(f, 36 + data, 4);
  std::fputs("WAVEfmt ", f);
  Put(f, 16, 4);  // PCM header size
  Put(f, 1, 2);   // PCM
  Put(f, 1, 2);   // mono
  Put(f, static_cast<uint32_t>(rate), 4);
  Put(f, static_cast<uint32_t>(rate) * 2, 4);  // bytes a second
  Put(f, 2, 2);                                // bytes a frame
  Put(f, 16, 2);                               // bits a sample
  std::fputs("data", f);
  Put(f, data, 4);
  for (int16_t v : samples) Put(f, static_cast<uint16_t>(v), 2);
  const bool ok = std::ferror(f) == 0;
  // fclose runs first, so the file is closed even after an error and a failed final flush counts.
  return std::fclose(f) == 0 && ok;
}

}  // namespace plat
