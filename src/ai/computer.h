// The computer's turn around the search (thinking time, draw offers, playing
// the chosen move) and the per-turn count of legal moves with the two side
// scores shown beside the board.
#pragma once

#include "rules/board.h"

// Offers: at a level above kDrawOfferLevel when the best value is this bad or
// worse; at a level above 1 when the position came up three times before.
constexpr int kDrawOfferLevel = 4;
constexpr int kHopelessValue = -500;
constexpr int kRepetitionsForOffer = 3;
// Answers: a draw offered to the computer is accepted when its evaluation of
// the game position is below this, or when the position came up before.
constexpr int kDrawAcceptBelow = 750;

// The computer's search of the game position for sideToMove, up to its
// choice in bestLine[1] (the board redrawn after it): the turn's first steps,
// which a hint takes too.
void SearchComputerMove(BoardArray& board);
// Plays one turn of sideToMove as the computer. Its calls into the board and
// move readouts go through ai/view.h.
void ComputerMove(BoardArray& board);
// Whether a computer at level `lv` whose search valued its best move `best`
// offers a draw this turn, by the rule above (never while a refused offer
// counts down).
bool ComputerOffersDraw(int lv, int best);
// The computer's answer to a draw offered to `side`, by the rule above.
bool ComputerAcceptsDraw(int side);
// Both sides' legal moves and evaluations of the game position, and the two
// scores beside the board. Leaves level 1 holding the position with sideToMove
// to move.
void CountLegalMoves(BoardArray& board);
