// Making and taking back every kind of move: board, blocs, counts and king
// data after ApplyMove, and level L equal to level L - 1 again after UndoMove.
#include <cstring>
#include <string>
#include <vector>

#include "platform/halt.h"
#include "rules/diag.h"
#include "rules_fixture.h"

namespace {

class MakeUnmake : public RulesTest {
 protected:
  void ExpectLevelRestored(int L) {
    for (int r = 0; r <= boardRows; ++r)
      for (int c = 0; c <= boardCols; ++c)
        EXPECT_EQ(LevelBoard[L][r][c], LevelBoard[L - 1][r][c]) << "square " << r << "," << c;
    for (int s = 1; s <= 2; ++s) {
      EXPECT_EQ(Bloc[L][s].count, Bloc[L - 1][s].count);
      for (int k = 1; k <= Bloc[L][s].count; ++k) {
        EXPECT_EQ(Bloc[L][s].entry[k].row, Bloc[L - 1][s].entry[k].row) << "side " << s << " entry " << k;
        EXPECT_EQ(Bloc[L][s].entry[k].col, Bloc[L - 1][s].entry[k].col) << "side " << s << " entry " << k;
      }
      EXPECT_EQ(KingPresent[L][s], KingPresent[L - 1][s]);
      EXPECT_EQ(KingRow[L][s], KingRow[L - 1][s]);
      EXPECT_EQ(KingCol[L][s], KingCol[L - 1][s]);
      EXPECT_EQ(InCheck[L][s], InCheck[L - 1][s]);
    }
  }
  bool InBloc(int L, int side, int row, int col) {
    for (int k = 1; k <= Bloc[L][side].count; ++k)
      if (Bloc[L][side].entry[k].row == row && Bloc[L][side].entry[k].col == col) return true;
    return false;
  }
  int Holes(int L, int side) {
    int n = 0;
    for (int k = 1; k <= Bloc[L][side].count; ++k)
      n += Bloc[L][side].entry[k].row == 0 && Bloc[L][side].entry[k].col == 0;
    return n;
  }
  void Play(int side, int fr, int fc, int tr, int tc, int promo = 0) {
    ApplyMove(1, side, fr, fc, tr, tc, promo);
  }
  void Undo(int side, int fr, int fc, int tr, int tc) {
    UndoMove(0, 1, side, fr, fc, tr, tc);
    ExpectLevelRestored(1);
  }
};

TEST_F(MakeUnmake, OrdinaryMoveAndCapture) {
  Root({"....k", ".....", "..n..", ".....", "R.K.."});
  Play(WHITE, 1, 1, 4, 1);
  EXPECT_EQ(BoardRows(LevelBoard[1]),
            (std::vector<std::string>{"....k", "R....", "..n..", ".....", "..K.."}));
  EXPECT_TRUE(InBloc(1, WHITE, 4, 1));
  EXPECT_FALSE(InBloc(1, WHITE, 1, 1));
  Undo(WHITE, 1, 1, 4, 1);

  Root({"....k", ".....", "..n..", ".....", "..K.."}, BLACK);
  Play(BLACK, 3, 3, 2, 1);
  EXPECT_EQ(LevelBoard[1][2][1], KNIGHT);
  EXPECT_TRUE(InCheck[1][WHITE]);
  Undo(BLACK, 3, 3, 2, 1);
}

TEST_F(MakeUnmake, CaptureLeavesAHoleAndLowersTheCount) {
  Root({"....k", ".....", "..n..", ".....", "..R.K"});
  Play(WHITE, 1, 3, 3, 3);
  EXPECT_EQ(LevelBoard[1][0][BLACK], 1);
  EXPECT_EQ(LevelBoard[1][0][WHITE], 2);
  EXPECT_EQ(Bloc[1][BLACK].count, 2) << "the count of entries is kept";
  EXPECT_EQ(Holes(1, BLACK), 1);
  Undo(WHITE, 1, 3, 3, 3);
  // A later BuildBlocs removes the hole.
  Play(WHITE, 1, 3, 3, 3);
  BuildBlocs(1);
  EXPECT_EQ(Bloc[1][BLACK].count, 1);
  EXPECT_EQ(Holes(1, BLACK), 0);
}

TEST_F(MakeUnmake, PromotionTakesTheGivenOrTheDefaultKind) {
  OfficerKinds[1] = EARL;
  OfficerKinds[2] = DUKE;
  OfficerKinds[3] = JOKER;
  OfficerKinds[4] = KNIGHT;
  DefaultPromoSlot = 2;
  Root({"k....", "..A..", ".....", ".....", "....K"});
  Play(WHITE, 4, 3, 5, 3, 0);
  EXPECT_EQ(LevelBoard[1][5][3], -DUKE);
  EXPECT_TRUE(InBloc(1, WHITE, 5, 3));
  Undo(WHITE, 4, 3, 5, 3);
  Play(WHITE, 4, 3, 5, 3, KNIGHT);
  EXPECT_EQ(LevelBoard[1][5][3], -KNIGHT);
  Undo(WHITE, 4, 3, 5, 3);

  Root({"k....", ".....", ".....", ".p...", "R...K"}, BLACK);
  Play(BLACK, 2, 2, 1, 1, EARL);  // a capturing promotion
  EXPECT_EQ(LevelBoard[1][1][1], EARL);
  EXPECT_EQ(LevelBoard[1][0][WHITE], 1);
  Undo(BLACK, 2, 2, 1, 1);
}

TEST_F(MakeUnmake, BlackPawnTakesEnPassant) {
  UseBoard(6);
  enPassantAllowed = true;
  Root({"..k..", ".....", ".pP..", ".....", ".....", "..K.."}, BLACK);
  Play(BLACK, 4, 2, 3, 3);
  EXPECT_EQ(LevelBoard[1][4][3], EMPTY);
  EXPECT_EQ(LevelBoard[1][3][3], PAWN);
  EXPECT_EQ(LevelBoard[1][4][2], EMPTY);
  EXPECT_FALSE(InBloc(1, WHITE, 4, 3));
  EXPECT_EQ(LevelBoard[1][0][WHITE], 1);
  EXPECT_TRUE(InBloc(1, BLACK, 3, 3));
  Undo(BLACK, 4, 2, 3, 3);
  EXPECT_EQ(LevelBoard[1][4][3], -PAWN);
}

TEST_F(MakeUnmake, QueenSideCastling) {
  castlingAllowed = true;
  queenSideCastling = true;
  Root({"r...k", ".....", ".....", ".....", "R...K"});
  Play(WHITE, 1, 5, 1, 1);
  EXPECT_EQ(BoardRows(LevelBoard[1]).back(), ".KR..");
  EXPECT_TRUE(InBloc(1, WHITE, 1, 2));
  EXPECT_TRUE(InBloc(1, WHITE, 1, 3));
  EXPECT_EQ(KingCol[1][WHITE], 2);
  EXPECT_EQ(LevelBoard[1][0][WHITE], 2);
  Undo(WHITE, 1, 5, 1, 1);

  Play(BLACK, 5, 5, 5, 1);
  EXPECT_EQ(BoardRows(LevelBoard[1]).front(), ".kr..");
  UndoMove(0, 1, BLACK, 5, 5, 5, 1);
  ExpectLevelRestored(1);
}

TEST_F(MakeUnmake, KingSideCastling) {
  castlingAllowed = true;
  queenSideCastling = false;
  Root({"qk..r", ".....", ".....", ".....", "QK..R"});
  Play(WHITE, 1, 2, 1, 5);
  EXPECT_EQ(BoardRows(LevelBoard[1]).back(), "Q.RK.");
  EXPECT_TRUE(InBloc(1, WHITE, 1, 4));
  EXPECT_TRUE(InBloc(1, WHITE, 1, 3));
  Undo(WHITE, 1, 2, 1, 5);
}

TEST_F(MakeUnmake, KingStepAlongTheHomeRowIsUndoneByTheWholeRow) {
  Root({"....k", ".....", ".....", ".....", "R.K.N"});
  Play(WHITE, 1, 3, 1, 4);
  EXPECT_EQ(BoardRows(LevelBoard[1]).back(), "R..KN");
  Undo(WHITE, 1, 3, 1, 4);
}

TEST_F(MakeUnmake, CheckFlagsAreRefreshedAfterEveryMove) {
  Root({"....k", ".....", ".....", "....r", "R.K.."});
  EXPECT_FALSE(InCheck[1][WHITE]);
  Play(WHITE, 1, 3, 2, 4);  // onto the rook's row
  EXPECT_TRUE(InCheck[1][WHITE]) << "the mover left its king attacked";
  Undo(WHITE, 1, 3, 2, 4);
  Play(WHITE, 1, 1, 5, 1);
  EXPECT_TRUE(InCheck[1][BLACK]);
  Undo(WHITE, 1, 1, 5, 1);
}

TEST_F(MakeUnmake, TryMovePlaysTheListedMoveWithItsPromotionKind) {
  Root({"....k", ".P...", ".....", ".....", "K...."});
  GenerateMoves(1);
  int knightPromotion = 0;
  for (int i = 1; i <= MoveList[1].count; ++i)
    if (MoveList[1].move[i].PromoKind == KNIGHT) knightPromotion = i;
  ASSERT_GT(knightPromotion, 0);
  EXPECT_TRUE(TryMove(0, 1, knightPromotion));
  EXPECT_EQ(LevelBoard[1][5][2], -KNIGHT);
  Undo(WHITE, 4, 2, 5, 2);
}

TEST_F(MakeUnmake, TryMoveRefusesAMoveThatIsNoLongerLegal) {
  Root({"....k", ".....", ".....", ".....", "R...K"});
  GenerateMoves(1);
  LevelBoard[1][2][1] = PAWN;  // blocks every rook move up the file
  int up = 0;
  for (int i = 1; i <= MoveList[1].count; ++i)
    if (MoveList[1].move[i].ToRow == 3 && MoveList[1].move[i].FromCol == 1) up = i;
  ASSERT_GT(up, 0);
  EXPECT_FALSE(TryMove(0, 1, up));
  EXPECT_EQ(LevelBoard[1][1][1], -ROOK) << "position unchanged";
}

TEST_F(MakeUnmake, InternalErrorsHalt) {
  Root({"....k", ".....", ".....", ".....", "R...K"});
  GenerateMoves(1);
  EXPECT_THROW(TryMove(0, 1, 0), FatalStop);
  EXPECT_THROW(TryMove(0, 1, MoveList[1].count + 1), FatalStop);
  EXPECT_THROW(UndoMove(0, 0, WHITE, 1, 1, 2, 1), FatalStop);
  EXPECT_THROW(CopyLevel(0), FatalStop);
  EXPECT_THROW(CopyLevel(12), FatalStop);
  EXPECT_THROW(GenerateMoves(0), FatalStop) << "the first trial move at level 0 is undone at level 0";
}

}  // namespace

