// Movement rules of the twelve kinds and the move list of a level. The
// documented rules are a yes/no test of a (from, to) pair (IsLegalMove); the
// generator asks it for every square of the board when diagnostics are on.
// Otherwise the list comes from the square sets, whose targets, attacks and
// pins follow from the kind rows (kinds.h), with the king's safety after each
// move worked out from the attack sets instead of playing the move.
#include <bit>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/format.h"
#include "platform/halt.h"
#include "rules/bits.h"
#include "rules/diag.h"
#include "rules/diag_internal.h"
#include "rules/moves.h"

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }
int Abs(int x) { return x < 0 ? -x : x; }

// Steps from the from-square towards the target; legal when it is reached
// over empty squares and is empty or holds an enemy piece.
bool SliderWalk(const BoardArray& b, int side, int fr, int fc, int tr, int tc) {
  const int sr = Sign(tr - fr);
  const int sc = Sign(tc - fc);
  int r = fr;
  int c = fc;
  for (;;) {
    if (r == tr && c == tc) return true;
    r += sr;
    c += sc;
    if (!OnBoard(r, c)) return false;
    const PieceCode code = b[r][c];
    if (code == EMPTY) continue;
    return r == tr && c == tc && !IsOwnPiece(side, code);
  }
}

bool BishopRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  return dr == dc && dr > 0 && SliderWalk(b, side, fr, fc, tr, tc);
}
bool RookRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  return (dr == 0) != (dc == 0) && SliderWalk(b, side, fr, fc, tr, tc);
}
bool QueenRule(const BoardArray& b, int side, int fr, int fc, int tr, int tc, int dr, int dc) {
  return BishopRule(b, side, fr, fc, tr, tc, dr, dc) || RookRule(b, side, fr, fc, tr, tc, dr, dc);
}
bool KnightRule(int side, PieceCode target, int dr, int dc) {
  return ((dr == 1 && dc == 2) || (dr == 2 && dc == 1)) && !IsOwnPiece(side, target);
}

bool PawnRule(int L, int side, int fr, int fc, int tr, int tc) {
  const BoardArray& b = LevelBoard[L];
  const int forward = side == 1 ? tr - fr : fr - tr;
  const int dc = Abs(tc - fc);
  if (dc > 1 || forward < 1 || forward > 2) return false;
  if (dc == 0) {
    if (b[tr][tc] != EMPTY) return false;
    if (forward == 1) return true;
    const int passed = (fr + tr) / 2;
    return enPassantAllowed && fr == PawnStartRow(side) && b[passed][tc] == EMPTY;
  }
  if (forward != 1) return false;
  if (IsOwnPiece(3 - side, b[tr][tc])) return true;
  if (!enPassantAllowed || b[tr][tc] != EMPTY) return false;
  const PieceCode enemyPawn = static_cast<PieceCode>(side == 1 ? PAWN : -PAWN);
  if (b[fr][tc] != enemyPawn) return false;
  const BoardArray& prev = PreviousPosition(L);
  return prev[fr][tc] == EMPTY && prev[tr][tc] == EMPTY && prev[PawnStartRow(3 - side)][tc] == enemyPawn;
}

// Castling as the move generator decides it everywhere (movetype.h).
bool CastlingRule(int L, int side, int fr, int fc, int tr, int tc) {
  const BoardArray& b = LevelBoard[L];
  return CastlingOpen(side, InCheck[L][side], fr, fc, tr, tc, [&b](int r, int c) { return b[r][c]; });
}

[[noreturn]] void IllegalPiece(int L, int side, int fr, int fc, int tr, int tc) {
  std::string text = "ILLEGAL PIECE PLAYER## LEVEL## ## ## ## ##";
  for (int v : {side, L, fr, fc, tr, tc}) text += NumberText(v) + " ";
  RulesMessage(text);
  Stop();
}

