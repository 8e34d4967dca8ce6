// Kings and check. An attack is simply a move the movement rules allow onto
// the king's square; the square sets answer "can any listed enemy piece move
// there" in one step instead of asking the rules piece by piece.
#include "rules/bits.h"
#include "rules/moves.h"

namespace {

bool CheckOn(const bits::Pos& p, int L, int side) {
  const int kr = KingRow[L][side];
  const int kc = KingCol[L][side];
  if (!KingPresent[L][side] || !OnBoard(kr, kc)) return false;
  const int opp = 3 - side;
  if (p.bad) {
    // A corrupted board: the rules themselves report the piece and halt.
    const BlocList& bloc = Bloc[L][opp];
    for (int k = 1; k <= bloc.count; ++k) {
      if (IsLegalMove(L, opp, bloc.entry[k].row, bloc.entry[k].col, kr, kc)) return true;
    }
    return false;
  }
  return bits::ReachTo(p, opp, bits::Sq(kr, kc)) != 0;
}

}  // namespace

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
  bits::Pos p = bits::Current(L);
  return CheckOn(p, L, side);
}

void RefreshKings(int L) {
  const bits::Pos& p = bits::Current(L);
  for (int side = 1; side <= 2; ++side) {
    // A bloc of distinct own pieces with one king listed: that is the first
    // king FindKing would meet.
    const bits::Bits kings = p.kind[side][KING] & p.bloc[side];
    if (!p.bad && p.clean[side] && kings && !(kings & (kings - 1))) {
      const int k = bits::First(kings);
      KingPresent[L][side] = true;
      KingRow[L][side] = bits::RowOf(k);
      KingCol[L][side] = bits::ColOf(k);
    } else {
      FindKing(L, side);
    }
  }
  InCheck[L][1] = CheckOn(p, L, 1);
  InCheck[L][2] = CheckOn(p, L, 2);
}
