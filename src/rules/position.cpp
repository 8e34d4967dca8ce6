// Building the level copies: the game position into level 0, one level into
// the next, and a level's blocs and king data from its board. Apart from the
// arrays of board.cpp, so that the king data comes from check.cpp without the
// two files calling each other.
#include <cstring>

#include "platform/halt.h"
#include "rules/board.h"
#include "rules/moves.h"

namespace {
int ValueOn(int L, const BlocEntry& e) {
  const int kind = KindOf(LevelBoard[L][e.row][e.col]);
  return kind >= 1 && kind <= kKindCount ? PieceValue[kind] : 0;
}
}  // namespace

void LoadGamePosition(const BoardArray& board) {
  for (int r = 0; r <= boardRows; ++r) {
    for (int c = 0; c <= boardCols; ++c) LevelBoard[0][r][c] = board[r][c];
  }
  LevelSide[0] = sideToMove;
  for (int l = 1; l <= kTopLevel; ++l) LevelSide[l] = (l % 2 == 1) ? sideToMove : 3 - sideToMove;
  BuildBlocs(0);
}

void LoadRootPosition(const BoardArray& board) {
  LoadGamePosition(board);
  CopyLevel(1);
}

void CopyLevel(int L) {
  if (L < 1 || L > kTopLevel) Stop();
  const int from = L - 1;
  if (boardCols == kMaxBoardCols && boardRows >= 0 && boardRows <= kMaxBoardRows) {
    // Rows 0..boardRows at their full width in one block.
    std::memcpy(LevelBoard[L], LevelBoard[from],
                sizeof(LevelBoard[L][0]) * static_cast<std::size_t>(boardRows + 1));
  } else {
    for (int r = 0; r <= boardRows; ++r) {
      for (int c = 0; c <= boardCols; ++c) LevelBoard[L][r][c] = LevelBoard[from][r][c];
    }
  }
  for (int side = 1; side <= 2; ++side) {
    InCheck[L][side] = InCheck[from][side];
    KingPresent[L][side] = KingPresent[from][side];
    KingRow[L][side] = KingRow[from][side];
    KingCol[L][side] = KingCol[from][side];
    const BlocList& src = Bloc[from][side];
    BlocList& dst = Bloc[L][side];
    dst.count = src.count;
    for (int k = 1; k <= src.count; ++k) dst.entry[k] = src.entry[k];
  }
}

void BuildBlocs(int L) {
  for (int side = 1; side <= 2; ++side) {
    LevelBoard[L][0][side] = 0;
    Bloc[L][side].count = 0;
  }
  for (int r = 1; r <= boardRows; ++r) {
    for (int c = 1; c <= boardCols; ++c) {
      const PieceCode code = LevelBoard[L][r][c];
      if (code == EMPTY) continue;
      const int side = code < 0 ? 1 : 2;
      BlocList& bloc = Bloc[L][side];
      // More than ten pieces cannot arise in play; never write past the list.
      if (bloc.count >= kBlocSize) continue;
      ++LevelBoard[L][0][side];
      bloc.entry[++bloc.count] = BlocEntry{r, c};
    }
  }
  SortBloc(L, 1);
  SortBloc(L, 2);
  RefreshKings(L);
}

void SortBloc(int L, int side) {
  BlocList& bloc = Bloc[L][side];
  int k = 2;
  while (k <= bloc.count) {
    if (ValueOn(L, bloc.entry[k - 1]) < ValueOn(L, bloc.entry[k])) {
      const BlocEntry t = bloc.entry[k - 1];
      bloc.entry[k - 1] = bloc.entry[k];
      bloc.entry[k] = t;
      k = 2;  // a new pass after every exchange
    } else {
      ++k;
    }
  }
}
