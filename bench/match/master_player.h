// The master search as a player: one thread, the match's time a move (or a
// depth), its tables kept from move to move of a game and emptied at the
// next, its draws by the master's own rules (master::OffersDraw and
// master::AcceptsDraw).
#pragma once

#include "player.h"
#include "players.h"

class MasterPlayer : public EntryPlayer {
 public:
  using EntryPlayer::EntryPlayer;
  bool StartGame(const GameRecord& game, std::string& failure) override;
  TurnChoice ChooseMove(const GameRecord& game) override;
  bool AcceptsDraw(int side) override;

 private:
  int lastScore_ = 0;  // its latest search's score, for its side
};
