// The one program-wide random generator, seeded once from the time of day.
#pragma once

#include <cstdint>

namespace plat {
void SeedRandom(std::uint64_t seed);
void SeedRandomFromClock();
double Rnd();  // uniform in [0, 1)
}  // namespace plat

// A uniformly drawn whole number 1..n (n >= 1).
int Random(int n);
