// Square sets for the fast paths of the rules engine and the evaluation. A
// square (row, col) is bit (row - 1) * 5 + (col - 1), so ascending bits are
// the row-major order the move list and the evaluation walk in. Nothing here
// is kept between calls: a Pos is built from a level's board and blocs when a
// routine starts, so a board written directly (as the tests and the
// evaluation's trial pawns do) is always seen as it is.
#pragma once

#include <bit>
#include <cstdint>

#include "rules/board.h"

namespace bits {

using Bits = std::uint32_t;

constexpr int kSquares = kMaxBoardRows * kMaxBoardCols;

// The kinds by their fixed table rows.
enum : int { kP = 1, kK, kB, kN, kR, kQ, kE, kW, kJ, kA, kD, kM };

constexpr int Sq(int row, int col) { return (row - 1) * kMaxBoardCols + (col - 1); }
constexpr Bits Bit(int sq) { return Bits{1} << sq; }
// Looked up: a division by five where the compiler judges code cold is a real divide.
struct RowCol {
  std::int8_t row[64];
  std::int8_t col[64];
};
constexpr RowCol MakeRowCol() {
  RowCol t{};
  for (int sq = 0; sq < 64; ++sq) {
    t.row[sq] = static_cast<std::int8_t>(sq / kMaxBoardCols + 1);
    t.col[sq] = static_cast<std::int8_t>(sq % kMaxBoardCols + 1);
  }
  return t;
}
inline constexpr RowCol kRowCol = MakeRowCol();
constexpr int RowOf(int sq) { return kRowCol.row[sq & 63]; }
constexpr int ColOf(int sq) { return kRowCol.col[sq & 63]; }
inline int First(Bits b) { return std::countr_zero(b); }
inline int Last(Bits b) { return 31 - std::countl_zero(b); }
// The hottest routines of a search are also built for processors with the
// bit-manipulation instructions of x86-64-v3 (BMI1/2, LZCNT: 2.5 to 3% fewer
// instructions in a search) and for those with popcount alone, which Count's
// additions then compile to; the C library picks one when the program starts
// (GCC on x86-64 with glibc). A build that already targets such a processor
// needs no second copy.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__GLIBC__) && \
    !(defined(__AVX2__) && defined(__BMI2__))
#define VELKRIS_CPU_CLONES __attribute__((target_clones("arch=x86-64-v3", "popcnt", "default")))
#else
#define VELKRIS_CPU_CLONES
#endif

// Set bits, without relying on a popcount instruction the build may not target.
inline int Count(Bits b) {
  b = b - ((b >> 1) & 0x55555555u);
  b = (b & 0x33333333u) + ((b >> 2) & 0x33333333u);
  return static_cast<int>((((b + (b >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
}

// Rays: 0..3 run towards higher bits (E, N, NE, NW), 4..7 towards lower.
constexpr int kRayStep[8][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}, {0, -1}, {-1, 0}, {-1, -1}, {-1, 1}};

// Target tables for one board size; side-dependent ones are indexed [side]
// with 1 = White (forward is towards higher rows) and 2 = Black.
struct Tables {
  int rows = 0;
  Bits board = 0;
  Bits adj[kSquares] = {};
  Bits knight[kSquares] = {};
  Bits earl[kSquares] = {};
  Bits ray[kSquares][8] = {};
  Bits lines[kSquares] = {};         // the eight rays together
  Bits ahead1[3][kSquares] = {};     // one row forward, same col
  Bits ahead2[3][kSquares] = {};     // two rows forward, same col
  Bits aheadDiag[3][kSquares] = {};  // one row forward, one col aside
  Bits behind1[3][kSquares] = {};    // the reverse of the three above
  Bits behind2[3][kSquares] = {};
  Bits behindDiag[3][kSquares] = {};
  int startRow[3] = {};  // pawn start rows
};

constexpr Tables MakeTables(int rows) {
  Tables t;
  t.rows = rows;
  auto on = [rows](int r, int c) { return r >= 1 && r <= rows && c >= 1 && c <= kMaxBoardCols; };
  t.startRow[1] = 2;
  t.startRow[2] = rows - 1;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kMaxBoardCols; ++c) {
      const int s = Sq(r, c);
      t.board |= Bit(s);
      for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
          if (!on(r + dr, c + dc) || (dr == 0 && dc == 0)) continue;
          const Bits b = Bit(Sq(r + dr, c + dc));
          const int ar = dr < 0 ? -dr : dr;
          const int ac = dc < 0 ? -dc : dc;
          if (ar <= 1 && ac <= 1) t.adj[s] |= b;
          if ((ar == 1 && ac == 2) || (ar == 2 && ac == 1)) t.knight[s] |= b;
          if ((ar == 2 && ac == 2) || (ar == 2 && ac == 0) || (ar == 0 && ac == 2)) t.earl[s] |= b;
        }
      }
      for (int d = 0; d < 8; ++d) {
        for (int rr = r + kRayStep[d][0], cc = c + kRayStep[d][1]; on(rr, cc);
             rr += kRayStep[d][0], cc += kRayStep[d][1])
          t.ray[s][d] |= Bit(Sq(rr, cc));
        t.lines[s] |= t.ray[s][d];
      }
      for (int side = 1; side <= 2; ++side) {
        const int f = side == 1 ? 1 : -1;
        if (on(r + f, c)) t.ahead1[side][s] |= Bit(Sq(r + f, c));
        if (on(r + 2 * f, c)) t.ahead2[side][s] |= Bit(Sq(r + 2 * f, c));
        if (on(r + f, c - 1)) t.aheadDiag[side][s] |= Bit(Sq(r + f, c - 1));
        if (on(r + f, c + 1)) t.aheadDiag[side][s] |= Bit(Sq(r + f, c + 1));
        if (on(r - f, c)) t.behind1[side][s] |= Bit(Sq(r - f, c));
        if (on(r - 2 * f, c)) t.behind2[side][s] |= Bit(Sq(r - 2 * f, c));
        if (on(r - f, c - 1)) t.behindDiag[side][s] |= Bit(Sq(r - f, c - 1));
        if (on(r - f, c + 1)) t.behindDiag[side][s] |= Bit(Sq(r - f, c + 1));
      }
    }
  }
  return t;
}

extern const Tables kTables[2];  // 5 rows, 6 rows
inline const Tables& TablesFor(int rows) { return kTables[rows == 6 ? 1 : 0]; }

// Squares a slider on `sq` sees along one ray, up to and including the first
// occupied square.
inline Bits RayAttacks(const Tables& t, int sq, int d, Bits occ) {
  const Bits ray = t.ray[sq][d];
  const Bits blockers = ray & occ;
  // Along a ray the bits rise (d < 4) or fall steadily, so "up to the first
  // blocker" is a mask below (or above) it; no blocker leaves the whole ray.
  if (d < 4) return ray & (((blockers & (0u - blockers)) << 1) - 1);
  return ray & ~((Bits{1} << Last(blockers | 1)) - 1);
}
inline Bits OrthAttacks(const Tables& t, int sq, Bits occ) {
  return RayAttacks(t, sq, 0, occ) | RayAttacks(t, sq, 1, occ) | RayAttacks(t, sq, 4, occ) |
         RayAttacks(t, sq, 5, occ);
}
inline Bits DiagAttacks(const Tables& t, int sq, Bits occ) {
  return RayAttacks(t, sq, 2, occ) | RayAttacks(t, sq, 3, occ) | RayAttacks(t, sq, 6, occ) |
         RayAttacks(t, sq, 7, occ);
}

// One level's position as square sets. `bloc` holds the on-board squares
// listed in each side's bloc: only those pieces move or attack, as the
// documented routines only ever ask the movement rules about bloc entries.
struct Pos {
  const Tables* t;
  int level;
  PieceCode code[kSquares];
  Bits occ;
  Bits side[3];
  Bits kind[3][kKindCount + 1];  // kind 0 collects codes outside -12..12
  Bits bloc[3];
  bool clean[3];  // the side's on-board bloc entries are distinct squares of its own pieces
  bool bad;       // a code outside -12..12 on the board
  // The position before the last move is this one (a search leaf, which is a
  // copy of the level above it): no pawn can then be taken en passant.
  bool prevIsSelf;
  std::uint32_t build;  // which Build made these sets (the blocs aside)
};

inline int SideOf(PieceCode code) { return code < 0 ? 1 : 2; }
inline int KindIndex(PieceCode code) {
  const int k = code < 0 ? -code : code;
  return k <= kKindCount ? k : 0;
}

inline void Put(Pos& p, int sq, PieceCode code) {
  const PieceCode old = p.code[sq];
  const Bits b = Bit(sq);
  if (old != EMPTY) {
    const int s = SideOf(old);
    p.side[s] &= ~b;
    p.kind[s][KindIndex(old)] &= ~b;
  }
  p.code[sq] = code;
  if (code != EMPTY) {
    const int s = SideOf(code);
    p.side[s] |= b;
    p.kind[s][KindIndex(code)] |= b;
    p.occ |= b;
  } else {
    p.occ &= ~b;
  }
}

void Build(Pos& p, int level);

// The square sets of a level as it is now. The last ones built are kept and
// handed out again while the board's squares are unchanged (the blocs are
// always read afresh), since a search node asks for the same position
// several times in a row. Valid until the next call.
const Pos& Current(int level);

// ApplyMove keeps the kept sets in step with the board instead of having
// them built again: FollowsLevel before the move, FollowMove after it.
bool FollowsLevel(int level);
void FollowMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol, int promoKind);

