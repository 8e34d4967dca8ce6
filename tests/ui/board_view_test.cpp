/*
 * Draws positions on the text screen and reads the cells back, comparing characters and attributes
 * with pictures written out in the tests. A test sets the board size, the orientation and
 * sometimes the display type, places pieces, calls a drawing function and then checks the board
 * block, the piece counts, the check label and the untouched remainder. The geometry functions
 * read the shared boardRows and whiteAtBottom, so these must keep their drawing-time values until
 * the checks are done. Later tests cover the message lines, the side colours and the saving of
 * cursor and colours.
 */
#include <map>

#include "ui_fixture.h"

namespace {

// Picture characters: '=' three bars (240), '#' shade (177), 'w' and 'b' the
// filled and outlined smiling faces; anything else stands for itself.
std::uint8_t PictureChar(char c) {
  // These four characters cannot stand for themselves in a picture. Only the lower-case w is
  // taken: a capital W remains free for the officer of that letter.
  switch (c) {
    case '=':
      return 240;
    case '#':
      return 177;
    case 'w':
      return 2;
    case 'b':
      return 1;
    default:
      return static_cast<std::uint8_t>(c);
  }
}

// Picture-based checks for a drawn board. Squares are 5 columns by 3 lines, so the block is 25
// columns wide and 3 * boardRows lines high.
class BoardViewTest : public UiTest {
 protected:
  // Compares the whole board block with a character picture (3 lines per
  // display row) and a picture of square attributes (one letter per square,
  // decoded by `legend`); `marks` overrides the attribute of the middle cell of
  // the squares whose letter it lists.
  void ExpectBoard(const std::vector<const char*>& chars, const std::vector<const char*>& squares,
                   const std::map<char, std::uint8_t>& legend,
                   const std::map<char, std::uint8_t>& marks = {}) {
    // The loops index both pictures by boardRows, so a wrong size has to stop here. ASSERT leaves
    // only this helper; the calling test carries on. Picture strings must be 25 characters long
    // and square strings 5.
    ASSERT_EQ(static_cast<int>(chars.size()), 3 * boardRows);
    ASSERT_EQ(static_cast<int>(squares.size()), boardRows);
    for (int i = 0; i < 3 * boardRows; ++i) {
      const int line = ScreenRow(1) + i;
      for (int k = 0; k < 25; ++k) {
        const int col = kBoardLeftCol + k;
        const char sq = squares[static_cast<std::size_t>(i / 3)][k / 5];
        // at() throws on a letter the legend lacks, so a mistyped picture fails instead of
        // comparing with a default of 0.
        std::uint8_t attr = legend.at(sq);
        if (i % 3 == 1 && k % 5 == 2 && marks.count(sq)) attr = marks.at(sq);
        EXPECT_EQ(plat::ReadChar(line, col), PictureChar(chars[static_cast<std::size_t>(i)][k]))
            << "char at " << line << "," << col;
        EXPECT_EQ(plat::ReadAttr(line, col), attr) << "attr at " << line << "," << col;
      }
    }
  }

  // Everything outside the board, the piece counts and the check position is
  // as the cleared screen left it.
  void ExpectNothingElse(int whiteCountLine, int blackCountLine) {
    const int boardTop = ScreenRow(1);
    const int boardBottom = ScreenRow(boardRows) + 2;
    for (int line = 1; line <= plat::kLines; ++line) {
      for (int col = 1; col <= plat::kCols; ++col) {
        // Columns 29 to 53 are the board. Columns 28 and 54 are not skipped, so the gaps between
        // the board and the count or the check label must stay blank.
        if (line >= boardTop && line <= boardBottom && col >= 29 && col <= 53) continue;
        if ((line == whiteCountLine || line == blackCountLine) && (col == 26 || col == 27)) continue;
        if (line == CheckLine() && col >= 55 && col <= 60) continue;
        EXPECT_EQ(plat::ReadChar(line, col), ' ') << line << "," << col;
        EXPECT_EQ(plat::ReadAttr(line, col), 0x07) << line << "," << col;
      }
    }
  }

