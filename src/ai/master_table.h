// The master search's transposition table: what was learnt of a position
// (its best move, a bound on its value, the depth that bound holds for, the
// static evaluation), shared by every thread of a search and kept from one
// search to the next. Four entries to a cache line; an entry is two words,
// the key stored exclusive-or the data, so that a torn write (two threads on
// one entry) reads as a miss rather than as another position's data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ai/master_board.h"

namespace master {

enum Bound : std::uint8_t { kNoBound = 0, kUpper = 1, kLower = 2, kExact = 3 };

struct TableHit {
  Move move = kNoMove;
  int score = 0;
  int eval = 0;
  int depth = 0;
  Bound bound = kNoBound;
};

class Table {
 public:
  // Sizes the table to the largest power of two of entries within `bytes`, emptied.
  void Resize(std::size_t bytes);
  void Clear();
  // A new search: older entries give way first.
  void Age() { generation_ = static_cast<std::uint8_t>((generation_ + 1) & 63); }
  bool Probe(std::uint64_t key, TableHit& hit) const;
  void Store(std::uint64_t key, Move move, int score, int eval, int depth, Bound bound);
  void Prefetch(std::uint64_t key) const { __builtin_prefetch(&buckets_[key & mask_]); }
  bool Empty() const { return buckets_ == nullptr; }
  // Entries of this search among the first thousand, per thousand.
  int Permille() const;

 private:
  struct Entry {
    std::atomic<std::uint64_t> check;  // key ^ data
    std::atomic<std::uint64_t> data;
  };
  struct alignas(64) Bucket {
    Entry e[4];
  };
  std::unique_ptr<Bucket[]> buckets_;
  std::size_t mask_ = 0;
  std::uint8_t generation_ = 0;
};

}  // namespace master
