// The kind rows and what the square sets derive from them: every kind's
// targets, attacks and reach agree with the movement rules square by square,
// and a move's type is decided as ApplyMove decides it.
#include <cstring>
#include <string>
#include <vector>

#include "rules/bits.h"
#include "rules/movetype.h"
#include "rules_fixture.h"

namespace {

using Rows = std::vector<std::string>;

// A crowded position with both sides' pieces scattered over the board; the
// kind under test is put on each empty square and on each own piece's square
// in turn.
const Rows kScatter5 = {
    "r.n.q",  // row 5
    ".p.b.",  // row 4
    "..P.p",  // row 3
    "P.e.N",  // row 2
    ".B.RK",  // row 1
};
const Rows kScatter6 = {
    "r.n.q", ".p.b.", "a....", "..P.p", "P.e.N", ".B.RK",
};
// Castling open on either side, and a black pawn that has just stepped two
// rows from (4, 3) to (2, 3).
const Rows kQueenSide5 = {"r...k", ".p.b.", ".....", "P.p.N", "R...K"};
const Rows kKingSide5 = {".k..r", ".p.b.", ".....", "P.p.N", ".K..R"};
const Rows kQueenSideBefore = {"r...k", ".ppb.", ".....", "P...N", "R...K"};
const Rows kKingSideBefore = {".k..r", ".ppb.", ".....", "P...N", ".K..R"};

class KindRowsTest : public RulesTest, public ::testing::WithParamInterface<int> {
 protected:
  // Compares, for the piece of `side` on every square in turn, the square
  // sets' answers with IsLegalMove's, square by square.
  void CheckEverySquare(const Rows& rows, int kind, int side) {
    BoardArray board;
    DrawBoard(board, rows);
    for (int r = 1; r <= boardRows; ++r) {
      for (int c = 1; c <= boardCols; ++c) {
        BoardArray b;
        std::memcpy(b, board, sizeof b);
        const PieceCode was = b[r][c];
        if (was != EMPTY && !IsOwnPiece(side, was)) continue;
        b[r][c] = static_cast<PieceCode>(side == WHITE ? -kind : kind);
        b[0][1] = b[0][2] = 0;
        for (int rr = 1; rr <= boardRows; ++rr)
          for (int cc = 1; cc <= boardCols; ++cc) ++b[0][b[rr][cc] < 0 ? 1 : b[rr][cc] > 0 ? 2 : 0];
        std::memcpy(GameBoard, b, sizeof b);
        sideToMove = side;
        LoadRootPosition(GameBoard);
        const bits::Pos& p = bits::Current(1);
        const int s = bits::Sq(r, c);
        bool ok = true;
        const bits::Bits targets = bits::TargetsFrom(p, side, s, ok);
        const bits::Bits attacks = bits::CaptureTargets(p, side, s);
        for (int tr = 1; tr <= boardRows; ++tr) {
          for (int tc = 1; tc <= boardCols; ++tc) {
            const int q = bits::Sq(tr, tc);
            const bool legal = IsLegalMove(1, side, r, c, tr, tc);
            const std::string where = PieceName[kind] + std::string(" on ") + std::to_string(r) + "," +
                                      std::to_string(c) + " to " + std::to_string(tr) + "," +
                                      std::to_string(tc);
            EXPECT_EQ((targets >> q) & 1u, legal ? 1u : 0u) << "targets: " << where;
            EXPECT_EQ((bits::ReachTo(p, side, q) >> s) & 1u, legal ? 1u : 0u) << "reach: " << where;
            if (IsOwnPiece(3 - side, b[tr][tc]) && !IsFrozen(1, side, r, c)) {
              EXPECT_EQ((attacks >> q) & 1u, legal ? 1u : 0u) << "attacks: " << where;
            }
          }
        }
        // The list's count from the square sets, the list itself the
        // documented way (which diagnostics on choose).
        if (CanGenerateMovesFast(p, 1, side)) {
          const int counted = CountMovesFast(p, bits::AttacksOf(p), side);
          TraceLevel = 1;
          GenerateMoves(1);
          TraceLevel = 0;
          EXPECT_EQ(counted, MoveList[1].count) << PieceName[kind] << " on " << r << "," << c;
        }
      }
    }
  }
};

TEST_P(KindRowsTest, SquareSetsAgreeWithTheMovementRules) {
  const int kind = GetParam();
  for (int side = WHITE; side <= BLACK; ++side) {
    CheckEverySquare(kScatter5, kind, side);
    UseBoard(6);
    CheckEverySquare(kScatter6, kind, side);
    UseBoard(5);
  }
}

TEST_P(KindRowsTest, SquareSetsAgreeWithEnPassantAndCastlingOn) {
  const int kind = GetParam();
  enPassantAllowed = true;
  castlingAllowed = true;
  for (bool queenSide : {true, false}) {
    queenSideCastling = queenSide;
    DrawBoard(PositionHistory[kHistorySlots], queenSide ? kQueenSideBefore : kKingSideBefore);
    HistorySlot = 1;
    for (int side = WHITE; side <= BLACK; ++side)
      CheckEverySquare(queenSide ? kQueenSide5 : kKingSide5, kind, side);
  }
}

std::string KindName(const ::testing::TestParamInfo<int>& kind) { return kKinds[kind.param].name; }
INSTANTIATE_TEST_SUITE_P(EveryKind, KindRowsTest, ::testing::Range(1, kKindCount + 1), KindName);

struct TypeCase {
  const char* what;
  PieceCode piece;
  PieceCode target;
  int fr, fc, tr, tc;
  MoveType type;
};

TEST_F(RulesTest, AMovesTypeIsDecidedInApplyMovesOrder) {
  castlingAllowed = true;
  queenSideCastling = true;
  PromoRow[WHITE] = 5;
  PromoRow[BLACK] = 1;
  const PieceCode P = -PAWN, A = -ARCHER, K = -KING, R = -ROOK, N = -KNIGHT;
  const TypeCase cases[] = {
      {"pawn steps", P, EMPTY, 2, 1, 3, 1, MoveType::kPlain},
      {"pawn captures", P, PAWN, 2, 1, 3, 2, MoveType::kPlain},
      {"pawn diagonally onto an empty square", P, EMPTY, 4, 2, 5, 3, MoveType::kEnPassant},
      {"pawn onto the promotion row", P, EMPTY, 4, 2, 5, 2, MoveType::kPromotion},
      {"pawn captures onto the promotion row", P, ROOK, 4, 2, 5, 3, MoveType::kPromotion},
      {"archer diagonally onto an empty square", A, EMPTY, 2, 2, 3, 3, MoveType::kPlain},
      {"archer onto the promotion row", A, QUEEN, 3, 4, 5, 4, MoveType::kPromotion},
      {"knight onto the promotion row", N, EMPTY, 3, 2, 5, 3, MoveType::kPlain},
      {"king onto its own rook", K, R, 1, 5, 1, 1, MoveType::kCastling},
      {"king onto an enemy rook", K, ROOK, 1, 5, 1, 4, MoveType::kPlain},
      {"king onto its own rook off the home row", K, R, 2, 5, 2, 4, MoveType::kPlain},
      {"rook onto its own king", R, K, 1, 1, 1, 5, MoveType::kPlain},
  };
  for (const TypeCase& t : cases)
    EXPECT_EQ(static_cast<int>(MoveTypeOf(WHITE, t.piece, t.target, t.fr, t.fc, t.tr, t.tc)),
              static_cast<int>(t.type))
        << t.what;
}

}  // namespace
