// Computer-against-computer games at random set-ups, each played to its end
// through the whole program; then every block of VELKRIS.REC is played back
// through the rules to the final position the game had, history included.
//
//   VELKRIS_REPLAY_GAMES   games in each of the two series (default 100)
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

struct Final {
  BoardArray board;
  BoardArray history[kHistorySlots + 1];
  int slot;
  std::string result;
};

// Answers every set-up question at random (levels 1 and 2), notes each
// game's final position and result when the next game is asked for, and
// quits after the last.
class ReplayConsole : public SeriesConsoleBase {
 public:
  ReplayConsole(std::mt19937_64& rng, double startTime, int games)
      : SeriesConsoleBase(rng, "12", kRoundCap, startTime), games_(games) {}
  std::vector<Final> finals;
  static constexpr int kRoundCap = 100;

 protected:
  void GameOver() override {
    Final f{};
    std::memcpy(f.board, GameBoard, sizeof f.board);
    std::memcpy(f.history, PositionHistory, sizeof f.history);
    f.slot = HistorySlot;
    f.result = ResultLine();
    finals.push_back(f);
    NextGameOrQuit(static_cast<int>(finals.size()) >= games_);
  }

 private:
  int games_;
};

// One series in a fresh folder; the board size is drawn once per run when
// the computer plays both sides, so each series has one size. Returns it.
int PlayAndReplay(double startTime, std::uint64_t seed, int games) {
  WorkFolder folder;
  {
    std::ofstream set("VELKRIS.SET", std::ios::binary);
    set << " 2             2             .1            1 \r\n 0            -1 \r\n";
  }
  ResetProgramState();
  std::mt19937_64 rng(seed);
  ReplayConsole console(rng, startTime, games);
  console.SetTimeLimit(games * 4 * 3600.0);
  int status = -1;
  if (!RunQuietly(console, status))
    ADD_FAILURE() << "the series hung after " << console.finals.size() << " games\n" << ScreenDump();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(static_cast<int>(console.finals.size()), games);
  const int rows = boardRows;

  const std::vector<RecordBlock> blocks = SplitRecord(Slurp("VELKRIS.REC"));
  EXPECT_EQ(blocks.size(), console.finals.size());
  auto g = std::make_unique<GameRecord>();
  int zorper = 0, castling = 0, enPassant = 0, plies = 0;
  for (std::size_t i = 0; i < blocks.size() && i < console.finals.size(); ++i) {
    SCOPED_TRACE("game " + std::to_string(i + 1));
    std::string ending, error;
    ResetProgramState();
    if (!ParseRecordBlock(blocks[i], *g, ending, error)) {
      ADD_FAILURE() << error;
      continue;
    }
    zorper += g->zorper;
    castling += g->castling;
    enPassant += g->enPassant;
    plies += g->Plies();
    const Final& f = console.finals[i];
    EXPECT_EQ(ending, "RESULT " + f.result);
    if (!ReplayRecord(*g, g->Plies(), error)) {
      ADD_FAILURE() << error;
      continue;
    }
    EXPECT_EQ(std::memcmp(GameBoard, f.board, sizeof f.board), 0);
    EXPECT_EQ(std::memcmp(PositionHistory, f.history, sizeof f.history), 0);
    EXPECT_EQ(HistorySlot, f.slot);
  }
  // Both variants and the options came up, in games of some length.
  EXPECT_GT(zorper, 0);
  EXPECT_LT(zorper, static_cast<int>(blocks.size()));
  EXPECT_GT(castling, 0);
  EXPECT_GT(enPassant, 0);
  EXPECT_GT(plies, 10 * static_cast<int>(blocks.size()));
  std::printf(
      "record replay: %zu games of %d rows, %d plies, %d in ZORPER, %d with castling, %d with en passant\n",
      blocks.size(), rows, plies, zorper, castling, enPassant);
  return rows;
}

TEST(RecordReplay, RandomComputerGamesPlayBackToTheirFinalPositions) {
  const int games = static_cast<int>(LongFromEnv("VELKRIS_REPLAY_GAMES", 100));
  // Two clocks at the start give the two board sizes.
  const int a = PlayAndReplay(10 * 3600.0, 11, games);
  const int b = PlayAndReplay(13 * 3600.0, 12, games);
  EXPECT_NE(a, b) << "both series drew the same board size";
}

}  // namespace
}  // namespace soak
