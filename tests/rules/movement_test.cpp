// The movement rules of the twelve kinds, as yes/no answers for (from, to)
// pairs in small positions. Boards are drawn with row 5 at the top.
#include <cstring>
#include <vector>

#include "rules_fixture.h"

namespace {

struct MoveCase {
  const char* what;
  std::vector<std::string> rows;
  int side;
  int fr, fc, tr, tc;
  bool legal;
};

// clang-format off
const MoveCase kMoveCases[] = {
    // pawn
    {"pawn steps forward", {".....", ".....", ".....", "..P..", "....."}, WHITE, 2, 3, 3, 3, true},
    {"pawn has no double step without en passant", {".....", ".....", ".....", "..P..", "....."}, WHITE, 2, 3, 4, 3, false},
    {"pawn never moves back", {".....", ".....", "..P..", ".....", "....."}, WHITE, 3, 3, 2, 3, false},
    {"pawn never moves sideways", {".....", ".....", ".....", "..P..", "....."}, WHITE, 2, 3, 2, 4, false},
    {"pawn does not step onto a piece", {".....", ".....", "..p..", "..P..", "....."}, WHITE, 2, 3, 3, 3, false},
    {"pawn captures diagonally forward", {".....", ".....", ".p...", "..P..", "....."}, WHITE, 2, 3, 3, 2, true},
    {"pawn does not capture its own side", {".....", ".....", ".N...", "..P..", "....."}, WHITE, 2, 3, 3, 2, false},
    {"pawn does not move diagonally onto empty", {".....", ".....", ".....", "..P..", "....."}, WHITE, 2, 3, 3, 4, false},
    {"pawn does not capture backwards", {".....", ".....", "..P..", ".p...", "....."}, WHITE, 3, 3, 2, 2, false},
    {"black pawn goes down", {".....", "..p..", ".....", ".....", "....."}, BLACK, 4, 3, 3, 3, true},
    {"black pawn not up", {".....", ".....", "..p..", ".....", "....."}, BLACK, 3, 3, 4, 3, false},
    {"black pawn captures down", {".....", "..p..", ".R...", ".....", "....."}, BLACK, 4, 3, 3, 2, true},
    // king
    {"king steps", {".....", ".....", "..K..", ".....", "....."}, WHITE, 3, 3, 4, 4, true},
    {"king captures", {".....", "...r.", "..K..", ".....", "....."}, WHITE, 3, 3, 4, 4, true},
    {"king not onto own piece", {".....", "...R.", "..K..", ".....", "....."}, WHITE, 3, 3, 4, 4, false},
    {"king not two squares", {".....", ".....", "..K..", ".....", "....."}, WHITE, 3, 3, 5, 3, false},
    // bishop
    {"bishop diagonal", {".....", ".....", ".....", ".....", "B...."}, WHITE, 1, 1, 5, 5, true},
    {"bishop blocked", {".....", ".....", "..p..", ".....", "B...."}, WHITE, 1, 1, 5, 5, false},
    {"bishop captures blocker", {".....", ".....", "..p..", ".....", "B...."}, WHITE, 1, 1, 3, 3, true},
    {"bishop not straight", {".....", ".....", ".....", ".....", "B...."}, WHITE, 1, 1, 1, 3, false},
    // knight
    {"knight leaps over pieces", {".....", ".....", ".....", "PP...", "N...."}, WHITE, 1, 1, 3, 2, true},
    {"knight 2,1", {".....", ".....", ".....", ".....", "N...."}, WHITE, 1, 1, 2, 3, true},
    {"knight not diagonal", {".....", ".....", ".....", ".....", "N...."}, WHITE, 1, 1, 2, 2, false},
    {"knight not onto own", {".....", ".....", ".P...", ".....", "N...."}, WHITE, 1, 1, 3, 2, false},
    // rook
    {"rook along a column", {".....", ".....", ".....", ".....", "R...."}, WHITE, 1, 1, 5, 1, true},
    {"rook blocked", {".....", ".....", "p....", ".....", "R...."}, WHITE, 1, 1, 5, 1, false},
    {"rook not diagonal", {".....", ".....", ".....", ".....", "R...."}, WHITE, 1, 1, 2, 2, false},
    // queen
    {"queen diagonal", {".....", ".....", ".....", ".....", "Q...."}, WHITE, 1, 1, 4, 4, true},
    {"queen straight", {".....", ".....", ".....", ".....", "Q...."}, WHITE, 1, 1, 1, 5, true},
    {"queen not a knight", {".....", ".....", ".....", ".....", "Q...."}, WHITE, 1, 1, 3, 2, false},
    // earl
    {"earl leaps two diagonally", {".....", ".....", ".....", ".pp..", "Ep..."}, WHITE, 1, 1, 3, 3, true},
    {"earl leaps two up", {".....", ".....", ".....", "p....", "E...."}, WHITE, 1, 1, 3, 1, true},
    {"earl leaps two sideways", {".....", ".....", ".....", ".....", "Ep..."}, WHITE, 1, 1, 1, 3, true},
    {"earl captures", {".....", ".....", "..n..", ".....", "E...."}, WHITE, 1, 1, 3, 3, true},
    {"earl not one step", {".....", ".....", ".....", ".....", "E...."}, WHITE, 1, 1, 2, 2, false},
    {"earl not a knight", {".....", ".....", ".....", ".....", "E...."}, WHITE, 1, 1, 3, 2, false},
    {"earl not onto own", {".....", ".....", "..P..", ".....", "E...."}, WHITE, 1, 1, 3, 3, false},
    // wizard
    {"wizard steps", {".....", ".....", "..W..", ".....", "....."}, WHITE, 3, 3, 2, 2, true},
    {"wizard never captures", {".....", ".....", "..W..", ".p...", "....."}, WHITE, 3, 3, 2, 2, false},
    {"wizard one step only", {".....", ".....", "..W..", ".....", "....."}, WHITE, 3, 3, 1, 3, false},
    // joker
    {"joker goes anywhere empty", {".....", ".....", ".....", ".....", "J...."}, WHITE, 1, 1, 5, 4, true},
    {"joker never captures", {".....", ".....", ".....", ".p...", "J...."}, WHITE, 1, 1, 2, 2, false},
    // archer
    {"archer steps forward", {".....", ".....", ".....", "..A..", "....."}, WHITE, 2, 3, 3, 3, true},
    {"archer cannot capture one ahead", {".....", ".....", "..p..", "..A..", "....."}, WHITE, 2, 3, 3, 3, false},
    {"archer captures two ahead over anything", {".....", "..p..", "..P..", "..A..", "....."}, WHITE, 2, 3, 4, 3, true},
    {"archer captures two ahead over an enemy", {".....", "..p..", "..p..", "..A..", "....."}, WHITE, 2, 3, 4, 3, true},
    {"archer no two-step onto empty", {".....", ".....", ".....", "..A..", "....."}, WHITE, 2, 3, 4, 3, false},
    {"archer not two-step onto own", {".....", "..P..", ".....", "..A..", "....."}, WHITE, 2, 3, 4, 3, false},
    {"archer not diagonal", {".....", ".....", "...p.", "..A..", "....."}, WHITE, 2, 3, 3, 4, false},
    {"archer not backwards", {".....", ".....", "..A..", ".....", "....."}, WHITE, 3, 3, 2, 3, false},
    {"black archer captures two down", {".....", "..a..", ".....", "..N..", "....."}, BLACK, 4, 3, 2, 3, true},
    // duke
    {"duke as knight", {".....", ".....", ".....", "PP...", "D...."}, WHITE, 1, 1, 3, 2, true},
    {"duke as queen", {".....", ".....", ".....", ".....", "D...."}, WHITE, 1, 1, 5, 5, true},
    {"duke blocked as queen", {".....", ".....", ".....", "P....", "D...."}, WHITE, 1, 1, 5, 1, false},
    // mother
    {"mother captures as queen", {"....r", ".....", ".....", ".....", "M...."}, WHITE, 1, 1, 5, 5, true},
    {"mother goes anywhere empty", {".....", ".....", ".....", "PP...", "M...."}, WHITE, 1, 1, 3, 2, true},
    {"mother does not capture off its lines", {".....", ".....", ".r...", "PP...", "M...."}, WHITE, 1, 1, 3, 2, false},
    {"mother does not capture past a blocker", {".....", ".....", "..r..", ".P...", "M...."}, WHITE, 1, 1, 3, 3, false},
    // general
    {"no move of the other side's piece", {".....", ".....", ".....", ".....", "r...."}, WHITE, 1, 1, 2, 1, false},
    {"no move from an empty square", {".....", ".....", ".....", ".....", "....."}, WHITE, 1, 1, 2, 1, false},
    {"no null move", {".....", ".....", ".....", ".....", "J...."}, WHITE, 1, 1, 1, 1, false},
    {"no move off the board", {".....", ".....", ".....", ".....", "R...."}, WHITE, 1, 1, 6, 1, false},
    // freezing
    {"a piece next to an enemy wizard is frozen", {".....", ".....", "..w..", ".R...", "....."}, WHITE, 2, 2, 2, 1, false},
    {"a frozen piece cannot capture the wizard", {".....", ".....", "..w..", ".Q...", "....."}, WHITE, 2, 2, 3, 3, false},
    {"a king next to an enemy wizard is frozen", {".....", ".....", ".....", ".w...", "K...."}, WHITE, 1, 1, 1, 2, false},
    {"two enemy wizards freeze each other", {".....", ".....", ".Ww..", ".....", "....."}, WHITE, 3, 2, 2, 2, false},
    {"two enemy wizards freeze each other (black)", {".....", ".....", ".Ww..", ".....", "....."}, BLACK, 3, 3, 2, 3, false},
    {"an own wizard does not freeze", {".....", ".....", "..W..", ".R...", "....."}, WHITE, 2, 2, 2, 1, true},
    {"a wizard two squares away does not freeze", {".....", "...w.", ".....", ".R...", "....."}, WHITE, 2, 2, 2, 1, true},
};
// clang-format on

class MovementRules : public RulesTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovementRules, AnswersAsTheRuleSays) {
  const MoveCase& c = GetParam();
  Root(c.rows, c.side);
  EXPECT_EQ(IsLegalMove(1, c.side, c.fr, c.fc, c.tr, c.tc), c.legal) << c.what;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, MovementRules, ::testing::ValuesIn(kMoveCases));