// Squares next to a wizard of the other side: pieces of `side` there cannot move.
inline Bits Frozen(const Pos& p, int side) {
  Bits w = p.kind[3 - side][kW];
  Bits f = 0;
  while (w) {
    f |= p.t->adj[First(w)];
    w &= w - 1;
  }
  return f;
}

// The position before the last move at a level, for en passant.
const BoardArray& PreviousPosition(int level);

// En passant onto the empty square q by a pawn of `side` standing diagonally
// behind it: the enemy pawn beside the mover, in q's column, stood on its
// start row in the previous position with both squares in front empty.
inline bool EnPassantOpen(const Pos& p, int side, int q) {
  if (p.prevIsSelf) return false;
  const Tables& t = *p.t;
  const int beside = First(t.behind1[side][q]);
  const PieceCode enemyPawn = static_cast<PieceCode>(side == 1 ? kP : -kP);
  if (p.code[beside] != enemyPawn) return false;
  const BoardArray& prev = PreviousPosition(p.level);
  const int col = ColOf(q);
  return prev[RowOf(beside)][col] == EMPTY && prev[RowOf(q)][col] == EMPTY &&
         prev[t.startRow[3 - side]][col] == enemyPawn;
}

// The king square from which castling onto the own rook on `rookSq` would be
// legal, or -1. InCheck is read from the level itself.
int CastlingKingSquare(const Pos& p, int side, int rookSq);

