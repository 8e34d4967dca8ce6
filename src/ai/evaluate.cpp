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
//
// The terms of a piece are written once (PieceTerms); the questions they ask
// are answered two ways: question by question on the square sets (any blocs),
// or from the position's attack sets (clean blocs, the search's way).

namespace {

using bits::Attacks;
using bits::Bits;
using bits::Pos;

int ValueOf(PieceCode code) { return PieceValue[KindIndex(code)]; }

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

// A trial move of this type that neither moves nor makes a freezer, castles
// or takes en passant changes nothing of the other side's attacks but the
// occupancy.
bool PlainTrial(const Pos& p, int from, MoveType type) {
  if (TraceLevel > 0) return false;
  if (InSet(kFreezers, KindIndex(p.code[from]))) return false;
  if (type == MoveType::kEnPassant || type == MoveType::kCastling) return false;
  const int promo = DefaultPromo();
  if (type == MoveType::kPromotion && (promo < 1 || promo > kKindCount || InSet(kFreezers, promo)))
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
    if (PlainTrial(p, sq, bits::MoveTypeOn(p, mover, sq, q))) {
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

// The capture of the piece (value v) on sq by the enemy piece on a, played
// out: the capturer, promoted value included, is worth at least as much and
// is taken back.
bool RecapturedAfterTrial(const Pos& p, int opp, int a, int sq, int v) {
  Pos after = p;
  bits::PlayOn(after, opp, a, sq, DefaultPromo());
  if (TraceLevel > 0) bits::ReportTrialMove(p, opp, a, sq, after);
  const int w = ValueOf(after.code[sq]);
  return v <= w && bits::ReachTo(after, 3 - opp, sq) != 0;
}

// Every term is a whole or half number far below 2^22, so a float sum of them
// is exact in any order; here they are summed as integers, twice over.
constexpr int kTwiceMaterial = static_cast<int>(2 * kMaterialWeight);
constexpr int kTwiceAdvance = static_cast<int>(2 * kAdvanceWeight);
constexpr int kTwiceDefender = static_cast<int>(2 * kDefenderBonus);
static_assert(kTwiceMaterial == 2 * kMaterialWeight && kTwiceAdvance == 2 * kAdvanceWeight &&
              kTwiceDefender == 2 * kDefenderBonus);

// Twice the terms of the piece of `side` on sq. A return is "go to the next
// piece": nothing more is looked at for this one. `Q` answers the questions:
// who defends or attacks a square, the enemy pieces attacking it or under its
// attack (in bloc order), whether a capture is won back, whether a piece has
// a safe square.
template <class Q>
[[gnu::always_inline]] inline int PieceTerms(Q& q, int side, int sq, bool toMove) {
  const Pos& p = q.Position();
  const int opp = 3 - side;
  const PieceCode code = p.code[sq];
  const int v = ValueOf(code);

  int twice = kTwiceMaterial * v;

  // Pawn or not is close to a coin toss from piece to piece: worked out
  // without a branch to mispredict.
  const int d = std::abs(HomeRow(side) - bits::RowOf(sq));
  const int pawnLike = static_cast<int>(IsPawnLike(code));
  twice += pawnLike * (kTwiceAdvance * d * d);

  twice += kTwiceDefender * q.Defenders(side, sq);

  // Threats against the piece.
  const bool attacked = q.Attacked(opp, sq);
  if (attacked) {
    auto attackers = q.Attackers(opp, sq);
    for (int a; (a = attackers.Next()) >= 0;) {
      if (!toMove) {
        // The opponent would capture next: a piece it cannot win (recapture
        // by an equal or better capturer, promoted value included) is left
        // alone.
        if (q.Recaptured(opp, a, sq, v)) return twice;
        continue;
      }
      // To move: only the first attacker decides.
      if (q.SideAttacks(side, a)) return twice + 2 * ValueOf(p.code[a]);
      if (!q.HasSafeSquare(side, sq)) return twice - 2 * v;
      break;
    }
  }

  // Targets of the piece; at most one counts.
  auto targets = q.Targets(side, sq);
  for (int a; (a = targets.Next()) >= 0;) {
    const int u = ValueOf(p.code[a]);
    if (toMove) {
      if (v >= u && q.Defended(opp, a)) continue;
      return twice + 2 * u;
    }
    if (attacked) return twice - 2 * v;
    if (q.HasSafeSquare(opp, a)) continue;
    return twice + 2 * u;
  }
  return twice;
}

// The enemy bloc entries on the board whose squares are in a set, in bloc order.
class EntriesIn {
 public:
  EntriesIn(const BlocList& bloc, Bits m) : bloc_(bloc), m_(m) {}
  int Next() {
    while (++j_ <= bloc_.count) {
      const BlocEntry e = bloc_.entry[j_];
      if (OnBoard(e.row, e.col) && (m_ & bits::Bit(bits::Sq(e.row, e.col)))) return bits::Sq(e.row, e.col);
    }
    return -1;
  }

 private:
  const BlocList& bloc_;
  Bits m_;
  int j_ = 0;
};

// The questions asked of the square sets one by one: serves any blocs, even
// ones that do not match the board.
class SquareSetQuestions {
 public:
  explicit SquareSetQuestions(Pos& p) : p_(p) {}
  const Pos& Position() const { return p_; }
  int Defenders(int side, int sq) { return CountDefenders(p_, side, sq, kMaxDefendersCounted); }
  bool Defended(int side, int sq) { return CountDefenders(p_, side, sq, 1) > 0; }
  bool Attacked(int opp, int sq) {
    attackers_ = bits::ReachTo(p_, opp, sq);
    return attackers_ != 0;
  }
  EntriesIn Attackers(int opp, int) const { return EntriesIn(Bloc[p_.level][opp], attackers_); }
  bool SideAttacks(int side, int a) const { return bits::ReachTo(p_, side, a) != 0; }
  bool Recaptured(int opp, int a, int sq, int v) const { return RecapturedAfterTrial(p_, opp, a, sq, v); }
  bool HasSafeSquare(int side, int sq) const { return ::HasSafeSquare(p_, side, sq); }
  EntriesIn Targets(int side, int sq) const {
    bool ok = true;
    const Bits reach = bits::TargetsFrom(p_, side, sq, ok);
    return EntriesIn(Bloc[p_.level][3 - side], reach & p_.bloc[3 - side] ? reach : 0);
  }

 private:
  Pos& p_;
  Bits attackers_ = 0;
};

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

// The squares of a mask of places of an order, in order.
class PlacesIn {
 public:
  PlacesIn(const std::int8_t* order, unsigned places) : order_(order), places_(places) {}
  int Next() {
    if (!places_) return -1;
    const int a = order_[std::countr_zero(places_)];
    places_ &= places_ - 1;
    return a;
  }

 private:
  const std::int8_t* order_;
  unsigned places_;
};

// The questions answered from the attack sets, the plain "who attacks or
// defends this occupied square" ones without looking further. The enemy
// pieces that attack a piece, and those it attacks, are visited in bloc
// order, as the documented loops meet them.
class AttackSetQuestions {
 public:
  AttackSetQuestions(const Pos& p, const Attacks& at, const OrderCaps& enemyCaps,
                     const std::int8_t* enemyPlace)
      : p_(p), at_(at), enemyCaps_(enemyCaps), enemyPlace_(enemyPlace) {}
  const Pos& Position() const { return p_; }
  int Defenders(int side, int sq) const {
    const Bits here = bits::Bit(sq);
    return static_cast<int>((at_.two[side] & here) != 0) + static_cast<int>((at_.one[side] & here) != 0);
  }
  bool Defended(int side, int sq) const { return (at_.one[side] & bits::Bit(sq)) != 0; }
  bool Attacked(int opp, int sq) const { return (at_.one[opp] & bits::Bit(sq)) != 0; }
  // The places of the order that hold a listed, unfrozen attacker.
  PlacesIn Attackers(int opp, int sq) const {
    return PlacesIn(at_.order[opp], PlacesAttacking(enemyCaps_, sq));
  }
  bool SideAttacks(int side, int a) const { return (at_.one[side] & bits::Bit(a)) != 0; }
  bool Recaptured(int opp, int a, int sq, int v) const {
    // A capture: neither en passant nor castling.
    const MoveType type = IsPromotion(kKinds[KindIndex(p_.code[a])], opp, bits::RowOf(sq))
                              ? MoveType::kPromotion
                              : MoveType::kPlain;
    if (!PlainTrial(p_, a, type)) return RecapturedAfterTrial(p_, opp, a, sq, v);
    const int w = type == MoveType::kPromotion ? PieceValue[KindIndex(DefaultPromo())] : ValueOf(p_.code[a]);
    // A defender now still defends once the attacker has left its square.
    const int side = 3 - opp;
    const Bits here = bits::Bit(sq);
    return v <= w &&
           ((at_.one[side] & here) || bits::AttackersWith(p_, side, sq, p_.occ & ~bits::Bit(a), here) != 0);
  }
  bool HasSafeSquare(int side, int sq) const { return ::HasSafeSquare(p_, side, sq, &at_); }
  PlacesIn Targets(int side, int sq) const {
    const Bits reach = (at_.listed[side] & bits::Bit(sq)) ? at_.cap[sq] & p_.bloc[3 - side] : 0;
    unsigned places = 0;
    for (Bits a = reach; a; a &= a - 1) places |= 1u << enemyPlace_[bits::First(a)];
    return PlacesIn(at_.order[3 - side], places);
  }

 private:
  const Pos& p_;
  const Attacks& at_;
  const OrderCaps& enemyCaps_;
  const std::int8_t* enemyPlace_;
};

}  // namespace

float EvaluateSide(int L, int side) {
  const bool toMove = LevelSide[L] == side;
  const Pos& kept = bits::Current(L);
  if (kept.clean[1] && kept.clean[2])
    return EvaluateSideOn(kept, bits::AttacksOf(kept), side, toMove, legalMoveCount[side],
                          KingPresent[L][side]);
  if (!KingPresent[L][side] || legalMoveCount[side] < 1) return kLostValue;
  int twice = 2 * legalMoveCount[side];
  Pos p = kept;
  SquareSetQuestions q(p);
  const BlocList& bloc = Bloc[L][side];
  for (int i = 1; i <= bloc.count; ++i) {
    const BlocEntry e = bloc.entry[i];
    if (!OnBoard(e.row, e.col)) continue;
    twice += PieceTerms(q, side, bits::Sq(e.row, e.col), toMove);
  }
  return static_cast<float>(twice) / 2;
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
  AttackSetQuestions q(p, at, enemyCaps, enemyPlace);
  for (int i = 0; i < at.listedCount[side]; ++i) twice += PieceTerms(q, side, at.order[side][i], toMove);
  return static_cast<float>(twice) / 2;
}
