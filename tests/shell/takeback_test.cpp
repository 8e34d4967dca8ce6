// U during a person's move entry: back to an earlier turn with everything a
// position holds, repeatedly down to the first turn of the run, and the
// prompt tone when nothing is left to take back.
#include "shell/takeback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "shell/files.h"
#include "shell/game_state.h"
#include "shell/record.h"
#include "shell_fixture.h"
#include "ui/board_view.h"
#include "ui/readouts.h"

namespace shelltest {
namespace {

using TakeBackTest = ShellRun;

// Everything a turn's position holds, as the state and the screen show it at
// the side's prompt: the board's lines carry the pieces, the piece counts,
// the side scores, CHECK! and the draw countdown.
struct TurnView {
  TurnState state;
  BoardArray history[kHistorySlots + 1];
  int recorded;
  std::string header;
  std::string boardLines;

  static TurnView Now() {
    TurnView v{};
    v.state.Take();
    std::memcpy(v.history, PositionHistory, sizeof v.history);
    v.recorded = CurrentRecord.Plies();
    v.header = Line(1);
    for (int l = ScreenRow(1); l <= ScreenRow(boardRows) + 2; ++l) v.boardLines += Line(l) + "\n";
    return v;
  }
};

void ExpectSame(const TurnView& a, const TurnView& b, const std::string& what, bool screen = true) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(a.state == b.state);
  EXPECT_EQ(std::memcmp(a.history, b.history, sizeof a.history), 0);
  EXPECT_EQ(a.recorded, b.recorded);
  if (!screen) return;
  EXPECT_EQ(a.header, b.header);
  EXPECT_EQ(a.boardLines, b.boardLines);
}

constexpr int kWhiteLine = 21;  // the message lines of a 5 x 5 board, White at the bottom
constexpr int kBlackLine = 5;
int LineOf(int turn) { return turn % 2 == 1 ? kWhiteLine : kBlackLine; }

// Prompt tones (100 Hz) requested so far.
int PromptTones(const plat::Headless& c) {
  int n = 0;
  for (const plat::SoundRequest& s : c.Sounds()) n += !s.tune && s.hz == 100;
  return n;
}

// Two persons play thirteen moves: White offers a draw, Black refuses, and
// the countdown runs until Black's capture cancels it. Then U at every prompt
// takes the moves back one by one: each turn comes back exactly as it was,
// CHECK!, the captured piece, the countdown and the history's ring (wrapped
// by then) included, and U at the first turn only sounds the prompt tone.
TEST_F(TakeBackTest, BetweenPersonsEachUTakesBackOneMoveDownToTheFirstTurn) {
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c, true, {key::F(4), '1'});
  // White's knight gives check and a Black pawn takes it; pawns; then White's
  // rook and Black's queen step out and back.
  const char* moves[] = {"5534", "2334", "4131", "2535", "5141", "1425", "4151",
                         "2514", "5141", "1425", "4151", "2514", "5141"};
  const int played = 13;
  std::map<int, TurnView> first;
  std::map<int, TurnView> again;
  double clockBefore = 0;
  for (int turn = 1; turn <= played; ++turn) {
    if (turn == 1) {
      c.Answer("YOUR MOVE?", "D", kWhiteLine).onSight = [&] { first[1] = TurnView::Now(); };
      c.Answer("OFFER A DRAW (Y/N)?", "Y", kWhiteLine);
      c.Answer("ACCEPT A DRAW (Y/N)?", "N", kWhiteLine);
      c.Answer("YOUR MOVE?", moves[0], kWhiteLine);
      continue;
    }
    c.Answer("YOUR MOVE?", moves[turn - 1], LineOf(turn)).onSight = [&, turn] {
      first[turn] = TurnView::Now();
    };
  }
  // Turn 14 is Black's; from there back to turn 1.
  c.Answer("YOUR MOVE?", "U", kBlackLine).onSight = [&] {
    first[14] = TurnView::Now();
    clockBefore = gameTime;
  };
  for (int turn = played; turn >= 2; --turn)
    c.Answer("YOUR MOVE?", "U", LineOf(turn)).onSight = [&, turn] { again[turn] = TurnView::Now(); };
  int tonesAtFirst = 0;
  // The quit box comes up after the tone of the U that finds nothing.
  c.AnswerKeys("YOUR MOVE?", {'U', key::F(1)}, kWhiteLine).onSight = [&] {
    again[1] = TurnView::Now();
    tonesAtFirst = PromptTones(c);
  };
  TurnView afterNothing{};
  int tonesAfter = 0;
  double clockAfter = 0;
  c.AnswerContaining("QUIT?  ", "Y", 12).onSight = [&] {
    afterNothing = TurnView::Now();
    tonesAfter = PromptTones(c);
    clockAfter = gameTime;
  };

  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  ASSERT_EQ(first.size(), 14u);
  ASSERT_EQ(again.size(), 13u);
  EXPECT_NE(first[2].boardLines.find("CHECK!"), std::string::npos);
  EXPECT_EQ(first[3].boardLines.find("CHECK!"), std::string::npos);
  EXPECT_EQ(first[3].state.board[0][WHITE], 9);
  EXPECT_FALSE(first[1].state.drawPending);
  EXPECT_TRUE(first[2].state.drawPending);
  EXPECT_EQ(first[2].state.drawSide, BLACK);
  EXPECT_NE(first[2].boardLines.find("DRAW IN"), std::string::npos);
  EXPECT_FALSE(first[3].state.drawPending);                             // cancelled by Black's capture
  EXPECT_LT(first[14].state.historySlot, first[11].state.historySlot);  // the ring has wrapped
  EXPECT_EQ(first[14].recorded, 13);
  for (int turn = 1; turn <= played; ++turn)
    ExpectSame(first[turn], again[turn], "turn " + std::to_string(turn));
  // (The quit box stands over the board by then.)
  ExpectSame(first[1], afterNothing, "U with nothing to take back", false);
  EXPECT_EQ(tonesAfter, tonesAtFirst + 1);
  // The clocks are not given back.
  EXPECT_GT(clockAfter, clockBefore);
}

