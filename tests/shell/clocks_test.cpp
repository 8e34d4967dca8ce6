// Clocks, counters, the result line, the match score and the level question.
#include "shell/clocks.h"

#include <gtest/gtest.h>

#include "shell/legends.h"
#include "shell/panel.h"
#include "shell/questions.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class ClocksTest : public ShellRun {
 protected:
  void SetUp() override {
    ShellRun::SetUp();
    plat::SetTextMode(true);
  }
};

TEST_F(ClocksTest, TimeOfDayIsRoundedToTheNearestSecond) {
  struct Case {
    double t;
    const char* text;
  };
  const Case cases[] = {{0, "00:00:00"},       {12 * 3600 + 0.49, "12:00:00"}, {12 * 3600 + 0.5, "12:00:01"},
                        {3599.5, "01:00:00"},  {86399.49, "23:59:59"},         {86399.5, "00:00:00"},
                        {45296.99, "12:34:57"}};
  for (const Case& k : cases) EXPECT_EQ(ClockText(k.t), k.text) << k.t;
}

TEST_F(ClocksTest, ResultTextNamesTheWinnerAndCountsRounds) {
  struct Case {
    int winner, game, rounds;
    double time;
    const char* text;
  };
  const Case cases[] = {
      {1, 2, 17, 412, "WHITE WINS GAME NUMBER 2 IN 17 ROUNDS (TIME: 412 SEC)"},
      {0, 5, 1, 9, "DRAW IN GAME NUMBER 5 IN 1 ROUND (TIME: 9 SEC)"},
      {2, 1, 0, 0, "BLACK WINS GAME NUMBER 1 IN 0 ROUNDS (TIME: 0 SEC)"},
      {2, 12, 2, 3601, "BLACK WINS GAME NUMBER 12 IN 2 ROUNDS (TIME: 3601 SEC)"},
  };
  for (const Case& k : cases) {
    winner = k.winner;
    gameNumber = k.game;
    roundNumber = k.rounds;
    gameTime = k.time;
    EXPECT_EQ(ResultText(), k.text);
  }
}

TEST_F(ClocksTest, CentreRoundsHalvesToEven) {
  EXPECT_EQ(Centre("PRESS ANY KEY FOR NEXT GAME    "), 26);
  EXPECT_EQ(Centre(""), 40);
  EXPECT_EQ(Centre("A"), 40);
  EXPECT_EQ(Centre("AB"), 40);    // k = 1: 39 is odd, so 40
  EXPECT_EQ(Centre("ABCD"), 38);  // k = 2: 38 is even
  EXPECT_EQ(Centre(std::string(78, 'X')), 2);
  EXPECT_EQ(Centre(std::string(80, 'X')), 1);  // not column 0
}

TEST_F(ClocksTest, ClocksAdvanceOnlyWhileAGameRuns) {
  gameRunning = false;
  ShowClock();
  EXPECT_EQ(gameTime, 0);
  EXPECT_EQ(Cells(25, 72, 8), "12:00:00");
  EXPECT_EQ(Trimmed(Cells(23, 1, 34)), "");
  gameRunning = true;
  sideToMove = BLACK;
  gameTime = 3599;
  ShowClock();
  EXPECT_EQ(gameTime, 3600);
  EXPECT_EQ(totalTime[BLACK], 1);
  EXPECT_EQ(moveTime[BLACK], 1);
  EXPECT_EQ(totalTime[WHITE], 0);
  EXPECT_EQ(Cells(25, 63, 8), "01:00:00");
  EXPECT_EQ(Cells(23, 1, 24), "CURRENT MOVE:      1 SEC");
  EXPECT_EQ(plat::ReadAttr(23, 1), plat::MakeAttr(blackColour, 1));
  EXPECT_EQ(Cells(23, 35, 36), "WHITE:      0 SEC  BLACK:      1 SEC");
  EXPECT_EQ(Trimmed(Cells(3, 72, 7)), "");  // no memory figure without debugging
  debugLevel = 1;
  ShowGameClock();
  EXPECT_NE(Trimmed(Cells(3, 72, 7)), "");
}

