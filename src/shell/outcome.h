// How a game ends on the board after a move: by material or a missing king,
// or by the countdown to an agreed draw. The turn loop asks both, the
// record's replay the first.
#pragma once

// The winner after sideToMove's move (sideToMove is still the side that has
// just moved), 0 when the game goes on.
int MaterialWinner();

// The countdown to an agreed draw after a refused offer, after sideToMove's
// move: true when the draw has fallen due (or the position came before);
// cancels the countdown once the refusing side has bettered its piece count
// against the other's.
bool AgreedDrawDue();
