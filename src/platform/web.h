// The browser's console: the game runs in a worker of the page, publishes the
// screen model into memory the page shares, and reads keys, clicks and the
// closing of the tab from it; its tones go to the page's WebAudio, and the
// page keeps the game's files in the browser's storage when told they
// changed. Built only for the web (make web); the page's side is web/page.js.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/sound.h"

namespace plat {

class Web : public Backend, public AudioOut {
 public:
  // Installs itself as the back end and the note queue's audio output, and
  // tells the page that the game runs.
  Web();
  ~Web() override;
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  void PumpInput() override;
  void WaitForInput(double seconds) override;
  bool InputMayBeWaiting() override;
  double Monotonic() override;
  double WallTimeOfDay() override;
  void Present(const Screen& s, bool urgent) override;
  void SetPointerReporting(bool on) override;

  void Play(double start, const Note& n) override;
  void Silence() override;

 private:
  std::int32_t taken_ = 0;  // input events read so far
  bool pointerOn_ = false;
  bool closingSeen_ = false;
  double start_ = 0;
  double lastPresent_ = -1;
  std::uint64_t shownVersion_ = 0;
  bool shownOnce_ = false;
};

// The program's state as the page sees it.
enum class WebRun : std::int32_t { kStarting = 0, kRunning = 1, kEnded = 2 };
// Tells the page the program has ended with `status` (the game's exit status,
// or the engine commands').
void WebProgramEnded(int status);
// A file of the game's changed: the page copies the game's folder into the
// browser's storage.
void WebFilesChanged();

// One event the page writes for the game, four words each.
enum class WebEvent : std::int32_t {
  kKey = 1,      // a = key code
  kAlt = 2,      // a = the letter typed with Alt
  kPointer = 3,  // a = line, b = column (1-based), c = buttons (kButton* bits)
};

}  // namespace plat

// Where the parts of the shared block lie, for the page (web/page.js reads
// this table once, by the indexes of WebLayoutEntry).
extern "C" const std::int32_t* VelkrisWebLayout();

// The table's entries: byte addresses in the program's memory, and sizes.
enum WebLayoutEntry {
  kLayoutEntries,     // how many entries the table has
  kLayoutInputCount,  // int32: events written by the page (it notifies here)
  kLayoutEvents,      // int32[ring][4]: the events
  kLayoutRing,        // the ring's length in events
  kLayoutClosing,     // int32: the page sets 1 when the tab closes
  kLayoutScreenSeq,   // int32: odd while the screen is being published
  kLayoutGlyphs,      // uint32[25][80]: each cell's character (Unicode)
  kLayoutLooks,       // uint32[25][80]: fg | bg << 4 | blink << 8 | underline << 9
  kLayoutBorder,      // int32: the margin's colour (0..15)
  kLayoutRunState,    // int32: WebRun
  kLayoutStatus,      // int32: the exit status once ended
  kLayoutFiles,       // int32: bumped whenever a file of the game changed
  kLayoutPointerOn,   // int32: the game listens to the pointer
  kLayoutCount
};
