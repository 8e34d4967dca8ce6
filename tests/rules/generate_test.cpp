// The move list: its exact order, the king's place in it, promotions, the
// own-king filter and the 100-entry cap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "rules_fixture.h"

namespace {

using Moves = std::vector<std::string>;

TEST_F(RulesTest, ListsPiecesInBlocOrderWithTheKingAfterTheFirstPieceThatMoves) {
  // Bloc: K, R, P. The rook moves first, then the king, then the pawn's four promotions.
  Root({"....k", ".P...", ".....", ".....", "R.K.."});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"1,1->1,2", "1,1->2,1", "1,1->3,1", "1,1->4,1", "1,1->5,1",  // rook
                             "1,3->1,2", "1,3->1,4", "1,3->2,2", "1,3->2,3", "1,3->2,4",  // king
                             "4,2->5,2=5", "4,2->5,2=3", "4,2->5,2=6", "4,2->5,2=4"}));  // OfficerKinds order
  for (int i = 1; i <= MoveList[1].count; ++i) EXPECT_EQ(MoveList[1].move[i].MoveStatus, 1);
}

TEST_F(RulesTest, KingWaitsForThePieceThatFirstHasAMove) {
  // The bishop (second in the bloc) is blocked by its own pawns.
  Root({"....k", ".....", ".....", "P.P..", "KB..."});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"2,1->3,1", "1,1->2,2", "2,3->3,3"}));
}

TEST_F(RulesTest, KingComesLastWhenNoOtherPieceMoves) {
  Root({"....k", ".....", "p....", "P....", "K...."});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"1,1->1,2"})) << "the pawn is blocked, 2,2 is attacked";
  Root({"....k", ".....", ".....", ".p...", "K...."});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"1,1->1,2", "1,1->2,1", "1,1->2,2"})) << "a lone king";
}

TEST_F(RulesTest, BlackUsesTheSameRowMajorTargetOrder) {
  Root({"k....", ".....", ".....", ".....", "....K"}, BLACK);
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"5,1->4,1", "5,1->4,2", "5,1->5,2"}));
}

TEST_F(RulesTest, PromotionRecordsFollowTheOfficerSlotsAndOnlyForPawnLikePieces) {
  OfficerKinds[1] = EARL;
  OfficerKinds[2] = DUKE;
  OfficerKinds[3] = JOKER;
  OfficerKinds[4] = KNIGHT;
  DefaultPromoSlot = 2;
  Root({".k...", "..A.R", ".....", ".....", "K...."});
  GenerateMoves(1);
  const Moves listed = Listed();
  // The rook reaching row 5 is listed once; the archer's step gives four records.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "4,5->5,5"), 1);
  const Moves archer(listed.end() - 4, listed.end());
  EXPECT_EQ(archer, (Moves{"4,3->5,3=7", "4,3->5,3=11", "4,3->5,3=9", "4,3->5,3=4"}));
}

TEST_F(RulesTest, DropsMovesThatLeaveTheOwnKingAttacked) {
  // The rook on 2,1 shields the king from the black rook: it may only move along the file.
  Root({"r...k", ".....", ".....", "R....", "K...."});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"2,1->3,1", "2,1->4,1", "2,1->5,1", "1,1->1,2", "1,1->2,2"}));
}

TEST_F(RulesTest, InCheckOnlyMovesThatEndTheCheckAreListed) {
  // The rook cannot block, only capture; the king may not stay on row 1.
  Root({"....k", ".....", ".....", ".....", "K.r.R"});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"1,5->1,3", "1,1->2,1", "1,1->2,2"}));
}

TEST_F(RulesTest, AFrozenKingHasNoMovesAndNoCastling) {
  castlingAllowed = true;
  queenSideCastling = true;
  Root({"....k", ".....", ".....", "...w.", "R...K"});
  GenerateMoves(1);
  for (const std::string& m : Listed()) EXPECT_NE(m.rfind("1,5->", 0), 0u) << m;
}

TEST_F(RulesTest, ASideWithoutAKingHasNoMoveDropped) {
  // White's king is gone; the black rook attacks everything on row 1 and still nothing is dropped.
  Root({"....k", ".....", ".....", ".....", "R...r"});
  GenerateMoves(1);
  EXPECT_EQ(Listed(), (Moves{"1,1->1,2", "1,1->1,3", "1,1->1,4", "1,1->1,5", "1,1->2,1", "1,1->3,1",
                             "1,1->4,1", "1,1->5,1"}));
  EXPECT_FALSE(KingPresent[1][WHITE]);
}

TEST_F(RulesTest, NoMovesForAnEmptyBloc) {
  Root({"....k", ".....", ".....", ".....", "....."});
  MoveList[1].count = 7;
  GenerateMoves(1);
  EXPECT_EQ(MoveList[1].count, 0);
}

TEST_F(RulesTest, TheListKeepsTheFirst99MovesAndTheLastOne) {
  UseBoard(6);
  // Two mothers and three jokers reach every empty square: far more than 100 moves.
  Root({"....k", ".....", "..M..", ".M...", "JJJ..", "K...P"});
  GenerateMoves(1);
  EXPECT_EQ(MoveList[1].count, 100);
  // Mother 3,2 (22 moves), the king (1), mother 4,3 (23), jokers 2,1 and 2,2 (22 each),
  // then joker 2,3 fills entries 91..99; later moves land in entry 100, the pawn's last.
  const Moves listed = Listed();
  EXPECT_EQ(listed[0], "3,2->1,2");
  EXPECT_EQ(listed[22], "1,1->1,2");
  EXPECT_EQ(listed[98], "2,3->3,5");
  EXPECT_EQ(listed[99], "1,5->2,5");
}

TEST_F(RulesTest, GeneratingLeavesTheLevelAsItWas) {
  Root({"r.k.n", "pp.pp", "..p..", "PPPPP", "RBKQN"});
  BoardArray before;
  std::memcpy(before, LevelBoard[1], sizeof before);
  const BlocList blocBefore = Bloc[1][WHITE];
  GenerateMoves(1);
  EXPECT_EQ(std::memcmp(before, LevelBoard[1], sizeof before), 0);
  EXPECT_EQ(std::memcmp(&blocBefore, &Bloc[1][WHITE], sizeof blocBefore), 0);
}

}  // namespace