inline void AppendMove(int L, int fr, int fc, int tr, int tc, int promoKind) {
  MoveListTable& list = MoveList[L];
  // Past the cap the last entry is overwritten by each further move.
  const int n = list.count + 1 > kMaxMoves ? kMaxMoves : list.count + 1;
  list.count = n;
  list.move[n] = MoveRecord{1,
                            static_cast<std::int16_t>(fr),
                            static_cast<std::int16_t>(fc),
                            static_cast<std::int16_t>(tr),
                            static_cast<std::int16_t>(tc),
                            static_cast<std::int16_t>(promoKind)};
}

// The general path: every target asked of the movement rules, every
// movement-legal move made and taken back to read the mover's check flag, as
// the documented steps do. Used when diagnostics are on (the trial moves then
// show their own) and for a level whose blocs do not match its board.
void GeneratePieceMoves(int L, int side, int fr, int fc) {
  if (!OnBoard(fr, fc)) return;
  const bool pawnLike = IsPawnLike(LevelBoard[L][fr][fc]);
  for (int tr = 1; tr <= boardRows; ++tr) {
    for (int tc = 1; tc <= boardCols; ++tc) {
      if (!IsLegalMove(L, side, fr, fc, tr, tc)) continue;
      ApplyMove(L, side, fr, fc, tr, tc, OfficerKinds[DefaultPromoSlot]);
      const bool leftInCheck = InCheck[L][side];
      UndoMove(0, L, side, fr, fc, tr, tc);
      if (leftInCheck) continue;
      if (tr == PromoRow[side] && pawnLike) {
        for (int slot = 1; slot <= 4; ++slot) AppendMove(L, fr, fc, tr, tc, OfficerKinds[slot]);
      } else {
        AppendMove(L, fr, fc, tr, tc, 0);
      }
    }
  }
}

void GenerateGeneral(int L, int side) {
  const BlocList& bloc = Bloc[L][side];
  // The king comes right after the first piece that has a move.
  bool kingVisited = false;
  for (int k = 2; k <= bloc.count; ++k) {
    GeneratePieceMoves(L, side, bloc.entry[k].row, bloc.entry[k].col);
    if (!kingVisited && MoveList[L].count > 0) {
      GeneratePieceMoves(L, side, bloc.entry[1].row, bloc.entry[1].col);
      kingVisited = true;
    }
  }
  if (!kingVisited) GeneratePieceMoves(L, side, bloc.entry[1].row, bloc.entry[1].col);
}

// The fast path needs what every position of a game has: the side's bloc
// lists each of its squares once, each holding one of its pieces, with at
// most one king among them, and promotion never makes a king. The check
// flag after a move is then "can any listed enemy piece reach the king".
}  // namespace

bool CanGenerateMovesFast(const bits::Pos& p, int L, int side) {
  if (TraceLevel > 0 || L < 1 || p.bad || !p.clean[side]) return false;
  if (OfficerKinds[DefaultPromoSlot] == KING) return false;
  const bits::Bits kings = p.kind[side][KING] & p.bloc[side];
  return (kings & (kings - 1)) == 0;
}

