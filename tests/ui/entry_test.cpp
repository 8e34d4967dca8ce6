/*
 * Exercises the typed and clicked entry of a person's move on a virtual clock: keys, clicks and
 * state changes are scheduled first, then a blocking call such as ReadHumanMove runs, and they
 * come due while it waits. Afterwards the board, the message line, the tones and the position
 * history are checked; these are shared state, so loops over cases call Restart before each pass.
 * ReadHumanMove returns true once the turn is settled by a move, a resignation or an agreed draw,
 * and false when the entry is abandoned. Typed digits are screen coordinates: with five rows and
 * White at the bottom, row digit 4 means board row 2.
 */
#include "ui_fixture.h"

namespace {

constexpr int kWhiteLine = 21;  // 5 rows, White at the bottom
constexpr int kBlackLine = 5;

class EntryTest : public UiTest {
 protected:
  // The text of White's message line at virtual time `at`.
  void SnapAt(double at, std::string& into, int line = kWhiteLine) {
    // The callback keeps a reference to the caller's string and fills it only when the clock
    // reaches the time, so the string must outlive the entry call and be read after it.
    At(at, [&into, line] { into = Trimmed(line, 29); });
  }
  int CountTone(int hz) const {
    int n = 0;
    for (int t : Tones()) n += t == hz;
    return n;
  }
  // Holds only for a single move made from a fresh five-row game with White at the bottom:
  // HistorySlot must have started at 0, and the notation 4,1->3,1 is board row 2 to row 3. White's
  // pieces have negative codes, hence -PAWN.
  static void ExpectPawnMovedFrom21To31() {
    EXPECT_EQ(GameBoard[2][1], EMPTY);
    EXPECT_EQ(GameBoard[3][1], -PAWN);
    EXPECT_EQ(HistorySlot, 1);
    EXPECT_EQ(Trimmed(kWhiteLine, 29), "        4,1->3,1");
  }
};

TEST_F(EntryTest, LegalMoveIsEchoedAnnouncedPlayedAndRecorded) {
  std::string afterFrom;
  std::string afterTo;
  // One call schedules all four keys, yet the snapshot at 1.3 must show the from-square alone and
  // the one at 1.8 both squares, so the echo of the two squares is spread over time.
  KeysAt(1.0, "4131");
  SnapAt(1.3, afterFrom);
  SnapAt(1.8, afterTo);
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(afterFrom, "YOUR MOVE? 4,1");
  EXPECT_EQ(afterTo, "YOUR MOVE? 4,1-3,1");
  ExpectPawnMovedFrom21To31();
  EXPECT_EQ(ChosenMove.MoveStatus, 1);
  EXPECT_EQ(ChosenMove.FromRow, 2);
  EXPECT_EQ(ChosenMove.ToRow, 3);
  EXPECT_EQ(plat::ReadAttr(kWhiteLine, 37), plat::MakeAttr(15, 1));
  // Starts at row 0 and column 0, so the recorded copy must match in the border cells too, not
  // just on the playing squares.
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c) EXPECT_EQ(PositionHistory[1][r][c], GameBoard[r][c]);
  // Prompt, the entry's own tone, then the announcement's.
  const std::vector<int> tones = Tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0], 100);
  EXPECT_TRUE(tones[1] == 57 || tones[1] == 65 || tones[1] == 73 || tones[1] == 81) << tones[1];
  EXPECT_TRUE(tones[2] >= 159 && tones[2] <= 195 && (tones[2] - 155) % 4 == 0) << tones[2];
}

// Each bad entry must end in a bare prompt by 3.0, after which a legal entry still works. The 100
// tone sounds twice: for the first prompt and for the one drawn after the rejection.
TEST_F(EntryTest, RejectedEntriesRedrawThePromptWithItsToneAndNoWords) {
  struct Case {
    const char* keys;
    const char* what;
  } cases[] = {
      {"3131", "empty from-square"},
      {"2131", "opponent's piece"},
      {"4133", "illegal move"},
  };
  for (const Case& c : cases) {
    Restart();
    std::string between;
    KeysAt(1.0, c.keys);
    SnapAt(3.0, between);
    KeysAt(4.0, "4131");
    EXPECT_TRUE(ReadHumanMove(GameBoard)) << c.what;
    EXPECT_EQ(between, "YOUR MOVE?") << c.what;
    EXPECT_EQ(CountTone(100), 2) << c.what;
    ExpectPawnMovedFrom21To31();
  }
}

