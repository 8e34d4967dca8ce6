// The referee's end-of-game and draw decisions, on small positions played by
// scripted players (and an exact level where its own offer is the point).
#include "referee.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/computer.h"
#include "exact_player.h"
#include "state/state.h"
#include "support/fixture.h"

namespace {

// Plays its moves in turn (record notation), offers a draw on the turns
// listed (counted from 0), and answers offers as told.
class ScriptedPlayer : public Player {
 public:
  enum class Answer { kYes, kNo };
  ScriptedPlayer(std::vector<std::string> moves, std::set<int> offers = {}, Answer answer = Answer::kNo)
      : moves_(std::move(moves)), offers_(std::move(offers)), answer_(answer) {}
  std::string Name() const override { return "script"; }
  int RecordLevel() const override { return 0; }
  TurnChoice ChooseMove(const GameRecord&) override {
    TurnChoice c;
    const int turn = turns_++;
    if (turn >= static_cast<int>(moves_.size())) {
      c.failure = "the script ran out";
      return c;
    }
    RecordedMove r{};
    EXPECT_TRUE(ParseRecordedMove(moves_[static_cast<std::size_t>(turn)], r)) << moves_[turn];
    c.move = MoveRecord{1, r.fromRow, r.fromCol, r.toRow, r.toCol, r.promoKind};
    c.offersDraw = offers_.count(turn) > 0;
    return c;
  }
  bool AcceptsDraw(int) override {
    ++asked;
    return answer_ == Answer::kYes;
  }
  int asked = 0;

