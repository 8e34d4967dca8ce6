// Movement rules of the twelve kinds and the move list of a level. The rules
// are a yes/no test of a (from, to) pair; the generator asks it for every
// square of the board.
#include <string>

#include "platform/format.h"
#include "platform/halt.h"
#include "reference/engine/reference.h"
#include "rules/diag.h"
#include "rules/diag_internal.h"
#include "rules/moves.h"

namespace ref {

namespace {

// Gives the direction as -1, 0 or 1, so a target three columns to the left yields a step of -1 and
// a target in the same column yields 0.
int Sign(int x) { return (x > 0) - (x < 0); }
int Abs(int x) { return x < 0 ? -x : x; }

// Steps from the from-square towards the target; legal when it is reached
// over empty squares and is empty or holds an enemy piece.
bool SliderWalk(const BoardArray& b, int side, int fr, int fc, int tr, int tc) {
  // The callers must pass a pair on one line or diagonal. From (1,1) to (1,4) the step is (0,1):
  // with (1,2) and (1,3) empty, an empty (1,4) is accepted at the top of the loop and an occupied
  // one by the final test, unless the piece there is the mover's own.
  const int sr = Sign(tr - fr);
  const int sc = Sign(tc - fc);
  int r = fr;
  int c = fc;
  for (;;) {
    if (r == tr && c == tc) return true;
    r += sr;
    c += sc;
    // Leaving the board ends the walk, so a pair that is not on one line still terminates instead
    // of reading outside the array.
    if (!OnBoard(r, c)) return false;
    const PieceCode code = b[r][c];
    if (code == EMPTY) continue;
    return r == tr && c == tc && !IsOwnPiece(side, code);
  }
}

bool BishopRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  return dr == dc && dr > 0 && SliderWalk(b, side, fr, fc, tr, tc);
}
bool RookRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  // Exactly one difference may be zero; the inequality of the two tests also rejects a move that
  // goes nowhere.
  return (dr == 0) != (dc == 0) && SliderWalk(b, side, fr, fc, tr, tc);
}
bool QueenRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  return BishopRule(b, side, fr, fc, tr, tc, dr, dc) || RookRule(b, side, fr, fc, tr, tc, dr, dc);
}
bool KnightRule(int side, PieceCode target, int dr, int dc) {
  return ((dr == 1 && dc == 2) || (dr == 2 && dc == 1)) && !IsOwnPiece(side, target);
}

// Row 2 for side 1 and the last row but one for the other side, so row 7 on a board of eight rows.
int PawnStartRow(int side) { return side == 1 ? 2 : boardRows - 1; }

// The position before the last move at this level: the level above, or at the
// root the recorded game position before the latest one.
const BoardArray& PreviousPosition(int L) {
  if (L >= 2) return LevelBoard[L - 1];
  // The history is a ring numbered from 1: the slot before slot 1 is kHistorySlots.
  int slot = HistorySlot - 1;
  if (slot < 1) slot = kHistorySlots;
  return PositionHistory[slot];
}

bool PawnRule(int L, int side, int fr, int fc, int tr, int tc) {
  const BoardArray& b = LevelBoard[L];
  // Side 1 advances towards higher rows and the other side towards lower ones, so a positive value
  // means forward for either.
  const int forward = side == 1 ? tr - fr : fr - tr;
  const int dc = Abs(tc - fc);
  if (dc > 1 || forward < 1 || forward > 2) return false;
  if (dc == 0) {
    if (b[tr][tc] != EMPTY) return false;
    if (forward == 1) return true;
    // The square jumped over: from row 2 to row 4 this is row 3. The flag enPassantAllowed governs
    // the double step as well as the en passant capture, so clearing it removes both.
    const int passed = (fr + tr) / 2;
    return enPassantAllowed && fr == PawnStartRow(side) && b[passed][tc] == EMPTY;
  }
  if (forward != 1) return false;
  if (IsOwnPiece(3 - side, b[tr][tc])) return true;
  if (!enPassantAllowed || b[tr][tc] != EMPTY) return false;
  const PieceCode enemyPawn = static_cast<PieceCode>(side == 1 ? PAWN : -PAWN);
  if (b[fr][tc] != enemyPawn) return false;
  const BoardArray& prev = PreviousPosition(L);
  // En passant needs proof that the neighbouring pawn has just made its double step. On eight
  // rows, side 1 capturing from (5,4) to (6,5) needs an enemy pawn on (5,5) now, and in the
  // previous position the same pawn code on (7,5) with (5,5) and (6,5) empty.
  return prev[fr][tc] == EMPTY && prev[tr][tc] == EMPTY && prev[PawnStartRow(3 - side)][tc] == enemyPawn;
}

