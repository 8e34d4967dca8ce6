// The state of a game in progress as one value: everything VELKRIS.TMP keeps,
// and within it what every turn changes, which the take-back keeps for each
// turn. Take copies the program-wide state into a value and Put copies it
// back, both through one routine with a direction, so the two cannot drift
// apart. A new field of the saved game is a member here, a line of that
// routine, and its place in the file's reader and writer (shell/files.cpp)
// and in the fuzz target's model of the file; the take-back and the tests'
// snapshots then carry it as they are.
#pragma once

#include "rules/board.h"

// What a turn changes, besides the position history, which changes by one
// slot a move (the take-back keeps that slot on its own).
struct TurnState {
  BoardArray board{};  // GameBoard; row 0 holds the piece counts
  int historySlot = 0;
  int sideToMove = 0;
  int moveNumber = 0;
  int roundNumber = 0;
  // The countdown to an agreed draw after a refused offer.
  bool drawPending = false;
  int drawSide = 0;
  int drawRound = 0;
  int drawMaterial[3]{};  // [side]

  void Take();
  void Put() const;
  bool operator==(const TurnState&) const = default;
};

// Everything VELKRIS.TMP holds. Only the entries the game uses are copied:
// sides 1 and 2, promotion slots 1 to 4, history slots 1 to kHistorySlots.
struct GameState {
  double gameTime = 0;
  double totalTime[3]{};  // [side]
  int firstSide = 0;
  bool castlingAllowed = false;
  bool queenSideCastling = false;
  bool enPassantAllowed = false;
  int boardRows = 0;
  int boardCols = 0;
  int defaultPromoSlot = 0;
  int officerKinds[5]{};
  BoardArray history[kHistorySlots + 1]{};
  TurnState turn;

  void Take();
  void Put() const;
  bool operator==(const GameState&) const = default;
};
