#include "ai/computer.h"

#include <cstring>
#include <string>

#include "ai/evaluate.h"
#include "ai/repetition.h"
#include "ai/view.h"
#include "ai_fixture.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "ui/board_view.h"
#include "ui/readouts.h"

namespace {

int pollsSeen = 0;
int keyAtPoll = 0;
int keyToType = 0;
void TypeAtPoll() {
  if (++pollsSeen == keyAtPoll) plat::PushKey(keyToType);
  plat::PushKey(key::F(1));
}

class ComputerTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    playerType[WHITE] = COMPUTER;
    playerType[BLACK] = COMPUTER;
  }

  // A lone White king against king, queen and rook: hopeless for White.
  void LosingForWhite() {
    SetBoard({{1, 3, White(KING)}, {5, 3, Black(KING)}, {5, 1, Black(QUEEN)}, {5, 5, Black(ROOK)}}, WHITE);
  }

  // The current position recorded as the newest of seven, and three times before.
  void RepeatThreeTimes() {
    for (int slot = 1; slot <= 7; ++slot) {
      if (slot % 2 == 1) {
        std::memcpy(PositionHistory[slot], GameBoard, sizeof GameBoard);
      } else {
        std::memset(PositionHistory[slot], 0, sizeof GameBoard);
        PositionHistory[slot][1][1] = static_cast<PieceCode>(slot);
      }
    }
    HistorySlot = 7;
  }
};

TEST_F(ComputerTest, DrawOffersByLevel) {
  struct Case {
    const char* name;
    int searchLevel;
    bool losing;
    bool repeated;
    bool pending;
    bool offers;
  };
  const Case cases[] = {
      {"level 1 never offers, even on a repetition", 1, true, true, false, false},
      {"level 2 offers on a threefold repetition", 2, false, true, false, true},
      {"level 4 does not offer on a bad value alone", 4, true, false, false, false},
      {"level 5 offers when its value is -500 or worse", 5, true, false, false, true},
      {"level 5 does not offer with a sound position", 5, false, false, false, false},
      {"no offer while a refused one counts down (value)", 5, true, false, true, false},
      {"no offer while a refused one counts down (repetition)", 2, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareNewGame();
    if (c.losing) {
      LosingForWhite();
    } else {
      SetBoard({{1, 3, White(KING)},
                {1, 1, White(ROOK)},
                {2, 2, White(PAWN)},
                {5, 3, Black(KING)},
                {4, 4, Black(PAWN)}},
               WHITE);
    }
    if (c.repeated) RepeatThreeTimes();
    ASSERT_EQ(PositionRepeated(10, 3), c.repeated);
    BoardArray before;
    std::memcpy(before, GameBoard, sizeof before);
    drawPending = c.pending;
    gameOver = false;
    level = c.searchLevel;
    evaluationScore[BLACK] = 0;  // the computer opponent accepts any offer

    ComputerMove(GameBoard);

    if (c.offers) {
      EXPECT_TRUE(gameOver);
      EXPECT_EQ(winner, 0);
      EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0) << "no move after an accepted draw";
    } else {
      EXPECT_FALSE(gameOver);
      EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0) << "the move was played";
    }
    EXPECT_FALSE(drawOfferedThisTurn);
    if (c.losing && c.searchLevel >= 4) {
      EXPECT_LE(bestScore[1], -500);
    }
  }
}

TEST_F(ComputerTest, RefusedOfferStartsTheCountdownAndTheMoveIsPlayed) {
  LosingForWhite();
  level = 5;
  evaluationScore[BLACK] = 5000;  // too good to accept
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  ComputerMove(GameBoard);
  EXPECT_FALSE(gameOver);
  EXPECT_TRUE(drawPending);
  EXPECT_EQ(drawSide, BLACK);
  EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0);
}

TEST_F(ComputerTest, ExclamationMarkEndsTheGameAsADrawWithoutAMove) {
  StartPosition();
  soundOn = true;
  pollsSeen = 0;
  keyAtPoll = 1;
  keyToType = '!';
  plat::SetKeyHandler(1, TypeAtPoll);
  plat::EnableKey(1);
  plat::PushKey(key::F(1));
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  level = 3;
  ComputerMove(GameBoard);
  EXPECT_TRUE(gameOver);
  EXPECT_EQ(winner, 0);
  EXPECT_TRUE(searchInterrupted);
  EXPECT_EQ(interruptReason, 2);
  EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0);
  bool tune = false;
  for (const plat::SoundRequest& s : console->Sounds())
    tune = tune || (s.tune && s.text == "MBMLT255L64O3G#GF#FEDC");
  EXPECT_TRUE(tune);
}

TEST_F(ComputerTest, ThinksAtLeastTheMinimumTimeThenPlaysTheChosenPromotion) {
  // The pawn on (4, 2) promotes; whatever kind the search chose is the one played.
  SetBoard({{1, 1, White(KING)}, {4, 2, White(PAWN)}, {5, 5, Black(KING)}}, WHITE);
  computerPause = 2.0f;
  level = 1;
  const double t0 = plat::TimeOfDay();
  ComputerMove(GameBoard);
  // Two seconds of thinking, then the announcement's own pause.
  EXPECT_GE(plat::TimeOfDay() - t0, 3.9);
  ASSERT_EQ(ChosenMove.MoveStatus, 1);
  EXPECT_EQ(ChosenMove.ToRow, 5);
  ASSERT_GT(bestLine[1].PromoKind, 0);
  EXPECT_EQ(ChosenMove.PromoKind, bestLine[1].PromoKind);
  EXPECT_EQ(GameBoard[5][2], -bestLine[1].PromoKind);
}

