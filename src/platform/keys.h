// Key codes delivered by the keyboard services. Printable characters are their
// ASCII codes; the fourteen event keys are 256 + their event number, so that
// F1..F10 are 257..266 and the cursor keys 267..270 (up, left, right, down).
#pragma once

namespace key {

constexpr int kNone = 0;
constexpr int kCtrlK = 11;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;

// The fourteen event keys by event number, in their documented order. The
// number (not the key's code) is what the event services enable, disable and
// dispatch on; kNoEvent names none.
enum Event : int {
  kNoEvent = 0,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kCursorUp,
  kCursorLeft,
  kCursorRight,
  kCursorDown,
};

constexpr int kEventBase = 256;
constexpr int kEventKeys = kCursorDown;
constexpr int CodeOf(Event e) { return kEventBase + e; }
constexpr int F(int n) { return kEventBase + n; }  // F(1)..F(10)
constexpr int kUp = CodeOf(kCursorUp);
constexpr int kLeft = CodeOf(kCursorLeft);
constexpr int kRight = CodeOf(kCursorRight);
constexpr int kDown = CodeOf(kCursorDown);

constexpr bool IsEventKey(int code) { return code > kEventBase && code <= kEventBase + kEventKeys; }
constexpr int EventNumber(int code) { return code - kEventBase; }

// The codes of keys that are no events and have no meaning of their own:
// they count where any key will do (the title, the instructions, the quit
// question, the next-game wait).
constexpr int kPageUp = kEventBase + 21;
constexpr int kPageDown = kEventBase + 22;
constexpr int kHome = kEventBase + 23;
constexpr int kEnd = kEventBase + 24;
constexpr int kInsert = kEventBase + 25;
constexpr int kDelete = kEventBase + 26;
constexpr int kFunction11 = kEventBase + 27;
constexpr int kFunction12 = kEventBase + 28;
constexpr int kShiftTab = kEventBase + 29;
constexpr bool IsKeyWithoutMeaning(int code) { return code >= kPageUp && code <= kShiftTab; }

}  // namespace key
