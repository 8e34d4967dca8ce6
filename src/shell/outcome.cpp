#include "shell/outcome.h"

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
