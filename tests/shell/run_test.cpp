// Whole scripted runs: start-up, questions, games, quitting and resuming,
// with the three files checked in a fresh folder.
#include <gtest/gtest.h>

#include <regex>

#include "rules/board.h"
#include "shell/clocks.h"
#include "shell/files.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using RunTest = ShellRun;

TEST_F(RunTest, FirstRunAsksEveryQuestionAtItsLineAndWritesTheSettings) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  std::string header, matchLine, players, pause, level;
  c.AnswerKeys("YOUR MOVE?", {key::F(1)}, 21).onSight = [&] {
    header = Trimmed(Line(1));
    matchLine = Cells(24, 1, 43);
    players = Cells(24, 55, 25);
    pause = Cells(23, 77, 3);
    level = Cells(25, 46, 15);
  };
  c.Answer("QUIT?  ", "Y", 12).contains = true;

  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());

  struct Expect {
    const char* prompt;
    int line;
    int fg;
  };
  const Expect asked[] = {
      {"ZORP (1) OR ZORPER (2) CHESS?", 3, 14},
      {"CASTLING PERMITTED (Y/N)?", 4, 13},
      {"EN PASSANT ALLOWED (1=NO, 2=YES)?", 5, 14},
      {"BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", 5, 11},
      {"WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", 6, 11},
      {"DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", 1, 14},
  };
  for (const Expect& e : asked) {
    const ScriptedConsole::Sighting* s = c.Seen(e.prompt);
    ASSERT_NE(s, nullptr) << e.prompt;
    EXPECT_EQ(s->line, e.line) << e.prompt;
    EXPECT_EQ(s->col, 1) << e.prompt;
    EXPECT_EQ(s->attr, plat::MakeAttr(e.fg, 1)) << e.prompt;
  }

  EXPECT_EQ(header, "GAME:    1  ROUND:    1  MOVE:    1  PLAYER: WHITE");
  EXPECT_EQ(matchLine, "MATCHES: TIE:     0  WHITE:   0  BLACK:   0");
  EXPECT_EQ(players, "F3:WHITE=KBD F4:BLACK=CMP");
  EXPECT_EQ(pause, "1.0");
  EXPECT_EQ(level, "F7/F8=LEVEL (1)");

  EXPECT_EQ(ReadFile("VELKRIS.SET"), Zoned({" 1 ", " 2 ", " 1 ", " 1 "}) + Zoned({" 0 ", "-1 "}) +
                                         Zoned({" 7 ", " 4 ", " 2 ", " 3 "}));
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 0 ", " 0 ", " 0 "}));
  EXPECT_TRUE(Exists("VELKRIS.TMP"));  // the quit came during the game
}

TEST_F(RunTest, PersonAgainstPersonPlaysToAResultAndRecordsIt) {
  WriteFile("VELKRIS.SCR", " 3            1             2 \r\n");
  ScriptedConsole& c = console();
  // F4 at the first question gives Black to the keyboard as well.
  AnswerNewGameQuestions(c, true, {key::F(4), '1'});
  std::string matchBefore;
  // Knight out, a Black pawn, and the knight takes the Black king.
  c.Answer("YOUR MOVE?", "5534", 21).onSight = [&] { matchBefore = Cells(24, 1, 43); };
  c.Answer("YOUR MOVE?", "2131", 5);
  c.Answer("YOUR MOVE?", "3413", 21);
  std::string result, matchAfter;
  int resultCol = 0;
  std::uint8_t resultAttr = 0;
  ScriptedConsole::Rule& next = c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21);
  next.contains = true;
  next.onSight = [&] {
    const std::string line = Trimmed(Line(22));
    resultCol = static_cast<int>(line.find_first_not_of(' ')) + 1;
    result = line.substr(static_cast<std::size_t>(resultCol - 1));
    resultAttr = plat::ReadAttr(22, resultCol);
    matchAfter = Cells(24, 1, 43);
  };
  c.AnswerContaining("QUIT?  ", "Y", 12);

  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(matchBefore, "MATCHES: TIE:     3  WHITE:   1  BLACK:   2");
  EXPECT_EQ(result.rfind("WHITE WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: ", 0), 0u) << result;
  EXPECT_EQ(result.substr(result.size() - 5), " SEC)");
  EXPECT_EQ(resultCol, Centre(result));
  EXPECT_EQ(resultAttr, plat::MakeAttr(7 + 8 + 16, 1));  // White's colour, bright and blinking
  EXPECT_EQ(matchAfter, "MATCHES: TIE:     3  WHITE:   2  BLACK:   2");
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 3 ", " 2 ", " 2 "}));
  EXPECT_FALSE(Exists("VELKRIS.TMP"));  // the quit came between games
  // Both sides stay with the keyboard for the next run.
  EXPECT_EQ(ReadFile("VELKRIS.SET").substr(0, 28), Zoned({" 1 ", " 1 ", " 1 "}).substr(0, 28));
}

