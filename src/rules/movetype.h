// The special moves: what type a move is (plain, en passant, promotion,
// castling), decided once here for every routine that makes, follows or
// undoes a move, and where castling is open and puts king and rook.
#pragma once

#include <cstdint>

#include "rules/board.h"

enum class MoveType : std::uint8_t {
  kPlain,      // captures included
  kEnPassant,  // a pawn one step diagonally onto an empty square
  kPromotion,  // a pawn-like piece onto its promotion row
  kCastling,   // the king onto its own rook, along the home row
};

// The type of the move (fr, fc) -> (tr, tc) of `side`, whose piece is `piece`
// and whose target holds `target`, in the order ApplyMove tests them: a
// pawn's diagonal step onto an empty square is en passant even on the
// promotion row.
inline MoveType MoveTypeOf(int side, PieceCode piece, PieceCode target, int fr, int fc, int tr, int tc) {
  const KindRow& k = kKinds[KindIndex(piece)];
  const int dr = tr - fr, dc = tc - fc;
  if (k.pawnRules && target == EMPTY && (dr == 1 || dr == -1) && (dc == 1 || dc == -1))
    return MoveType::kEnPassant;
  if (tr == PromoRow[side] && k.promotes) return MoveType::kPromotion;
  if (fr == HomeRow(side) && tr == fr && k.castles && IsOwnPiece(side, target) && KindOf(target) == ROOK)
    return MoveType::kCastling;
  return MoveType::kPlain;
}

// Where castling starts and ends: queen side the king in col 5 and the rook in
// col 1, king side the king in col 2 and the rook in col 5; either way the
// rook lands in col 3 and the king beside it (col 2 or col 4).
struct CastlingCols {
  int king;
  int rook;
  int kingTo;
  int rookTo;
};
inline CastlingCols CastlingColsNow() {
  return queenSideCastling ? CastlingCols{5, 1, 2, 3} : CastlingCols{2, 5, 4, 3};
}

// Castling of `side` from (fr, fc) onto (tr, tc) is open, with `codeAt(row,
// col)` reading the board. Purely positional: neither earlier moves of king
// and rook nor attacked squares on the way are looked at; the caller knows
// that the king stands on (fr, fc).
template <class CodeAt>
bool CastlingOpen(int side, bool inCheck, int fr, int fc, int tr, int tc, CodeAt codeAt) {
  if (!castlingAllowed || inCheck) return false;
  if (fr != HomeRow(side) || tr != fr) return false;
  const CastlingCols cols = CastlingColsNow();
  if (fc != cols.king || tc != cols.rook) return false;
  const PieceCode target = codeAt(tr, tc);
  if (!IsOwnPiece(side, target) || KindOf(target) != ROOK) return false;
  const int step = tc > fc ? 1 : -1;
  for (int c = fc + step; c != tc; c += step) {
    if (!OnBoard(fr, c) || codeAt(fr, c) != EMPTY) return false;
  }
  return true;
}
