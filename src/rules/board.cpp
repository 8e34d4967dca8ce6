/*
 * Defines the rules engine's shared state and returns it to a zeroed start. The piece tables are
 * copied from the kind rows, so they must be loaded before names, letters or values are read.
 * Looking up the preceding position joins two stores: the search levels and the ring of game
 * positions.
 */
#include "rules/board.h"

#include <cstring>

#include "rules/diag.h"
#include "rules/moves.h"

const char* PieceName[kKindCount + 1];
char PieceLetter[kKindCount + 1];
int PieceValue[kKindCount + 1];

BoardArray GameBoard;
constinit thread_local BoardArray LevelBoard[kTopLevel + 1] = {};
constinit thread_local int LevelSide[kTopLevel + 1] = {};
constinit thread_local BlocList Bloc[kTopLevel + 1][3] = {};
constinit thread_local bool KingPresent[kTopLevel + 1][3] = {};
constinit thread_local int KingRow[kTopLevel + 1][3] = {};
constinit thread_local int KingCol[kTopLevel + 1][3] = {};
constinit thread_local bool InCheck[kTopLevel + 1][3] = {};
int PromoRow[3];
int OfficerKinds[5];
int DefaultPromoSlot;
BoardArray PositionHistory[kHistorySlots + 1];
int HistorySlot;
constinit thread_local MoveListTable MoveList[kMoveListLevels + 1] = {};

void LoadPieceKindTable() {
  // Row 0 is copied too, so the index KindIndex gives for an unknown code has an entry.
  for (int k = 0; k <= kKindCount; ++k) {
    PieceName[k] = kKinds[k].name;
    PieceLetter[k] = kKinds[k].letter;
    PieceValue[k] = kKinds[k].value;
  }
}

const BoardArray& PreviousPosition(int L) {
  if (L >= 2) return LevelBoard[L - 1];
  // With HistorySlot 7 this reads slot 6; with 1 it gets 0 and wraps to slot 10.
  int slot = HistorySlot - 1;
  if (slot < 1) slot = kHistorySlots;
  return PositionHistory[slot];
}

void ResetRulesState() {
  LoadPieceKindTable();
  std::memset(GameBoard, 0, sizeof GameBoard);
  // The thread_local arrays are cleared for the calling thread only.
  std::memset(LevelBoard, 0, sizeof LevelBoard);
  std::memset(LevelSide, 0, sizeof LevelSide);
  std::memset(Bloc, 0, sizeof Bloc);
  std::memset(KingPresent, 0, sizeof KingPresent);
  std::memset(KingRow, 0, sizeof KingRow);
  std::memset(KingCol, 0, sizeof KingCol);
  std::memset(InCheck, 0, sizeof InCheck);
  std::memset(PromoRow, 0, sizeof PromoRow);
  std::memset(OfficerKinds, 0, sizeof OfficerKinds);
  DefaultPromoSlot = 0;
  std::memset(PositionHistory, 0, sizeof PositionHistory);
  HistorySlot = 0;
  std::memset(MoveList, 0, sizeof MoveList);
  TraceLevel = 0;
  // Drops installed display hooks, so a test needing them must set them after the reset.
  SetRulesDisplayHooks(RulesDisplayHooks{});
}
