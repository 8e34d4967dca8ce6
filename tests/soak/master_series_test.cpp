// Computer-against-computer games at the master level through the whole
// program, at random set-ups on both board sizes: each must end by the
// game's own rules (a side without a move or a king, or a draw agreed or
// counted down) long before the round cap at which a watching person would
// stop it with "!"; two masters that go round in a circle, or wander without
// taking anything, agree a draw or count one down. Every game's block in
// VELKRIS.REC says LEVEL M and plays back through the rules.
//
//   VELKRIS_MASTER_GAMES   games in each of the two series (default 8)
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ai/computer.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "rules/board.h"
#include "shell/game.h"
#include "shell/record.h"
#include "shell/reset.h"
#include "soak/series_console.h"
#include "soak/soak_support.h"

namespace soak {
namespace {

// Answers every set-up question at random, the level question with M, and
// notes each game's result when the next game is asked for.
class MasterConsole : public SeriesConsoleBase {
 public:
  MasterConsole(std::mt19937_64& rng, double startTime, int games)
      : SeriesConsoleBase(rng, "M", kRoundCap, startTime), games_(games) {}
  static constexpr int kRoundCap = 150;
  std::vector<std::string> results;

 protected:
  void GameOver() override {
    results.push_back(ResultLine());
    NextGameOrQuit(static_cast<int>(results.size()) >= games_);
  }

 private:
  int games_;
};

// One series in a fresh folder (the board size is drawn once for it);
// returns that size.
int PlaySeries(double startTime, std::uint64_t seed, int games) {
  WorkFolder folder;
  {
    // Both sides the computer, the shortest pause, the master level.
    std::ofstream set("VELKRIS.SET", std::ios::binary);
    set << " 2             2             .1            10 \r\n 0            -1 \r\n";
  }
  ResetProgramState();
  // A small fixed depth: quick, and the same games on every machine.
  masterFixedDepth = 4;
  std::mt19937_64 rng(seed);
  MasterConsole console(rng, startTime, games);
  console.SetTimeLimit(games * 4 * 3600.0);
  int status = -1;
  if (!RunQuietly(console, status))
    ADD_FAILURE() << "the series hung after " << console.results.size() << " games\n" << ScreenDump();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(static_cast<int>(console.results.size()), games);
  EXPECT_EQ(console.cappedGames, 0) << "games that only a watching person's \"!\" ended";
  const int rows = boardRows;

  const std::vector<RecordBlock> blocks = SplitRecord(Slurp("VELKRIS.REC"));
  EXPECT_EQ(blocks.size(), console.results.size());
  auto g = std::make_unique<GameRecord>();
  std::map<std::string, int> tally;
  for (std::size_t i = 0; i < blocks.size() && i < console.results.size(); ++i) {
    SCOPED_TRACE("game " + std::to_string(i + 1) + ": " + console.results[i]);
    ResetProgramState();
    std::string ending, error;
    if (!ParseRecordBlock(blocks[i], *g, ending, error)) {
      ADD_FAILURE() << error;
      continue;
    }
    EXPECT_EQ(g->level, kMasterLevel);
    EXPECT_EQ(ending, "RESULT " + console.results[i]);
    EXPECT_TRUE(ReplayRecord(*g, g->Plies(), error)) << error;
    ++tally[console.results[i].substr(0, console.results[i].find(" GAME"))];
  }
  std::string summary;
  for (const auto& [result, count] : tally) summary += " " + std::to_string(count) + " " + result + ";";
  std::printf("master series: %d games of %d rows:%s\n", games, rows, summary.c_str());
  return rows;
}

TEST(MasterSeries, ComputerGamesAtTheMasterLevelEndByTheRulesAndReplay) {
  const int games = static_cast<int>(LongFromEnv("VELKRIS_MASTER_GAMES", 8));
  // Two clocks at the start give the two board sizes.
  const int a = PlaySeries(10 * 3600.0, 21, games);
  const int b = PlaySeries(13 * 3600.0, 22, games);
  EXPECT_NE(a, b) << "both series drew the same board size";
}

}  // namespace
}  // namespace soak
