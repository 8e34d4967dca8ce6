// Square sets for the fast paths of the rules engine and the evaluation (a
// bitboard per kind and side). A square (row, col) is bit (row - 1) * 5 +
// (col - 1), so ascending bits are the row-major order the move list and the
// evaluation walk in. Everything a kind does here -- its target tables, what
// it attacks, who reaches a square -- is derived from its row in kinds.h.
// Nothing is kept between calls: a Pos is built from a level's board and
// blocs when a routine starts, so a board written directly (as the tests and
// the evaluation's trial pawns do) is always seen as it is.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "rules/board.h"
#include "rules/movetype.h"

namespace bits {

using Bits = std::uint32_t;

constexpr int kSquares = kMaxBoardRows * kMaxBoardCols;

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
// bit-manipulation instructions of x86-64-v3 (BMI1/2, LZCNT: some 3% fewer
// instructions in a search) and for those with popcount alone, which Count's
// additions then compile to; the C library picks one when the program starts
// (GCC on x86-64 with glibc). A build that already targets such a processor
// needs no second copy. Not under ThreadSanitizer: its runtime is not ready
// when the C library runs the pickers, and the program would crash at start.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__GLIBC__) && \
    !(defined(__AVX2__) && defined(__BMI2__)) && !defined(__SANITIZE_THREAD__)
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
constexpr bool IsOrthogonalRay(int d) { return d == 0 || d == 1 || d == 4 || d == 5; }

// Squares of column 1 and of column 5, all six rows.
constexpr Bits kCol1 = 0x01 | 0x01 << 5 | 0x01 << 10 | 0x01 << 15 | 0x01 << 20 | 0x01 << 25;
constexpr Bits kCol5 = kCol1 << 4;

// A whole set moved by one leap step of `side` (rows ahead, cols aside);
// squares that would leave the board are dropped.
constexpr Bits Shifted(Bits b, int side, LeapStep step, Bits board) {
  for (int c = 0; c < step.aside; ++c) b &= ~(kCol5 >> c);
  for (int c = 0; c < -step.aside; ++c) b &= ~(kCol1 << c);
  const int by = (side == 1 ? step.ahead : -step.ahead) * kMaxBoardCols + step.aside;
  return (by >= 0 ? b << by : b >> -by) & board;
}

// Target tables for one board size: one per leap pattern (those that depend
// on the direction indexed [side], 1 = White, 2 = Black) and the rays.
struct Tables {
  int rows = 0;
  Bits board = 0;
  Bits adj[kSquares] = {};     // kNeighbours
  Bits knight[kSquares] = {};  // kKnightLeaps
  Bits earl[kSquares] = {};    // kEarlLeaps
  Bits ray[kSquares][8] = {};
  Bits lines[kSquares] = {};         // the eight rays together
  Bits aheadDiag[3][kSquares] = {};  // kForwardDiagonals
  Bits ahead1[3][kSquares] = {};     // kOneAhead
  Bits ahead2[3][kSquares] = {};     // kTwoAhead
  int startRow[3] = {};              // pawn start rows
};

constexpr Bits LeapTargets(Reach pattern, int side, int sq, Bits board) {
  const LeapSteps steps = StepsOf(pattern);
  Bits b = 0;
  for (int i = 0; i < steps.count; ++i) b |= Shifted(Bit(sq), side, steps.step[i], board);
  return b;
}

constexpr Tables MakeTables(int rows) {
  Tables t;
  t.rows = rows;
  auto on = [rows](int r, int c) { return r >= 1 && r <= rows && c >= 1 && c <= kMaxBoardCols; };
  t.startRow[1] = PawnStartRow(1, rows);
  t.startRow[2] = PawnStartRow(2, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kMaxBoardCols; ++c) t.board |= Bit(Sq(r, c));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kMaxBoardCols; ++c) {
      const int s = Sq(r, c);
      t.adj[s] = LeapTargets(kNeighbours, 1, s, t.board);
      t.knight[s] = LeapTargets(kKnightLeaps, 1, s, t.board);
      t.earl[s] = LeapTargets(kEarlLeaps, 1, s, t.board);
      for (int d = 0; d < 8; ++d) {
        for (int rr = r + kRayStep[d][0], cc = c + kRayStep[d][1]; on(rr, cc);
             rr += kRayStep[d][0], cc += kRayStep[d][1])
          t.ray[s][d] |= Bit(Sq(rr, cc));
        t.lines[s] |= t.ray[s][d];
      }
      for (int side = 1; side <= 2; ++side) {
        t.aheadDiag[side][s] = LeapTargets(kForwardDiagonals, side, s, t.board);
        t.ahead1[side][s] = LeapTargets(kOneAhead, side, s, t.board);
        t.ahead2[side][s] = LeapTargets(kTwoAhead, side, s, t.board);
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

// The squares the patterns of `reach` give a piece of `side` on sq, the rays
// stopping at the first piece of `occ`. `kCan` is the patterns `reach` may
// hold: with both known at compile time the tests vanish.
template <ReachSet kCan = ReachSet(0xffff)>
[[gnu::always_inline]] inline Bits Spread(ReachSet reach, const Tables& t, int side, int sq, Bits occ) {
  const ReachSet r = reach & kCan;
  Bits b = 0;
  if (r & kNeighbours) b |= t.adj[sq];
  if (r & kKnightLeaps) b |= t.knight[sq];
  if (r & kEarlLeaps) b |= t.earl[sq];
  if (r & kForwardDiagonals) b |= t.aheadDiag[side][sq];
  if (r & kOneAhead) b |= t.ahead1[side][sq];
  if (r & kTwoAhead) b |= t.ahead2[side][sq];
  if (r & kAnywhere) b |= t.board;
  if (r & kDiagonalRays) b |= DiagAttacks(t, sq, occ);
  if (r & kOrthogonalRays) b |= OrthAttacks(t, sq, occ);
  return b;
}
template <ReachSet kReach>
[[gnu::always_inline]] inline Bits Spread(const Tables& t, int side, int sq, Bits occ) {
  return Spread<kReach>(kReach, t, side, sq, occ);
}

// Calls f.template operator()<K>() for every kind row K = 0..12 (0: codes
// outside the table), unrolled at compile time.
template <class F>
[[gnu::always_inline]] inline void ForEachKind(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) { (f.template operator()<K>(), ...); }
  (std::make_integer_sequence<int, kKindCount + 1>{});
}

// f.template operator()<K>() for the kind row K of `kind` (0 for a code
// outside the table), as one jump.
template <class F>
[[gnu::always_inline]] inline decltype(auto) WithKind(int kind, F&& f) {
  static_assert(kKindCount == 12, "one case per kind");
  switch (kind) {
    case 1:
      return f.template operator()<1>();
    case 2:
      return f.template operator()<2>();
    case 3:
      return f.template operator()<3>();
    case 4:
      return f.template operator()<4>();
    case 5:
      return f.template operator()<5>();
    case 6:
      return f.template operator()<6>();
    case 7:
      return f.template operator()<7>();
    case 8:
      return f.template operator()<8>();
    case 9:
      return f.template operator()<9>();
    case 10:
      return f.template operator()<10>();
    case 11:
      return f.template operator()<11>();
    case 12:
      return f.template operator()<12>();
    default:
      return f.template operator()<0>();
  }
}

// The squares of the kinds in `kSet` among one side's sets by kind.
template <KindSet kSet>
[[gnu::always_inline]] inline Bits Pieces(const Bits* kind) {
  return [&]<int... K>(std::integer_sequence<int, K...>) {
    return ((((kSet >> K) & 1u) ? kind[K] : Bits{0}) | ...);
  }
  (std::make_integer_sequence<int, kKindCount + 1>{});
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

// --- the kinds' own rules ----------------------------------------------------------

// Squares the freezers of `side` hold (pieces of the other side there cannot
// move), leaving out the freezers on `skip`. Any position with the tables
// `t`, the sets `kind` and the occupancy `occ` will do, not only a Pos.
template <class P>
inline Bits FrozenBy(const P& p, int side, Bits skip = 0) {
  Bits f = 0;
  ForEachKind([&]<int K>() {
    if constexpr (kKinds[K].freezes != 0) {
      for (Bits w = p.kind[side][K] & ~skip; w; w &= w - 1)
        f |= Spread<kKinds[K].freezes>(*p.t, side, First(w), p.occ);
    }
  });
  return f;
}
// Squares where pieces of `side` are frozen by the other side.
template <class P>
inline Bits Frozen(const P& p, int side) {
  return FrozenBy(p, 3 - side);
}
template <class P>
inline bool AnyFreezer(const P& p, int side) {
  return Pieces<kFreezers>(p.kind[side]) != 0;
}

// En passant onto the empty square q by a pawn of `side` standing diagonally
// behind it: the enemy pawn beside the mover, in q's column, stood on its
// start row in the previous position with both squares in front empty.
inline bool EnPassantOpen(const Pos& p, int side, int q) {
  if (p.prevIsSelf) return false;
  const Tables& t = *p.t;
  const int beside = First(t.ahead1[3 - side][q]);
  const PieceCode enemyPawn = static_cast<PieceCode>(side == 1 ? PAWN : -PAWN);
  if (p.code[beside] != enemyPawn) return false;
  const BoardArray& prev = PreviousPosition(p.level);
  const int col = ColOf(q);
  return prev[RowOf(beside)][col] == EMPTY && prev[RowOf(q)][col] == EMPTY &&
         prev[t.startRow[3 - side]][col] == enemyPawn;
}

// The double step of a pawn of `side` on s is open as far as the square
// passed over goes (the caller looks at the target).
inline bool DoubleStepOpen(const Pos& p, int side, int s) {
  return enPassantAllowed && RowOf(s) == p.t->startRow[side] && (p.t->ahead1[side][s] & p.occ) == 0;
}

// The pawn's targets of its own rules from s: the double step and en passant.
inline Bits PawnRulesFrom(const Pos& p, int side, int s) {
  if (!enPassantAllowed) return 0;
  const Tables& t = *p.t;
  const Bits empty = t.board & ~p.occ;
  Bits r = DoubleStepOpen(p, side, s) ? t.ahead2[side][s] & empty : 0;
  for (Bits open = t.aheadDiag[side][s] & empty; open; open &= open - 1)
    if (EnPassantOpen(p, side, First(open))) r |= Bit(First(open));
  return r;
}
// The pawns of `side` (among `pawns`) reaching the empty square q by those rules.
inline Bits PawnRulesTo(const Pos& p, int side, int q, Bits pawns) {
  if (!enPassantAllowed || !pawns) return 0;
  const Tables& t = *p.t;
  Bits r = 0;
  const Bits two = t.ahead2[3 - side][q] & pawns;
  if (two && DoubleStepOpen(p, side, First(two))) r |= two;
  const Bits diag = t.aheadDiag[3 - side][q] & pawns;
  if (diag && EnPassantOpen(p, side, q)) r |= diag;
  return r;
}
// The empty squares a listed pawn of `side` could take en passant on.
inline Bits EnPassantSquares(const Pos& p, int side) {
  Bits r = 0;
  for (Bits pawns = Pieces<kPawnRuleKinds>(p.kind[side]) & p.bloc[side]; pawns; pawns &= pawns - 1)
    for (Bits q = p.t->aheadDiag[side][First(pawns)] & p.t->board & ~p.occ; q; q &= q - 1)
      if (EnPassantOpen(p, side, First(q))) r |= Bit(First(q));
  return r;
}

// The king square from which castling onto the own rook on `rookSq` would be
// legal, or -1. InCheck is read from the level itself.
int CastlingKingSquare(const Pos& p, int side, int rookSq);
// The castling target of a castler of `side` on s (its own rook), if open.
inline Bits CastlingFrom(const Pos& p, int side, int s) {
  if (!castlingAllowed || RowOf(s) != HomeRow(side)) return 0;
  const int rookSq = Sq(RowOf(s), CastlingColsNow().rook);
  return CastlingKingSquare(p, side, rookSq) == s ? Bit(rookSq) : 0;
}

// --- who reaches a square ------------------------------------------------------------

struct AttackRole {
  constexpr ReachSet operator()(const KindRow& k) const { return AttackReach(k); }
};
struct QuietRole {
  constexpr ReachSet operator()(const KindRow& k) const { return QuietReach(k); }
};

// The pieces of `side` whose patterns (those of `Role` among `kOnly`) reach
// q, with the occupancy `occ`. Each pattern seen from q for the other side
// is its own reverse: who leaps or slides onto q stands where a piece of the
// other direction would leap or slide to from q. Any position with the
// tables `t` and the sets `kind` will do.
template <class Role, ReachSet kOnly = ReachSet(0xffff), class P>
[[gnu::always_inline]] inline Bits Reaching(const P& p, int side, int q, Bits occ) {
  const Tables& t = *p.t;
  const Bits* k = p.kind[side];
  Bits r = 0;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (
        [&] {
          constexpr ReachSet kPattern = ReachSet(1u << I) & kOnly;
          constexpr KindSet kUsers =
              KindsWhere([](const KindRow& row) { return (Role{}(row)&kPattern) != 0; });
          if constexpr (kPattern != 0 && kUsers != 0) {
            if constexpr ((kPattern & kRays) != 0) {
              const Bits users = Pieces<kUsers>(k) & t.lines[q];
              if (users) r |= Spread<kPattern>(t, 3 - side, q, occ) & users;
            } else {
              r |= Spread<kPattern>(t, 3 - side, q, occ) & Pieces<kUsers>(k);
            }
          }
        }(),
        ...);
  }
  (std::make_integer_sequence<int, kReachPatterns>{});
  return r;
}

// Every piece of `side` listed in its bloc that may move to q by the movement
// rules (IsLegalMove), whatever q holds.
inline Bits ReachTo(const Pos& p, int side, int q) {
  const PieceCode tq = p.code[q];
  Bits r;
  if (tq == EMPTY) {
    r = Reaching<QuietRole>(p, side, q, p.occ) |
        PawnRulesTo(p, side, q, Pieces<kPawnRuleKinds>(p.kind[side]));
  } else if (SideOf(tq) != side) {
    r = Reaching<AttackRole>(p, side, q, p.occ);
  } else {
    const int ks = CastlingKingSquare(p, side, q);
    r = ks >= 0 ? Bit(ks) : 0;
  }
  r &= p.bloc[side];
  if (r && AnyFreezer(p, 3 - side)) r &= ~Frozen(p, side);
  return r;
}

// The pieces of `side` listed in its bloc that could capture on q if the
// board's occupancy were `occ`, leaving out the squares in `gone` (a piece
// just taken). The same answer as ReachTo for a q holding an enemy piece
// after a move that neither moves nor makes a freezer, nor takes en passant.
inline Bits AttackersWith(const Pos& p, int side, int q, Bits occ, Bits gone) {
  Bits r = Reaching<AttackRole>(p, side, q, occ);
  r &= p.bloc[side] & ~gone;
  if (r && AnyFreezer(p, 3 - side)) r &= ~Frozen(p, side);
  return r;
}

// What a piece of kind K and `side` on s attacks: the squares it could
// capture on if each held an enemy piece, what it defends included.
template <int K>
[[gnu::always_inline]] inline Bits AttacksFrom(const Tables& t, int side, int s, Bits occ) {
  return Spread<AttackReach(kKinds[K])>(t, side, s, occ);
}

// The same for whatever piece stands on s. Frozen pieces are not excluded here.
inline Bits CaptureTargets(const Pos& p, int side, int s) {
  return WithKind(KindIndex(p.code[s]), [&]<int K>() { return AttacksFrom<K>(*p.t, side, s, p.occ); });
}

// Every target of the piece on s for `side` by the movement rules. `ok` is
// cleared for a piece whose kind is outside 1..12 (the rules halt on it).
Bits TargetsFrom(const Pos& p, int side, int s, bool& ok);

// Plays a move on the square sets as ApplyMove plays it on the board (en
// passant, promotion, castling, ordinary), the bloc squares included.
// Returns true for castling.
bool PlayOn(Pos& p, int side, int from, int to, int promoKind);

// The type of a move on the square sets.
inline MoveType MoveTypeOn(const Pos& p, int side, int from, int to) {
  return MoveTypeOf(side, p.code[from], p.code[to], RowOf(from), ColOf(from), RowOf(to), ColOf(to));
}

// What such a move writes: its type, the new codes of up to four squares,
// and which enemy piece it takes (-1: none) or where castling puts king and
// rook.
struct MoveEffect {
  int count;
  std::int8_t sq[4];
  PieceCode code[4];
  int taken = -1;
  MoveType type = MoveType::kPlain;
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
  e.kingTo = 0;
  e.rookTo = 0;
  const PieceCode q = p.code[to];
  e.type = WriteMove(side, p.code[from], q, RowOf(from), ColOf(from), RowOf(to), ColOf(to), promoKind,
                     [&e](int r, int c, PieceCode code) {
                       e.sq[e.count] = static_cast<std::int8_t>(Sq(r, c));
                       e.code[e.count++] = code;
                     });
  if (e.type == MoveType::kCastling) {
    e.kingTo = e.sq[0];
    e.rookTo = e.sq[1];
  } else if (e.type == MoveType::kEnPassant) {
    e.taken = e.sq[2];
  } else if (q != EMPTY && SideOf(q) == 3 - side) {
    e.taken = to;
  }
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

// The targets of the piece of `side` and `kind` on s (TargetsFrom), from the
// position's attack sets: a kind without moves of its own takes only enemy
// pieces there, the rest also step onto empty squares; its steps onto empty
// squares and its own rules come on top.
template <int K>
[[gnu::always_inline]] inline Bits TargetsOfKind(const Pos& p, const Attacks& at, int side, int s) {
  constexpr KindRow k = kKinds[K];
  const Tables& t = *p.t;
  Bits r = at.cap[s] & (k.moves == 0 ? p.side[3 - side] : t.board & ~p.side[side]);
  if constexpr (k.steps != 0) r |= Spread<k.steps>(t, side, s, p.occ) & ~p.occ;
  if constexpr (k.pawnRules) r |= PawnRulesFrom(p, side, s);
  if constexpr (k.castles) r |= CastlingFrom(p, side, s);
  return r;
}
// The same for a kind known only as a number: the kind rows' rules as a
// table, picked without a jump per piece.
struct TargetRule {
  bool captureOnly;
  ReachSet steps;
  bool pawnRules;
  bool castles;
};
struct TargetRules {
  TargetRule of[kKindCount + 1];
};
constexpr TargetRules MakeTargetRules() {
  TargetRules r{};
  for (int k = 0; k <= kKindCount; ++k)
    r.of[k] = {kKinds[k].moves == 0, kKinds[k].steps, kKinds[k].pawnRules, kKinds[k].castles};
  return r;
}
inline constexpr TargetRules kTargetRules = MakeTargetRules();
inline Bits TargetsOf(const Pos& p, const Attacks& at, int side, int s, int kind) {
  if (at.frozen[side] & Bit(s)) return 0;
  const Tables& t = *p.t;
  const TargetRule& k = kTargetRules.of[kind];
  Bits r = at.cap[s] & (k.captureOnly ? p.side[3 - side] : t.board & ~p.side[side]);
  r |= Spread<kStepReachUsed>(k.steps, t, side, s, p.occ) & ~p.occ & t.board;
  if (k.pawnRules) {
    r |= PawnRulesFrom(p, side, s);
  } else if (k.castles) {
    r |= CastlingFrom(p, side, s);
  }
  return r;
}

// With diagnostics on: shows what ApplyMove and UndoMove(0, ...) would show
// for this move played on `before` (bloc problems, a target left empty), in
// the order they would show it. `after` is `before` with the move played.
void ReportTrialMove(const Pos& before, int side, int from, int to, const Pos& after);

}  // namespace bits
