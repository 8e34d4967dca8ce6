// A click on a function-key legend of lines 24 and 25 is that key: it acts as
// the key would at that moment, and does nothing while the key is disabled.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pointer.h"
#include "shell/panel.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class LegendClickTest : public ShellRun {
 protected:
  void SetUp() override {
    ShellRun::SetUp();
    plat::SetTextMode(true);
    level = 5;
    InstallEventHandlers();
    DrawPanel();
  }
  // Pressed and let go on one cell, then the next polling point.
  static void Click(int line, int col) {
    plat::ReportPointer(line, col, plat::kButtonLeft);
    plat::ReportPointer(line, col, 0);
    plat::Poll();
  }
};

// The settings the legends' keys change, in this order: sound, White's and
// Black's player, White's and Black's colour, the level.
std::vector<int> Settings() {
  return {soundOn ? 1 : 0, playerType[WHITE], playerType[BLACK], whiteColour, blackColour, level};
}

TEST_F(LegendClickTest, EachLegendActsAsItsKeyAndOnlyWhileTheKeyIsEnabled) {
  struct Case {
    int line, col;
    int changed;  // index into Settings()
    int step;     // for the level: down or up
  };
  // Both ends of every legend, and both halves of those naming two keys.
  const Case cases[] = {
      {25, 9, 0, 0},  {25, 16, 0, 0}, {25, 18, 1, 0},  {25, 25, 1, 0},  {25, 26, 2, 0}, {25, 34, 2, 0},
      {24, 55, 1, 0}, {24, 66, 1, 0}, {24, 67, 2, 0},  {24, 79, 2, 0},  {24, 45, 3, 0}, {24, 48, 3, 0},
      {24, 50, 4, 0}, {24, 53, 4, 0}, {25, 46, 5, -1}, {25, 52, 5, -1}, {25, 53, 5, 1}, {25, 60, 5, 1},
  };
  for (bool enabled : {false, true}) {
    if (enabled) {
      EnableAllKeys();
    } else {
      DisableAllKeys();
    }
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.line) + "," + std::to_string(k.col) + (enabled ? "" : " disabled"));
      const std::vector<int> before = Settings();
      Click(k.line, k.col);
      const std::vector<int> after = Settings();
      for (int i = 0; i < static_cast<int>(before.size()); ++i)
        EXPECT_EQ(after[i] != before[i], enabled && i == k.changed) << "setting " << i;
      if (enabled && k.step != 0) {
        EXPECT_EQ(after[5], before[5] + k.step);
      }
    }
  }
  // Off the legends a click is no key: the pause, the match line, the clocks.
  const std::vector<int> before = Settings();
  for (const auto& [line, col] :
       std::vector<std::pair<int, int>>{{23, 78}, {24, 5}, {25, 17}, {25, 65}, {25, 75}})
    Click(line, col);
  EXPECT_EQ(Settings(), before);
}

// In a game: F7/F8 left alone while the difficulty question has them off;
// during the move entry two clicks on the level legend's higher half, one on
// Black's player type and one on F1=QUIT act as those keys, in that order.
TEST_F(LegendClickTest, ClicksDuringAGameAreTheKeysThere) {
  ScriptedConsole& c = console();
  c.Answer("ZORP (1) OR ZORPER (2) CHESS?", "1", 3);
  c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
  c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
  c.Answer("BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", "1", 5);
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  auto click = [](int line, int col) {
    plat::ReportPointer(line, col, plat::kButtonLeft);
    plat::ReportPointer(line, col, 0);
  };
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "", 1).onSight = [&] {
    click(25, 55);
    c.Type("1", c.Monotonic() + 0.3);
  };
  bool raisedDuringTheQuestion = true;
  c.Answer("YOUR MOVE?", "", 21).onSight = [&] {
    raisedDuringTheQuestion = c.EverShown("F7/F8=LEVEL (2)");
    click(25, 55);
    click(25, 60);
    click(24, 70);
    click(25, 2);
  };
  std::string panel;
  c.AnswerContaining("QUIT?  ", "Y", 12).onSight = [&] {
    panel = Cells(24, 55, 25) + " " + Cells(25, 46, 15);
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_FALSE(raisedDuringTheQuestion);
  EXPECT_EQ(panel, "F3:WHITE=KBD F4:BLACK=KBD F7/F8=LEVEL (3)");
  EXPECT_TRUE(Exists("VELKRIS.TMP"));  // the quit came during the game
}

// With the D switch the game acts on no pointer report at all, not even one
// from a terminal another program left in mouse mode: a click on a legend is
// no key, at the questions or during the game.
TEST_F(LegendClickTest, WithTheDSwitchNoClickIsAKey) {
  ScriptedConsole& c = console();
  auto click = [](int line, int col) {
    plat::ReportPointer(line, col, plat::kButtonLeft);
    plat::ReportPointer(line, col, 0);
  };
  c.Answer("ZORP (1) OR ZORPER (2) CHESS?", "", 3).onSight = [&] {
    click(25, 10);  // F2
    click(3, 7);    // the 1 of the question itself
    c.Type("1", c.Monotonic() + 0.5);
  };
  c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
  c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
  c.Answer("BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", "1", 5);
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  c.Answer("YOUR MOVE?", "", 21).onSight = [&] {
    click(24, 70);  // Black's player type
    click(25, 55);  // F8
    c.Key(key::F(1), c.Monotonic() + 0.5);
  };
  std::string panel;
  c.AnswerContaining("QUIT?  ", "Y", 12).onSight = [&] {
    panel = Cells(25, 9, 8) + " " + Cells(24, 55, 25) + " " + Cells(25, 46, 15);
  };
  EXPECT_EQ(Run({"d"}), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_TRUE(mouseDisabled);
  EXPECT_EQ(panel, "F2=MUTE  F3:WHITE=KBD F4:BLACK=CMP F7/F8=LEVEL (1)");
}

}  // namespace
}  // namespace shelltest