// Repeating the from-square keeps "4,1-" on the line, so two more digits complete the move. The
// single 100 tone shows that the prompt was not drawn again.
TEST_F(EntryTest, SameSquareTwiceTakesBackOnlyTheToSquare) {
  std::string between;
  KeysAt(1.0, "4141");
  SnapAt(2.3, between);
  KeysAt(3.0, "31");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(between, "YOUR MOVE? 4,1-");
  EXPECT_EQ(CountTone(100), 1);
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, EscOrZeroStartsAgainFromThePrompt) {
  // Covers the cancel after one digit, after a complete from-square, and before anything was
  // typed.
  for (const char* keys : {"4\x1b", "410", "\x1b"}) {
    Restart();
    std::string between;
    KeysAt(1.0, keys);
    SnapAt(3.0, between);
    KeysAt(4.0, "4131");
    EXPECT_TRUE(ReadHumanMove(GameBoard));
    EXPECT_EQ(between, "YOUR MOVE?");
    EXPECT_EQ(CountTone(100), 2);
    ExpectPawnMovedFrom21To31();
  }
}

TEST_F(EntryTest, DigitsOutOfRangeAndOtherKeysAreIgnored) {
  std::string afterFrom;
  KeysAt(1.0, "6x479!1");  // 6 is above the rows, 7 and 9 above the columns
  SnapAt(1.6, afterFrom);
  // The z is skipped at the to-square as well, leaving 3 and 1 as the destination.
  KeysAt(2.5, "z31");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(afterFrom, "YOUR MOVE? 4,1");
  EXPECT_EQ(CountTone(100), 1);
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, RowDigitFollowsTheFlipOnSixRows) {
  for (bool bottom : {true, false}) {
    Restart();
    NewGame(6, false);
    whiteAtBottom = bottom;
    // With White at the bottom the board row is 7 minus the digit, so 6 and 5 mean rows 1 and 2.
    // Flipped, digit and board row are equal, so the same keys mean rows 6 and 5.
    const int from = bottom ? 1 : 6;
    const int to = bottom ? 2 : 5;
    // The to-square is emptied so that the rook's one-step move is not blocked by whatever the new
    // game put there.
    GameBoard[to][1] = EMPTY;
    GameBoard[from][1] = static_cast<PieceCode>(-ROOK);
    GameBoard[bottom ? 6 : 1][1] = static_cast<PieceCode>(ROOK);
    KeysAt(1.0, "6151");
    EXPECT_TRUE(ReadHumanMove(GameBoard)) << bottom;
    EXPECT_EQ(ChosenMove.FromRow, from);
    EXPECT_EQ(ChosenMove.ToRow, to);
    EXPECT_EQ(GameBoard[to][1], -ROOK) << bottom;
  }
}

TEST_F(EntryTest, PromotionTakesEachOfTheFourChoices) {
  for (int k = 1; k <= 4; ++k) {
    Restart();
    // The strings run from board row 1 upwards and capitals are White, so the pawn stands on row
    // 4, one step from row 5. On screen that is row digit 2 moving to 1.
    Place({"..K..", ".....", ".....", "P....", "....k"});
    std::string question;
    KeysAt(1.0, "2111");
    SnapAt(2.5, question);
    KeysAt(3.0, std::string(1, static_cast<char>('0' + k)));
    EXPECT_TRUE(ReadHumanMove(GameBoard));
    EXPECT_EQ(question, "PROMOTE TO WHAT (R=1,B=2,Q=3,N=4)?");
    // The digit is an index into OfficerKinds, so the piece obtained depends on that table and not
    // on a fixed list.
    EXPECT_EQ(ChosenMove.PromoKind, OfficerKinds[k]);
    EXPECT_EQ(GameBoard[5][1], -OfficerKinds[k]) << k;
    EXPECT_EQ(CountTone(120), 1);
  }
}

// Both the letters in the question and the piece obtained must come from OfficerKinds: digit 2
// gives MOTHER here. The piece placed as A is asked about promotion just as P is.
TEST_F(EntryTest, PromotionQuestionListsTheOfficerLettersOfTheGame) {
  OfficerKinds[1] = EARL;
  OfficerKinds[2] = MOTHER;
  OfficerKinds[3] = JOKER;
  OfficerKinds[4] = DUKE;
  Place({"..K..", ".....", ".....", "A....", "....k"});
  std::string question;
  KeysAt(1.0, "2111");
  SnapAt(2.5, question);
  KeysAt(3.0, "2");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(question, "PROMOTE TO WHAT (E=1,M=2,J=3,D=4)?");
  EXPECT_EQ(GameBoard[5][1], -MOTHER);
}

