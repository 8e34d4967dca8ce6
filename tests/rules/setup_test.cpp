// The piece-kind table, the helpers, bloc ordering and new games' positions.
#include <algorithm>
#include <set>
#include <vector>

#include "rules_fixture.h"

namespace {

using Rows = std::vector<std::string>;

TEST_F(RulesTest, PieceKindTableAndKindNumbers) {
  PieceLetter[12] = '?';
  PieceValue[2] = 0;
  LoadPieceKindTable();
  const int kinds[] = {PAWN, KING, BISHOP, KNIGHT, ROOK, QUEEN, EARL, WIZARD, JOKER, ARCHER, DUKE, MOTHER};
  const char letters[] = "PKBNRQEWJADM";
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(kinds[k - 1], k);
    EXPECT_EQ(PieceLetter[kinds[k - 1]], letters[k - 1]);
  }
  EXPECT_STREQ(PieceName[11], "DUKE");
  EXPECT_EQ(PieceLetter[12], 'M');
  EXPECT_EQ(PieceValue[2], 10000);
  EXPECT_EQ(PieceValue[10], 150);
}

TEST_F(RulesTest, Helpers) {
  EXPECT_FALSE(OnBoard(0, 1));
  EXPECT_FALSE(OnBoard(1, 0));
  EXPECT_FALSE(OnBoard(6, 1));
  EXPECT_TRUE(OnBoard(5, 5));
  EXPECT_FALSE(IsOwnPiece(1, 0));
  EXPECT_FALSE(IsOwnPiece(2, 0));
  EXPECT_TRUE(IsOwnPiece(1, -5));
  EXPECT_FALSE(IsOwnPiece(2, -5));
  EXPECT_TRUE(IsPawnLike(-ARCHER));
  EXPECT_TRUE(IsPawnLike(PAWN));
  EXPECT_FALSE(IsPawnLike(KING));
  UseBoard(6);
  EXPECT_EQ(HomeRow(WHITE), 1);
  EXPECT_EQ(HomeRow(BLACK), 6);
  EXPECT_TRUE(OnBoard(6, 1));
  whiteAtBottom = true;
  EXPECT_EQ(DisplayRow(1), 6);
  EXPECT_EQ(DisplayRow(DisplayRow(2)), 2);
  whiteAtBottom = false;
  EXPECT_EQ(DisplayRow(1), 1);
  EXPECT_EQ(DisplayCol(4), 4);
}

TEST_F(RulesTest, BlocsAreOrderedByValueWithEqualValuesInScanOrder) {
  Root({"....k", ".....", ".....", "PQ.RP", "R.K.N"});
  const BlocList& b = Bloc[1][WHITE];
  ASSERT_EQ(b.count, 7);
  const int expectRow[] = {0, 1, 2, 1, 2, 1, 2, 2};
  const int expectCol[] = {0, 3, 2, 1, 4, 5, 1, 5};  // K Q R(1,1) R(2,4) N P(2,1) P(2,5)
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(b.entry[k].row, expectRow[k]) << k;
    EXPECT_EQ(b.entry[k].col, expectCol[k]) << k;
  }
  EXPECT_EQ(LevelBoard[1][0][WHITE], 7);
  EXPECT_EQ(LevelBoard[1][0][BLACK], 1);
}

TEST_F(RulesTest, LoadingSetsTheSidesOfTheLevels) {
  sideToMove = BLACK;
  DrawBoard(GameBoard, {"....k", ".....", ".....", ".....", "K...."});
  LoadRootPosition(GameBoard);
  EXPECT_EQ(LevelSide[0], BLACK);
  EXPECT_EQ(LevelSide[1], BLACK);
  EXPECT_EQ(LevelSide[2], WHITE);
  EXPECT_EQ(LevelSide[11], BLACK);
  EXPECT_EQ(Bloc[1][BLACK].entry[1].row, 5);
}

struct ZorpLayout {
  int rows;
  bool castling, queenSide;
  const char* homeRow;
};

