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

// The three special moves, each for a piece of kind row `k`:
// a pawn one step diagonally onto an empty square takes en passant,
inline bool IsEnPassant(const KindRow& k, PieceCode target, int fr, int fc, int tr, int tc) {
  const int dr = tr - fr, dc = tc - fc;
  return k.pawnRules && target == EMPTY && (dr == 1 || dr == -1) && (dc == 1 || dc == -1);
}
// a pawn-like piece onto its promotion row promotes,
inline bool IsPromotion(const KindRow& k, int side, int tr) { return k.promotes && tr == PromoRow[side]; }
// and the king onto its own rook along the home row castles.
inline bool IsCastling(const KindRow& k, int side, PieceCode target, int fr, int tr) {
  return k.castles && target != EMPTY && IsOwnPiece(side, target) && KindOf(target) == ROOK &&
         fr == HomeRow(side) && tr == fr;
}

// The type of the move (fr, fc) -> (tr, tc) of `side`, whose piece is `piece`
// and whose target holds `target`, in the order ApplyMove tests them: a
// pawn's diagonal step onto an empty square is en passant even on the
// promotion row.
inline MoveType MoveTypeOf(int side, PieceCode piece, PieceCode target, int fr, int fc, int tr, int tc) {
  const KindRow& k = kKinds[KindIndex(piece)];
  if (IsEnPassant(k, target, fr, fc, tr, tc)) return MoveType::kEnPassant;
  if (IsPromotion(k, side, tr)) return MoveType::kPromotion;
  if (IsCastling(k, side, target, fr, tr)) return MoveType::kCastling;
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

// Plays the move on a board through `put(row, col, code)`, square by square
// in the order ApplyMove writes them, and returns its type. promoKind <= 0
// promotes to the default kind.
template <class Put>
[[gnu::always_inline]] inline MoveType WriteMove(int side, PieceCode piece, PieceCode target, int fr, int fc,
                                                 int tr, int tc, int promoKind, Put put) {
  const MoveType type = MoveTypeOf(side, piece, target, fr, fc, tr, tc);
  switch (type) {
    case MoveType::kEnPassant:
      // The captured pawn stands beside the mover, in the target's column.
      put(tr, tc, piece);
      put(fr, fc, EMPTY);
      put(fr, tc, EMPTY);
      break;
    case MoveType::kPromotion: {
      const int kind = promoKind > 0 ? promoKind : OfficerKinds[DefaultPromoSlot];
      put(tr, tc, static_cast<PieceCode>(piece < 0 ? -kind : kind));
      put(fr, fc, EMPTY);
      break;
    }
    case MoveType::kCastling: {
      const CastlingCols cols = CastlingColsNow();
      put(fr, cols.kingTo, static_cast<PieceCode>(piece < 0 ? -KING : KING));
      put(fr, cols.rookTo, static_cast<PieceCode>(target < 0 ? -ROOK : ROOK));
      put(fr, fc, EMPTY);
      put(tr, tc, EMPTY);
      break;
    }
    case MoveType::kPlain:
      put(tr, tc, piece);
      put(fr, fc, EMPTY);
      break;
  }
  return type;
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
