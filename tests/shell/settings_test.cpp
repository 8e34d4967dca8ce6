// VELKRIS.SET: loading with its clamps, colour checks and fallbacks.
#include <gtest/gtest.h>

#include "shell/questions.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class SettingsTest : public ShellRun {
 protected:
  void Load(const std::string& text, bool colour = true) {
    colourDisplay = colour;
    FixPalette(colour);
    if (!text.empty()) WriteFile("VELKRIS.SET", text);
    ApplyDefaults();
  }
};

TEST_F(SettingsTest, MissingFileKeepsTheDefaults) {
  Load("");
  EXPECT_EQ(playerType[WHITE], KEYBOARD);
  EXPECT_EQ(playerType[BLACK], COMPUTER);
  EXPECT_FLOAT_EQ(computerPause, 1.0f);
  EXPECT_EQ(level, 1);  // the default 0 is raised by the clamp
  EXPECT_FALSE(variantZorper);
  EXPECT_TRUE(whiteAtBottom);
  EXPECT_EQ(whiteColour, 7);
  EXPECT_EQ(blackColour, 4);
  EXPECT_EQ(tieColour, 2);
  EXPECT_EQ(lightSquareColour, 3);
  EXPECT_EQ(panelBackground, 1);
  EXPECT_EQ(borderColour, 1);
}

TEST_F(SettingsTest, ValuesAreClampedCheckedAndMappedToDefaults) {
  struct Case {
    const char* file;
    int white, black;
    float pause;
    int level;
    bool zorper, whiteBottom;
    int whiteColour, blackColour, tieColour, lightColour;
  };
  const Case cases[] = {
      // pause 0 and level 12 load as 0.1 and 9
      {"1 2 0 12\r\n0 -1\r\n7 4 2 3\r\n", 1, 2, 0.1f, 9, false, true, 7, 4, 2, 3},
      // white colour 9 becomes cyan, not the default white
      {"1 2 1 5\r\n0 -1\r\n9 4 2 7\r\n", 1, 2, 1.0f, 5, false, true, 3, 4, 2, 7},
      // light squares equal to White move to the other of cyan and white
      {"2,2,2.5,3\r\n-1,0\r\n3,5,6,3\r\n", 2, 2, 2.5f, 3, true, false, 3, 5, 6, 7},
      {"1 1 20 0 0 -1 7 1 0 5", 1, 1, 9.9f, 1, false, true, 7, 4, 2, 3},
      // unknown player types and flags fall back to their defaults
      {"7 0 .5 4\r\n5 3\r\n2 3 4 7\r\n", 1, 2, 0.5f, 4, false, true, 2, 3, 4, 7},
      // a transfer cut short keeps what came before it; the checks still apply
      {"2 1 0.05 x\r\n", 2, 1, 0.1f, 1, false, true, 7, 4, 2, 3},
      {"2 1 3.3 8 -1", 2, 1, 3.3f, 8, true, true, 7, 4, 2, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ResetShellState();
    Load(k.file);
    EXPECT_EQ(playerType[WHITE], k.white);
    EXPECT_EQ(playerType[BLACK], k.black);
    EXPECT_FLOAT_EQ(computerPause, k.pause);
    EXPECT_EQ(level, k.level);
    EXPECT_EQ(variantZorper, k.zorper);
    EXPECT_EQ(whiteAtBottom, k.whiteBottom);
    EXPECT_EQ(whiteColour, k.whiteColour);
    EXPECT_EQ(blackColour, k.blackColour);
    EXPECT_EQ(tieColour, k.tieColour);
    EXPECT_EQ(lightSquareColour, k.lightColour);
  }
}

TEST_F(SettingsTest, MonochromeReplacesEveryColourBySeven) {
  Load("1 2 1 5\r\n0 -1\r\n3 5 6 3\r\n", false);
  EXPECT_EQ(whiteColour, 7);
  EXPECT_EQ(blackColour, 7);
  EXPECT_EQ(tieColour, 7);
  EXPECT_EQ(lightSquareColour, 7);
  EXPECT_EQ(panelBackground, 0);
  EXPECT_EQ(borderColour, 0);
}

TEST_F(SettingsTest, SavedFileReadsBackAndHasItsZones) {
  Load("");
  playerType[WHITE] = COMPUTER;
  computerPause = 0.1f;
  level = 7;
  variantZorper = true;
  whiteAtBottom = false;
  whiteColour = 5;
  blackColour = 6;
  tieColour = 2;
  lightSquareColour = 7;
  TransferSettings(2);
  EXPECT_EQ(ReadFile("VELKRIS.SET"), Zoned({" 2 ", " 2 ", " .1 ", " 7 "}) + Zoned({"-1 ", " 0 "}) +
                                         Zoned({" 5 ", " 6 ", " 2 ", " 7 "}));
  ResetShellState();
  Load("");
  EXPECT_EQ(playerType[WHITE], COMPUTER);
  EXPECT_FLOAT_EQ(computerPause, 0.1f);
  EXPECT_EQ(level, 7);
  EXPECT_TRUE(variantZorper);
  EXPECT_FALSE(whiteAtBottom);
  EXPECT_EQ(whiteColour, 5);
}

TEST_F(SettingsTest, SaveClampsAfterTheFirstLineIsWritten) {
  Load("");
  computerPause = 12.0f;
  level = 0;
  whiteColour = 1;
  TransferSettings(2);
  // The first line keeps what was in force; the values are corrected after it.
  const std::string first = Zoned({" 1 ", " 2 ", " 12 ", " 0 "});
  EXPECT_EQ(ReadFile("VELKRIS.SET").substr(0, first.size()), first);
  EXPECT_FLOAT_EQ(computerPause, 9.9f);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(whiteColour, 3);
}

}  // namespace

