#include "ui_fixture.h"

namespace {

class RepetitionTest : public UiTest {
 protected:
  // Records positions that differ by a marker piece on (3, marker column); 0
  // records the start position itself.
  static void Record(std::initializer_list<int> markers) {
    for (int m : markers) {
      BoardArray b;
      for (int r = 0; r <= kMaxBoardRows; ++r)
        for (int c = 0; c <= kMaxBoardCols; ++c) b[r][c] = GameBoard[r][c];
      if (m > 0) b[3][m] = static_cast<PieceCode>(-KNIGHT);
      RecordPosition(b);
    }
  }
};

TEST_F(RepetitionTest, NewestPositionAgainstTheOnesBeforeIt) {
  struct Case {
    std::vector<int> markers;
    int n, k;
    bool repeated;
  } cases[] = {
      {{}, 10, 1, false},   // nothing recorded
      {{0}, 10, 1, false},  // one position, empty slots before it
      {{0, 1, 0}, 10, 1, true},
      {{0, 1, 2}, 10, 1, false},
      {{0, 1, 0, 1, 0}, 10, 3, false},  // seen twice before, not three times
      {{0, 1, 0, 1, 0, 1, 0}, 10, 3, true},
      {{0, 1, 2, 3, 4, 5, 0}, 10, 1, true},
      {{0, 1, 2, 3, 4, 5, 0}, 6, 1, false},  // only the five before it
      {{0, 1, 0}, 1, 1, false},              // n outside 2..10
      {{0, 1, 0}, 11, 1, false},
      {{0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 0}, 10, 1, false},  // ring wrapped: the first 0 is gone
      {{0, 1, 2, 3, 4, 1, 2, 3, 4, 5, 0}, 10, 1, false},
      {{5, 5, 1, 5, 2, 3, 4, 0, 1, 2, 3, 5}, 10, 1, true},  // found across the wrap
  };
  for (const Case& c : cases) {
    PrepareNewGame();
    for (int m : c.markers) Record({m});
    EXPECT_EQ(PositionRepeated(c.n, c.k), c.repeated)
        << "case with " << c.markers.size() << " positions, n " << c.n << " k " << c.k;
  }
}

TEST_F(RepetitionTest, PieceCountsTakePart) {
  Record({0});
  GameBoard[0][1] = static_cast<PieceCode>(GameBoard[0][1] - 1);
  Record({0});
  EXPECT_FALSE(PositionRepeated(10, 1));
}

}  // namespace
