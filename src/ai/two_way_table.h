// What the leaf table and the stored child values have in common: a fixed
// array of sets of two entries, found by a board's Zobrist hash, with exact
// keys compared whole. An entry belongs to one search (the search number in
// its stamp); starting the next one forgets them all at once.
//
// Replacement: each set keeps, in a byte array of its own, which of its two
// ways the next newcomer takes. A hit makes the other way the next to go, and
// so does a newcomer, so a set always keeps the entry used last: two
// positions whose hashes meet do not keep pushing each other out, and an
// entry met once long ago gives way to a fresh one. The byte is fetched with
// the set, since the look-ups land all over the table.
//
// Every search thread reads and writes the same table, so an entry is never
// used in place: it is copied out whole and written back whole, under a
// sequence count in its stamp (a seqlock). A writer marks the stamp odd,
// writes the words, then makes it even again with the next count; a reader
// keeps its copy only when the stamp was even and the same before and after
// it read the words, so a copy is never part of one write and part of
// another. A writer that finds another one at work gives up: a lost entry
// only costs speed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// A word of the table read and written atomically where it lies, as
// std::atomic_ref does (which not every standard library offers yet), on the
// compiler's atomic operations.
template <class T>
class AtomicInPlace {
 public:
  explicit AtomicInPlace(T& word) : word_(&word) {}
  [[gnu::always_inline]] T load(std::memory_order order) const {
    return __atomic_load_n(word_, Model(order));
  }
  [[gnu::always_inline]] void store(T value, std::memory_order order) const {
    __atomic_store_n(word_, value, Model(order));
  }
  [[gnu::always_inline]] bool compare_exchange_strong(T& expected, T desired, std::memory_order order) const {
    return __atomic_compare_exchange_n(word_, &expected, desired, false, Model(order), FailureModel(order));
  }

 private:
  static constexpr int Model(std::memory_order order) {
    switch (order) {
      case std::memory_order_relaxed:
        return __ATOMIC_RELAXED;
      case std::memory_order_acquire:
        return __ATOMIC_ACQUIRE;
      case std::memory_order_release:
        return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel:
        return __ATOMIC_ACQ_REL;
      default:
        return __ATOMIC_SEQ_CST;
    }
  }
  // A failed exchange only reads: no release in it.
  static constexpr int FailureModel(std::memory_order order) {
    return order == std::memory_order_release   ? __ATOMIC_RELAXED
           : order == std::memory_order_acq_rel ? __ATOMIC_ACQUIRE
                                                : Model(order);
  }
  T* word_;
};

// The 32-bit stamp: the search number in the high half, the count of writes
// in the low half, odd while one is under way.
constexpr std::uint32_t StampOf(std::uint32_t search, std::uint32_t writes) {
  return search << 16 | (writes & 0xffff);
}

// Entry is trivially copyable, a whole number of eight-byte words: its `key`
// first, then a std::uint32_t `stamp` at the start of word
// Entry::kStampWord.
template <class Entry, std::size_t kEntries>
class TwoWayTable {
 public:
  static_assert(kEntries >= 4 && (kEntries & (kEntries - 1)) == 0);
  static_assert(std::is_trivially_copyable_v<Entry> && sizeof(Entry) % 8 == 0);
  static constexpr int kWords = sizeof(Entry) / 8;
  static constexpr int kStamp = Entry::kStampWord;
  static_assert(offsetof(Entry, stamp) == 8 * kStamp);
  // The key comes first, in whole words, and the stamp after it.
  using Key = decltype(Entry::key);
  static constexpr int kKeyWords = sizeof(Key) / 8;
  static_assert(offsetof(Entry, key) == 0 && sizeof(Key) % 8 == 0 && kStamp >= kKeyWords);

  // The first entry of the set for a hash's chosen bits (`bits` may hold
  // more than the table uses).
  std::size_t SetOf(std::uint64_t bits) const { return static_cast<std::size_t>(bits) & setMask_; }

  void Prefetch(std::size_t set) const {
    const char* lines = reinterpret_cast<const char*>(words_[set]);
    for (std::size_t line = 0; line < 2 * sizeof(Entry); line += 64) __builtin_prefetch(lines + line);
    __builtin_prefetch(&nextWay_[set / 2]);
  }

  // Copies the entry of this search whose key is `key` into `out`, all but
  // the key, which the caller has; false when the set holds none. `way`
  // tells where it was.
  [[gnu::always_inline]] bool Find(std::size_t set, const Key& key, Entry& out, int& way) {
    for (int w = 0; w < 2; ++w) {
      if (!Read(set + static_cast<std::size_t>(w), key, out)) continue;
      NextWay(set).store(static_cast<std::uint8_t>(1 - w), std::memory_order_relaxed);
      way = w;
      return true;
    }
    return false;
  }
  [[gnu::always_inline]] bool Find(std::size_t set, const Key& key, Entry& out) {
    int way = 0;
    return Find(set, key, out, way);
  }

  // The way of the set a newcomer takes; the other one goes next.
  int Replace(std::size_t set) {
    AtomicInPlace<std::uint8_t> next = NextWay(set);
    const int way = next.load(std::memory_order_relaxed) & 1;
    next.store(static_cast<std::uint8_t>(1 - way), std::memory_order_relaxed);
    return way;
  }

