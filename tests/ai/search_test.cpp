#include "ai/search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ai/trace.h"
#include "ai/view.h"
#include "ai_fixture.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "rules/diag.h"
#include "ui/board_view.h"
#include "ui/trace_view.h"

namespace {

// The search reads the keyboard only at its polling points. A function-key
// handler that keeps itself armed runs at each of them, so a test can count
// the polls and type a key at exactly the n-th one.
struct PollScript {
  int polls = 0;
  // Poll numbers count from 1, because OnPoll increments polls before comparing. A value of 0
  // therefore never matches and leaves that action switched off.
  int keyAtPoll = 0;
  int key = 0;
  int levelAtPoll = 0;
  int newLevel = 0;
  int scribbleAtPoll = 0;  // overwrites the start of the computer's message line
  bool checkReadout = false;
  int readoutsChecked = 0;
  std::vector<std::string> wrongReadouts;  // the readout where it did not show evalCount
};
// Global because the key handler is a plain function without arguments. SetUp replaces it, and a
// test that needs a fresh poll count for a second search assigns a new one.
PollScript script;

// The readout as the screen shows it on `side`'s message line, and as it
// should read for the count so far.
std::string ShownReadout(int side) {
  int line = 0;
  int col = 0;
  MessageLinePos(side, line, col);
  // 15 characters are "EVALS:" (6) plus the nine-wide number.
  return std::string(plat::LineText(line)).substr(0, 15);
}
std::string CountReadout() {
  // 15 characters and the terminator fill the buffer exactly. A count of 42 gives "EVALS:", seven
  // blanks and "42".
  char evals[16];
  std::snprintf(evals, sizeof evals, "EVALS:%9d", static_cast<int>(evalCount));
  return evals;
}

void OnPoll() {
  ++script.polls;
  // Polls made while the count is still zero are not compared, and readoutsChecked leaves them out
  // too.
  if (script.checkReadout && evalCount > 0) {
    const std::string shown = ShownReadout(sideToMove);
    ++script.readoutsChecked;
    if (shown != CountReadout()) script.wrongReadouts.push_back(shown + " at " + CountReadout());
  }
  // The scripted actions come after the readout check, so an overwrite made at this poll cannot
  // spoil this poll's own comparison.
  if (script.polls == script.keyAtPoll) plat::PushKey(script.key);
  if (script.polls == script.levelAtPoll) level = script.newLevel;
  if (script.polls == script.scribbleAtPoll) {
    int line = 0;
    int col = 0;
    MessageLinePos(sideToMove, line, col);
    plat::Locate(line, 1);
    // The text fills all nine digits and uses an unusual colour, so a cell the search fails to
    // rewrite shows up by its character or its attribute.
    plat::SetColour(4, 0);
    plat::Write("EVALS:999999999");
  }
  // Pushing F1 again is what keeps the handler armed. Without it the count would stop after this
  // poll and later scripted actions would not happen.
  plat::PushKey(key::F(1));
}

class SearchTest : public AiTest {
 protected:
  // The script is cleared before the first F1 is pushed, so the first poll of the test is number
  // 1.
  void SetUp() override {
    AiTest::SetUp();
    script = PollScript{};
    plat::SetKeyHandler(1, OnPoll);
    plat::EnableKey(1);
    plat::PushKey(key::F(1));
  }

  void Search(int searchLevel) {
    level = searchLevel;
    // Cleared here because a test may search again after an interrupted run. quitRequested and
    // script.polls are left alone: a quit set beforehand still counts, and polls add up over
    // repeated searches unless the script is replaced.
    searchInterrupted = false;
    LoadGamePosition(GameBoard);
    SearchBestMove();
  }

  // The root moves as the search lists them.
  std::vector<MoveRecord> RootMoves() {
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    // The move list starts at index 1 and the vector at 0, so element i of the result is move
    // number i + 1 in the search's numbering.
    return std::vector<MoveRecord>(MoveList[1].move + 1, MoveList[1].move + 1 + MoveList[1].count);
  }

