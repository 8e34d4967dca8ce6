/*
 * Checks what is shown around a move: the announcement, the redraw, the draw countdown, durations
 * and pauses. AnnounceAndMakeMove takes its move from the global ChosenMove, so Choose fills that
 * first; the call then announces, plays and records it. Time is virtual, so pauses are measured
 * with Now() and events scheduled beforehand come due inside them.
 */
#include "ui_fixture.h"

namespace {

class ReadoutsTest : public UiTest {
 protected:
  // Fills the global move with status 1, in board coordinates and not screen ones. The promotion
  // kind 0 stands for a move without promotion.
  static void Choose(int fr, int fc, int tr, int tc, int promo = 0) {
    ChosenMove = MoveRecord{1,
                            static_cast<std::int16_t>(fr),
                            static_cast<std::int16_t>(fc),
                            static_cast<std::int16_t>(tr),
                            static_cast<std::int16_t>(tc),
                            static_cast<std::int16_t>(promo)};
  }
};

TEST_F(ReadoutsTest, AnnouncementNotationAndThePlayedMove) {
  NewGame(6, false);
  Choose(2, 3, 4, 3);
  AnnounceAndMakeMove(GameBoard);
  // White's line on six rows with White at the bottom is line 22.
  EXPECT_EQ(Text(22, 29, 52), "        5,3->3,3" + std::string(36, ' '));
  for (int col = 29; col <= 80; ++col) ASSERT_EQ(plat::ReadAttr(22, col), plat::MakeAttr(15, 1)) << col;
  EXPECT_EQ(GameBoard[2][3], EMPTY);
  EXPECT_EQ(GameBoard[4][3], -PAWN);
  EXPECT_EQ(GameBoard[0][1], 10);
  EXPECT_EQ(HistorySlot, 1);
  // The board on screen is the new one: display row 3 (board row 4) holds the pawn.
  EXPECT_EQ(plat::ReadChar(ScreenRow(3) + 1, ScreenCol(3) + 2), 2);
  EXPECT_EQ(plat::ReadChar(ScreenRow(5) + 1, ScreenCol(3) + 2), ' ');
}

TEST_F(ReadoutsTest, ComputerMovePausesBeforeTheRedrawAPersonsDoesNot) {
  for (int type : {KEYBOARD, COMPUTER}) {
    Restart();
    computerPause = 1.5f;
    playerType[WHITE] = type;
    // Puts the old position on screen first, so that the halfway snapshot can find the pawn still
    // on its from-square, screen row 4.
    DrawBoard(GameBoard);
    Choose(2, 1, 3, 1);
    char pawnAtHalfway = 0;
    At(0.75, [&pawnAtHalfway] { pawnAtHalfway = static_cast<char>(plat::ReadChar(ScreenRow(4) + 1, 31)); });
    const double start = Now();
    AnnounceAndMakeMove(GameBoard);
    const double took = Now() - start;
    if (type == COMPUTER) {
      EXPECT_GE(took, 1.5);
      EXPECT_EQ(pawnAtHalfway, 2) << "the old board stands during the pause";
    } else {
      EXPECT_LT(took, 0.5);
    }
    EXPECT_EQ(GameBoard[3][1], -PAWN);
  }
}

TEST_F(ReadoutsTest, AnnouncementToneOnlyWithSound) {
  for (bool sound : {true, false}) {
    Restart();
    soundOn = sound;
    Choose(2, 1, 3, 1);
    AnnounceAndMakeMove(GameBoard);
    const std::vector<int> tones = Tones();
    if (sound) {
      ASSERT_EQ(tones.size(), 1u);
      // Accepts 159, 163 and so on up to 195, ten possible pitches in steps of 4.
      EXPECT_TRUE(tones[0] >= 159 && tones[0] <= 195 && (tones[0] - 155) % 4 == 0) << tones[0];
    } else {
      EXPECT_TRUE(console->Sounds().empty());
    }
  }
}

TEST_F(ReadoutsTest, PromotionKindIsPassedOnAndNotShown) {
  Place({"..K..", ".....", ".....", "P....", "....k"});
  Choose(4, 1, 5, 1, KNIGHT);
  AnnounceAndMakeMove(GameBoard);
  EXPECT_EQ(GameBoard[5][1], -KNIGHT);
  EXPECT_EQ(Trimmed(21, 29), "        2,1->1,1");
}

TEST_F(ReadoutsTest, MoveThatGivesCheckShowsIt) {
  Place({"R.K..", ".....", ".....", ".....", "..k.."});
  sideToMove = WHITE;
  // From row 5, column 1 the rook attacks along the row through the empty column 2 to the king in
  // column 3.
  Choose(1, 1, 5, 1);
  AnnounceAndMakeMove(GameBoard);
  EXPECT_EQ(Text(10, 55, 6), "CHECK!");
}

// The ring has ten slots numbered from 1: the eleventh position overwrites slot 1, while slots 2
// and 10 keep theirs.
TEST_F(ReadoutsTest, HistoryRingWraps) {
  for (int n = 1; n <= 11; ++n) {
    GameBoard[3][3] = static_cast<PieceCode>(n);
    RecordPosition(GameBoard);
    EXPECT_EQ(HistorySlot, n <= 10 ? n : 1);
  }
  EXPECT_EQ(PositionHistory[1][3][3], 11);
  EXPECT_EQ(PositionHistory[2][3][3], 2);
  EXPECT_EQ(PositionHistory[10][3][3], 10);
  EXPECT_EQ(PositionHistory[1][0][1], GameBoard[0][1]) << "row 0 with the counts is kept";
}

TEST_F(ReadoutsTest, DrawCountdownShownAndErased) {
  struct Case {
    int rows;
    int drawSide;
    int drawRound, round;
    int white, black;
    int top;
    const char* left;
    const char* diff;
    int fg;
  } cases[] = {
      {6, BLACK, 13, 3, 10, 9, 13, "   10", "  (-1)", 7},
      {5, WHITE, 12, 15, 4, 7, 12, "    0", "  (-3)", 4},
      {5, BLACK, 20, 12, 2, 8, 12, "    8", "  ( 6)", 7},
  };
  for (const Case& c : cases) {
    boardRows = c.rows;
    drawPending = true;
    drawSide = c.drawSide;
    drawRound = c.drawRound;
    roundNumber = c.round;
    drawMaterial[WHITE] = c.white;
    drawMaterial[BLACK] = c.black;
    ShowDrawCountdown();
    EXPECT_EQ(Text(c.top, 55, 7), "DRAW IN");
    EXPECT_EQ(Text(c.top + 1, 55, 5), c.left);
    EXPECT_EQ(Text(c.top + 2, 55, 6), c.diff);
    EXPECT_EQ(plat::ReadAttr(c.top, 55), plat::MakeAttr(c.fg, 1));

    // Calling it again with drawPending off erases the three lines from column 55 to the right
    // edge and resets their colour.
    drawPending = false;
    ShowDrawCountdown();
    for (int line = c.top; line <= c.top + 2; ++line) {
      EXPECT_EQ(Text(line, 55, 26), std::string(26, ' '));
      EXPECT_EQ(plat::ReadAttr(line, 80), plat::MakeAttr(7, 1));
    }
  }
}

// Fractions are cut off, not rounded, so 59.99 gives 59 seconds. Hours run on past 24 and may take
// three digits: 360000 seconds is 100 hours.
TEST_F(ReadoutsTest, FormatDuration) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {
      {0, "00:00:00"}, {3725, "01:02:05"}, {360000, "100:00:00"}, {59.99, "00:00:59"}, {86399, "23:59:59"}};
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.t), c.text) << c.t;
}

