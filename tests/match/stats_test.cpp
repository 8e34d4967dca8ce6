// The score and Elo arithmetic of the match's summary, against figures
// worked out by hand.
#include "stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<double> Games(int wins, int draws, int losses) {
  std::vector<double> s;
  s.insert(s.end(), static_cast<std::size_t>(wins), 1.0);
  s.insert(s.end(), static_cast<std::size_t>(draws), 0.5);
  s.insert(s.end(), static_cast<std::size_t>(losses), 0.0);
  return s;
}

TEST(EloTest, OfAScore) {
  EXPECT_NEAR(EloOfScore(0.5), 0, 1e-9);
  EXPECT_NEAR(EloOfScore(0.75), 190.85, 0.01);
  EXPECT_NEAR(EloOfScore(0.25), -190.85, 0.01);
  EXPECT_NEAR(EloOfScore(0.9), 381.70, 0.01);
  EXPECT_TRUE(std::isinf(EloOfScore(0)) && EloOfScore(0) < 0);
  EXPECT_TRUE(std::isinf(EloOfScore(1)) && EloOfScore(1) > 0);
}

TEST(EloTest, IntervalsOverGamesAndPairs) {
  struct Case {
    const char* name;
    std::vector<double> scores;
    bool pairs;
    double elo, low, high;
  };
  const std::vector<Case> cases = {
      // p = 2/3, per-game variance 2/9: 1.96 x sqrt(2/9/30) either side.
      {"20 won, 10 lost", Games(20, 0, 10), false, 120.41, -1.40, 282.13},
      {"12 won, 6 drawn, 12 lost", Games(12, 6, 12), false, 0, -115.25, 115.25},
      // Eight pairs: 2, 2, 1, 1, 0, 2, 1, 1 (halves of a pair's 2 points).
      {"pairs", {2, 2, 1, 1, 0, 2, 1, 1}, true, 88.74, -73.46, 307.08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EloEstimate e = c.pairs ? EstimateEloOfPairs(c.scores) : EstimateElo(c.scores);
    EXPECT_FALSE(e.bounded);
    EXPECT_NEAR(e.elo, c.elo, 0.01);
    EXPECT_NEAR(e.low, c.low, 0.01);
    EXPECT_NEAR(e.high, c.high, 0.01);
  }
}

TEST(EloTest, AllOneWayGivesOnlyABound) {
  // Ten lost: the score is below 1 - 0.05^(1/10) = 0.2589 with 95%.
  const EloEstimate lost = EstimateElo(Games(0, 0, 10));
  EXPECT_TRUE(lost.bounded);
  EXPECT_NEAR(lost.high, -182.73, 0.01);
  EXPECT_TRUE(std::isinf(lost.low));
  EXPECT_EQ(EloText(lost), "below -182.7 (95% bound, 10 games)");
  const EloEstimate won = EstimateElo(Games(10, 0, 0));
  EXPECT_TRUE(won.bounded);
  EXPECT_NEAR(won.low, 182.73, 0.01);
  EXPECT_EQ(EloText(won), "above +182.7 (95% bound, 10 games)");
}

TEST(EloTest, NoSpreadGivesNoInterval) {
  // Every game drawn, or every pair split: nothing to reckon an error from.
  const EloEstimate drawn = EstimateElo(Games(0, 6, 0));
  EXPECT_TRUE(drawn.alike);
  EXPECT_EQ(EloText(drawn), "+0.0, no interval: every one alike (6 games)");
  const EloEstimate split = EstimateEloOfPairs({1, 1, 1});
  EXPECT_TRUE(split.alike);
  EXPECT_EQ(EloText(split), "+0.0, no interval: every one alike (3 pairs)");
  EXPECT_FALSE(EstimateEloOfPairs({1, 1, 2}).alike);
}

TEST(EloTest, IntervalPastEveryDifferenceIsInfinite) {
  // One win and one loss: the interval's ends pass 0 and 1.
  const EloEstimate e = EstimateElo(Games(1, 0, 1));
  EXPECT_EQ(EloText(e), "+0.0, 95% interval -inf .. +inf (2 games)");
}

}  // namespace
