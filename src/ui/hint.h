// A hint for the person to move: the computer's own search of the position
// at the current level, its choice shown on the person's message line.
#pragma once

#include <string>

#include "rules/board.h"

// Searches board for sideToMove as the computer's turn searches it, with the
// search's readouts and keys (Esc stops it with the best move so far), and
// gives the move it chose in the screen's notation, "5,3->4,3", with "=Q"
// for a promotion's kind. Empty when the search ended without a move: a quit,
// or "!" ending the game. Nothing is played, the board is drawn again, the
// engine's root holds board again, and the random generator stands where it
// stood, so the hint is the move the computer would choose now.
std::string SearchHint(BoardArray& board);
