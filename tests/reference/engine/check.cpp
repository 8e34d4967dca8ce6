// Kings and check. An attack is simply a move the movement rules allow onto
// the king's square; there is no attack table.
#include "reference/engine/reference.h"
#include "rules/moves.h"

namespace ref {

void FindKing(int L, int side) {
  KingPresent[L][side] = false;
  KingRow[L][side] = 0;
  KingCol[L][side] = 0;
  const BlocList& bloc = Bloc[L][side];
  for (int k = 1; k <= bloc.count; ++k) {
    const BlocEntry e = bloc.entry[k];
    if (OnBoard(e.row, e.col) && KindOf(LevelBoard[L][e.row][e.col]) == KING) {
      KingPresent[L][side] = true;
      KingRow[L][side] = e.row;
      KingCol[L][side] = e.col;
      return;
    }
  }
}

bool IsInCheck(int L, int side) {
  const int kr = KingRow[L][side];
  const int kc = KingCol[L][side];
  if (!KingPresent[L][side] || !OnBoard(kr, kc)) return false;
  const int opp = 3 - side;
  const BlocList& bloc = Bloc[L][opp];
  for (int k = 1; k <= bloc.count; ++k) {
    if (IsLegalMove(L, opp, bloc.entry[k].row, bloc.entry[k].col, kr, kc)) return true;
  }
  return false;
}

void RefreshKings(int L) {
  FindKing(L, 1);
  FindKing(L, 2);
  InCheck[L][1] = IsInCheck(L, 1);
  InCheck[L][2] = IsInCheck(L, 2);
}

}  // namespace ref
