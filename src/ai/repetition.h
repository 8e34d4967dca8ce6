// Repetition of game positions, and the evaluation of the game position per
// side as last computed at the start of the turn. Both feed the computer's draw
// decisions and the countdown to an agreed draw.
#pragma once

#include <cstdint>

// [side]: the evaluation of the game position for that side, refreshed at the
// start of every turn.
extern std::int16_t evaluationScore[3];

// True when the newest recorded position equals at least k of the n - 1
// positions recorded before it (1 < n <= 10). Slots never written in this game
// hold an empty board and match nothing real.
bool PositionRepeated(int n, int k);
