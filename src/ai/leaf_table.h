// The leaf table: a transposition table of leaf outcomes. Different move
// orders reach the same leaf, and a leaf's outcome (its score and both
// sides' move counts) depends on nothing but its board, both blocs'
// on-board entries in order and the side to move, since the settings stay
// fixed through a search and the evaluation reads nothing else (see
// evaluate.h). So each leaf scored is kept, exactly, in one cache line, and
// a leaf met again is taken from here instead of being scored again.
// Sets of two ways, found by the board's Zobrist hash, replaced as
// two_way_table.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ai/two_way_table.h"
#include "rules/bits.h"
#include "rules/board.h"

// What the table knows a leaf by.
struct LeafKey {
  std::int8_t code[bits::kSquares];  // squares 0..29
  std::int8_t order[2][kBlocSize];   // on-board bloc squares in order; zero past the count
  std::int8_t count[2];
  std::int8_t toMove;
  std::uint8_t check[3];  // bits of the board's hash: most other leaves differ here already
};
static_assert(sizeof(LeafKey) == 56 && std::has_unique_object_representations_v<LeafKey>);

struct alignas(64) LeafEntry {
  static constexpr int kStampWord = 7;
  LeafKey key;
  std::uint32_t stamp;  // the search that stored it (0: empty), and its writes
  std::int16_t score;
  std::uint8_t moves;  // both counts are at most 100
  std::uint8_t replies;
};
static_assert(sizeof(LeafEntry) == 64);

// A leaf's outcome: its score for the side to move there, and the move
// counts of that side and of the other.
struct LeafOutcome {
  std::int16_t score;
  std::uint8_t moves;
  std::uint8_t replies;
};

// Larger tables keep more leaves, but a look-up then misses the caches more
// often: at level 9, 32 MB in large pages found half again as many leaves as
// 4 MB, in fewer cycles; 64 MB and more were slower again. Up to level 8
// (some 3 million leaves from a middle game) 4 MB served better than more.
// Searches on several threads meet many more positions at once: from level 8
// on they use all 64 MB (a ZORPER 6 x 5 middle game at level 8 on 15 threads
// took a tenth less work than with 32 MB, a third less than with 4 MB).
class LeafTable {
 public:
  static constexpr std::size_t kEntries = std::size_t{1} << 20;

  void StartSearch(int depth, bool threads) {
    table_.StartSearch(threads && depth >= 8 ? kEntries : depth >= 9 ? kEntries / 2 : kEntries / 16);
  }

  // The set of a leaf whose board hashes to h, and the key's hash bits.
  std::size_t SetOf(std::uint64_t h) const { return table_.SetOf(h >> 17); }
  static void SetCheck(LeafKey& k, std::uint64_t h) {
    for (int i = 0; i < 3; ++i) k.check[i] = static_cast<std::uint8_t>(h >> (40 + 8 * i));
  }
  void Prefetch(std::size_t set) const { table_.Prefetch(set); }

  // The outcome kept for this key (whose check bits are set), if any.
  [[gnu::always_inline]] bool Find(std::size_t set, const LeafKey& key, LeafOutcome& out) {
    LeafEntry e;
    if (!table_.Find(set, key, e)) return false;
    out = LeafOutcome{e.score, e.moves, e.replies};
    return true;
  }

  void Store(std::size_t set, const LeafKey& key, const LeafOutcome& outcome) {
    LeafEntry e;  // its key is written from `key`
    e.stamp = 0;
    e.score = outcome.score;
    e.moves = outcome.moves;
    e.replies = outcome.replies;
    table_.Store(set, key, e);
  }

 private:
  TwoWayTable<LeafEntry, kEntries> table_;
};

// The one leaf table of the program (64 MB, untouched until a search uses it).
extern LeafTable leafTable;
