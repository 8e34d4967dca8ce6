/*
 * Walks the ring of recorded boards backwards from the newest, counting those equal to it.
 */
#include "ai/repetition.h"

#include "rules/board.h"

std::int16_t evaluationScore[3];

namespace {

bool SameAsNewest(int slot) {
  const BoardArray& newest = PositionHistory[HistorySlot];
  const BoardArray& other = PositionHistory[slot];
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c)
      if (other[r][c] != newest[r][c]) return false;
  return true;
}

}  // namespace

bool PositionRepeated(int n, int k) {
  // A larger n would bring the walk back round to the newest slot, which matches itself.
  if (n <= 1 || n > kHistorySlots || HistorySlot <= 0 || HistorySlot > kHistorySlots) return false;
  int count = 0;
  int j = HistorySlot;
  for (int i = 1; i < n; ++i) {
    // Slots count from 1, so the one before slot 1 is kHistorySlots.
    j = j == 1 ? kHistorySlots : j - 1;
    if (SameAsNewest(j) && ++count >= k) return true;
  }
  return false;
}
