// The hint: the computer's own search of the person's position, its choice
// in the screen's notation; Esc cuts it short; nothing is played and the
// random draws are left where they were.
#include "ui/hint.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ai/computer.h"
#include "ai/helpers.h"
#include "ai/master.h"
#include "ai/search.h"
#include "platform/random.h"
#include "ui_fixture.h"

namespace {

// Converts board squares to screen coordinates, so the result depends on the current board size
// and orientation.
std::string Notation(const MoveRecord& m) {
  return std::to_string(DisplayRow(m.FromRow)) + "," + std::to_string(DisplayCol(m.FromCol)) + "->" +
         std::to_string(DisplayRow(m.ToRow)) + "," + std::to_string(DisplayCol(m.ToCol));
}

int g_polls = 0;
int g_escAtPoll = 0;
// Runs at every poll of the search (it keeps itself armed) and types Esc at
// the chosen one.
void CountPoll() {
  // Counting starts at 1, so g_escAtPoll = 0 never matches and the search runs to its end. Pushing
  // F1 again triggers this handler at the next poll.
  ++g_polls;
  if (g_polls == g_escAtPoll) plat::PushKey(key::kEsc);
  plat::PushKey(key::F(1));
}

class HintTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ResetAiState();
    soundOn = false;
    computerPause = 0;
    playerType[WHITE] = playerType[BLACK] = COMPUTER;
    whiteAtBottom = true;
  }
  void TearDown() override {
    SetSearchThreads(0);
    UiTest::TearDown();
  }
  // The hint's search, or the computer's own, with Esc typed at poll `at`
  // (0: never); the polls are counted in g_polls.
  static std::string SearchWithEscAt(int at, bool hint) {
    plat::SetKeyHandler(1, CountPoll);
    plat::EnableKey(1);
    g_polls = 0;
    g_escAtPoll = at;
    plat::PushKey(key::F(1));
    if (hint) return SearchHint(GameBoard);
    SearchComputerMove(GameBoard);
    return {};
  }
};

TEST_F(HintTest, IsTheMoveTheComputerChoosesWithTheSameDrawsAndPlaysNothing) {
  struct Case {
    int rows;
    bool zorper;
    int level;
    std::uint64_t seed;
    const char* promotion;  // a White pawn one step from promoting, or nullptr
  };
  const Case cases[] = {
      {5, false, 1, 1, nullptr}, {5, false, 2, 7, nullptr}, {5, false, 3, 99, nullptr},
      {6, false, 2, 3, nullptr}, {5, true, 2, 11, nullptr}, {6, true, 3, 5, nullptr},
      {5, false, 1, 2, "..P.."}, {5, false, 2, 4, "..P.."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("rows " + std::to_string(k.rows) + (k.zorper ? " zorper" : " zorp") + " level " +
                 std::to_string(k.level) + " seed " + std::to_string(k.seed));
    plat::SeedRandom(k.seed);
    NewGame(k.rows, k.zorper);
    if (k.promotion != nullptr) Place({"..K..", ".....", ".....", k.promotion, "....k"});
    sideToMove = WHITE;
    level = k.level;
    BoardArray before;
    std::memcpy(before, GameBoard, sizeof before);

    // The same seed goes before the hint and before ComputerMove, so both searches see identical
    // draws and must choose alike.
    plat::SeedRandom(k.seed);
    const std::string hint = SearchHint(GameBoard);
    // Taken straight after the hint; it must equal the first draw of a freshly seeded generator,
    // which proves that the hint put the generator back.
    const double nextDraw = plat::Rnd();
    EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0) << "the hint played something";
    for (int r = 0; r <= boardRows; ++r)
      for (int c = 0; c <= boardCols; ++c)
        EXPECT_EQ(LevelBoard[1][r][c], GameBoard[r][c]) << "root " << r << "," << c;
    EXPECT_EQ(LevelSide[1], WHITE);

    plat::SeedRandom(k.seed);
    EXPECT_EQ(plat::Rnd(), nextDraw) << "the hint used up random draws";
    plat::SeedRandom(k.seed);
    ComputerMove(GameBoard);
    ASSERT_EQ(ChosenMove.MoveStatus, 1);
    std::string chosen = Notation(ChosenMove);
    // Looks at the saved board because ComputerMove has already changed GameBoard. A pawn reaching
    // the last row gets a suffix such as "=Q" in the hint.
    if (IsPawnLike(before[ChosenMove.FromRow][ChosenMove.FromCol]) && ChosenMove.ToRow == PromoRow[WHITE])
      chosen += std::string("=") + PieceLetter[ChosenMove.PromoKind];
    EXPECT_EQ(hint, chosen);
  }
}