  static bool SameMove(const MoveRecord& a, const MoveRecord& b) {
    // Only the squares and the promotion kind are compared. Two promotions on the same squares to
    // different pieces are different moves.
    return a.FromRow == b.FromRow && a.FromCol == b.FromCol && a.ToRow == b.ToRow && a.ToCol == b.ToCol &&
           a.PromoKind == b.PromoKind;
  }
};

TEST_F(SearchTest, LevelOneValuesEachRootMoveByTheNegatedLeafScore) {
  StartPosition();
  const std::vector<MoveRecord> moves = RootMoves();
  ASSERT_GT(moves.size(), 1u);

  // Each move's value, worked out by hand at level 2 as a leaf.
  std::vector<int> values;
  int best = -32767;
  for (std::size_t i = 1; i <= moves.size(); ++i) {
    // The root is loaded and its moves generated again on each pass, so the move tried in the
    // previous pass does not carry over into this one.
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    ASSERT_TRUE(TryMove(0, 1, static_cast<int>(i)));
    CopyLevel(2);
    // LevelSide[2] is switched to generate moves for both sides, as the leaf score needs both
    // legal move counts. It must be BLACK again before ScoreLeaf, since Black is to move after
    // White's root move.
    LevelSide[2] = BLACK;
    GenerateMoves(2);
    legalMoveCount[BLACK] = MoveList[2].count;
    LevelSide[2] = WHITE;
    GenerateMoves(2);
    legalMoveCount[WHITE] = MoveList[2].count;
    LevelSide[2] = BLACK;
    ScoreLeaf(2);
    // The leaf is scored for Black and the root value is White's, so the sign flips: a leaf score
    // of -30 is worth 30 to the root move.
    values.push_back(-levelScore[2]);
    best = std::max(best, values.back());
  }

  Search(1);
  EXPECT_EQ(evalCount, static_cast<double>(moves.size()));
  EXPECT_EQ(bestScore[1], best);
  ASSERT_EQ(bestLine[1].MoveStatus, 1);
  // Several moves may share the best value and the draws decide between them, so the test checks
  // the chosen move's value and not which move it is.
  bool found = false;
  for (std::size_t i = 0; i < moves.size(); ++i)
    if (SameMove(moves[i], bestLine[1])) found = values[i] == best;
  EXPECT_TRUE(found) << "the chosen move is one of the best";
  EXPECT_EQ(currentLevel, 0);
}

TEST_F(SearchTest, AStopSignalEndsTheSearchAtOnceAsAQuit) {
  StartPosition();
  // The flag is up before the search starts, so no leaf may be evaluated. The search itself has to
  // turn the signal into quitRequested and reason 3.
  plat::RaiseSignalFlag(plat::Signal::kHangup);
  Search(6);
  EXPECT_TRUE(searchInterrupted);
  EXPECT_EQ(interruptReason, 3);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(evalCount, 0);
}

TEST_F(SearchTest, TheTracesWaitForAKeyEndsOnAStopSignal) {
  const double start = plat::Elapsed();
  plat::RaiseSignalFlag(plat::Signal::kHangup);
  // The test types no key of its own, so the raised flag is what has to end the wait.
  WaitForKey();
  EXPECT_LT(plat::Elapsed() - start, 0.5);
}

TEST_F(SearchTest, RootMoveWorth32767CutsOffTheRest) {
  // The queen can take the king; the rest of the list is never tried.
  SetBoard({{1, 1, White(KING)}, {3, 3, White(QUEEN)}, {5, 5, Black(KING)}, {5, 2, Black(ROOK)}}, WHITE);
  const std::vector<MoveRecord> moves = RootMoves();
  // Holds the 1-based move number, with 0 for not found, so it compares directly with
  // moveIndex[1].
  std::size_t capture = 0;
  for (std::size_t i = 0; i < moves.size(); ++i)
    if (moves[i].ToRow == 5 && moves[i].ToCol == 5) capture = i + 1;
  ASSERT_GT(capture, 0u);
  // At least one move must follow the capture, or a missing cut-off would go unnoticed.
  ASSERT_LT(capture, moves.size());

  for (int searchLevel : {1, 2}) {
    SCOPED_TRACE(searchLevel);
    Search(searchLevel);
    EXPECT_EQ(bestScore[1], 32767);
    EXPECT_TRUE(SameMove(bestLine[1], moves[capture - 1]));
    EXPECT_EQ(moveIndex[1], static_cast<int>(capture));
    if (searchLevel == 1) {
      // At level 1 each move tried costs one evaluation, so a capture that is ninth in the list
      // must leave the count at 9. At level 2 the leaves lie below the replies, so the count is
      // not compared.
      EXPECT_EQ(evalCount, static_cast<double>(capture));
    }
  }
}

TEST_F(SearchTest, WhenEveryMoveLosesTheLastIsChosen) {
  // White has lost its king: every move is worth -32767, whatever the coins.
  SetBoard({{1, 1, White(ROOK)}, {2, 3, White(PAWN)}, {5, 5, Black(KING)}}, WHITE);
  const std::vector<MoveRecord> moves = RootMoves();
  ASSERT_GT(moves.size(), 1u);
  for (int searchLevel : {1, 2}) {
    // All moves tie at -32767. If the draws had a say here, the choice would be likely to change
    // with the seed, but the last move is expected for each one.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
      plat::SeedRandom(seed);
      Search(searchLevel);
      EXPECT_EQ(bestScore[1], -32767);
      EXPECT_TRUE(SameMove(bestLine[1], moves.back())) << "level " << searchLevel << " seed " << seed;
    }
  }
}

