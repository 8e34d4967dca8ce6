// Where the board and its readouts sit on the 80 x 25 screen: 3 x 5-character
// squares from column 29, the two sides' message lines above and below the
// board, and the columns beside it. Display rows count from the top of the
// drawn board (DisplayRow/DisplayCol in rules/board.h map board squares to
// them). Geometry only, with nothing drawn; the fields that stand at one
// place whatever the board are in ui/screen_map.h.
#pragma once

#include "state/state.h"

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
inline void BoardEdgeLines(int& top, int& bottom) {
  top = ScreenRow(1) + 2;
  bottom = ScreenRow(boardRows - 1) + 3;
}
// Line of the "CHECK!" indication (column kSideReadoutCol).
inline int CheckLine() { return ScreenRow(boardRows / 2) + 1; }
// Whether the side's home row is drawn at the top of the board.
inline bool HomeRowAtTop(int side) { return (side == WHITE) != whiteAtBottom; }

// The line of the side's message line and its start column.
inline void MessageLinePos(int side, int& line, int& col) {
  line = HomeRowAtTop(side) ? ScreenRow(1) - 1 : ScreenRow(boardRows) + 3;
  col = kBoardLeftCol;
}
