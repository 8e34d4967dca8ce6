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
// On a silent thread it only unwinds: the thread that carries the failure on
// shows it.
[[noreturn]] void Stop();

namespace plat {
// A thread that must draw nothing (a worker, or the game's thread while it
// searches for one): Stop() shows nothing there, nor do the rules' messages.
void SetSilentThread(bool on);
bool SilentThread();

// Silent while it lives, then as before.
class SilentScope {
 public:
  SilentScope() : was_(SilentThread()) { SetSilentThread(true); }
  ~SilentScope() { SetSilentThread(was_); }
  SilentScope(const SilentScope&) = delete;
  SilentScope& operator=(const SilentScope&) = delete;

 private:
  bool was_;
};
}  // namespace plat
