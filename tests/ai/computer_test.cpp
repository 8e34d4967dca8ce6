#include "ai/computer.h"

#include <cstring>
#include <string>

#include "ai/evaluate.h"
#include "ai/helpers.h"
#include "ai/master.h"
#include "ai/repetition.h"
#include "ai/view.h"
#include "ai_fixture.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "ui/board_view.h"
#include "ui/readouts.h"

namespace {

int pollsSeen = 0;
int keyAtPoll = 0;
int keyToType = 0;
// Queues the next F1 itself, so one F1 pushed before the search is enough to have this called
// again at later polls.
void TypeAtPoll() {
  // The count is raised before the comparison, so polls are numbered from 1: keyAtPoll = 1 types
  // the key on the first call, and 0 matches none.
  if (++pollsSeen == keyAtPoll) plat::PushKey(keyToType);
  plat::PushKey(key::F(1));
}

class ComputerTest : public AiTest {
 protected:
  // With both sides played by the computer, a draw offer is answered from the opponent's
  // evaluationScore and needs no typed answer.
  void SetUp() override {
    AiTest::SetUp();
    playerType[WHITE] = COMPUTER;
    playerType[BLACK] = COMPUTER;
  }

  // A lone White king against king, queen and rook: hopeless for White.
  void LosingForWhite() {
    SetBoard({{1, 3, White(KING)}, {5, 3, Black(KING)}, {5, 1, Black(QUEEN)}, {5, 5, Black(ROOK)}}, WHITE);
  }

  // The current position recorded as the newest of seven, and three times before.
  void RepeatThreeTimes() {
    // Slots 1, 3, 5 and 7 get the game board; 2, 4 and 6 get an otherwise empty board with the
    // slot number on (1, 1), so that they match neither the game nor one another. GameBoard must
    // be set up before this is called.
    for (int slot = 1; slot <= 7; ++slot) {
      if (slot % 2 == 1) {
        std::memcpy(PositionHistory[slot], GameBoard, sizeof GameBoard);
      } else {
        std::memset(PositionHistory[slot], 0, sizeof GameBoard);
        PositionHistory[slot][1][1] = static_cast<PieceCode>(slot);
      }
    }
    HistorySlot = 7;
  }
};

TEST_F(ComputerTest, DrawOffersByLevel) {
  struct Case {
    const char* name;
    int searchLevel;
    bool losing;
    bool repeated;
    bool pending;
    bool offers;
  };
  const Case cases[] = {
      {"level 1 never offers, even on a repetition", 1, true, true, false, false},
      {"level 2 offers on a threefold repetition", 2, false, true, false, true},
      {"level 4 does not offer on a bad value alone", 4, true, false, false, false},
      {"level 5 offers when its value is -500 or worse", 5, true, false, false, true},
      {"level 5 does not offer with a sound position", 5, false, false, false, false},
      {"no offer while a refused one counts down (value)", 5, true, false, true, false},
      {"no offer while a refused one counts down (repetition)", 2, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one fixture, so the state is prepared again for each of them before its
    // pieces are placed.
    PrepareNewGame();
    if (c.losing) {
      LosingForWhite();
    } else {
      SetBoard({{1, 3, White(KING)},
                {1, 1, White(ROOK)},
                {2, 2, White(PAWN)},
                {5, 3, Black(KING)},
                {4, 4, Black(PAWN)}},
               WHITE);
    }
    if (c.repeated) RepeatThreeTimes();
    // Checks the setup itself: a row that expects no offer would prove nothing if its repetition
    // were missing or one had slipped in.
    ASSERT_EQ(PositionRepeated(10, 3), c.repeated);
    BoardArray before;
    std::memcpy(before, GameBoard, sizeof before);
    drawPending = c.pending;
    gameOver = false;
    level = c.searchLevel;
    // The opponent's answer depends on this score; the refusal test below uses 5000 instead.
    evaluationScore[BLACK] = 0;  // the computer opponent accepts any offer

    ComputerMove(GameBoard);

    if (c.offers) {
      EXPECT_TRUE(gameOver);
      EXPECT_EQ(winner, 0);
      EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0) << "no move after an accepted draw";
    } else {
      EXPECT_FALSE(gameOver);
      EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0) << "the move was played";
    }
    EXPECT_FALSE(drawOfferedThisTurn);
    // Level 4 is included on purpose: its value is as bad as level 5's, so the missing offer there
    // comes from the level and not from a milder score.
    if (c.losing && c.searchLevel >= 4) {
      EXPECT_LE(bestScore[1], -500);
    }
  }
}

