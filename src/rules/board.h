// Board and piece model of the rules engine: the piece-kind table, the game
// position, the per-level position copies with their piece lists (blocs) and
// king data, the position history, and the small coordinate and piece helpers.
// Everything is program-wide fixed-size state with 1-based indices; row 0 of a
// board holds the two sides' piece counts.
#pragma once

#include "rules/kinds.h"
#include "state/state.h"

constexpr int kMaxBoardRows = 6;  // boards are dimensioned rows 0..6
constexpr int kMaxBoardCols = 5;  // and cols 0..5
constexpr int kTopLevel = 11;     // levels 0..11 for boards, blocs and king data
constexpr int kBlocSize = 10;     // a side never has more than ten pieces
constexpr int kHistorySlots = 10;

// --- piece-kind table, indexed 1..12 (0 unused) ------------------------------
// The kind numbers PAWN .. MOTHER and the rows themselves are in kinds.h.
extern const char* PieceName[kKindCount + 1];
extern char PieceLetter[kKindCount + 1];
extern int PieceValue[kKindCount + 1];

// Fills PieceName/PieceLetter/PieceValue from the kind rows. Runs once at
// start-up (and from ResetRulesState).
void LoadPieceKindTable();

// --- positions ---------------------------------------------------------------
using BoardArray = PieceCode[kMaxBoardRows + 1][kMaxBoardCols + 1];

// The game position, owned by the shell; GameBoard[0][side] is that side's
// piece count.
extern BoardArray GameBoard;

// Level 0 is a copy of the game position, level 1 the root, level L the
// position after the move made at level L.
extern BoardArray LevelBoard[kTopLevel + 1];
extern int LevelSide[kTopLevel + 1];

struct BlocEntry {
  int row;
  int col;
};
// One side's piece list at one level: count 0..10 and entries 1..count.
// A captured piece's entry becomes (0, 0) and the count is left unchanged.
struct BlocList {
  int count;
  BlocEntry entry[kBlocSize + 1];
};
extern BlocList Bloc[kTopLevel + 1][3];  // [level][side]

extern bool KingPresent[kTopLevel + 1][3];
extern int KingRow[kTopLevel + 1][3];
extern int KingCol[kTopLevel + 1][3];
extern bool InCheck[kTopLevel + 1][3];

extern int PromoRow[3];  // [side]: WHITE -> boardRows, BLACK -> 1

// Officer kinds of slots 1..4 (the home-row pieces besides the king and the
// promotion choices) and the slot of the most valuable of them.
extern int OfficerKinds[5];
extern int DefaultPromoSlot;

// Ring of the last ten game positions; HistorySlot (0..10) is the latest, the
// slot before slot 1 is slot 10.
extern BoardArray PositionHistory[kHistorySlots + 1];
extern int HistorySlot;

// The position before the last move at a level, for en passant: the level
// above, or at the root the recorded game position before the latest one.
const BoardArray& PreviousPosition(int level);

// --- helpers -------------------------------------------------------------------
inline int HomeRow(int side) { return boardRows - PromoRow[side] + 1; }
// Pawns start on row 2 (White) and on the row before the last (Black).
constexpr int PawnStartRow(int side, int rows) { return side == 1 ? 2 : rows - 1; }
inline int PawnStartRow(int side) { return PawnStartRow(side, boardRows); }
inline bool OnBoard(int row, int col) { return row >= 1 && row <= boardRows && col >= 1 && col <= boardCols; }
inline bool IsOwnPiece(int side, int code) { return (side == 1 && code < 0) || (side == 2 && code > 0); }
inline int KindOf(int code) { return code < 0 ? -code : code; }
// The kind's row number, 0 for a code outside the table.
inline int KindIndex(int code) {
  const int k = KindOf(code);
  return k <= kKindCount ? k : 0;
}
inline bool IsPawnLike(int code) { return AnyInSet(kPromoters, KindOf(code)); }
// Board row <-> display row (counted from the top of the drawn board); its own
// inverse. The board is flipped top to bottom only.
inline int DisplayRow(int row) { return whiteAtBottom ? boardRows - row + 1 : row; }
inline int DisplayCol(int col) { return col; }

// Puts every piece of rules state back to its start values (and reloads the
// piece-kind table), so that each test starts clean.
void ResetRulesState();
