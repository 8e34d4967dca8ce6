// The 80 x 25 text screen as the PC had it: code page 437 characters with an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink), a cursor and
// the current colours. Everything the game draws goes here; back ends only
// ever read it.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

constexpr int kLines = 25;
constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  Cell cell[kLines + 1][kCols + 1];  // 1-based; row 0 and column 0 unused
  int line = 1;
  int col = 1;
  int fg = 7;  // 0..15, +16 to blink
  int bg = 0;  // 0..7
  int border = 0;
  bool colour = true;
  std::uint64_t version = 0;  // bumped by every change, so flushes can skip
};

namespace detail {
extern Screen theScreen;  // reached through TheScreen
}
// Inline, since the search's readout reaches it at every leaf.
inline Screen& TheScreen() { return detail::theScreen; }

// Attribute byte for a foreground 0..31 (16 and up blink) and background 0..7.
constexpr std::uint8_t MakeAttr(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 0x80 : 0));
}
constexpr int AttrForeground(std::uint8_t a) { return (a & 15) | ((a & 0x80) ? 16 : 0); }
constexpr int AttrBackground(std::uint8_t a) { return (a >> 4) & 7; }

void SetTextMode(bool colour);  // clears to 7 on 0, cursor home
bool ColourMode();
void SetBorder(int colour);
int Border();
void ClearScreen();  // in the current colours; cursor home
void Locate(int line, int col);
int CursorLine();
int CursorCol();
void SetColour(int fg, int bg);
int Foreground();
int Background();
// Writes CP437 bytes at the cursor in the current colours. Column 80 wraps to
// column 1 of the next line; on line 25 the cursor goes to (25, 1). Nothing
// ever scrolls.
void Write(std::string_view text);
void WriteChar(std::uint8_t ch);
// Changes with every cell written: a readout that kept the version after its
// own write knows whether anything else has drawn since.
inline std::uint64_t ScreenVersion() { return TheScreen().version; }
// Locate, SetColour and Write in one, for a field written over and over
// (the EVALS readout, at every leaf of a search, hence inline): where the
// text ends before the line's last column, only the cells that differ are
// written. Returns the screen's version after it.
inline std::uint64_t WriteField(int line, int col, std::string_view text, int fg, int bg) {
  const int n = static_cast<int>(text.size());
  if (line < 1 || line > kLines || col < 1 || col + n > kCols) {
    // Off the screen, or reaching its last column: placed and wrapped as
    // Locate and Write have it.
    Locate(line, col);
    SetColour(fg, bg);
    Write(text);
    return ScreenVersion();
  }
  Screen& s = TheScreen();
  s.fg = fg & 31;  // as SetColour has it
  s.bg = bg & 7;
  const std::uint8_t a = MakeAttr(s.fg, s.bg);
  Cell* cell = &s.cell[line][col];
  for (char ch : text) {
    const Cell next{static_cast<std::uint8_t>(ch), a};
    if (!(*cell == next)) {
      *cell = next;
      ++s.version;
    }
    ++cell;
  }
  s.line = line;
  s.col = col + n;
  return s.version;
}
std::uint8_t ReadChar(int line, int col);
std::uint8_t ReadAttr(int line, int col);
// Puts a cell back exactly (used when restoring a saved rectangle).
void PutCell(int line, int col, std::uint8_t ch, std::uint8_t attr);

// One screen line as text (CP437 bytes), for tests and the screen picture.
std::string_view LineText(int line);

}  // namespace plat
