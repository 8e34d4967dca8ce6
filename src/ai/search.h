// The computer's move search: a fixed-depth, full-width negamax with an
// alpha-beta window over the levels of the rules engine, the leaf score and
// the keyboard poll. How the loop finds its moves' values near the leaves is
// told at the top of search.cpp.
#pragma once

#include "ai/search_state.h"

// One search for LevelSide(1) over the position loaded into level 0. Leaves
// the chosen move in bestLine[1] (MoveStatus 0 when none) and its value in
// bestScore[1]; a stop request shows in searchInterrupted/interruptReason.
void SearchBestMove();
void SearchNode();
void ScoreLeaf(int L);
void PollSearchKeys();
// The keyboard as PollSearchKeys reads it, for any search: Esc stops it only
// when it has a move to play, or at once while escapeStopsAtOnce is set.
void PollStopKeys(bool moveToPlay);
void UndoTriedMove(int L, int i);
void RecordBestMove(int L, int i);
// v greater than b, or equal and a coin flip. Always draws one number.
bool IsBetterValue(int v, int b);
// The game's thread reads the keyboard for its walk from inside a task it
// searches for a helper while it waits for another: for the tests, which
// must see a key come there.
bool PollingInsideATask();
