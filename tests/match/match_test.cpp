// The match around the games: its schedule, the results handed back by the
// game processes, the summary's accounting, the openings files.
#include "match.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "openings.h"
#include "state/state.h"

namespace {

// The rest of the line that starts (after blanks) with `head`, blanks after
// the head dropped.
std::string LineWith(const std::string& text, const std::string& head) {
  // Scans line by line and returns at the first match. A line shorter than the head simply
  // compares unequal, and a line holding only the head gives an empty string.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, head.size(), head) != 0) continue;
    const std::size_t rest = line.find_first_not_of(' ', at + head.size());
    return rest == std::string::npos ? "" : line.substr(rest);
  }
  // No match gives a text that names the head, so a failed comparison shows which line was absent
  // instead of an empty string.
  return "(no line " + head + ")";
}

// The match shared by the schedule and summary tests: two openings of two moves each, so one round
// with both colours is four games. The levels differ so that the summary's heading tells the
// players apart. The parse is checked with EXPECT because gtest's ASSERT macros need a function
// returning void.
MatchConfig TwoOpenings() {
  MatchConfig c;
  c.first.level = 3;
  c.second.level = 5;
  std::string why;
  EXPECT_TRUE(ParseOpenings("2,3->3,3 4,2->3,2\n2,2->3,2 4,4->3,4\n", c.openings, why)) << why;
  c.openingsSource = "test";
  c.jobs = 2;
  return c;
}

TEST(MatchTest, ScheduleTakesBothColoursOfEachOpening) {
  MatchConfig c = TwoOpenings();
  // Two openings in two colours fill four games, so the fifth is opening 0 again with the first
  // player White.
  c.games = 5;  // round the set again
  c.seed = 40;
  const std::vector<ScheduledGame> games = ScheduleMatch(c);
  ASSERT_EQ(games.size(), 5u);
  const int opening[] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(games[i].number, i + 1);
    EXPECT_EQ(games[i].opening, opening[i]);
    EXPECT_EQ(games[i].firstIsWhite, i % 2 == 0);
    // The seed moves on with each game, 40 to 44 here, so the two games of a pair do not share
    // one.
    EXPECT_EQ(games[i].setup.searchSeed, 40u + static_cast<unsigned>(i));
    EXPECT_EQ(games[i].setup.gameNumber, i + 1);
  }
  // Zero games asks for the whole set once: 2 openings x 2 colours = 4.
  c.games = 0;
  EXPECT_EQ(ScheduleMatch(c).size(), 4u);
}

TEST(MatchTest, ResultsCrossThePipeWhole) {
  GameResult r;
  r.winner = BLACK;
  r.reason = EndReason::kForfeit;
  // The line break in the detail comes back as a blank, while the block keeps its own line ends
  // byte for byte.
  r.detail = "fairy-stockfish answered \"bestmove\nx\"";
  r.plies = 41;
  r.block = "DATE 2026-01-02 03:04:05\r\nRESULT BLACK WINS\r\n\r\n";
  GameResult back;
  ASSERT_TRUE(DecodeResult(EncodeResult(r), back));
  EXPECT_EQ(back.winner, BLACK);
  EXPECT_EQ(back.reason, EndReason::kForfeit);
  EXPECT_EQ(back.detail, "fairy-stockfish answered \"bestmove x\"");
  EXPECT_EQ(back.plies, 41);
  EXPECT_EQ(back.block, r.block);
  // Refused are empty text, an outcome with nothing after it, a first number of 3, an error
  // report, a second number of 99, and a block with no content.
  for (const char* broken : {"", "OUTCOME 1 0 3\n", "OUTCOME 3 0 3\nDETAIL \nBLOCK\nx", "ERROR died\n",
                             "OUTCOME 1 99 3\nDETAIL \nBLOCK\nx", "OUTCOME 1 0 3\nDETAIL \nBLOCK\n"})
    EXPECT_FALSE(DecodeResult(broken, back)) << broken;
}

