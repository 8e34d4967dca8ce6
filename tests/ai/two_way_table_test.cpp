// The table under the leaf table and the stored child values, on a small
// table of its own: which entry a set keeps, entries forgotten at the next
// search even when the 16-bit search number starts again, and copies that
// are never made of two writes while other threads write the same entry.
#include "ai/two_way_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TestKey {
  std::uint64_t word[2];
};

// Every word of `value` holds the same number, the key's tag in its low bit:
// a copy with words of two writes, or with another key's words, shows.
struct TestEntry {
  static constexpr int kStampWord = 2;
  TestKey key;
  std::uint32_t stamp;
  std::uint32_t tag;
  std::uint64_t value[12];
};

constexpr std::size_t kEntries = 16;
using Table = TwoWayTable<TestEntry, kEntries>;

// A table starts all zero, as the program's static ones do.
std::unique_ptr<Table> NewTable() { return std::make_unique<Table>(); }

TestKey KeyOf(std::uint64_t n) { return TestKey{{n * 0x9e3779b97f4a7c15u, n}}; }

TestEntry EntryOf(std::uint64_t n, std::uint32_t tag = 0) {
  TestEntry e{};
  e.key = KeyOf(n);
  e.tag = tag;
  for (std::uint64_t& w : e.value) w = n << 1 | tag;
  return e;
}

// The value found for key n in the set, or -1 when there is none.
long long Found(Table& t, std::size_t set, std::uint64_t n) {
  TestEntry out{};
  if (!t.Find(set, KeyOf(n), out)) return -1;
  return static_cast<long long>(out.value[0] >> 1);
}

TEST(TwoWayTable, ASetKeepsTheEntryUsedLastAndTheNextSearchForgetsThemAll) {
  auto t = NewTable();
  t->StartSearch(kEntries);
  const std::size_t set = t->SetOf(6);
  t->Store(set, KeyOf(1), EntryOf(1));
  t->Store(set, KeyOf(2), EntryOf(2));
  EXPECT_EQ(Found(*t, set, 1), 1);
  // 1 was used last, so a newcomer takes 2's way.
  t->Store(set, KeyOf(3), EntryOf(3));
  EXPECT_EQ(Found(*t, set, 1), 1);
  EXPECT_EQ(Found(*t, set, 2), -1);
  EXPECT_EQ(Found(*t, set, 3), 3);
  // Another set holds nothing of these.
  EXPECT_EQ(Found(*t, t->SetOf(set + 2), 1), -1);

  t->StartSearch(kEntries);
  EXPECT_EQ(Found(*t, set, 1), -1);
  EXPECT_EQ(Found(*t, set, 3), -1);
  t->Store(set, KeyOf(1), EntryOf(7));
  EXPECT_EQ(Found(*t, set, 1), 7);
}

// After 65535 searches the numbers start again at 1. An entry stored by
// search 2, in a part of the table the searches since have not used, must
// not come back as the new search 2's, even when the wrap came in a search
// that used less of the table; nor may one of the last search before the wrap
// outlive it. Writes to one entry wrap their 16-bit count too.
TEST(TwoWayTable, SearchNumbersAndWriteCountsStartAgainWithoutAnOldEntryComingBack) {
  auto t = NewTable();
  t->StartSearch(kEntries);  // search 1
  t->StartSearch(kEntries);  // search 2
  const std::size_t high = t->SetOf(kEntries - 2);
  ASSERT_EQ(high, kEntries - 2);
  t->Store(high, KeyOf(1), EntryOf(1));
  ASSERT_EQ(Found(*t, high, 1), 1);

  // Searches 3 .. 65535 use the first four entries only.
  for (int search = 3; search <= 0xffff; ++search) t->StartSearch(4);
  EXPECT_EQ(t->SetOf(kEntries - 2), 2u);
  EXPECT_EQ(Found(*t, high, 1), -1);
  t->Store(0, KeyOf(2), EntryOf(2));
  ASSERT_EQ(Found(*t, 0, 2), 2);

  t->StartSearch(4);  // search 1 again
  EXPECT_EQ(Found(*t, 0, 2), -1) << "the last search's entry outlived it";
  t->StartSearch(kEntries);  // search 2 again
  EXPECT_EQ(Found(*t, high, 1), -1) << "search 2's entry came back";

  for (std::uint64_t n = 1; n <= 40000; ++n) {
    t->Store(high, 0, KeyOf(5), EntryOf(n));
    if (Found(*t, high, 5) != static_cast<long long>(n)) {
      ADD_FAILURE() << "write " << n << " to one entry is not found";
      break;
    }
  }
}

// Readers and writers of the same entry: each reader copy is whole (every
// word of one write, of the key it asked for) however the threads meet. With
// one key, a reader misses only when its read met a write, so the misses
// show that the reads really were made during writes.
TEST(TwoWayTable, ReadersNeverTakeACopyMadeOfTwoWrites) {
  struct Case {
    const char* what;
    int keys;  // writers alternate between this many keys in the same way
  };
  for (const Case& c : {Case{"one key", 1}, Case{"two keys", 2}}) {
    SCOPED_TRACE(c.what);
    auto t = NewTable();
    t->StartSearch(kEntries);
    std::atomic<bool> stop{false};
    std::atomic<long long> hits{0}, misses{0}, torn{0};
    std::atomic<int> tornKey{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
      threads.emplace_back([&, w] {
        for (std::uint64_t n = 1 + static_cast<std::uint64_t>(w); !stop.load(std::memory_order_relaxed);
             n += 2) {
          const std::uint32_t tag = static_cast<std::uint32_t>(n % static_cast<std::uint64_t>(c.keys));
          TestEntry e = EntryOf(n, tag);
          t->Store(0, 0, KeyOf(100 + tag), e);
        }
      });
    for (int r = 0; r < 2; ++r)
      threads.emplace_back([&, r] {
        for (std::uint32_t i = static_cast<std::uint32_t>(r); !stop.load(std::memory_order_relaxed); ++i) {
          const std::uint32_t tag = i % static_cast<std::uint32_t>(c.keys);
          TestEntry out{};
          if (!t->Find(0, KeyOf(100 + tag), out)) {
            misses.fetch_add(1, std::memory_order_relaxed);
            continue;
          }
          hits.fetch_add(1, std::memory_order_relaxed);
          bool whole = out.tag == tag && (out.value[0] & 1) == tag;
          for (std::uint64_t v : out.value) whole = whole && v == out.value[0];
          if (!whole) {
            torn.fetch_add(1, std::memory_order_relaxed);
            tornKey.store(static_cast<int>(tag), std::memory_order_relaxed);
          }
        }
      });
    // Until enough reads have met writes, or a bound no machine should need.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && (hits.load() < 20000 || misses.load() < 2000))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(torn.load(), 0) << "copies made of two writes (key " << tornKey.load() << ")";
    EXPECT_GE(hits.load(), 20000) << "the readers found too few whole copies";
    if (c.keys == 1) {
      EXPECT_GE(misses.load(), 2000) << "too few reads met a write";
    }
  }
}

}  // namespace