TEST_F(HintTest, EscCutsTheSearchShortAndGivesTheBestMoveSoFar) {
  sideToMove = WHITE;
  level = 3;
  SearchWithEscAt(0, true);
  const int polls = g_polls;
  const double fullEvals = evalCount;
  ASSERT_GE(polls, 3);

  soundOn = true;
  const std::string hint = SearchWithEscAt(polls - 1, true);
  EXPECT_LT(evalCount, fullEvals);
  ASSERT_EQ(bestLine[1].MoveStatus, 1);
  EXPECT_EQ(hint, Notation(bestLine[1]));
  EXPECT_FALSE(searchInterrupted);  // the person's entry goes on
  bool beeped = false;
  for (int hz : Tones()) beeped = beeped || hz == 1666;
  EXPECT_TRUE(beeped);
}

// At the master level the hint is the master search's move: what a fresh
// game's master would play, with the readouts and Esc of the computer's turn,
// and still no draw taken from the generator.
TEST_F(HintTest, AtTheMasterLevelIsTheMasterSearchsMoveAndEscCutsItShort) {
  ResetComputerState();
  level = kMasterLevel;
  SetSearchThreads(1);  // the same answer as the search's below, every time
  struct Case {
    int rows;
    bool zorper;
    std::uint64_t seed;
  };
  for (const Case& k : {Case{5, false, 1}, Case{6, false, 2}, Case{5, true, 3}, Case{6, true, 4}}) {
    SCOPED_TRACE(std::to_string(k.rows) + (k.zorper ? " zorper" : " zorp"));
    plat::SeedRandom(k.seed);
    NewGame(k.rows, k.zorper);
    sideToMove = WHITE;
    level = kMasterLevel;
    masterFixedDepth = 4;
    master::NewGame();
    master::Limits limits;
    limits.depth = masterFixedDepth;
    const master::Report expected = master::Search(limits);
    ASSERT_EQ(expected.best.MoveStatus, 1);

    ++gameNumber;  // the hint's search starts from empty tables, as this one did
    legalMoveCount[WHITE] = 17;
    legalMoveCount[BLACK] = 19;
    BoardArray before;
    std::memcpy(before, GameBoard, sizeof before);
    plat::SeedRandom(k.seed);
    const double nextDraw = plat::Rnd();
    plat::SeedRandom(k.seed);
    const std::string hint = SearchHint(GameBoard);
    EXPECT_EQ(plat::Rnd(), nextDraw) << "the hint used up random draws";
    EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0) << "the hint played something";
    EXPECT_EQ(legalMoveCount[WHITE], 17);
    EXPECT_EQ(legalMoveCount[BLACK], 19);
    EXPECT_EQ(hint.substr(0, Notation(expected.best).size()), Notation(expected.best));
  }

  // Esc at the third poll of a search that would think a minute.
  masterFixedDepth = 0;
  masterThinkSeconds = kThinkSecondsHigh;
  plat::SetKeyHandler(1, CountPoll);
  plat::EnableKey(1);
  g_polls = 0;
  g_escAtPoll = 3;
  plat::PushKey(key::F(1));
  const std::string hint = SearchHint(GameBoard);
  ASSERT_EQ(bestLine[1].MoveStatus, 1);
  EXPECT_EQ(hint.substr(0, Notation(bestLine[1]).size()), Notation(bestLine[1]));
  EXPECT_FALSE(searchInterrupted);  // the person's entry goes on
  int line = 0, col = 0;
  MessageLinePos(WHITE, line, col);
  const std::string evals = std::string(plat::LineText(line)).substr(0, 15);
  ASSERT_EQ(evals.substr(0, 6), "EVALS:");
  EXPECT_LT(std::stol(evals.substr(6)), 100000) << "the hint's search went on past Esc";
  ResetComputerState();
}

// Esc before the hint's search has a first best move ends the hint at once,
// with nothing to show: the poll where it came is the search's last. The
// computer's own search, which must play a move, still waits for one.
TEST_F(HintTest, EscBeforeAnyBestMoveEndsTheHintAtOnceWithNothing) {
  sideToMove = WHITE;
  level = 4;
  const std::string hint = SearchWithEscAt(1, true);
  EXPECT_EQ(hint, "");
  EXPECT_EQ(g_polls, 1) << "the search went on after Esc";
  EXPECT_EQ(bestLine[1].MoveStatus, 0);
  EXPECT_FALSE(searchInterrupted);  // the person's entry goes on

  SearchWithEscAt(1, false);
  EXPECT_GT(g_polls, 1);
  EXPECT_EQ(bestLine[1].MoveStatus, 1) << "the computer's own search stopped without a move";
}

}  // namespace
