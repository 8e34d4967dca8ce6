// H during a person's move entry in whole runs: the hint stands beside the
// prompt, it is the move the computer then plays for that side, and asking
// for it changes nothing in the game.
#include <gtest/gtest.h>

#include "shell/files.h"
#include "shell/record.h"
#include "shell_fixture.h"
#include "ui/board_view.h"

namespace shelltest {
namespace {

using HintRunTest = ShellRun;

constexpr int kWhiteLine = 21;
constexpr int kHintCol = 50;  // ten columns right of the entry column

// The squares of a hint ("4,3->3,3") as the four digits a person types.
std::string Digits(const std::string& hint) {
  std::string keys;
  for (char ch : hint)
    if (ch >= '1' && ch <= '9') keys += ch;
  return keys.substr(0, 4);
}

void AnswerLevelTwo(ScriptedConsole& c) {
  c.AnswerKeys("ZORP (1) OR ZORPER (2) CHESS?", {'1'}, 3);
  c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
  c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
  c.Answer("BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", "1", 5);
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "2", 1);
}

TEST_F(HintRunTest, TheHintStandsBesideThePromptAndIsTheMoveF3Plays) {
  ScriptedConsole& c = console();
  AnswerLevelTwo(c);
  std::string hint, prompt, evals, played;
  int hintCol = 0;
  c.Answer("YOUR MOVE?", "H", kWhiteLine);
  ScriptedConsole::Rule& shown = c.AnswerKeys("HINT: ", {key::F(3)}, kWhiteLine);
  shown.contains = true;
  shown.onSight = [&] {
    const std::string line = Trimmed(Line(kWhiteLine));
    hintCol = static_cast<int>(line.find("HINT: ")) + 1;
    hint = line.substr(static_cast<std::size_t>(hintCol - 1) + 6);
    prompt = Trimmed(Cells(kWhiteLine, kBoardLeftCol, hintCol - kBoardLeftCol));
    evals = Cells(kWhiteLine, 1, 6);
  };
  // White's move stands on its line when Black's turn begins.
  ScriptedConsole::Rule& black = c.AnswerKeys("PLAYER: BLACK", {key::F(1)}, 1);
  black.contains = true;
  black.onSight = [&] { played = Trimmed(Cells(kWhiteLine, kBoardLeftCol, 52)); };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(hintCol, kHintCol);
  EXPECT_EQ(prompt, "YOUR MOVE?");
  EXPECT_EQ(evals, "EVALS:");  // the search showed its progress as the computer's does
  ASSERT_FALSE(hint.empty());
  EXPECT_EQ(played, "        " + hint);
}

// After the hint the person types a move as before; the game then goes on
// exactly as in a run where the same move was typed without a hint: the
// computer's reply, the saved game and the record are the same.
TEST_F(HintRunTest, AfterTheHintTheEntryGoesOnAndTheGameIsAsWithoutIt) {
  auto play = [&](bool askHint, std::string& move, std::string& saved, std::string& record) {
    NewConsole();
    ScriptedConsole& c = console();
    AnswerLevelTwo(c);
    if (askHint) {
      c.Answer("YOUR MOVE?", "H", kWhiteLine);
      c.AnswerContaining("HINT: ", "", kWhiteLine).onSight = [&] {
        const std::string line = Trimmed(Line(kWhiteLine));
        move = Digits(line.substr(line.find("HINT: ") + 6));
        c.Type(move, c.Monotonic() + 0.3);
      };
    } else {
      c.Answer("YOUR MOVE?", move, kWhiteLine);
    }
    c.QuitAt("YOUR MOVE?", kWhiteLine);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(c.AllAnswered());
    saved = ReadFile(kSavedGameFile);
    saved.erase(0, saved.find('\n'));  // the clocks
    record = ReadFile(kRecordProgressFile);
    std::filesystem::remove(kSavedGameFile);
    std::filesystem::remove(kRecordProgressFile);
  };
  std::string move, withHint, withHintRecord, without, withoutRecord;
  play(true, move, withHint, withHintRecord);
  ASSERT_EQ(move.size(), 4u);
  play(false, move, without, withoutRecord);
  EXPECT_EQ(withHint, without);
  EXPECT_EQ(withHintRecord.substr(withHintRecord.find("START")),
            withoutRecord.substr(withoutRecord.find("START")));
  EXPECT_NE(withHintRecord.find("1. "), std::string::npos);
}

// An EVALS figure goes with the search it counted: the hint's stays beside
// the hint while the person decides and goes with it when the move is made;
// the computer's stays through the person's turn, and goes when U takes its
// move back.
TEST_F(HintRunTest, NoEvalsFigureOutlivesItsHintOrATakeBack) {
  ScriptedConsole& c = console();
  AnswerLevelTwo(c);
  constexpr int kBlackLine = 5;
  const std::string blank(kBoardLeftCol - 1, ' ');
  std::string withHint, afterHintMove, computers, afterTakeBack;
  c.Answer("YOUR MOVE?", "H", kWhiteLine);
  ScriptedConsole::Rule& shown = c.AnswerKeys("HINT: ", {}, kWhiteLine);
  shown.contains = true;
  shown.onSight = [&] {
    withHint = Cells(kWhiteLine, 1, 6);
    const std::string line = Trimmed(Line(kWhiteLine));
    c.Type(Digits(line.substr(line.find("HINT: ") + 6)), c.Monotonic() + 0.3);
  };
  ScriptedConsole::Rule& black = c.AnswerKeys("PLAYER: BLACK", {}, 1);
  black.contains = true;
  black.onSight = [&] { afterHintMove = Cells(kWhiteLine, 1, kBoardLeftCol - 1); };
  c.Answer("YOUR MOVE?", "U", kWhiteLine).onSight = [&] { computers = Cells(kBlackLine, 1, 6); };
  c.AnswerKeys("YOUR MOVE?", {key::F(1)}, kWhiteLine).onSight = [&] {
    afterTakeBack = Cells(kBlackLine, 1, kBoardLeftCol - 1) + Cells(kWhiteLine, 1, kBoardLeftCol - 1);
  };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(withHint, "EVALS:");
  EXPECT_EQ(afterHintMove, blank);
  EXPECT_EQ(computers, "EVALS:");
  EXPECT_EQ(afterTakeBack, blank + blank);
}

}  // namespace
}  // namespace shelltest