TEST_F(ComputerTest, SwitchingThePlayerDuringTheSearchDoesNotStopIt) {
  StartPosition();
  level = 2;
  pollsSeen = 0;
  keyAtPoll = 0;
  plat::SetKeyHandler(1, [] {
    playerType[WHITE] = KEYBOARD;
    plat::PushKey(key::F(1));
  });
  plat::EnableKey(1);
  plat::PushKey(key::F(1));
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  ComputerMove(GameBoard);
  EXPECT_EQ(playerType[WHITE], KEYBOARD);
  EXPECT_FALSE(searchInterrupted);
  EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0);
}

TEST_F(ComputerTest, CountLegalMovesShowsBothScoresBesideTheBoard) {
  struct Case {
    int rows;
    bool whiteAtBottom;
    int whiteLine, blackLine;
  };
  const Case cases[] = {{6, true, 21, 4}, {6, false, 4, 21}, {5, true, 20, 6}, {5, false, 6, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, white at bottom " << c.whiteAtBottom);
    plat::SetTextMode(true);
    UseBoard(c.rows);
    whiteAtBottom = c.whiteAtBottom;
    StartPosition();
    sideToMove = BLACK;
    CountLegalMoves(GameBoard);
    EXPECT_EQ(sideToMove, BLACK);
    EXPECT_EQ(LevelSide[1], BLACK);
    EXPECT_EQ(legalMoveCount[WHITE], legalMoveCount[BLACK]);
    EXPECT_GT(legalMoveCount[WHITE], 0);
    // The same position for both; only the side to move differs.
    EXPECT_EQ(evaluationScore[BLACK], static_cast<int>(EvaluateSide(1, BLACK)));
    EXPECT_EQ(evaluationScore[WHITE], static_cast<int>(EvaluateSide(1, WHITE)));
    EXPECT_EQ(std::string(plat::LineText(c.whiteLine)).substr(21, 6),
              FormatNumber(evaluationScore[WHITE], "######"));
    EXPECT_EQ(std::string(plat::LineText(c.blackLine)).substr(21, 6),
              FormatNumber(evaluationScore[BLACK], "######"));
    EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(c.whiteLine, 22 + 5)), whiteColour);
    EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(c.blackLine, 22 + 5)), blackColour);
  }
}

TEST_F(ComputerTest, ScoresBeyondSixteenBitsAreHeldAtTheEnds) {
  // Nine mothers are worth far more than 32767; a wrapped score would turn
  // Black's huge advantage into a negative number.
  UseBoard(6);
  SetBoard({{1, 3, White(KING)},
            {6, 3, Black(KING)},
            {6, 1, Black(MOTHER)},
            {6, 2, Black(MOTHER)},
            {6, 4, Black(MOTHER)},
            {6, 5, Black(MOTHER)},
            {5, 1, Black(MOTHER)},
            {5, 2, Black(MOTHER)},
            {5, 3, Black(MOTHER)},
            {5, 4, Black(MOTHER)},
            {5, 5, Black(MOTHER)}},
           BLACK);
  CountLegalMoves(GameBoard);
  ASSERT_GT(EvaluateSide(1, BLACK), 32767.0f);
  EXPECT_EQ(evaluationScore[BLACK], 32767);
  EXPECT_EQ(std::string(plat::LineText(4)).substr(21, 6), " 32767");
}

// With the trace on, a side that has no move says so on the status line and
// waits for a key before the program stops (in play the turn loop ends such
// a game before the computer's turn).
TEST_F(ComputerTest, WithTheTraceOnATurnWithoutAMoveSaysSoOnTheStatusLineThenStops) {
  // White's one pawn is blocked and has nothing to take.
  SetBoard({{2, 1, White(PAWN)}, {3, 1, Black(PAWN)}, {5, 5, Black(KING)}}, WHITE);
  level = 2;
  debugLevel = 1;
  plat::SetTextMode(true);
  console->Key(' ', console->Monotonic() + 1);
  EXPECT_THROW(ComputerMove(GameBoard), FatalStop);
  EXPECT_EQ(std::string(plat::LineText(2)), "NO MOVE FOUNDSTOP" + std::string(plat::kCols - 17, ' '));
  EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(2, 1)), 7);
}

TEST_F(ComputerTest, WithoutItsViewTheSearchShowsNothingAndTheTurnStopsRatherThanSkipItsMove) {
  StartPosition();
  level = 3;
  plat::SetTextMode(true);
  LoadGamePosition(GameBoard);
  plat::SeedRandom(5);
  SearchBestMove();
  const int score = bestScore[1];
  const double evals = evalCount;
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  ASSERT_NE(std::string(plat::LineText(line)).find("EVALS:"), std::string::npos);

  SetAiViewHooks(AiViewHooks{});
  plat::SetTextMode(true);
  LoadGamePosition(GameBoard);
  plat::SeedRandom(5);
  SearchBestMove();
  EXPECT_EQ(bestScore[1], score);
  EXPECT_EQ(evalCount, evals);
  EXPECT_EQ(std::string(plat::LineText(line)), std::string(plat::kCols, ' '));

  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  EXPECT_THROW(ComputerMove(GameBoard), FatalStop);
  EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0);
}

}  // namespace