  // Counts fill two cells and are right-aligned, so one piece reads " 1", not "1 ".
  static void ExpectCount(int line, const char* text, std::uint8_t attr) {
    EXPECT_EQ(Text(line, 26, 2), text) << "count on line " << line;
    EXPECT_EQ(plat::ReadAttr(line, 26), attr);
    EXPECT_EQ(plat::ReadAttr(line, 27), attr);
  }
};

// ScreenRow takes a display row, counted from the top, while DisplayRow turns a board row into
// one. Five rows take 15 lines, 6 to 20, and six take 18, 4 to 21. The message lines lie directly
// outside the block and change places with the orientation; the edge lines lie two lines inside
// it, at 6 + 2 = 8 and 20 - 2 = 18.
TEST_F(BoardViewTest, GeometryForBothSizesAndOrientations) {
  struct Case {
    int rows;
    bool whiteAtBottom;
    int firstLine, lastLine, edgeTop, edgeBottom, whiteMsg, blackMsg, checkLine, row1Display;
  } cases[] = {
      {5, true, 6, 20, 8, 18, 21, 5, 10, 5},
      {5, false, 6, 20, 8, 18, 5, 21, 10, 1},
      {6, true, 4, 21, 6, 19, 22, 3, 11, 6},
      {6, false, 4, 21, 6, 19, 3, 22, 11, 1},
  };
  for (const Case& c : cases) {
    boardRows = c.rows;
    whiteAtBottom = c.whiteAtBottom;
    EXPECT_EQ(ScreenRow(1), c.firstLine);
    EXPECT_EQ(ScreenRow(c.rows) + 2, c.lastLine);
    int top = 0;
    int bottom = 0;
    BoardEdgeLines(top, bottom);
    EXPECT_EQ(top, c.edgeTop);
    EXPECT_EQ(bottom, c.edgeBottom);
    EXPECT_EQ(MessageLine(WHITE), c.whiteMsg) << c.rows << " " << c.whiteAtBottom;
    EXPECT_EQ(MessageLine(BLACK), c.blackMsg);
    EXPECT_EQ(CheckLine(), c.checkLine);
    EXPECT_EQ(DisplayRow(1), c.row1Display);
    // The flip is its own inverse, so one function converts both ways: with White at the bottom of
    // five rows, 2 becomes 4 and 4 becomes 2.
    EXPECT_EQ(DisplayRow(DisplayRow(2)), 2);
  }
  EXPECT_EQ(ScreenCol(1), 29);
  EXPECT_EQ(ScreenCol(5) + 4, 53);
}

TEST_F(BoardViewTest, ZorpStartInColourBothWays) {
  // On five rows the flip keeps the colour pattern; the pieces swap ends.
  struct Case {
    bool whiteAtBottom;
    const char* topPawns;
    const char* bottomPawns;
    std::vector<const char*> squares;
    int whiteCountLine, blackCountLine;
  } cases[] = {
      {true,
       "  b    b    b    b    b  ",
       "  w    w    w    w    w  ",
       {"BbBbB", "bBbBb", "ldldl", "wWwWw", "WwWwW"},
       19,
       7},
      {false,
       "  w    w    w    w    w  ",
       "  b    b    b    b    b  ",
       {"WwWwW", "wWwWw", "ldldl", "bBbBb", "BbBbB"},
       7,
       19},
  };
  // One home picture serves both ends and both orientations, because the flip reverses rows but
  // leaves the columns in order.
  const char* home[3] = {"  =    =    =    =    =  ", "  R    B    K    Q    N  ",
                         "  =    =    =    =    =  "};
  const char* blank = "                         ";
  for (const Case& c : cases) {
    Restart();
    whiteAtBottom = c.whiteAtBottom;
    DrawBoard(GameBoard);
    // In the square pictures l and d are empty light and dark squares; capital W and B are pieces
    // on light squares, the small letters pieces on dark ones. A piece takes its side's foreground
    // and keeps the square's background.
    ExpectBoard({home[0], home[1], home[2], blank, c.topPawns, blank, blank, blank, blank, blank,
                 c.bottomPawns, blank, home[0], home[1], home[2]},
                c.squares,
                {{'l', plat::MakeAttr(0, 3)},
                 {'d', plat::MakeAttr(7, 0)},
                 {'W', plat::MakeAttr(7, 3)},
                 {'w', plat::MakeAttr(7, 0)},
                 {'B', plat::MakeAttr(4, 3)},
                 {'b', plat::MakeAttr(4, 0)}});
    ExpectCount(c.whiteCountLine, "10", plat::MakeAttr(7, 1));
    ExpectCount(c.blackCountLine, "10", plat::MakeAttr(4, 1));
    // Without a check the label is still written, as six blanks on background 1, which is why
    // ExpectNothingElse has to skip these cells.
    EXPECT_EQ(Text(10, 55, 6), "      ");
    EXPECT_EQ(plat::ReadAttr(10, 55), plat::MakeAttr(7, 1));
    ExpectNothingElse(c.whiteCountLine, c.blackCountLine);
    // Drawing also stores the counts in row 0 of the board array, White's in column 1 and Black's
    // in column 2: 5 officers and 5 pawns each.
    EXPECT_EQ(GameBoard[0][1], 10);
    EXPECT_EQ(GameBoard[0][2], 10);
    EXPECT_EQ(plat::Foreground(), 7);
    EXPECT_EQ(plat::Background(), 1);
  }
}

// Without hues, light squares are filled with the shade character and pawns appear as the letter P
// instead of faces. The sides differ only in the centre cell, which `marks` describes: foreground
// 15 for White and 1 for Black. With White at the top, the first placed row is also the first one
// drawn.
TEST_F(BoardViewTest, ZorperSixRowsOnMonochromeWithWhiteAtTop) {
  colourDisplay = false;
  FixPalette(false);
  plat::SetTextMode(false);
  NewGame(6, true);
  whiteAtBottom = false;
  Place({"EKWJD", "PPPPP", ".....", "..a..", "ppp.p", "ekwjd"});
  DrawBoard(GameBoard);
  ExpectBoard(
      {
          "  =  ##=##  =  ##=##  =  ",
          "  E  ##K##  W  ##J##  D  ",
          "  =  ##=##  =  ##=##  =  ",
          "#####     #####     #####",
          "##P##  P  ##P##  P  ##P##",
          "#####     #####     #####",
          "     #####     #####     ",
          "     #####     #####     ",
          "     #####     #####     ",
          "#####     ##=##     #####",
          "#####     ##A##     #####",
          "#####     ##=##     #####",
          "     #####     #####     ",
          "  P  ##P##  P  #####  P  ",
          "     #####     #####     ",
          "##=##  =  ##=##  =  ##=##",
          "##E##  K  ##W##  J  ##D##",
          "##=##  =  ##=##  =  ##=##",
      },
      {"WVWVW", "VWVWV", "dldld", "ldCdl", "BCBlB", "CBCBC"},
      {{'l', plat::MakeAttr(0, 7)},
       {'d', plat::MakeAttr(7, 0)},
       {'W', plat::MakeAttr(7, 0)},
       {'V', plat::MakeAttr(0, 7)},
       {'B', plat::MakeAttr(7, 0)},
       {'C', plat::MakeAttr(0, 7)}},
      {{'W', plat::MakeAttr(15, 0)},
       {'V', plat::MakeAttr(15, 7)},
       {'B', plat::MakeAttr(1, 0)},
       {'C', plat::MakeAttr(1, 7)}});
  // Both counts have the same attribute here, so only their position, beside each side's home row,
  // tells them apart.
  ExpectCount(5, "10", plat::MakeAttr(7, 0));
  ExpectCount(20, "10", plat::MakeAttr(7, 0));
  ExpectNothingElse(5, 20);
}

// The colour belongs to the board square, not to the screen position. Square (1,1) is light in the
// first variant and dark in the other, and the colour alternates by row. With White at the bottom
// the corner shows (rows,1): four rows away on five rows, so the same colour, but five away on six
// rows, so the opposite one.
TEST_F(BoardViewTest, TopLeftSquareColourByVariantSizeAndFlip) {
  struct Case {
    bool zorper;
    int rows;
    bool whiteAtBottom;
    bool light;
  } cases[] = {
      {false, 5, true, true}, {false, 5, false, true}, {false, 6, true, false}, {false, 6, false, true},
      {true, 5, true, false}, {true, 5, false, false}, {true, 6, true, true},   {true, 6, false, false},
  };
  for (const Case& c : cases) {
    NewGame(c.rows, c.zorper);
    Place({});
    whiteAtBottom = c.whiteAtBottom;
    DrawSquares(GameBoard);
    EXPECT_EQ(plat::ReadAttr(ScreenRow(1), 29), c.light ? plat::MakeAttr(0, 3) : plat::MakeAttr(7, 0))
        << c.zorper << " " << c.rows << " " << c.whiteAtBottom;
  }
}

// DrawSquares alone does the counting, and a side with no pieces gets a visible 0 rather than a
// blank.
TEST_F(BoardViewTest, CountsIncludeKingsAndShowZero) {
  Place({"..K..", ".....", ".....", ".....", "....."});
  DrawSquares(GameBoard);
  ExpectCount(19, " 1", plat::MakeAttr(7, 1));
  ExpectCount(7, " 0", plat::MakeAttr(4, 1));
  EXPECT_EQ(GameBoard[0][1], 1);
  EXPECT_EQ(GameBoard[0][2], 0);
}

TEST_F(BoardViewTest, CheckShownInOpponentsColourAndKingLetterBlinks) {
  Place({"..K..", ".....", "..r..", ".....", "k...."});
  DrawBoard(GameBoard);
  EXPECT_EQ(Text(10, 55, 6), "CHECK!");
  for (int col = 55; col <= 60; ++col) EXPECT_EQ(plat::ReadAttr(10, col), plat::MakeAttr(4, 1));
  // White's king on board (1, 3) is drawn at display row 5: lines 18..20, columns 39..43.
  EXPECT_EQ(plat::ReadChar(19, 41), 'K');
  // Adding 16 to the foreground makes the cell blink. The next two checks, one line above and one
  // column to the left, show that only the letter blinks and not the whole square.
  EXPECT_EQ(plat::ReadAttr(19, 41), plat::MakeAttr(7 + 16, 3));
  EXPECT_EQ(plat::ReadAttr(18, 41), plat::MakeAttr(7, 3));
  EXPECT_EQ(plat::ReadAttr(19, 40), plat::MakeAttr(7, 3));
  EXPECT_EQ(plat::ReadAttr(ScreenRow(1) + 1, 31), plat::MakeAttr(4, 3)) << "the other king does not blink";

  // The rook leaves the file: the next redraw clears both marks.
  GameBoard[3][3] = EMPTY;
  // A positive code is a Black piece; White's are negative. From (3,1) the rook attacks along row
  // 3 and column 1, so White's king on (1,3) is out of check.
  GameBoard[3][1] = ROOK;
  DrawBoard(GameBoard);
  EXPECT_EQ(Text(10, 55, 6), "      ");
  EXPECT_EQ(plat::ReadAttr(10, 55), plat::MakeAttr(7, 1));
  EXPECT_EQ(plat::ReadAttr(19, 41), plat::MakeAttr(7, 3));
}

TEST_F(BoardViewTest, BlackInCheckGetsWhitesColour) {
  Place({"K....", ".....", "..R..", ".....", "..k.."});
  DrawBoard(GameBoard);
  EXPECT_EQ(Text(10, 55, 6), "CHECK!");
  // The label takes the checking side's colour, here White's 7 on 1. The blank label has that
  // attribute too, so it is the text comparison above that proves the label is there.
  EXPECT_EQ(plat::ReadAttr(10, 55), plat::MakeAttr(7, 1));
  // Black's king on board (5, 3): display row 1, lines 6..8; square (5,3) is light.
  EXPECT_EQ(plat::ReadChar(7, 41), 'K');
  EXPECT_EQ(plat::ReadAttr(7, 41), plat::MakeAttr(4 + 16, 3));
}

TEST_F(BoardViewTest, MessageLinesOfBothSides) {
  struct Case {
    int rows;
    bool whiteAtBottom;
    int side;
    int line;
  } cases[] = {
      {5, true, WHITE, 21}, {5, true, BLACK, 5}, {5, false, WHITE, 5}, {5, false, BLACK, 21},
      {6, true, WHITE, 22}, {6, true, BLACK, 3}, {6, false, WHITE, 3}, {6, false, BLACK, 22},
  };
  for (const Case& c : cases) {
    boardRows = c.rows;
    whiteAtBottom = c.whiteAtBottom;
    plat::Locate(c.line, 1);
    plat::SetColour(7, 0);
    // Filling the line with X first shows which cells the message overwrites and which it leaves.
    plat::Write(std::string(80, 'X'));
    ShowMessage(c.side, "YOUR MOVE? ", 1);
    // ShowMessage writes in the bright form of the side's colour, 8 above the plain one: 15 for
    // White, 12 for Black.
    const int fg = (c.side == WHITE ? whiteColour : blackColour) + 8;
    EXPECT_EQ(Text(c.line, 1, 28), std::string(28, 'X')) << "left of the board is untouched";
    // The message area is columns 29 to 80, 52 cells. The 11 characters of the prompt leave 41 to
    // be blanked, so a longer earlier message cannot show through.
    EXPECT_EQ(Text(c.line, 29, 52), "YOUR MOVE? " + std::string(41, ' '));
    EXPECT_EQ(plat::ReadAttr(c.line, 29), plat::MakeAttr(fg, 1));
    EXPECT_EQ(plat::ReadAttr(c.line, 39), plat::MakeAttr(fg, 1));
    for (int col = 40; col <= 80; ++col) ASSERT_EQ(plat::ReadAttr(c.line, col), plat::MakeAttr(7, 1)) << col;
    EXPECT_EQ(plat::CursorLine(), c.line);
    // The cursor stays directly behind the prompt, 29 + 11 = 40, although the blanks run on to
    // column 80.
    EXPECT_EQ(plat::CursorCol(), 40);

    ClearMessageLine(c.side);
    EXPECT_EQ(Text(c.line, 29, 52), std::string(52, ' '));
    // Clearing recolours as well: the blanks change from 7 on 1 to the side's plain colour, which
    // is visible in Black's cases as 4.
    EXPECT_EQ(plat::ReadAttr(c.line, 29), plat::MakeAttr(fg - 8, 1));
    EXPECT_EQ(plat::ReadAttr(c.line, 80), plat::MakeAttr(fg - 8, 1));
  }
}

// Emphasis 1 adds 8 for bright, and 2 adds 8 + 16 for bright and blinking: 7 becomes 15 or 31, and
// 4 becomes 12 or 28.
TEST_F(BoardViewTest, SideColourEmphasis) {
  struct Case {
    int side, emphasis, fg;
  } cases[] = {{WHITE, 0, 7}, {WHITE, 1, 15}, {WHITE, 2, 31}, {BLACK, 0, 4}, {BLACK, 1, 12}, {BLACK, 2, 28}};
  for (const Case& c : cases) {
    // Starting from 3 on 5, which no case expects, proves that both colours are really set. The
    // same start at the end shows that emphasis 3 changes neither.
    plat::SetColour(3, 5);
    SetSideColour(c.side, c.emphasis);
    EXPECT_EQ(plat::Foreground(), c.fg) << c.side << " " << c.emphasis;
    EXPECT_EQ(plat::Background(), 1);
  }
  plat::SetColour(3, 5);
  SetSideColour(WHITE, 3);
  EXPECT_EQ(plat::Foreground(), 3);
  EXPECT_EQ(plat::Background(), 5);
}

// Mode 1 saves and mode 2 restores. Mode 3 is called between them with different values in force:
// the checks after it show that it restored nothing, and the final restore to 21, 40 shows that it
// did not overwrite the saved state.
TEST_F(BoardViewTest, PreserveScreenStateRestoresCursorAndColours) {
  plat::Locate(21, 40);
  plat::SetColour(15, 1);
  PreserveScreenState(1);
  plat::Locate(2, 3);
  plat::SetColour(4, 6);
  PreserveScreenState(3);  // other modes do nothing
  EXPECT_EQ(plat::CursorLine(), 2);
  EXPECT_EQ(plat::Foreground(), 4);
  PreserveScreenState(2);
  EXPECT_EQ(plat::CursorLine(), 21);
  EXPECT_EQ(plat::CursorCol(), 40);
  EXPECT_EQ(plat::Foreground(), 15);
  EXPECT_EQ(plat::Background(), 1);
}

}  // namespace
