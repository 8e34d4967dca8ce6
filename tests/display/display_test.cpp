// The command-line letters, the adapter choice and the title screen.
#include "display/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/fixture.h"

namespace {

// Lays the arguments out as main gets them: the program name first, a null pointer last, and a
// count that includes the name but not the null. The strings are taken by value, so their writable
// buffers outlive the call.
std::string Args(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string name = "velkris";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return CommandLineText(static_cast<int>(args.size()) + 1, argv.data());
}

using DisplayTest = HeadlessTest;

// The arguments are joined with a blank before the leading blanks go: "  m" and "/c" give "  m
// /c", then "M /C". An empty first argument leaves just its joining blank, which goes too.
TEST_F(DisplayTest, CommandLineIsFoldedToUpperCaseFromItsFirstNonBlank) {
  EXPECT_EQ(Args({}), "");
  EXPECT_EQ(Args({"  m", "/c"}), "M /C");
  EXPECT_EQ(Args({"", "saves.txt"}), "SAVES.TXT");
}

TEST_F(DisplayTest, LettersChooseColourSoundAndMouse) {
  struct Case {
    std::vector<std::string> args;
    bool terminalColour;
    bool colour, sound, noMouse;
  };
  // Letters count wherever they stand in the line: "-Dmono" becomes "-DMONO", whose D turns the
  // mouse off and whose M chooses monochrome.
  const Case cases[] = {
      {{}, true, true, true, false},
      {{}, false, false, true, false},  // a terminal without colours is monochrome
      {{"M"}, true, false, true, false},
      {{"C"}, false, true, true, false},        // colour wins on a monochrome terminal
      {{"/m", "/C"}, true, true, true, false},  // and over M
      {{"cm"}, false, true, true, false},
      {{"s"}, true, true, false, false},          // lower case counts
      {{"notes.txt"}, true, true, false, false},  // any argument with an S in it
      {{"xyz"}, true, true, true, false},
      {{"d"}, true, true, true, true},
      {{"-Dmono"}, true, false, true, true},
  };
  for (const Case& k : cases) {
    const std::string line = Args(k.args);
    SCOPED_TRACE(line);
    // Both start as the opposite of what is expected, so a value that DetectDisplay leaves unset
    // fails.
    bool colour = !k.colour, sound = !k.sound;
    DetectDisplay(line, k.terminalColour, colour, sound);
    EXPECT_EQ(colour, k.colour);
    EXPECT_EQ(sound, k.sound);
    EXPECT_EQ(plat::ColourMode(), k.colour);
    EXPECT_EQ(CommandLineHas(line, 'D'), k.noMouse);
    // The line is already in upper case, so this shows that the letter asked for is folded as
    // well.
    EXPECT_EQ(CommandLineHas(line, 'd'), k.noMouse);
  }
}

TEST_F(DisplayTest, SpinnerTurnsInOrderAtTheClockTickRate) {
  plat::Locate(6, 26);
  // The index is shared state, so it is set back to make '/' the first character whatever ran
  // before.
  spinnerIndex = 0;
  // Four characters make a turn; the last two entries check that it starts again.
  const unsigned char expected[] = {'/', '\\', 179, 196, '/', '\\'};
  for (unsigned char e : expected) {
    const long tick = plat::TickCount();
    SpinnerStep();
    EXPECT_EQ(plat::ReadChar(6, 26), e);
    EXPECT_EQ(plat::CursorCol(), 26);  // the spinner stays in its column
    EXPECT_NE(plat::TickCount(), tick);
  }
}

TEST_F(DisplayTest, TitleScreenWaitsForAnyKeyAfterItsPrompt) {
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour);
    // Both passes share one console; without clearing, entry 0 below would be the first pass's
    // sound.
    plat::ResetSoundState();
    console->ClearSounds();
    const double start = console->Monotonic();
    console->Key(key::F(3), start + 0.5);  // typed early: discarded
    console->Key('q', start + 3.0);        // not the space bar, but it starts
    ShowTitleScreen(true, colour, "VELKRIS TITLE");
    EXPECT_NEAR(console->Monotonic() - start, 3.0, 0.1);
    EXPECT_FALSE(plat::KeyWaiting());
    // The title has 13 characters, so the fourteenth is the full stop the screen adds.
    EXPECT_EQ(std::string(plat::LineText(1)).substr(0, 14), "VELKRIS TITLE.");
    for (int line = 2; line <= 4; ++line) EXPECT_NE(std::string(plat::LineText(line)), std::string(80, ' '));
    EXPECT_EQ(std::string(plat::LineText(5)), std::string(80, ' '));
    EXPECT_EQ(std::string(plat::LineText(6)).substr(0, 25), "PRESS SPACE BAR TO BEGIN-");
    // The prompt fills columns 1 to 25, which puts the spinner in column 26; where it stopped
    // depends on the timing, so each of its four characters will do.
    const unsigned char spin = plat::ReadChar(6, 26);
    EXPECT_TRUE(spin == '/' || spin == '\\' || spin == 179 || spin == 196);
    EXPECT_EQ(plat::ReadAttr(6, 1), colour ? plat::MakeAttr(14, 1) : plat::MakeAttr(7, 0));
    EXPECT_EQ(plat::Border(), colour ? 1 : 0);
    ASSERT_FALSE(console->Sounds().empty());
    EXPECT_EQ(console->Sounds()[0].hz, 50);
    EXPECT_GE(console->Sounds()[0].at - start, 1.0);  // after the one-second wait
  }
}

TEST_F(DisplayTest, TitleEndingInAFullStopGetsNoSecondOne) {
  console->Key(' ', 2.0);
  ShowTitleScreen(false, true, "A TITLE.");
  // The ninth character must be a blank, which a second full stop would replace.
  EXPECT_EQ(std::string(plat::LineText(1)).substr(0, 9), "A TITLE. ");
  EXPECT_TRUE(console->Sounds().empty());
}

}  // namespace
