// Ways out of the program that unwind to main instead of exiting in place, so
// the terminal is always given back.
#pragma once

#include <stdexcept>

// Ends the program normally from deep inside a flow (a confirmed quit).
struct ProgramEnd {
  int status = 0;
};

// An internal consistency failure that correct operation never reaches.
struct FatalStop : std::runtime_error {
  FatalStop() : std::runtime_error("STOP") {}
};

// Shows "STOP" and unwinds; main restores the terminal and exits non-zero.
[[noreturn]] void Stop();