// Purely positional: neither earlier moves of king and rook nor attacked
// squares on the way are looked at.
bool CastlingRule(int L, int side, int fr, int fc, int tr, int tc) {
  // The stored flag is read rather than calling IsInCheck, which asks IsLegalMove about the enemy
  // king and would come back here, each side's question raising the other's without end. The flag
  // must therefore match the board before castling is tested.
  if (!castlingAllowed || InCheck[L][side]) return false;
  if (fr != HomeRow(side) || tr != fr) return false;
  if (queenSideCastling) {
    if (fc != boardCols || fc - tc != boardCols - 1) return false;
  } else {
    if (fc != 2 || tc - fc != boardCols - 2) return false;
  }
  const BoardArray& b = LevelBoard[L];
  const PieceCode target = b[tr][tc];
  // Castling is expressed as the king moving onto its own rook, the one case where a target
  // holding an own piece is accepted.
  if (!IsOwnPiece(side, target) || KindOf(target) != ROOK) return false;
  const int step = Sign(tc - fc);
  for (int c = fc + step; c != tc; c += step) {
    if (!OnBoard(fr, c) || b[fr][c] != EMPTY) return false;
  }
  return true;
}

// Reached when a piece code matches none of the kinds. Being noreturn, it lets IsLegalMove end
// without a return value.
[[noreturn]] void IllegalPiece(int L, int side, int fr, int fc, int tr, int tc) {
  std::string text = "ILLEGAL PIECE PLAYER## LEVEL## ## ## ## ##";
  for (int v : {side, L, fr, fc, tr, tc}) text += NumberText(v) + " ";
  RulesMessage(text);
  Stop();
}

// Entries are numbered from 1, and a promoKind of 0 marks a move without promotion.
void AppendMove(int L, int fr, int fc, int tr, int tc, int promoKind) {
  MoveListTable& list = MoveList[L];
  // Past the cap the last entry is overwritten by each further move.
  const int n = list.count + 1 > kMaxMoves ? kMaxMoves : list.count + 1;
  list.count = n;
  list.move[n] = MoveRecord{1,
                            static_cast<std::int16_t>(fr),
                            static_cast<std::int16_t>(fc),
                            static_cast<std::int16_t>(tr),
                            static_cast<std::int16_t>(tc),
                            static_cast<std::int16_t>(promoKind)};
}

// Each move the rules allow is played on the level's own board, kept only if the mover's king is
// not in check afterwards, and taken back. The undo copies from the level above, so level L must
// equal L - 1 on entry.
void GeneratePieceMoves(int L, int side, int fr, int fc) {
  if (!OnBoard(fr, fc)) return;
  const bool pawnLike = IsPawnLike(LevelBoard[L][fr][fc]);
  for (int tr = 1; tr <= boardRows; ++tr) {
    for (int tc = 1; tc <= boardCols; ++tc) {
      if (!IsLegalMove(L, side, fr, fc, tr, tc)) continue;
      ApplyMove(L, side, fr, fc, tr, tc, OfficerKinds[DefaultPromoSlot]);
      // Must be read before UndoMove, while the flag still describes the trial position.
      const bool leftInCheck = InCheck[L][side];
      UndoMove(0, L, side, fr, fc, tr, tc);
      if (leftInCheck) continue;
      if (tr == PromoRow[side] && pawnLike) {
        // One trial with the default promotion piece decides for all four entries.
        for (int slot = 1; slot <= 4; ++slot) AppendMove(L, fr, fc, tr, tc, OfficerKinds[slot]);
      } else {
        AppendMove(L, fr, fc, tr, tc, 0);
      }
    }
  }
}

}  // namespace

