// How a game ends on the board after a move: by material or a missing king.
// The turn loop and the record's replay both ask it.
#pragma once

// The winner after sideToMove's move (sideToMove is still the side that has
// just moved), 0 when the game goes on.
int MaterialWinner();
