// An exact level (1..9): the game's own computer player, its search, its
// draw offers and its answers, as the game plays it.
#pragma once

#include "player.h"

class ExactPlayer : public Player {
 public:
  explicit ExactPlayer(int searchLevel) : level_(searchLevel) {}
  std::string Name() const override;
  int RecordLevel() const override { return level_; }
  TurnChoice ChooseMove(const GameRecord& game) override;
  bool AcceptsDraw(int side) override;

 private:
  int level_;
};