  // Writes `key` and the rest of `e` (its key and stamp aside) into way
  // `way` of the set, as this search's, unless another thread is writing
  // there.
  void Store(std::size_t set, int way, const Key& key, const Entry& e) {
    std::uint64_t* words = words_[set + static_cast<std::size_t>(way)];
    const auto* in = reinterpret_cast<const unsigned char*>(&e);
    const auto* keyIn = reinterpret_cast<const unsigned char*>(&key);
    AtomicInPlace<std::uint64_t> head(words[kStamp]);
    std::uint64_t old = head.load(std::memory_order_relaxed);
    const std::uint32_t writes = static_cast<std::uint32_t>(old) & 0xffff;
    if (writes & 1) return;
    const std::uint64_t busy = (old & ~std::uint64_t{0xffffffff}) | StampOf(search_, writes + 1);
    if (!head.compare_exchange_strong(old, busy, std::memory_order_relaxed)) return;
    std::atomic_thread_fence(std::memory_order_release);
    Unrolled<kWords>([&](int j) {
      if (j == kStamp) return;
      std::uint64_t w;
      std::memcpy(&w, j < kKeyWords ? keyIn + 8 * j : in + 8 * j, 8);
      AtomicInPlace<std::uint64_t>(words[j]).store(w, std::memory_order_relaxed);
    });
    std::uint64_t w;
    std::memcpy(&w, in + 8 * kStamp, 8);
    head.store((w & ~std::uint64_t{0xffffffff}) | StampOf(search_, writes + 2), std::memory_order_release);
  }
  void Store(std::size_t set, int way, const Entry& e) { Store(set, way, e.key, e); }
  // Into the way a newcomer takes.
  void Store(std::size_t set, const Key& key, const Entry& e) { Store(set, Replace(set), key, e); }

  // Forgets every entry and uses the first `used` of them (a power of two,
  // at most kEntries) from now on: a search uses as much of the table as its
  // depth needs, so the pages of the rest are never touched. No other thread
  // may use the table meanwhile.
  void StartSearch(std::size_t used) {
    setMask_ = used - 2;
    if (used > touched_) touched_ = used;
    if (!largePagesAsked_) {
      largePagesAsked_ = true;
      AskLargePages();
    }
    if (++search_ > 0xffff) {
      // The numbers start again: no stamp of the old ones may match.
      for (std::size_t i = 0; i < touched_; ++i) words_[i][kStamp] = 0;
      search_ = 1;
    }
  }

 private:
  // The entry at `at` (but its key) when it is this search's, holds the key
  // `want` and is read whole from one write. The key's last word, which holds its hash
  // bits, is compared first: most other keys differ there.
  [[gnu::always_inline]] bool Read(std::size_t at, const Key& want, Entry& out) {
    std::uint64_t* words = words_[at];
    const auto* key = reinterpret_cast<const unsigned char*>(&want);
    AtomicInPlace<std::uint64_t> head(words[kStamp]);
    const std::uint64_t before = head.load(std::memory_order_acquire);
    const auto stamp = static_cast<std::uint32_t>(before);
    if ((stamp >> 16) != search_ || (stamp & 1)) return false;
    const auto differs = [&](int j) {
      std::uint64_t w;
      std::memcpy(&w, key + 8 * j, 8);
      return AtomicInPlace<std::uint64_t>(words[j]).load(std::memory_order_relaxed) != w;
    };
    if (differs(kKeyWords - 1)) return false;
    bool other = false;
    Unrolled<kKeyWords - 1>([&](int j) { other |= differs(j); });
    if (other) return false;
    std::uint64_t rest[kWords - kKeyWords];
    Unrolled<kWords - kKeyWords>([&](int j) {
      if (kKeyWords + j != kStamp)
        rest[j] = AtomicInPlace<std::uint64_t>(words[kKeyWords + j]).load(std::memory_order_relaxed);
    });
    std::atomic_thread_fence(std::memory_order_acquire);
    if (head.load(std::memory_order_relaxed) != before) return false;
    rest[kStamp - kKeyWords] = before;
    std::memcpy(reinterpret_cast<unsigned char*>(&out) + sizeof(Key), rest, sizeof rest);
    return true;
  }

  // f(0) .. f(n - 1), unrolled.
  template <int n, class F>
  [[gnu::always_inline]] static void Unrolled(F&& f) {
    [&]<int... J>(std::integer_sequence<int, J...>) { (f(J), ...); }
    (std::make_integer_sequence<int, n>{});
  }

  AtomicInPlace<std::uint8_t> NextWay(std::size_t set) {
    return AtomicInPlace<std::uint8_t>(nextWay_[set / 2]);
  }

  // In 4 KB pages nearly every look-up would also miss the address cache:
  // where the system offers large pages for the asking, they are asked for
  // before anything is written there.
  void AskLargePages() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(words_);
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + sizeof words_) & ~(kLarge - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
#endif
  }

  // For static storage only, which starts all zero: no initializer, so that
  // the table takes no room in the program file and no page of it is
  // touched before a search uses it.
  std::uint32_t search_;
  std::size_t setMask_;
  std::size_t touched_;  // the most entries any search has used
  bool largePagesAsked_;
  std::uint8_t nextWay_[kEntries / 2];
  alignas(64) std::uint64_t words_[kEntries][kWords];
};
