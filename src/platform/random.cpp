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

// Skipping ahead. The state's step is a linear map T on 256 bits, so n steps
// are r(T) for the polynomial r = x^n modulo T's characteristic polynomial P;
// r(T) is applied to a state by 256 steps, adding up those at r's bits.
// P is found from the bits of one state word by Berlekamp-Massey, and x^(2^k)
// mod P is kept for every k: n steps are then one such jump per bit of n.
// All of it is worked out when the program is compiled.
struct Poly {
  std::uint64_t w[9] = {};  // bits 0..575: a square before it is reduced
  constexpr bool Bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  constexpr void Flip(int i) { w[i / 64] ^= std::uint64_t{1} << (i % 64); }
};

constexpr int kStateBits = 256;

// P, monic of degree 256.
constexpr Poly CharacteristicPolynomial() {
  constexpr int kBits = 2 * kStateBits;
  bool seq[kBits] = {};
  std::uint64_t s[4] = {1, 2, 3, 4};
  for (bool& b : seq) {
    b = s[0] & 1;
    detail::StepState(s);
  }
  // The shortest recurrence seq[n] = sum of c[i] seq[n - i], i = 1..len.
  Poly c, b;
  c.Flip(0);
  b.Flip(0);
  int len = 0;
  int m = 1;
  for (int n = 0; n < kBits; ++n) {
    bool d = seq[n];
    for (int i = 1; i <= len; ++i) d ^= c.Bit(i) && seq[n - i];
    if (!d) {
      ++m;
      continue;
    }
    const Poly t = c;
    for (int i = 0; i + m <= kStateBits; ++i)
      if (b.Bit(i)) c.Flip(i + m);
    if (2 * len <= n) {
      len = n + 1 - len;
      b = t;
      m = 1;
    } else {
      ++m;
    }
  }
  // Its reversal annihilates T.
  Poly p;
  for (int i = 0; i <= len; ++i)
    if (c.Bit(i)) p.Flip(len - i);
  return p;
}

// a * a mod P, where a has degree below 256.
constexpr Poly SquareMod(const Poly& a, const Poly& p) {
  Poly sq;
  for (int i = 0; i < kStateBits; ++i)
    if (a.Bit(i)) sq.Flip(2 * i);
  for (int d = 2 * kStateBits - 2; d >= kStateBits; --d) {
    if (!sq.Bit(d)) continue;
    // sq += P * x^(d - 256), word by word.
    const int words = (d - kStateBits) / 64;
    const int bits = (d - kStateBits) % 64;
    for (int i = 0; i < 5; ++i) {
      sq.w[i + words] ^= p.w[i] << bits;
      if (bits > 0) sq.w[i + words + 1] ^= p.w[i] >> (64 - bits);
    }
  }
  return sq;
}

struct Jumps {
  std::uint64_t bits[64][4];  // x^(2^k) mod P
};

constexpr Jumps MakeJumps() {
  const Poly p = CharacteristicPolynomial();
  Jumps j{};
  Poly x;
  x.Flip(1);
  for (auto& jump : j.bits) {
    for (int i = 0; i < 4; ++i) jump[i] = x.w[i];
    x = SquareMod(x, p);
  }
  return j;
}

constinit const Jumps kJumps = MakeJumps();

// The state moved on by the jump r: the sum of T^i(state) over r's bits i.
void Jump(const std::uint64_t* r, std::uint64_t* state) {
  std::uint64_t sum[4] = {0, 0, 0, 0};
  for (int i = 0; i < kStateBits; ++i) {
    if ((r[i / 64] >> (i % 64)) & 1)
      for (int k = 0; k < 4; ++k) sum[k] ^= state[k];
    detail::StepState(state);
  }
  for (int k = 0; k < 4; ++k) state[k] = sum[k];
}
}  // namespace

void SeedRandom(std::uint64_t seed) {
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

void SkipRandom(std::uint64_t draws) {
  std::uint64_t* s = detail::randomState;
  // A few hundred steps cost less than one jump.
  if (draws < 2 * kStateBits) {
    for (std::uint64_t i = 0; i < draws; ++i) detail::StepState(s);
    return;
  }
  for (int k = 0; k < 64; ++k)
    if ((draws >> k) & 1) Jump(kJumps.bits[k], s);
}

}  // namespace plat

int Random(int n) {
  if (n < 1) return 1;
  const int r = static_cast<int>(std::floor(plat::Rnd() * n)) + 1;
  return r > n ? n : r;
}
