#include "ai/master_eval.h"

#include <algorithm>
#include <cstdlib>

namespace master {

namespace {

using bits::Bit;
using bits::Count;
using bits::First;
using bits::Tables;

// The weights, tuned on positions of the master search's games against itself.
constexpr EvalWeights kWeights = {
    // material
    {S(0, 0), S(90, 110), S(0, 0), S(390, 341), S(356, 328), S(543, 556), S(785, 863), S(178, 172),
     S(506, 483), S(183, 179), S(79, 118), S(985, 1042), S(912, 961)},
    // squares, by the row counted from the side's home row and the column's distance from the edge
    {
        // none
        {{S(0, 0), S(0, 0), S(0, 0)},
         {S(0, 0), S(0, 0), S(0, 0)},
         {S(0, 0), S(0, 0), S(0, 0)},
         {S(0, 0), S(0, 0), S(0, 0)},
         {S(0, 0), S(0, 0), S(0, 0)},
         {S(0, 0), S(0, 0), S(0, 0)}},
        // pawn
        {{S(0, 0), S(0, 0), S(5, 0)},
         {S(28, 40), S(34, 28), S(24, -17)},
         {S(25, 10), S(28, 40), S(46, -8)},
         {S(-2, 1), S(86, -13), S(-14, 4)},
         {S(115, -7), S(12, 32), S(86, 94)},
         {S(40, 60), S(40, 60), S(45, 60)}},
        // king
        {{S(1, -65), S(4, -38), S(36, -16)},
         {S(-39, -3), S(0, 16), S(-24, 3)},
         {S(-89, 15), S(7, 55), S(21, 83)},
         {S(-85, 32), S(-79, 73), S(-14, 109)},
         {S(-62, -29), S(-62, 6), S(-71, 31)},
         {S(-72, -55), S(-27, -46), S(-49, -47)}},
        // bishop
        {{S(35, -80), S(71, 37), S(-30, 12)},
         {S(92, 62), S(-35, -29), S(12, 76)},
         {S(-18, -35), S(75, 44), S(-69, -88)},
         {S(56, 74), S(-5, -76), S(86, 29)},
         {S(-26, 7), S(83, 51), S(-36, -80)},
         {S(32, 66), S(-4, -50), S(50, 48)}},
        // knight
        {{S(92, 82), S(7, 1), S(90, 79)},
         {S(-33, 63), S(3, 46), S(80, 11)},
         {S(87, 42), S(25, 46), S(20, -80)},
         {S(41, 42), S(48, 45), S(26, -70)},
         {S(38, 60), S(91, 46), S(48, 28)},
         {S(69, 18), S(55, 93), S(8, 42)}},
        // rook
        {{S(4, -24), S(18, -13), S(49, -50)},
         {S(-1, -67), S(-34, -18), S(-25, -37)},
         {S(63, 52), S(5, 65), S(60, 52)},
         {S(54, 60), S(70, 81), S(88, 48)},
         {S(-38, -6), S(-20, 35), S(38, 29)},
         {S(9, 26), S(-4, 19), S(36, 35)}},
        // queen
        {{S(-65, 2), S(24, -56), S(29, -71)},
         {S(18, 42), S(0, -6), S(-8, -22)},
         {S(-34, 14), S(18, -1), S(54, 48)},
         {S(41, 15), S(-1, 1), S(-61, 41)},
         {S(80, 84), S(72, 92), S(-103, -92)},
         {S(53, 5), S(27, 31), S(-1, 3)}},
        // earl
        {{S(28, -7), S(75, 25), S(57, -17)},
         {S(8, 4), S(16, 8), S(24, 12)},
         {S(-59, -32), S(-13, 66), S(-24, -7)},
         {S(9, 11), S(16, 8), S(24, 12)},
         {S(-8, -59), S(65, 16), S(-14, -70)},
         {S(0, 0), S(8, 4), S(16, 8)}},
        // wizard
        {{S(-55, 47), S(-5, 53), S(17, 30)},
         {S(-4, 58), S(77, 40), S(102, 98)},
         {S(-58, -25), S(-34, -51), S(-29, -67)},
         {S(68, 39), S(35, -94), S(48, -33)},
         {S(75, 55), S(53, -3), S(-62, -68)},
         {S(-14, -16), S(37, 52), S(68, 71)}},
        // joker
        {{S(9, -40), S(17, -52), S(13, -12)},
         {S(-38, -54), S(-25, -25), S(-30, 56)},
         {S(-5, -10), S(13, -12), S(44, 26)},
         {S(-13, -42), S(-68, -19), S(35, 15)},
         {S(-42, -19), S(-75, -65), S(3, 36)},
         {S(-43, -23), S(-43, -32), S(-47, 44)}},
        // archer
        {{S(86, 59), S(-35, -13), S(7, -83)},
         {S(20, 53), S(-18, 1), S(-40, -3)},
         {S(-46, -19), S(97, 47), S(-15, 94)},
         {S(-65, 58), S(-49, 12), S(21, 36)},
         {S(-63, -40), S(89, 109), S(-4, 31)},
         {S(40, 60), S(40, 60), S(40, 60)}},
        // duke
        {{S(25, -92), S(-25, -18), S(6, -53)},
         {S(38, -43), S(-7, 54), S(60, 29)},
         {S(-76, -71), S(-73, -15), S(-19, -29)},
         {S(31, -15), S(-100, -96), S(-40, -47)},
         {S(-1, -18), S(-54, -16), S(-11, 0)},
         {S(22, 2), S(9, -2), S(11, 9)}},
        // mother
        {{S(-17, 68), S(-10, 9), S(-14, 5)},
         {S(-23, -29), S(55, -12), S(-49, 43)},
         {S(-51, -93), S(-64, -12), S(81, 30)},
         {S(-41, -61), S(-74, -35), S(-65, -38)},
         {S(-59, -57), S(-66, -60), S(-58, 25)},
         {S(-73, -56), S(13, 32), S(-56, -56)}},
    },
    // mobility
    {S(0, 0), S(0, 0), S(0, 0), S(55, 5), S(58, 35), S(45, 30), S(16, 45), S(27, -16), S(23, 65), S(-2, -3),
     S(0, 0), S(21, -1), S(-11, 15)},
    // passed, by the rows to go
    {S(45, 39), S(7, 42), S(-12, 65), S(-23, 18), S(24, -48), S(-5, 46)},
    S(18, 4),     // passedFree
    S(37, -2),    // kingAttack
    S(49, 53),    // hanging
    S(135, 120),  // attackedByPawn
    S(93, 88),    // frozen
    S(-22, -56),  // blocked
    // few moves
    {S(-150, -200), S(42, -206), S(62, 31), S(52, 10), S(-4, -13)},
    S(21, -12),  // tempo
    // phase
    {0, 0, 0, 1, 1, 2, 4, 1, 2, 1, 0, 5, 5},
};

// For the board size of the last PrepareEval: the squares before a pawn of
// each side on each square, in its own and the neighbouring columns.
Bits g_frontSpan[3][bits::kSquares];

Bits FrozenOf(const Board& b, int side) { return bits::AnyFreezer(b, 3 - side) ? bits::Frozen(b, side) : 0; }

int Taper(Score s, int phase) {
  const int p = std::min(phase, kFullPhase);
  return (Mg(s) * p + Eg(s) * (kFullPhase - p)) / kFullPhase;
}

}  // namespace

EvalWeights g_evalWeights = kWeights;

void PrepareEval() {
  const int rows = boardRows;
  const EvalWeights& w = g_evalWeights;
  for (auto& code : g_pieceSquares.of)
    for (Score& v : code) v = 0;
  for (int k = 1; k <= kKindCount; ++k) {
    g_pieceSquares.phase[k] = w.phase[k];
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= kMaxBoardCols; ++c) {
        const int sq = bits::Sq(r, c);
        const int file = std::min(c - 1, kMaxBoardCols - c);
        g_pieceSquares.of[-k + kKindCount][sq] = w.material[k] + w.square[k][r - 1][file];
        g_pieceSquares.of[k + kKindCount][sq] = -(w.material[k] + w.square[k][rows - r][file]);
      }
    }
  }
  g_pieceSquares.phase[0] = 0;
  for (int k = 0; k <= kKindCount; ++k) {
    const Score m = w.material[k];
    g_exchangeValue[k] = k == KING ? 20000 : (Mg(m) + Eg(m)) / 2;
  }
  const Tables& t = bits::TablesFor(rows);
  for (int side = 1; side <= 2; ++side) {
    for (int sq = 0; sq < bits::kSquares; ++sq) {
      Bits span = 0;
      if (t.board & Bit(sq)) {
        const int c = bits::ColOf(sq);
        for (int r = 1; r <= rows; ++r) {
          const bool ahead = side == WHITE ? r > bits::RowOf(sq) : r < bits::RowOf(sq);
          if (!ahead) continue;
          for (int cc = c - 1; cc <= c + 1; ++cc)
            if (cc >= 1 && cc <= kMaxBoardCols) span |= Bit(bits::Sq(r, cc));
        }
      }
      g_frontSpan[side][sq] = span;
    }
  }
}