// Scheduled callbacks run during the pause, but a key typed meanwhile neither shortens it nor gets
// lost.
TEST_F(ReadoutsTest, PauseHandlesEventsAndLeavesTypedKeysQueued) {
  int ticks = 0;
  KeysAt(0.5, "x");
  At(1.0, [&ticks] { ++ticks; });
  const double start = Now();
  Pause(2.0);
  EXPECT_GE(Now() - start, 2.0);
  EXPECT_LT(Now() - start, 2.2);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(plat::ReadKey(), 'x');
}

TEST_F(ReadoutsTest, PauseAcrossMidnightEndsEarly) {
  // Destroys the old console before the new one is built; assigning make_unique alone would have
  // both alive for a moment.
  console.reset();
  // The clock starts half a second before midnight, so the pause of 5 crosses it and must stop
  // there instead of running its full length.
  console = std::make_unique<plat::Headless>(86399.5);
  const double start = Now();
  Pause(5.0);
  EXPECT_LT(Now() - start, 1.0);
}

}  // namespace

namespace {

// The pause may last at most 0.2 seconds beyond the signal at 1.0, far short of the 9.9 requested.
TEST_F(ReadoutsTest, AStopSignalEndsAPauseAtOnce) {
  At(1.0, [] { plat::RaiseSignalFlag(plat::Signal::kTerminate); });
  const double start = Now();
  Pause(9.9);
  EXPECT_LT(Now() - start, 1.2);
}

}  // namespace
