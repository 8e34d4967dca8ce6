#include "platform/random.h"

#include <cmath>

#include "platform/platform.h"

namespace plat {

namespace {
// xoshiro256**: small, fast, and its sequence is fixed for a given seed on
// every platform, so seeded tests repeat exactly.
std::uint64_t g_s[4] = {1, 2, 3, 4};

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t Next() {
  const std::uint64_t result = Rotl(g_s[1] * 5, 7) * 9;
  const std::uint64_t t = g_s[1] << 17;
  g_s[2] ^= g_s[0];
  g_s[3] ^= g_s[1];
  g_s[1] ^= g_s[2];
  g_s[0] ^= g_s[3];
  g_s[2] ^= t;
  g_s[3] = Rotl(g_s[3], 45);
  return result;
}

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

void SeedRandom(std::uint64_t seed) {
  for (auto& s : g_s) s = SplitMix(seed);
}

void SeedRandomFromClock() { SeedRandom(static_cast<std::uint64_t>(TimeOfDay() * 100.0)); }

double Rnd() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

}  // namespace plat

int Random(int n) {
  if (n < 1) return 1;
  const int r = static_cast<int>(std::floor(plat::Rnd() * n)) + 1;
  return r > n ? n : r;
}
