#include "ai/evaluate.h"

#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rules/bits.h"
#include "rules/board.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "state/state.h"

// The terms are played out on the square sets of the level instead of the
// level's board: "can a piece of this side reach that square" is one ReachTo,
// and a trial move is a copy of the sets with the move played on it, so
// nothing of the level is touched and nothing needs restoring. Bloc entries
// are still visited in bloc order wherever the first one found decides.
// Like the documented steps, this relies on level L equalling level L - 1
// (a leaf just copied, or the root), where taking a move back restores it.

namespace {

using bits::Attacks;
using bits::Bits;
using bits::Pos;

int ValueOf(PieceCode code) { return PieceValue[bits::KindIndex(code)]; }

int DefaultPromo() { return OfficerKinds[DefaultPromoSlot]; }

// Entries of `bloc` on the board whose square is in `m`, counted up to `limit`.
int CountListed(const BlocList& bloc, Bits m, int limit) {
  int n = 0;
  for (int k = 1; k <= bloc.count && n < limit; ++k) {
    const BlocEntry e = bloc.entry[k];
    if (OnBoard(e.row, e.col) && (m & bits::Bit(bits::Sq(e.row, e.col)))) ++n;
  }
  return n;
}

// Pieces of `side` that defend its piece on sq: the square holds an enemy
// pawn during the test, so that they may "capture" there, and its own code
// again afterwards.
int CountDefenders(Pos& p, int side, int sq, int limit) {
  const PieceCode code = p.code[sq];
  bits::Put(p, sq, static_cast<PieceCode>(side == WHITE ? PAWN : -PAWN));
  const Bits m = bits::ReachTo(p, side, sq);
  bits::Put(p, sq, code);
  return m ? CountListed(Bloc[p.level][side], m, limit) : 0;
}

// A trial move that neither moves nor makes a wizard, castles or takes en
// passant changes nothing of the other side's attacks but the occupancy.
bool PlainTrial(const Pos& p, int mover, int from, int to) {
  if (TraceLevel > 0) return false;
  const PieceCode code = p.code[from];
  const int kind = bits::KindIndex(code);
  if (kind == bits::kW) return false;
  const PieceCode target = p.code[to];
  if (target != EMPTY && bits::SideOf(target) == mover) return false;
  if (kind == bits::kP && target == EMPTY && bits::ColOf(to) != bits::ColOf(from)) return false;
  if ((kind == bits::kP || kind == bits::kA) && bits::RowOf(to) == PromoRow[mover] &&
      (DefaultPromo() == WIZARD || DefaultPromo() < 1 || DefaultPromo() > kKindCount))
    return false;
  return true;
}

// The piece of `mover` on sq can step to a square, in board order, on which
// no enemy piece could take it. With the position's attack sets, a square an
// enemy attacks already stays attacked after a plain move (the piece leaving
// sq can only open lines, and the one taken on q never attacked q).
bool HasSafeSquare(const Pos& p, int mover, int sq, const Attacks* at = nullptr) {
  bool ok = true;
  Bits targets = bits::TargetsFrom(p, mover, sq, ok);
  const Bits attacked = at != nullptr ? at->one[3 - mover] : 0;
  while (targets) {
    const int q = bits::First(targets);
    targets &= targets - 1;
    if (PlainTrial(p, mover, sq, q)) {
      if (attacked & bits::Bit(q)) continue;
      const Bits occ = (p.occ & ~bits::Bit(sq)) | bits::Bit(q);
      if (bits::AttackersWith(p, 3 - mover, q, occ, bits::Bit(q)) == 0) return true;
      continue;
    }
    Pos after = p;
    bits::PlayOn(after, mover, sq, q, DefaultPromo());
    if (TraceLevel > 0) bits::ReportTrialMove(p, mover, sq, q, after);
    if (bits::ReachTo(after, 3 - mover, q) == 0) return true;
  }
  return false;
}

// Adds the terms of one piece of `side` on sq to E. A return is "go to the
// next piece": nothing more is looked at for this one. This one asks the
// square sets question by question; it serves any blocs, even ones that do
// not match the board.
void EvaluatePieceGeneral(Pos& p, int side, int sq, bool toMove, float& E) {
  const int opp = 3 - side;
  const int L = p.level;
  const PieceCode code = p.code[sq];
  const int v = ValueOf(code);

  E += kMaterialWeight * static_cast<float>(v);

  if (IsPawnLike(code)) {
    const int d = std::abs(HomeRow(side) - bits::RowOf(sq));
    E += kAdvanceWeight * static_cast<float>(d * d);
  }

  E += kDefenderBonus * static_cast<float>(CountDefenders(p, side, sq, kMaxDefendersCounted));

  const BlocList& enemies = Bloc[L][opp];
  const int enemyCount = enemies.count;

  // Threats against the piece.
  const Bits attackers = bits::ReachTo(p, opp, sq);
  if (attackers) {
    for (int j = 1; j <= enemyCount; ++j) {
      const BlocEntry e = enemies.entry[j];
      if (!OnBoard(e.row, e.col)) continue;
      const int a = bits::Sq(e.row, e.col);
      if (!(attackers & bits::Bit(a))) continue;
      if (!toMove) {
        // The opponent would capture next: a piece it cannot win (recapture
        // by an equal or better capturer, promoted value included) is left
        // alone.
        Pos after = p;
        bits::PlayOn(after, opp, a, sq, DefaultPromo());
        if (TraceLevel > 0) bits::ReportTrialMove(p, opp, a, sq, after);
        const int w = ValueOf(after.code[sq]);
        if (v <= w && bits::ReachTo(after, side, sq) != 0) return;
        continue;
      }
      // To move: only the first attacker decides.
      if (bits::ReachTo(p, side, a) != 0) {
        E += static_cast<float>(ValueOf(p.code[a]));
        return;
      }
      if (!HasSafeSquare(p, side, sq)) {
        E -= static_cast<float>(v);
        return;
      }
      break;
    }
  }

  // Targets of the piece; at most one counts.
  bool ok = true;
  const Bits reach = bits::TargetsFrom(p, side, sq, ok);
  if (!(reach & p.bloc[opp])) return;
  for (int j = 1; j <= enemyCount; ++j) {
    const BlocEntry e = enemies.entry[j];
    if (!OnBoard(e.row, e.col)) continue;
    const int a = bits::Sq(e.row, e.col);
    if (!(reach & bits::Bit(a))) continue;
    const int u = ValueOf(p.code[a]);
    if (toMove) {
      if (v >= u && CountDefenders(p, opp, a, 1) > 0) continue;
      E += static_cast<float>(u);
      return;
    }
    if (attackers) {
      E -= static_cast<float>(v);
      return;
    }
    if (HasSafeSquare(p, opp, a)) continue;
    E += static_cast<float>(u);
    return;
  }
}

// Every term is a whole or half number far below 2^22, so a float sum of them
// is exact in any order; here they are summed as integers, twice over.
constexpr int kTwiceMaterial = static_cast<int>(2 * kMaterialWeight);
constexpr int kTwiceAdvance = static_cast<int>(2 * kAdvanceWeight);
constexpr int kTwiceDefender = static_cast<int>(2 * kDefenderBonus);
static_assert(kTwiceMaterial == 2 * kMaterialWeight && kTwiceAdvance == 2 * kAdvanceWeight &&
              kTwiceDefender == 2 * kDefenderBonus);

// The capture sets of the enemy pieces in bloc order, those of frozen ones
// empty: place j attacks sq when bit sq of cap[j] is set.
struct OrderCaps {
  alignas(16) std::uint32_t cap[12];
};
static_assert(kBlocSize <= 12);

OrderCaps CapsInOrder(const Attacks& at, int side) {
  OrderCaps oc{};
  for (int j = 0; j < at.listedCount[side]; ++j) {
    const int a = at.order[side][j];
    oc.cap[j] = (at.listed[side] >> a) & 1u ? at.cap[a] : 0;
  }
  return oc;
}

// Which places of the order attack sq, as a mask of places: four at a time
// where the build has SSE2 (bit sq of each set shifted into its sign bit).
inline unsigned PlacesAttacking(const OrderCaps& oc, int sq) {
#if defined(__SSE2__)
  const __m128i shift = _mm_cvtsi32_si128(31 - sq);
  unsigned m = 0;
  for (int k = 0; k < 3; ++k) {
    const __m128i v = _mm_sll_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(oc.cap + 4 * k)), shift);
    m |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(v))) << (4 * k);
  }
  return m;
