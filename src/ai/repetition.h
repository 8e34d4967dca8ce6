// Repetition of game positions, and the evaluation of the game position per
// side as last computed at the start of the turn. Both feed the computer's draw
// decisions and the countdown to an agreed draw, which is here too: the game,
// the record's replay and the match tool's referee run the same one.
#pragma once

#include <cstdint>

#include "rules/board.h"

// [side]: the evaluation of the game position for that side, refreshed at the
// start of every turn.
extern std::int16_t evaluationScore[3];

// True when the newest recorded position equals at least k of the n - 1
// positions recorded before it (1 < n <= 10). Slots never written in this game
// hold an empty board and match nothing real.
bool PositionRepeated(int n, int k);

// A draw offer refused by `refusingSide`: the countdown starts, due ten rounds
// on, with both sides' piece counts on `board` as they stand now.
void StartDrawCountdown(const BoardArray& board, int refusingSide);
// After sideToMove's move, while a countdown runs: true when the draw has
// fallen due (the refusing side to move at the due round, its piece-count
// difference no better than at the refusal) or the position repeated; a
// refusing side that has bettered its difference cancels the countdown.
bool AgreedDrawDue();