 private:
  std::vector<std::string> moves_;
  std::set<int> offers_;
  Answer answer_;
  int turns_ = 0;
};

// `cycle` again and again, `times` moves in all.
std::vector<std::string> Repeat(const std::vector<std::string>& cycle, int times) {
  std::vector<std::string> out;
  for (int i = 0; i < times; ++i) out.push_back(cycle[static_cast<std::size_t>(i) % cycle.size()]);
  return out;
}

GameSetup At(const std::string& position, int maxRounds = 200) {
  GameSetup setup;
  setup.rows = 5;
  setup.opening.position = position;
  setup.maxRounds = maxRounds;
  return setup;
}

// Two kings, White's at 1,1 and Black's at 5,5: rounds of king steps that
// repeat a position only after twelve moves, or after four.
const char* const kKings = "K4/5/5/5/4k WHITE ROUND 1 MOVE 1";
const std::vector<std::string> kWhiteTour = {"1,1->1,2", "1,2->1,3", "1,3->2,3",
                                             "2,3->2,2", "2,2->2,1", "2,1->1,1"};
const std::vector<std::string> kBlackTour = {"5,5->5,4", "5,4->5,3", "5,3->4,3",
                                             "4,3->4,4", "4,4->4,5", "4,5->5,5"};
const std::vector<std::string> kWhiteShuffle = {"1,1->2,1", "2,1->1,1"};
const std::vector<std::string> kBlackShuffle = {"5,5->4,5", "4,5->5,5"};

class RefereeTest : public HeadlessTest {};

TEST_F(RefereeTest, GamesEndByTheGamesRules) {
  struct Case {
    const char* name;
    std::string position;  // empty: the ZORP set-up
    std::vector<std::string> white, black;
    int maxRounds;
    int winner;
    EndReason reason;
    int plies;
    std::string detail;
  };
  const std::vector<Case> cases = {
      // White to move is stalemated by the queen: no legal move loses.
      {"no move at the start",
       "K4/5/1q3/5/4k WHITE ROUND 1 MOVE 1",
       {},
       {},
       200,
       BLACK,
       EndReason::kNoLegalMove,
       0,
       ""},
      {"no move after a waiting move",
       "K4/5/1q3/5/4k BLACK ROUND 1 MOVE 1",
       {},
       {"5,5->4,5"},
       200,
       BLACK,
       EndReason::kNoLegalMove,
       1,
       ""},
      // Positions the game cannot reach, for the ends after a move.
      {"king taken",
       "K4/5/5/p4/R3k WHITE ROUND 1 MOVE 1",
       {"5,1->5,5"},
       {},
       200,
       WHITE,
       EndReason::kKingCaptured,
       1,
       ""},
      {"last piece taken",
       "K4/5/5/5/R3q WHITE ROUND 1 MOVE 1",
       {"5,1->5,5"},
       {},
       200,
       WHITE,
       EndReason::kNoPieces,
       1,
       ""},
      {"a move that is not legal",
       "",
       {"1,1->3,1"},
       {},
       200,
       BLACK,
       EndReason::kForfeit,
       0,
       "1,1->3,1 is not a legal move"},
      {"no move given",
       kKings,
       {"1,1->2,1"},
       {"5,5->4,5"},
       200,
       BLACK,
       EndReason::kForfeit,
       2,
       "the script ran out"},
      {"length cap", kKings, Repeat(kWhiteShuffle, 3), Repeat(kBlackShuffle, 3), 3, 0, EndReason::kLengthCap,
       6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSetup setup = At(c.position, c.maxRounds);
    ScriptedPlayer white(c.white);
    ScriptedPlayer black(c.black);
    const GameResult r = PlayMatchGame(setup, white, black);
    EXPECT_EQ(r.winner, c.winner);
    EXPECT_EQ(r.reason, c.reason) << EndReasonText(r.reason);
    EXPECT_EQ(r.plies, c.plies);
    EXPECT_EQ(r.detail, c.detail);
    // The record's last line is the game's result, as the game words it.
    const std::string result = c.winner == 0       ? "RESULT DRAW IN GAME NUMBER"
                               : c.winner == WHITE ? "RESULT WHITE WINS"
                                                   : "RESULT BLACK WINS";
    EXPECT_NE(r.block.find(result), std::string::npos) << r.block;
  }
}

TEST_F(RefereeTest, TheLengthCapFallsBetweenRounds) {
  ScriptedPlayer white(Repeat(kWhiteShuffle, 3));
  ScriptedPlayer black(Repeat(kBlackShuffle, 3));
  const GameResult r = PlayMatchGame(At(kKings, 3), white, black);
  EXPECT_NE(r.block.find("RESULT DRAW IN GAME NUMBER 1 IN 3 ROUNDS"), std::string::npos) << r.block;
}

TEST_F(RefereeTest, DrawOffersAndTheCountdown) {
  struct Case {
    const char* name;
    std::string position;
    std::vector<std::string> white, black;
    ScriptedPlayer::Answer blackAnswers;
    int maxRounds;
    EndReason reason;
    int plies;
  };
  const std::vector<Case> cases = {
      {"accepted at once", kKings, kWhiteTour, kBlackTour, ScriptedPlayer::Answer::kYes, 200,
       EndReason::kDrawAgreed, 0},
      // Refused in round 1: due ten rounds on, once the refusing side has
      // moved, its piece count no better.
      {"the countdown runs out", kKings, Repeat(kWhiteTour, 11), Repeat(kBlackTour, 11),
       ScriptedPlayer::Answer::kNo, 200, EndReason::kCountdown, 22},
      // While it runs, a position seen before ends the game.
      {"a repetition while it runs", kKings, Repeat(kWhiteShuffle, 3), Repeat(kBlackShuffle, 3),
       ScriptedPlayer::Answer::kNo, 200, EndReason::kCountdownRepetition, 5},
      // The refusing side takes a piece: the countdown is off, and the
      // shuffles that follow end only at the cap.
      {"the refusing side gains", "K4/5/5/3R1/4k WHITE ROUND 1 MOVE 1", Repeat(kWhiteShuffle, 12),
       [] {
         std::vector<std::string> b = {"5,5->4,4"};
         for (const std::string& m : Repeat({"4,4->5,4", "5,4->4,4"}, 11)) b.push_back(m);
         return b;
       }(),
       ScriptedPlayer::Answer::kNo, 12, EndReason::kLengthCap, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPlayer white(c.white, {0});
    ScriptedPlayer black(c.black, {}, c.blackAnswers);
    const GameResult r = PlayMatchGame(At(c.position, c.maxRounds), white, black);
    EXPECT_EQ(r.winner, 0);
    EXPECT_EQ(r.reason, c.reason) << EndReasonText(r.reason) << " " << r.detail;
    EXPECT_EQ(r.plies, c.plies);
    EXPECT_EQ(black.asked, 1) << "one offer, answered once";
  }
}

TEST_F(RefereeTest, NoSecondOfferWhileTheCountdownRuns) {
  // White offers every turn; only the first reaches Black.
  std::set<int> every;
  for (int i = 0; i < 11; ++i) every.insert(i);
  ScriptedPlayer white(Repeat(kWhiteTour, 11), every);
  ScriptedPlayer black(Repeat(kBlackTour, 11));
  const GameResult r = PlayMatchGame(At(kKings), white, black);
  EXPECT_EQ(r.reason, EndReason::kCountdown);
  EXPECT_EQ(black.asked, 1);
}

TEST_F(RefereeTest, AnExactLevelOffersAsTheComputerDoes) {
  // Black, a queen down, is hopeless: a computer above level 4 offers.
  for (int lv : {4, 5}) {
    SCOPED_TRACE(lv);
    ScriptedPlayer white({});
    ExactPlayer black(lv);
    const GameResult r = PlayMatchGame(At("KQ3/5/5/5/4k BLACK ROUND 1 MOVE 1", 1), white, black);
    EXPECT_EQ(r.reason, EndReason::kLengthCap);
    EXPECT_EQ(r.plies, 1);
    EXPECT_EQ(white.asked, lv > kDrawOfferLevel ? 1 : 0);
  }
}

TEST_F(RefereeTest, OpeningsAreCheckedAndPlayedFirst) {
  Opening bad;
  ASSERT_TRUE(ParseRecordedMove("2,3->4,3", bad.moves.emplace_back()));
  std::string why;
  EXPECT_FALSE(OpeningIsLegal(false, 5, bad, why));
  EXPECT_NE(why.find("2,3->4,3"), std::string::npos) << why;

  GameSetup setup;
  setup.rows = 5;
  for (const char* m : {"2,3->3,3", "4,2->3,2"})
    ASSERT_TRUE(ParseRecordedMove(m, setup.opening.moves.emplace_back()));
  ASSERT_TRUE(OpeningIsLegal(false, 5, setup.opening, why)) << why;
  // The players take over after the opening: White's script starts there.
  ScriptedPlayer white({"3,3->4,4"});  // the pawn takes
  ScriptedPlayer black({});
  const GameResult r = PlayMatchGame(setup, white, black);
  EXPECT_EQ(r.reason, EndReason::kForfeit);
  EXPECT_EQ(r.winner, WHITE);
  EXPECT_EQ(r.plies, 3);
  EXPECT_NE(r.block.find("1. 2,3->3,3 4,2->3,2\r\n2. 3,3->4,4\r\n"), std::string::npos) << r.block;
  EXPECT_NE(r.block.find("START RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1"), std::string::npos)
      << r.block;
}

}  // namespace