// Every piece of `side` listed in its bloc that may move to q by the movement
// rules (IsLegalMove), whatever q holds.
inline Bits ReachTo(const Pos& p, int side, int q) {
  const Tables& t = *p.t;
  const Bits* k = p.kind[side];
  const PieceCode tq = p.code[q];
  Bits r;
  if (tq != EMPTY && SideOf(tq) == side) {
    const int ks = CastlingKingSquare(p, side, q);
    r = ks >= 0 ? Bit(ks) : 0;
  } else {
    const Bits occ = p.occ;
    const Bits queens = k[kQ] | k[kD] | k[kM];
    r = (t.knight[q] & (k[kN] | k[kD])) | (t.adj[q] & k[kK]) | (t.earl[q] & k[kE]);
    const Bits diag = k[kB] | queens;
    if (diag) r |= DiagAttacks(t, q, occ) & diag;
    const Bits orth = k[kR] | queens;
    if (orth) r |= OrthAttacks(t, q, occ) & orth;
    if (tq != EMPTY) {
      r |= (t.behindDiag[side][q] & k[kP]) | (t.behind2[side][q] & k[kA]);
    } else {
      r |= (t.adj[q] & k[kW]) | k[kJ] | k[kM] | (t.behind1[side][q] & (k[kP] | k[kA]));
      if (enPassantAllowed && k[kP]) {
        const Bits two = t.behind2[side][q] & k[kP];
        if (two && RowOf(First(two)) == t.startRow[side] && (t.behind1[side][q] & occ) == 0) r |= two;
        const Bits diagPawns = t.behindDiag[side][q] & k[kP];
        if (diagPawns && EnPassantOpen(p, side, q)) r |= diagPawns;
      }
    }
  }
  r &= p.bloc[side];
  if (r && p.kind[3 - side][kW]) r &= ~Frozen(p, side);
  return r;
}

