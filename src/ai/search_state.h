// The search's program-wide state: per level the value, the best value so
// far, the window, the move being searched and the best move, and over the
// search the evaluation count and the poll countdown. The search writes it;
// the trace shows it, and the computer's turn reads the chosen move and its
// value. Per thread, as the levels are: a helper search on another core
// walks its own, and the main thread's are the game's.
#pragma once

#include <cstdint>

#include "ai/score.h"
#include "rules/moves.h"

constexpr int kSearchLevels = 10;  // search levels 0..10; positions up to 11
constexpr int kPollInterval = 6;   // the keyboard is read before every seventh move tried

// --- search state (values are 16-bit, within -32767..32767) ------------------
extern constinit thread_local int searchDepth;   // `level` when the search started
extern constinit thread_local int currentLevel;  // 0 before and after a search
extern constinit thread_local std::int16_t levelScore[kTopLevel + 1];
extern constinit thread_local std::int16_t bestScore[kSearchLevels + 1];
extern constinit thread_local std::int16_t windowLow[kSearchLevels + 1];
extern constinit thread_local std::int16_t windowHigh[kSearchLevels + 1];
extern constinit thread_local int moveIndex[kSearchLevels + 1];
extern constinit thread_local MoveRecord bestLine[kSearchLevels + 1];
extern constinit thread_local double evalCount;  // leaf positions evaluated in this search
extern constinit thread_local int pollCountdown;
// Leaves whose value a level above them reused from its stored child values
// instead of scoring them again, over all searches: for the tests, which
// must see it happen.
extern constinit thread_local std::uint64_t reusedLeafValues;
// The coin drawn by IsBetterValue, counted: a helper search tells the main
// thread how far to move the generator on.
extern constinit thread_local std::uint64_t coinDraws;

// While set, Esc ends the search at once, before it has a first best move
// too: a search that plays nothing (a hint) need not wait for one. The
// computer's own search waits for a move to play. The game's thread only.
extern bool escapeStopsAtOnce;

// Puts the search state back to its start values.
void ResetAiState();