TEST_F(ComputerTest, RefusedOfferStartsTheCountdownAndTheMoveIsPlayed) {
  LosingForWhite();
  level = 5;
  evaluationScore[BLACK] = 5000;  // too good to accept
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  ComputerMove(GameBoard);
  EXPECT_FALSE(gameOver);
  EXPECT_TRUE(drawPending);
  // White made the offer; drawSide names Black, the side that was asked.
  EXPECT_EQ(drawSide, BLACK);
  EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0);
}

TEST_F(ComputerTest, ExclamationMarkEndsTheGameAsADrawWithoutAMove) {
  StartPosition();
  // The fixture turns sound off, and the tune checked at the end needs it on.
  soundOn = true;
  pollsSeen = 0;
  keyAtPoll = 1;
  keyToType = '!';
  plat::SetKeyHandler(1, TypeAtPoll);
  plat::EnableKey(1);
  // Starts the chain: the first poll runs TypeAtPoll, which types "!" and queues F1 again.
  plat::PushKey(key::F(1));
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  level = 3;
  ComputerMove(GameBoard);
  EXPECT_TRUE(gameOver);
  EXPECT_EQ(winner, 0);
  EXPECT_TRUE(searchInterrupted);
  EXPECT_EQ(interruptReason, 2);
  EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0);
  // Other sounds may have been requested as well, so the whole list is scanned for the tune.
  bool tune = false;
  for (const plat::SoundRequest& s : console->Sounds())
    tune = tune || (s.tune && s.text == "MBMLT255L64O3G#GF#FEDC");
  EXPECT_TRUE(tune);
}

TEST_F(ComputerTest, ThinksAtLeastTheMinimumTimeThenPlaysTheChosenPromotion) {
  // The pawn on (4, 2) promotes; whatever kind the search chose is the one played.
  SetBoard({{1, 1, White(KING)}, {4, 2, White(PAWN)}, {5, 5, Black(KING)}}, WHITE);
  computerPause = 2.0f;
  level = 1;
  const double t0 = plat::TimeOfDay();
  // The bound of 3.9 is the 2.0 seconds of computerPause plus at least 1.9 for the announcement.
  ComputerMove(GameBoard);
  // Two seconds of thinking, then the announcement's own pause.
  EXPECT_GE(plat::TimeOfDay() - t0, 3.9);
  ASSERT_EQ(ChosenMove.MoveStatus, 1);
  EXPECT_EQ(ChosenMove.ToRow, 5);
  // A kind above 0 shows that the search's best move really is a promotion, so the comparisons
  // below are not between two zeros.
  ASSERT_GT(bestLine[1].PromoKind, 0);
  EXPECT_EQ(ChosenMove.PromoKind, bestLine[1].PromoKind);
  // White pieces are stored as negative codes, so a promotion to kind k leaves -k on the square.
  EXPECT_EQ(GameBoard[5][2], -bestLine[1].PromoKind);
}

TEST_F(ComputerTest, SwitchingThePlayerDuringTheSearchDoesNotStopIt) {
  StartPosition();
  level = 2;
  pollsSeen = 0;
  keyAtPoll = 0;
  // Hands White to the keyboard at each poll. The turn already under way must still be finished by
  // the computer, with its move played.
  plat::SetKeyHandler(1, [] {
    playerType[WHITE] = KEYBOARD;
    plat::PushKey(key::F(1));
  });
  plat::EnableKey(1);
  plat::PushKey(key::F(1));
  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  ComputerMove(GameBoard);
  EXPECT_EQ(playerType[WHITE], KEYBOARD);
  EXPECT_FALSE(searchInterrupted);
  EXPECT_NE(std::memcmp(before, GameBoard, sizeof before), 0);
}