// An enemy wizard on any of the eight neighbouring squares freezes a piece, whatever its kind, so
// two opposing wizards side by side freeze each other.
bool IsFrozen(int L, int side, int row, int col) {
  const PieceCode wizard = static_cast<PieceCode>(side == 1 ? WIZARD : -WIZARD);
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = col - 1; c <= col + 1; ++c) {
      if ((r != row || c != col) && OnBoard(r, c) && LevelBoard[L][r][c] == wizard) return true;
    }
  }
  return false;
}

// Tests movement only; whether the mover's own king is left in check is decided in
// GeneratePieceMoves. IsInCheck relies on this split, since it calls here for every enemy piece.
bool IsLegalMove(int L, int side, int fr, int fc, int tr, int tc) {
  if (!OnBoard(fr, fc) || !OnBoard(tr, tc) || (fr == tr && fc == tc)) return false;
  const BoardArray& b = LevelBoard[L];
  const PieceCode piece = b[fr][fc];
  if (!IsOwnPiece(side, piece)) return false;
  // Comes before all the movement rules, so a frozen piece neither moves nor gives check, and a
  // frozen king cannot castle.
  if (IsFrozen(L, side, fr, fc)) return false;
  const PieceCode target = b[tr][tc];
  const int dr = Abs(tr - fr);
  const int dc = Abs(tc - fc);
  const int kind = KindOf(piece);
  if (kind == PAWN) return PawnRule(L, side, fr, fc, tr, tc);
  if (kind == KING) {
    // Asked first because the ordinary king step refuses any square holding an own piece, the
    // castling rook included.
    if (CastlingRule(L, side, fr, fc, tr, tc)) return true;
    return dr <= 1 && dc <= 1 && !IsOwnPiece(side, target);
  }
  if (kind == BISHOP) return BishopRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == KNIGHT) return KnightRule(side, target, dr, dc);
  if (kind == ROOK) return RookRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == QUEEN) return QueenRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == EARL) {
    const bool leap = (dr == 2 && dc == 2) || (dr == 2 && dc == 0) || (dr == 0 && dc == 2);
    return leap && !IsOwnPiece(side, target);
  }
  // The wizard and the joker enter empty squares only, so they never capture and never give check.
  if (kind == WIZARD) return dr <= 1 && dc <= 1 && target == EMPTY;
  if (kind == JOKER) return target == EMPTY;
  if (kind == ARCHER) {
    const int forward = side == 1 ? tr - fr : fr - tr;
    if (dc != 0) return false;
    if (forward == 1) return target == EMPTY;
    // The archer captures two squares straight ahead without looking at the square between: from
    // (2,3), side 1 can take on (4,3) even if (3,3) is occupied.
    return forward == 2 && IsOwnPiece(3 - side, target);
  }
  if (kind == DUKE) return KnightRule(side, target, dr, dc) || QueenRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == MOTHER) return QueenRule(b, side, fr, fc, tr, tc, dr, dc) || target == EMPTY;
  IllegalPiece(L, side, fr, fc, tr, tc);
}

// The order of the list is the order in which the search tries moves, so changing it can alter
// cutoffs and the choice between equal values.
void GenerateMoves(int L) {
  const int side = LevelSide[L];
  MoveList[L].count = 0;
  const BlocList& bloc = Bloc[L][side];
  if (bloc.count == 0) return;
  // The king comes right after the first piece that has a move.
  bool kingVisited = false;
  // Entry 1 is held back as the king. If entry 2 has no move and entry 3 has one, the visiting
  // order is 2, 3, 1, 4.
  for (int k = 2; k <= bloc.count; ++k) {
    GeneratePieceMoves(L, side, bloc.entry[k].row, bloc.entry[k].col);
    if (!kingVisited && MoveList[L].count > 0) {
      GeneratePieceMoves(L, side, bloc.entry[1].row, bloc.entry[1].col);
      kingVisited = true;
    }
  }
  // Covers a king standing alone, where the loop never runs, and a side whose other pieces cannot
  // move.
  if (!kingVisited) GeneratePieceMoves(L, side, bloc.entry[1].row, bloc.entry[1].col);
}

}  // namespace ref
