#include "ai/computer.h"

#include <cmath>

#include "ai/evaluate.h"
#include "ai/repetition.h"
#include "ai/search.h"
#include "ai/trace.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "state/state.h"
#include "ui/board_view.h"
#include "ui/move_entry.h"
#include "ui/readouts.h"

void ComputerMove(BoardArray& board) {
  searchInterrupted = false;
  for (int L = 0; L <= kSearchLevels; ++L) bestLine[L].MoveStatus = 0;
  const double t0 = plat::TimeOfDay();
  LoadGamePosition(board);
  InstallTraceHooks();
  SearchBestMove();
  DrawSquares(board);
  if (searchInterrupted && (interruptReason == 2 || interruptReason == 3)) return;

  while (std::fabs(plat::TimeOfDay() - t0) < computerPause && !searchInterrupted && !plat::StopPending())
    plat::Idle();

  if (!drawPending) {
    if (level > kDrawOfferLevel && bestScore[1] <= kHopelessValue) drawOfferedThisTurn = true;
    if (level > 1 && PositionRepeated(kHistorySlots, kRepetitionsForOffer)) drawOfferedThisTurn = true;
    if (drawOfferedThisTurn) {
      AnswerDrawOffer(board);
      drawOfferedThisTurn = false;
      if (gameOver) return;
    }
  }

  ChosenMove = bestLine[1];
  if (ChosenMove.MoveStatus > 0) {
    AnnounceAndMakeMove(board);
    return;
  }
  if (TraceLevel > 0) {
    ClearStatusLine();
    plat::Write("NO MOVE FOUND");
    WaitForKey();
    Stop();
  }
}

void CountLegalMoves(BoardArray& board) {
  for (int pass = 1; pass <= 2; ++pass) {
    sideToMove = 3 - sideToMove;
    LoadRootPosition(board);
    GenerateMoves(1);
    legalMoveCount[LevelSide[1]] = MoveList[1].count;
  }
  for (int s = WHITE; s <= BLACK; ++s) evaluationScore[s] = ClampScore(EvaluateSide(1, s));

  int top = 0;
  int bottom = 0;
  BoardEdgeLines(top, bottom);
  for (int s = WHITE; s <= BLACK; ++s) {
    const int line = HomeRowAtTop(s) ? top - 2 : bottom + 2;
    plat::Locate(line, ScreenCol(1) - 7);
    SetSideColour(s, 0);
    plat::Write(FormatNumber(evaluationScore[s], "######"));
  }
  plat::SetColour(7, panelBackground);
}