TEST_F(ComputerTest, CountLegalMovesShowsBothScoresBesideTheBoard) {
  struct Case {
    int rows;
    bool whiteAtBottom;
    int whiteLine, blackLine;
  };
  const Case cases[] = {{6, true, 21, 4}, {6, false, 4, 21}, {5, true, 20, 6}, {5, false, 6, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, white at bottom " << c.whiteAtBottom);
    // Clears the scores of the row before, which could otherwise satisfy the text checks.
    plat::SetTextMode(true);
    UseBoard(c.rows);
    whiteAtBottom = c.whiteAtBottom;
    StartPosition();
    // Both sides are counted in turn, so starting with Black shows that the side to move is put
    // back afterwards, in sideToMove and in LevelSide.
    sideToMove = BLACK;
    CountLegalMoves(GameBoard);
    EXPECT_EQ(sideToMove, BLACK);
    EXPECT_EQ(LevelSide[1], BLACK);
    EXPECT_EQ(legalMoveCount[WHITE], legalMoveCount[BLACK]);
    EXPECT_GT(legalMoveCount[WHITE], 0);
    // The same position for both; only the side to move differs.
    EXPECT_EQ(evaluationScore[BLACK], static_cast<int>(EvaluateSide(1, BLACK)));
    EXPECT_EQ(evaluationScore[WHITE], static_cast<int>(EvaluateSide(1, WHITE)));
    // substr counts from 0, so this reads columns 22 to 27. The number is right-aligned, which
    // puts its last digit in column 27, where the colour is checked below.
    EXPECT_EQ(std::string(plat::LineText(c.whiteLine)).substr(21, 6),
              FormatNumber(evaluationScore[WHITE], "######"));
    EXPECT_EQ(std::string(plat::LineText(c.blackLine)).substr(21, 6),
              FormatNumber(evaluationScore[BLACK], "######"));
    EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(c.whiteLine, 22 + 5)), whiteColour);
    EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(c.blackLine, 22 + 5)), blackColour);
  }
}

TEST_F(ComputerTest, ScoresBeyondSixteenBitsAreHeldAtTheEnds) {
  // Nine mothers are worth far more than 32767; a wrapped score would turn
  // Black's huge advantage into a negative number.
  UseBoard(6);
  SetBoard({{1, 3, White(KING)},
            {6, 3, Black(KING)},
            {6, 1, Black(MOTHER)},
            {6, 2, Black(MOTHER)},
            {6, 4, Black(MOTHER)},
            {6, 5, Black(MOTHER)},
            {5, 1, Black(MOTHER)},
            {5, 2, Black(MOTHER)},
            {5, 3, Black(MOTHER)},
            {5, 4, Black(MOTHER)},
            {5, 5, Black(MOTHER)}},
           BLACK);
  CountLegalMoves(GameBoard);
  // The unrounded value must really exceed the limit, or the 32767 below would not show that it
  // was held there.
  ASSERT_GT(EvaluateSide(1, BLACK), 32767.0f);
  EXPECT_EQ(evaluationScore[BLACK], 32767);
  // Five digits in a field of six leave one leading space.
  EXPECT_EQ(std::string(plat::LineText(4)).substr(21, 6), " 32767");
}

// With the trace on, a side that has no move says so on the status line and
// waits for a key before the program stops (in play the turn loop ends such
// a game before the computer's turn).
TEST_F(ComputerTest, WithTheTraceOnATurnWithoutAMoveSaysSoOnTheStatusLineThenStops) {
  // White's one pawn is blocked and has nothing to take.
  SetBoard({{2, 1, White(PAWN)}, {3, 1, Black(PAWN)}, {5, 5, Black(KING)}}, WHITE);
  level = 2;
  debugLevel = 1;
  plat::SetTextMode(true);
  console->Key(' ', console->Monotonic() + 1);
  EXPECT_THROW(ComputerMove(GameBoard), FatalStop);
  EXPECT_EQ(std::string(plat::LineText(2)), "NO MOVE FOUNDSTOP" + std::string(plat::kCols - 17, ' '));
  EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(2, 1)), 7);
}

