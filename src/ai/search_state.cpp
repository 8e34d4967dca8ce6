// The search's program-wide state and its reset.
#include "ai/search_state.h"

// Defines the search's state, one copy per thread except for escapeStopsAtOnce, and a reset that
// reaches only the calling thread's copies.
constinit thread_local int searchDepth = 0;
constinit thread_local int currentLevel = 0;
constinit thread_local std::int16_t levelScore[kTopLevel + 1] = {};
constinit thread_local std::int16_t bestScore[kSearchLevels + 1] = {};
constinit thread_local std::int16_t windowLow[kSearchLevels + 1] = {};
constinit thread_local std::int16_t windowHigh[kSearchLevels + 1] = {};
constinit thread_local int moveIndex[kSearchLevels + 1] = {};
constinit thread_local MoveRecord bestLine[kSearchLevels + 1] = {};
constinit thread_local double evalCount = 0;
constinit thread_local int pollCountdown = 0;
constinit thread_local std::uint64_t reusedLeafValues = 0;
constinit thread_local std::uint64_t coinDraws = 0;
bool escapeStopsAtOnce = false;

// Leaves reusedLeafValues and coinDraws alone, so both count on across a reset.
void ResetAiState() {
  searchDepth = 0;
  currentLevel = 0;
  // Sized by kTopLevel, not kSearchLevels, hence its own loop.
  for (auto& s : levelScore) s = 0;
  for (int L = 0; L <= kSearchLevels; ++L) {
    bestScore[L] = 0;
    windowLow[L] = 0;
    windowHigh[L] = 0;
    moveIndex[L] = 0;
    bestLine[L] = MoveRecord{};
  }
  evalCount = 0;
  pollCountdown = 0;
  // Shared by all threads, so set it after a reset, not before.
  escapeStopsAtOnce = false;
}
