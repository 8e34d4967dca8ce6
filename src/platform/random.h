// The one program-wide random generator, seeded once from the time of day.
#pragma once

#include <cstdint>

namespace plat {
void SeedRandom(std::uint64_t seed);
void SeedRandomFromClock();

// Where the generator stands, to come back to: a look ahead (the hint) then
// leaves every later draw of the game as it would have been.
struct RandomState {
  std::uint64_t s[4];
};
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);

namespace detail {
// xoshiro256**: small, fast, and its sequence is fixed for a given seed on
// every platform, so seeded tests repeat exactly. Here rather than in one
// file, since the search draws a coin for every move it compares.
inline std::uint64_t randomState[4] = {1, 2, 3, 4};

inline std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

inline std::uint64_t NextRandom() {
  std::uint64_t* s = randomState;
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}
}  // namespace detail

// Uniform in [0, 1).
inline double Rnd() { return static_cast<double>(detail::NextRandom() >> 11) * 0x1.0p-53; }
}  // namespace plat

// A uniformly drawn whole number 1..n (n >= 1).
int Random(int n);