TEST_F(ComputerTest, WithoutItsViewTheSearchShowsNothingAndTheTurnStopsRatherThanSkipItsMove) {
  StartPosition();
  level = 3;
  plat::SetTextMode(true);
  LoadGamePosition(GameBoard);
  // Both searches start from the same seed, so their random draws agree and a difference in score
  // or count could only come from the view.
  plat::SeedRandom(5);
  SearchBestMove();
  const int score = bestScore[1];
  const double evals = evalCount;
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  ASSERT_NE(std::string(plat::LineText(line)).find("EVALS:"), std::string::npos);

  // Empty hooks disconnect the view that the fixture connected.
  SetAiViewHooks(AiViewHooks{});
  // Wipes the first search's EVALS text, so that a blank line afterwards means the second search
  // wrote nothing.
  plat::SetTextMode(true);
  LoadGamePosition(GameBoard);
  plat::SeedRandom(5);
  SearchBestMove();
  EXPECT_EQ(bestScore[1], score);
  EXPECT_EQ(evalCount, evals);
  EXPECT_EQ(std::string(plat::LineText(line)), std::string(plat::kCols, ' '));

  BoardArray before;
  std::memcpy(before, GameBoard, sizeof before);
  // The turn must stop before it touches the board, which the comparison below confirms.
  EXPECT_THROW(ComputerMove(GameBoard), FatalStop);
  EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before), 0);
}

// --- the master level --------------------------------------------------------

class MasterLevelTest : public ComputerTest {
 protected:
  void SetUp() override {
    ComputerTest::SetUp();
    ResetComputerState();
    level = kMasterLevel;
    masterFixedDepth = 4;
    SetSearchThreads(1);  // the same answer as MasterAnswer's, every time
    gameNumber = 1;
    pollsSeen = 0;
    keyAtPoll = 0;
  }
  void TearDown() override {
    ResetComputerState();
    SetSearchThreads(0);
    ComputerTest::TearDown();
  }
  // The master search's own answer from empty tables, as a fresh game's
  // first search has it.
  master::Report MasterAnswer() {
    master::NewGame();
    master::Limits limits;
    limits.depth = masterFixedDepth;
    return master::Search(limits);
  }
  // A key typed at the poll-th poll of the search (the F1 handler runs at
  // every poll and keeps itself armed).
  void TypeAt(int poll, int code) {
    keyAtPoll = poll;
    keyToType = code;
    plat::SetKeyHandler(1, TypeAtPoll);
    plat::EnableKey(1);
    plat::PushKey(key::F(1));
  }
};

std::string Shown(const MoveRecord& m) {
  return std::to_string(DisplayRow(m.FromRow)) + "," + std::to_string(DisplayCol(m.FromCol)) + "->" +
         std::to_string(DisplayRow(m.ToRow)) + "," + std::to_string(DisplayCol(m.ToCol));
}

TEST_F(MasterLevelTest, SearchesWithTheMasterAndShowsItsPositionsAndBestMove) {
  for (int rows : {5, 6}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    plat::SetTextMode(true);
    UseBoard(rows);
    StartPosition();
    const master::Report expected = MasterAnswer();
    ASSERT_EQ(expected.best.MoveStatus, 1);
    ++gameNumber;  // a new game: its first master search starts from empty tables
    plat::SeedRandom(3);
    const double draw = plat::Rnd();
    plat::SeedRandom(3);
    SearchComputerMove(GameBoard);
    EXPECT_EQ(plat::Rnd(), draw) << "the master search drew from the game's generator";
    EXPECT_EQ(Shown(bestLine[1]), Shown(expected.best));
    EXPECT_EQ(bestLine[1].PromoKind, expected.best.PromoKind);
    EXPECT_EQ(MasterScore(WHITE), expected.score);
    int line = 0, col = 0;
    MessageLinePos(WHITE, line, col);
    const std::string text(plat::LineText(line));
    EXPECT_EQ(text.substr(0, 15), FormatNumber(static_cast<double>(expected.nodes), "EVALS:#########"));
    EXPECT_EQ(text.substr(col - 1, 15 + Shown(expected.best).size()),
              "BEST MOVE (M): " + Shown(expected.best));
  }
}

