// A new game's engine state on an empty board of `rows` rows with the ZORP
// officer kinds (R, B, Q, N; the queen is the default promotion), as most
// engine tests want it.
#pragma once

#include "rules/board.h"
#include "rules/setup.h"
#include "state/state.h"

inline void UseZorpBoard(int rows) {
  boardRows = rows;
  boardCols = 5;
  PrepareNewGame();
  OfficerKinds[1] = ROOK;
  OfficerKinds[2] = BISHOP;
  OfficerKinds[3] = QUEEN;
  OfficerKinds[4] = KNIGHT;
  DefaultPromoSlot = 3;
}
