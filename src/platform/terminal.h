// The real console: the screen model drawn with ncursesw, keys and mouse
// reports read from the terminal's bytes. Only one may exist at a time; it
// gives the terminal back on every way out, signals included.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/keydecode.h"
#include "platform/platform.h"

namespace plat {

// Time spent bringing the terminal up to date, so the share of a search spent
// flushing can be shown.
struct TermStats {
  double presentSeconds = 0;  // inside Present, drawing and writing
  long presents = 0;          // frames actually sent
  long cellsSent = 0;         // cells that differed from what was shown
};
TermStats TerminalStats();

// The exit status of a program ended by `s` (128 + the signal number).
int ExitStatusFor(Signal s);

// Pure helpers of the terminal's drawing, kept apart so they can be tested
// without a terminal.
namespace term {

enum class Palette { kMono, kEight, kSixteen };
// What the terminal's colours allow: 16 colours with a pair per combination,
// 8 colours with bold for the bright foregrounds, or none.
Palette ChoosePalette(bool hasColours, int colours, int pairs);
// Pair 0 is the terminal's own colours, which may be anything (a light
// theme), so every colour the game shows has a pair of its own.
constexpr int kPairsEight = 64;
constexpr int kPairsSixteen = 1 + 128 + 16;  // the cells, then the margin's 16 backgrounds

// The terminal's number for PC colour 0..15 (PC 1 is blue, 4 red, 6 brown).
int CursesColour(int pc, Palette p);
// The colour pair of a PC foreground 0..15 on background 0..7.
int PairNumber(int fg, int bg, Palette p);
// The pair that paints the margin in border colour 0..15.
int MarginPair(int border, Palette p);

struct Look {
  int pair = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool dim = false;
  bool blank = false;  // draw a space: the glyph is hidden by the blink or is black
};
// How a cell with PC attribute `attr` is drawn. `colour` is false on a
// monochrome screen; `blinkHidden` is the half-second in which blinking
// foregrounds take the background colour.
Look CellLook(std::uint8_t attr, bool colour, bool blinkHidden, Palette p);

constexpr double kBlinkHalfPeriod = 0.5;
bool BlinkHiddenAt(double t);
double NextBlinkChange(double t);

// Where the 80 x 25 screen sits in a terminal of `rows` x `cols` (0-based
// top-left), and whether it fits at all.
struct Layout {
  int rows = 0, cols = 0;
  int top = 0, left = 0;
  bool fits = false;
};
Layout Centre(int rows, int cols);
// Terminal cell (column x, row y, from 1) to screen line and column, clamped
// to the 80 x 25 area; false when the cell lies outside it.
bool ToScreen(const Layout& l, int x, int y, int& line, int& col);

// Why the terminal type `termName` (TERM's value, or null) cannot run the
// game: unknown, or unable to place the cursor; empty when it can. The value
// is quoted with anything unprintable as '?'.
std::string TerminalTypeProblem(const char* termName);

}  // namespace term

// Why this process cannot have a terminal at all (standard input or output
// is not one, or TERM says nothing usable); empty when it can. Looked at
// before anything is touched; Terminal() refuses for the same reasons.
std::string TerminalProblem();

class Terminal : public Backend {
 public:
  // Takes over the terminal and installs itself as the back end. Throws
  // std::runtime_error saying why when TerminalProblem() is not empty.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void PumpInput() override;
  void WaitForInput(double seconds) override;
  bool InputMayBeWaiting() override;
  double Monotonic() override;
  double WallTimeOfDay() override;
  void Present(const Screen& s, bool urgent) override;
  void Shutdown() override;
  void SetPointerReporting(bool on) override { EnableMouse(on); }

  // Mouse reporting (clicks, drags and plain motion where the terminal has
  // it); switched off again on every way out. Feeds plat::ReportPointer.
  void EnableMouse(bool on);
  bool MouseEnabled() const { return mouseOn_; }
  // Whether the terminal description says it sends mouse reports.
  bool MouseSupported() const { return mouseSupported_; }
  bool Utf8() const { return utf8_; }
  term::Palette ColourPalette() const { return palette_; }

 private:
  struct Shown {
    std::uint8_t ch = 0;
    std::uint8_t attr = 0;
    bool hidden = false;
    bool valid = false;
  };

  void ServiceFlags();
  void Draw(const Screen& s, bool hidden);
  void DrawMargin(const Screen& s);
  void DrawTooSmall();
  void Drain();
  void NewSize();

  bool running_ = false;
  bool utf8_ = false;
  bool mouseOn_ = false;
  bool mouseSupported_ = false;
  bool inputDead_ = false;
  bool inputReady_ = false;
  bool full_ = true;
  term::Palette palette_ = term::Palette::kMono;
  term::Layout layout_;
  KeyDecoder decoder_;
  double start_ = 0;
  double lastPresent_ = -1;
  double lastCheck_ = -1;
  std::uint64_t shownVersion_ = 0;
  int shownBorder_ = -1;
  bool shownColour_ = true;
  bool shownHidden_ = false;
  int blinkCells_ = 0;
  Shown shown_[26][81];
};

}  // namespace plat