TEST_F(RulesTest, ZorpStartPositions) {
  const ZorpLayout layouts[] = {{5, false, false, "RBKQN"}, {6, false, false, "RBKQN"},
                                {5, true, true, "RNBQK"},   {6, true, true, "RNBQK"},
                                {5, true, false, "QKBNR"},  {6, true, false, "QKBNR"}};
  for (const ZorpLayout& l : layouts) {
    UseBoard(l.rows);
    castlingAllowed = l.castling;
    queenSideCastling = l.queenSide;
    variantZorper = false;
    SetUpPosition();
    Rows expect;
    std::string lower(l.homeRow);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    expect.push_back(lower);
    expect.push_back("ppppp");
    for (int r = 0; r < l.rows - 4; ++r) expect.push_back(".....");
    expect.push_back("PPPPP");
    expect.push_back(l.homeRow);
    EXPECT_EQ(BoardRows(GameBoard), expect) << l.rows << " " << l.homeRow;
    EXPECT_EQ(GameBoard[0][1], 10);
    EXPECT_EQ(GameBoard[0][2], 10);
    EXPECT_EQ(OfficerKinds[1], ROOK);
    EXPECT_EQ(OfficerKinds[4], KNIGHT);
    EXPECT_EQ(DefaultPromoSlot, 3) << "the queen";
  }
}

TEST_F(RulesTest, ZorperDrawsFourDistinctOfficersAndShufflesBothHomeRowsAlike) {
  variantZorper = true;
  std::set<int> kingColumns;
  std::set<std::vector<int>> officerSets;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    plat::SeedRandom(seed);
    UseBoard(seed % 2 ? 5 : 6);
    SetUpPosition();
    std::set<int> kinds(OfficerKinds + 1, OfficerKinds + 5);
    ASSERT_EQ(kinds.size(), 4u) << "seed " << seed;
    for (int k : kinds) {
      EXPECT_GE(k, 3);
      EXPECT_LE(k, 12);
    }
    officerSets.insert(std::vector<int>(OfficerKinds + 1, OfficerKinds + 5));
    int best = 1;
    for (int s = 2; s <= 4; ++s)
      if (PieceValue[OfficerKinds[s]] > PieceValue[OfficerKinds[best]]) best = s;
    EXPECT_EQ(DefaultPromoSlot, best);
    std::multiset<int> home;
    for (int c = 1; c <= 5; ++c) {
      EXPECT_EQ(GameBoard[boardRows][c], -GameBoard[1][c]) << "mirrored, seed " << seed;
      EXPECT_EQ(GameBoard[2][c], -PAWN);
      EXPECT_EQ(GameBoard[boardRows - 1][c], PAWN);
      home.insert(-GameBoard[1][c]);
      if (GameBoard[1][c] == -KING) kingColumns.insert(c);
    }
    std::multiset<int> expected(OfficerKinds + 1, OfficerKinds + 5);
    expected.insert(KING);
    EXPECT_EQ(home, expected);
    for (int r = 3; r <= boardRows - 2; ++r)
      for (int c = 1; c <= 5; ++c) EXPECT_EQ(GameBoard[r][c], EMPTY);
    EXPECT_EQ(GameBoard[0][1], 10);
    EXPECT_EQ(GameBoard[0][2], 10);
  }
  EXPECT_EQ(kingColumns.size(), 5u) << "the king takes part in the shuffle";
  EXPECT_GT(officerSets.size(), 100u);
}

TEST_F(RulesTest, ZorperSetUpRepeatsForTheSameSeed) {
  variantZorper = true;
  plat::SeedRandom(99);
  SetUpPosition();
  const Rows first = BoardRows(GameBoard);
  plat::SeedRandom(99);
  SetUpPosition();
  EXPECT_EQ(BoardRows(GameBoard), first);
}

TEST_F(RulesTest, PrepareNewGameSetsPromotionRowsAndClearsTheHistory) {
  boardRows = 6;
  HistorySlot = 7;
  PositionHistory[10][3][3] = KING;
  PositionHistory[1][0][1] = 10;
  PrepareNewGame();
  EXPECT_EQ(PromoRow[WHITE], 6);
  EXPECT_EQ(PromoRow[BLACK], 1);
  EXPECT_EQ(HistorySlot, 0);
  EXPECT_EQ(PositionHistory[10][3][3], EMPTY);
  EXPECT_EQ(PositionHistory[1][0][1], EMPTY);
}

}  // namespace
