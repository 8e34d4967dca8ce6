#include "exact_player.h"

#include "ai/computer.h"
#include "ai/search.h"
#include "state/state.h"

std::string ExactPlayer::Name() const { return "level " + std::to_string(level_); }

TurnChoice ExactPlayer::ChooseMove(const GameRecord&) {
  // The computer's turn up to its choice, then its offer, as ComputerMove
  // makes them.
  level = level_;
  SearchComputerMove(GameBoard);
  TurnChoice choice;
  if (searchInterrupted) {
    choice.failure = "the search was interrupted";
    return choice;
  }
  choice.move = bestLine[1];
  choice.offersDraw = ComputerOffersDraw(level_, bestScore[1], 0);
  return choice;
}

bool ExactPlayer::AcceptsDraw(int side) { return ComputerAcceptsDraw(level_, side); }