namespace {

bool LeavesKingAttacked(const bits::Pos& p, int side, int from, int to, int promoKind) {
  bits::Pos after = p;
  bits::PlayOn(after, side, from, to, promoKind);
  const bits::Bits king = after.kind[side][KING] & after.bloc[side];
  return king != 0 && bits::ReachTo(after, 3 - side, bits::First(king)) != 0;
}

// What decides, for one generation, whether a move leaves the king attacked
// without playing it on a copy: the king's square, whether it is attacked
// now, and the pieces that stand between it and an enemy slider.
struct KingSafety {
  int king;  // -1: no king, nothing is ever dropped
  bool inCheck;
  bits::Bits pinned;
  // Checkers whose attack on the king does not depend on the occupancy: one
  // of them left standing keeps the king attacked whatever else moves.
  bits::Bits fixedCheckers;
  // The squares of the checking sliders and those between them and the king:
  // a move to none of them leaves such a check standing.
  bits::Bits sliderCheckers;
  bits::Bits block;
  // Enemy pieces sliding along diagonals and along rows and cols.
  bits::Bits diagSliders;
  bits::Bits orthSliders;
};

// The ray (as numbered in bits.h) leading from a square to its neighbour
// (dr, dc) = (-1..1, -1..1) away; -1 for the square itself.
constexpr int kRayTowards[3][3] = {{6, 5, 7}, {4, -1, 0}, {3, 1, 2}};

constexpr KindSet kDiagonalSliders =
    KindsWhere([](const KindRow& k) { return (AttackReach(k) & kDiagonalRays) != 0; });
constexpr KindSet kOrthogonalSliders =
    KindsWhere([](const KindRow& k) { return (AttackReach(k) & kOrthogonalRays) != 0; });

KingSafety KingSafetyOf(const bits::Pos& p, const bits::Attacks& at, int side) {
  KingSafety ks{-1, false, 0, 0, 0, 0, 0, 0};
  const bits::Bits king = p.kind[side][KING] & p.bloc[side];
  if (!king) return ks;
  const bits::Tables& t = *p.t;
  const int k = bits::First(king);
  ks.king = k;
  const bits::Bits checkers = (at.one[3 - side] & king) ? bits::ReachTo(p, 3 - side, k) : 0;
  ks.inCheck = checkers != 0;
  const bits::Bits* e = p.kind[3 - side];
  ks.diagSliders = bits::Pieces<kDiagonalSliders>(e);
  ks.orthSliders = bits::Pieces<kOrthogonalSliders>(e);
  if (checkers) {
    ks.fixedCheckers = checkers & bits::Reaching<bits::AttackRole, ReachSet(~kRays)>(p, 3 - side, k, p.occ);
    ks.sliderCheckers = checkers & ~ks.fixedCheckers;
    if (ks.sliderCheckers) {
      for (int d = 0; d < 8; ++d) {
        const bits::Bits seen = bits::RayAttacks(t, k, d, p.occ);
        if (seen & ks.sliderCheckers) ks.block |= seen;
      }
    }
  }
  if (!(t.lines[k] & (ks.diagSliders | ks.orthSliders))) return ks;
  for (int d = 0; d < 8; ++d) {
    const bits::Bits sliders = bits::IsOrthogonalRay(d) ? ks.orthSliders : ks.diagSliders;
    if (!(t.ray[k][d] & sliders)) continue;
    const bits::Bits first = bits::RayAttacks(t, k, d, p.occ) & p.occ;
    if (!(first & p.side[side])) continue;
    const int b = bits::First(first);
    if (bits::RayAttacks(t, b, d, p.occ) & p.occ & sliders) ks.pinned |= first;
  }
  return ks;
}

// The mover's king is attacked after the move. Moves that change which
// pieces are frozen, castling and en passant are played on a copy; the rest
// are answered from the occupancy after the move.
VELKRIS_CPU_CLONES bool KingAttackedAfter(const bits::Pos& p, const bits::Attacks& at, const KingSafety& ks,
                                          int side, int from, int to, int kind, bool freezerPromotion) {
  if (ks.king < 0) return false;
  const bits::Bits occ = (p.occ & ~bits::Bit(from)) | bits::Bit(to);
  const bool freezer = InSet(kFreezers, kind);
  if (freezer && !freezerPromotion && !ks.inCheck && !(ks.pinned & bits::Bit(from))) {
    // A freezer stepping away only matters through the enemy pieces it stops
    // freezing: none of them, no check to uncover.
    const bits::Tables& t = *p.t;
    const ReachSet zone = kKinds[kind].freezes;
    const bits::Bits stillFrozen =
        bits::Spread<kFreezeReachUsed>(zone, t, side, to, occ) | bits::FrozenBy(p, side, bits::Bit(from));
    if (!(bits::Spread<kFreezeReachUsed>(zone, t, side, from, p.occ) & p.side[3 - side] & ~stillFrozen))
      return false;
  }
  const KindRow& k = kKinds[kind];
  const PieceCode target = p.code[to];
  const int fr = bits::RowOf(from), tr = bits::RowOf(to);
  if (freezer || freezerPromotion || IsEnPassant(k, target, fr, bits::ColOf(from), tr, bits::ColOf(to)) ||
      IsCastling(k, side, target, fr, tr))
    return LeavesKingAttacked(p, side, from, to, OfficerKinds[DefaultPromoSlot]);
  if (kind == KING) {
    // Nothing attacks the target now, and no slider could look through the
    // square the king leaves: the target stays unattacked.
    if (!(at.one[3 - side] & bits::Bit(to))) {
      const int d =
          kRayTowards[bits::RowOf(from) - bits::RowOf(to) + 1][bits::ColOf(from) - bits::ColOf(to) + 1];
      if (d < 0) return false;
      const bits::Bits sliders = bits::IsOrthogonalRay(d) ? ks.orthSliders : ks.diagSliders;
      if (!(p.t->ray[to][d] & sliders & at.listed[3 - side])) return false;
    } else {
      // Attacked now, attacked still: the king leaving opens lines at most.
      return true;
    }
    return bits::AttackersWith(p, 3 - side, to, occ, bits::Bit(to)) != 0;
  }
  if (!ks.inCheck && !(ks.pinned & bits::Bit(from))) return false;
  if (ks.fixedCheckers & ~bits::Bit(to)) return true;
  if (ks.sliderCheckers && !(ks.block & bits::Bit(to))) return true;
  return bits::AttackersWith(p, 3 - side, ks.king, occ, bits::Bit(to)) != 0;
}

// The squares of one row of the board (none for a row it does not have).
bits::Bits RowSquares(int row) {
  return row >= 1 && row <= boardRows ? bits::Bits{0x1f} << (kMaxBoardCols * (row - 1)) : 0;
}

// Most moves cannot uncover the king: every target stands unless the king
// moves, is attacked or shielded by this piece, or the move changes which
// pieces are frozen or takes en passant (two squares empty at once).
bool KeepsEveryTarget(const bits::Pos& p, const KingSafety& ks, int side, int from, int kind,
                      bits::Bits targets, bits::Bits promoSquares, bool freezerPromo) {
  if (ks.king < 0) return true;
  if (ks.inCheck || (ks.pinned & bits::Bit(from)) || kind == KING || InSet(kFreezers, kind)) return false;
  if (freezerPromo && (targets & promoSquares)) return false;
  return !(InSet(kPawnRuleKinds, kind) && (targets & p.t->aheadDiag[side][from] & ~p.occ));
}

// Promotion by default makes a freezer: every promotion changes which
// pieces are frozen.
bool PromotesToFreezer() { return AnyInSet(kFreezers, OfficerKinds[DefaultPromoSlot]); }

VELKRIS_CPU_CLONES void GeneratePieceFast(const bits::Pos& p, const bits::Attacks& at, const KingSafety& ks,
                                          int L, int side, const BlocEntry e, bool freezerPromo) {
  if (!OnBoard(e.row, e.col)) return;
  const int from = bits::Sq(e.row, e.col);
  const PieceCode code = p.code[from];
  const int kind = KindIndex(code);
  bits::Bits targets = bits::TargetsOf(p, at, side, from, kind);
  if (!targets) return;
  const bool pawnLike = InSet(kPromoters, kind);
  const bits::Bits promoSquares = pawnLike ? RowSquares(PromoRow[side]) : 0;
  const bool free = KeepsEveryTarget(p, ks, side, from, kind, targets, promoSquares, freezerPromo);
  MoveListTable& list = MoveList[L];
  const auto fr = static_cast<std::int16_t>(e.row), fc = static_cast<std::int16_t>(e.col);
  // Far from the cap every entry simply goes at the end: a piece has at most
  // 29 targets, a pawn or archer at most four (each up to four entries).
  if (list.count + (pawnLike ? 16 : bits::kSquares) <= kMaxMoves) {
    int n = list.count;
    while (targets) {
      const int to = bits::First(targets);
      targets &= targets - 1;
      const bool promotes = (promoSquares & bits::Bit(to)) != 0;
      if (!free && KingAttackedAfter(p, at, ks, side, from, to, kind, freezerPromo && promotes)) continue;
      const auto tr = static_cast<std::int16_t>(bits::RowOf(to)),
                 tc = static_cast<std::int16_t>(bits::ColOf(to));
      if (promotes) {
        for (int slot = 1; slot <= 4; ++slot)
          list.move[++n] = MoveRecord{1, fr, fc, tr, tc, static_cast<std::int16_t>(OfficerKinds[slot])};
      } else {
        list.move[++n] = MoveRecord{1, fr, fc, tr, tc, 0};
      }
    }
    list.count = n;
    return;
  }
  while (targets) {
    const int to = bits::First(targets);
    targets &= targets - 1;
    const bool promotes = (promoSquares & bits::Bit(to)) != 0;
    if (!free && KingAttackedAfter(p, at, ks, side, from, to, kind, freezerPromo && promotes)) continue;
    const int tr = bits::RowOf(to), tc = bits::ColOf(to);
    if (promotes) {
      for (int slot = 1; slot <= 4; ++slot) AppendMove(L, e.row, e.col, tr, tc, OfficerKinds[slot]);
    } else {
      AppendMove(L, e.row, e.col, tr, tc, 0);
    }
  }
}

// The entries a move list holds for `targets` of a piece that keeps all of
// them: a promotion lists one entry per officer kind.
int EntriesFor(bits::Bits targets, bits::Bits promoSquares) {
  return bits::Count(targets) + (targets & promoSquares ? 3 * bits::Count(targets & promoSquares) : 0);
}

// The entries GenerateMoves lists for the pieces of `side` on `pieces`, piece
// by piece as GeneratePieceFast decides them (uncapped).
VELKRIS_CPU_CLONES int CountEach(const bits::Pos& p, const bits::Attacks& at, const KingSafety& ks, int side,
                                 bits::Bits pieces, bits::Bits promoRowSquares, bool freezerPromo) {
  int n = 0;
  for (; pieces; pieces &= pieces - 1) {
    const int from = bits::First(pieces);
    const int kind = KindIndex(p.code[from]);
    bits::Bits targets = bits::TargetsOf(p, at, side, from, kind);
    if (!targets) continue;
    const bits::Bits promoSquares = InSet(kPromoters, kind) ? promoRowSquares : 0;
    if (KeepsEveryTarget(p, ks, side, from, kind, targets, promoSquares, freezerPromo)) {
      n += EntriesFor(targets, promoSquares);
      continue;
    }
    if (kind == KING && !ks.inCheck) {
      // No line runs through the unattacked king to a square beyond it, so
      // its steps are safe exactly where no enemy piece attacks now;
      // castling (onto the own rook) is played out.
      const bits::Bits steps = targets & ~p.side[side];
      n += bits::Count(steps & ~at.one[3 - side]);
      targets &= p.side[side];
    }
    while (targets) {
      const int to = bits::First(targets);
      targets &= targets - 1;
      const bool promotes = (promoSquares & bits::Bit(to)) != 0;
      if (KingAttackedAfter(p, at, ks, side, from, to, kind, freezerPromo && promotes)) continue;
      n += promotes ? 4 : 1;
    }
  }
  return n;
}

// Kinds whose targets are simply what they attack, save their own pieces.
constexpr KindSet kMovesOnly = KindsWhere([](const KindRow& k) {
  return k.captures == 0 && k.steps == 0 && !k.pawnRules && !k.castles && !k.promotes;
});

// Kinds that only leap ahead of themselves: counted a whole set at a time,
// one step of their patterns after the other.
constexpr ReachSet kAheadLeaps = kForwardDiagonals | kOneAhead | kTwoAhead;
constexpr bool CountedAsSet(const KindRow& k) {
  return ((k.moves | k.captures | k.steps) & ~kAheadLeaps) == 0 && !k.castles && k.freezes == 0;
}

// The targets of all `pieces` (of one kind, `side`) by the steps of `kReach`,
// onto squares of `onto`, as list entries.
template <ReachSet kReach>
[[gnu::always_inline]] inline int SetEntries(const bits::Tables& t, bits::Bits pieces, int side,
                                             bits::Bits onto, bits::Bits promoSquares) {
  int n = 0;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (
        [&] {
          constexpr auto kPattern = static_cast<Reach>(1u << I);
          if constexpr ((kReach & kPattern) != 0) {
            constexpr LeapSteps kSteps = StepsOf(kPattern);
            [&]<int... J>(std::integer_sequence<int, J...>) {
              ((n += EntriesFor(bits::Shifted(pieces, side, kSteps.step[J], t.board) & onto, promoSquares)),
               ...);
            }
            (std::make_integer_sequence<int, kSteps.count>{});
          }
        }(),
        ...);
  }
  (std::make_integer_sequence<int, kReachPatterns>{});
  return n;
}

}  // namespace