TEST_F(EntryTest, EscOrZeroAtThePromotionQuestionAsksAgain) {
  Place({"..K..", ".....", ".....", "P....", "....k"});
  KeysAt(1.0, "2111");
  KeysAt(3.0, "\x1b");
  KeysAt(4.0, "0");
  KeysAt(5.0, "5");  // out of range: ignored
  KeysAt(5.5, "3");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  // Asked once at first, once after Esc and once after 0; the ignored 5 does not repeat the
  // question or its tone.
  EXPECT_EQ(CountTone(120), 3);
  EXPECT_EQ(GameBoard[5][1], -QUEEN);
}

TEST_F(EntryTest, ResignationEndsTheGameForTheOtherSide) {
  std::string question;
  KeysAt(1.0, "r");
  SnapAt(1.5, question);
  KeysAt(2.0, "y");
  // True although nothing was moved: the result says that the turn is settled, and gameOver tells
  // the caller why.
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(question, "RESIGN (Y/N)?");
  EXPECT_TRUE(gameOver);
  EXPECT_EQ(winner, BLACK);
  EXPECT_EQ(Trimmed(kWhiteLine, 29), "RESIGN (Y/N)? YES");
  EXPECT_EQ(CountTone(900), 2);
  EXPECT_EQ(HistorySlot, 0) << "no move was played";
}