// The pieces of `side` listed in its bloc that could capture on q if the
// board's occupancy were `occ`, leaving out the squares in `gone` (a piece
// just taken). The same answer as ReachTo for a q holding an enemy piece
// after a move that neither moves nor makes a wizard, nor takes en passant.
inline Bits AttackersWith(const Pos& p, int side, int q, Bits occ, Bits gone) {
  const Tables& t = *p.t;
  const Bits* k = p.kind[side];
  const Bits queens = k[kQ] | k[kD] | k[kM];
  Bits r = (t.knight[q] & (k[kN] | k[kD])) | (t.adj[q] & k[kK]) | (t.earl[q] & k[kE]) |
           (t.behindDiag[side][q] & k[kP]) | (t.behind2[side][q] & k[kA]);
  const Bits diag = (k[kB] | queens) & t.lines[q];
  if (diag) r |= DiagAttacks(t, q, occ) & diag;
  const Bits orth = (k[kR] | queens) & t.lines[q];
  if (orth) r |= OrthAttacks(t, q, occ) & orth;
  r &= p.bloc[side] & ~gone;
  if (r && p.kind[3 - side][kW]) r &= ~Frozen(p, side);
  return r;
}

// The squares the piece on s could capture on if each held an enemy piece:
// what it attacks and what it defends. Frozen pieces are not excluded here.
inline Bits CaptureTargets(const Pos& p, int side, int s) {
  const Tables& t = *p.t;
  switch (KindIndex(p.code[s])) {
    case kP:
      return t.aheadDiag[side][s];
    case kA:
      return t.ahead2[side][s];
    case kN:
      return t.knight[s];
    case kK:
      return t.adj[s];
    case kE:
      return t.earl[s];
    case kB:
      return DiagAttacks(t, s, p.occ);
    case kR:
      return OrthAttacks(t, s, p.occ);
    case kQ:
    case kM:
      return DiagAttacks(t, s, p.occ) | OrthAttacks(t, s, p.occ);
    case kD:
      return t.knight[s] | DiagAttacks(t, s, p.occ) | OrthAttacks(t, s, p.occ);
    default:
      return 0;
  }
}

// Every target of the piece on s for `side` by the movement rules. `ok` is
// cleared for a piece whose kind is outside 1..12 (the rules halt on it).
Bits TargetsFrom(const Pos& p, int side, int s, bool& ok);

// Plays a move on the square sets as ApplyMove plays it on the board (en
// passant, promotion, castling, ordinary), the bloc squares included.
// Returns true for castling.
bool PlayOn(Pos& p, int side, int from, int to, int promoKind);

