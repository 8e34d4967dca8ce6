// The computer's move search: a fixed-depth, full-width negamax with an
// alpha-beta window over the levels of the rules engine, the leaf score and
// the keyboard poll. How the loop finds its moves' values near the leaves is
// told at the top of search.cpp.
#pragma once

#include <cstdint>

#include "ai/score.h"
#include "rules/moves.h"

constexpr int kSearchLevels = 10;  // search levels 0..10; positions up to 11
constexpr int kPollInterval = 6;   // the keyboard is read before every seventh move tried

// --- search state (values are 16-bit, within -32767..32767) ------------------
extern int searchDepth;   // `level` when the search started
extern int currentLevel;  // 0 before and after a search
extern std::int16_t levelScore[kTopLevel + 1];
extern std::int16_t bestScore[kSearchLevels + 1];
extern std::int16_t windowLow[kSearchLevels + 1];
extern std::int16_t windowHigh[kSearchLevels + 1];
extern int moveIndex[kSearchLevels + 1];
extern MoveRecord bestLine[kSearchLevels + 1];
extern double evalCount;  // leaf positions evaluated in this search
extern int pollCountdown;
// Leaves whose value a level above them reused from its stored child values
// instead of scoring them again, over all searches: for the tests, which
// must see it happen.
extern std::uint64_t reusedLeafValues;

// One search for LevelSide(1) over the position loaded into level 0. Leaves
// the chosen move in bestLine[1] (MoveStatus 0 when none) and its value in
// bestScore[1]; a stop request shows in searchInterrupted/interruptReason.
void SearchBestMove();
void SearchNode();
void ScoreLeaf(int L);
void PollSearchKeys();
void UndoTriedMove(int L, int i);
void RecordBestMove(int L, int i);
// v greater than b, or equal and a coin flip. Always draws one number.
bool IsBetterValue(int v, int b);

// Puts the search state back to its start values.
void ResetAiState();
