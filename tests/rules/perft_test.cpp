// Leaf counts of the start positions against an independent engine's.
#include "rules/perft.h"

#include <cstdint>

#include "rules_fixture.h"

namespace {

class StartPerft : public RulesTest {
 protected:
  void LoadStart(int rows) {
    StartZorp(rows);
    LoadRootPosition(GameBoard);
  }
};

TEST_F(StartPerft, FiveByFive) {
  const std::uint64_t expected[] = {6, 36, 287, 2269, 21722, 202720};
  for (int depth = 1; depth <= 6; ++depth) {
    LoadStart(5);
    EXPECT_EQ(PerftRoot(depth, nullptr, nullptr), expected[depth - 1]) << "depth " << depth;
  }
}

TEST_F(StartPerft, SixByFive) {
  const std::uint64_t expected[] = {6, 36, 315, 2679, 28600, 300267};
  for (int depth = 1; depth <= 6; ++depth) {
    LoadStart(6);
    EXPECT_EQ(PerftRoot(depth, nullptr, nullptr), expected[depth - 1]) << "depth " << depth;
  }
}

TEST_F(StartPerft, DividePassesEachRootMoveInListOrder) {
  LoadStart(5);
  struct Seen {
    int next = 1;
    std::uint64_t sum = 0;
  } seen;
  const std::uint64_t total = PerftRoot(
      3,
      [](int i, std::uint64_t leaves, void* c) {
        auto* s = static_cast<Seen*>(c);
        EXPECT_EQ(i, s->next++);
        s->sum += leaves;
      },
      &seen);
  EXPECT_EQ(seen.next, 7);
  EXPECT_EQ(seen.sum, total);
  EXPECT_EQ(total, 287u);
  // The root level is left as it was loaded.
  EXPECT_EQ(BoardRows(LevelBoard[1]), BoardRows(GameBoard));
}

}  // namespace
