// Check detection: an attack is a move the movement rules allow onto the
// king's square, so frozen pieces, wizards and jokers never give check.
#include <vector>

#include "rules_fixture.h"

namespace {

struct CheckCase {
  const char* what;
  std::vector<std::string> rows;
  bool whiteInCheck;
};

// clang-format off
const CheckCase kCheckCases[] = {
    {"rook on the file", {"r...k", ".....", ".....", ".....", "K...."}, true},
    {"rook behind a blocker", {"r...k", ".....", "p....", ".....", "K...."}, false},
    {"joker next to the king", {"....k", ".....", ".....", "j....", "K...."}, false},
    {"wizard next to the king", {"....k", ".....", ".....", ".w...", "K...."}, false},
    {"rook frozen by the king's own wizard", {"....k", ".....", "rW...", ".....", "K...."}, false},
    {"pawn straight in front", {"....k", ".....", ".....", "p....", "K...."}, false},
    {"pawn diagonally in front", {"....k", ".....", ".....", ".p...", "K...."}, true},
    {"pawn diagonally behind", {"....k", ".....", ".....", ".....", "K....", }, false},
    {"archer two ahead over a piece", {"....k", ".....", "a....", "P....", "K...."}, true},
    {"archer one ahead", {"....k", ".....", ".....", "a....", "K...."}, false},
    {"mother attacks only as a queen", {"....k", ".....", ".m...", ".....", "K...."}, false},
    {"mother on a diagonal", {"....k", ".....", "..m..", ".....", "K...."}, true},
    {"earl leap", {"....k", ".....", "..e..", ".....", "K...."}, true},
    {"duke as a knight", {"....k", ".....", ".d...", ".....", "K...."}, true},
    {"enemy king next to the king", {"....k", ".....", ".....", ".k...", "K...."}, true},
};
// clang-format on

class CheckDetection : public RulesTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckDetection, FollowsTheMovementRules) {
  const CheckCase& c = GetParam();
  Root(c.rows);
  EXPECT_EQ(InCheck[1][WHITE], c.whiteInCheck) << c.what;
  EXPECT_EQ(IsInCheck(1, WHITE), c.whiteInCheck) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Attacks, CheckDetection, ::testing::ValuesIn(kCheckCases));

TEST_F(RulesTest, MovingTheFreezingWizardAwayGivesCheck) {
  Root({"....k", ".....", "rW...", ".....", "K...."});
  EXPECT_FALSE(InCheck[1][WHITE]);
  ApplyMove(1, WHITE, 3, 2, 4, 3, 0);
  EXPECT_TRUE(InCheck[1][WHITE]);
}

TEST_F(RulesTest, FindKingUsesTheBlocAndASideWithoutAKingIsNeverInCheck) {
  Root({"r...k", ".....", ".....", ".....", "R...."});
  EXPECT_FALSE(KingPresent[1][WHITE]);
  EXPECT_EQ(KingRow[1][WHITE], 0);
  EXPECT_FALSE(InCheck[1][WHITE]);
  EXPECT_TRUE(KingPresent[1][BLACK]);
  EXPECT_EQ(KingRow[1][BLACK], 5);
  EXPECT_EQ(KingCol[1][BLACK], 5);
  EXPECT_EQ(Bloc[1][BLACK].entry[1].col, 5) << "the king heads the bloc";
}

TEST_F(RulesTest, HolesAndStaleEntriesNeverAttack) {
  Root({"r...k", ".....", ".....", ".....", "K...."});
  ASSERT_TRUE(InCheck[1][WHITE]);
  RemoveFromBloc(1, BLACK, 5, 1);  // a hole where the rook's entry was
  EXPECT_FALSE(IsInCheck(1, WHITE));
  BuildBlocs(1);
  LevelBoard[1][5][1] = EMPTY;  // the entry now names an empty square
  EXPECT_FALSE(IsInCheck(1, WHITE));
}

}  // namespace
