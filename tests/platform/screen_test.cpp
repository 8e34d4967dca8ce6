#include "platform/screen.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

using plat::ReadAttr;
using plat::ReadChar;

class ScreenTest : public HeadlessTest {};

TEST_F(ScreenTest, WritesAdvanceTheCursorInTheCurrentColours) {
  plat::SetColour(14, 1);
  plat::Locate(3, 10);
  plat::Write("AB");
  EXPECT_EQ(ReadChar(3, 10), 'A');
  EXPECT_EQ(ReadChar(3, 11), 'B');
  EXPECT_EQ(ReadAttr(3, 10), 0x1E);
  EXPECT_EQ(plat::CursorLine(), 3);
  EXPECT_EQ(plat::CursorCol(), 12);
  EXPECT_EQ(ReadChar(3, 12), ' ');
}

TEST_F(ScreenTest, AttributeBitsHoldForegroundBackgroundAndBlink) {
  struct Case {
    int fg, bg;
    int attr;
  } cases[] = {{7, 0, 0x07}, {15, 7, 0x7F}, {4 + 16, 1, 0x94}, {12 + 16, 0, 0x8C}, {0, 3, 0x30}};
  for (const Case& c : cases) {
    plat::SetColour(c.fg, c.bg);
    plat::Locate(1, 1);
    plat::WriteChar(219);
    EXPECT_EQ(ReadAttr(1, 1), c.attr) << c.fg << "/" << c.bg;
    EXPECT_EQ(plat::AttrForeground(ReadAttr(1, 1)), c.fg);
    EXPECT_EQ(plat::AttrBackground(ReadAttr(1, 1)), c.bg);
  }
}

TEST_F(ScreenTest, ColumnEightyWrapsToTheNextLineAndLineTwentyFiveStays) {
  plat::Locate(5, 79);
  plat::Write("XYZ");
  EXPECT_EQ(ReadChar(5, 79), 'X');
  EXPECT_EQ(ReadChar(5, 80), 'Y');
  EXPECT_EQ(ReadChar(6, 1), 'Z');
  EXPECT_EQ(plat::CursorLine(), 6);
  EXPECT_EQ(plat::CursorCol(), 2);

  // The bottom-right corner: the cursor goes to (25, 1) and nothing scrolls.
  plat::Locate(1, 1);
  plat::Write("TOP");
  plat::Locate(25, 80);
  plat::Write("Q");
  EXPECT_EQ(ReadChar(25, 80), 'Q');
  EXPECT_EQ(plat::CursorLine(), 25);
  EXPECT_EQ(plat::CursorCol(), 1);
  plat::Write("R");
  EXPECT_EQ(ReadChar(25, 1), 'R');
  EXPECT_EQ(plat::LineText(1).substr(0, 3), "TOP");
}

TEST_F(ScreenTest, ClearFillsWithCurrentColoursAndHomesTheCursor) {
  plat::Locate(10, 10);
  plat::Write("junk");
  plat::SetColour(7, 1);
  plat::ClearScreen();
  for (int l : {1, 13, 25})
    for (int c : {1, 40, 80}) {
      EXPECT_EQ(ReadChar(l, c), ' ');
      EXPECT_EQ(ReadAttr(l, c), 0x17);
    }
  EXPECT_EQ(plat::CursorLine(), 1);
  EXPECT_EQ(plat::CursorCol(), 1);
}

TEST_F(ScreenTest, ReadBackOutsideTheScreenIsHarmless) {
  EXPECT_EQ(ReadChar(0, 1), 0);
  EXPECT_EQ(ReadChar(26, 1), 0);
  EXPECT_EQ(ReadAttr(1, 81), 0);
  plat::PutCell(0, 0, 'x', 7);  // ignored
  plat::Locate(99, -3);
  EXPECT_EQ(plat::CursorLine(), 25);
  EXPECT_EQ(plat::CursorCol(), 1);
}

TEST_F(ScreenTest, PutCellRestoresCharacterAndAttributeExactly) {
  plat::PutCell(12, 40, 2, 0x9C);
  EXPECT_EQ(ReadChar(12, 40), 2);
  EXPECT_EQ(ReadAttr(12, 40), 0x9C);
}

TEST_F(ScreenTest, BorderAndModeAreKept) {
  plat::SetBorder(9);
  EXPECT_EQ(plat::Border(), 9);
  plat::SetTextMode(false);
  EXPECT_FALSE(plat::ColourMode());
  EXPECT_EQ(plat::Foreground(), 7);
  EXPECT_EQ(plat::Background(), 0);
}
