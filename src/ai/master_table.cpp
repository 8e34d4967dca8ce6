/*
 * A fixed-size hash table of search results, each packed into one 64-bit word beside a check word
 * that holds key XOR data. The low key bits pick a bucket, and probing and storing scan its
 * entries. All accesses are relaxed atomics without a lock, so the check word is what exposes
 * mismatched halves. Resize must run before Probe or Store, which index the bucket array directly.
 */
#include "ai/master_table.h"

#include <cstring>

namespace master {

namespace {

// move 16 | score 16 | eval 16 | depth 8 | bound 2 | generation 6
constexpr int kDepthOffset = 8;  // the quiescence search stores depths down to -kDepthOffset + 1

// Going through unsigned 16-bit types stops a negative score or eval from sign-extending over
// higher fields. The lowest depth, -7, is stored as 1, so a packed word is never 0 and 0 can mark
// an empty entry.
std::uint64_t Pack(Move move, int score, int eval, int depth, Bound bound, std::uint8_t generation) {
  return static_cast<std::uint64_t>(move) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) << 16 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(eval)) << 32 |
         static_cast<std::uint64_t>(static_cast<std::uint8_t>(depth + kDepthOffset)) << 48 |
         static_cast<std::uint64_t>(bound) << 56 | static_cast<std::uint64_t>(generation) << 58;
}
Move MoveOf(std::uint64_t d) { return static_cast<Move>(d & 0xffff); }
int DepthOf(std::uint64_t d) { return static_cast<int>((d >> 48) & 0xff) - kDepthOffset; }
Bound BoundOf(std::uint64_t d) { return static_cast<Bound>((d >> 56) & 3); }
std::uint8_t GenerationOf(std::uint64_t d) { return static_cast<std::uint8_t>(d >> 58); }

}  // namespace

void Table::Resize(std::size_t bytes) {
  std::size_t buckets = 1;
  while (buckets * 2 * sizeof(Bucket) <= bytes) buckets *= 2;
  buckets_.reset(new Bucket[buckets]);
  mask_ = buckets - 1;
  Clear();
}

void Table::Clear() {
  for (std::size_t i = 0; i <= mask_ && buckets_ != nullptr; ++i) {
    for (Entry& e : buckets_[i].e) {
      e.check.store(0, std::memory_order_relaxed);
      e.data.store(0, std::memory_order_relaxed);
    }
  }
  generation_ = 0;
}

bool Table::Probe(std::uint64_t key, TableHit& hit) const {
  const Bucket& b = buckets_[key & mask_];
  for (const Entry& e : b.e) {
    const std::uint64_t d = e.data.load(std::memory_order_relaxed);
    // If another thread has written only one of the two words, the XOR does not give the key and
    // the entry is skipped. The zero test stops an empty entry from matching key 0.
    if ((e.check.load(std::memory_order_relaxed) ^ d) != key || d == 0) continue;
    hit.move = MoveOf(d);
    hit.score = static_cast<std::int16_t>((d >> 16) & 0xffff);
    hit.eval = static_cast<std::int16_t>((d >> 32) & 0xffff);
    hit.depth = DepthOf(d);
    hit.bound = BoundOf(d);
    return true;
  }
  return false;
}

void Table::Store(std::uint64_t key, Move move, int score, int eval, int depth, Bound bound) {
  Bucket& b = buckets_[key & mask_];
  Entry* victim = nullptr;
  int worst = 1 << 30;
  for (Entry& e : b.e) {
    const std::uint64_t d = e.data.load(std::memory_order_relaxed);
    const std::uint64_t c = e.check.load(std::memory_order_relaxed);
    if ((c ^ d) == key && d != 0) {
      // The same position: a shallower result does not replace a deeper one
      // of this search, unless it is exact; a result without a move keeps the move known.
      if (bound != kExact && depth + 3 < DepthOf(d) && GenerationOf(d) == generation_) return;
      if (move == kNoMove) move = MoveOf(d);
      victim = &e;
      break;
    }
    // The age wraps modulo 64: generation 2 against 62 gives 4, so depth 20 is worth 20 - 32 = -12
    // and is evicted before a current depth 0. Empty entries rank below every real one.
    const int age = (generation_ - GenerationOf(d)) & 63;
    const int worth = d == 0 ? -(1 << 20) : DepthOf(d) - 8 * age;
    if (worth < worst) {
      worst = worth;
      victim = &e;
    }
  }
  const std::uint64_t data = Pack(move, score, eval, depth, bound, generation_);
  victim->data.store(data, std::memory_order_relaxed);
  victim->check.store(key ^ data, std::memory_order_relaxed);
}

int Table::Permille() const {
  int n = 0;
  for (std::size_t i = 0; i < 250 && i <= mask_; ++i)
    for (const Entry& e : buckets_[i].e) {
      const std::uint64_t d = e.data.load(std::memory_order_relaxed);
      if (d != 0 && GenerationOf(d) == generation_) ++n;
    }
  return n;
}

}  // namespace master
