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

constexpr int kEventBase = 256;
constexpr int kEventKeys = 14;
constexpr int F(int n) { return kEventBase + n; }  // F(1)..F(10)
constexpr int kUp = kEventBase + 11;
constexpr int kLeft = kEventBase + 12;
constexpr int kRight = kEventBase + 13;
constexpr int kDown = kEventBase + 14;

constexpr bool IsEventKey(int code) { return code > kEventBase && code <= kEventBase + kEventKeys; }
constexpr int EventNumber(int code) { return code - kEventBase; }

// Keys with no meaning of their own: they count where any key will do (the
// title, the instructions, the quit question, the next-game wait).
constexpr int kPageUp = kEventBase + 21;
constexpr int kPageDown = kEventBase + 22;
constexpr int kHome = kEventBase + 23;
constexpr int kEnd = kEventBase + 24;
constexpr int kInsert = kEventBase + 25;
constexpr int kDelete = kEventBase + 26;
constexpr int kF11 = kEventBase + 27;
constexpr int kF12 = kEventBase + 28;

}  // namespace key
