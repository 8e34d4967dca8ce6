#include "stats.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kZ95 = 1.959963984540054;  // two-sided 95% of the normal law
constexpr double kInf = std::numeric_limits<double>::infinity();

// The interval of a mean score with its standard error, in Elo.
EloEstimate FromMean(double p, double error, int units, const char* unitName) {
  EloEstimate e;
  e.method = std::to_string(units) + " " + unitName;
  if (units == 0) {
    e.low = -kInf;
    e.high = kInf;
    return e;
  }
  if (p <= 0 || p >= 1) {
    // No spread to measure: the one-sided 95% bound of a score that is
    // still 0 (or 1) after `units` independent trials, 1 - 0.05^(1/n).
    const double edge = 1 - std::pow(0.05, 1.0 / units);
    e.bounded = true;
    e.elo = p <= 0 ? -kInf : kInf;
    e.low = p <= 0 ? -kInf : EloOfScore(1 - edge);
    e.high = p <= 0 ? EloOfScore(edge) : kInf;
    return e;
  }
  e.elo = EloOfScore(p);
  if (error <= 0) {
    e.alike = true;
    e.low = e.high = e.elo;
    return e;
  }
  e.low = EloOfScore(p - kZ95 * error);
  e.high = EloOfScore(p + kZ95 * error);
  return e;
}

std::string Signed(double x) {
  if (std::isinf(x)) return x > 0 ? "+inf" : "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", x);
  return text;
}

}  // namespace

void Tally::Add(double score) {
  if (score > 0.75) {
    ++wins;
  } else if (score > 0.25) {
    ++draws;
  } else {
    ++losses;
  }
}

double EloOfScore(double p) {
  if (p <= 0) return -kInf;
  if (p >= 1) return kInf;
  return 400 * std::log10(p / (1 - p));
}

EloEstimate EstimateElo(const std::vector<double>& scores) {
  const int n = static_cast<int>(scores.size());
  double sum = 0;
  for (double s : scores) sum += s;
  const double p = n > 0 ? sum / n : 0.5;
  double spread = 0;
  for (double s : scores) spread += (s - p) * (s - p);
  const double error = n > 0 ? std::sqrt(spread / n / n) : 0;
  return FromMean(p, error, n, n == 1 ? "game" : "games");
}

EloEstimate EstimateEloOfPairs(const std::vector<double>& pairScores) {
  const int n = static_cast<int>(pairScores.size());
  double sum = 0;
  for (double s : pairScores) sum += s / 2;
  const double p = n > 0 ? sum / n : 0.5;
  double spread = 0;
  for (double s : pairScores) spread += (s / 2 - p) * (s / 2 - p);
  const double error = n > 0 ? std::sqrt(spread / n / n) : 0;
  return FromMean(p, error, n, n == 1 ? "pair" : "pairs");
}

std::string EloText(const EloEstimate& e) {
  if (e.bounded) {
    if (std::isinf(e.high)) return "above " + Signed(e.low) + " (95% bound, " + e.method + ")";
    return "below " + Signed(e.high) + " (95% bound, " + e.method + ")";
  }
  if (e.alike) return Signed(e.elo) + ", no interval: every one alike (" + e.method + ")";
  return Signed(e.elo) + ", 95% interval " + Signed(e.low) + " .. " + Signed(e.high) + " (" + e.method + ")";
}
