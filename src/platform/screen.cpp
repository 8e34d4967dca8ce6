/*
 * Draws into the one shared Screen. Writes go to the cursor in the current colours and move it on,
 * while PutCell and the readers take a position and leave the cursor alone. Changes to cells or
 * border raise the version; moving the cursor or choosing colours does not.
 */
#include "platform/screen.h"

#include <algorithm>

namespace plat {

namespace detail {
Screen theScreen;
}

namespace {
Screen& g_screen = detail::theScreen;
char g_lineText[kCols + 1];

bool Valid(int line, int col) { return line >= 1 && line <= kLines && col >= 1 && col <= kCols; }
}  // namespace

void SetTextMode(bool colour) {
  g_screen.colour = colour;
  // Set before ClearScreen, which fills the cells with these colours.
  g_screen.fg = 7;
  g_screen.bg = 0;
  ClearScreen();
}

bool ColourMode() { return g_screen.colour; }

void SetBorder(int colour) {
  g_screen.border = colour & 15;
  ++g_screen.version;
}

int Border() { return g_screen.border; }

void ClearScreen() {
  const std::uint8_t a = MakeAttr(g_screen.fg, g_screen.bg);
  for (int l = 1; l <= kLines; ++l)
    for (int c = 1; c <= kCols; ++c) g_screen.cell[l][c] = Cell{' ', a};
  g_screen.line = 1;
  g_screen.col = 1;
  ++g_screen.version;
}

void Locate(int line, int col) {
  // Out-of-range positions are pulled to the edge: (30, 0) becomes (25, 1).
  g_screen.line = std::clamp(line, 1, kLines);
  g_screen.col = std::clamp(col, 1, kCols);
}

int CursorLine() { return g_screen.line; }
int CursorCol() { return g_screen.col; }

void SetColour(int fg, int bg) {
  // Five bits, since 16 means blink: 23 on 1 later becomes attribute 0x97.
  g_screen.fg = fg & 31;
  g_screen.bg = bg & 7;
}

int Foreground() { return g_screen.fg; }
int Background() { return g_screen.bg; }

void WriteChar(std::uint8_t ch) {
  Cell& c = g_screen.cell[g_screen.line][g_screen.col];
  const Cell next{ch, MakeAttr(g_screen.fg, g_screen.bg)};
  // Rewriting the same cell leaves the version alone, so it causes no flush; the cursor still
  // advances.
  if (!(c == next)) {
    c = next;
    ++g_screen.version;
  }
  if (g_screen.col < kCols) {
    ++g_screen.col;
  } else {
    g_screen.col = 1;
    if (g_screen.line < kLines) ++g_screen.line;
  }
}

void Write(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<std::uint8_t>(ch));
}

std::uint8_t ReadChar(int line, int col) { return Valid(line, col) ? g_screen.cell[line][col].ch : 0; }
std::uint8_t ReadAttr(int line, int col) { return Valid(line, col) ? g_screen.cell[line][col].attr : 0; }

void PutCell(int line, int col, std::uint8_t ch, std::uint8_t attr) {
  if (!Valid(line, col)) return;
  g_screen.cell[line][col] = Cell{ch, attr};
  // Raised even when the cell already held this value, unlike in WriteChar.
  ++g_screen.version;
}

// The view points into one static buffer that the next call overwrites; copy the text to keep it.
// A line out of range gives an empty view.
std::string_view LineText(int line) {
  if (line < 1 || line > kLines) return {};
  for (int c = 1; c <= kCols; ++c) g_lineText[c - 1] = static_cast<char>(g_screen.cell[line][c].ch);
  g_lineText[kCols] = 0;
  return std::string_view(g_lineText, kCols);
}

}  // namespace plat
