#include "ai/master_eval.h"

#include <algorithm>
#include <cstdlib>

namespace master {

namespace {

using bits::Bit;
using bits::Count;
using bits::First;
using bits::Tables;

// Starting weights; tuned by play.
EvalWeights MakeWeights() {
  EvalWeights w{};
  const Score material[kKindCount + 1] = {S(0, 0),     S(90, 110),    S(0, 0),      S(300, 300), S(280, 280),
                                          S(450, 500), S(850, 900),   S(180, 200),  S(400, 380), S(250, 230),
                                          S(100, 120), S(1100, 1150), S(1000, 1050)};
  for (int k = 0; k <= kKindCount; ++k) w.material[k] = material[k];
  for (int row = 0; row < kRelRows; ++row) {
    for (int f = 0; f < kFiles; ++f) {
      const int centre = f * 8 + (row >= 1 && row <= 3 ? 8 : 0);
      for (int k : {BISHOP, KNIGHT, EARL, WIZARD, JOKER, DUKE}) w.square[k][row][f] = S(centre, centre / 2);
      w.square[ROOK][row][f] = S(row == 3 ? 10 : 0, 0);
      w.square[QUEEN][row][f] = S(centre / 2, centre / 2);
      w.square[MOTHER][row][f] = S(centre / 2, centre / 2);
      w.square[KING][row][f] = S(row == 0 ? 10 : -10 * row, centre);
      w.square[PAWN][row][f] = S(row * 8 + (f == 2 ? 5 : 0), row * 12);
      w.square[ARCHER][row][f] = S(row * 8, row * 12);
    }
  }
  const Score mobility[kKindCount + 1] = {S(0, 0), S(0, 0), S(0, 0), S(6, 6), S(6, 6), S(5, 6), S(3, 5),
                                          S(4, 4), S(3, 3), S(0, 0), S(0, 0), S(3, 5), S(2, 3)};
  for (int k = 0; k <= kKindCount; ++k) w.mobility[k] = mobility[k];
  const Score passed[kRelRows] = {S(0, 0), S(60, 120), S(25, 60), S(10, 25), S(5, 10), S(0, 0)};
  for (int r = 0; r < kRelRows; ++r) w.passed[r] = passed[r];
  w.passedFree = S(10, 25);
  w.kingAttack = S(8, 4);
  w.hanging = S(25, 30);
  w.attackedByPawn = S(40, 40);
  w.frozen = S(10, 10);
  w.blocked = S(-5, -10);
  const Score few[kFewMoves] = {S(-150, -200), S(-80, -120), S(-40, -60), S(-20, -30), S(-10, -15)};
  for (int i = 0; i < kFewMoves; ++i) w.fewMoves[i] = few[i];
  w.tempo = S(15, 10);
  const int phase[kKindCount + 1] = {0, 0, 0, 1, 1, 2, 4, 1, 2, 1, 0, 5, 5};
  for (int k = 0; k <= kKindCount; ++k) w.phase[k] = phase[k];
  return w;
}

// For the board size of the last PrepareEval: the squares before a pawn of
// each side on each square, in its own and the neighbouring columns.
Bits g_frontSpan[3][bits::kSquares];

Bits FrozenOf(const Board& b, int side) { return bits::AnyFreezer(b, 3 - side) ? bits::Frozen(b, side) : 0; }

int Taper(Score s, int phase) {
  const int p = std::min(phase, kFullPhase);
  return (Mg(s) * p + Eg(s) * (kFullPhase - p)) / kFullPhase;
}

}  // namespace

EvalWeights g_evalWeights = MakeWeights();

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
