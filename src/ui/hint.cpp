#include "ui/hint.h"

#include <cstdio>

#include "ai/computer.h"
#include "ai/search.h"
#include "platform/random.h"
#include "rules/moves.h"
#include "state/state.h"
#include "ui/board_view.h"

std::string SearchHint(BoardArray& board) {
  const plat::RandomState draws = plat::SaveRandom();
  const int counts[3] = {0, legalMoveCount[WHITE], legalMoveCount[BLACK]};
  // Nothing is played, so Esc need not wait for a first best move.
  escapeStopsAtOnce = true;
  SearchComputerMove(board);
  escapeStopsAtOnce = false;
  plat::RestoreRandom(draws);
  // The turn's own counts, which the search overwrote at every node.
  legalMoveCount[WHITE] = counts[WHITE];
  legalMoveCount[BLACK] = counts[BLACK];
  LoadRootPosition(board);

  const MoveRecord& m = bestLine[1];
  const bool stopped = searchInterrupted && interruptReason != 1;  // Esc keeps the best so far
  searchInterrupted = false;
  if (stopped || m.MoveStatus < 1) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d->%d,%d", DisplayRow(m.FromRow), DisplayCol(m.FromCol),
                DisplayRow(m.ToRow), DisplayCol(m.ToCol));
  std::string hint = text;
  const PieceCode piece = board[m.FromRow][m.FromCol];
  if (IsPawnLike(piece) && m.ToRow == PromoRow[sideToMove]) {
    const int kind = m.PromoKind > 0 ? m.PromoKind : OfficerKinds[DefaultPromoSlot];
    if (kind >= 1 && kind <= kKindCount) hint += std::string("=") + PieceLetter[kind];
  }
  return hint;
}
