#include "ai/evaluate.h"

#include <cstdlib>

#include "reference/engine/reference.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/state.h"

namespace ref {

namespace {

// A pawn of `side`, written into a square so that the other side's pieces may
// "capture" there: the movement rules then tell who defends it.
PieceCode PawnOf(int side) { return static_cast<PieceCode>(side == WHITE ? -PAWN : PAWN); }

// Level `L` always equals L - 1 here, so taking a trial move back by
// copying from the L above restores the position exactly.
void TrialMove(int L, int mover, int fr, int fc, int tr, int tc) {
  ApplyMove(L, mover, fr, fc, tr, tc, OfficerKinds[DefaultPromoSlot]);
}

void TakeBack(int L, int mover, int fr, int fc, int tr, int tc) { UndoMove(0, L, mover, fr, fc, tr, tc); }

bool PieceReaches(int L, int side, const BlocEntry& e, int row, int col) {
  return OnBoard(e.row, e.col) && IsLegalMove(L, side, e.row, e.col, row, col);
}

// Some piece of `side` could move to (row, col).
bool AnyPieceReaches(int L, int side, int row, int col) {
  const int count = Bloc[L][side].count;
  for (int k = 1; k <= count; ++k)
    if (PieceReaches(L, side, Bloc[L][side].entry[k], row, col)) return true;
  return false;
}

// Counts the pieces of `side` that defend its piece on (row, col), stopping at
// `limit`. The square holds an enemy pawn during the test and its own code
// again afterwards, whether the loop stopped early or not.
int CountDefenders(int L, int side, int row, int col, int limit) {
  const PieceCode code = LevelBoard[L][row][col];
  LevelBoard[L][row][col] = PawnOf(3 - side);
  int defenders = 0;
  const int count = Bloc[L][side].count;
  for (int k = 1; k <= count && defenders < limit; ++k)
    if (PieceReaches(L, side, Bloc[L][side].entry[k], row, col)) ++defenders;
  LevelBoard[L][row][col] = code;
  return defenders;
}

// The piece of `mover` on (row, col) can step to a square, in board order, on
// which no enemy piece could take it.
bool HasSafeSquare(int L, int mover, int row, int col) {
  for (int qr = 1; qr <= boardRows; ++qr) {
    for (int qc = 1; qc <= boardCols; ++qc) {
      if (!IsLegalMove(L, mover, row, col, qr, qc)) continue;
      TrialMove(L, mover, row, col, qr, qc);
      const bool safe = !AnyPieceReaches(L, 3 - mover, qr, qc);
      TakeBack(L, mover, row, col, qr, qc);
      if (safe) return true;
    }
  }
  return false;
}

// Adds the terms of one piece of `side` on (row, col) to E. A return is "go to
// the next piece": nothing more is looked at for this one.
void EvaluatePiece(int L, int side, int row, int col, bool toMove, float& E) {
  const int opp = 3 - side;
  const PieceCode code = LevelBoard[L][row][col];
  const int v = PieceValue[KindOf(code)];

  E += kMaterialWeight * static_cast<float>(v);

  if (IsPawnLike(code)) {
    const int d = std::abs(HomeRow(side) - row);
    E += kAdvanceWeight * static_cast<float>(d * d);
  }

  E += kDefenderBonus * static_cast<float>(CountDefenders(L, side, row, col, kMaxDefendersCounted));

  // Threats against the piece.
  const int attackers = Bloc[L][opp].count;
  for (int j = 1; j <= attackers; ++j) {
    const BlocEntry a = Bloc[L][opp].entry[j];
    if (!PieceReaches(L, opp, a, row, col)) continue;
    if (!toMove) {
      // The opponent would capture next: a piece it cannot win (recapture by
      // an equal or better capturer, promoted value included) is left alone.
      TrialMove(L, opp, a.row, a.col, row, col);
      const int w = PieceValue[KindOf(LevelBoard[L][row][col])];
      const bool recaptured = v <= w && AnyPieceReaches(L, side, row, col);
      TakeBack(L, opp, a.row, a.col, row, col);
      if (recaptured) return;
      continue;
    }
    // To move: only the first attacker decides.
    if (AnyPieceReaches(L, side, a.row, a.col)) {
      E += static_cast<float>(PieceValue[KindOf(LevelBoard[L][a.row][a.col])]);
      return;
    }
    if (!HasSafeSquare(L, side, row, col)) {
      E -= static_cast<float>(v);
      return;
    }
    break;
  }

  // Targets of the piece; at most one counts.
  const int targets = Bloc[L][opp].count;
  for (int j = 1; j <= targets; ++j) {
    const BlocEntry a = Bloc[L][opp].entry[j];
    if (!OnBoard(a.row, a.col)) continue;
    const int u = PieceValue[KindOf(LevelBoard[L][a.row][a.col])];
    if (!IsLegalMove(L, side, row, col, a.row, a.col)) continue;
    if (toMove) {
      if (v >= u && CountDefenders(L, opp, a.row, a.col, 1) > 0) continue;
      E += static_cast<float>(u);
      return;
    }
    if (AnyPieceReaches(L, opp, row, col)) {
      E -= static_cast<float>(v);
      return;
    }
    if (HasSafeSquare(L, opp, a.row, a.col)) continue;
    E += static_cast<float>(u);
    return;
  }
}

}  // namespace

float EvaluateSide(int L, int side) {
  float E = 0;
  if (!KingPresent[L][side]) return kLostValue;
  if (legalMoveCount[side] < 1) return kLostValue;
  E += static_cast<float>(legalMoveCount[side]);
  const bool toMove = LevelSide[L] == side;
  const int pieces = Bloc[L][side].count;
  for (int i = 1; i <= pieces; ++i) {
    const BlocEntry p = Bloc[L][side].entry[i];
    if (!OnBoard(p.row, p.col)) continue;
    EvaluatePiece(L, side, p.row, p.col, toMove, E);
  }
  return E;
}

}  // namespace ref
