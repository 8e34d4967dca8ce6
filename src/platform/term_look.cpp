// The terminal's drawing rules that need no terminal: colours, the monochrome
// attributes, the blink clock and where the screen sits in a larger window.
#include <algorithm>
#include <cmath>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace plat::term {

namespace {
// PC order (black, blue, green, cyan, red, magenta, brown, grey) in the
// terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

Palette ChoosePalette(bool hasColours, int colours, int pairs) {
  if (!hasColours) return Palette::kMono;
  if (colours >= 16 && pairs >= kPairsSixteen) return Palette::kSixteen;
  if (colours >= 8 && pairs >= kPairsEight) return Palette::kEight;
  return Palette::kMono;
}

int CursesColour(int pc, Palette p) {
  const int base = kPcToAnsi[pc & 7];
  return (p == Palette::kSixteen && (pc & 8)) ? base + 8 : base;
}

int PairNumber(int fg, int bg, Palette p) {
  if (p == Palette::kSixteen) return 1 + (bg & 7) * 16 + (fg & 15);
  // Eight colours usually come with 64 pairs, so black on black takes pair
  // 0 (the terminal's own colours) and CellLook never asks for it.
  if (p == Palette::kEight) return (bg & 7) * 8 + (fg & 7);
  return 0;
}

int MarginPair(int border, Palette p) {
  if (p == Palette::kSixteen) return 1 + 128 + (border & 15);
  return PairNumber(7, border & 7, p);
}

Look CellLook(std::uint8_t attr, bool colour, bool blinkHidden, Palette p) {
  const int fg = attr & 15;
  const int bg = AttrBackground(attr);
  const bool hide = blinkHidden && (attr & 0x80);
  Look look;
  if (colour && p != Palette::kMono) {
    look.pair = PairNumber(fg, bg, p);
    look.bold = p == Palette::kEight && fg >= 8;
    look.blank = hide;
    if (p == Palette::kEight && bg == 0 && (fg & 7) == 0) {
      // Black on black has no pair of its own here: dark grey is drawn dim.
      look.pair = PairNumber(7, 0, p);
      look.bold = false;
      look.dim = fg == 8;
      look.blank = hide || fg == 0;
    }
    return look;
  }
  // Monochrome, as the PC's mono adapter drew attributes: background 7 is
  // reverse video, foreground 1 underlined, 8-15 bright, 0 black. On a
  // colour terminal the two tones are still grey and black.
  look.pair = PairNumber(7, 0, p);
  look.reverse = bg == 7;
  look.bold = fg >= 8;
  look.underline = (fg & 7) == 1 && !hide;
  look.blank = hide || (fg == 0 && !look.reverse);
  return look;
}

bool BlinkHiddenAt(double t) { return static_cast<long long>(std::floor(t / kBlinkHalfPeriod)) % 2 != 0; }

double NextBlinkChange(double t) { return (std::floor(t / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod; }

Layout Centre(int rows, int cols) {
  Layout l;
  l.rows = rows;
  l.cols = cols;
  l.fits = rows >= kLines && cols >= kCols;
  l.top = l.fits ? (rows - kLines) / 2 : 0;
  l.left = l.fits ? (cols - kCols) / 2 : 0;
  return l;
}

bool ToScreen(const Layout& l, int x, int y, int& line, int& col) {
  const int rawLine = y - l.top;
  const int rawCol = x - l.left;
  line = std::clamp(rawLine, 1, kLines);
  col = std::clamp(rawCol, 1, kCols);
  return l.fits && rawLine == line && rawCol == col;
}

}  // namespace plat::term
