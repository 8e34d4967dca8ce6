// A new game's engine state on an empty board of `rows` rows with the ZORP
// officer kinds (R, B, Q, N; the queen is the default promotion), as most
// engine tests want it.
#pragma once

#include <cstdint>
#include <cstring>

#include "rules/board.h"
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
