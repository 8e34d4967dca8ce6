// A match: the games between two players, both colours of every opening,
// played in parallel, one process per game (the exact search's state is
// program-wide), each process's game written back to this one on a pipe.
// The record gets the games' blocks in the games' order, each as soon as
// every game before it is in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "players.h"
#include "referee.h"

struct MatchConfig {
  PlayerEntry first;
  PlayerEntry second;
  PlayerSettings settings;
  std::vector<Opening> openings;
  std::string openingsSource;  // the file they came from
  int games = 0;               // 0: both colours of every opening
  int jobs = 1;
  int maxRounds = 200;
  std::uint64_t seed = 1;
  std::string recordPath;
};

// Game i (from 0) plays opening i / 2 (round and round the set), the first
// player White in the even games and Black in the odd ones.
struct ScheduledGame {
  int number = 0;  // from 1
  int opening = 0;
  bool firstIsWhite = true;
  GameSetup setup;
};
std::vector<ScheduledGame> ScheduleMatch(const MatchConfig& config);

// Plays one scheduled game in this process, with players made here.
GameResult PlayScheduledGame(const MatchConfig& config, const ScheduledGame& game);

// A game's result as a game process hands it back, and read again.
std::string EncodeResult(const GameResult& r);
bool DecodeResult(const std::string& text, GameResult& r);

// The score of the first player against the second, per colour and per
// opening, how the games ended and the Elo difference; `results[i]` is
// game i's, `done[i]` whether it finished.
std::string MatchSummary(const MatchConfig& config, const std::vector<ScheduledGame>& games,
                         const std::vector<GameResult>& results, const std::vector<bool>& done);

// Plays the match, a line on `out` as each game ends, then the summary.
// The exit status: 0 when every game was played, 1 otherwise.
int RunMatch(const MatchConfig& config, std::FILE* out);
