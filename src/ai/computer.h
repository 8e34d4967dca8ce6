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
// The master level has the master player's own offers and answers
// (master::OffersDraw, master::AcceptsDraw), in hundredths of a pawn.

// The computer's search of the game position for sideToMove, up to its
// choice in bestLine[1] (the board redrawn after it): the turn's first steps,
// which a hint takes too. At the master level the master search (ai/master.h)
// thinks masterThinkSeconds, with the same readouts and keys; board must be
// GameBoard, which that search reads.
void SearchComputerMove(BoardArray& board);
// The score of the master level's last search for `side` in this game, for
// that side; 0 (even) before its first.
int MasterScore(int side);
// The master level searches to this depth instead of for its think time when
// it is not 0: the same answer every time, for tests.
extern int masterFixedDepth;
// Plies without a capture or a move of a pawn-like piece, as the computer of
// sideToMove sees them from the game position at its own turns: counted on
// from its turn before when that was two plies ago in this game, from 0
// otherwise. Called once at each of its turns.
int CountQuietPlies();
// Plays one turn of sideToMove as the computer. Its calls into the board and
// move readouts go through ai/view.h.
void ComputerMove(BoardArray& board);
// Whether a computer at level `lv` whose search valued its best move `best`
// offers a draw this turn, by the rule above; never while a refused offer
// counts down. At kMasterLevel `best` is the master search's score and the
// master's rule decides (master::OffersDraw), which alone reads `quietPlies`
// (CountQuietPlies).
bool ComputerOffersDraw(int lv, int best, int quietPlies);
// The answer of a computer at level `lv` to a draw offered to `side`: by the
// rule above, or at kMasterLevel by the master's (master::AcceptsDraw) on
// MasterScore(side).
bool ComputerAcceptsDraw(int lv, int side);
// Both sides' legal moves and evaluations of the game position, and the two
// scores beside the board. Leaves level 1 holding the position with sideToMove
// to move.
void CountLegalMoves(BoardArray& board);
// Puts the master level's state back to its start values.
void ResetComputerState();
