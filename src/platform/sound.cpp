/*
 * Turns tune strings into notes and times them by the platform's clock. The queue keeps only the
 * end times of notes, so timing works the same with or without an audio output. Tone and PlayTune
 * first tell the observer, even while sound is off, then queue each note behind the previous one
 * and pass it on with its start time. Waiting for music goes through Idle, so keys, handlers and
 * the tick go on meanwhile.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/platform.h"

namespace plat {

namespace {

constexpr int kQueue = 512;
double g_end[kQueue];  // end times of queued notes, in order
int g_head = 0;
int g_count = 0;
double g_lastEnd = 0;
SoundObserver* g_observer = nullptr;
AudioOut* g_audio = nullptr;
bool g_enabled = true;
std::string g_tuneError;

// End times never decrease along the queue, so the first one still ahead ends the search.
void Drain(double now) {
  while (g_count > 0 && g_end[g_head] <= now) {
    g_head = (g_head + 1) % kQueue;
    --g_count;
  }
}

void Enqueue(const Note& n) {
  const double now = Elapsed();
  Drain(now);
  if (g_count == kQueue) return;  // a full queue drops, as the PC's did
  // Notes follow without a gap: at 10.0 with the last end at 10.5, a note of 0.25 s starts at 10.5
  // and ends at 10.75. After a pause in the music it starts now.
  const double start = std::max(now, g_lastEnd);
  g_lastEnd = start + n.sound + n.silence;
  g_end[(g_head + g_count) % kQueue] = g_lastEnd;
  ++g_count;
  if (g_audio != nullptr) g_audio->Play(start, n);
}

double Pitch(int semitone) {  // semitone 0 = C of octave 0
  // Semitone 33 is 12 * 2 + 9, the A of octave 2, and gives 440 Hz; twelve more double it.
  return 440.0 * std::pow(2.0, (semitone - 33) / 12.0);
}

constexpr int kMaxDots = 3;

// Tempo, length, octave and fill carry over from command to command within one tune; a new Parser
// starts from the defaults below.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Stops at the first error but keeps the notes before it, which PlayTune still plays.
  Tune Run() {
    Tune t;
    t.background = false;
    while (Skip(), pos_ < s_.size() && t.error.empty()) Step(t);
    return t;
  }

 private:
  void Skip() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Reads at most six digits, so the value fits an int; further digits stay in the text. With no
  // digit it returns false and leaves v as it was.
  bool Number(int& v) {
    Skip();
    std::size_t start = pos_;
    long x = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && pos_ - start < 6)
      x = x * 10 + (s_[pos_++] - '0');
    if (pos_ == start) return false;
    v = static_cast<int>(x);
    return true;
  }
  int Dots() {
    int d = 0;
    while (pos_ < s_.size() && s_[pos_] == '.') ++pos_, ++d;
    return d;
  }
  void Fail(Tune& t, const char* what) { t.error = std::string(what) + " at " + std::to_string(pos_); }

  void Emit(Tune& t, double hz, int len, int dots) {
    // Each dot adds half again; a run of them would make a note last for
    // hours (or for ever) and stall every wait for the music.
    if (dots > kMaxDots) return Fail(t, "more than three dots");
    // A quarter note at tempo 120 lasts 240 / (4 * 120) = 0.5 s, or 0.75 s with one dot. At the
    // normal fill of 7/8, the 0.5 s split into 0.4375 sounding and 0.0625 silent.
    double d = 240.0 / (len * tempo_);
    for (int i = 0; i < dots; ++i) d *= 1.5;
    t.notes.push_back(Note{hz, d * fill_, d * (1 - fill_)});
  }

  void Step(Tune& t) {
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
    // which bytes above 127 can become.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_++])));
    int n = 0;
    switch (c) {
      case 'M': {
        if (pos_ >= s_.size()) return Fail(t, "M without a letter");
        const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_++])));
        if (m == 'B')
          t.background = true;
        else if (m == 'F')
          t.background = false;
        else if (m == 'L')
          fill_ = 1.0;
        else if (m == 'N')
          fill_ = 7.0 / 8.0;
        else if (m == 'S')
          fill_ = 3.0 / 4.0;
        else
          return Fail(t, "unknown M command");
        return;
      }
      case 'T':
        if (!Number(n) || n < 32 || n > 255) return Fail(t, "tempo outside 32..255");
        tempo_ = n;
        return;
      case 'L':
        if (!Number(n) || n < 1 || n > 64) return Fail(t, "length outside 1..64");
        length_ = n;
        return;
      case 'O':
        if (!Number(n) || n < 0 || n > 6) return Fail(t, "octave outside 0..6");
        octave_ = n;
        return;
      case '>':
        octave_ = std::min(octave_ + 1, 6);
        return;
      case '<':
        octave_ = std::max(octave_ - 1, 0);
        return;
      case 'P': {
        if (!Number(n) || n < 1 || n > 64) return Fail(t, "pause outside 1..64");
        const double save = fill_;
        // A pause is a note of 0 Hz that takes its full length; the fill is put back for the notes
        // after it.
        fill_ = 1.0;
        Emit(t, 0, n, Dots());
        fill_ = save;
        return;
      }
      case 'N': {
        if (!Number(n) || n < 0 || n > 84) return Fail(t, "note number outside 0..84");
        // Numbers start at 1 for C of octave 0, one above the semitones of Pitch, hence 34 here; 0
        // is a rest.
        Emit(t, n == 0 ? 0.0 : 440.0 * std::pow(2.0, (n - 34) / 12.0), length_, Dots());
        return;
      }
      default:
        break;
    }
    // Octaves start at C, so A and B lie at the top of theirs.
    static constexpr int kStep[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (c < 'A' || c > 'G') return Fail(t, "unknown command");
    // In octave 2, A# is 24 + 9 + 1 = 34, about 466 Hz.
    int semi = 12 * octave_ + kStep[c - 'A'];
    if (pos_ < s_.size() && (s_[pos_] == '#' || s_[pos_] == '+'))
      ++semi, ++pos_;
    else if (pos_ < s_.size() && s_[pos_] == '-')
      --semi, ++pos_;
    int len = length_;
    const std::size_t before = pos_;
    // The length must touch the note: in "C 4" the 4 is read as a command of its own and fails.
    if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      if (!Number(len) || len < 1 || len > 64) {
        // Puts the error position at the number rather than after it.
        pos_ = before;
        return Fail(t, "note length outside 1..64");
      }
    }
    Emit(t, Pitch(semi), len, Dots());
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int tempo_ = 120;
  int length_ = 4;
  int octave_ = 4;
  double fill_ = 7.0 / 8.0;
};

}  // namespace

Tune ParseTune(std::string_view mml) { return Parser(mml).Run(); }

void SetSoundObserver(SoundObserver* o) { g_observer = o; }
void SetAudioOut(AudioOut* a) { g_audio = a; }

void SetSoundEnabled(bool on) {
  // Emptying the queue also ends a WaitMusicDone in progress, since its count drops to 0.
  if (!on && g_enabled) {
    g_head = g_count = 0;
    g_lastEnd = 0;
    if (g_audio != nullptr) g_audio->Silence();
  }
  g_enabled = on;
}

bool SoundEnabled() { return g_enabled; }

void Tone(double hz, double ticks) {
  if (g_observer != nullptr) g_observer->OnSound(SoundRequest{false, hz, ticks, {}, Elapsed()});
  // The observer has heard of the request by now, even when nothing gets queued.
  if (ticks <= 0 || !g_enabled) return;
  Enqueue(Note{hz, ticks / kTicksPerSecond, 0});
}

void Beep(double hz, double ticks, double silenceTicks, Wait wait) {
  Tone(hz, ticks);
  Tone(0, silenceTicks);
  if (wait == Wait::kNow) WaitMusicDone();
}

void PlayTune(std::string_view mml) {
  if (g_observer != nullptr) g_observer->OnSound(SoundRequest{true, 0, 0, std::string(mml), Elapsed()});
  Tune t = ParseTune(mml);
  // Set on each call, so a good tune clears the error of the one before.
  g_tuneError = t.error;
  if (!g_enabled) return;
  for (const Note& n : t.notes) Enqueue(n);
  // Waits for the whole queue, including notes left from earlier calls.
  if (!t.background) WaitMusicDone();
}

int NotesQueued() {
  Drain(Elapsed());
  return g_count;
}

void WaitMusicDone() {
  while (NotesQueued() > 0) Idle();
}

const std::string& LastTuneError() { return g_tuneError; }

// The observer and the audio output stay set, and the output is not silenced.
void ResetSoundState() {
  g_head = g_count = 0;
  g_lastEnd = 0;
  g_tuneError.clear();
  g_enabled = true;
}

}  // namespace plat
