// What the leaf table and the stored child values have in common: a fixed
// array of sets of two entries, found by a board's Zobrist hash, with exact
// keys compared whole. An entry belongs to one search (its `search` number);
// starting the next one forgets them all at once.
//
// Replacement: each set keeps, in a byte array of its own, which of its two
// ways the next newcomer takes. A hit makes the other way the next to go, and
// so does a newcomer, so a set always keeps the entry used last: two
// positions whose hashes meet do not keep pushing each other out, and an
// entry met once long ago gives way to a fresh one. The byte is fetched with
// the set, since the look-ups land all over the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Keys are compared whole, eight bytes at a time (they have no padding).
template <class Key>
bool SameKey(const Key& a, const Key& b) {
  static_assert(sizeof(Key) % 8 == 0);
  constexpr int kWords = sizeof(Key) / 8;
  std::uint64_t x[kWords];
  std::uint64_t y[kWords];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  std::uint64_t d = 0;
  for (int j = 0; j < kWords; ++j) d |= x[j] ^ y[j];
  return d == 0;
}

// Entry has a `key` and a std::uint32_t `search` (0: empty).
template <class Entry, std::size_t kEntries>
class TwoWayTable {
 public:
  static_assert(kEntries >= 4 && (kEntries & (kEntries - 1)) == 0);

  // The first entry of the set for a hash's chosen bits (`bits` may hold
  // more than the table uses).
  std::size_t SetOf(std::uint64_t bits) const { return static_cast<std::size_t>(bits) & setMask_; }

  void Prefetch(std::size_t set) const {
    const char* lines = reinterpret_cast<const char*>(&entry_[set]);
    for (std::size_t line = 0; line < 2 * sizeof(Entry); line += 64) __builtin_prefetch(lines + line);
    __builtin_prefetch(&nextWay_[set / 2]);
  }

  // The entry of this search in the set that `matches`, or null.
  template <class Matches>
  [[gnu::always_inline]] Entry* Find(std::size_t set, Matches matches) {
    for (std::size_t way = 0; way < 2; ++way) {
      Entry& e = entry_[set + way];
      if (e.search == search_ && matches(e)) {
        nextWay_[set / 2] = static_cast<std::uint8_t>(1 - way);
        return &e;
      }
    }
    return nullptr;
  }

  // The way of the set a newcomer takes, marked as this search's; the
  // caller fills the rest.
  Entry& Replace(std::size_t set) {
    std::uint8_t& way = nextWay_[set / 2];
    Entry& e = entry_[set + way];
    way = static_cast<std::uint8_t>(1 - way);
    e.search = search_;
    return e;
  }

  // Forgets every entry and uses the first `used` of them (a power of two,
  // at most kEntries) from now on: a search uses as much of the table as its
  // depth needs, so the pages of the rest are never touched.
  void StartSearch(std::size_t used) {
    setMask_ = used - 2;
    if (!largePagesAsked_) {
      largePagesAsked_ = true;
      AskLargePages();
    }
    if (++search_ == 0) {
      for (Entry& e : entry_) e.search = 0;
      search_ = 1;
    }
  }

 private:
  // In 4 KB pages nearly every look-up would also miss the address cache:
  // where the system offers large pages for the asking, they are asked for
  // before anything is written there.
  void AskLargePages() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(entry_);
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + sizeof entry_) & ~(kLarge - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
#endif
  }

  // For static storage only, which starts all zero: no initializer, so that
  // the table takes no room in the program file and no page of it is
  // touched before a search uses it.
  std::uint32_t search_;
  std::size_t setMask_;
  bool largePagesAsked_;
  std::uint8_t nextWay_[kEntries / 2];
  Entry entry_[kEntries];
};
