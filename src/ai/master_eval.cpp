#include "ai/master_eval.h"

#include <algorithm>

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

int ExchangeValue(int kind) {
  if (kind == KING) return 20000;
  const Score m = g_evalWeights.material[kind];
  return (Mg(m) + Eg(m)) / 2;
}

int Evaluate(const Board& b) {
  const Tables& t = *b.t;
  const EvalWeights& w = g_evalWeights;
  Score s = b.psq;

  // What each side's unfrozen pieces attack, once and twice, and by pawns.
  Bits frozen[3] = {0, FrozenOf(b, WHITE), FrozenOf(b, BLACK)};
  Bits att[3] = {0, 0, 0}, att2[3] = {0, 0, 0}, pawnAtt[3] = {0, 0, 0};
  struct PieceReach {
    std::int8_t sq;
    std::int8_t kind;
    Bits reach;
  };
  PieceReach reach[3][kBlocSize + 6];
  int n[3] = {0, 0, 0};
  for (int side = 1; side <= 2; ++side) {
    const Bits own = b.side[side];
    const Bits empty = t.board & ~b.occ;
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
            if (n[side] < kBlocSize + 6) reach[side][n[side]++] = {static_cast<std::int8_t>(sq), K, go};
          }
        }
      }
    });
  }

  for (int side = 1; side <= 2; ++side) {
    const int opp = 3 - side;
    Score mine = 0;
    for (int i = 0; i < n[side]; ++i)
      mine += w.mobility[reach[side][i].kind] * Count(reach[side][i].reach & ~pawnAtt[opp]);

    // Pawn-like pieces with no enemy pawn in their way.
    const Bits enemyPawns = b.kind[opp][PAWN] | b.kind[opp][ARCHER];
    for (Bits m = b.kind[side][PAWN] | b.kind[side][ARCHER]; m; m &= m - 1) {
      const int sq = First(m);
      if (g_frontSpan[side][sq] & enemyPawns) continue;
      const int toGo = std::abs(PromoRow[side] - bits::RowOf(sq));
      mine += w.passed[std::min(toGo, kRelRows - 1)];
      if (!(t.ahead1[side][sq] & b.occ)) mine += w.passedFree;
    }

    const int ks = b.king[side];
    if (ks >= 0) {
      const Bits zone = t.adj[ks];
      mine -= w.kingAttack * (Count(att[opp] & zone) + Count(att2[opp] & zone));
    }
    const Bits officers = b.side[side] & ~b.kind[side][KING] & ~b.kind[side][PAWN] & ~b.kind[side][ARCHER];
    mine -= w.hanging * Count(b.side[side] & ~b.kind[side][KING] & att[opp] & ~att[side]);
    mine -= w.attackedByPawn * Count(officers & pawnAtt[opp]);
    mine -= w.frozen * Count(frozen[side] & b.side[side]);
    s += side == WHITE ? mine : -mine;
  }
  s += b.stm == WHITE ? w.tempo : -w.tempo;
  const int v = Taper(s, b.phase);
  return b.stm == WHITE ? v : -v;
}

}  // namespace master
