// The panel, the key handlers and the quit question.
#include "shell/panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/halt.h"
#include "shell/clocks.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class PanelTest : public ShellRun {
 protected:
  void SetUp() override {
    ShellRun::SetUp();
    plat::SetTextMode(true);
    level = 1;
    DrawPanel();
  }
  // Presses an event key and lets it be handled.
  void Press(int code) {
    console().Key(code);
    plat::Poll();
  }
};

TEST_F(PanelTest, PanelLegendsStandAtTheirPlaces) {
  EXPECT_EQ(Cells(25, 1, 45), "F1=QUIT F2=MUTE  F3/F4=WHITE/BLACK   F5=HELP ");
  EXPECT_EQ(Cells(25, 46, 15), "F7/F8=LEVEL (1)");
  EXPECT_EQ(Cells(24, 45, 3), "F6=");
  EXPECT_EQ(plat::ReadChar(24, 48), 2);
  EXPECT_EQ(plat::ReadAttr(24, 48), plat::MakeAttr(whiteColour, 1));
  EXPECT_EQ(Cells(24, 50, 3), "F9=");
  EXPECT_EQ(plat::ReadChar(24, 53), 1);
  EXPECT_EQ(plat::ReadAttr(24, 53), plat::MakeAttr(blackColour, 1));
  EXPECT_EQ(Cells(24, 55, 25), "F3:WHITE=KBD F4:BLACK=CMP");
  EXPECT_EQ(plat::ReadAttr(24, 55), plat::MakeAttr(whiteColour, 1));
  EXPECT_EQ(plat::ReadAttr(24, 68), plat::MakeAttr(blackColour, 1));
  EXPECT_EQ(Cells(23, 77, 3), "1.0");
  EXPECT_EQ(plat::Border(), 1);
  soundOn = false;
  ShowSoundLegend();
  EXPECT_EQ(Cells(25, 9, 8), "F2=SOUND");
}

TEST_F(PanelTest, LevelKeysStopAtTheirBounds) {
  InstallEventHandlers();
  EnableAllKeys();
  struct Case {
    int from, key, to;
  };
  // Past 9 is the master level, shown as M, and nothing past it.
  const Case cases[] = {{1, key::F(7), 1},
                        {9, key::F(8), kMasterLevel},
                        {kMasterLevel, key::F(8), kMasterLevel},
                        {kMasterLevel, key::F(7), 9},
                        {5, key::F(7), 4},
                        {5, key::F(8), 6}};
  for (const Case& k : cases) {
    level = k.from;
    Press(k.key);
    EXPECT_EQ(level, k.to);
    const std::string shown = k.to == kMasterLevel ? "M" : std::to_string(k.to);
    EXPECT_EQ(Cells(25, 46, 15), "F7/F8=LEVEL (" + shown + ")");
  }
  // Disabled during the level question.
  DisableKeys({7, 8});
  Press(key::F(8));
  EXPECT_EQ(level, 6);
}

TEST_F(PanelTest, PauseKeysStepInSinglePrecisionAndStopAtTheBounds) {
  InstallEventHandlers();
  EnableAllKeys();
  computerPause = 0.1f;
  Press(key::kDown);
  EXPECT_FLOAT_EQ(computerPause, 0.1f);
  EXPECT_EQ(Cells(23, 77, 3), "0.1");
  computerPause = 9.9f;
  Press(key::kUp);
  EXPECT_FLOAT_EQ(computerPause, 9.9f);
  EXPECT_EQ(Cells(23, 77, 3), "9.9");
  computerPause = 1.0f;
  float expected = 1.0f;
  for (int i = 0; i < 13; ++i) {
    Press(key::kUp);
    expected += 0.1f;
  }
  EXPECT_EQ(computerPause, expected);  // the single-precision sum, not 2.3 exactly
  EXPECT_EQ(Cells(23, 77, 3), "2.3");
  // The cursor and colours of an interrupted prompt are kept.
  plat::Locate(5, 20);
  plat::SetColour(14, 1);
  Press(key::kDown);
  EXPECT_EQ(plat::CursorLine(), 5);
  EXPECT_EQ(plat::CursorCol(), 20);
  EXPECT_EQ(plat::Foreground(), 14);
}

TEST_F(PanelTest, ColourKeysNeverGiveBothSidesOneColourNorTheTieEither) {
  whiteColour = 3;
  blackColour = 4;
  NextWhiteColour();
  EXPECT_EQ(whiteColour, 5);
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) {
      NextBlackColour();
    } else {
      NextWhiteColour();
    }
    EXPECT_NE(whiteColour, blackColour);
    EXPECT_GE(whiteColour, 2);
    EXPECT_LE(whiteColour, 7);
    EXPECT_GE(blackColour, 2);
    EXPECT_LE(blackColour, 7);
    EXPECT_NE(tieColour, whiteColour);
    EXPECT_NE(tieColour, blackColour);
    EXPECT_NE(lightSquareColour, whiteColour);
    EXPECT_EQ(plat::ReadAttr(24, 48), plat::MakeAttr(whiteColour, 1));
    EXPECT_EQ(plat::ReadAttr(24, 53), plat::MakeAttr(blackColour, 1));
    EXPECT_EQ(plat::ReadAttr(24, 10), plat::MakeAttr(tieColour, 1));  // the draw count
  }
}

