/*
 * Checks the mouse layer by reporting pointer states and polling them into mouseRow, mouseCol and
 * mouseButtons. The click helpers work on those polled values, so each report needs a MousePoll
 * before a helper is called.
 */
#include "ui_fixture.h"

namespace {

using MouseTest = UiTest;

TEST_F(MouseTest, NoPointerOrDisabledMeansNothingIsPolled) {
  struct Case {
    bool available, disabled, present;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const Case& c : cases) {
    ResetMouseState();
    plat::SetPointerAvailable(c.available);
    mouseDisabled = c.disabled;
    plat::ReportPointer(7, 9, plat::kButtonLeft);
    // With no usable pointer, show and poll must leave the reset values: row 1, column 1, no
    // buttons.
    MouseStart();
    MouseShow();
    MousePoll();
    EXPECT_EQ(mousePresent, c.present);
    EXPECT_EQ(MouseShown(), c.present);
    EXPECT_EQ(mouseButtons, c.present ? 1 : 0);
    EXPECT_EQ(mouseRow, c.present ? 7 : 1);
    EXPECT_EQ(mouseCol, c.present ? 9 : 1);
  }
}

TEST_F(MouseTest, CornersOfTheScreen) {
  EnableMouse();
  plat::ReportPointer(1, 1, 0);
  MousePoll();
  EXPECT_EQ(mouseRow, 1);
  EXPECT_EQ(mouseCol, 1);
  plat::ReportPointer(25, 80, 0);
  MousePoll();
  EXPECT_EQ(mouseRow, 25);
  EXPECT_EQ(mouseCol, 80);
}

TEST_F(MouseTest, HeldButtonIsTakenOnlyOnRelease) {
  EnableMouse();
  plat::ReportPointer(10, 10, plat::kButtonLeft);
  At(2.0, [] { plat::ReportPointer(11, 12, 0); });
  MousePoll();
  ASSERT_EQ(mouseButtons, 1);
  // Blocks until the release scheduled for 2.0 and polls on the way, so the position becomes 11,12
  // and not the 10,10 of the press.
  MouseWaitRelease();
  EXPECT_GE(Now(), 2.0);
  EXPECT_EQ(mouseButtons, 0);
  EXPECT_EQ(mouseRow, 11) << "the position at the release counts";
  EXPECT_EQ(mouseCol, 12);
}

TEST_F(MouseTest, YesNoClickOnTheLettersOfTheQuestion) {
  EnableMouse();
  struct Case {
    int line, col;
    char answer;
  } cases[] = {{5, 43, 'Y'}, {5, 45, 'N'}, {5, 44, '?'}, {6, 43, '?'}};
  for (const Case& c : cases) {
    plat::ReportPointer(c.line, c.col, 0);
    MousePoll();
    char answer = '?';
    // The 49 is the cursor column after the question: Y lies six columns to its left, at 43, and N
    // four, at 45. Elsewhere the answer is left as it was.
    YesNoClick(answer, 5, 49);
    EXPECT_EQ(answer, c.answer) << c.line << "," << c.col;
  }
}

// The digit is read from the screen text, where 1, 2, 5 and X stand in columns 14, 16, 18 and 20.
// A failed pick leaves result unchanged.
TEST_F(MouseTest, PickDigitReadsTheCharacterUnderThePointer) {
  EnableMouse();
  plat::Locate(12, 1);
  plat::Write("LEVEL (1-9)? 1 2 5 X");
  struct Case {
    int line, col, upTo, lo, hi;
    char result;
  } cases[] = {
      {12, 14, 30, 1, 4, '1'},  {12, 16, 30, 1, 4, '2'}, {12, 18, 30, 1, 4, '-'},  // 5 is outside 1..4
      {12, 20, 30, 1, 9, '-'},                                                     // a letter
      {12, 16, 15, 1, 9, '-'},   // right of the given column
      {11, 14, 30, 1, 9, '-'},   // another line
      {12, 16, 30, 1, 10, '-'},  // compared as texts: "2" comes after "10"
      {12, 14, 30, 1, 10, '1'},
  };
  for (const Case& c : cases) {
    plat::ReportPointer(c.line, c.col, 0);
    MousePoll();
    MouseShow();
    char result = '-';
    MousePickDigit(result, 12, c.upTo, c.lo, c.hi);
    EXPECT_EQ(result, c.result) << c.line << "," << c.col << " up to " << c.upTo;
  }
}

}  // namespace