TEST_F(SearchTest, OneCoinIsDrawnForEveryComparedMove) {
  struct Case {
    const char* name;
    bool stalemate;
  };
  for (const Case& c : {Case{"start position", false}, Case{"no legal move: no coin", true}}) {
    SCOPED_TRACE(c.name);
    if (c.stalemate) {
      // The queen on 3,2 attacks 1,2, 2,1 and 2,2 but not the king on 1,1, so White has no legal
      // move and is not in check.
      SetBoard({{1, 1, White(KING)}, {3, 2, Black(QUEEN)}, {5, 5, Black(KING)}}, WHITE);
    } else {
      StartPosition();
    }
    plat::SeedRandom(77);
    Search(1);
    const double next = plat::Rnd();
    plat::SeedRandom(77);
    // Replays the generator from the same seed and skips one draw per evaluation. If 20 moves were
    // compared, the 21st draw must equal the one taken right after the search; an extra or missing
    // draw in the search shifts the sequence.
    for (int i = 0; i < static_cast<int>(evalCount); ++i) plat::Rnd();
    EXPECT_EQ(plat::Rnd(), next);
    if (c.stalemate) {
      EXPECT_EQ(evalCount, 0);
      EXPECT_EQ(bestLine[1].MoveStatus, 0);
    }
  }
}