// Every field of the match line keeps its columns at any value, so the F6
// and F9 legends and the player types after it stay where they are: a tally
// too wide for its digits is shown after "%" in the place of its colon.
TEST_F(ClocksTest, MatchLineKeepsEveryFieldInItsColumnsAtAnyValue) {
  colourDisplay = true;
  FixPalette(true);
  struct Case {
    int tie, white, black;
    const char* line;
  } cases[] = {
      {0, 0, 0, "MATCHES: TIE:     0  WHITE:   0  BLACK:   0"},
      {12, 10000, 9999, "MATCHES: TIE:    12 WHITE%10000  BLACK:9999"},
      {999, 9999, 10000, "MATCHES: TIE:   999  WHITE:9999 BLACK%10000"},
      {32767, 32767, 32767, "MATCHES: TIE: 32767 WHITE%32767 BLACK%32767"},
      // Never held, but shown within bounds all the same.
      {99999, -5, 40000, "MATCHES: TIE: 32767  WHITE:   0 BLACK%32767"},
  };
  matchTally[0] = matchTally[1] = matchTally[2] = 0;
  DrawPanel();
  const std::string rest = Line(24).substr(43);
  ASSERT_EQ(rest.substr(1, 3), "F6=");
  for (const Case& c : cases) {
    matchTally[0] = c.tie;
    matchTally[1] = c.white;
    matchTally[2] = c.black;
    DrawPanel();
    EXPECT_EQ(Cells(24, 1, 43), c.line);
    EXPECT_EQ(Line(24).substr(43), rest) << c.line;
    ShowMatchLine();
    EXPECT_EQ(Line(24).substr(43), rest) << c.line << ", drawn again";
  }
}

TEST_F(ClocksTest, FinishedGameStopsTheTallyAtItsTopAndSavesTheScore) {
  matchTally[0] = 4;
  matchTally[1] = kTallyLimit;
  winner = WHITE;
  gameNumber = 3;
  roundNumber = 1;
  gameRunning = true;
  console().Key('x', 30);
  FinishGame();
  EXPECT_FALSE(gameRunning);
  EXPECT_EQ(matchTally[1], kTallyLimit);
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 4 ", " 32767 ", " 0 "}));
  EXPECT_EQ(Cells(24, 1, 45), "MATCHES: TIE:     4 WHITE%32767  BLACK:   0  ");
  winner = 0;
  console().Key('x', 60);
  FinishGame();
  EXPECT_EQ(matchTally[0], 5);
}

TEST_F(ClocksTest, KeysDuringTheEndTuneDoNotSkipTheNextGameWait) {
  winner = BLACK;
  gameRunning = true;
  soundOn = true;
  computerPause = 0.1f;
  // Typed while the result stands: discarded, the wait then runs its course.
  console().Key('x', console().Monotonic() + 0.05);
  const double start = console().Monotonic();
  FinishGame();
  EXPECT_GE(console().Monotonic() - start, 600.0);
  bool tune = false;
  for (const auto& s : console().Sounds())
    tune = tune || (s.tune && s.text == "MBMLT255L64O3C>C<C>C<C>C<C>C<C");
  EXPECT_TRUE(tune);
}

TEST_F(ClocksTest, DifficultyQuestionRepeatsWithItsToneUntilADigitComes) {
  InstallEventHandlers();
  EnableAllKeys();
  soundOn = true;
  const double t = console().Monotonic();
  console().Key('0', t + 0.5);
  console().Key('A', t + 1.5);
  console().Key('7', t + 2.5);
  console().ClearSounds();
  AskDifficultyLevel();
  EXPECT_EQ(level, 7);
  int tones = 0;
  for (const auto& s : console().Sounds()) tones += !s.tune && s.hz == 432;
  EXPECT_EQ(tones, 3);
  EXPECT_EQ(Trimmed(Line(1)), "");
}

}  // namespace
}  // namespace shelltest