TEST_F(RunTest, ComputersPlayOnThroughTheNextGameWaitWithoutAKey) {
  WriteFile("VELKRIS.SET", "2 2 .1 1\r\n0 -1\r\n7 4 2 3\r\n");
  ScriptedConsole& c = console();
  c.SetTimeLimit(8 * 3600.0);
  AnswerNewGameQuestions(c, false);
  c.AnswerContaining("PRESS ANY KEY FOR NEXT GAME", "", 21);
  c.AnswerContaining("PRESS ANY KEY FOR NEXT GAME 300", "", 21);
  // The second game asks again, but never the board size; a quit while its
  // questions are up ends the run at once, with no game to save.
  c.Answer("ZORP (1) OR ZORPER (2) CHESS?", "1", 3);
  c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
  c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
  c.QuitAt("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", 6);

  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  const auto& seen = c.Sightings();
  const ScriptedConsole::Sighting& prompt = seen[5];
  ASSERT_EQ(prompt.prompt, "PRESS ANY KEY FOR NEXT GAME");
  EXPECT_EQ(prompt.col, 26);
  EXPECT_EQ(seen[6].col, 26);  // the countdown stands in the prompt's trailing spaces
  EXPECT_NEAR(seen[6].at - prompt.at, 300.0, 1.0);
  const ScriptedConsole::Sighting& second = seen[7];
  ASSERT_EQ(second.prompt, "ZORP (1) OR ZORPER (2) CHESS?");
  EXPECT_GE(second.at - prompt.at, 600.0);
  EXPECT_LT(second.at - prompt.at, 602.0);
  EXPECT_FALSE(c.EverShown("BOARD SIZE"));
  EXPECT_TRUE(boardRows == 5 || boardRows == 6);
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
  EXPECT_EQ(matchTally[0] + matchTally[1] + matchTally[2], 1);
  EXPECT_EQ(gameNumber, 2);
}

TEST_F(RunTest, QuitDuringTheQuestionsEndsAtOnceWithoutASavedGame) {
  ScriptedConsole& c = console();
  c.Answer("ZORP (1) OR ZORPER (2) CHESS?", "1", 3);
  c.QuitAt("CASTLING PERMITTED (Y/N)?", 4);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_FALSE(c.EverShown("EN PASSANT ALLOWED"));
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
  EXPECT_TRUE(Exists("VELKRIS.SET"));
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 0 ", " 0 ", " 0 "}));
}

TEST_F(RunTest, DeclinedQuitCarriesOnWhereTheQuestionWas) {
  ScriptedConsole& c = console();
  // The answer typed after a declined quit goes to the question underneath.
  c.AnswerKeys("ZORP (1) OR ZORPER (2) CHESS?", {key::F(1)}, 3);
  c.AnswerContaining("QUIT?  ", "N2", 12);
  c.QuitAt("EN PASSANT ALLOWED (1=NO, 2=YES)?", 5);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_TRUE(variantZorper);
  EXPECT_FALSE(c.EverShown("CASTLING PERMITTED"));  // never asked in ZORPER
}

struct GameSnapshot {
  BoardArray board;
  int side, move, round;
  double time;
  void Take() {
    for (int r = 0; r <= kMaxBoardRows; ++r)
      for (int c = 0; c <= kMaxBoardCols; ++c) board[r][c] = GameBoard[r][c];
    side = sideToMove;
    move = moveNumber;
    round = roundNumber;
    time = gameTime;
  }
  bool SameBoard() const {
    for (int r = 0; r <= kMaxBoardRows; ++r)
      for (int c = 0; c <= kMaxBoardCols; ++c)
        if (board[r][c] != GameBoard[r][c]) return false;
    return true;
  }
};

