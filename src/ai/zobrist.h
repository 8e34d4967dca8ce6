// Board hashing with Zobrist keys: a fixed random number for each square and
// piece code, and a board's hash the exclusive or of its squares' numbers.
// A move changes a few squares, so the hash after it follows from the one
// before with a few terms (MovedHash), early enough to fetch a table's set
// before the position is reached. The leaf table and the stored child values
// find their sets by it; their keys are still compared whole, so two boards
// with one hash only cost a miss.
#pragma once

#include <cstdint>

#include "rules/bits.h"

struct ZobristKeys {
  std::uint64_t n[bits::kSquares][2 * kKindCount + 1];  // [square][code + kKindCount]
};

constexpr ZobristKeys MakeZobristKeys() {
  ZobristKeys z{};
  std::uint64_t x = 0;
  for (auto& sq : z.n) {
    for (auto& c : sq) {
      // splitmix64
      std::uint64_t r = (x += 0x9e3779b97f4a7c15ull);
      r = (r ^ (r >> 30)) * 0xbf58476d1ce4e5b9ull;
      r = (r ^ (r >> 27)) * 0x94d049bb133111ebull;
      c = r ^ (r >> 31);
    }
  }
  return z;
}
inline constexpr ZobristKeys kZobristKeys = MakeZobristKeys();

inline std::uint64_t ZobristKey(int sq, int code) { return kZobristKeys.n[sq][code + kKindCount]; }

// Only codes of the piece-kind table have keys: a board with another code
// (p.bad) has no hash, and a move that writes one (WritesTableCodes false)
// leads to none.
inline std::uint64_t BoardHash(const bits::Pos& p) {
  std::uint64_t h = 0;
  for (int sq = 0; sq < bits::kSquares; ++sq) h ^= ZobristKey(sq, p.code[sq]);
  return h;
}

inline bool WritesTableCodes(const bits::MoveEffect& e) {
  for (int i = 0; i < e.count; ++i)
    if (e.code[i] < -kKindCount || e.code[i] > kKindCount) return false;
  return true;
}

// The hash of `before` (whose hash is boardHash) once the move with effect e
// is played on it.
inline std::uint64_t MovedHash(const bits::Pos& before, std::uint64_t boardHash, const bits::MoveEffect& e) {
  std::uint64_t h = boardHash;
  for (int i = 0; i < e.count; ++i)
    h ^= ZobristKey(e.sq[i], before.code[e.sq[i]]) ^ ZobristKey(e.sq[i], e.code[i]);
  return h;
}
