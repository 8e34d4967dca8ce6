#include "ai/computer.h"

#include <cmath>

#include "ai/evaluate.h"
#include "ai/repetition.h"
#include "ai/search.h"
#include "ai/trace.h"
#include "ai/view.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "state/state.h"

void SearchComputerMove(BoardArray& board) {
  searchInterrupted = false;
  for (int L = 0; L <= kSearchLevels; ++L) bestLine[L].MoveStatus = 0;
  LoadGamePosition(board);
  InstallTraceHooks();
  SearchBestMove();
  view::DrawSquares(board);
}

void ComputerMove(BoardArray& board) {
  const double t0 = plat::TimeOfDay();
  SearchComputerMove(board);
  if (searchInterrupted && (interruptReason == 2 || interruptReason == 3)) return;

  while (std::fabs(plat::TimeOfDay() - t0) < computerPause && !searchInterrupted && !plat::StopPending())
    plat::Idle();

  if (!drawPending) {
    if (ComputerOffersDraw(level, bestScore[1])) drawOfferedThisTurn = true;
    if (drawOfferedThisTurn) {
      view::AnswerDrawOffer(board);
      drawOfferedThisTurn = false;
      if (gameOver) return;
    }
  }

  if (bestLine[1].MoveStatus > 0) {
    view::AnnounceAndMakeMove(board, bestLine[1]);
    return;
  }
  if (TraceLevel > 0) {
    ClearStatusLine();
    plat::Write("NO MOVE FOUND");
    WaitForKey();
    Stop();
  }
}

bool ComputerOffersDraw(int lv, int best) {
  if (drawPending) return false;
  return (lv > kDrawOfferLevel && best <= kHopelessValue) ||
         (lv > 1 && PositionRepeated(kHistorySlots, kRepetitionsForOffer));
}

bool ComputerAcceptsDraw(int side) {
  return evaluationScore[side] < kDrawAcceptBelow || PositionRepeated(kHistorySlots, 1);
}

void CountLegalMoves(BoardArray& board) {
  for (int pass = 1; pass <= 2; ++pass) {
    sideToMove = 3 - sideToMove;
    LoadRootPosition(board);
    GenerateMoves(1);
    legalMoveCount[LevelSide[1]] = MoveList[1].count;
  }
  for (int s = WHITE; s <= BLACK; ++s) evaluationScore[s] = ClampScore(EvaluateSide(1, s));
  view::SideScores();
}
