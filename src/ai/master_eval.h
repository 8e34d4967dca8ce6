// The master search's evaluation: material and piece-square values (kept
// move by move in the position), mobility, pawns on their way to promotion,
// the king's surroundings, pieces left hanging, frozen pieces, and the move.
// Middle game and end game values are blended by the material left. The
// weights live in one table (EvalWeights), so that they can be tuned by play.
#pragma once

#include <cstddef>

#include "ai/master_board.h"

namespace master {

// Squares are seen from the side's own home row: `row` 0 is the home row,
// `file` 0..2 the distance of the column from the edge (the board's two
// halves score alike).
constexpr int kRelRows = kMaxBoardRows;
constexpr int kFiles = 3;
constexpr int kFewMoves = 5;

struct EvalWeights {
  Score material[kKindCount + 1];
  Score square[kKindCount + 1][kRelRows][kFiles];
  Score mobility[kKindCount + 1];  // per square a piece may go to
  // A pawn-like piece with no enemy pawn before it or beside its way, by
  // the rows it still has to go (1..5).
  Score passed[kRelRows];
  Score passedFree;      // ... and the square before it empty
  Score kingAttack;      // per enemy attack on a square next to the king
  Score hanging;         // a piece attacked and not defended
  Score attackedByPawn;  // an officer a pawn attacks
  Score frozen;          // a piece of ours frozen by a wizard
  Score blocked;         // a pawn-like piece with a piece before it
  // A side with fewer than kFewMoves moves (as the pieces reach, the king's
  // onto unattacked squares), by how many: with none it loses.
  Score fewMoves[kFewMoves];
  Score tempo;
  int phase[kKindCount + 1];  // each kind's share of the game phase
};
// The weights as one array of Scores, in the order above: what tuning adjusts.
constexpr int kWeightCount = static_cast<int>(offsetof(EvalWeights, phase) / sizeof(Score));
extern EvalWeights g_evalWeights;
// The game phase of the full set of officers: from it down to 0 the
// middle game values give way to the end game ones.
constexpr int kFullPhase = 16;

// Makes the piece-square sums of g_pieceSquares from the weights for the
// game's board size (boardRows). Runs before every search.
void PrepareEval();
// The position's value for the side to move, in centipawns.
int Evaluate(const Board& b);
// The terms of the evaluation of b as features, for tuning: for each weight
// (its index in the array of Scores EvalWeights begins with) how often it
// counts for White less how often for Black, the piece-square values piece
// by piece. Before the middle game and end game blend, by b.phase.
using FeatureSink = void (*)(void* user, int weight, int count);
void EvalFeatures(const Board& b, FeatureSink add, void* user);

// A kind's value in exchanges: move ordering, the exchange test and pruning
// (set by PrepareEval).
extern int g_exchangeValue[kKindCount + 1];
inline int ExchangeValue(int kind) { return g_exchangeValue[kind]; }

}  // namespace master
