// The master level in whole runs: offered under the level question with its
// think time (--think, then VELKRIS.SET), answered with M, shown as M in the
// legend and the best-move readout while the computer thinks, kept in
// VELKRIS.SET as 10 and in the record as LEVEL M, and still there when a game
// saved at it is resumed.
#include <gtest/gtest.h>

#include "shell/files.h"
#include "shell/record.h"
#include "shell/usage.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using MasterRunTest = ShellRun;

constexpr int kWhiteLine = 21;  // 5 x 5, White at the bottom
constexpr int kBlackLine = 5;
constexpr const char* kLevelQuestion = "DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?";

TEST_F(MasterRunTest, ChosenWithMItPlaysAtTheMasterLevelAndIsKeptForTheResumedGame) {
  std::string note, legendAsked, lineThreeAfter, legendAfter, thinking, evals;
  {
    ScriptedConsole& c = console();
    c.AnswerKeys("ZORP (1) OR ZORPER (2) CHESS?", {'1'}, 3);
    c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
    c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
    c.Answer("BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", "1", 5);
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer(kLevelQuestion, "m", 1).onSight = [&] {
      note = Trimmed(Line(3));
      legendAsked = Cells(25, 46, 15);
    };
    c.Answer("YOUR MOVE?", "4333", kWhiteLine).onSight = [&] {
      lineThreeAfter = Trimmed(Line(3));
      legendAfter = Cells(25, 46, 15);
    };
    c.AnswerContaining("BEST MOVE (M): ", "", kBlackLine).onSight = [&] {
      thinking = Trimmed(Cells(kBlackLine, 29, 52));
      evals = Cells(kBlackLine, 1, 15);
    };
    c.QuitAt("YOUR MOVE?", kWhiteLine);
    EXPECT_EQ(Run({"--think", "0.25"}), 0);
    ASSERT_TRUE(c.AllAnswered());
  }
  EXPECT_EQ(note, "OR M FOR THE MASTER LEVEL (0.25 SECONDS A MOVE)");
  EXPECT_EQ(legendAsked, "F7/F8=LEVEL (1)");
  EXPECT_EQ(lineThreeAfter, "");  // the offer goes with the question
  EXPECT_EQ(legendAfter, "F7/F8=LEVEL (M)");
  EXPECT_EQ(thinking.substr(0, 15), "BEST MOVE (M): ");
  EXPECT_EQ(thinking.size(), 23u) << thinking;  // and a move, 5,3->4,3
  ASSERT_EQ(evals.substr(0, 6), "EVALS:");
  EXPECT_GT(std::stol(evals.substr(6)), 0);
  // The level as 10 (read as 9 by a copy without it), the think time on a fourth line.
  EXPECT_EQ(ReadFile("VELKRIS.SET"), Zoned({" 1 ", " 2 ", " 1 ", " 10 "}) + Zoned({" 0 ", "-1 "}) +
                                         Zoned({" 7 ", " 4 ", " 2 ", " 3 "}) + Zoned({" .25 "}));
  const std::string record = ReadFile(kRecordProgressFile);
  EXPECT_NE(record.find("\r\nLEVEL M\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\r\n1. 2,3->3,3 "), std::string::npos) << record;
  ASSERT_TRUE(Exists(kSavedGameFile));

  // The next run resumes the game: the level question offers M again, with
  // the think time from the file, and the legend shows the level kept.
  NewConsole();
  std::string resumedNote, resumedLegend;
  {
    ScriptedConsole& c = console();
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer(kLevelQuestion, "M", 1).onSight = [&] {
      resumedNote = Trimmed(Line(3));
      resumedLegend = Cells(25, 46, 15);
    };
    c.QuitAt("YOUR MOVE?", kWhiteLine);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
    EXPECT_FALSE(c.EverShown("ZORP (1) OR ZORPER (2) CHESS?"));
  }
  EXPECT_EQ(resumedNote, "OR M FOR THE MASTER LEVEL (0.25 SECONDS A MOVE)");
  EXPECT_EQ(resumedLegend, "F7/F8=LEVEL (M)");
  const std::string resumed = ReadFile(kRecordProgressFile);
  EXPECT_NE(resumed.find("\r\nLEVEL M\r\n"), std::string::npos) << resumed;
  EXPECT_NE(resumed.find("\r\n1. 2,3->3,3 "), std::string::npos)
      << "the resumed game lost its record: " << resumed;
}

// --think SECONDS: 0.1 to 60 in digits with a point, the last one given
// counting; anything else is refused with one line (main then exits with
// status 2 before the screen).
TEST(ThinkOption, TakesSecondsFromATenthToAMinute) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    float seconds;
  };
  const Case cases[] = {
      {{}, true, 0},
      {{"m", "s"}, true, 0},
      {{"--think", "2"}, true, 2},
      {{"--think", "0.1"}, true, 0.1f},
      {{"--think", "60"}, true, 60},
      {{"--think", ".5"}, true, 0.5f},
      {{"--think", "3", "s", "--think", "0.5"}, true, 0.5f},
      {{"--think", "0.09"}, false, 0},
      {{"--think", "60.5"}, false, 0},
      {{"--think", "-2"}, false, 0},
      {{"--think", "2s"}, false, 0},
      {{"--think", ""}, false, 0},
      {{"--think", "nan"}, false, 0},
      {{"--think", "1e400"}, false, 0},
      // Digits and a point alone, as every number the game reads from outside.
      {{"--think", "1e1"}, false, 0},
      {{"--think", " 2"}, false, 0},
      {{"--think", "+2"}, false, 0},
      {{"--think", "0x2"}, false, 0},
      {{"--think", "1.2.3"}, false, 0},
      {{"--think", "."}, false, 0},
      {{"--think"}, false, 0},
  };
  for (const Case& k : cases) {
    std::string shown;
    for (const std::string& a : k.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> words = k.args;
    std::vector<char*> argv;
    std::string name = "velkris";
    argv.push_back(name.data());
    for (std::string& w : words) argv.push_back(w.data());
    float seconds = -1;
    std::string problem;
    EXPECT_EQ(ReadThinkOption(static_cast<int>(argv.size()), argv.data(), seconds, problem), k.ok);
    if (k.ok) {
      EXPECT_FLOAT_EQ(seconds, k.seconds);
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem, "--think needs a number of seconds from 0.1 to 60");
    }
  }
}

}  // namespace
}  // namespace shelltest