TEST_F(PanelTest, MonochromeColourAndBorderKeysDoNothingVisible) {
  colourDisplay = false;
  FixPalette(false);
  panelBackground = borderColour = 0;
  DrawPanel();
  const plat::Screen before = plat::TheScreen();
  NextWhiteColour();
  NextBlackColour();
  NextBorderColour();
  EXPECT_EQ(plat::Border(), 0);
  EXPECT_EQ(borderColour, 0);
  EXPECT_EQ(whiteColour, 7);
  for (int l = 1; l <= plat::kLines; ++l)
    for (int c = 1; c <= plat::kCols; ++c) EXPECT_EQ(plat::TheScreen().cell[l][c], before.cell[l][c]);
}

TEST_F(PanelTest, BorderKeyCyclesThroughEightColours) {
  borderColour = 6;
  const int expected[] = {7, 0, 1, 2};
  for (int e : expected) {
    NextBorderColour();
    EXPECT_EQ(borderColour, e);
    EXPECT_EQ(plat::Border(), e);
  }
}

TEST_F(PanelTest, PlayerKeysSwitchTheSides) {
  InstallEventHandlers();
  EnableAllKeys();
  Press(key::F(3));
  Press(key::F(4));
  EXPECT_EQ(playerType[WHITE], COMPUTER);
  EXPECT_EQ(playerType[BLACK], KEYBOARD);
  EXPECT_EQ(Cells(24, 55, 25), "F3:WHITE=CMP F4:BLACK=KBD");
}

TEST_F(PanelTest, EveryEventKeyRunsItsOwnHandlerAndNoOther) {
  InstallEventHandlers();
  EnableAllKeys();
  level = 5;
  // The settings the handlers change; a key changes its own one only. F1 and
  // F5 wait for a person and have tests of their own.
  const auto settings = [] {
    return std::vector<double>{soundOn ? 1.0 : 0.0, double(playerType[WHITE]), double(playerType[BLACK]),
                               double(whiteColour), double(blackColour),       double(level),
                               computerPause,       double(borderColour)};
  };
  struct Case {
    key::Event key;
    int changed;  // index into settings(), -1 for none
  };
  const Case cases[] = {{key::kF2, 0},         {key::kF3, 1},          {key::kF4, 2},
                        {key::kF6, 3},         {key::kF7, 5},          {key::kF8, 5},
                        {key::kF9, 4},         {key::kF10, 7},         {key::kCursorUp, 6},
                        {key::kCursorDown, 6}, {key::kCursorLeft, -1}, {key::kCursorRight, -1}};
  for (const Case& c : cases) {
    const std::vector<double> before = settings();
    Press(key::CodeOf(c.key));
    const std::vector<double> after = settings();
    for (int i = 0; i < static_cast<int>(before.size()); ++i)
      EXPECT_EQ(after[i] != before[i], i == c.changed) << "key " << c.key << ", setting " << i;
  }
}

TEST_F(PanelTest, EachLegendCellNamesItsKeyAndNoOtherCellDoes) {
  // The stretches of the legends as drawn, and the key each stands for; a
  // legend of two keys gives the first to its left half.
  struct Stretch {
    int line, from, to;
    key::Event key;
  };
  const Stretch stretches[] = {
      {25, 1, 8, key::kF1},   {25, 9, 16, key::kF2},  {25, 18, 25, key::kF3}, {25, 26, 34, key::kF4},
      {25, 36, 45, key::kF5}, {25, 46, 52, key::kF7}, {25, 53, 60, key::kF8}, {24, 45, 48, key::kF6},
      {24, 50, 53, key::kF9}, {24, 55, 66, key::kF3}, {24, 67, 79, key::kF4},
  };
  EXPECT_EQ(Cells(24, 55, 12), "F3:WHITE=KBD");
  EXPECT_EQ(Cells(25, 46, 7), "F7/F8=L");
  for (int line = 1; line <= plat::kLines; ++line)
    for (int col = 1; col <= plat::kCols; ++col) {
      key::Event expected = key::kNoEvent;
      for (const Stretch& s : stretches)
        if (s.line == line && s.from <= col && col <= s.to) expected = s.key;
      EXPECT_EQ(LegendKeyAt(line, col), expected) << line << "," << col;
    }
  // The pause readout, the clocks and the match line name no key.
  EXPECT_EQ(Cells(23, 77, 3), "1.0");
  EXPECT_EQ(LegendKeyAt(23, 77), key::kNoEvent);
  EXPECT_EQ(LegendKeyAt(24, 1), key::kNoEvent);
}

class QuitBoxTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Something under the box worth restoring: varied characters and colours.
    for (int l = 10; l <= 14; ++l) {
      plat::Locate(l, 30);
      plat::SetColour((l * 3) % 16 + 16 * (l % 2), l % 8);
      plat::Write("ABCDEFGHIJKLMNOPQRSTU");
    }
    plat::Locate(7, 12);
    plat::SetColour(11, 3);
  }
  void Answer(int code) {
    console().Key(code, console().Monotonic() + 0.5);
    QuitConfirmation();
  }
};

TEST_F(QuitBoxTest, DeclinedQuitRestoresTheScreenCellForCell) {
  const plat::Screen before = plat::TheScreen();
  bool boxShown = false;
  console().AnswerContaining("QUIT?  ", "", 12).onSight = [&] {
    boxShown = plat::ReadChar(11, 35) == 177 && plat::ReadChar(13, 45) == 177 &&
               plat::ReadAttr(12, 37) == plat::MakeAttr(31, 4);
  };
  Answer('N');
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(quitRequested);
  for (int l = 1; l <= plat::kLines; ++l)
    for (int c = 1; c <= plat::kCols; ++c)
      EXPECT_EQ(plat::TheScreen().cell[l][c], before.cell[l][c]) << l << "," << c;
  EXPECT_EQ(plat::CursorLine(), 7);
  EXPECT_EQ(plat::CursorCol(), 12);
  EXPECT_EQ(plat::Foreground(), 11);
  EXPECT_EQ(plat::Background(), 3);
}

TEST_F(QuitBoxTest, YQAndEscapeConfirmDuringAGame) {
  gameRunning = true;
  for (int code : std::initializer_list<int>{'Y', 'y', 'Q', 'q', key::kEsc}) {
    quitRequested = false;
    plat::Locate(1, 77);
    plat::Write("    ");
    Answer(code);
    EXPECT_TRUE(quitRequested) << code;
    EXPECT_EQ(Cells(1, 77, 4), "QUIT");
    EXPECT_EQ(plat::ReadAttr(1, 77), plat::MakeAttr(7 + 8 + 16, 1));
  }
  for (int code : std::initializer_list<int>{'N', 'x', ' ', key::kEnter}) {
    quitRequested = false;
    Answer(code);
    EXPECT_FALSE(quitRequested) << code;
  }
}

TEST_F(QuitBoxTest, CtrlKCyclesTheDebugLevelAndDeclines) {
  for (int expected : {1, 2, 0, 1}) {
    Answer(key::kCtrlK);
    EXPECT_EQ(debugLevel, expected);
    EXPECT_FALSE(quitRequested);
  }
}

TEST_F(QuitBoxTest, ConfirmedWithNoGameRunningEndsTheProgram) {
  gameRunning = false;
  EXPECT_THROW(Answer('Y'), ProgramEnd);
  EXPECT_TRUE(Exists("VELKRIS.SET"));
  EXPECT_TRUE(Exists("VELKRIS.SCR"));
  EXPECT_FALSE(Exists("VELKRIS.TMP"));
}

// A player or border key pressed while the box beeps or waits changes its
// legend or the border and nothing else: the box's text and answer go into
// the box (they used to land at the end of line 24: "F4:BLACK=CMPQ", then
// "UIT? Y" on line 25), and the cursor and colours come back as they were.
TEST_F(QuitBoxTest, KeysHandledWhileTheBoxIsUpWriteNothingElsewhere) {
  InstallEventHandlers();
  EnableAllKeys();
  soundOn = true;
  for (int code : {key::F(3), key::F(4), key::F(10)}) {
    SCOPED_TRACE(code);
    const plat::Screen before = plat::TheScreen();
    const double now = console().Monotonic();
    console().Key(code, now + 0.02);  // during the first beep
    console().Key(code, now + 0.3);   // while the answer is awaited
    Answer('N');
    for (int l = 1; l <= plat::kLines; ++l)
      for (int c = 1; c <= plat::kCols; ++c) {
        if (l == 24 && c >= 55 && c < 80) continue;  // the player legend
        EXPECT_EQ(plat::TheScreen().cell[l][c], before.cell[l][c]) << l << "," << c;
      }
    EXPECT_EQ(plat::CursorLine(), 7);
    EXPECT_EQ(plat::CursorCol(), 12);
    EXPECT_EQ(plat::Foreground(), 11);
    EXPECT_EQ(plat::Background(), 3);
  }
}

TEST_F(QuitBoxTest, QuitKeyIsOffWhileItsBoxIsUp) {
  InstallEventHandlers();
  EnableAllKeys();
  gameRunning = true;
  console().Key(key::F(1), console().Monotonic() + 0.2);
  console().Key(key::F(1), console().Monotonic() + 0.3);
  console().Key('N', console().Monotonic() + 0.6);
  console().Key('x', console().Monotonic() + 0.7);
  plat::Poll();
  for (int i = 0; i < 40; ++i) plat::Idle();
  EXPECT_TRUE(plat::KeyEnabled(1));
  EXPECT_EQ(plat::ReadKey(), 'x');  // the second F1 did not open a second box
  EXPECT_FALSE(quitRequested);
}

}  // namespace
}  // namespace shelltest
