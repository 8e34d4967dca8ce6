// The speaker: tones and music-macro tunes on one note queue. The queue keeps
// its own times, so "wait until the music queue is empty" means the same with
// real audio, with the silent back end and on the headless clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Note {
  double hz = 0;       // 0 is a rest
  double sound = 0;    // seconds sounding
  double silence = 0;  // seconds of silence after it (articulation)
};

// A tune decoded. `error` is empty when the whole text was valid; otherwise it
// names the fault and `notes` holds only what came before it.
struct Tune {
  bool background = false;
  std::vector<Note> notes;
  std::string error;
};
Tune ParseTune(std::string_view mml);

struct SoundRequest {
  bool tune = false;
  double hz = 0;
  double ticks = 0;
  std::string text;
  double at = 0;  // Elapsed() when requested
};

class SoundObserver {
 public:
  virtual ~SoundObserver() = default;
  virtual void OnSound(const SoundRequest& r) = 0;
};
void SetSoundObserver(SoundObserver* o);

// Where notes are heard. Without one, notes only keep time (silent back end).
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // `start` is the Elapsed() second at which the note begins.
  virtual void Play(double start, const Note& n) = 0;
  // Everything queued is dropped: stop sounding at once.
  virtual void Silence() {}
};
void SetAudioOut(AudioOut* a);

// The platform's own guard for the game's sound switch, kept in step with
// `soundOn` by the shell. While off, tones and tunes are still logged and tunes
// still checked, but nothing is queued or heard; switching off also stops what
// is sounding and empties the queue, so a wait for the music ends at once.
void SetSoundEnabled(bool on);
bool SoundEnabled();

// A tone of `hz` (0 silence) lasting `ticks` clock ticks of 1/18.2 s.
void Tone(double hz, double ticks);
// The game's beep: a tone of `hz` for `ticks`, then `silenceTicks` of
// silence, then the wait until the note queue is empty; Wait::kLater leaves
// that wait to the caller (who draws meanwhile, or waits whether or not the
// tone sounded). Whether sound is on is the caller's to decide.
enum class Wait { kNow, kLater };
void Beep(double hz, double ticks, double silenceTicks, Wait wait = Wait::kNow);
// Queues a tune. A foreground tune (no "MB") is waited for at polling points.
void PlayTune(std::string_view mml);
// Notes queued or sounding now.
int NotesQueued();
// Polls until the queue is empty.
void WaitMusicDone();
// The fault of the last malformed tune, empty when none.
const std::string& LastTuneError();

void ResetSoundState();

}  // namespace plat