TEST_F(RulesTest, JokerReachesEveryEmptySquareOfAnEmptyBoard) {
  Root({".....", ".....", "..J..", ".....", "....."});
  int targets = 0;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) targets += Legal(3, 3, r, c);
  EXPECT_EQ(targets, 24);
}

TEST_F(RulesTest, DoubleStepNeedsEnPassantStartRowAndAClearPath) {
  enPassantAllowed = true;
  Root({".....", ".....", ".....", ".P...", "..P.."});
  EXPECT_TRUE(Legal(2, 2, 4, 2));
  EXPECT_FALSE(Legal(1, 3, 3, 3)) << "only from the start row";
  Root({".....", ".....", ".p...", ".P...", "....."});
  EXPECT_FALSE(Legal(2, 2, 4, 2)) << "square passed over is taken";
  Root({".....", ".p...", ".....", ".P...", "....."});
  EXPECT_FALSE(Legal(2, 2, 4, 2)) << "target taken";
  UseBoard(6);
  Root({".....", ".p...", ".....", ".....", ".....", "....."}, BLACK);
  EXPECT_TRUE(Legal(5, 2, 3, 2)) << "black from row boardRows - 1";
}

// --- castling ------------------------------------------------------------------

TEST_F(RulesTest, QueenSideCastlingIsPurelyPositional) {
  castlingAllowed = true;
  queenSideCastling = true;
  Root({"r...k", ".....", ".....", ".....", "R...K"});
  EXPECT_TRUE(Legal(1, 5, 1, 1));
  EXPECT_TRUE(IsLegalMove(1, BLACK, 5, 5, 5, 1));

  Root({"....k", ".....", ".....", ".....", "R.B.K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "a piece between";
  Root({"....k", ".....", ".....", ".....", "B...K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "no rook on the target";
  Root({"....k", ".....", ".....", ".....", "R..K."});
  EXPECT_FALSE(Legal(1, 4, 1, 1)) << "king not in column 5";
  Root({"....k", ".....", ".....", "R...K", "....."});
  EXPECT_FALSE(Legal(2, 5, 2, 1)) << "not on the home row";
  Root({"....k", ".....", ".....", "....r", "R...K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "in check";
  Root({"....k", ".....", ".....", "...w.", "R...K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "frozen king";
  // Squares the king crosses may be attacked.
  Root({".r.rk", ".....", ".....", ".....", "R...K"});
  EXPECT_TRUE(Legal(1, 5, 1, 1));

  queenSideCastling = false;
  Root({"....k", ".....", ".....", ".....", "R...K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "the other side's rule";
  castlingAllowed = false;
  queenSideCastling = true;
  Root({"....k", ".....", ".....", ".....", "R...K"});
  EXPECT_FALSE(Legal(1, 5, 1, 1)) << "castling off";
}

TEST_F(RulesTest, KingSideCastlingGoesFromColumnTwoToColumnFive) {
  castlingAllowed = true;
  queenSideCastling = false;
  Root({"qk..r", ".....", ".....", ".....", "QK..R"});
  EXPECT_TRUE(Legal(1, 2, 1, 5));
  EXPECT_TRUE(IsLegalMove(1, BLACK, 5, 2, 5, 5));
  Root({"qk..r", ".....", ".....", ".....", "QK.NR"});
  EXPECT_FALSE(Legal(1, 2, 1, 5));
  Root({"qk..r", ".....", ".....", ".....", "QK..r"});
  EXPECT_FALSE(Legal(1, 2, 1, 5)) << "an enemy rook is not castled with";
}

// --- en passant --------------------------------------------------------------------

class EnPassantTest : public RulesTest {
 protected:
  // Black has just double-stepped from (4,3) to (2,3), beside White's pawn on (2,2).
  void AfterBlackDoubleStep(bool recorded) {
    enPassantAllowed = true;
    DrawBoard(PositionHistory[1], {"..k..", "..p..", ".....", ".P...", "..K.."});
    HistorySlot = recorded ? 2 : 1;
    Root({"..k..", ".....", ".....", ".Pp..", "..K.."}, WHITE);
  }
};

TEST_F(EnPassantTest, AtTheRootLooksAtThePreviousRecordedPosition) {
  AfterBlackDoubleStep(true);
  EXPECT_TRUE(Legal(2, 2, 3, 3));
  EXPECT_FALSE(Legal(2, 2, 3, 1)) << "only towards the pawn that moved";
}

TEST_F(EnPassantTest, NeedsARecordedPreviousPosition) {
  // As after a game's first recorded move: slot 10 (the slot before 1) is still clear.
  AfterBlackDoubleStep(false);
  EXPECT_FALSE(Legal(2, 2, 3, 3));
}

TEST_F(EnPassantTest, HistorySlotOneWrapsToSlotTen) {
  AfterBlackDoubleStep(true);
  std::memcpy(PositionHistory[10], PositionHistory[1], sizeof(BoardArray));
  std::memset(PositionHistory[1], 0, sizeof(BoardArray));
  HistorySlot = 1;
  EXPECT_TRUE(Legal(2, 2, 3, 3));
}

TEST_F(EnPassantTest, NeedsTheOptionOn) {
  AfterBlackDoubleStep(true);
  enPassantAllowed = false;
  EXPECT_FALSE(Legal(2, 2, 3, 3));
}

TEST_F(EnPassantTest, NotAfterASingleStep) {
  AfterBlackDoubleStep(true);
  DrawBoard(PositionHistory[1], {"..k..", ".....", "..p..", ".P...", "..K.."});
  EXPECT_FALSE(Legal(2, 2, 3, 3));
}

TEST_F(EnPassantTest, NeverBelowTheRootWhereTheLevelAboveIsTheSame) {
  AfterBlackDoubleStep(true);
  CopyLevel(2);
  EXPECT_FALSE(IsLegalMove(2, WHITE, 2, 2, 3, 3));
  // Even with the double step itself played at level 1, level 2 starts as a copy.
  Root({"..k..", "..p..", ".....", ".P...", "..K.."}, BLACK);
  ApplyMove(1, BLACK, 4, 3, 2, 3, 0);
  CopyLevel(2);
  EXPECT_FALSE(IsLegalMove(2, WHITE, 2, 2, 3, 3));
}

}  // namespace
