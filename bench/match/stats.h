// A match's score and what it says of the two players' strength.
#pragma once

#include <string>
#include <vector>

struct Tally {
  int wins = 0;
  int draws = 0;
  int losses = 0;
  // 1 a win, 0.5 a draw, 0 a loss.
  void Add(double score);
  int Games() const { return wins + draws + losses; }
  double Points() const { return wins + 0.5 * draws; }
};

// The Elo difference of a mean score p: 400 log10(p / (1 - p)).
double EloOfScore(double p);

// An Elo difference with its 95% interval. When every game went one way the
// difference has no estimate, only a bound: `bounded` is set and `low` (all
// won) or `high` (all lost) is the bound, the other infinite.
// When every game (or pair) scored the same, short of all won or all lost
// (every game drawn, every pair split), the sample has no spread to reckon
// an error from: `alike` is set and there is no interval.
struct EloEstimate {
  double elo = 0;
  double low = 0;
  double high = 0;
  bool bounded = false;
  bool alike = false;
  std::string method;  // how the error was reckoned
};

// From the games one by one (1, 0.5 or 0 each).
EloEstimate EstimateElo(const std::vector<double>& scores);
// From pairs of games, the same opening with the colours swapped (each pair
// 0 to 2 in halves): the two games of a pair are not independent.
EloEstimate EstimateEloOfPairs(const std::vector<double>& pairScores);
// "-34.9, 95% interval -152.0 .. +78.3 (15 pairs)"; "+inf" and "-inf" for
// an end past every finite difference.
std::string EloText(const EloEstimate& e);
