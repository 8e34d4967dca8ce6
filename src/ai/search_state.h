// The search's program-wide state: per level the value, the best value so
// far, the window, the move being searched and the best move, and over the
// search the evaluation count and the poll countdown. The search writes it;
// the trace shows it, and the computer's turn reads the chosen move and its
// value.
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

// Puts the search state back to its start values.
void ResetAiState();