// The master level is the level field's 10, which a copy of the game without
// it clamps to its highest level, 9, keeping every other field; only 10 is the
// master. Its think time is a fourth line, written only when it is not the
// default (so the file of a player who never set one stays as it was), and
// read from a file of any age.
TEST_F(SettingsTest, TheMasterLevelAndItsThinkTimeKeepTheFileAnOlderCopyReads) {
  struct Case {
    const char* file;
    int level;
    float think;
  };
  const Case cases[] = {
      {"1 2 1 10\r\n0 -1\r\n7 4 2 3\r\n", kMasterLevel, 2.0f},
      {"1 2 1 11\r\n0 -1\r\n7 4 2 3\r\n", 9, 2.0f},
      {"1 2 1 10\r\n0 -1\r\n7 4 2 3\r\n 2.5 \r\n", kMasterLevel, 2.5f},
      {"1 2 1 4\r\n0 -1\r\n7 4 2 3\r\n .25 \r\n", 4, 0.25f},
      {"1 2 1 4\r\n0 -1\r\n7 4 2 3\r\n 0 \r\n", 4, 0.1f},
      {"1 2 1 4\r\n0 -1\r\n7 4 2 3\r\n 600 \r\n", 4, 60.0f},
      {"1 2 1 4\r\n0 -1\r\n7 4 2 3\r\n x \r\n", 4, 2.0f},
      {"1 2 1 10\r\n0 -1\r\n7 4 2\r\n 5 \r\n", kMasterLevel, 2.0f},  // cut short before it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ResetShellState();
    masterThinkSeconds = 7.0f;  // the defaults come first, whatever was there
    Load(k.file);
    EXPECT_EQ(level, k.level);
    EXPECT_FLOAT_EQ(masterThinkSeconds, k.think);
    EXPECT_EQ(whiteColour, 7);
  }

  struct Saved {
    float think;
    std::string fourth;
  };
  for (const Saved& k : {Saved{2.0f, ""}, Saved{2.5f, Zoned({" 2.5 "})}, Saved{0.1f, Zoned({" .1 "})}}) {
    SCOPED_TRACE(k.think);
    ResetShellState();
    Load("");
    level = kMasterLevel;
    masterThinkSeconds = k.think;
    TransferSettings(2);
    EXPECT_EQ(ReadFile("VELKRIS.SET"), Zoned({" 1 ", " 2 ", " 1 ", " 10 "}) + Zoned({" 0 ", "-1 "}) +
                                           Zoned({" 7 ", " 4 ", " 2 ", " 3 "}) + k.fourth);
    ResetShellState();
    Load("");
    EXPECT_EQ(level, kMasterLevel);
    EXPECT_FLOAT_EQ(masterThinkSeconds, k.think);
  }
}

}  // namespace shelltest
