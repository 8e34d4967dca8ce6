#include "platform/keydecode.h"

#include <cstdlib>

#include "platform/keys.h"
#include "platform/pointer.h"

namespace plat {

int StandInFor(std::uint8_t letter) {
  switch (letter) {
    case 'q':
    case 'Q':
      return key::F(1);
    case 'c':
    case 'C':
      return key::F(10);
    default:
      return 0;
  }
}

double EscDelayFrom(const char* envValue) {
  if (envValue == nullptr || *envValue == 0) return kDefaultEscDelay;
  char* end = nullptr;
  const long ms = std::strtol(envValue, &end, 10);
  if (*end != 0 || ms < 0) return kDefaultEscDelay;
  return static_cast<double>(ms < 60000 ? ms : 60000) / 1000.0;
}

void KeyDecoder::Feed(const std::uint8_t* bytes, std::size_t n, double now) {
  for (std::size_t i = 0; i < n; ++i) {
    // A gap longer than the delay ends whatever prefix was pending: an Esc
    // typed on its own, then a separate key.
    if (state_ != kGround && now - since_ > escDelay_) Tick(now);
    Byte(bytes[i]);
    if (state_ != kGround) since_ = now;
  }
}

void KeyDecoder::Tick(double now) {
  if (state_ == kGround || now < since_ + escDelay_) return;
  if (state_ == kEsc) Key(key::kEsc);
  // Anything else left unfinished is a sequence we could not use: dropped.
  state_ = kGround;
}

bool KeyDecoder::Next(InputEvent& out) {
  if (count_ == 0) return false;
  out = queue_[head_];
  head_ = (head_ + 1) % kQueue;
  --count_;
  return true;
}

void KeyDecoder::Emit(const InputEvent& e) {
  if (count_ == kQueue) return;
  queue_[(head_ + count_) % kQueue] = e;
  ++count_;
}

void KeyDecoder::Key(int code) {
  InputEvent e;
  e.key = code;
  Emit(e);
}

void KeyDecoder::Ground(std::uint8_t b) {
  if (b == 27) {
    state_ = kEsc;
  } else if (b == 13 || b == 10) {
    Key(key::kEnter);
  } else if (b == 8 || b == 127) {
    Key(key::kBackspace);
  } else if (b >= 1 && b < 127) {
    Key(b);  // printable ASCII and the Ctrl letters (Ctrl-K among them)
  } else if (b >= 0xC2 && b <= 0xF4) {
    // The lead byte of a UTF-8 character: the game has no use for it, so it
    // and its continuation bytes are skipped.
    utf8Left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    state_ = kUtf8;
  }
  // NUL, stray continuation bytes and invalid leads are dropped.
}

void KeyDecoder::Byte(std::uint8_t b) {
  switch (state_) {
    case kGround:
      Ground(b);
      return;

    case kEsc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? kCsi : kSs3;
        marker_ = 0;
        nParams_ = 0;
        paramOpen_ = false;
        junk_ = false;
      } else if (b == 27) {
        Key(key::kEsc);  // Esc pressed twice: the first is a key, the second waits
      } else if (const int standIn = StandInFor(b); standIn != 0) {
        InputEvent e;
        e.key = standIn;
        e.letter = b;
        Emit(e);
        state_ = kGround;
      } else if (b >= 0x80) {
        state_ = kGround;
        Ground(b);
      } else {
        // Esc and a key typed quickly (tmux joins them into Alt and the key):
        // both were typed, both count.
        Key(key::kEsc);
        state_ = kGround;
        Ground(b);
      }
      return;

    case kCsi:
    case kSs3:
      if (b >= '0' && b <= '9') {
        if (!paramOpen_) {
          if (nParams_ < kMaxParams) {
            param_[nParams_++] = 0;
          } else {
            junk_ = true;
          }
          paramOpen_ = true;
        }
        int& p = param_[nParams_ - 1];
        if (p < 100000) p = p * 10 + (b - '0');
      } else if (b == ';' || b == ':') {
        if (!paramOpen_) {
          if (nParams_ < kMaxParams) {
            param_[nParams_++] = 0;
          } else {
            junk_ = true;
          }
        }
        paramOpen_ = false;
      } else if (b >= '<' && b <= '?') {
        if (state_ == kCsi && nParams_ == 0 && marker_ == 0 && !junk_) {
          marker_ = static_cast<char>(b);
        } else {
          junk_ = true;
        }
      } else if (b == '[' && state_ == kCsi && nParams_ == 0 && marker_ == 0 && !junk_) {
        state_ = kLinuxF;  // the Linux console's ESC [ [ A .. E
      } else if (b == '$' && state_ == kCsi) {
        CsiFinal(b);  // rxvt ends shifted keys with '$'
      } else if (b >= 0x20 && b <= 0x2F) {
        junk_ = true;  // intermediate bytes: nothing we know
      } else if (b >= 0x40 && b <= 0x7E) {
        const State was = state_;
        state_ = kGround;
        if (!junk_) {
          if (was == kCsi) {
            CsiFinal(b);
          } else {
            Ss3Final(b);
          }
        }
      } else if (b == 27) {
        state_ = kEsc;  // a broken sequence followed by a new one
      } else {
        state_ = kGround;  // a control byte cuts the sequence short; it counts on its own
        Ground(b);
      }
      return;

    case kLinuxF:
      state_ = kGround;
      if (b >= 'A' && b <= 'E') {
        Key(key::F(b - 'A' + 1));
      } else if (b < 0x20 || b >= 0x7F) {
        Ground(b);
      }
      return;

    case kX10:
      x10_[x10n_++] = b;
      if (x10n_ == 3) {
        state_ = kGround;
        Mouse(x10_[0] - 32, x10_[1] - 32, x10_[2] - 32, false);
      }
      return;

    case kUtf8:
      if ((b & 0xC0) == 0x80) {
        if (--utf8Left_ == 0) state_ = kGround;
      } else {
        state_ = kGround;
        Ground(b);
      }
      return;
  }
}