TEST_F(SearchTest, ValueAndEvaluationCountDoNotDependOnTheDraws) {
  struct Case {
    const char* name;
    int rows;
    int searchLevel;
    std::vector<Placed> pieces;  // empty: the start position
  };
  const Case cases[] = {
      {"5x5 start, level 3", 5, 3, {}},
      {"6x5 start, level 2", 6, 2, {}},
      {"middle game, level 3",
       5,
       3,
       {{1, 3, White(KING)},
        {1, 1, White(ROOK)},
        {2, 2, White(PAWN)},
        {3, 3, White(KNIGHT)},
        {2, 5, White(PAWN)},
        {5, 3, Black(KING)},
        {5, 4, Black(QUEEN)},
        {4, 1, Black(PAWN)},
        {4, 4, Black(PAWN)},
        {5, 2, Black(BISHOP)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseBoard(c.rows);
    if (c.pieces.empty()) {
      StartPosition();
    } else {
      SetBoard({}, WHITE);
      for (const Placed& p : c.pieces) GameBoard[p.row][p.col] = static_cast<PieceCode>(p.code);
      // Pieces written straight into GameBoard must also be counted in row 0: column 1 for
      // negative codes, column 2 for the others. The middle game adds five to each.
      for (const Placed& p : c.pieces) ++GameBoard[0][p.code < 0 ? 1 : 2];
    }
    int firstScore = 0;
    double firstEvals = 0;
    for (std::uint64_t seed : {1u, 2u, 99u, 12345u, 4242u}) {
      plat::SeedRandom(seed);
      Search(c.searchLevel);
      ASSERT_EQ(bestLine[1].MoveStatus, 1);
      // Seed 1 has to stay first in the list, because its result is the baseline for the other
      // seeds. The chosen move is not compared, since the draws may pick another of equal value.
      if (seed == 1) {
        firstScore = bestScore[1];
        firstEvals = evalCount;
        EXPECT_GT(firstEvals, 0);
      }
      EXPECT_EQ(bestScore[1], firstScore) << "seed " << seed;
      EXPECT_EQ(evalCount, firstEvals) << "seed " << seed;
    }
  }
}

TEST_F(SearchTest, KeyboardIsReadBeforeTheFirstMoveTriedAndThenEverySeventh) {
  StartPosition();
  const int rootMoves = static_cast<int>(RootMoves().size());
  Search(2);
  // At level 2 every root move is tried and each leaf is one move tried below.
  const int tried = rootMoves + static_cast<int>(evalCount);
  // Polls fall before moves 1, 8, 15 and so on. With 20 moves tried, 19 / 7 + 1 gives 3 polls.
  EXPECT_EQ(script.polls, (tried - 1) / 7 + 1);
}

TEST_F(SearchTest, EscBeforeAnyRootMoveIsRecordedIsIgnored) {
  StartPosition();
  Search(2);
  const double fullEvals = evalCount;
  // Restarts the poll count at 0 after the reference search; otherwise poll 1 would already have
  // passed and the Esc would never be typed.
  script = PollScript{};
  script.keyAtPoll = 1;
  script.key = key::kEsc;
  Search(2);
  EXPECT_FALSE(searchInterrupted);
  EXPECT_EQ(evalCount, fullEvals);
}

TEST_F(SearchTest, EscOnceARootMoveIsRecordedStopsWithTheBestSoFar) {
  StartPosition();
  Search(2);
  const double fullEvals = evalCount;
  const int polls = script.polls;
  // With at least 3 polls, polls - 1 is 2 or more, which is past the first poll, where Esc is
  // ignored, and still before the last one.
  ASSERT_GE(polls, 3);
  soundOn = true;
  script = PollScript{};
  script.keyAtPoll = polls - 1;
  script.key = key::kEsc;
  Search(2);
  EXPECT_TRUE(searchInterrupted);
  EXPECT_EQ(interruptReason, 1);
  EXPECT_LT(evalCount, fullEvals);
  EXPECT_EQ(currentLevel, 0);
  // The move being searched when the key came is not used.
  ASSERT_EQ(bestLine[1].MoveStatus, 1);
  int index = 0;
  // MoveList[1] still holds the root moves after the search, so the position of the best move can
  // be compared with moveIndex[1], the move under search when Esc arrived.
  for (int i = 1; i <= MoveList[1].count; ++i)
    if (SameMove(MoveList[1].move[i], bestLine[1])) index = i;
  EXPECT_GE(index, 1);
  EXPECT_LT(index, moveIndex[1]);
  bool beeped = false;
  for (const plat::SoundRequest& s : console->Sounds()) beeped = beeped || (!s.tune && s.hz == 1666);
  EXPECT_TRUE(beeped);
}

TEST_F(SearchTest, QuitRequestStopsTheSearchAtTheFirstPoll) {
  StartPosition();
  quitRequested = true;
  Search(3);
  EXPECT_TRUE(searchInterrupted);
  // The same reason as for a stop signal; Esc gives 1. MoveStatus 0 below means that no best move
  // was recorded.
  EXPECT_EQ(interruptReason, 3);
  EXPECT_EQ(evalCount, 0);
  EXPECT_EQ(bestLine[1].MoveStatus, 0);
  EXPECT_EQ(currentLevel, 0);
}

TEST_F(SearchTest, BestMoveAndEvaluationCountOnTheComputersMessageLine) {
  struct Case {
    int rows;
    bool whiteAtBottom;
    int side;
  };
  for (const Case& c : {Case{5, true, WHITE}, Case{6, true, BLACK}, Case{5, false, WHITE}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, side " << c.side);
    plat::SetTextMode(true);
    UseBoard(c.rows);
    whiteAtBottom = c.whiteAtBottom;
    StartPosition();
    sideToMove = c.side;
    Search(2);
    int line = 0;
    int col = 0;
    MessageLinePos(c.side, line, col);
    const MoveRecord& m = bestLine[1];
    const std::string move = std::to_string(DisplayRow(m.FromRow)) + "," + std::to_string(m.FromCol) + "->" +
                             std::to_string(DisplayRow(m.ToRow)) + "," + std::to_string(m.ToCol);
    const std::string text(plat::LineText(line));
    EXPECT_EQ(ShownReadout(c.side), CountReadout());
    // From column 29 to the end of the line are 52 cells, of which the label takes 15. A move such
    // as "2,1->3,1" takes 8, so 29 blanks must follow, which also shows that no older text is left
    // behind.
    EXPECT_EQ(text.substr(28), "BEST MOVE (2): " + move + std::string(52 - 15 - move.size(), ' '));
    EXPECT_EQ(plat::AttrForeground(plat::ReadAttr(line, 29)),
              (c.side == WHITE ? whiteColour : blackColour) + 8);
  }
}

TEST_F(SearchTest, EvaluationCountWrittenWholeAgainAfterAnotherWriteOnItsCells) {
  // Each leaf rewrites only the digits that changed while nothing else
  // touched the screen; a write in between must not leave stale cells.
  for (int poll : {2, 5}) {
    SCOPED_TRACE(poll);
    plat::SetTextMode(true);
    StartPosition();
    script = PollScript{};
    script.scribbleAtPoll = poll;
    Search(3);
    // Makes sure the overwrite really happened; with fewer polls the checks below would pass
    // without testing anything.
    ASSERT_GE(script.polls, poll);
    EXPECT_EQ(ShownReadout(sideToMove), CountReadout());
    int line = 0;
    int col = 0;
    MessageLinePos(sideToMove, line, col);
    // The characters alone could match while a cell kept the overwrite's colour, so the attribute
    // of each of the 15 cells is checked too.
    for (int c = 1; c <= 15; ++c) EXPECT_EQ(plat::ReadAttr(line, c), plat::MakeAttr(7, panelBackground)) << c;
  }
}

TEST_F(SearchTest, EvaluationCountOnTheScreenAtEveryPoll) {
  // Reused leaf values are shown a run at a time: the screen must still
  // hold the count whenever the keyboard and clock get their turn.
  plat::SetTextMode(true);
  StartPosition();
  script.checkReadout = true;
  // The counter is compared with its value before the search, so the test does not rely on it
  // starting at zero.
  const std::uint64_t reusedBefore = reusedLeafValues;
  Search(5);
  EXPECT_GT(reusedLeafValues, reusedBefore) << "no stored leaf value was reused";
  EXPECT_GT(script.readoutsChecked, 100);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(script.wrongReadouts.empty())
      << script.wrongReadouts.size() << " polls, first " << script.wrongReadouts.front();
  EXPECT_EQ(ShownReadout(sideToMove), CountReadout());
}

TEST_F(SearchTest, LevelChangedDuringTheSearchShowsInTheLabelButNotInTheDepth) {
  StartPosition();
  const int rootMoves = static_cast<int>(RootMoves().size());
  script.levelAtPoll = 1;
  script.newLevel = 7;
  Search(1);
  // The search started at level 1, so one evaluation per root move shows that the depth was fixed
  // before the change to 7 at the first poll.
  EXPECT_EQ(evalCount, rootMoves);
  int line = 0;
  int col = 0;
  MessageLinePos(WHITE, line, col);
  EXPECT_EQ(std::string(plat::LineText(line)).substr(28, 15), "BEST MOVE (7): ");
}

// --- the root's choice --------------------------------------------------------

std::vector<std::pair<MoveRecord, int>> shownBest;  // each best move shown, with bestScore[1] then
void LogBestMove(const MoveRecord& move, bool, int) { shownBest.emplace_back(move, bestScore[1]); }

TEST_F(SearchTest, BestMoveShownOnlyForABetterValueAndEscPlaysTheLastShown) {
  AiViewHooks hooks = aiViewHooks;
  const AiViewHooks connected = hooks;
  hooks.bestMove = LogBestMove;
  SetAiViewHooks(hooks);
  // Each move shown is worth more than the one before, unless that one lost.
  const auto expectRising = [] {
    for (std::size_t k = 1; k < shownBest.size(); ++k)
      EXPECT_TRUE(shownBest[k].second > shownBest[k - 1].second || shownBest[k - 1].second == -32767)
          << "shown " << k + 1 << ": " << shownBest[k].second << " after " << shownBest[k - 1].second;
  };
  SetRefutedTiesPosition();
  // (Below level 6 the search runs on one thread, so its polls come alike.)
  for (int searchLevel : {2, 5}) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE("level " + std::to_string(searchLevel) + " seed " + std::to_string(seed));
      plat::SeedRandom(seed);
      shownBest.clear();
      script = PollScript{};
      Search(searchLevel);
      ASSERT_FALSE(shownBest.empty());
      expectRising();
      EXPECT_TRUE(SameMove(shownBest.back().first, bestLine[1]));

      // Esc at the last poll: the best move so far is the last one shown.
      const int polls = script.polls;
      plat::SeedRandom(seed);
      shownBest.clear();
      script = PollScript{};
      script.keyAtPoll = polls;
      script.key = key::kEsc;
      Search(searchLevel);
      ASSERT_TRUE(searchInterrupted);
      ASSERT_FALSE(shownBest.empty());
      expectRising();
      EXPECT_TRUE(SameMove(shownBest.back().first, bestLine[1]));
      EXPECT_EQ(shownBest.back().second, bestScore[1]);
    }
  }
  SetAiViewHooks(connected);
}

// --- trace display ----------------------------------------------------------

plat::Screen midSearch;
// Lets only the first matching call take the snapshot. SetUp does not reset it, so the test clears
// it before each search.
bool haveMidSearch = false;
int midWindowLow = 0;
int midWindowHigh = 0;

// Just before Black's second reply is written: the root move is made and
// Black's first reply has been taken back.
void SnapshotBeforeSecondReply(int mode, int L, int side, int i, int fr, int fc, int tr, int tc, bool legal) {
  if (!haveMidSearch && L == 2 && i > 1) {
    midSearch = plat::TheScreen();
    // The window is copied together with the screen because the search may have moved on to other
    // values by the time the test compares them.
    midWindowLow = windowLow[1];
    midWindowHigh = windowHigh[1];
    haveMidSearch = true;
  }
  // Drawing comes after the copy, so the snapshot does not yet contain this reply's line.
  ShowTryLine(mode, L, side, i, fr, fc, tr, tc, legal);
}

int tries = 0;
int waits = 0;
void CountTry(int mode, int L, int side, int i, int fr, int fc, int tr, int tc, bool legal) {
  ++tries;
  ShowTryLine(mode, L, side, i, fr, fc, tr, tc, legal);
}
void CountWait() {
  ++waits;
  // Still waits for real, so the trace consumes a key as it would without the counter.
  WaitForKey();
}

class TraceTest : public SearchTest {
 protected:
  // Reads a given screen, so the same check works on the mid-search copy and on the live screen.
  // Columns count from 1.
  static std::string Text(const plat::Screen& s, int line, int from, int length) {
    std::string t;
    for (int c = from; c < from + length; ++c) t += static_cast<char>(s.cell[line][c].ch);
    return t;
  }
  // The foreground of every non-blank cell of a span, or -1 when they differ.
  static int Foreground(const plat::Screen& s, int line, int from, int length) {
    // -2 stands for no character seen yet and is also the result for a blank span. Colours 15, 15
    // give 15; 15 followed by 4 gives -1.
    int fg = -2;
    for (int c = from; c < from + length; ++c) {
      if (s.cell[line][c].ch == ' ') continue;
      const int f = plat::AttrForeground(s.cell[line][c].attr);
      if (fg == -2) fg = f;
      if (f != fg) return -1;
    }
    return fg;
  }
};

TEST_F(TraceTest, DebugLevelOneShowsTryLinesWindowsAndValues) {
  struct Case {
    int rows;
    int levelOneLine;
  };
  for (const Case& c : {Case{5, 6}, Case{6, 4}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    plat::SetTextMode(true);
    UseBoard(c.rows);
    StartPosition();
    BoardArray game;
    std::memcpy(game, GameBoard, sizeof game);
    debugLevel = 1;
    RulesDisplayHooks hooks;
    hooks.showTryLine = SnapshotBeforeSecondReply;
    hooks.showLevelBoard = ShowLevelBoard;
    SetRulesDisplayHooks(hooks);
    // Without this the six-row case would check the snapshot left by the five-row case.
    haveMidSearch = false;
    Search(2);
    ASSERT_TRUE(haveMidSearch);
    EXPECT_EQ(TraceRow(1), c.levelOneLine);

    // Inside level 2: White's root move is made (bright), Black's last reply
    // has been taken back (dimmed from 12 to 4).
    const std::string one = Text(midSearch, c.levelOneLine, 1, 22);
    const std::string two = Text(midSearch, c.levelOneLine + 1, 1, 22);
    EXPECT_EQ(one.substr(0, 4), "W 1 ");
    EXPECT_EQ(one.back(), 'T');
    EXPECT_EQ(two.substr(0, 4), "B 2 ");
    EXPECT_EQ(two.back(), 'T');
    EXPECT_EQ(Foreground(midSearch, c.levelOneLine, 1, 25), 15);
    EXPECT_EQ(Foreground(midSearch, c.levelOneLine + 1, 1, 25), 4);
    // The window of the root move, as it was when the move was tried.
    EXPECT_EQ(Text(midSearch, c.levelOneLine, 55, 13),
              FormatUsing("###### ######",
                          {static_cast<double>(midWindowLow), static_cast<double>(midWindowHigh)}));
    EXPECT_EQ(Foreground(midSearch, c.levelOneLine, 55, 13), clrCyan);
    EXPECT_EQ(Foreground(midSearch, c.levelOneLine + 1, 55, 13), clrCyan);
    // The value line of Black's last reply.
    const std::string status = Text(midSearch, 2, 1, 45);
    EXPECT_EQ(status.substr(0, 7), "L: 2 Q:");
    // The offsets follow from six-wide values: the 7-character start plus 6 is 13, then 4 + 6
    // leads to 23 and 33, and " BEST:" with its value ends at 45.
    EXPECT_EQ(status.substr(13, 4), " LO:");
    EXPECT_EQ(status.substr(23, 4), " HI:");
    EXPECT_EQ(status.substr(33, 6), " BEST:");
    EXPECT_EQ(Foreground(midSearch, 2, 1, 45), 15);

    // Afterwards every move is taken back and the root move's line is dimmed too.
    const plat::Screen& after = plat::TheScreen();
    // Taken-back moves lose 8 from their colour: White's bright 15 becomes 7, and Black's 12
    // becomes 4.
    EXPECT_EQ(Foreground(after, c.levelOneLine, 1, 25), 7);
    EXPECT_EQ(Foreground(after, c.levelOneLine + 1, 1, 25), 4);
    EXPECT_EQ(Text(after, 2, 1, 7), "L: 1 Q:");
    EXPECT_EQ(Text(after, 2, 34, 6), " BEST:");
    // The best move carries its value in brackets, without the sign.
    int line = 0;
    int col = 0;
    MessageLinePos(WHITE, line, col);
    const std::string best(plat::LineText(line));
    const std::string value = " (" + std::to_string(std::abs(static_cast<int>(bestScore[1]))) + ")";
    // The search begins at offset 43, just after the 28 cells before the label and its 15
    // characters. Otherwise a value of 2 would match the " (2)" of the label itself.
    EXPECT_NE(best.find(value, 43), std::string::npos) << best;
    // The trace drew search positions without touching the game.
    EXPECT_EQ(std::memcmp(game, GameBoard, sizeof game), 0);
  }
}

TEST_F(TraceTest, DebugLevelTwoWaitsForAKeyAfterEveryMoveTried) {
  struct Case {
    int debug;
    bool waitsEveryMove;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.debug);
    StartPosition();
    debugLevel = c.debug;
    RulesDisplayHooks hooks;
    hooks.waitForKey = CountWait;
    hooks.showTryLine = CountTry;
    hooks.showLevelBoard = ShowLevelBoard;
    SetRulesDisplayHooks(hooks);
    tries = 0;
    waits = 0;
    const double start = plat::Elapsed();
    // Supplies a space for up to 400 waits, each due later than the one before.
    for (int k = 1; k <= 400; ++k) console->Key(' ', start + k);
    Search(2);
    // Rules out a pass where both counters stayed at zero.
    EXPECT_GT(tries, 10);
    EXPECT_EQ(waits, c.waitsEveryMove ? tries : 0);
    EXPECT_FALSE(searchInterrupted);
  }
}

}  // namespace
