// The twelve piece kinds, one row each: the kind number a board code
// carries, the name, letter and value the game shows and counts with, and
// how the kind moves, as patterns of target squares (leaps, rays) plus the
// few rules of its own (freezing, the pawn's double step and en passant,
// castling, promotion). The target tables and attack sets of bits.h, the
// move generator's fast paths and the evaluation's trial moves are all
// derived from these rows; only the documented IsLegalMove spells the rules
// out again, step by step.
#pragma once

#include <cstdint>

// --- kind numbers: a kind's code is its row in kKinds --------------------------
constexpr int PAWN = 1;
constexpr int KING = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int ROOK = 5;
constexpr int QUEEN = 6;
constexpr int EARL = 7;
constexpr int WIZARD = 8;
constexpr int JOKER = 9;
constexpr int ARCHER = 10;
constexpr int DUKE = 11;
constexpr int MOTHER = 12;
constexpr int kKindCount = 12;

// --- patterns of target squares ------------------------------------------------
// A set of patterns (ReachSet) says where a piece on a square may go. Leaps
// are fixed steps that jump over anything; rays slide up to and including the
// first occupied square. "Ahead" is the mover's forward direction: towards
// higher rows for White, lower rows for Black.
using ReachSet = std::uint16_t;
enum Reach : ReachSet {
  kNeighbours = 1 << 0,        // the eight squares around
  kKnightLeaps = 1 << 1,       // (1, 2) and (2, 1) away
  kEarlLeaps = 1 << 2,         // (2, 2), (2, 0) and (0, 2) away
  kForwardDiagonals = 1 << 3,  // one row ahead, one col aside
  kOneAhead = 1 << 4,          // one row ahead, same col
  kTwoAhead = 1 << 5,          // two rows ahead, same col
  kAnywhere = 1 << 6,          // every square of the board
  kDiagonalRays = 1 << 7,      // along the four diagonals
  kOrthogonalRays = 1 << 8,    // along the row and the col
};
constexpr int kReachPatterns = 9;
constexpr ReachSet kRays = kDiagonalRays | kOrthogonalRays;

// One step of a leap: rows ahead (for the mover) and cols aside.
struct LeapStep {
  int ahead;
  int aside;
};
struct LeapSteps {
  int count;
  LeapStep step[8];
};
// The steps of one leap pattern (none for kAnywhere and the rays).
constexpr LeapSteps StepsOf(Reach pattern) {
  switch (pattern) {
    case kNeighbours:
      return {8, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};
    case kKnightLeaps:
      return {8, {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}}};
    case kEarlLeaps:
      return {8, {{-2, -2}, {-2, 0}, {-2, 2}, {0, -2}, {0, 2}, {2, -2}, {2, 0}, {2, 2}}};
    case kForwardDiagonals:
      return {2, {{1, -1}, {1, 1}}};
    case kOneAhead:
      return {1, {{1, 0}}};
    case kTwoAhead:
      return {1, {{2, 0}}};
    default:
      return {0, {}};
  }
}

// --- the kind table ----------------------------------------------------------------
struct KindRow {
  const char* name;
  char letter;
  int value;
  ReachSet moves;     // onto an empty square or an enemy piece
  ReachSet captures;  // onto an enemy piece only
  ReachSet steps;     // onto an empty square only
  ReachSet freezes;   // enemy pieces on these squares can neither move nor attack
  bool pawnRules;     // the double step from the start row and en passant
  bool castles;       // onto the own rook on the home row
  bool promotes;      // pawn-like: becomes an officer on the promotion row
};