VELKRIS_CPU_CLONES int CountMovesFast(const bits::Pos& p, const bits::Attacks& at, int side) {
  const KingSafety ks = KingSafetyOf(p, at, side);
  const bool freezerPromo = PromotesToFreezer();
  const bits::Bits promoRowSquares = RowSquares(PromoRow[side]);
  int n = 0;
  if (ks.inCheck) {
    n = CountEach(p, at, ks, side, p.bloc[side], promoRowSquares, freezerPromo);
  } else {
    // Pieces that keep every target are counted by kind; the rest one by one.
    const bits::Tables& t = *p.t;
    const bits::Bits* k = p.kind[side];
    const bits::Bits movable = p.bloc[side] & ~at.frozen[side];
    bits::Bits each = 0;
    if (ks.king >= 0) each |= movable & (ks.pinned | k[KING] | bits::Pieces<kFreezers | kCastlers>(k));
    if (freezerPromo) each |= movable & bits::Pieces<kPromoters>(k);
    if (enPassantAllowed && !p.prevIsSelf) each |= movable & bits::Pieces<kPawnRuleKinds>(k);
    const bits::Bits rest = movable & ~each;
    const bits::Bits empty = t.board & ~p.occ;
    const bits::Bits notOwn = t.board & ~p.side[side];
    // Most kinds go wherever they attack, save onto their own pieces.
    for (bits::Bits m = rest & bits::Pieces<kMovesOnly>(k); m; m &= m - 1)
      n += bits::Count(at.cap[bits::First(m)] & notOwn);
    bits::ForEachKind([&]<int K>() {
      constexpr KindRow row = kKinds[K];
      if constexpr (K != 0 && !InSet(kMovesOnly, K) && (row.moves | row.captures | row.steps) != 0) {
        const bits::Bits pieces = rest & k[K];
        if (!pieces) return;
        const bits::Bits promoSquares = row.promotes ? promoRowSquares : 0;
        if constexpr (CountedAsSet(row)) {
          n += SetEntries<row.moves>(t, pieces, side, t.board & ~p.side[side], promoSquares);
          n += SetEntries<row.captures>(t, pieces, side, p.side[3 - side], promoSquares);
          n += SetEntries<row.steps>(t, pieces, side, empty, promoSquares);
          if constexpr (row.pawnRules) {
            // The double step: from the start row over an empty square.
            if (enPassantAllowed) {
              const bits::Bits start = pieces & RowSquares(t.startRow[side]);
              const bits::Bits over = bits::Shifted(start, side, {1, 0}, t.board) & empty;
              n += EntriesFor(bits::Shifted(over, side, {1, 0}, t.board) & empty, promoSquares);
            }
          }
        } else {
          for (bits::Bits m = pieces; m; m &= m - 1)
            n += EntriesFor(bits::TargetsOfKind<K>(p, at, side, bits::First(m)), promoSquares);
        }
      }
    });
    n += CountEach(p, at, ks, side, each, promoRowSquares, freezerPromo);
  }
  // Past the cap the list keeps overwriting its last entry.
  return n < kMaxMoves ? n : kMaxMoves;
}

