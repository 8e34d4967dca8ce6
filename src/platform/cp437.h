// Code page 437 as the PC drew it. Codes 1-31 and 127 are glyphs here (smileys,
// arrows, card suits), never control characters, so nothing on the screen can
// send a control sequence to the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct Screen;

// The glyph of a code as a Unicode scalar value; 0 and 255 are blanks.
char32_t Cp437ToUnicode(std::uint8_t code);
// A printable ASCII character (32..126) that looks like the glyph, for
// terminals whose locale cannot show Unicode.
char Cp437ToAscii(std::uint8_t code);
// The code whose glyph is `c`; ASCII (controls included) is its own code, a
// character the PC could not show is '?'.
std::uint8_t UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of `c` to `out` (at most 4 bytes); returns the count.
int EncodeUtf8(char32_t c, char* out);

// One screen line (1..25) as UTF-8 text, trailing blanks kept.
std::string ScreenLineUtf8(const Screen& s, int line);
// The whole screen as 25 UTF-8 lines, each ended by '\n'.
std::string ScreenTextUtf8(const Screen& s);

}  // namespace plat