// Row 0 stands for codes outside the table: it moves nowhere.
constexpr KindRow kKinds[kKindCount + 1] = {
    //  name      letter value  moves / captures / steps / freezes               pawn   castle promote
    {"", ' ', 0, 0, 0, 0, 0, false, false, false},
    {"PAWN", 'P', 100, 0, kForwardDiagonals, kOneAhead, 0, true, false, true},
    {"KING", 'K', 10000, kNeighbours, 0, 0, 0, false, true, false},
    {"BISHOP", 'B', 350, kDiagonalRays, 0, 0, 0, false, false, false},
    {"KNIGHT", 'N', 300, kKnightLeaps, 0, 0, 0, false, false, false},
    {"ROOK", 'R', 500, kOrthogonalRays, 0, 0, 0, false, false, false},
    {"QUEEN", 'Q', 900, kRays, 0, 0, 0, false, false, false},
    {"EARL", 'E', 200, kEarlLeaps, 0, 0, 0, false, false, false},
    {"WIZARD", 'W', 800, 0, 0, kNeighbours, kNeighbours, false, false, false},
    {"JOKER", 'J', 480, 0, 0, kAnywhere, 0, false, false, false},
    {"ARCHER", 'A', 150, 0, kTwoAhead, kOneAhead, 0, false, false, true},
    {"DUKE", 'D', 1200, kKnightLeaps | kRays, 0, 0, 0, false, false, false},
    {"MOTHER", 'M', 2500, kRays, 0, kAnywhere, 0, false, false, false},
};

// What a kind attacks: the squares it could capture on if they held enemy pieces.
constexpr ReachSet AttackReach(const KindRow& k) { return k.moves | k.captures; }
// Where a kind goes when the square is empty (its own rules aside).
constexpr ReachSet QuietReach(const KindRow& k) { return k.moves | k.steps; }

// The fast paths rely on these: rays only ever move or capture alike, and a
// kind captures either along its moves or by captures of its own, so one
// attack set per piece tells both.
constexpr bool RowsFitTheFastPaths() {
  for (const KindRow& k : kKinds) {
    if (((k.captures | k.steps | k.freezes) & kRays) != 0) return false;
    if (k.moves != 0 && k.captures != 0) return false;
  }
  return true;
}
static_assert(RowsFitTheFastPaths());

// The kind numbers are the rows whose letters are P, K, B, N, R, Q, E, W, J, A, D, M.
constexpr int KindByLetter(char letter) {
  for (int k = 1; k <= kKindCount; ++k)
    if (kKinds[k].letter == letter) return k;
  return 0;
}
static_assert(KindByLetter('P') == PAWN && KindByLetter('K') == KING && KindByLetter('B') == BISHOP &&
              KindByLetter('N') == KNIGHT && KindByLetter('R') == ROOK && KindByLetter('Q') == QUEEN &&
              KindByLetter('E') == EARL && KindByLetter('W') == WIZARD && KindByLetter('J') == JOKER &&
              KindByLetter('A') == ARCHER && KindByLetter('D') == DUKE && KindByLetter('M') == MOTHER);

// --- sets of kinds (bit k for kind k) ----------------------------------------------
using KindSet = std::uint16_t;
template <class Pred>
constexpr KindSet KindsWhere(Pred pred) {
  KindSet s = 0;
  for (int k = 1; k <= kKindCount; ++k)
    if (pred(kKinds[k])) s = static_cast<KindSet>(s | (1u << k));
  return s;
}
constexpr KindSet kFreezers = KindsWhere([](const KindRow& k) { return k.freezes != 0; });
constexpr KindSet kPawnRuleKinds = KindsWhere([](const KindRow& k) { return k.pawnRules; });
constexpr KindSet kCastlers = KindsWhere([](const KindRow& k) { return k.castles; });
constexpr KindSet kPromoters = KindsWhere([](const KindRow& k) { return k.promotes; });
constexpr KindSet kSliders = KindsWhere([](const KindRow& k) { return (AttackReach(k) & kRays) != 0; });

// Whether the kind row `kind` (0..12) is one of the set.
constexpr bool InSet(KindSet set, int kind) { return ((set >> kind) & 1u) != 0; }
// The same for any number, a kind or not.
constexpr bool AnyInSet(KindSet set, int n) {
  return static_cast<unsigned>(n) <= kKindCount && InSet(set, n);
}

// The patterns some kind uses in a role: what the fast paths must handle.
template <class Role>
constexpr ReachSet ReachUsed(Role role) {
  ReachSet r = 0;
  for (const KindRow& k : kKinds) r = static_cast<ReachSet>(r | role(k));
  return r;
}
constexpr ReachSet kStepReachUsed = ReachUsed([](const KindRow& k) { return k.steps; });
constexpr ReachSet kAttackReachUsed = ReachUsed([](const KindRow& k) { return AttackReach(k); });
constexpr ReachSet kFreezeReachUsed = ReachUsed([](const KindRow& k) { return k.freezes; });