// Against the computer U takes back the computer's move and the person's,
// with both moves gone from the message lines; a game saved then holds the
// restored position, as if it had never been played on.
TEST_F(TakeBackTest, AgainstTheComputerTheMovePairGoesAndASaveHoldsTheRestoredPosition) {
  std::string savedAtStart, recordAtStart;
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c);
    c.QuitAt("YOUR MOVE?", kWhiteLine);
    ASSERT_EQ(Run(), 0);
    savedAtStart = ReadFile(kSavedGameFile);
    recordAtStart = ReadFile(kRecordProgressFile);
    ASSERT_FALSE(savedAtStart.empty());
    ASSERT_FALSE(recordAtStart.empty());
    std::filesystem::remove(kSavedGameFile);
    std::filesystem::remove(kRecordProgressFile);
  }
  NewConsole();
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  TurnView start{}, third{}, back{};
  std::string blackLine, whiteLine;
  c.Answer("YOUR MOVE?", "4131", kWhiteLine).onSight = [&] { start = TurnView::Now(); };
  c.Answer("YOUR MOVE?", "U", kWhiteLine).onSight = [&] { third = TurnView::Now(); };
  c.AnswerKeys("YOUR MOVE?", {key::F(1)}, kWhiteLine).onSight = [&] {
    back = TurnView::Now();
    blackLine = Cells(kBlackLine, kBoardLeftCol, 52);
    whiteLine = Trimmed(Cells(kWhiteLine, kBoardLeftCol, 52));
  };
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(third.state.moveNumber, 3);
  EXPECT_NE(third.boardLines, start.boardLines);
  ExpectSame(start, back, "back at the first turn");
  EXPECT_EQ(blackLine, std::string(52, ' '));
  EXPECT_EQ(whiteLine, "YOUR MOVE?");
  // Everything but the clocks on line 1 is as the first run saved it.
  const std::string saved = ReadFile(kSavedGameFile);
  EXPECT_EQ(saved.substr(saved.find('\n')), savedAtStart.substr(savedAtStart.find('\n')));
  EXPECT_EQ(ReadFile(kRecordProgressFile), recordAtStart);
}

// Past its bound the oldest turn is forgotten: the game can be taken back
// that far, each turn's history ring exactly as it was, and no further.
TEST(TakeBackBound, TheOldestTurnIsForgottenAndTheRestComeBackExactly) {
  ResetProgramState();
  boardRows = 5;
  boardCols = 5;
  const int turns = kTakeBackTurns + 7;
  std::vector<TurnView> seen;
  for (int turn = 1; turn <= turns; ++turn) {
    moveNumber = turn;
    roundNumber = (turn + 1) / 2;
    sideToMove = turn % 2 == 1 ? WHITE : BLACK;
    NoteTurnStart();
    TurnView v{};
    v.state.Take();
    std::memcpy(v.history, PositionHistory, sizeof v.history);
    seen.push_back(v);
    if (turn == turns) break;  // the current turn, its move not made yet
    // The turn's move: a board no turn had before.
    GameBoard[1 + turn % 5][1 + turn / 5 % 5] = static_cast<PieceCode>(1 + turn % 12);
    GameBoard[3][3] = static_cast<PieceCode>(-(1 + turn / 60 % 12));
    RecordPosition(GameBoard);
  }
  EXPECT_EQ(TurnsKept(), kTakeBackTurns);
  EXPECT_FALSE(TakeBackTurns(kTakeBackTurns));
  for (int back : {1, 2, kTakeBackTurns - 4}) {
    SCOPED_TRACE(back);
    const int turn = static_cast<int>(seen.size()) - back;  // 1-based turn taken back to
    ASSERT_TRUE(TakeBackTurns(back));
    const TurnView& v = seen[static_cast<std::size_t>(turn - 1)];
    TurnState now;
    now.Take();
    EXPECT_TRUE(now == v.state);
    EXPECT_EQ(std::memcmp(PositionHistory, v.history, sizeof v.history), 0);
    seen.resize(static_cast<std::size_t>(turn));
  }
  EXPECT_EQ(TurnsKept(), 1);
  EXPECT_FALSE(TakeBackTurns(1));
}

}  // namespace
}  // namespace shelltest