TEST(MatchTest, SummaryScoresTheFirstPlayerByColourAndOpening) {
  const MatchConfig c = TwoOpenings();
  const std::vector<ScheduledGame> games = ScheduleMatch(c);
  // Game 1: first White wins; 2: first Black, White wins; 3: first White,
  // draw; 4: first Black wins.
  std::vector<GameResult> results(4);
  results[0].winner = WHITE;
  results[0].reason = EndReason::kNoLegalMove;
  results[1].winner = WHITE;
  results[1].reason = EndReason::kNoLegalMove;
  results[2].winner = 0;
  results[2].reason = EndReason::kDrawAgreed;
  results[3].winner = BLACK;
  results[3].reason = EndReason::kForfeit;
  // The first player's points are 1, 0, 0.5 and 1, so 2.5 of 4. Games 1 and 3 give the White line,
  // 2 and 4 the Black line; games 1 and 2 give opening 1, 3 and 4 opening 2.
  const std::string s = MatchSummary(c, games, results, {true, true, true, true});
  EXPECT_NE(s.find("level 3 against level 5, zorp 5 x 5: 4 of 4 games, 2 openings (test)"), std::string::npos)
      << s;
  EXPECT_NE(s.find("score     2.5 of 4: +2 =1 -1 (62.5%)"), std::string::npos) << s;
  EXPECT_NE(s.find("as white  1.5 of 2: +1 =1 -0"), std::string::npos) << s;
  EXPECT_NE(s.find("as black  1 of 2: +1 =0 -1"), std::string::npos) << s;
  EXPECT_NE(s.find("ends      no legal move 2, draw agreed 1, forfeit 1"), std::string::npos) << s;
  EXPECT_EQ(LineWith(s, "opening  1  2,3->3,3 4,2->3,2"), "1 of 2: +1 =0 -1") << s;
  EXPECT_EQ(LineWith(s, "opening  2  2,2->3,2 4,4->3,4"), "1.5 of 2: +1 =1 -0") << s;
  EXPECT_NE(s.find("(4 games)"), std::string::npos) << s;
  EXPECT_NE(s.find("(2 pairs)"), std::string::npos) << s;

  // A game not played counts nowhere, and breaks its pair.
  const std::string part = MatchSummary(c, games, results, {true, false, true, true});
  EXPECT_NE(part.find("3 of 4 games"), std::string::npos) << part;
  // Game 2 was a loss, so leaving it out keeps the 2.5 points and lowers only the total. Its
  // result is still in the vector: the flags decide what counts.
  EXPECT_NE(part.find("score     2.5 of 3"), std::string::npos) << part;
  EXPECT_NE(part.find("(1 pair)"), std::string::npos) << part;
}

TEST(OpeningsTest, FileLines) {
  std::vector<Opening> o;
  std::string why;
  ASSERT_TRUE(ParseOpenings("# a set\n\n2,3->3,3 4,2->3,2   # +19\nseed 7\nseed 9 2,5->3,5\n  \n", o, why))
      << why;
  // The comment line, the empty line and the line of blanks yield no opening.
  ASSERT_EQ(o.size(), 3u);
  // A line that names no seed gets set-up seed 1.
  EXPECT_EQ(o[0].setupSeed, 1u);
  EXPECT_EQ(o[0].moves.size(), 2u);
  EXPECT_EQ(o[0].text, "2,3->3,3 4,2->3,2");
  EXPECT_EQ(o[1].setupSeed, 7u);
  EXPECT_TRUE(o[1].moves.empty());
  EXPECT_EQ(o[1].text, "seed 7");
  EXPECT_EQ(o[2].setupSeed, 9u);
  EXPECT_EQ(o[2].text, "seed 9 2,5->3,5");

  // Each bad line follows a good one, so the message must carry the number of the failing line,
  // not just of the first.
  for (const char* bad : {"2,3-3,3", "2,3->3,3 seed 4", "seed", "seed -1", "seed 4 seed 5", "2,3->3,3=x"}) {
    EXPECT_FALSE(ParseOpenings(std::string("2,3->3,3\n") + bad + "\n", o, why)) << bad;
    EXPECT_EQ(why.compare(0, 7, "line 2:"), 0) << why;
  }
}

// The committed sets: every opening legal from its start, none twice.
TEST(OpeningsTest, CommittedSetsArePlayable) {
  for (bool zorper : {false, true}) {
    for (int rows : {5, 6}) {
      const std::string path = std::string(VELKRIS_OPENINGS_DIR) + "/" + DefaultOpeningsName(zorper, rows);
      SCOPED_TRACE(path);
      std::ifstream in(path);
      ASSERT_TRUE(in) << "missing";
      std::stringstream text;
      text << in.rdbuf();
      std::vector<Opening> openings;
      std::string why;
      ASSERT_TRUE(ParseOpenings(text.str(), openings, why)) << why;
      // An empty set would pass the loop below without a single check.
      EXPECT_FALSE(openings.empty());
      std::set<std::string> seen;
      for (const Opening& o : openings) {
        EXPECT_TRUE(OpeningIsLegal(zorper, rows, o, why)) << o.text << ": " << why;
        // Duplicates are found by text, so two move orders leading to the same position count as
        // different openings.
        EXPECT_TRUE(seen.insert(o.text).second) << o.text << " twice";
        EXPECT_EQ(o.moves.empty(), zorper) << o.text << ": zorp sets are moves, zorper sets seeds";
      }
    }
  }
}

}  // namespace
