// The pointer layer over the headless console: starting it (and the "D"
// switch that keeps it off), clicks taken once on release and never lost
// between two looks, the drawn pointer, the debug readout, and clicks that
// answer the game's questions.
#include <cstring>
#include <string>

#include "shell/questions.h"
#include "ui/ui_fixture.h"

namespace {

// A console that remembers what the pointer device was asked to do.
class RecordingConsole : public plat::Headless {
 public:
  void SetPointerReporting(bool on) override {
    (on ? onRequests : offRequests)++;
    plat::SetPointerAvailable(on && deviceThere);
    plat::SetPointerTracksMotion(on && deviceThere && motion);
  }
  bool deviceThere = true;
  bool motion = true;
  int onRequests = 0;
  int offRequests = 0;
};

class MouseLayerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    console.reset();
    auto rec = std::make_unique<RecordingConsole>();
    device = rec.get();
    console = std::move(rec);
    console->SetTimeLimit(24 * 3600.0);
    mouseDisabled = false;
  }

  // Cells of the whole screen, to show that nothing was left behind.
  struct Picture {
    plat::Cell cell[plat::kLines + 1][plat::kCols + 1];
    bool operator==(const Picture& o) const { return std::memcmp(cell, o.cell, sizeof cell) == 0; }
  };
  static Picture Take() {
    Picture p;
    std::memcpy(p.cell, plat::TheScreen().cell, sizeof p.cell);
    return p;
  }
  // Where two pictures differ, as "line,col" texts.
  static std::string Differences(const Picture& a, const Picture& b) {
    std::string out;
    for (int l = 1; l <= plat::kLines; ++l)
      for (int c = 1; c <= plat::kCols; ++c)
        if (!(a.cell[l][c] == b.cell[l][c])) out += std::to_string(l) + "," + std::to_string(c) + " ";
    return out;
  }

  // A patterned screen: every cell a different character and colour, some
  // of them blinking.
  static void Pattern() {
    for (int l = 1; l <= plat::kLines; ++l)
      for (int c = 1; c <= plat::kCols; ++c)
        plat::PutCell(l, c, static_cast<std::uint8_t>('A' + (l + c) % 26),
                      static_cast<std::uint8_t>((l * 7 + c * 3) % 256));
  }

  RecordingConsole* device = nullptr;
};

TEST_F(MouseLayerTest, StartAsksForReportsAndNotesThePointer) {
  struct Case {
    bool disabled, there;
    int on, off;
    bool present;
  } cases[] = {
      {false, true, 1, 0, true},    // reports on, pointer found
      {false, false, 1, 1, false},  // nothing answers: reports off again
      {true, true, 0, 0, false},    // the "D" switch: the device is never touched
  };
  for (const Case& c : cases) {
    Restart();
    device->deviceThere = c.there;
    mouseDisabled = c.disabled;
    MouseStart();
    EXPECT_EQ(device->onRequests, c.on) << c.disabled << c.there;
    EXPECT_EQ(device->offRequests, c.off) << c.disabled << c.there;
    EXPECT_EQ(mousePresent, c.present) << c.disabled << c.there;
  }
}

