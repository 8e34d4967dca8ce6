// The pointing device as the game sees it: the latest report of the pointer's
// text cell and buttons. Back ends (and tests) feed it; the mouse room reads it.
#pragma once

namespace plat {

constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;
constexpr int kButtonMiddle = 4;

struct PointerState {
  int line = 1;               // 1..25 on the 80 x 25 screen
  int col = 1;                // 1..80
  int buttons = 0;            // kButton* bits held now
  bool tracksMotion = false;  // the terminal reports movement, not only clicks
  bool reported = false;      // a report has come, so line and col are real
};

// Whether a pointer can be had at all (the terminal reports mouse events).
void SetPointerAvailable(bool available);
bool PointerAvailable();
// A report from the device: position (already on the 80 x 25 screen) and the
// buttons held.
void ReportPointer(int line, int col, int buttons);
void SetPointerTracksMotion(bool on);
PointerState Pointer();
// What happened since the last look: the buttons pressed, also those released
// again since (a click that came and went between two looks would otherwise
// be lost), and where the buttons were last all let go, which is where a click
// lands even when the pointer has moved on since.
struct PointerClicks {
  int pressed = 0;        // kButton* bits
  bool released = false;  // all buttons went up since the last look
  int line = 1, col = 1;  // where they did
};
// Places that stand for a key (the panel's legends): given the cell where the
// buttons were let go, the code of the key that click types, or 0 for none.
// The key then goes the way a typed one goes, at the same moment: an event key
// is handled when enabled and dropped when not. Without one, no click types.
using ClickKey = int (*)(int line, int col);
void SetClickKey(ClickKey key);

// Presses older than `maxAge` seconds are dropped: nobody was listening.
PointerClicks TakePointerClicks(double maxAge);
void ResetPointerState();
// Asks the back end to start or stop pointer reports.
void SetPointerReporting(bool on);

}  // namespace plat
