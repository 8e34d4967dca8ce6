// The board on the text screen: 3 x 5-character squares from column 29, the
// two sides' message lines, the piece counts, the "CHECK!" indication, the
// per-side text colours, and keeping the cursor and colours across an
// interruption. Display rows count from the top of the drawn board
// (DisplayRow/DisplayCol in rules/board.h map board squares to them).
#pragma once

#include <string_view>

#include "rules/board.h"

constexpr int kBoardLeftCol = 29;  // first column of display column 1
constexpr int kSquareLines = 3;
constexpr int kSquareCols = 5;
constexpr int kCountCol = 26;        // piece counts, three left of the board
constexpr int kSideReadoutCol = 55;  // check indication and draw countdown

// First screen line of display row dr / first screen column of display column dc.
inline int ScreenRow(int dr) { return kSquareLines * (dr - 1) + (boardRows == 6 ? 4 : 6); }
inline int ScreenCol(int dc) { return kSquareCols * (dc - 1) + kBoardLeftCol; }

// top: the last line of the top display row; bottom: the first line of the
// bottom display row.
void BoardEdgeLines(int& top, int& bottom);
// Line of the "CHECK!" indication (column kSideReadoutCol).
inline int CheckLine() { return ScreenRow(boardRows / 2) + 1; }
// Whether the side's home row is drawn at the top of the board.
inline bool HomeRowAtTop(int side) { return (side == WHITE) != whiteAtBottom; }

// The line of the side's message line and its start column.
void MessageLinePos(int side, int& line, int& col);

// Side colour on panelBackground: emphasis 0 normal, 1 bright, 2 bright and
// blinking; any other emphasis leaves the colour as it is.
void SetSideColour(int side, int emphasis);
// Writes text on the side's message line, blanks the rest of that line and
// leaves the cursor just after the text.
void ShowMessage(int side, std::string_view text, int emphasis);
void ClearMessageLine(int side);

// Every square, the piece counts (recounted into board row 0), then the check
// indication.
void DrawBoard(BoardArray& board);
void DrawSquares(BoardArray& board);
// Draws one square (board coordinates) and returns its piece code.
PieceCode DrawSquare(const BoardArray& board, int row, int col);
// "CHECK!" in the other side's colour for a side in check, and its king's
// letter made to blink; blank when nobody is in check.
void ShowCheck(const BoardArray& board);

// Mode 1 remembers the cursor and the current colours, mode 2 puts them back;
// other modes do nothing. Screen-writing event handlers bracket themselves
// with it so that an interrupted prompt carries on where it was.
void PreserveScreenState(int mode);
