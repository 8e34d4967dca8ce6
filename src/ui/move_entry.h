// A person's move from the keyboard or the mouse, the draw and resign
// questions, the answer to a draw offer, and the yes/no reader that every
// question uses.
#pragma once

#include "rules/board.h"

// Reads and plays one move of sideToMove. True when a move was played or the
// game ended during the input (resignation, accepted draw: gameOver is set);
// false when the input was abandoned because the side went to the computer or
// quit was requested.
// U during the entry asks for moves to be taken back: the entry ends with
// false and takeBackRequested set, and the turn loop decides (ReadHumanMove
// clears it when it starts). H shows the computer's choice as a hint and
// starts the entry again.
bool ReadHumanMove(BoardArray& board);
extern bool takeBackRequested;
// Set when H ran a hint's search during the entry (cleared as it starts).
extern bool hintSearched;
// One square as a display-row digit and a display-column digit, or a click;
// gives board coordinates, (0, 0) after Esc, "0", or a draw or resign question.
// False when the input was abandoned.
bool ReadSquare(int& row, int& col);
// The promotion choice 1..4, or 0 after Esc or "0". False only on a quit.
bool ReadPromotionChoice(int& number);
// The display square under the pointer, or (0, 0).
void SquareUnderMouse(int& dr, int& dc);

void OfferDraw();
void AskResign();
// The opponent of sideToMove answers a draw offer: a person by Y or N, the
// computer by its own rule. A refusal starts the countdown to an agreed draw.
void AnswerDrawOffer(const BoardArray& board);
// 'Y' or 'N', for a question just written with the cursor right after it.
char ReadYesNo();