TEST_F(RunTest, QuitDuringAGameSavesItAndTheNextRunResumesIt) {
  GameSnapshot saved{};
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c);
    c.Answer("YOUR MOVE?", "4131", 21);
    c.AnswerKeys("YOUR MOVE?", {key::F(1)}, 21).onSight = [&] { saved.Take(); };
    c.AnswerContaining("QUIT?  ", "Y", 12);
    std::uint8_t quitAttr = 0;
    c.AnswerContaining("QUIT", "", 1).onSight = [&] { quitAttr = plat::ReadAttr(1, 77); };
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
    EXPECT_EQ(c.Sightings().back().col, 77);
    EXPECT_EQ(quitAttr, plat::MakeAttr(7 + 8 + 16, 1));
  }
  ASSERT_TRUE(Exists("VELKRIS.TMP"));
  EXPECT_EQ(saved.move, 3);
  EXPECT_EQ(saved.round, 2);
  EXPECT_EQ(saved.side, WHITE);
  EXPECT_GT(saved.time, 0);

  NewConsole();
  GameSnapshot resumed{};
  std::string header, sideTimes;
  double totalsAtStart = -1;
  ScriptedConsole& c = console();
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  c.AnswerKeys("YOUR MOVE?", {key::F(1)}, 21).onSight = [&] {
    resumed.Take();
    EXPECT_TRUE(saved.SameBoard());
    header = Trimmed(Line(1));
    sideTimes = Cells(23, 35, 36);
    totalsAtStart = totalTime[WHITE] + totalTime[BLACK];
  };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_FALSE(c.EverShown("ZORP (1) OR ZORPER (2) CHESS?"));
  EXPECT_FALSE(c.EverShown("CASTLING PERMITTED"));
  EXPECT_FALSE(c.EverShown("EN PASSANT ALLOWED"));
  EXPECT_FALSE(c.EverShown("BOARD SIZE"));
  EXPECT_EQ(resumed.side, WHITE);
  EXPECT_EQ(resumed.move, saved.move);  // the first turn is not counted again
  EXPECT_EQ(resumed.round, saved.round);
  EXPECT_GE(resumed.time, saved.time);                  // the game clock goes on
  EXPECT_LE(totalsAtStart, resumed.time - saved.time);  // the side totals start again
  EXPECT_EQ(header.substr(0, 35), "GAME:    1  ROUND:    2  MOVE:    3");
  EXPECT_TRUE(Exists("VELKRIS.TMP"));  // quit again during the resumed game
}

// A quit confirmed while a typed move is still on the way (in the half
// second after its last digit) lets the move finish: the game is saved at the
// next turn boundary with the other side to move, not with the mover to move
// a second time.
TEST_F(RunTest, AQuitAsAPersonsMoveIsMadeSavesItWithTheOtherSideToMove) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c, true, {key::F(4), '1'});
  c.AnswerKeys("YOUR MOVE?", {'4', '1', '3', '1', key::F(1)}, 21);
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  ResetProgramState();
  ASSERT_TRUE(TransferSavedGame(Transfer::kLoad));
  EXPECT_EQ(GameBoard[3][1], -PAWN);  // the move was made
  EXPECT_EQ(sideToMove, BLACK);
  EXPECT_EQ(moveNumber, 2);
  EXPECT_EQ(roundNumber, 1);
}

// A saved game at the top of the 16-bit counters and with a game clock far
// beyond its field: the counters stop at the top, the clock shows the most its
// field holds, and the game saved again reads back.
TEST_F(RunTest, ResumedGameKeepsItsCountersAndClocksWithinTheirFields) {
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c);
    c.QuitAt("YOUR MOVE?", 21);
    EXPECT_EQ(Run(), 0);
  }
  std::string game = ReadFile("VELKRIS.TMP");
  const std::size_t line2 = game.find("\r\n") + 2, line3 = game.find("\r\n", line2) + 2;
  const std::size_t line4 = game.find("\r\n", line3) + 2;
  game = Zoned({"1e308", " 0 ", " 0 "}) + game.substr(line2, line3 - line2) +
         Zoned({" 32767 ", " 32767 ", " 0 ", " 0 ", " 0 "}) + game.substr(line4);
  WriteFile("VELKRIS.TMP", game);

  NewConsole();
  ScriptedConsole& c = console();
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  std::string header, clocks;
  c.Answer("YOUR MOVE?", "4131", 21);
  c.AnswerKeys("YOUR MOVE?", {key::F(1)}, 21).onSight = [&] {
    header = Cells(1, 1, 35);
    clocks = Cells(25, 63, 18);
  };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(header, "GAME:    1  ROUND:32767  MOVE:32767");
  // The game clock, a blank, then the time of day, whole.
  EXPECT_TRUE(std::regex_match(clocks, std::regex("99:59:59 \\d\\d:\\d\\d:\\d\\d "))) << clocks;
  ResetShellState();
  ASSERT_TRUE(TransferSavedGame(Transfer::kLoad));
  EXPECT_EQ(moveNumber, 32767);
  EXPECT_EQ(roundNumber, 32767);
  EXPECT_EQ(gameTime, kGameTimeLimit);
}

