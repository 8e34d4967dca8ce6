#include "ai/evaluate.h"

#include <cstring>
#include <string>
#include <vector>

#include "ai_fixture.h"

namespace {

class EvaluateTest : public AiTest {
 protected:
  // The evaluation of `side` without its mobility term, which is simply the
  // side's move count.
  float Terms(int side) { return EvaluateSide(1, side) - static_cast<float>(legalMoveCount[side]); }
};

TEST_F(EvaluateTest, LoneKingIsMaterialPlusMobility) {
  SetBoard({{1, 1, White(KING)}, {5, 5, Black(KING)}}, WHITE);
  LoadForEvaluation();
  EXPECT_EQ(legalMoveCount[WHITE], 3);
  EXPECT_EQ(EvaluateSide(1, WHITE), 15003.0f);
  EXPECT_EQ(EvaluateSide(1, BLACK), 15003.0f);
}

TEST_F(EvaluateTest, MaterialAndAdvanceOfOnePiece) {
  struct Case {
    const char* name;
    int row, col;
    bool white;
    int kind;
    float expected;  // kings' 15000 included
  };
  const Case cases[] = {
      {"white pawn on its second row", 2, 4, true, PAWN, 15000 + 150 + 10},
      {"white pawn on its third row", 3, 4, true, PAWN, 15000 + 150 + 40},
      {"white pawn on its fourth row", 4, 4, true, PAWN, 15000 + 150 + 90},
      {"white pawn on its fifth row", 5, 4, true, PAWN, 15000 + 150 + 160},
      {"black pawn three rows from home", 3, 4, false, PAWN, 15000 + 150 + 90},
      {"archer advances like a pawn", 3, 4, true, ARCHER, 15000 + 225 + 40},
      {"knight has no advance", 3, 3, true, KNIGHT, 15000 + 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseBoard(6);
    const int side = c.white ? WHITE : BLACK;
    SetBoard(
        {{1, 1, White(KING)}, {6, 1, Black(KING)}, {c.row, c.col, c.white ? White(c.kind) : Black(c.kind)}},
        side);
    LoadForEvaluation();
    EXPECT_EQ(Terms(side), c.expected);
  }
}

TEST_F(EvaluateTest, AtMostTwoDefendersCountPerPiece) {
  // The pawn on (3, 3) has three defenders (king and both pawns) and earns 20;
  // the two pawns beside the king earn 10 each for their one defender.
  SetBoard({{2, 3, White(KING)},
            {2, 2, White(PAWN)},
            {2, 4, White(PAWN)},
            {3, 3, White(PAWN)},
            {5, 5, Black(KING)}},
           WHITE);
  LoadForEvaluation();
  EXPECT_EQ(Terms(WHITE), 15000 + (150 + 40 + 20) + 2 * (150 + 10 + 10));
}

TEST_F(EvaluateTest, EveryDefenderOfATargetCounts) {
  // The knight, to move, can take the pawn on (3, 3). Its only defender is the
  // pawn on (4, 4), the last entry of Black's list, not the first.
  struct Case {
    const char* name;
    bool defended;
    float expected;
  };
  for (const Case& c : {Case{"defended by a later entry", true, 15000 + 450},
                        Case{"undefended target is won", false, 15000 + 450 + 100}}) {
    SCOPED_TRACE(c.name);
    if (c.defended) {
      SetBoard({{1, 5, White(KING)},
                {1, 2, White(KNIGHT)},
                {3, 3, Black(PAWN)},
                {4, 4, Black(PAWN)},
                {5, 5, Black(KING)}},
               WHITE);
    } else {
      SetBoard({{1, 5, White(KING)}, {1, 2, White(KNIGHT)}, {3, 3, Black(PAWN)}, {5, 5, Black(KING)}}, WHITE);
    }
    LoadForEvaluation();
    EXPECT_EQ(Terms(WHITE), c.expected);
  }
}

TEST_F(EvaluateTest, ThreatAnsweredByTakingTheAttackerEarnsItsPlainValue) {
  // The knight on (5, 4) attacks the bishop; the rook can take the knight, so
  // White earns 300 and the bishop's own targets (king and wizard) are not
  // looked at. The rook's target, the knight, is defended by the king.
  SetBoard({{1, 1, White(KING)},
            {1, 4, White(ROOK)},
            {3, 3, White(BISHOP)},
            {5, 5, Black(KING)},
            {5, 1, Black(WIZARD)},
            {5, 4, Black(KNIGHT)}},
           WHITE);
  LoadForEvaluation();
  EXPECT_EQ(Terms(WHITE), (15000 + 20) + 750 + (525 + 300));
}

TEST_F(EvaluateTest, AttackedPieceWithoutASafeSquareLosesItsValueOnce) {
  struct Case {
    const char* name;
    bool rook, bishop;
    float expected;
  };
  const Case cases[] = {
      {"rook attacks, the only step is attacked too", true, false, 15000 + 160 - 100},
      {"bishop attacks, the step forward is safe", false, true, 15000 + 160},
      {"two attackers, the first decides and it counts once", true, true, 15000 + 160 - 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({{1, 1, White(KING)}, {2, 3, White(PAWN)}, {5, 5, Black(KING)}}, WHITE);
    if (c.rook) GameBoard[5][3] = static_cast<PieceCode>(Black(ROOK));
    if (c.bishop) GameBoard[4][1] = static_cast<PieceCode>(Black(BISHOP));
    GameBoard[0][2] = static_cast<PieceCode>(1 + (c.rook ? 1 : 0) + (c.bishop ? 1 : 0));
    LoadForEvaluation();
    EXPECT_EQ(Terms(WHITE), c.expected);
  }
}

TEST_F(EvaluateTest, TargetOfTheSideNotToMove) {
  // Black to move. The rook attacks the pawn on (4, 3), whose one step is
  // covered by the rook: a target that cannot escape. With a bishop that can
  // take the rook, the rook is charged its value instead.
  struct Case {
    const char* name;
    bool bishop;
    float expected;
  };
  for (const Case& c : {Case{"target cannot escape", false, (15000 + 10) + 750 + 100},
                        Case{"attacking piece can be taken", true, (15000 + 10) + 750 - 500}}) {
    SCOPED_TRACE(c.name);
    SetBoard({{1, 1, White(KING)}, {1, 3, White(ROOK)}, {5, 5, Black(KING)}, {4, 3, Black(PAWN)}}, BLACK);
    if (c.bishop) {
      GameBoard[3][5] = static_cast<PieceCode>(Black(BISHOP));
      ++GameBoard[0][2];
    }
    LoadForEvaluation();
    EXPECT_EQ(Terms(WHITE), c.expected);
  }
}

TEST_F(EvaluateTest, DefendedPieceThatWouldBeTakenByAnEqualOrBetterPieceIsSkipped) {
  // Black to move; the knight on (3, 3) is defended by the pawn on (2, 2). A
  // rook capturer skips the knight entirely; a pawn capturer does not, and the
  // knight's target, the wizard, then costs it its value because the pawn can
  // take the knight.
  struct Case {
    const char* name;
    Placed attacker;
    float expected;
  };
  const Case cases[] = {
      {"rook would capture", {5, 3, Black(ROOK)}, 15000 + 460 + 160},
      {"pawn would capture", {4, 4, Black(PAWN)}, 15000 + (460 - 300) + 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({{1, 5, White(KING)},
              {3, 3, White(KNIGHT)},
              {2, 2, White(PAWN)},
              {5, 5, Black(KING)},
              {5, 2, Black(WIZARD)},
              c.attacker},
             BLACK);
    LoadForEvaluation();
    EXPECT_EQ(Terms(WHITE), c.expected);
  }
}

TEST_F(EvaluateTest, CapturerIsValuedAfterItsPromotion) {
  // Black to move; the pawn on (2, 3) takes the rook by promoting. As a queen
  // it is worth more than the rook, which the king defends: the rook is
  // skipped. As a knight it is not, and the rook is charged for its target.
  struct Case {
    const char* name;
    int promoSlot;
    float expected;
  };
  for (const Case& c : {Case{"promotes to a queen", 3, (15000 + 10) + 760},
                        Case{"promotes to a knight", 4, (15000 + 10) + 760 - 500}}) {
    SCOPED_TRACE(c.name);
    DefaultPromoSlot = c.promoSlot;
    SetBoard({{1, 1, White(KING)},
              {1, 2, White(ROOK)},
              {5, 5, Black(KING)},
              {4, 2, Black(WIZARD)},
              {2, 3, Black(PAWN)}},
             BLACK);
    LoadForEvaluation();
    EXPECT_EQ(Terms(WHITE), c.expected);
  }
}

TEST_F(EvaluateTest, SideWithoutKingOrWithoutMovesIsLost) {
  struct Case {
    const char* name;
    std::vector<Placed> pieces;
  };
  const Case cases[] = {
      {"no king", {{1, 1, White(ROOK)}, {2, 3, White(PAWN)}, {5, 5, Black(KING)}}},
      {"no move, not in check", {{1, 1, White(KING)}, {3, 2, Black(QUEEN)}, {5, 5, Black(KING)}}},
      {"no move, in check", {{1, 1, White(KING)}, {2, 2, Black(QUEEN)}, {3, 3, Black(KING)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int toMove : {WHITE, BLACK}) {
      SetBoard({}, toMove);
      for (const Placed& p : c.pieces) GameBoard[p.row][p.col] = static_cast<PieceCode>(p.code);
      for (const Placed& p : c.pieces) ++GameBoard[0][p.code < 0 ? 1 : 2];
      LoadForEvaluation();
      EXPECT_EQ(EvaluateSide(1, WHITE), -32767.0f);
      EXPECT_GT(EvaluateSide(1, BLACK), 15000.0f);
    }
  }
}

TEST_F(EvaluateTest, LeavesTheLevelAsItFoundIt) {
  struct Snapshot {
    BoardArray board;
    BlocList bloc[3];
    bool kingPresent[3], inCheck[3];
    int kingRow[3], kingCol[3];
  };
  auto take = [] {
    Snapshot s;
    std::memcpy(s.board, LevelBoard[1], sizeof s.board);
    std::memcpy(s.bloc, Bloc[1], sizeof s.bloc);
    std::memcpy(s.kingPresent, KingPresent[1], sizeof s.kingPresent);
    std::memcpy(s.inCheck, InCheck[1], sizeof s.inCheck);
    std::memcpy(s.kingRow, KingRow[1], sizeof s.kingRow);
    std::memcpy(s.kingCol, KingCol[1], sizeof s.kingCol);
    return s;
  };
  auto same = [](const Snapshot& a, const Snapshot& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 &&
           std::memcmp(a.bloc, b.bloc, sizeof a.bloc) == 0 &&
           std::memcmp(a.kingPresent, b.kingPresent, sizeof a.kingPresent) == 0 &&
           std::memcmp(a.inCheck, b.inCheck, sizeof a.inCheck) == 0 &&
           std::memcmp(a.kingRow, b.kingRow, sizeof a.kingRow) == 0 &&
           std::memcmp(a.kingCol, b.kingCol, sizeof a.kingCol) == 0;
  };
  // Trial moves of every kind: captures, escapes, a promoting capture and the
  // defender squares written over.
  SetBoard({{1, 1, White(KING)},
            {1, 2, White(ROOK)},
            {3, 3, White(KNIGHT)},
            {2, 2, White(PAWN)},
            {5, 5, Black(KING)},
            {4, 2, Black(WIZARD)},
            {2, 3, Black(PAWN)},
            {4, 4, Black(PAWN)},
            {5, 3, Black(ROOK)}},
           WHITE);
  for (int toMove : {WHITE, BLACK}) {
    sideToMove = toMove;
    LoadForEvaluation();
    const Snapshot before = take();
    const float white = EvaluateSide(1, WHITE);
    const float black = EvaluateSide(1, BLACK);
    EXPECT_TRUE(same(before, take())) << "side to move " << toMove;
    EXPECT_EQ(EvaluateSide(1, WHITE), white);
    EXPECT_EQ(EvaluateSide(1, BLACK), black);
  }
}

// The search's tables keep a leaf's outcome by its board, blocs and side to
// move alone, so a leaf's evaluation may read nothing of the game around it:
// not the position history, the round, move and game numbers, the clocks or
// the match score.
TEST_F(EvaluateTest, ALeafsValueDependsOnItsPositionAlone) {
  // Both sides' values at every leaf below the root, counted as the search
  // counts them there.
  auto leafValues = [] {
    std::vector<float> values;
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    const int moves = MoveList[1].count;
    for (int i = 1; i <= moves; ++i) {
      LoadRootPosition(GameBoard);
      GenerateMoves(1);
      EXPECT_TRUE(TryMove(0, 1, i));
      CopyLevel(2);
      for (int s = WHITE; s <= BLACK; ++s) {
        LevelSide[2] = s;
        GenerateMoves(2);
        legalMoveCount[s] = MoveList[2].count;
      }
      LevelSide[2] = 3 - LevelSide[1];
      values.push_back(EvaluateSide(2, WHITE));
      values.push_back(EvaluateSide(2, BLACK));
    }
    return values;
  };
  auto changeTheGameAround = [] {
    for (int slot = 1; slot <= kHistorySlots; ++slot)
      for (int r = 0; r <= boardRows; ++r)
        for (int c = 0; c <= boardCols; ++c)
          PositionHistory[slot][r][c] = static_cast<PieceCode>((slot + 7 * r + 3 * c) % 5 - 2);
    HistorySlot = 7;
    roundNumber = 40;
    moveNumber = 79;
    gameNumber = 12;
    gameTime = 5000;
    for (int s = WHITE; s <= BLACK; ++s) {
      totalTime[s] = 2000.0 + 300 * s;
      moveTime[s] = 20.0 * s;
      matchTally[s] = 4 + s;
    }
    matchTally[0] = 3;
  };
  struct Case {
    const char* name;
    std::vector<Placed> pieces;  // empty: the start position
  };
  const Case cases[] = {
      {"start, castling and en passant on", {}},
      {"wizard, rook and pawns",
       {{1, 1, White(KING)},
        {1, 2, White(ROOK)},
        {3, 3, White(KNIGHT)},
        {2, 2, White(PAWN)},
        {4, 3, White(PAWN)},
        {5, 5, Black(KING)},
        {4, 2, Black(WIZARD)},
        {4, 4, Black(PAWN)},
        {5, 3, Black(ROOK)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRulesState();
    UseBoard(5);
    castlingAllowed = true;
    enPassantAllowed = true;
    if (c.pieces.empty()) {
      StartPosition();
    } else {
      SetBoard(c.pieces, WHITE);
    }
    const std::vector<float> before = leafValues();
    ASSERT_GT(before.size(), 4u);
    changeTheGameAround();
    EXPECT_EQ(leafValues(), before);
  }
}

}  // namespace
