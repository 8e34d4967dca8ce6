#include "shell/outcome.h"

#include "ai/repetition.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/state.h"

int MaterialWinner() {
  int side = 0;
  if (GameBoard[0][WHITE] < 1) side = BLACK;
  if (GameBoard[0][BLACK] < 1) side = WHITE;
  if (side != 0) return side;
  LoadRootPosition(GameBoard);
  if (!KingPresent[1][sideToMove]) side = 3 - sideToMove;
  // Decides when neither king is left.
  if (!KingPresent[1][3 - sideToMove]) side = sideToMove;
  return side;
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
  const bool holding = then >= now;
  if (!holding) drawPending = false;
  return drawSide == sideToMove && drawRound <= roundNumber && holding;
}
