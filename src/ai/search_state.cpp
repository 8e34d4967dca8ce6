// The search's program-wide state and its reset.
#include "ai/search_state.h"

int searchDepth;
int currentLevel;
std::int16_t levelScore[kTopLevel + 1];
std::int16_t bestScore[kSearchLevels + 1];
std::int16_t windowLow[kSearchLevels + 1];
std::int16_t windowHigh[kSearchLevels + 1];
int moveIndex[kSearchLevels + 1];
MoveRecord bestLine[kSearchLevels + 1];
double evalCount;
int pollCountdown;
std::uint64_t reusedLeafValues;

void ResetAiState() {
  searchDepth = 0;
  currentLevel = 0;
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
}
