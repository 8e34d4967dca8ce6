// The board on the text screen (laid out as ui/geometry.h says): the
// squares, the two sides' message lines, the piece counts, the "CHECK!"
// indication, the per-side text colours, and keeping the cursor and colours
// across an interruption.
#pragma once

#include <string_view>

#include "rules/board.h"
#include "ui/geometry.h"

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
