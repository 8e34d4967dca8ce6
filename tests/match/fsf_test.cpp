// Fairy-Stockfish as a player: the positions and moves as it is told them,
// its scores in the game's units, and the variant it is given, checked on
// the installed engine itself where there is one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fsf_player.h"
#include "referee.h"
#include "state/state.h"

namespace {

std::string EnginePath() {
  if (const char* env = std::getenv("FAIRY_STOCKFISH")) return env;
  return access("/usr/games/fairy-stockfish", X_OK) == 0 ? "/usr/games/fairy-stockfish" : "";
}

TEST(FairyStockfishTest, StartPositionsAreItsOwn) {
  // The variant's startFen is the game's set-up, as it reads a FEN.
  for (int rows : {5, 6}) {
    GameSetup setup;
    setup.rows = rows;
    std::string why;
    ASSERT_TRUE(SetUpMatchStart(setup, why)) << why;
    const std::string fen = UciFen(GameBoard, boardRows, boardCols, WHITE);
    EXPECT_NE(FairyVariantDefinition(rows).find("startFen = " + fen), std::string::npos)
        << fen << "\n"
        << FairyVariantDefinition(rows);
  }
  GameSetup setup;
  setup.opening.position = "K4/5/1q3/5/4k BLACK ROUND 1 MOVE 1";
  std::string why;
  ASSERT_TRUE(SetUpMatchStart(setup, why)) << why;
  EXPECT_EQ(UciFen(GameBoard, boardRows, boardCols, sideToMove), "4k/5/1q3/5/K4 b - - 0 1");
}

TEST(FairyStockfishTest, MovesBothWays) {
  LoadPieceKindTable();
  const struct {
    const char* game;
    const char* uci;
  } moves[] = {{"2,3->3,3", "c2c3"},
               {"5,1->4,2", "a5b4"},
               {"4,5->5,5=6", "e4e5q"},
               {"2,1->1,1=4", "a2a1n"},
               {"5,2->6,3=5", "b5c6r"}};
  for (const auto& m : moves) {
    RecordedMove r{};
    ASSERT_TRUE(ParseRecordedMove(m.game, r)) << m.game;
    EXPECT_EQ(UciMoveText(r), m.uci);
    RecordedMove back{};
    ASSERT_TRUE(ParseUciMove(m.uci, back)) << m.uci;
    EXPECT_EQ(RecordedMoveText(back), m.game);
  }
  RecordedMove r{};
  for (const char* bad : {"", "e2", "(none)", "z1a1", "a0a1", "a4a5x", "a4a5qq", "A2A3"})
    EXPECT_FALSE(ParseUciMove(bad, r)) << bad;
}

TEST(FairyStockfishTest, ScoresInTheGamesUnits) {
  const struct {
    const char* line;
    bool exact;
    int value;
  } cases[] = {
      {"info depth 12 seldepth 20 multipv 1 score cp 100 nodes 5 pv c2c3", true, 150},
      {"info depth 9 score cp -334 nodes 5", true, -501},  // past the hopeless -500
      {"info depth 9 score cp -333 nodes 5", true, -499},
      {"info depth 30 score cp 40000 nodes 5", true, 32766},
      {"info depth 20 score mate 3 nodes 5", true, 32767},
      {"info depth 20 score mate -2 nodes 5", true, -32767},
      {"info depth 0 score mate 0", true, -32767},  // no move: lost
      {"info depth 12 score cp 50 lowerbound nodes 5", false, 0},
      {"info string score cp 10", false, 0},
      {"info depth 3 nodes 100", false, 0},
      {"bestmove c2c3", false, 0},
  };
  for (const auto& c : cases) {
    int value = 12345;
    EXPECT_EQ(ScoreInGameUnits(c.line, value), c.exact) << c.line;
    EXPECT_EQ(value, c.exact ? c.value : 12345) << c.line;
  }
}

// The definition it is given takes: a side without a move loses, there is
// no fifty-move rule, pawns step one square.
TEST(FairyStockfishTest, ItPlaysTheGamesRules) {
  PlayerSettings settings;
  settings.fsfPath = EnginePath();
  if (settings.fsfPath.empty()) GTEST_SKIP() << "fairy-stockfish is not installed";
  settings.fsfHashMb = 16;
  UciProcess engine;
  std::string folder;
  std::string why;
  ASSERT_TRUE(StartFairyStockfish(engine, settings, folder, why)) << why;

  auto game = std::make_unique<GameRecord>();
  auto search = [&](const std::string& position, const std::string& go, RecordedMove& best, int& value) {
    GameSetup setup;
    setup.opening.position = position;
    EXPECT_TRUE(SetUpMatchStart(setup, why)) << why;
    std::memcpy(game->start, GameBoard, sizeof game->start);
    game->rows = boardRows;
    game->cols = boardCols;
    game->startSide = sideToMove;
    game->moves.clear();
    SendSearch(engine, *game, go);
    return ReadSearch(engine, 30, best, value, why);
  };
  RecordedMove best{};
  int value = 0;
  // White to move, stalemated: no move, and lost.
  EXPECT_FALSE(search("K4/5/1q3/5/4k WHITE ROUND 1 MOVE 1", "go depth 1", best, value));
  EXPECT_EQ(value, -32767);
  // A queen up at a high move count: still a win, not a fifty-move draw.
  engine.Send("position fen 4k/5/2K2/5/Q4 w - - 120 200");
  engine.Send("go depth 8");
  ASSERT_TRUE(ReadSearch(engine, 30, best, value, why)) << why;
  EXPECT_GT(value, 1000);
  // From the start: the knight's move and five pawn steps, no double step.
  engine.Send("position startpos");
  engine.Send("go perft 1");
  std::string line;
  ASSERT_EQ(engine.WaitFor("Nodes", line, 30), UciProcess::Read::kLine);
  EXPECT_EQ(line, "Nodes searched: 6");
  engine.Stop();
  RemoveVariantFolder(folder);
}

}  // namespace