#else
  unsigned m = 0;
  for (int j = 0; j < 12; ++j) m |= ((oc.cap[j] >> sq) & 1u) << j;
  return m;
#endif
}

// The same terms as EvaluatePieceGeneral, the plain "who attacks or defends
// this occupied square" questions answered from the attack sets; returns
// twice the piece's terms. The enemy pieces that attack it, and those it
// attacks, are visited in bloc order, as the documented loops meet them.
[[gnu::always_inline]] inline int EvaluatePiece(const Pos& p, const Attacks& at, const OrderCaps& enemyCaps,
                                                const std::int8_t* enemyPlace, int side, int sq,
                                                bool toMove) {
  const int opp = 3 - side;
  const Bits here = bits::Bit(sq);
  const PieceCode code = p.code[sq];
  const int v = ValueOf(code);

  int twice = kTwiceMaterial * v;

  // Pawn or not is close to a coin toss from piece to piece: worked out
  // without a branch to mispredict.
  const int d = std::abs(HomeRow(side) - bits::RowOf(sq));
  const int pawnLike = static_cast<int>(IsPawnLike(code));
  twice += pawnLike * (kTwiceAdvance * d * d);

  const int defenders =
      static_cast<int>((at.two[side] & here) != 0) + static_cast<int>((at.one[side] & here) != 0);
  twice += kTwiceDefender * defenders;

  const bool attacked = (at.one[opp] & here) != 0;
  const std::int8_t* enemies = at.order[opp];

  // Threats against the piece.
  if (attacked) {
    // The places of the order that hold a listed, unfrozen attacker, visited in order.
    for (unsigned places = PlacesAttacking(enemyCaps, sq); places; places &= places - 1) {
      const int a = enemies[std::countr_zero(places)];
      if (!toMove) {
        if (PlainTrial(p, opp, a, sq)) {
          const PieceCode mover = p.code[a];
          const bool promotes = IsPawnLike(mover) && bits::RowOf(sq) == PromoRow[opp];
          const int w =
              promotes ? PieceValue[bits::KindIndex(static_cast<PieceCode>(DefaultPromo()))] : ValueOf(mover);
          // A defender now still defends once the attacker has left its square.
          if (v <= w &&
              ((at.one[side] & here) || bits::AttackersWith(p, side, sq, p.occ & ~bits::Bit(a), here) != 0))
            return twice;
          continue;
        }
        Pos after = p;
        bits::PlayOn(after, opp, a, sq, DefaultPromo());
        if (TraceLevel > 0) bits::ReportTrialMove(p, opp, a, sq, after);
        const int w = ValueOf(after.code[sq]);
        if (v <= w && bits::ReachTo(after, side, sq) != 0) return twice;
        continue;
      }
      if (at.one[side] & bits::Bit(a)) return twice + 2 * ValueOf(p.code[a]);
      if (!HasSafeSquare(p, side, sq, &at)) return twice - 2 * v;
      break;
    }
  }

  // Targets of the piece; at most one counts.
  const Bits reach = (at.listed[side] & here) ? at.cap[sq] & p.bloc[opp] : 0;
  if (!reach) return twice;
  unsigned places = 0;
  for (Bits a = reach; a; a &= a - 1) places |= 1u << enemyPlace[bits::First(a)];
  for (; places; places &= places - 1) {
    const int a = enemies[std::countr_zero(places)];
    const int u = ValueOf(p.code[a]);
    if (toMove) {
      if (v >= u && (at.one[opp] & bits::Bit(a))) continue;
      return twice + 2 * u;
    }
    if (attacked) return twice - 2 * v;
    if (HasSafeSquare(p, opp, a, &at)) continue;
    return twice + 2 * u;
  }
  return twice;
}

}  // namespace