// What such a move writes: the new codes of up to four squares, and which
// enemy piece it takes (-1: none) or where castling puts king and rook.
struct MoveEffect {
  int count;
  std::int8_t sq[4];
  PieceCode code[4];
  int taken = -1;
  bool castling = false;
  std::int8_t kingTo = 0;
  std::int8_t rookTo = 0;
};
// Written field by field into the caller's copy, the clearing too (even
// `e = MoveEffect{}` is built on the stack first): a copy of one built
// elsewhere would be read back in wider pieces than it was written, which the
// processor cannot forward from its stores.
inline void EffectInto(const Pos& p, int side, int from, int to, int promoKind, MoveEffect& e) {
  e.count = 0;
  for (std::int8_t& s : e.sq) s = 0;
  for (PieceCode& c : e.code) c = EMPTY;
  e.taken = -1;
  e.castling = false;
  e.kingTo = 0;
  e.rookTo = 0;
  const PieceCode pc = p.code[from];
  const PieceCode q = p.code[to];
  const int fr = RowOf(from), fc = ColOf(from), tr = RowOf(to), tc = ColOf(to);
  const int dr = tr - fr, dc = tc - fc;
  const int pk = KindIndex(pc);
  auto put = [&e](int sq, PieceCode code) {
    e.sq[e.count] = static_cast<std::int8_t>(sq);
    e.code[e.count++] = code;
  };
  if (pk == kP && q == EMPTY && (dr == 1 || dr == -1) && (dc == 1 || dc == -1)) {
    e.taken = Sq(fr, tc);
    put(to, pc);
    put(from, EMPTY);
    put(e.taken, EMPTY);
  } else if (tr == PromoRow[side] && (pk == kP || pk == kA)) {
    const int kind = promoKind > 0 ? promoKind : OfficerKinds[DefaultPromoSlot];
    put(to, static_cast<PieceCode>(pc < 0 ? -kind : kind));
    put(from, EMPTY);
  } else if (fr == HomeRow(side) && tr == fr && q != EMPTY && SideOf(q) == side && pk == kK &&
             KindIndex(q) == kR) {
    e.castling = true;
    e.kingTo = static_cast<std::int8_t>(Sq(fr, queenSideCastling ? 2 : 4));
    e.rookTo = static_cast<std::int8_t>(Sq(fr, 3));
    put(e.kingTo, static_cast<PieceCode>(pc < 0 ? -kK : kK));
    put(e.rookTo, static_cast<PieceCode>(q < 0 ? -kR : kR));
    put(from, EMPTY);
    put(to, EMPTY);
  } else {
    put(to, pc);
    put(from, EMPTY);
  }
  if (!e.castling && q != EMPTY && SideOf(q) == 3 - side) e.taken = to;
}
inline MoveEffect EffectOf(const Pos& p, int side, int from, int to, int promoKind) {
  MoveEffect e;
  EffectInto(p, side, from, to, promoKind, e);
  return e;
}
bool PlayOn(Pos& p, int side, int from, int to, const MoveEffect& effect);

// The attack sets of `p`, the position `before` had once the move with this
// effect was played on it (ComputeAttackSets, without order and listedCount).
struct Attacks;
void FollowAttackSets(const Pos& p, const MoveEffect& effect, const Attacks& before, Attacks& at);

// What every piece on the board could capture on (CaptureTargets), and for
// each side what its listed, unfrozen pieces reach together: at least once
// (`one`) and at least twice (`two`). Made once per position and kept with it.
struct Attacks {
  Bits cap[kSquares];
  Bits frozen[3];
  Bits listed[3];
  Bits one[3];
  Bits two[3];
  std::int8_t order[3][kBlocSize + 1];  // on-board bloc squares in bloc order
  int listedCount[3];
};
const Attacks& AttacksOf(const Pos& p);
// The attack sets alone, leaving `order` and `listedCount` to the caller.
void ComputeAttackSets(const Pos& p, Attacks& at);
// What ComputeAttackSets gives after the summaries (frozen, listed, one,
// two) are made again from `cap`.
void SummarizeAttacks(const Pos& p, Attacks& at);
// The on-board entries of a bloc in bloc order; returns how many.
int BlocOrder(const BlocList& bloc, std::int8_t* order);

// With diagnostics on: shows what ApplyMove and UndoMove(0, ...) would show
// for this move played on `before` (bloc problems, a target left empty), in
// the order they would show it. `after` is `before` with the move played.
void ReportTrialMove(const Pos& before, int side, int from, int to, const Pos& after);

}  // namespace bits