TEST_F(MasterLevelTest, EscPlaysTheBestMoveSoFarAndExclamationMarkEndsTheGameAsADraw) {
  masterFixedDepth = 0;
  masterThinkSeconds = kThinkSecondsHigh;  // only a key ends it in time
  struct Case {
    int key;
    bool moves;
  };
  for (const Case& c : {Case{key::kEsc, true}, Case{'!', false}}) {
    SCOPED_TRACE(c.key == '!' ? "!" : "Esc");
    StartPosition();
    gameOver = false;
    soundOn = true;
    console->ClearSounds();
    pollsSeen = 0;
    TypeAt(3, c.key);
    BoardArray before;
    std::memcpy(before, GameBoard, sizeof before);
    ComputerMove(GameBoard);
    // The positions searched stand on the computer's line: a few polls'
    // worth, not a minute's.
    int line = 0, col = 0;
    MessageLinePos(WHITE, line, col);
    const std::string evals = std::string(plat::LineText(line)).substr(0, 15);
    ASSERT_EQ(evals.substr(0, 6), "EVALS:");
    EXPECT_LT(std::stol(evals.substr(6)), 100000) << "the search went on past the key";
    EXPECT_TRUE(searchInterrupted);
    EXPECT_EQ(interruptReason, c.moves ? 1 : 2);
    EXPECT_EQ(std::memcmp(before, GameBoard, sizeof before) != 0, c.moves);
    EXPECT_EQ(gameOver, !c.moves);
    if (c.moves) {
      EXPECT_EQ(ChosenMove.MoveStatus, 1);
    }
    bool beeped = false;
    for (const plat::SoundRequest& s : console->Sounds()) beeped = beeped || s.hz == 1666;
    EXPECT_EQ(beeped, c.moves);
    plat::SetKeyHandler(1, nullptr);
  }
}