float EvaluateSide(int L, int side) {
  const bool toMove = LevelSide[L] == side;
  const Pos& kept = bits::Current(L);
  if (kept.clean[1] && kept.clean[2])
    return EvaluateSideOn(kept, bits::AttacksOf(kept), side, toMove, legalMoveCount[side],
                          KingPresent[L][side]);
  if (!KingPresent[L][side] || legalMoveCount[side] < 1) return kLostValue;
  float E = static_cast<float>(legalMoveCount[side]);
  Pos p = kept;
  const BlocList& bloc = Bloc[L][side];
  for (int i = 1; i <= bloc.count; ++i) {
    const BlocEntry e = bloc.entry[i];
    if (!OnBoard(e.row, e.col)) continue;
    EvaluatePieceGeneral(p, side, bits::Sq(e.row, e.col), toMove, E);
  }
  return E;
}

VELKRIS_CPU_CLONES float EvaluateSideOn(const Pos& p, const Attacks& at, int side, bool toMove, int moveCount,
                                        bool kingPresent) {
  if (!kingPresent || moveCount < 1) return kLostValue;
  int twice = 2 * moveCount;
  // Each enemy piece's place in its bloc order: with clean blocs, the bloc
  // squares are the order's squares.
  std::int8_t enemyPlace[bits::kSquares];
  for (int j = 0; j < at.listedCount[3 - side]; ++j)
    enemyPlace[at.order[3 - side][j]] = static_cast<std::int8_t>(j);
  const OrderCaps enemyCaps = CapsInOrder(at, 3 - side);
  for (int i = 0; i < at.listedCount[side]; ++i)
    twice += EvaluatePiece(p, at, enemyCaps, enemyPlace, side, at.order[side][i], toMove);
  return static_cast<float>(twice) / 2;
}