int g_exchangeValue[kKindCount + 1];

namespace {

// Every term of the evaluation but the piece-square sum (which the position
// keeps, and which `kPieceSquares` adds piece by piece instead): each weight
// with how often it counts for White less how often for Black.
template <bool kPieceSquares, class Sink>
[[gnu::always_inline]] inline void Terms(const Board& b, const EvalWeights& w, Sink& sink) {
  const Tables& t = *b.t;
  if constexpr (kPieceSquares) {
    for (Bits m = b.occ; m; m &= m - 1) {
      const int sq = First(m);
      const int code = b.code[sq];
      const int k = KindOf(code);
      const int file = std::min(bits::ColOf(sq) - 1, kMaxBoardCols - bits::ColOf(sq));
      const int row = code < 0 ? bits::RowOf(sq) - 1 : boardRows - bits::RowOf(sq);
      sink.Add(w.material[k], code < 0 ? 1 : -1);
      sink.Add(w.square[k][row][file], code < 0 ? 1 : -1);
    }
  }

  // What each side's unfrozen pieces attack, once and twice, and by pawns.
  const Bits frozen[3] = {0, FrozenOf(b, WHITE), FrozenOf(b, BLACK)};
  Bits att[3] = {0, 0, 0}, att2[3] = {0, 0, 0}, pawnAtt[3] = {0, 0, 0};
  struct PieceReach {
    std::int8_t kind;
    Bits reach;
  };
  PieceReach reach[3][kBlocSize + 6];
  int n[3] = {0, 0, 0};
  const Bits empty = t.board & ~b.occ;
  for (int side = 1; side <= 2; ++side) {
    const Bits own = b.side[side];
    bits::ForEachKind([&]<int K>() {
      if constexpr (K != 0) {
        constexpr KindRow k = kKinds[K];
        for (Bits m = b.kind[side][K] & ~frozen[side]; m; m &= m - 1) {
          const int sq = First(m);
          const Bits a = bits::Spread<AttackReach(k)>(t, side, sq, b.occ);
          att2[side] |= att[side] & a;
          att[side] |= a;
          if constexpr (k.promotes) pawnAtt[side] |= a;
          if constexpr (!k.promotes && K != KING) {
            Bits go = a & ~own;
            if constexpr (k.steps != 0) go |= bits::Spread<k.steps>(t, side, sq, b.occ) & empty;
            if (n[side] < kBlocSize + 6) reach[side][n[side]++] = {K, go};
          }
        }
      }
    });
  }

  for (int side = 1; side <= 2; ++side) {
    const int opp = 3 - side;
    const int sign = side == WHITE ? 1 : -1;
    int moves = 0;
    for (int i = 0; i < n[side]; ++i) {
      moves += Count(reach[side][i].reach);
      sink.Add(w.mobility[reach[side][i].kind], sign * Count(reach[side][i].reach & ~pawnAtt[opp]));
    }

    // Pawn-like pieces: the free ones by how far they have to go, the blocked ones.
    const Bits enemyPawns = b.kind[opp][PAWN] | b.kind[opp][ARCHER];
    for (Bits m = (b.kind[side][PAWN] | b.kind[side][ARCHER]); m; m &= m - 1) {
      const int sq = First(m);
      const bool blocked = (t.ahead1[side][sq] & b.occ) != 0;
      if (!(frozen[side] & bits::Bit(sq))) moves += !blocked + Count(t.aheadDiag[side][sq] & b.side[opp]);
      if (blocked) sink.Add(w.blocked, sign);
      if (g_frontSpan[side][sq] & enemyPawns) continue;
      const int toGo = std::abs(PromoRow[side] - bits::RowOf(sq));
      sink.Add(w.passed[std::min(toGo, kRelRows - 1)], sign);
      if (!blocked) sink.Add(w.passedFree, sign);
    }

    const int ks = b.king[side];
    if (ks >= 0) {
      const Bits zone = t.adj[ks];
      sink.Add(w.kingAttack, -sign * (Count(att[opp] & zone) + Count(att2[opp] & zone)));
      if (!(frozen[side] & bits::Bit(ks))) moves += Count(zone & ~b.side[side] & ~att[opp]);
    }
    // Few moves left: the side is near to having none, which loses.
    if (moves < kFewMoves) sink.Add(w.fewMoves[moves], sign);
    const Bits officers = b.side[side] & ~b.kind[side][KING] & ~b.kind[side][PAWN] & ~b.kind[side][ARCHER];
    sink.Add(w.hanging, -sign * Count(b.side[side] & ~b.kind[side][KING] & att[opp] & ~att[side]));
    sink.Add(w.attackedByPawn, -sign * Count(officers & pawnAtt[opp]));
    sink.Add(w.frozen, -sign * Count(frozen[side] & b.side[side]));
  }
  sink.Add(w.tempo, b.stm == WHITE ? 1 : -1);
}

struct ScoreSum {
  Score s;
  [[gnu::always_inline]] void Add(const Score& weight, int n) { s += weight * n; }
};

}  // namespace

int Evaluate(const Board& b) {
  ScoreSum sum{b.psq};
  Terms<false>(b, g_evalWeights, sum);
  const int v = Taper(sum.s, b.phase);
  return b.stm == WHITE ? v : -v;
}

void EvalFeatures(const Board& b, FeatureSink add, void* user) {
  struct Forward {
    FeatureSink add;
    void* user;
    void Add(const Score& weight, int n) {
      if (n != 0) add(user, static_cast<int>(&weight - &g_evalWeights.material[0]), n);
    }
  } forward{add, user};
  Terms<true>(b, g_evalWeights, forward);
}

}  // namespace master
