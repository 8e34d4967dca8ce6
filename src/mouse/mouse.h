// The pointing device as the game uses it: show and hide the pointer, poll the
// buttons and the text cell under the pointer, and turn a click on a
// question's Y, N or digit into an answer. Without a pointer every routine does
// nothing and the buttons read as up, so input falls back to the keyboard.
#pragma once

#include <cstdint>

extern bool mousePresent;
extern std::int16_t mouseButtons;  // bits of the last poll: 1 left, 2 right, 4 middle
extern std::int16_t mouseCol;      // 1..80 at the last poll
extern std::int16_t mouseRow;      // 1..25 at the last poll

// Where the terminal reports movement, the pointer is drawn as the PC's text
// pointer was: the cell's own character, so a piece under it stays readable,
// with its colours inverted (blink and brightness off). It is drawn into the
// screen and taken off again without a trace.
constexpr std::uint8_t PointerAttr(std::uint8_t under) {
  return static_cast<std::uint8_t>((under & 0x77) ^ 0x77);
}

// Once at start-up: asks for pointer reports and notes whether a pointer is
// there, unless mouseDisabled (then the device is never touched).
void MouseStart();
void MouseShow();
void MouseHide();
bool MouseShown();
// Refreshes mouseButtons, mouseCol and mouseRow. A button pressed and released
// since the last poll reads as down once, so a quick click is not lost. At
// debug levels 1 and 2 the three numbers are written on line 23.
void MousePoll();
// Waits (a polling point) until no button is down, so a click is taken once,
// on release.
void MouseWaitRelease();

// After a question ending in "(Y/N)? " whose cursor stood at (line, col): a
// click on its Y makes the answer 'Y', on its N 'N'; anything else leaves it.
void YesNoClick(char& answer, int line, int col);
// A click on a digit of a numbered question written on `line` before `col`:
// when the character shown there lies between the texts of lo and hi, it
// becomes the result; otherwise the result is left as it is.
void MousePickDigit(char& result, int line, int col, int lo, int hi);

void ResetMouseState();