// One routine decides the offer at every level: the master's rule at M; at 9
// the exact levels' rule (DrawOffersByLevel has the others), in their own
// units and without the master's extra offers.
TEST_F(MasterLevelTest, DrawOffersInTheMastersUnits) {
  constexpr int M = kMasterLevel;
  constexpr int kQuiet = master::kQuietPliesForOffer;
  struct Case {
    const char* name;
    int level;
    int score;
    int repeats;  // the position before, among the nine: 0, 1 or 3 times
    int quiet;
    bool pending;
    bool offers;
  };
  const Case cases[] = {
      {"lost", M, master::kOfferWhenLosing, 0, 0, false, true},
      {"a hundredth of a pawn better is not lost", M, master::kOfferWhenLosing + 1, 0, 0, false, false},
      {"the levels' hopeless is not the master's", M, kHopelessValue, 0, 0, false, false},
      {"no better than a draw, the position came before", M, 0, 1, 0, false, true},
      {"better than a draw, the position came before", M, 1, 1, 0, false, false},
      {"better than a draw, three times before", M, 1, 3, 0, false, false},
      {"no better than a draw after 80 quiet plies", M, 0, 0, kQuiet, false, true},
      {"two plies short of that", M, 0, 0, kQuiet - 2, false, false},
      {"better than a draw, however quiet", M, 1, 0, 500, false, false},
      {"never while a refused offer counts down", M, -20000, 3, 500, true, false},
      {"level 9: a hundredth above hopeless in its own units", 9, kHopelessValue + 1, 0, 0, false, false},
      {"level 9: hopeless in its own units", 9, kHopelessValue, 0, 0, false, true},
      {"level 9: a draw expected after a repeat, quiet plies", 9, 0, 1, 500, false, false},
      {"level 9: three times before", 9, 500, 3, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareNewGame();
    StartPosition();
    if (c.repeats == 3) RepeatThreeTimes();
    if (c.repeats == 1) {
      std::memcpy(PositionHistory[1], GameBoard, sizeof GameBoard);
      std::memcpy(PositionHistory[2], GameBoard, sizeof GameBoard);
      HistorySlot = 2;
    }
    drawPending = c.pending;
    EXPECT_EQ(ComputerOffersDraw(c.level, c.score, c.quiet), c.offers);
  }
  // In the computer's turn: a lost master offers, and the computer on the
  // other side takes it; also when F7 took the level down to 9 while it
  // thought (the exact levels' value would be none of its).
  for (bool lowered : {false, true}) {
    SCOPED_TRACE(lowered ? "F7 during the search" : "at M throughout");
    level = kMasterLevel;
    drawPending = false;
    PrepareNewGame();
    LosingForWhite();
    bestScore[1] = 0;
    if (lowered) {
      plat::SetKeyHandler(1, [] { level = 9; });
      plat::EnableKey(1);
      plat::PushKey(key::F(1));
    }
    evaluationScore[BLACK] = 0;
    gameOver = false;
    ComputerMove(GameBoard);
    EXPECT_EQ(level, lowered ? 9 : kMasterLevel);
    EXPECT_LE(MasterScore(WHITE), master::kOfferWhenLosing);
    EXPECT_TRUE(gameOver);
    EXPECT_EQ(winner, 0);
    plat::SetKeyHandler(1, nullptr);
  }
}

// The master's answer to an offer is by its last search for its own side in
// this game (even before any), whichever side searched last; at 9 the exact
// levels' answer.
TEST_F(MasterLevelTest, AnswersADrawByItsOwnSidesLastSearch) {
  PrepareNewGame();
  LosingForWhite();
  evaluationScore[WHITE] = evaluationScore[BLACK] = 0;
  struct Step {
    const char* what;
    int searches;  // the side the master searches for first, 0: none
    bool newGame;
    bool accepts[3];  // at M by White, by Black; [0] Black at level 9
  };
  const Step steps[] = {
      {"before any search: even", 0, false, {true, true, true}},
      {"Black a queen and a rook up", BLACK, false, {true, true, false}},
      {"then White's search (a hint), lost", WHITE, false, {true, true, false}},
      {"a new game forgets both", 0, true, {true, true, true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.newGame) ++gameNumber;
    if (s.searches != 0) {
      sideToMove = s.searches;
      SearchComputerMove(GameBoard);
      ASSERT_EQ(bestLine[1].MoveStatus, 1);
    }
    EXPECT_EQ(ComputerAcceptsDraw(9, BLACK), s.accepts[0]);
    EXPECT_EQ(ComputerAcceptsDraw(kMasterLevel, WHITE), s.accepts[WHITE]);
    EXPECT_EQ(ComputerAcceptsDraw(kMasterLevel, BLACK), s.accepts[BLACK]);
  }
}

TEST_F(MasterLevelTest, QuietPliesAreCountedFromTheComputersOwnTurns) {
  StartPosition();
  moveNumber = 1;
  struct Turn {
    const char* what;
    int side;
    int move;
    int game;
    void (*change)();
    int quiet;
  };
  const Turn turns[] = {
      {"White's first look", WHITE, 1, 1, nullptr, 0},
      {"Black's first look", BLACK, 2, 1, nullptr, 0},
      {"White two plies on, nothing taken", WHITE, 3, 1, [] { std::swap(GameBoard[1][1], GameBoard[3][1]); },
       2},
      {"Black likewise", BLACK, 4, 1, nullptr, 2},
      {"White again", WHITE, 5, 1, [] { std::swap(GameBoard[1][2], GameBoard[3][2]); }, 4},
      {"a pawn moved", BLACK, 6, 1, [] { std::swap(GameBoard[4][1], GameBoard[3][3]); }, 0},
      {"a piece taken", WHITE, 7, 1,
       [] { GameBoard[0][BLACK] = static_cast<PieceCode>(GameBoard[0][BLACK] - 1); }, 0},
      {"White two plies on again", WHITE, 9, 1, nullptr, 2},
      {"a turn missed (taken back)", WHITE, 7, 1, nullptr, 0},
      {"another game", WHITE, 9, 2, nullptr, 0},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.what);
    if (t.change != nullptr) t.change();
    sideToMove = t.side;
    moveNumber = t.move;
    gameNumber = t.game;
    EXPECT_EQ(CountQuietPlies(), t.quiet);
  }
}

}  // namespace
