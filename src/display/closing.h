// The screen shown as the program ends.
#pragma once

// How long the notice stands when no key is pressed.
constexpr double kClosingSeconds = 2.5;

// Shows the closing notice (with the licence) in colour or monochrome, plays a
// short tune in the background when sound is on, and returns after
// kClosingSeconds or at the first key; it does not wait at all once a stop
// request from outside (plat::PendingSignal) is pending.
void ShowClosingScreen(bool colour, bool sound);