bool IsFrozen(int L, int side, int row, int col) {
  const PieceCode wizard = static_cast<PieceCode>(side == 1 ? WIZARD : -WIZARD);
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = col - 1; c <= col + 1; ++c) {
      if ((r != row || c != col) && OnBoard(r, c) && LevelBoard[L][r][c] == wizard) return true;
    }
  }
  return false;
}

bool IsLegalMove(int L, int side, int fr, int fc, int tr, int tc) {
  if (!OnBoard(fr, fc) || !OnBoard(tr, tc) || (fr == tr && fc == tc)) return false;
  const BoardArray& b = LevelBoard[L];
  const PieceCode piece = b[fr][fc];
  if (!IsOwnPiece(side, piece)) return false;
  if (IsFrozen(L, side, fr, fc)) return false;
  const PieceCode target = b[tr][tc];
  const int dr = Abs(tr - fr);
  const int dc = Abs(tc - fc);
  const int kind = KindOf(piece);
  if (kind == PAWN) return PawnRule(L, side, fr, fc, tr, tc);
  if (kind == KING) {
    if (CastlingRule(L, side, fr, fc, tr, tc)) return true;
    return dr <= 1 && dc <= 1 && !IsOwnPiece(side, target);
  }
  if (kind == BISHOP) return BishopRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == KNIGHT) return KnightRule(side, target, dr, dc);
  if (kind == ROOK) return RookRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == QUEEN) return QueenRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == EARL) {
    const bool leap = (dr == 2 && dc == 2) || (dr == 2 && dc == 0) || (dr == 0 && dc == 2);
    return leap && !IsOwnPiece(side, target);
  }
  if (kind == WIZARD) return dr <= 1 && dc <= 1 && target == EMPTY;
  if (kind == JOKER) return target == EMPTY;
  if (kind == ARCHER) {
    const int forward = side == 1 ? tr - fr : fr - tr;
    if (dc != 0) return false;
    if (forward == 1) return target == EMPTY;
    return forward == 2 && IsOwnPiece(3 - side, target);
  }
  if (kind == DUKE) return KnightRule(side, target, dr, dc) || QueenRule(b, side, fr, fc, tr, tc, dr, dc);
  if (kind == MOTHER) return QueenRule(b, side, fr, fc, tr, tc, dr, dc) || target == EMPTY;
  IllegalPiece(L, side, fr, fc, tr, tc);
}