TEST_F(EntryTest, ResignationRefusedGoesBackToThePrompt) {
  // F opens the same question as r does in the test above.
  KeysAt(1.0, "F");
  KeysAt(2.0, "n");
  KeysAt(4.0, "4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_FALSE(gameOver);
  EXPECT_EQ(CountTone(100), 2);
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, DrawOfferRefusedByTheComputerStartsTheCountdown) {
  // A score of 750 or more for the computer's side makes it refuse, unless the position repeats.
  evaluationScore[BLACK] = 1000;
  roundNumber = 3;
  std::string reply;
  KeysAt(1.0, "d");
  KeysAt(2.0, "Y");
  SnapAt(3.5, reply, kBlackLine);
  KeysAt(6.0, "4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(reply, "I REFUSE");
  EXPECT_EQ(CountTone(1900), 1);
  EXPECT_FALSE(gameOver);
  EXPECT_FALSE(drawOfferedThisTurn);
  EXPECT_TRUE(drawPending);
  // drawSide is the side that refused the offer, not the one that made it.
  EXPECT_EQ(drawSide, BLACK);
  // The countdown runs ten rounds from the offer: 3 + 10 = 13, so 10 is shown as remaining. Both
  // sides' material is stored at the same moment, and 10 against 10 gives the difference 0.
  EXPECT_EQ(drawRound, 13);
  EXPECT_EQ(drawMaterial[WHITE], 10);
  EXPECT_EQ(drawMaterial[BLACK], 10);
  EXPECT_EQ(Text(12, 55, 7), "DRAW IN");
  EXPECT_EQ(plat::ReadAttr(12, 55), plat::MakeAttr(7, 1)) << "in the offering side's colour";
  EXPECT_EQ(Text(13, 55, 5), "   10");
  EXPECT_EQ(Text(14, 55, 6), "  ( 0)");
  // The computer's reply has been wiped from its line by the time the entry ends.
  EXPECT_EQ(Trimmed(kBlackLine, 29), "");
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, DrawOfferAcceptedByTheComputerEndsTheEntry) {
  evaluationScore[BLACK] = 500;
  std::string reply;
  KeysAt(1.0, "D");
  KeysAt(2.0, "y");
  SnapAt(3.5, reply, kBlackLine);
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(reply, "I ACCEPT");
  EXPECT_TRUE(gameOver);
  EXPECT_EQ(winner, 0);
  EXPECT_FALSE(drawPending);
  EXPECT_EQ(HistorySlot, 0);
}

TEST_F(EntryTest, DrawOfferAnsweredByAPerson) {
  for (char answer : {'N', 'Y'}) {
    Restart();
    playerType[BLACK] = KEYBOARD;
    std::string question;
    KeysAt(1.0, "d");
    KeysAt(2.0, "y");
    // Read from White's line: the question to Black appears where White's prompt was.
    SnapAt(2.5, question);
    KeysAt(3.0, std::string(1, answer));
    // Needed only after a refusal; an accepted draw ends the entry before these keys are read.
    KeysAt(6.0, "4131");
    EXPECT_TRUE(ReadHumanMove(GameBoard));
    EXPECT_EQ(question, "ACCEPT A DRAW (Y/N)?");
    EXPECT_EQ(gameOver, answer == 'Y');
    EXPECT_EQ(drawPending, answer == 'N');
    if (answer == 'N') {
      EXPECT_EQ(drawSide, BLACK);
      ExpectPawnMovedFrom21To31();
    } else {
      EXPECT_EQ(winner, 0);
      EXPECT_EQ(HistorySlot, 0);
    }
  }
}

TEST_F(EntryTest, DrawOfferDeclinedByTheOfferingSideIsNotPutToTheOpponent) {
  KeysAt(1.0, "d");
  KeysAt(2.0, "n");
  KeysAt(4.0, "4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_FALSE(drawPending);
  EXPECT_FALSE(drawOfferedThisTurn);
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, DrawKeyDoesNothingWhileACountdownRuns) {
  drawPending = true;
  drawSide = BLACK;
  // The D is swallowed without a question, so the digits behind it are taken as the move.
  KeysAt(1.0, "D4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(CountTone(1900), 0);
  ExpectPawnMovedFrom21To31();
}

// The computer accepts when its score is below 750 or the newest position repeats an older one. So
// 749 is accepted and 750 refused, while 5000 is accepted if the position repeats.
TEST_F(EntryTest, ComputerAcceptanceRule) {
  struct Case {
    int score;
    bool repeated;
    bool accepts;
  } cases[] = {
      {749, false, true},    {750, false, false}, {751, false, false},
      {-32767, false, true}, {5000, true, true},  {0, true, true},
  };
  for (const Case& c : cases) {
    Restart();
    evaluationScore[BLACK] = static_cast<std::int16_t>(c.score);
    // White's score stays at 0, which would be accepted, so the refusals at 750 and 751 prove that
    // Black's score is the one consulted.
    evaluationScore[WHITE] = 0;
    // Two positions recorded: the newest repeats the older one or not.
    BoardArray other = {};
    RecordPosition(c.repeated ? GameBoard : other);
    RecordPosition(GameBoard);
    AnswerDrawOffer(GameBoard);
    EXPECT_EQ(gameOver, c.accepts) << c.score << " " << c.repeated;
    EXPECT_EQ(drawPending, !c.accepts);
  }
}

TEST_F(EntryTest, EntryEndsWithoutAMoveWhenTheSideGoesToTheComputerOrQuitIsRequested) {
  for (int which = 0; which < 2; ++which) {
    Restart();
    KeysAt(1.0, "4");
    At(1.5, [which] {
      if (which == 0)
        playerType[WHITE] = COMPUTER;
      else
        quitRequested = true;
    });
    // These keys would complete the legal move 4131, so an entry that missed the change would play
    // it and fail the checks below.
    KeysAt(3.0, "131");
    EXPECT_FALSE(ReadHumanMove(GameBoard)) << which;
    EXPECT_EQ(GameBoard[2][1], -PAWN);
    EXPECT_EQ(HistorySlot, 0);
    EXPECT_LT(Now(), 3.0) << "it did not wait for more keys";
  }
}

TEST_F(EntryTest, AStopSignalEndsTheEntryAtOnceAsAQuit) {
  KeysAt(1.0, "4");
  At(1.5, [] { plat::RaiseSignalFlag(plat::Signal::kHangup); });
  KeysAt(3.0, "131");
  EXPECT_FALSE(ReadHumanMove(GameBoard));
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(GameBoard[2][1], -PAWN);
  EXPECT_LT(Now(), 2.0) << "it waited for more keys";
}

TEST_F(EntryTest, AStopSignalAnswersAYesNoQuestionWithNo) {
  // The message must come first: ReadYesNo echoes its answer at the cursor, which the question
  // leaves behind it.
  ShowMessage(WHITE, "RESIGN (Y/N)? ", 1);
  At(2.0, [] { plat::RaiseSignalFlag(plat::Signal::kTerminate); });
  EXPECT_EQ(ReadYesNo(), 'N');
  EXPECT_LT(Now(), 2.5);
  EXPECT_EQ(Trimmed(kWhiteLine, 29).substr(0, 16), "RESIGN (Y/N)? NO");
}

TEST_F(EntryTest, QuitAtThePromotionQuestionEndsWithoutAMove) {
  Place({"..K..", ".....", ".....", "P....", "....k"});
  KeysAt(1.0, "2111");
  At(3.0, [] { quitRequested = true; });
  EXPECT_FALSE(ReadHumanMove(GameBoard));
  // The pawn is still on its from-square because the move is played only after the promotion piece
  // is chosen.
  EXPECT_EQ(GameBoard[4][1], -PAWN);
  EXPECT_EQ(HistorySlot, 0);
}

TEST_F(EntryTest, SilentWhenSoundIsOff) {
  soundOn = false;
  // Passes through a rejected move, a refused resignation and a played move, so their prompts and
  // questions must all be silent.
  KeysAt(1.0, "4133");
  KeysAt(4.0, "r");
  KeysAt(5.0, "n");
  KeysAt(7.0, "4131");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_TRUE(console->Sounds().empty());
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, SquaresByClicks) {
  EnableMouse();
  std::string afterFrom;
  ClickAt(0.8, 2, 2);  // off the board: ignored
  ClickSquareAt(1.0, 4, 1);
  SnapAt(1.2, afterFrom);
  ClickSquareAt(2.0, 3, 1);
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(afterFrom, "YOUR MOVE? 4,1");
  ExpectPawnMovedFrom21To31();
  EXPECT_FALSE(MouseShown());
}

// A click supplies a whole square, so the pending row digit 2 is dropped and not combined with it.
TEST_F(EntryTest, ClickAfterOneTypedDigitReplacesIt) {
  EnableMouse();
  std::string afterFrom;
  KeysAt(1.0, "2");
  ClickSquareAt(1.5, 4, 1);
  SnapAt(1.65, afterFrom);
  KeysAt(2.5, "31");
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(afterFrom, "YOUR MOVE? 4,1");
  ExpectPawnMovedFrom21To31();
}

TEST_F(EntryTest, ClicksOnYesAndNoOfAQuestion) {
  // "RESIGN (Y/N)? " from column 29 leaves the cursor at 43: Y at 37, N at 39.
  for (int col : {39, 37}) {
    Restart();
    EnableMouse();
    KeysAt(1.0, "r");
    ClickAt(1.5, kWhiteLine, 38);  // the "/": ignored
    ClickAt(2.0, kWhiteLine, col);
    KeysAt(4.0, "4131");
    EXPECT_TRUE(ReadHumanMove(GameBoard));
    EXPECT_EQ(gameOver, col == 37);
    if (col == 39) ExpectPawnMovedFrom21To31();
  }
}

TEST_F(EntryTest, ClickOnADigitOfThePromotionQuestion) {
  EnableMouse();
  Place({"..K..", ".....", ".....", "P....", "....k"});
  const std::string question = "PROMOTE TO WHAT (R=1,B=2,Q=3,N=4)? ";
  // find returns the first R, the one in PROMOTE at index 1, so this clicks column 30. The 4 is at
  // index 31, which is column 60.
  const int rCol = 29 + static_cast<int>(question.find('R'));
  const int fourCol = 29 + static_cast<int>(question.find('4'));
  KeysAt(1.0, "2111");
  ClickAt(3.0, kWhiteLine, rCol);  // a letter, not a digit: ignored
  ClickAt(3.5, kWhiteLine, fourCol);
  EXPECT_TRUE(ReadHumanMove(GameBoard));
  EXPECT_EQ(GameBoard[5][1], -KNIGHT);
}

TEST_F(EntryTest, YesNoEchoFitsTheLastColumns) {
  struct Case {
    int col;
    const char* keys;
    char answer;
    const char* echo;
  } cases[] = {
      {78, "xy", 'Y', "YES"}, {79, "Y", 'Y', "Y"}, {80, "y", 'Y', "Y"},
      {79, "qn", 'N', "NO"},  {80, "N", 'N', "N"}, {40, "n", 'N', "NO"},
  };
  for (const Case& c : cases) {
    Restart();
    plat::Locate(10, 1);
    plat::Write(std::string(80, '.'));
    plat::Locate(10, c.col);
    KeysAt(1.0, c.keys);
    EXPECT_EQ(ReadYesNo(), c.answer);
    const std::string echo = c.echo;
    EXPECT_EQ(Text(10, c.col, static_cast<int>(echo.size())), echo) << c.col << " " << c.keys;
    // The row was filled with dots, so a dot must survive right after the echo. For Y at column
    // 79, column 80 is checked; YES from 78 leaves no column to check.
    if (c.col + static_cast<int>(echo.size()) <= 80) {
      EXPECT_EQ(Text(10, c.col + static_cast<int>(echo.size()), 1), ".") << "only the answer is echoed";
    }
    EXPECT_EQ(plat::ReadAttr(10, c.col), plat::MakeAttr(15, 1));
  }
}

}  // namespace
