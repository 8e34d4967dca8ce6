/*
 * Seeds, saves and restores the shared state that Rnd advances, and scales its draws to whole
 * numbers.
 */
#include "platform/random.h"

#include <cmath>

#include "platform/platform.h"

namespace plat {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

void SeedRandom(std::uint64_t seed) {
  // SplitMix advances seed by reference, so the four words differ.
  for (auto& s : detail::randomState) s = SplitMix(seed);
}

void SeedRandomFromClock() { SeedRandom(static_cast<std::uint64_t>(TimeOfDay() * 100.0)); }

RandomState SaveRandom() {
  RandomState state{};
  for (int i = 0; i < 4; ++i) state.s[i] = detail::randomState[i];
  return state;
}

void RestoreRandom(const RandomState& state) {
  for (int i = 0; i < 4; ++i) detail::randomState[i] = state.s[i];
}

}  // namespace plat

int Random(int n) {
  // No draw is made here, so the sequence stays where it was.
  if (n < 1) return 1;
  // For n = 6, a draw of 0.5 gives floor(3.0) + 1 = 4.
  const int r = static_cast<int>(std::floor(plat::Rnd() * n)) + 1;
  return r > n ? n : r;
}
