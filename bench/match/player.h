// A player of the match tool. The referee (referee.h) keeps the game state
// program-wide, as the game does (GameBoard, sideToMove, the counters, the
// position history, the draw countdown), and asks the side to move's player
// for its move; one game is played per process, so a player may use the
// exact search's program-wide state freely.
//
// A new kind of player (another engine, another search of the game's own) is
// a class below this one and a case in MakePlayer (players.h), with its name
// in the syntax there and in --help.
#pragma once

#include <string>

#include "rules/moves.h"
#include "shell/record.h"

struct TurnChoice {
  MoveRecord move{};        // MoveStatus > 0: the move; 0: the player has none
  bool offersDraw = false;  // made before the move, as the computer makes it
  std::string failure;      // why there is no move: the player forfeits the game
};

class Player {
 public:
  virtual ~Player() = default;
  // As the match's lines name it: "level 7", "fsf 1000 ms".
  virtual std::string Name() const = 0;
  // The record's LEVEL line for a game of this player's (1..9), 0 when it
  // plays at none of the game's levels.
  virtual int RecordLevel() const = 0;
  // Once per game, before its first turn; the game's start and opening are
  // in `game`. False, with why, when the player cannot play (the game is
  // then forfeited).
  virtual bool StartGame(const GameRecord& game, std::string& failure) { return true; }
  // The move of sideToMove in GameBoard; `game` holds the start and every
  // move played so far (an engine of its own is told them).
  virtual TurnChoice ChooseMove(const GameRecord& game) = 0;
  // The answer to a draw offered to `side`, which is not to move.
  virtual bool AcceptsDraw(int side) = 0;
};
