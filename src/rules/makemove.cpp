// Making and taking back moves on a level. A move at level L is made on
// LevelBoard(L) while level L - 1 still holds the position before it, so
// taking it back is a copy; nothing else is recorded.
#include "platform/format.h"
#include "platform/halt.h"
#include "rules/bits.h"
#include "rules/diag.h"
#include "rules/diag_internal.h"
#include "rules/moves.h"
#include "rules/movetype.h"

namespace {

// Moves the bloc entry (fr, fc) to (tr, tc); false when it is not there.
bool MoveBlocEntry(BlocList& bloc, int fr, int fc, int tr, int tc) {
  for (int k = 1; k <= bloc.count; ++k) {
    if (bloc.entry[k].row == fr && bloc.entry[k].col == fc) {
      // Changed in place so the piece keeps its index: move generation visits the bloc in this
      // order and treats entry 1 specially.
      bloc.entry[k] = BlocEntry{tr, tc};
      return true;
    }
  }
  return false;
}

void BlocProblemOnMove(int L, int side, int fr, int fc, int tr, int tc) {
  // Tested here so that ApplyMove can report a missing entry without a guard of its own.
  if (TraceLevel <= 0) return;
  RulesMessage(
      FormatUsing("PLAYER## LEVEL##: ", {double(side), double(L)}) +
      FormatUsing("BLOC PROBLEM ON MOVE # # -> # #", {double(DisplayRow(fr)), double(DisplayCol(fc)),
                                                      double(DisplayRow(tr)), double(DisplayCol(tc))}));
  RulesWaitForKey();
}

// Does not look at TraceLevel itself; both callers test it first.
void BlocProblemRemoving(int L, int side, int row, int col) {
  RulesMessage(FormatUsing("BLOC PROBLEM REMOVING PLAYER## LEVEL## ON # #",
                           {double(side), double(L), double(row), double(col)}));
  RulesWaitForKey();
}

void EmptyUnmove(int L, int side, int tr, int tc) {
  RulesMessage(FormatUsing("EMPTY UNMOVE PLAYER## LEVEL## I2J2 ## ##",
                           {double(side), double(L), double(DisplayRow(tr)), double(DisplayCol(tc))}));
  RulesWaitForKey();
}

// Castling empties the rook's square (the target); a check for the moved
// piece on its target must not take that for a fault.
bool WasCastling(const BoardArray& before, int side, int fr, int fc, int tr, int tc) {
  return MoveTypeOf(side, before[fr][fc], before[tr][tc], fr, fc, tr, tc) == MoveType::kCastling;
}

}  // namespace

// Makes on square sets the checks ApplyMove and UndoMove make on the board and bloc lists, for a
// trial move played on a copy. It only reports: neither position is changed.
void bits::ReportTrialMove(const Pos& before, int side, int from, int to, const Pos& after) {
  if (TraceLevel <= 0) return;
  const int L = before.level;
  const int opp = 3 - side;
  const int fr = RowOf(from), fc = ColOf(from), tr = RowOf(to), tc = ColOf(to);
  const PieceCode q = before.code[to];
  const MoveType type = MoveTypeOn(before, side, from, to);
  const bool castling = type == MoveType::kCastling;
  if (type == MoveType::kEnPassant && !(before.bloc[opp] & Bit(Sq(fr, tc))))
    BlocProblemRemoving(L, opp, fr, tc);
  if (!(before.bloc[side] & Bit(from))) BlocProblemOnMove(L, side, fr, fc, tr, tc);
  // Castling names the rook's square as its target, so the second bloc entry to look for is the
  // mover's own; otherwise it is that of a captured enemy piece.
  if (castling) {
    if (!(before.bloc[side] & Bit(to))) BlocProblemOnMove(L, side, fr, fc, tr, tc);
  } else if (IsOwnPiece(opp, q) && !(before.bloc[opp] & Bit(to))) {
    BlocProblemRemoving(L, opp, tr, tc);
  }
  // Castling always leaves the rook's square empty: that is no fault.
  if (!castling && after.code[to] == EMPTY) EmptyUnmove(L, side, tr, tc);
}

// Takes a captured piece off the side's bloc and lowers the side's counter, which is kept in row 0
// of the level's board.
void RemoveFromBloc(int L, int side, int row, int col) {
  BlocList& bloc = Bloc[L][side];
  for (int k = 1; k <= bloc.count; ++k) {
    if (bloc.entry[k].row == row && bloc.entry[k].col == col) {
      // The entry is blanked, not closed up, so count and the other indexes stay valid; loops over
      // a bloc must skip (0, 0) as off the board.
      bloc.entry[k] = BlocEntry{0, 0};
      if (LevelBoard[L][0][side] > 0) --LevelBoard[L][0][side];
      return;
    }
  }
  if (TraceLevel > 0) BlocProblemRemoving(L, side, row, col);
}

