/*
 * Checks the arithmetic that turns a PC-style text screen into terminal output: which palette a
 * terminal can carry, which colour pair and text attributes a cell gets, when blinking cells
 * vanish and where the 25 by 80 screen sits in a larger window. A palette picked from the
 * terminal's colour and pair counts is what the colour, pair and cell functions take as their last
 * argument. Likewise the layout computed from a window size is what pointer cells are mapped
 * through. Clock times and window sizes are passed in as plain numbers, so no test waits or opens
 * a terminal.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

using plat::term::Palette;

// The arguments are colour support, number of colours and number of pairs. Both counts have to
// suffice, and a shortage of pairs drops the choice to a smaller palette: 16 colours with 64 pairs
// still cover 8 x 8, but 8 colours with 32 pairs do not, which leaves monochrome.
TEST(TermLookTest, PaletteFollowsTheTerminalsColours) {
  EXPECT_EQ(plat::term::ChoosePalette(false, 256, 32767), Palette::kMono);
  EXPECT_EQ(plat::term::ChoosePalette(true, 256, 32767), Palette::kSixteen);
  EXPECT_EQ(plat::term::ChoosePalette(true, 16, 256), Palette::kSixteen);
  EXPECT_EQ(plat::term::ChoosePalette(true, 16, 64), Palette::kEight);  // too few pairs for 16 x 8
  EXPECT_EQ(plat::term::ChoosePalette(true, 8, 64), Palette::kEight);
  EXPECT_EQ(plat::term::ChoosePalette(true, 8, 32), Palette::kMono);
}

// The two orders differ by swapping bit 0 and bit 2, blue and red. PC 3 (binary 011) becomes 6
// (110), and PC 12 becomes 1 + 8 = 9 with sixteen colours but plain 1 with eight, where the bright
// bit has no colour of its own.
TEST(TermLookTest, PcColoursAreNotAnsiOrder) {
  // PC: black blue green cyan red magenta brown grey; curses: black red green
  // yellow blue magenta cyan white.
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    EXPECT_EQ(plat::term::CursesColour(pc, Palette::kSixteen), ansi[pc & 7] + (pc >= 8 ? 8 : 0));
    EXPECT_EQ(plat::term::CursesColour(pc, Palette::kEight), ansi[pc & 7]);
  }
}

TEST(TermLookTest, EveryColourCombinationHasItsOwnPair) {
  std::set<int> sixteen, eight;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const int p16 = plat::term::PairNumber(fg, bg, Palette::kSixteen);
      EXPECT_GE(p16, 1);
      EXPECT_LE(p16, 128);
      sixteen.insert(p16);
      const int p8 = plat::term::PairNumber(fg, bg, Palette::kEight);
      EXPECT_LT(p8, plat::term::kPairsEight);
      eight.insert(p8);
      // With 8 colours a bright foreground shares its dark twin's pair and is bold.
      EXPECT_EQ(p8, plat::term::PairNumber(fg & 7, bg, Palette::kEight));
    }
  }
  // Sizes equal to 16 x 8 and 8 x 8 prove that no two combinations share a number, beyond the
  // bright and dark twins. With the range check above, the sixteen-colour pairs fill 1 to 128
  // exactly.
  EXPECT_EQ(sixteen.size(), 128u);
  EXPECT_EQ(eight.size(), 64u);
  for (int b = 0; b < 16; ++b) {
    // Margin pairs lie above the 128 cell pairs, so setting one up cannot recolour a cell. Eight
    // colours have no extra pairs: the margin borrows the cell pair of grey on the same
    // background, so b = 9 uses 7 on 1.
    const int m = plat::term::MarginPair(b, Palette::kSixteen);
    EXPECT_GT(m, 128);
    EXPECT_LT(m, plat::term::kPairsSixteen);
    EXPECT_EQ(plat::term::MarginPair(b, Palette::kEight), plat::term::PairNumber(7, b & 7, Palette::kEight));
  }
}

TEST(TermLookTest, NoCellUsesTheTerminalsOwnColours) {
  // Pair 0 is whatever the terminal's theme is; a cell drawn with it could be
  // dark on light.
  for (int attr = 0; attr < 256; ++attr) {
    for (Palette p : {Palette::kEight, Palette::kSixteen}) {
      for (bool colour : {true, false}) {
        SCOPED_TRACE(testing::Message() << attr << (colour ? " colour" : " mono"));
        EXPECT_NE(plat::term::CellLook(static_cast<std::uint8_t>(attr), colour, false, p).pair, 0);
      }
    }
  }
  // Black on black with 8 colours: nothing, or dark grey drawn dim.
  auto look = plat::term::CellLook(plat::MakeAttr(0, 0), true, false, Palette::kEight);
  EXPECT_TRUE(look.blank);
  // Colour 8 masked to three bits is 0 and would vanish on black, so this one is drawn as grey 7
  // with the dim attribute.
  look = plat::term::CellLook(plat::MakeAttr(8, 0), true, false, Palette::kEight);
  EXPECT_FALSE(look.blank);
  EXPECT_TRUE(look.dim);
  EXPECT_EQ(look.pair, plat::term::PairNumber(7, 0, Palette::kEight));
}

TEST(TermLookTest, ColourCells) {
  const std::uint8_t yellowOnBlue = plat::MakeAttr(14, 1);
  auto look = plat::term::CellLook(yellowOnBlue, true, false, Palette::kEight);
  // Yellow 14 is 8 + 6. Eight colours draw it as colour 6 with bold supplying the brightness;
  // sixteen have a real colour 14, and bold must then stay off.
  EXPECT_EQ(look.pair, plat::term::PairNumber(6, 1, Palette::kEight));
  EXPECT_TRUE(look.bold);
  EXPECT_FALSE(look.blank);
  look = plat::term::CellLook(yellowOnBlue, true, false, Palette::kSixteen);
  EXPECT_EQ(look.pair, plat::term::PairNumber(14, 1, Palette::kSixteen));
  EXPECT_FALSE(look.bold);
  // Blinking: hidden only in the hidden half, and only blinking cells.
  const std::uint8_t blinking = plat::MakeAttr(12 + 16, 0);
  EXPECT_FALSE(plat::term::CellLook(blinking, true, false, Palette::kSixteen).blank);
  EXPECT_TRUE(plat::term::CellLook(blinking, true, true, Palette::kSixteen).blank);
  EXPECT_FALSE(plat::term::CellLook(yellowOnBlue, true, true, Palette::kSixteen).blank);
  // Adding 16 to the foreground marks blinking and must not reach the pair number: the cell keeps
  // the pair of 12 on 0 even while hidden.
  EXPECT_EQ(plat::term::CellLook(blinking, true, true, Palette::kSixteen).pair,
            plat::term::PairNumber(12, 0, Palette::kSixteen));
}

TEST(TermLookTest, MonochromeAttributes) {
  const struct {
    int fg, bg;
    bool hiddenHalf;
    bool blank, underline, bold, reverse;
  } cases[] = {
      {0, 0, false, true, false, false, false},   // black: nothing shows
      {1, 0, false, false, true, false, false},   // underlined
      {7, 0, false, false, false, false, false},  // normal
      {4, 2, false, false, false, false, false},  // hues and backgrounds other than 7: normal on black
      {9, 0, false, false, true, true, false},    // bright underlined
      {15, 0, false, false, false, true, false},  // bright
      {0, 7, false, false, false, false, true},   // reverse video
      {14, 7, false, false, false, true, true},     {7 + 16, 0, false, false, false, false, false},
      {7 + 16, 0, true, true, false, false, false},  // blink kept
      {1 + 16, 0, true, true, false, false, false},  // hidden: no underline either
      {0 + 16, 7, true, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fg << " on " << c.bg << (c.hiddenHalf ? " hidden" : ""));
    const std::uint8_t attr = plat::MakeAttr(c.fg, c.bg);
    // Either condition alone must give the monochrome look: the first pass has a colour screen on
    // a mono palette, the second a monochrome screen on a sixteen-colour palette.
    for (Palette p : {Palette::kMono, Palette::kSixteen}) {
      // A colour terminal showing a monochrome screen looks the same.
      const auto look = plat::term::CellLook(attr, p == Palette::kMono, c.hiddenHalf, p);
      // The pair stays 7 on 0 even for reverse video, because the reverse attribute does the swap;
      // a swapped pair as well would cancel it.
      EXPECT_EQ(look.pair, plat::term::PairNumber(7, 0, p));
      EXPECT_EQ(look.blank, c.blank);
      EXPECT_EQ(look.underline, c.underline);
      EXPECT_EQ(look.bold, c.bold);
      EXPECT_EQ(look.reverse, c.reverse);
    }
  }
}

TEST(TermLookTest, BlinkClockHalfASecondEachWay) {
  EXPECT_FALSE(plat::term::BlinkHiddenAt(0.1));
  EXPECT_TRUE(plat::term::BlinkHiddenAt(0.6));
  EXPECT_FALSE(plat::term::BlinkHiddenAt(1.2));
  EXPECT_TRUE(plat::term::BlinkHiddenAt(1001.7));
  EXPECT_DOUBLE_EQ(plat::term::NextBlinkChange(0.1), 0.5);
  // The result is strictly later than its argument: at a change itself it gives the following one,
  // so a wait worked out from it is never zero.
  EXPECT_DOUBLE_EQ(plat::term::NextBlinkChange(0.5), 1.0);
  EXPECT_DOUBLE_EQ(plat::term::NextBlinkChange(1001.7), 1002.0);
  // Just after a change the phase has flipped.
  const double t = plat::term::NextBlinkChange(3.3);
  // Here t is 3.5: the cell shows just before it and is hidden just after.
  EXPECT_NE(plat::term::BlinkHiddenAt(t - 1e-6), plat::term::BlinkHiddenAt(t + 1e-6));
}

TEST(TermLookTest, ScreenCentredInALargerWindow) {
  auto l = plat::term::Centre(25, 80);
  EXPECT_TRUE(l.fits);
  EXPECT_EQ(l.top, 0);
  EXPECT_EQ(l.left, 0);
  // Spare space is halved and rounded down: (29 - 25) / 2 = 2 lines above and (91 - 80) / 2 = 5
  // columns to the left. Room in one direction does not make up for a shortage in the other, as 24
  // by 200 shows below.
  l = plat::term::Centre(29, 91);
  EXPECT_TRUE(l.fits);
  EXPECT_EQ(l.top, 2);
  EXPECT_EQ(l.left, 5);
  EXPECT_FALSE(plat::term::Centre(20, 60).fits);
  EXPECT_FALSE(plat::term::Centre(25, 79).fits);
  EXPECT_FALSE(plat::term::Centre(24, 200).fits);
}

// Pointer cells count from 1, so the margin is subtracted and the result is held to 1..25 and
// 1..80. Cell (200, 1) gives column 195 and line -1, which become 80 and 1 with a false return:
// the nearest screen cell is reported even from the margin.
TEST(TermLookTest, PointerCellsMapToTheScreenWithTheMargin) {
  const auto l = plat::term::Centre(29, 90);  // top 2, left 5
  const struct {
    int x, y;
    bool inside;
    int line, col;
  } cases[] = {
      {6, 3, true, 1, 1},      {85, 27, true, 25, 80}, {45, 15, true, 13, 40}, {5, 3, false, 1, 1},
      {86, 27, false, 25, 80}, {40, 2, false, 1, 35},  {200, 1, false, 1, 80}, {1, 29, false, 25, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // Zero is no valid line or column, so a call that left these unset would show up.
    int line = 0, col = 0;
    EXPECT_EQ(plat::term::ToScreen(l, c.x, c.y, line, col), c.inside);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(col, c.col);
  }
  int line = 0, col = 0;
  EXPECT_FALSE(plat::term::ToScreen(plat::term::Centre(20, 60), 10, 10, line, col));
}

// Shell convention: 128 plus the signal number, so interrupt (2) gives 130 and terminate (15)
// gives 143. No signal gives 0, not 128.
TEST(TermLookTest, ExitStatusOfSignals) {
  EXPECT_EQ(plat::ExitStatusFor(plat::Signal::kInterrupt), 130);
  EXPECT_EQ(plat::ExitStatusFor(plat::Signal::kTerminate), 143);
  EXPECT_EQ(plat::ExitStatusFor(plat::Signal::kHangup), 129);
  EXPECT_EQ(plat::ExitStatusFor(plat::Signal::kQuit), 131);
  EXPECT_EQ(plat::ExitStatusFor(plat::Signal::kNone), 0);
}

}  // namespace