TEST_F(RunTest, ResumedGameThatEndsDeletesTheSavedGame) {
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c);
    c.QuitAt("YOUR MOVE?", 21);
    EXPECT_EQ(Run(), 0);
  }
  ASSERT_TRUE(Exists("VELKRIS.TMP"));
  NewConsole();
  ScriptedConsole& c = console();
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  c.Answer("YOUR MOVE?", "R", 21);
  c.Answer("RESIGN (Y/N)?", "Y", 21);
  ScriptedConsole::Rule& next = c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21);
  next.contains = true;
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 0 ", " 0 ", " 1 "}));
}

TEST_F(RunTest, F3DuringAPersonsMoveHandsTheMoveToTheComputer) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  GameSnapshot before{};
  c.AnswerKeys("YOUR MOVE?", {key::F(3)}, 21).onSight = [&] { before.Take(); };
  std::string players;
  // White's move, now the computer's, stands on White's line during its pause;
  // the quit then takes effect at the end of the turn.
  ScriptedConsole::Rule& announced = c.AnswerKeys(",", {key::F(1)}, 21);
  announced.contains = true;
  announced.onSight = [&] { players = Cells(24, 55, 25); };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(players, "F3:WHITE=CMP F4:BLACK=CMP");
  EXPECT_FALSE(before.SameBoard());
  EXPECT_EQ(sideToMove, BLACK);  // stopped at the boundary after White's turn
  EXPECT_EQ(moveNumber, 2);
  EXPECT_EQ(ReadFile("VELKRIS.SET").substr(0, 3), " 2 ");
}

// Stops from outside: the terminal closed, SIGTERM or Ctrl-C.
TEST_F(RunTest, StopDuringAGameSavesItAtTheNextTurnBoundary) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  double raisedAt = -1;
  c.AnswerKeys("YOUR MOVE?", {}, 21).onSight = [&] {
    raisedAt = c.Monotonic();
    plat::RaiseSignalFlag(plat::Signal::kTerminate);
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(raisedAt, 0);
  EXPECT_LT(c.Monotonic() - raisedAt, 1.5);
  EXPECT_TRUE(Exists("VELKRIS.TMP"));
  EXPECT_TRUE(Exists("VELKRIS.SET"));
  EXPECT_TRUE(Exists("VELKRIS.SCR"));
}

TEST_F(RunTest, HangUpWritesTheFilesButShowsAndPlaysNothingMore) {
  ScriptedConsole& c = console();
  double raisedAt = -1;
  c.AnswerKeys("ZORP (1) OR ZORPER (2) CHESS?", {}, 3).onSight = [&] {
    raisedAt = c.Monotonic();
    c.ClearSounds();
    plat::RaiseSignalFlag(plat::Signal::kHangup);
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(raisedAt, 0);
  EXPECT_LE(c.Monotonic() - raisedAt, 0.1);  // nothing waited for
  EXPECT_TRUE(c.Sounds().empty());
  EXPECT_EQ(Trimmed(Line(3)), "ZORP (1) OR ZORPER (2) CHESS?");  // no closing screen drawn
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
  EXPECT_TRUE(Exists("VELKRIS.SET"));
  EXPECT_TRUE(Exists("VELKRIS.SCR"));
}

TEST_F(RunTest, InterruptBetweenGamesEndsTheWaitAtOnce) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  c.Answer("YOUR MOVE?", "R", 21);
  c.Answer("RESIGN (Y/N)?", "Y", 21);
  double raisedAt = -1;
  ScriptedConsole::Rule& next = c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {}, 21);
  next.contains = true;
  next.onSight = [&] {
    raisedAt = c.Monotonic();
    plat::RaiseSignalFlag(plat::Signal::kInterrupt);
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(raisedAt, 0);
  EXPECT_LT(c.Monotonic() - raisedAt, 5.0);  // the closing notice at most, not 600 s
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
  EXPECT_EQ(ReadFile("VELKRIS.SCR"), Zoned({" 0 ", " 0 ", " 1 "}));
}

}  // namespace
}  // namespace shelltest