TEST_F(MouseLayerTest, DisabledMouseIsNeverPolledShownOrWaitedFor) {
  mouseDisabled = true;
  MouseStart();
  Pattern();
  const Picture before = Take();
  plat::ReportPointer(21, 31, plat::kButtonLeft);
  MouseShow();
  MousePoll();
  MouseWaitRelease();  // returns at once: no button reads as down
  EXPECT_EQ(mouseButtons, 0);
  EXPECT_EQ(mouseRow, 1);
  EXPECT_EQ(mouseCol, 1);
  EXPECT_FALSE(MouseShown());
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(Now(), 0.0);
  EXPECT_EQ(device->onRequests, 0);

  // A move typed while the device keeps reporting a click on a square.
  Restart();
  mouseDisabled = true;
  MouseStart();
  ClickSquareAt(1.0, 5, 1);  // White's own pawn square: would be entered
  KeysAt(2.0, "4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(GameBoard[3][1], -PAWN);
  EXPECT_EQ(Trimmed(21, 29), "        4,1->3,1");
  EXPECT_EQ(device->onRequests, 0);
}

TEST_F(MouseLayerTest, QuickClickBetweenTwoPollsIsTakenOnce) {
  MouseStart();
  plat::ReportPointer(9, 30, plat::kButtonLeft);
  plat::ReportPointer(9, 31, 0);  // released before anyone looked
  MousePoll();
  EXPECT_EQ(mouseButtons, plat::kButtonLeft);
  MouseWaitRelease();
  EXPECT_EQ(mouseButtons, 0);
  EXPECT_EQ(mouseRow, 9);
  EXPECT_EQ(mouseCol, 31);
  MousePoll();
  EXPECT_EQ(mouseButtons, 0) << "one click is taken once";

  // Two buttons clicked one after the other read as one poll with both.
  plat::ReportPointer(9, 31, plat::kButtonLeft);
  plat::ReportPointer(9, 31, 0);
  plat::ReportPointer(9, 31, plat::kButtonRight);
  plat::ReportPointer(9, 31, 0);
  MousePoll();
  EXPECT_EQ(mouseButtons, plat::kButtonLeft | plat::kButtonRight);
  MouseWaitRelease();
  EXPECT_EQ(mouseButtons, 0);

  // The pointer moved on after the click, before anyone looked: the click
  // counts where the button was let go, held or not when first seen.
  plat::ReportPointer(14, 50, plat::kButtonLeft);
  plat::ReportPointer(14, 51, 0);
  plat::ReportPointer(2, 2, 0);
  MousePoll();
  EXPECT_EQ(mouseButtons, plat::kButtonLeft);
  MouseWaitRelease();
  EXPECT_EQ(mouseRow, 14);
  EXPECT_EQ(mouseCol, 51);
  plat::ReportPointer(14, 50, plat::kButtonLeft);
  MousePoll();
  plat::ReportPointer(15, 52, 0);
  plat::ReportPointer(3, 3, 0);
  MouseWaitRelease();
  EXPECT_EQ(mouseRow, 15);
  EXPECT_EQ(mouseCol, 52);
  MousePoll();  // and from then on the pointer is where it is
  EXPECT_EQ(mouseRow, 3);
  EXPECT_EQ(mouseCol, 3);

  // A click made while nobody listened (the computer's turn) is not an
  // answer to the next question.
  plat::ReportPointer(9, 31, plat::kButtonLeft);
  plat::ReportPointer(9, 31, 0);
  console->Advance(5);
  MousePoll();
  EXPECT_EQ(mouseButtons, 0);
}

TEST_F(MouseLayerTest, QuickClickWithinOnePumpEntersASquare) {
  MouseStart();
  // Press and release in the same input pump, as a terminal sends them.
  const auto click = [](int line, int col) {
    plat::ReportPointer(line, col, plat::kButtonLeft);
    plat::ReportPointer(line, col, 0);
  };
  At(1.0, [&] { click(ScreenRow(4) + 1, ScreenCol(1) + 2); });
  At(2.0, [&] { click(ScreenRow(3) + 1, ScreenCol(1) + 2); });
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(GameBoard[3][1], -PAWN);
  EXPECT_EQ(Trimmed(21, 29), "        4,1->3,1");
}

TEST_F(MouseLayerTest, ButtonHeldWhileThePromptIsWrittenActsOnRelease) {
  MouseStart();
  // Held on White's pawn from before the prompt, released over it at 2.0.
  const int line = ScreenRow(4) + 1;
  const int col = ScreenCol(1) + 2;
  plat::ReportPointer(line, col, plat::kButtonLeft);
  std::string held;
  std::string released;
  At(1.5, [&] { held = Trimmed(21, 29); });
  At(2.0, [=] { plat::ReportPointer(line, col, 0); });
  At(2.1, [&] { released = Trimmed(21, 29); });
  KeysAt(3.0, "31");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(held, "YOUR MOVE?");
  EXPECT_EQ(released, "YOUR MOVE? 4,1");
  EXPECT_EQ(GameBoard[3][1], -PAWN);
}

// The pointer is the cell's own character with its colours inverted, so the
// piece under it stays readable; it leaves no trace.
TEST_F(MouseLayerTest, PointerInvertsTheCellsColoursKeepsItsCharacterAndLeavesNoTrace) {
  MouseStart();
  Pattern();
  plat::PutCell(10, 20, 'Q', plat::MakeAttr(16 + 14, 5));  // blinking yellow on magenta
  const Picture before = Take();

  plat::ReportPointer(10, 20, 0);
  MouseShow();
  EXPECT_EQ(plat::ReadChar(10, 20), 'Q');
  EXPECT_EQ(plat::ReadAttr(10, 20), plat::MakeAttr(1, 2)) << "blue on green: each colour inverted, steady";
  EXPECT_EQ(Differences(before, Take()), "10,20 ");
  MouseShow();  // shown again: still one pointer
  EXPECT_EQ(Differences(before, Take()), "10,20 ");

  // Each move puts the cell left back and covers the new one.
  const int path[][2] = {{10, 21}, {1, 1}, {25, 80}, {25, 80}, {11, 21}};
  for (const auto& at : path) {
    plat::ReportPointer(at[0], at[1], 0);
    MousePoll();
    const std::string here = std::to_string(at[0]) + "," + std::to_string(at[1]) + " ";
    const plat::Cell under = before.cell[at[0]][at[1]];
    EXPECT_EQ(Differences(before, Take()), here);
    EXPECT_EQ(plat::ReadChar(at[0], at[1]), under.ch);
    EXPECT_EQ(plat::ReadAttr(at[0], at[1]), (under.attr & 0x77) ^ 0x77);
  }
  MouseHide();
  EXPECT_EQ(Take(), before);
  MouseHide();  // hidden twice: nothing more happens
  EXPECT_EQ(Take(), before);

  // Shown and hidden over a cell the game has written over meanwhile: the
  // game's writing stays.
  MouseShow();
  plat::PutCell(11, 21, '*', 0x1E);
  MouseHide();
  EXPECT_EQ(plat::ReadChar(11, 21), '*');
  EXPECT_EQ(plat::ReadAttr(11, 21), 0x1E);
  // A pointer left standing where the game writes (a piece recaptured on the
  // square last clicked) shows what was written, inverted.
  MouseShow();
  plat::PutCell(11, 21, 2, 0x4F);
  MousePoll();
  EXPECT_EQ(plat::ReadChar(11, 21), 2);
  EXPECT_EQ(plat::ReadAttr(11, 21), 0x30);
  MouseHide();
  EXPECT_EQ(plat::ReadChar(11, 21), 2);
  EXPECT_EQ(plat::ReadAttr(11, 21), 0x4F);
}

TEST_F(MouseLayerTest, NoPointerIsDrawnWithoutMotionReportsOrBeforeAnyReport) {
  MouseStart();
  Pattern();
  const Picture before = Take();
  MouseShow();  // the device has not said where the pointer is
  EXPECT_EQ(Take(), before);
  MouseHide();

  Restart();
  device->motion = false;
  MouseStart();
  Pattern();
  plat::ReportPointer(10, 20, 0);
  MouseShow();
  MousePoll();
  EXPECT_EQ(Take(), before);
  EXPECT_TRUE(MouseShown());
}

TEST_F(MouseLayerTest, PickDigitReadsTheDigitUnderTheDrawnPointer) {
  MouseStart();
  plat::Locate(12, 1);
  plat::SetColour(14, 1);
  plat::Write("LEVEL (1,2,3)? ");
  plat::ReportPointer(12, 10, 0);  // on the "2"
  MouseShow();
  MousePoll();
  ASSERT_EQ(plat::ReadAttr(12, 10), PointerAttr(plat::MakeAttr(14, 1)));
  char result = 0;
  MousePickDigit(result, 12, 16, 1, 3);
  EXPECT_EQ(result, '2');
  EXPECT_FALSE(MouseShown());
  EXPECT_EQ(plat::ReadChar(12, 10), '2');
  EXPECT_EQ(plat::ReadAttr(12, 10), plat::MakeAttr(14, 1));
}

TEST_F(MouseLayerTest, MovesByClickLeaveTheScreenAsTypedMovesDo) {
  // The same move typed, then clicked with the pointer wandering over the
  // board and the message line: the screens afterwards are the same.
  KeysAt(1.0, "41");
  KeysAt(2.0, "31");
  ASSERT_TRUE(ReadHumanMove(GameBoard));
  const Picture typed = Take();

  Restart();
  MouseStart();
  bool pointerSeen = false;
  const int fromLine = ScreenRow(4) + 1;
  const int fromCol = ScreenCol(1) + 2;
  At(0.5, [=] { plat::ReportPointer(12, 70, 0); });  // over the side panel
  At(0.7, [=] { plat::ReportPointer(fromLine, fromCol + 1, 0); });
  At(0.8, [&] {
    pointerSeen =
        plat::ReadAttr(fromLine, fromCol + 1) == PointerAttr(typed.cell[fromLine][fromCol + 1].attr);
  });
  ClickSquareAt(1.0, 4, 1);
  At(1.6, [] { plat::ReportPointer(21, 41, 0); });  // over the echo
  ClickSquareAt(2.0, 3, 1);
  ASSERT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_TRUE(pointerSeen);
  EXPECT_EQ(Differences(typed, Take()), "");
}

TEST_F(MouseLayerTest, DebugReadoutOnLine23) {
  for (int level : {0, 1, 2}) {
    Restart();
    debugLevel = level;
    MouseStart();
    Pattern();
    const Picture before = Take();
    plat::Locate(5, 7);
    plat::ReportPointer(12, 40, plat::kButtonLeft);
    MousePoll();
    if (level == 0) {
      EXPECT_EQ(Differences(before, Take()), "");
      continue;
    }
    EXPECT_EQ(Text(23, 1, 12), " 1  40  12 " + std::string(1, before.cell[23][12].ch)) << level;
    for (int c = 1; c <= 11; ++c) EXPECT_EQ(plat::ReadAttr(23, c), plat::MakeAttr(15, 0));
    // Left where the readout ended, in its colour.
    EXPECT_EQ(plat::CursorLine(), 23);
    EXPECT_EQ(plat::CursorCol(), 12);
    EXPECT_EQ(plat::Foreground(), 15);
    EXPECT_EQ(plat::Background(), 0);
    // Every poll writes it again (over the old one, whose end may stay).
    plat::ReportPointer(1, 5, 0);
    MousePoll();
    EXPECT_EQ(Text(23, 1, 10), " 0  5  1 2") << level;
  }
}

TEST_F(MouseLayerTest, WaitForReleaseEndsWhenTheProgramIsToldToStop) {
  MouseStart();
  plat::ReportPointer(12, 40, plat::kButtonLeft);
  MousePoll();
  At(3.0, [] { plat::RaiseSignalFlag(plat::Signal::kHangup); });
  MouseWaitRelease();  // a closed terminal sends no release
  EXPECT_EQ(mouseButtons, 0);
  EXPECT_GT(Now(), 2.9);
  EXPECT_LT(Now(), 3.5);
}

TEST_F(MouseLayerTest, ClickOnADigitAnswersANumberedQuestion) {
  const std::string prompt = "ZORP (1) OR ZORPER (2) CHESS? ";
  const int oneCol = 1 + static_cast<int>(prompt.find('1'));
  const int twoCol = 1 + static_cast<int>(prompt.find('2'));
  const int zCol = 1 + static_cast<int>(prompt.find('Z'));
  struct Case {
    int col;
    char answer;
  } cases[] = {{oneCol, '1'}, {twoCol, '2'}};
  for (const Case& c : cases) {
    Restart();
    MouseStart();
    ClickAt(1.0, 3, zCol);    // a letter: no answer
    ClickAt(1.5, 4, twoCol);  // another line: no answer
    ClickAt(2.0, 3, c.col);
    KeysAt(5.0, "1");  // not reached when a click answered
    EXPECT_EQ(AskOneOrTwo(3, prompt.c_str()), c.answer) << c.col;
    EXPECT_LT(Now(), 5.0);
  }
}

TEST_F(MouseLayerTest, ClickOnADigitChoosesTheDifficultyLevel) {
  MouseStart();
  maxLevel = 9;
  // "DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)? " on line 1: the 7 is in column 31.
  ClickAt(2.0, 1, 31);
  AskDifficultyLevel();
  EXPECT_EQ(level, 7);
}

// The master level is offered on line 3, "OR M FOR THE MASTER LEVEL (...)":
// a click on its M answers M; the cell after it is nothing, and a key then
// answers instead. The offer is gone once the question is answered.
TEST_F(MouseLayerTest, ClickOnTheMasterLevelsMChoosesIt) {
  struct Case {
    int col;
    int level;
  };
  MouseStart();
  maxLevel = 9;
  masterThinkSeconds = 2.5f;
  for (const Case& c : {Case{4, kMasterLevel}, Case{5, 2}, Case{1, 2}}) {
    SCOPED_TRACE(c.col);
    const double t = Now();
    std::string offer;
    At(t + 1.0, [&] { offer = Text(3, 1, 80); });
    ClickAt(t + 2.0, 3, c.col);
    KeysAt(t + 5.0, "2");  // not reached when the click answered
    AskDifficultyLevel();
    EXPECT_EQ(level, c.level);
    const std::string shown = "OR M FOR THE MASTER LEVEL (2.5 SECONDS A MOVE)";
    EXPECT_EQ(offer, shown + std::string(80 - shown.size(), ' '));
    EXPECT_EQ(Text(3, 1, 80), std::string(80, ' '));
  }
}

}  // namespace
