/*
 * Compares recorded positions backwards from the newest, and keeps a refused draw's countdown in
 * shared variables that StartDrawCountdown sets and AgreedDrawDue reads or cancels.
 */
#include "ai/repetition.h"

#include "rules/board.h"
#include "state/state.h"

std::int16_t evaluationScore[3];

namespace {

bool SameAsNewest(int slot) {
  const BoardArray& newest = PositionHistory[HistorySlot];
  const BoardArray& other = PositionHistory[slot];
  // Row 0 carries the piece counts, so positions with different material differ before any square
  // is compared.
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c)
      if (other[r][c] != newest[r][c]) return false;
  return true;
}

}  // namespace

bool PositionRepeated(int n, int k) {
  if (n <= 1 || n > kHistorySlots || HistorySlot <= 0 || HistorySlot > kHistorySlots) return false;
  int count = 0;
  int j = HistorySlot;
  for (int i = 1; i < n; ++i) {
    // The slots form a ring numbered from 1: from slot 2 the walk goes to 1, then to
    // kHistorySlots.
    j = j == 1 ? kHistorySlots : j - 1;
    if (SameAsNewest(j) && ++count >= k) return true;
  }
  return false;
}

void StartDrawCountdown(const BoardArray& board, int refusingSide) {
  drawPending = true;
  drawSide = refusingSide;
  drawRound = CountedOn(roundNumber, 10);
  drawMaterial[WHITE] = board[0][WHITE];
  drawMaterial[BLACK] = board[0][BLACK];
}

bool AgreedDrawDue() {
  if (!drawPending) return false;
  if (PositionRepeated(10, 1)) return true;
  if (drawSide != WHITE && drawSide != BLACK) {
    drawPending = false;
    return false;
  }
  const int now = GameBoard[0][drawSide] - GameBoard[0][3 - drawSide];
  const int then = drawMaterial[drawSide] - drawMaterial[3 - drawSide];
  // Refused at 10 pieces against 12, then is -2: 11 against 12 gives -1 and cancels, while -2 or
  // -3 keeps the countdown running.
  const bool holding = then >= now;
  if (!holding) drawPending = false;
  return drawSide == sideToMove && drawRound <= roundNumber && holding;
}
