// Move generation, making and unmaking moves, and check detection over the
// levels of board.h.
#pragma once

#include <cstdint>

#include "rules/board.h"

constexpr int kMoveListLevels = 10;  // move lists for levels 0..10
constexpr int kMaxMoves = 100;

struct MoveRecord {
  std::int16_t MoveStatus;  // 1 when generated; below 1: must not be used
  std::int16_t FromRow;
  std::int16_t FromCol;
  std::int16_t ToRow;  // castling: the square of the own rook
  std::int16_t ToCol;
  std::int16_t PromoKind;  // 0: none (the default promotion kind if it promotes)
};

struct MoveListTable {
  int count;                       // 0..100
  MoveRecord move[kMaxMoves + 1];  // entries 1..count
};
// Per thread, as the levels are (board.h).
extern constinit thread_local MoveListTable MoveList[kMoveListLevels + 1];

// --- positions -----------------------------------------------------------------
void LoadGamePosition(const BoardArray& board);
void LoadRootPosition(const BoardArray& board);
void CopyLevel(int level);  // level 1..11: copies level - 1 into level
void BuildBlocs(int level);
void SortBloc(int level, int side);

// --- movement rules and generation -------------------------------------------------
bool IsLegalMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol);
bool IsFrozen(int level, int side, int row, int col);
void GenerateMoves(int level);

namespace bits {
struct Pos;
struct Attacks;
}  // namespace bits
// Whether the square-set generator serves this level's position for `side`,
// and how many entries GenerateMoves would then list: the search's leaves
// need only the count.
bool CanGenerateMovesFast(const bits::Pos& p, int level, int side);
int CountMovesFast(const bits::Pos& p, const bits::Attacks& at, int side);
// GenerateMoves for a position given as square sets, with `bloc` the side's
// bloc it lists the pieces of (CanGenerateMovesFast must hold).
void GenerateMovesFrom(const bits::Pos& p, const bits::Attacks& at, const BlocList& bloc, int L, int side);

// --- making and unmaking ---------------------------------------------------------
void ApplyMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol, int promoKind);
void UndoMove(int trace, int level, int side, int fromRow, int fromCol, int toRow, int toCol);
bool TryMove(int trace, int level, int moveIndex);
void RemoveFromBloc(int level, int side, int row, int col);

// --- kings and check -------------------------------------------------------------
void FindKing(int level, int side);
bool IsInCheck(int level, int side);
void RefreshKings(int level);
