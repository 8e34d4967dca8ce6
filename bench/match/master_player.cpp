/*
 * Plays the master search as a match player: ChooseMove searches to a depth or for a time, and the
 * score it leaves in lastScore_ settles a later AcceptsDraw.
 */
#include "master_player.h"

#include "ai/computer.h"
#include "ai/helpers.h"
#include "ai/master.h"

bool MasterPlayer::StartGame(const GameRecord&, std::string&) {
  master::NewGame();
  lastScore_ = 0;
  return true;
}

TurnChoice MasterPlayer::ChooseMove(const GameRecord&) {
  master::Limits limits;
  if (entry_.depth > 0) {
    limits.depth = entry_.depth;
  } else {
    limits.seconds = MovetimeMs() / 1000.0;
  }
  const master::Report r = master::Search(limits);
  TurnChoice choice;
  // Returning here leaves lastScore_ at the score of the search before.
  if (r.best.MoveStatus < 1) {
    choice.failure = "the master search found no move";
    return choice;
  }
  lastScore_ = r.score;
  choice.move = r.best;
  choice.offersDraw = master::OffersDraw(r.score, CountQuietPlies());
  return choice;
}

bool MasterPlayer::AcceptsDraw(int) { return master::AcceptsDraw(lastScore_); }