void KeyDecoder::CsiFinal(std::uint8_t final) {
  state_ = kGround;
  const int p0 = nParams_ > 0 ? param_[0] : 0;
  if (marker_ == '<') {
    if ((final == 'M' || final == 'm') && nParams_ == 3) Mouse(param_[0], param_[1], param_[2], final == 'm');
    return;
  }
  if (marker_ != 0) return;
  switch (final) {
    case 'A':
      Key(key::kUp);
      return;
    case 'B':
      Key(key::kDown);
      return;
    case 'C':
      Key(key::kRight);
      return;
    case 'D':
      Key(key::kLeft);
      return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      Key(key::F(final - 'P' + 1));  // xterm's F1..F4 with modifiers: ESC [ 1;2P
      return;
    case '~':
    case '^':
    case '@':
    case '$':
      // VT220 numbers; rxvt marks Ctrl and Shift with the final byte.
      if (p0 >= 11 && p0 <= 15) Key(key::F(p0 - 10));
      if (p0 >= 17 && p0 <= 21) Key(key::F(p0 - 11));
      switch (p0) {
        case 1:
        case 7:  // rxvt
          return Key(key::kHome);
        case 2:
          return Key(key::kInsert);
        case 3:
          return Key(key::kDelete);
        case 4:
        case 8:  // rxvt
          return Key(key::kEnd);
        case 5:
          return Key(key::kPageUp);
        case 6:
          return Key(key::kPageDown);
        case 23:
          return Key(key::kFunction11);
        case 24:
          return Key(key::kFunction12);
        default:
          return;
      }
    case 'H':
      return Key(key::kHome);
    case 'F':
      return Key(key::kEnd);
    case 'Z':
      return Key(key::kShiftTab);
    case 'M':
      if (nParams_ == 0) {
        state_ = kX10;  // three raw bytes follow
        x10n_ = 0;
      } else if (nParams_ == 3) {
        Mouse(param_[0] - 32, param_[1], param_[2], false);  // urxvt's decimal form
      }
      return;
    default:
      return;  // focus reports and the like: not keys
  }
}

void KeyDecoder::Ss3Final(std::uint8_t final) {
  if (final >= 'P' && final <= 'S') {
    Key(key::F(final - 'P' + 1));
  } else if (final == 'A') {
    Key(key::kUp);
  } else if (final == 'B') {
    Key(key::kDown);
  } else if (final == 'C') {
    Key(key::kRight);
  } else if (final == 'D') {
    Key(key::kLeft);
  } else if (final == 'H') {
    Key(key::kHome);
  } else if (final == 'F') {
    Key(key::kEnd);
  } else if (final == 'M') {
    Key(key::kEnter);
  } else if (final >= 'p' && final <= 'y') {
    Key('0' + (final - 'p'));  // the keypad in application mode
  }
}

void KeyDecoder::Mouse(int code, int x, int y, bool release) {
  if (x < 1 || y < 1 || code < 0) return;  // off the coordinate range of X10
  if (code & (64 | 128)) return;           // wheel and extra buttons
  static constexpr int kBit[4] = {kButtonLeft, kButtonMiddle, kButtonRight, 0};
  const int bit = kBit[code & 3];
  InputEvent e;
  e.kind = InputEvent::kPointer;
  e.x = x;
  e.y = y;
  if (code & 32) {
    if (bit == 0) buttons_ = 0;  // moving with nothing held
    e.motion = true;
  } else if (release) {
    buttons_ &= ~bit;
  } else if (bit == 0) {
    buttons_ = 0;  // X10 release: does not say which button
  } else {
    buttons_ |= bit;
    e.press = true;
  }
  e.buttons = buttons_;
  Emit(e);
}

}  // namespace plat