// Plays the move on the board, then the blocs, then the king and check data. It does not test
// legality, and UndoMove can only take it back if level L - 1 holds the position before it.
void ApplyMove(int L, int side, int fr, int fc, int tr, int tc, int promoKind) {
  BoardArray& b = LevelBoard[L];
  // Settled before WriteMove changes the board the square sets would be compared with.
  const bool follow = TraceLevel <= 0 && OnBoard(fr, fc) && OnBoard(tr, tc) && bits::FollowsLevel(L);
  const int opp = 3 - side;
  // Both codes are read now because WriteMove overwrites the squares; q later tells whether an
  // enemy piece was captured.
  const PieceCode p = b[fr][fc];
  const PieceCode q = b[tr][tc];
  const MoveType type = WriteMove(side, p, q, fr, fc, tr, tc, promoKind,
                                  [&b](int r, int c, PieceCode code) { b[r][c] = code; });
  // The captured pawn is on the from row: a pawn going from (5, 2) to (6, 3) takes the one on (5,
  // 3).
  if (type == MoveType::kEnPassant) RemoveFromBloc(L, opp, fr, tc);

  BlocList& bloc = Bloc[L][side];
  // Two own pieces move and nothing is captured, so both entries are changed, each to its castling
  // col on the home row.
  if (type == MoveType::kCastling) {
    const CastlingCols cols = CastlingColsNow();
    if (!MoveBlocEntry(bloc, fr, fc, fr, cols.kingTo)) BlocProblemOnMove(L, side, fr, fc, tr, tc);
    if (!MoveBlocEntry(bloc, tr, tc, fr, cols.rookTo)) BlocProblemOnMove(L, side, fr, fc, tr, tc);
  } else {
    if (!MoveBlocEntry(bloc, fr, fc, tr, tc)) BlocProblemOnMove(L, side, fr, fc, tr, tc);
    if (IsOwnPiece(opp, q)) RemoveFromBloc(L, opp, tr, tc);
  }
  if (follow) bits::FollowMove(L, side, fr, fc, tr, tc, promoKind);
  // Comes last because it reads the finished board and blocs; it sets InCheck for both sides,
  // which the general move generator reads straight after this call.
  RefreshKings(L);
}

// Copies back from level L - 1 just the squares a move can have changed, then the counters, king
// data and blocs of both sides.
void UndoMove(int trace, int L, int side, int fr, int fc, int tr, int tc) {
  // Level 0 has no level below it to copy from.
  if (L < 1) {
    RulesMessage(FormatUsing("UNHOP L:##", {double(L)}));
    Stop();
  }
  BoardArray& b = LevelBoard[L];
  const BoardArray& before = LevelBoard[L - 1];
  // Must run before the squares are restored, while the target still shows what the move left
  // there.
  if (b[tr][tc] == EMPTY && TraceLevel > 0 && !WasCastling(before, side, fr, fc, tr, tc))
    EmptyUnmove(L, side, tr, tc);
  b[fr][fc] = before[fr][fc];
  b[tr][tc] = before[tr][tc];
  b[fr][tc] = before[fr][tc];  // a pawn taken en passant
  if (fr == tr && fr == HomeRow(side)) {
    // A move along the home row may have been castling: restore the whole row.
    for (int c = 1; c <= boardCols; ++c) b[fr][c] = before[fr][c];
  }
  // Check flags and king squares are copied too, so no RefreshKings is needed here.
  for (int s = 1; s <= 2; ++s) {
    b[0][s] = before[0][s];
    KingPresent[L][s] = KingPresent[L - 1][s];
    InCheck[L][s] = InCheck[L - 1][s];
    KingRow[L][s] = KingRow[L - 1][s];
    KingCol[L][s] = KingCol[L - 1][s];
    const BlocList& src = Bloc[L - 1][s];
    BlocList& dst = Bloc[L][s];
    dst.count = src.count;
    for (int k = 1; k <= src.count; ++k) dst.entry[k] = src.entry[k];
  }
  if (trace == 1 && TraceLevel > 0) RulesShowLevelBoard(L);
}

// Plays entry moveIndex (from 1) of the level's move list if the movement rules allow it; on false
// the board and blocs are untouched. Whether the mover's own king is left in check is not tested
// here.
bool TryMove(int trace, int L, int moveIndex) {
  const MoveListTable& list = MoveList[L];
  if (moveIndex < 1 || moveIndex > list.count) Stop();
  const int side = LevelSide[L];
  const MoveRecord& m = list.move[moveIndex];
  const int fr = m.FromRow, fc = m.FromCol, tr = m.ToRow, tc = m.ToCol;
  bool legal = false;
  // Stays false when the square sets cannot answer: diagnostics on, a square off the board, a bad
  // position, or ok cleared by TargetsFrom. IsLegalMove then decides.
  bool asked = false;
  if (TraceLevel <= 0 && OnBoard(fr, fc) && OnBoard(tr, tc) && (fr != tr || fc != tc)) {
    // The movement rules of the piece as square sets: the same answer.
    const bits::Pos& p = bits::Current(L);
    if (!p.bad) {
      bool ok = true;
      legal = (bits::TargetsFrom(p, side, bits::Sq(fr, fc), ok) & bits::Bit(bits::Sq(tr, tc))) != 0;
      asked = ok;
    }
  }
  if (!asked) legal = IsLegalMove(L, side, fr, fc, tr, tc);
  if (trace == 1 && TraceLevel > 0) RulesShowTryLine(1, L, side, moveIndex, fr, fc, tr, tc, legal);
  if (!legal) {
    if (TraceLevel > 0) {
      const BoardArray& b = LevelBoard[L];
      RulesMessage(FormatUsing("MAKETRY PROB PLAYER## LEVEL##: ", {double(side), double(L)}) +
                   FormatUsing("###/### ", {double(moveIndex), double(list.count)}) +
                   FormatUsing("## ## -> ## ##", {double(DisplayRow(fr)), double(DisplayCol(fc)),
                                                  double(DisplayRow(tr)), double(DisplayCol(tc))}) +
                   FormatUsing(" ## ##", {double(b[fr][fc]), double(b[tr][tc])}));
      if (trace == 1) RulesShowLevelBoard(L);
      RulesWaitForKey();
    }
    return false;
  }
  ApplyMove(L, side, fr, fc, tr, tc, m.PromoKind);
  if (trace == 1 && TraceLevel > 0) RulesShowLevelBoard(L);
  if (TraceLevel == 2) RulesWaitForKey();
  return true;
}
