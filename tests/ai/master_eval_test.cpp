// The master search's evaluation over positions of random games: its
// features, weighted and blended, give its value (what tuning relies on),
// and the position seen from the other side (colours swapped, rows
// mirrored) has the same value for the side to move.
#include "ai/master_eval.h"

#include <algorithm>
#include <random>
#include <string>

#include "ai/master_board.h"
#include "ai_fixture.h"

namespace {

struct Sum {
  double mg = 0, eg = 0;
};

// Called once per feature by EvalFeatures, with user pointing to the Sum. The weight is an index
// counted from material[0], so material has to stay the place where the numbering begins.
void AddFeature(void* user, int weight, int count) {
  Sum& s = *static_cast<Sum*>(user);
  const master::Score w = (&master::g_evalWeights.material[0])[weight];
  s.mg += master::Mg(w) * count;
  s.eg += master::Eg(w) * count;
}

class MasterEvalTest : public AiTest {};

TEST_F(MasterEvalTest, FeaturesGiveTheValueAndBothSidesSeeTheSame) {
  const GameOptions starts[] = {{false, 5, false, false, false},
                                {false, 6, false, false, false},
                                {true, 5, false, false, false},
                                {true, 6, false, false, false}};
  std::mt19937 rng(99);
  int compared = 0;
  for (const GameOptions& o : starts) {
    for (int game = 0; game < 30; ++game) {
      StartNewGame(o, 700 + static_cast<std::uint64_t>(game));
      sideToMove = WHITE;
      master::PrepareEval();
      for (int ply = 0; ply < 60; ++ply) {
        const std::string where = std::to_string(o.rows) + (o.zorper ? " zorper" : " zorp") + " game " +
                                  std::to_string(game) + " ply " + std::to_string(ply);
        master::Board b;
        master::SetUp(b, GameBoard, sideToMove, nullptr);
        const int value = master::Evaluate(b);

        Sum sum;
        master::EvalFeatures(b, AddFeature, &sum);
        // The phase can exceed kFullPhase; without the cap the endgame sum would get a negative
        // share. At half of kFullPhase, sums of 40 and 20 blend to 30.
        const int phase = std::min(b.phase, master::kFullPhase);
        const double blended = (sum.mg * phase + sum.eg * (master::kFullPhase - phase)) / master::kFullPhase;
        // The features add up from White's point of view while Evaluate answers for the side to
        // move, so 30 becomes -30 with Black to move.
        const double forSide = sideToMove == WHITE ? blended : -blended;
        // Evaluate returns a whole number and the blend here is not rounded, hence the tolerance.
        ASSERT_NEAR(forSide, value, 1.0) << where;

        // Row r goes to boardRows + 1 - r, so on five rows row 2 becomes row 4, and the negated
        // code changes the piece's colour. Columns stay. Row 0 and column 0 remain zero.
        BoardArray mirrored = {};
        for (int r = 1; r <= boardRows; ++r)
          for (int c = 1; c <= boardCols; ++c)
            mirrored[boardRows + 1 - r][c] = static_cast<PieceCode>(-GameBoard[r][c]);
        master::Board m;
        master::SetUp(m, mirrored, 3 - sideToMove, nullptr);
        ASSERT_EQ(master::Evaluate(m), value) << where;
        ++compared;

        LoadRootPosition(GameBoard);
        GenerateMoves(1);
        // Also keeps the remainder below from dividing by zero.
        if (MoveList[1].count == 0) break;
        const MoveRecord& mv = MoveList[1].move[1 + static_cast<int>(rng() % MoveList[1].count)];
        ApplyMove(1, sideToMove, mv.FromRow, mv.FromCol, mv.ToRow, mv.ToCol, mv.PromoKind);
        TakeLevelOneAsGameMove();
      }
    }
  }
  // Games may end early; this makes sure enough of the at most 4 * 30 * 60 = 7200 positions were
  // compared.
  EXPECT_GT(compared, 1000);
}

}  // namespace
