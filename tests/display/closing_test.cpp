/*
 * Draws the closing notice on a headless console and reads back the cells, border, sounds and
 * clock that ShowClosingScreen leaves behind. Keys and stop signals are scripted or raised before
 * the call, because the call returns only when the notice is over. Time is taken as a difference
 * of plat::Elapsed() around the call. The exact comparison in the stop test relies on that clock
 * standing still unless something waits.
 */
#include "display/closing.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "support/fixture.h"

namespace {

class ClosingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // A notice that fails to end runs into this limit instead of hanging the run.
    console->SetTimeLimit(60);
  }
  static std::string ScreenText() {
    std::string s;
    for (int l = 1; l <= plat::kLines; ++l) s += std::string(plat::LineText(l)) + "\n";
    return s;
  }
  int Tunes() const {
    int n = 0;
    for (const auto& s : console->Sounds()) n += s.tune ? 1 : 0;
    return n;
  }
};

TEST_F(ClosingTest, DrawsTheNoticeInEitherDisplayMode) {
  struct Case {
    bool colour;
    int background;
    int textColour;
  };
  for (const Case& c : {Case{true, 1, 15}, Case{false, 0, 7}}) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    ShowClosingScreen(c.colour, false);
    const std::string text = ScreenText();
    EXPECT_NE(text.find("Copyright (c) the Velkris developers."), std::string::npos);
    EXPECT_NE(text.find("MIT licence"), std::string::npos);
    EXPECT_NE(text.find("no warranty"), std::string::npos);
    EXPECT_EQ(plat::Border(), c.background);
    // One 'C' in the expected text colour is enough; the frame and other text may use another
    // foreground.
    bool sawText = false;
    for (int l = 1; l <= plat::kLines; ++l)
      for (int col = 1; col <= plat::kCols; ++col) {
        const std::uint8_t a = plat::ReadAttr(l, col);
        ASSERT_EQ(plat::AttrBackground(a), c.background) << l << "," << col;
        if (!c.colour) {
          ASSERT_TRUE(plat::AttrForeground(a) == 7 || plat::AttrForeground(a) == 15);
        }
        if (plat::ReadChar(l, col) == 'C' && plat::AttrForeground(a) == c.textColour) sawText = true;
      }
    EXPECT_TRUE(sawText);
    // The text stays inside its frame: two sides on every line between the corners.
    int top = 0, bottom = 0;
    for (int l = 1; l <= plat::kLines; ++l) {
      const std::string_view line = plat::LineText(l);
      if (line.find('\xc9') != std::string_view::npos) top = l;
      if (line.find('\xc8') != std::string_view::npos) bottom = l;
    }
    // A frame without corners leaves both at 0 and fails here; with top 3 and bottom 4 there would
    // be no line between them to check.
    ASSERT_GT(bottom, top + 1);
    ASSERT_GT(top, 0);
    for (int l = top + 1; l < bottom; ++l) {
      const std::string_view line = plat::LineText(l);
      EXPECT_EQ(std::count(line.begin(), line.end(), '\xba'), 2) << "line " << l;
    }
  }
}

TEST_F(ClosingTest, PlaysItsTuneInTheBackgroundOnlyWithSoundOn) {
  ShowClosingScreen(true, false);
  EXPECT_TRUE(console->Sounds().empty());

  ShowClosingScreen(true, true);
  ASSERT_EQ(Tunes(), 1);
  // Entry 0 exists because the count above was asserted to be 1.
  const plat::Tune tune = plat::ParseTune(console->Sounds()[0].text);
  EXPECT_TRUE(tune.error.empty()) << tune.error;
  EXPECT_TRUE(tune.background);
  double length = 0;
  for (const plat::Note& n : tune.notes) length += n.sound + n.silence;
  EXPECT_GT(length, 0.2);
  EXPECT_LE(length, kClosingSeconds);  // over by the time the notice is
}

TEST_F(ClosingTest, StandsUntilAKeyOrItsTime) {
  struct Case {
    const char* name;
    double keyAt;  // < 0: no key
    double endsAt;
  };
  for (const Case& c : {Case{"key", 0.7, 0.7}, Case{"timeout", -1, kClosingSeconds}}) {
    SCOPED_TRACE(c.name);
    const double start = plat::Elapsed();
    if (c.keyAt >= 0) console->Key('x', start + c.keyAt);
    ShowClosingScreen(true, true);
    // The tolerance leaves room for the steps in which the wait looks for a key.
    EXPECT_NEAR(plat::Elapsed() - start, c.endsAt, 0.06);
    EXPECT_TRUE(console->ScriptEmpty());
  }
}

TEST_F(ClosingTest, KeysTypedBeforeItAppearsDoNotCutItShort) {
  // This key is already queued when the notice opens; unless it is discarded, the wait would end
  // at once.
  plat::PushKey('y');
  const double start = plat::Elapsed();
  ShowClosingScreen(false, false);
  EXPECT_GE(plat::Elapsed() - start, kClosingSeconds);
}

TEST_F(ClosingTest, DoesNotWaitOnceAStopIsRequested) {
  // Raised before the call, so the notice must still be drawn but take no time at all.
  plat::RaiseSignalFlag(plat::Signal::kTerminate);
  const double start = plat::Elapsed();
  ShowClosingScreen(true, true);
  EXPECT_EQ(plat::Elapsed(), start);
  EXPECT_NE(ScreenText().find("MIT licence"), std::string::npos);
}

}  // namespace
