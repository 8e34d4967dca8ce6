// A new game's engine state on an empty board of `rows` rows with the ZORP
// officer kinds (R, B, Q, N; the queen is the default promotion), as most
// engine tests want it.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>

#include "rules/board.h"
#include "rules/kinds.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "state/state.h"

inline void UseZorpBoard(int rows) {
  boardRows = rows;
  boardCols = 5;
  PrepareNewGame();
  OfficerKinds[1] = ROOK;
  OfficerKinds[2] = BISHOP;
  OfficerKinds[3] = QUEEN;
  OfficerKinds[4] = KNIGHT;
  DefaultPromoSlot = 3;
}

// A new game as the set-up questions leave it, with the set-up's random draws
// seeded, on a clean rules state: White to move.
inline void StartNewGame(const GameOptions& o, std::uint64_t seed) {
  ResetRulesState();
  SetUpGameWith(o, seed);
}

// The ZORP start of `rows` rows without castling or en passant (its set-up
// draws nothing at random): White to move.
inline void StartZorp(int rows) { SetUpGameWith(GameOptions{false, rows, false, false, false}, 1); }

// Level 1 holds the game position after sideToMove's move: it becomes the game
// position, recorded as the game records it (en passant and repetitions read
// the record), and the other side is to move.
inline void TakeLevelOneAsGameMove() {
  std::memcpy(GameBoard, LevelBoard[1], sizeof GameBoard);
  HistorySlot = HistorySlot % kHistorySlots + 1;
  std::memcpy(PositionHistory[HistorySlot], GameBoard, sizeof GameBoard);
  sideToMove = 3 - sideToMove;
}

// Whether m is one of the moves the game lists for sideToMove in GameBoard
// (leaves level 1 holding that position and its list).
inline bool GameListsMove(const MoveRecord& m) {
  LoadRootPosition(GameBoard);
  GenerateMoves(1);
  for (int i = 1; i <= MoveList[1].count; ++i) {
    const MoveRecord& g = MoveList[1].move[i];
    if (g.FromRow == m.FromRow && g.FromCol == m.FromCol && g.ToRow == m.ToRow && g.ToCol == m.ToCol &&
        g.PromoKind == m.PromoKind)
      return true;
  }
  return false;
}

// One game move drawn at random from the side to move's list and played as
// the game plays it; false when the side has no move.
inline bool PlayRandomGameMove(std::mt19937& rng) {
  LoadRootPosition(GameBoard);
  GenerateMoves(1);
  if (MoveList[1].count < 1) return false;
  const MoveRecord m = MoveList[1].move[1 + rng() % static_cast<unsigned>(MoveList[1].count)];
  ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
  TakeLevelOneAsGameMove();
  return true;
}

// Both kings are on the game board: the game goes on.
inline bool BothKingsOnBoard() {
  bool king[3] = {false, false, false};
  for (int r = 1; r <= boardRows; ++r)
    for (int c = 1; c <= boardCols; ++c)
      if (KindOf(GameBoard[r][c]) == KING) king[GameBoard[r][c] < 0 ? WHITE : BLACK] = true;
  return king[WHITE] && king[BLACK];
}

// Every start kind: both variants and sizes, castling on either side, en
// passant.
struct NamedStart {
  const char* name;
  GameOptions options;
};
inline constexpr NamedStart kEveryStart[] = {
    {"zorp 5x5", {false, 5, false, false, false}},
    {"zorp 6x5", {false, 6, false, false, false}},
    {"zorp 5x5 queen-side castling, en passant", {false, 5, true, true, true}},
    {"zorp 6x5 king-side castling, en passant", {false, 6, true, false, true}},
    {"zorp 5x5 king-side castling", {false, 5, true, false, false}},
    {"zorp 6x5 queen-side castling", {false, 6, true, true, false}},
    {"zorper 5x5 en passant", {true, 5, false, false, true}},
    {"zorper 6x5", {true, 6, false, false, false}},
    {"zorper 5x5", {true, 5, false, false, false}},
    {"zorper 6x5 en passant", {true, 6, false, false, true}},
};
