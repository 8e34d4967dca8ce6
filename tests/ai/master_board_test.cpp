// The master search's position against the game's own rules: over random
// games from every kind of start, the same legal moves (frozen pieces,
// promotions, castling and en passant included), the same check, the same
// position after each move, and the keys and sums it keeps move by move
// equal to those of the position set up afresh.
#include "ai/master_board.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "ai/master_eval.h"
#include "ai_fixture.h"
#include "rules/movetype.h"

namespace {

using master::Board;
using master::Move;

using MoveKey = std::tuple<int, int, int, int, int>;

// Reads the list that GenerateMoves(1) left in MoveList[1], so the caller must have run that for
// the current position first. Entries count from 1, and the set drops the generator's order, which
// the two sides need not share.
std::set<MoveKey> GameMoves() {
  std::set<MoveKey> s;
  for (int i = 1; i <= MoveList[1].count; ++i) {
    const MoveRecord& m = MoveList[1].move[i];
    s.insert({m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind});
  }
  return s;
}

// Generate may list moves that break the rules, and Legal judges a move by the position it leads
// to. So each one is made on a scratch board first and skipped if Legal refuses it. Going through
// ToRecord puts the result in the same terms as GameMoves.
std::set<MoveKey> MasterMoves(const Board& b, master::Gen gen) {
  Move moves[master::kMaxMoves];
  const int n = master::Generate(b, master::InCheck(b), gen, moves);
  std::set<MoveKey> s;
  for (int i = 0; i < n; ++i) {
    Board c;
    master::Make(b, moves[i], c);
    if (!master::Legal(b, moves[i], c, master::InCheck(b))) continue;
    const MoveRecord r = master::ToRecord(moves[i]);
    s.insert({r.FromRow, r.FromCol, r.ToRow, r.ToCol, r.PromoKind});
  }
  return s;
}

// The board alone cannot show that a pawn has just made a double step, so the position before it
// is handed over too, or nullptr while the history holds none.
Board GamePosition() {
  Board b;
  master::SetUp(b, GameBoard, sideToMove, HistorySlot > 0 ? &PreviousPosition(1) : nullptr);
  return b;
}

// For failure messages: the key {2, 1, 3, 1, 0} reads "2,1->3,1=0", the last number being the
// promotion kind.
std::string Text(const MoveKey& m) {
  return std::to_string(std::get<0>(m)) + "," + std::to_string(std::get<1>(m)) + "->" +
         std::to_string(std::get<2>(m)) + "," + std::to_string(std::get<3>(m)) + "=" +
         std::to_string(std::get<4>(m));
}

struct Start {
  const char* name;
  GameOptions options;
  int games;
};

// What the random games came across, so that a start that never shows a
// special move is noticed.
struct Seen {
  int enPassant = 0;
  int castling = 0;
  int promotion = 0;
  int frozen = 0;
  int noMove = 0;
};

class MasterBoardTest : public AiTest {};

TEST_F(MasterBoardTest, MovesChecksAndPositionsAgreeWithTheGameOverRandomGames) {
  const Start starts[] = {
      {"zorp 5", {false, 5, false, false, false}, 40},
      {"zorp 6", {false, 6, false, false, false}, 30},
      {"zorp 5 queen side, en passant", {false, 5, true, true, true}, 40},
      {"zorp 6 king side, en passant", {false, 6, true, false, true}, 40},
      {"zorper 5", {true, 5, false, false, false}, 80},
      {"zorper 6 en passant", {true, 6, false, false, true}, 80},
  };
  // One generator runs through all the starts, so changing the number of games of one start
  // changes the random moves of the starts after it.
  std::mt19937 rng(20240611);
  Seen seen;
  for (const Start& start : starts) {
    for (int game = 0; game < start.games; ++game) {
      StartNewGame(start.options, 1000 + static_cast<std::uint64_t>(game));
      sideToMove = WHITE;
      master::PrepareEval();
      for (int ply = 0; ply < 120; ++ply) {
        const std::string where =
            std::string(start.name) + " game " + std::to_string(game) + " ply " + std::to_string(ply);
        // These two calls fill MoveList[1] and InCheck[1], which the checks below read. They are
        // repeated every ply because ApplyMove further down works on level 1 as well.
        LoadRootPosition(GameBoard);
        GenerateMoves(1);
        const Board b = GamePosition();
        ASSERT_EQ(master::InCheck(b), InCheck[1][sideToMove]) << where;
        const std::set<MoveKey> legal = GameMoves();
        const std::set<MoveKey> mine = MasterMoves(b, master::Gen::kAll);
        // A list with kMaxMoves entries may have been cut short, so a move missing from it would
        // prove nothing. The sets are compared only below that limit.
        if (MoveList[1].count < kMaxMoves) {
          for (const MoveKey& m : legal) EXPECT_TRUE(mine.count(m)) << where << ": missing " << Text(m);
          for (const MoveKey& m : mine) EXPECT_TRUE(legal.count(m)) << where << ": not legal " << Text(m);
          // The loops above report every differing move without stopping; this then ends the test,
          // since later plies would only add noise.
          ASSERT_EQ(legal.size(), mine.size()) << where;
        }
        ASSERT_EQ(master::HasLegalMove(b, master::InCheck(b)), !legal.empty()) << where;
        // Noisy and quiet moves split the moves between them.
        std::set<MoveKey> split = MasterMoves(b, master::Gen::kNoisy);
        // The insert fails if a quiet move was among the noisy ones already; the comparison after
        // the loop then shows that no move was left out of both.
        for (const MoveKey& m : MasterMoves(b, master::Gen::kQuiet))
          ASSERT_TRUE(split.insert(m).second) << where;
        ASSERT_EQ(split, mine) << where;
        if (bits::AnyFreezer(b, 3 - sideToMove) && (bits::Frozen(b, sideToMove) & b.side[sideToMove]))
          ++seen.frozen;
        // Must come before the draw below: a discrete_distribution without weights yields 0, which
        // would pick entry 1 of an empty list.
        if (legal.empty()) {
          ++seen.noMove;
          break;
        }

        // A random move, the special ones and captures more often, played both ways.
        std::vector<int> weights;
        for (int i = 1; i <= MoveList[1].count; ++i) {
          const MoveRecord& m = MoveList[1].move[i];
          const PieceCode p = GameBoard[m.FromRow][m.FromCol];
          const MoveType t =
              MoveTypeOf(sideToMove, p, GameBoard[m.ToRow][m.ToCol], m.FromRow, m.FromCol, m.ToRow, m.ToCol);
          const bool doubleStep = KindOf(p) == PAWN && (m.ToRow - m.FromRow == 2 || m.FromRow - m.ToRow == 2);
          // The first matching case counts. With one castling move, two captures and ten plain
          // moves the weights add up to 40 + 12 + 10 = 62, so castling is picked about two times
          // in three. Double steps are favoured because en passant can only follow one.
          weights.push_back(t == MoveType::kEnPassant || t == MoveType::kCastling     ? 40
                            : doubleStep                                              ? 8
                            : GameBoard[m.ToRow][m.ToCol] != EMPTY || m.PromoKind > 0 ? 6
                                                                                      : 1);
        }
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        // Weights count from 0 and moves from 1, hence the added 1.
        const MoveRecord m = MoveList[1].move[1 + pick(rng)];
        const Move mm = master::FromRecord(m);
        ASSERT_TRUE(master::IsPseudoLegal(b, master::InCheck(b), mm)) << where;
        // Piece, type and expected capture are all read from GameBoard here, before the move is
        // played and the board changes.
        const PieceCode piece = GameBoard[m.FromRow][m.FromCol];
        const MoveType type = MoveTypeOf(sideToMove, piece, GameBoard[m.ToRow][m.ToCol], m.FromRow, m.FromCol,
                                         m.ToRow, m.ToCol);
        seen.enPassant += type == MoveType::kEnPassant;
        seen.castling += type == MoveType::kCastling;
        seen.promotion += type == MoveType::kPromotion;
        const int taken = master::CapturedBy(b, mm);
        // En passant takes the pawn beside the mover, not on the target square: from 3,2 to 4,3 it
        // is the one on 3,3. Castling must report nothing taken, whatever the target square holds.
        const int expectTaken = type == MoveType::kEnPassant  ? GameBoard[m.FromRow][m.ToCol]
                                : type == MoveType::kCastling ? 0
                                                              : GameBoard[m.ToRow][m.ToCol];
        ASSERT_EQ(taken, expectTaken) << where;
        Board c;
        master::Make(b, mm, c);
        ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
        // The loop never changes sideToMove or GameBoard itself; it relies on this call to carry
        // the game on to the next ply.
        TakeLevelOneAsGameMove();
        BoardArray made;
        master::ToArray(c, made);
        // Starts at 0 because row 0 holds figures for each side, such as GameBoard[0][WHITE], and
        // these must agree too.
        for (int r = 0; r <= boardRows; ++r)
          for (int col = 0; col <= boardCols; ++col) ASSERT_EQ(made[r][col], GameBoard[r][col]) << where;
        // Every ply starts from a position set up afresh, so a mismatch here comes from this one
        // Make and not from errors piled up earlier.
        const Board fresh = GamePosition();
        ASSERT_EQ(c.boardKey, fresh.boardKey) << where;
        ASSERT_EQ(c.Key(), fresh.Key()) << where;
        ASSERT_EQ(c.ep, fresh.ep) << where;
        ASSERT_EQ(c.psq, fresh.psq) << where;
        ASSERT_EQ(c.phase, fresh.phase) << where;
        ASSERT_EQ(c.king[1], fresh.king[1]) << where;
        ASSERT_EQ(c.king[2], fresh.king[2]) << where;
      }
    }
  }
  // Totals over all starts together, not for each start.
  EXPECT_GT(seen.enPassant, 0);
  EXPECT_GT(seen.castling, 0);
  EXPECT_GT(seen.promotion, 0);
  EXPECT_GT(seen.frozen, 0);
  EXPECT_GT(seen.noMove, 0);
}

}  // namespace
