// Turns the bytes a terminal sends into the game's key codes and mouse
// reports. Pure: no I/O, no clock of its own; the caller passes the time of
// each read, so a lone Esc can be told from the start of an escape sequence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Esc delay in seconds: `envValue` is ESCDELAY (milliseconds) or null.
double EscDelayFrom(const char* envValue);
constexpr double kDefaultEscDelay = 0.025;

// The function key that Alt and `letter` stand in for (Alt-Q F1, Alt-C F10:
// the keys terminals and browsers keep for themselves), or 0. Never for a
// digit: Esc then a digit is ordinary typing.
int StandInFor(std::uint8_t letter);

struct InputEvent {
  enum Kind : std::uint8_t { kKey, kPointer };
  Kind kind = kKey;
  int key = 0;          // a code of platform/keys.h
  int letter = 0;       // key: the letter typed with Alt when it stands in for a function key
  int x = 0, y = 0;     // pointer: terminal cell, column and row from 1
  int buttons = 0;      // pointer: kButton* bits held after this report
  bool press = false;   // a button went down in this report
  bool motion = false;  // the pointer moved (no button change)
};

class KeyDecoder {
 public:
  explicit KeyDecoder(double escDelay = kDefaultEscDelay) : escDelay_(escDelay) {}

  // Bytes read at time `now` (seconds, any monotonic origin).
  void Feed(const std::uint8_t* bytes, std::size_t n, double now);
  // No bytes came up to `now`: a pending Esc whose delay is over is a lone Esc,
  // an unfinished sequence is dropped.
  void Tick(double now);
  // When Tick must be called to settle a pending prefix; negative when none.
  double Deadline() const { return state_ == kGround ? -1 : since_ + escDelay_; }
  bool Pending() const { return state_ != kGround; }

  // Decoded events in order; false when none is left. Events beyond the
  // queue's room are dropped (a person cannot type that fast).
  bool Next(InputEvent& out);
  int Buttons() const { return buttons_; }

 private:
  enum State : std::uint8_t { kGround, kEsc, kCsi, kSs3, kLinuxF, kX10, kUtf8 };
  static constexpr int kMaxParams = 16;
  static constexpr int kQueue = 256;

  void Byte(std::uint8_t b);
  void Ground(std::uint8_t b);
  void CsiFinal(std::uint8_t final);
  void Ss3Final(std::uint8_t final);
  void Mouse(int code, int x, int y, bool release);
  void Key(int code);
  void Emit(const InputEvent& e);

  double escDelay_;
  State state_ = kGround;
  double since_ = 0;  // time the pending prefix began
  // CSI: the private marker ('<', '?', ...) and numeric parameters.
  char marker_ = 0;
  int param_[kMaxParams] = {};
  int nParams_ = 0;
  bool paramOpen_ = false;
  bool junk_ = false;
  std::uint8_t x10_[3] = {};
  int x10n_ = 0;
  int utf8Left_ = 0;
  int buttons_ = 0;
  InputEvent queue_[kQueue];
  int head_ = 0, count_ = 0;
};

}  // namespace plat
