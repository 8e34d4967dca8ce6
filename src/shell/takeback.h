// Taking back moves: the state every turn of this run's game started from,
// kept so that a person can go back to an earlier turn. The clocks are not
// part of it; they are not given back.
#pragma once

#include "rules/board.h"

// Turns kept. Past this many the oldest is forgotten: a game can then be
// taken back this far, not to its first turn.
constexpr int kTakeBackTurns = 500;

// Forgets every kept turn (a new game, or a game resumed from its file).
void ClearTakeBacks();
// Keeps the state of the turn now starting: the board and its piece counts,
// the side to move, the round and move counters, the position history and its
// slot, the refused-draw countdown and how many moves the record holds.
void NoteTurnStart();
// The board and the history slot the current turn started from.
const BoardArray& TurnStartBoard();
int TurnStartHistorySlot();
// Puts the state back to that of the turn `turns` turns before the current
// one, which then becomes the current turn again; false, changing nothing,
// when fewer turns are kept.
bool TakeBackTurns(int turns);
int TurnsKept();