namespace {
std::vector<std::string> g_messages;
void Capture(const char* text) { g_messages.emplace_back(text); }
}  // namespace

// Castling leaves the rook's square empty by design; with the trace on, taking
// it back (in the generator's trial or in the search) must not report the
// "moved piece missing" fault, which would stop the trace for a key each time.
TEST_F(MakeUnmake, TakingBackACastlingIsNoEmptyUnmoveFault) {
  castlingAllowed = true;
  queenSideCastling = false;
  TraceLevel = 1;
  SetRulesDiagnosticSink(Capture);
  g_messages.clear();
  Root({"qk..r", ".....", ".....", ".....", "QK..R"});
  GenerateMoves(1);
  bool listed = false;
  for (int i = 1; i <= MoveList[1].count; ++i) {
    const MoveRecord& m = MoveList[1].move[i];
    if (m.FromRow == 1 && m.FromCol == 2 && m.ToRow == 1 && m.ToCol == 5) listed = true;
  }
  EXPECT_TRUE(listed);
  Play(WHITE, 1, 2, 1, 5);
  Undo(WHITE, 1, 2, 1, 5);
  EXPECT_TRUE(g_messages.empty()) << g_messages.front();

  // A piece really missing from its target is still reported.
  Play(WHITE, 1, 1, 2, 1);
  LevelBoard[1][2][1] = EMPTY;
  UndoMove(0, 1, WHITE, 1, 1, 2, 1);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].substr(0, 12), "EMPTY UNMOVE");
  TraceLevel = 0;
}