void GenerateMoves(int L) {
  const int side = LevelSide[L];
  MoveList[L].count = 0;
  const BlocList& bloc = Bloc[L][side];
  if (bloc.count == 0) return;
  const bits::Pos& p = bits::Current(L);
  if (!CanGenerateMovesFast(p, L, side)) {
    GenerateGeneral(L, side);
    return;
  }
  GenerateMovesFrom(p, bits::AttacksOf(p), bloc, L, side);
}

void GenerateMovesFrom(const bits::Pos& p, const bits::Attacks& at, const BlocList& bloc, int L, int side) {
  MoveList[L].count = 0;
  if (bloc.count == 0) return;
  const KingSafety ks = KingSafetyOf(p, at, side);
  const bool freezerPromo = PromotesToFreezer();
  // The king comes right after the first piece that has a move.
  bool kingVisited = false;
  for (int k = 2; k <= bloc.count; ++k) {
    GeneratePieceFast(p, at, ks, L, side, bloc.entry[k], freezerPromo);
    if (!kingVisited && MoveList[L].count > 0) {
      GeneratePieceFast(p, at, ks, L, side, bloc.entry[1], freezerPromo);
      kingVisited = true;
    }
  }
  if (!kingVisited) GeneratePieceFast(p, at, ks, L, side, bloc.entry[1], freezerPromo);
}
