// The square sets of a level: building and keeping them, following a move
// on them, the attack sets, and the kinds' targets from their rows.
#include "rules/bits.h"

#include <cstring>

#include "rules/moves.h"

namespace bits {

constinit const Tables kTables[2] = {MakeTables(5), MakeTables(6)};

namespace {

// Per thread, as the levels the sets are made from.
constinit thread_local std::uint32_t g_builds = 0;

void ReadBlocs(Pos& p, int level, int rows) {
  for (int s = 1; s <= 2; ++s) {
    const BlocList& bloc = Bloc[level][s];
    Bits m = 0;
    bool distinct = true;
    for (int k = 1; k <= bloc.count; ++k) {
      const BlocEntry e = bloc.entry[k];
      if (static_cast<unsigned>(e.row - 1) < static_cast<unsigned>(rows) &&
          static_cast<unsigned>(e.col - 1) < static_cast<unsigned>(boardCols)) {
        const Bits b = Bit(Sq(e.row, e.col));
        distinct = distinct && !(m & b);
        m |= b;
      }
    }
    p.bloc[s] = m;
    p.clean[s] = distinct && (m & ~p.side[s]) == 0;
  }
}

}  // namespace

void Build(Pos& p, int level) {
  const int rows = boardRows >= 1 && boardRows <= kMaxBoardRows ? boardRows : 0;
  p.t = &TablesFor(rows);
  p.level = level;
  Bits side[3] = {0, 0, 0};
  Bits kind[3][kKindCount + 1] = {};
  Bits bad = 0;
  const BoardArray& b = LevelBoard[level];
  int sq = 0;
  for (int r = 1; r <= rows; ++r) {
    const PieceCode* row = &b[r][1];
    for (int c = 0; c < kMaxBoardCols; ++c, ++sq) {
      const PieceCode code = row[c];
      p.code[sq] = code;
      // No branches on what a square holds: empty squares land in row 0.
      const int s = (code < 0) | ((code > 0) << 1);
      const int a = code < 0 ? -code : code;
      const int k = a <= kKindCount ? a : 0;
      bad |= static_cast<Bits>(a > kKindCount);
      side[s] |= Bit(sq);
      kind[s][k] |= Bit(sq);
    }
  }
  for (; sq < kSquares; ++sq) p.code[sq] = EMPTY;
  p.bad = bad != 0;
  p.prevIsSelf = false;
  p.side[0] = 0;
  p.side[1] = side[1];
  p.side[2] = side[2];
  p.occ = side[1] | side[2];
  std::memcpy(p.kind, kind, sizeof kind);
  p.build = ++g_builds;
  ReadBlocs(p, level, rows);
}

namespace {

// One kept set per level, with the squares and blocs it was made from. A
// search node's position is the one its parent level just moved to, so a
// level that misses its own entry looks at the level above before building.
struct Kept {
  Pos p;
  PieceCode squares[kMaxBoardRows][kMaxBoardCols + 1];
  BlocList blocs[2];
  int rows = -1;
};
constinit thread_local Kept g_kept[kTopLevel + 1] = {};

int Rows() { return boardRows >= 1 && boardRows <= kMaxBoardRows ? boardRows : 0; }

bool Matches(const Kept& k, int level, int rows) {
  return k.rows == rows &&
         std::memcmp(k.squares, &LevelBoard[level][1][0],
                     sizeof(k.squares[0]) * static_cast<std::size_t>(rows)) == 0 &&
         std::memcmp(k.blocs, &Bloc[level][1], sizeof k.blocs) == 0;
}

void Snapshot(Kept& k, int level, int rows) {
  std::memcpy(k.squares, &LevelBoard[level][1][0], sizeof(k.squares[0]) * static_cast<std::size_t>(rows));
  std::memcpy(k.blocs, &Bloc[level][1], sizeof k.blocs);
  k.rows = rows;
}

// The entry of `level` made to match it from the level above, if that one does.
bool TakeFromAbove(int level, int rows) {
  if (level < 1 || !Matches(g_kept[level - 1], level, rows)) return false;
  g_kept[level] = g_kept[level - 1];
  g_kept[level].p.level = level;
  return true;
}

}  // namespace

const Pos& Current(int level) {
  const int rows = Rows();
  Kept& k = g_kept[level];
  if (!Matches(k, level, rows) && !TakeFromAbove(level, rows)) {
    // Same squares, other blocs: only the bloc sets are read again.
    const std::size_t bytes = sizeof(k.squares[0]) * static_cast<std::size_t>(rows);
    if (k.rows == rows && std::memcmp(k.squares, &LevelBoard[level][1][0], bytes) == 0) {
      ReadBlocs(k.p, level, rows);
      k.p.build = ++g_builds;
    } else {
      Build(k.p, level);
    }
    Snapshot(k, level, rows);
  }
  k.p.level = level;
  return k.p;
}

bool FollowsLevel(int level) {
  const int rows = Rows();
  Kept& k = g_kept[level];
  if (!Matches(k, level, rows) && !TakeFromAbove(level, rows)) return false;
  return !k.p.bad && k.p.clean[1] && k.p.clean[2];
}

void FollowMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol, int promoKind) {
  Kept& k = g_kept[level];
  Pos& p = k.p;
  PlayOn(p, side, Sq(fromRow, fromCol), Sq(toRow, toCol), promoKind);
  p.level = level;
  p.build = ++g_builds;
  // A promotion to nothing or to no kind would leave the blocs out of step
  // with the board: build afresh next time.
  if ((p.bloc[1] & ~p.side[1]) || (p.bloc[2] & ~p.side[2]) || p.kind[1][0] || p.kind[2][0]) {
    k.rows = -1;
    return;
  }
  Snapshot(k, level, k.rows);
}

namespace {

template <typename F>
void EachOf(Bits m, F f) {
  while (m) {
    f(First(m));
    m &= m - 1;
  }
}

}  // namespace

int BlocOrder(const BlocList& bloc, std::int8_t* order) {
  int n = 0;
  for (int k = 1; k <= bloc.count && n < kBlocSize; ++k) {
    const BlocEntry e = bloc.entry[k];
    if (OnBoard(e.row, e.col)) order[n++] = static_cast<std::int8_t>(Sq(e.row, e.col));
  }
  return n;
}

VELKRIS_CPU_CLONES void ComputeAttackSets(const Pos& p, Attacks& at) {
  const Tables& t = *p.t;
  for (int side = 1; side <= 2; ++side) {
    const Bits* k = p.kind[side];
    ForEachKind(
        [&]<int K>() { EachOf(k[K], [&](int s) { at.cap[s] = AttacksFrom<K>(t, side, s, p.occ); }); });
  }
  SummarizeAttacks(p, at);
}

void SummarizeAttacks(const Pos& p, Attacks& at) {
  for (int side = 1; side <= 2; ++side) {
    at.frozen[side] = AnyFreezer(p, 3 - side) ? Frozen(p, side) : 0;
    const Bits listed = p.bloc[side] & p.side[side] & ~at.frozen[side];
    at.listed[side] = listed;
    Bits one = 0, two = 0;
    EachOf(listed, [&](int s) {
      two |= one & at.cap[s];
      one |= at.cap[s];
    });
    at.one[side] = one;
    at.two[side] = two;
  }
}

VELKRIS_CPU_CLONES void FollowAttackSets(const Pos& p, const MoveEffect& e, const Attacks& before,
                                         Attacks& at) {
  std::memcpy(at.cap, before.cap, sizeof at.cap);
  Bits touched = 0;
  Bits arrived = 0;
  for (int i = 0; i < e.count; ++i) {
    touched |= Bit(e.sq[i]);
    if (e.code[i] != EMPTY) arrived |= Bit(e.sq[i]);
  }
  // A slider sees a changed square only if it saw it before (as an empty
  // square or as the first piece on a line); every other piece attacks
  // the same squares wherever the others stand.
  const Bits sliders = Pieces<kSliders>(p.kind[1]) | Pieces<kSliders>(p.kind[2]);
  for (Bits m = sliders & ~arrived; m; m &= m - 1) {
    const int s = First(m);
    if (before.cap[s] & touched) at.cap[s] = CaptureTargets(p, SideOf(p.code[s]), s);
  }
  for (Bits m = arrived; m; m &= m - 1) {
    const int s = First(m);
    at.cap[s] = CaptureTargets(p, SideOf(p.code[s]), s);
  }
  SummarizeAttacks(p, at);
}

const Attacks& AttacksOf(const Pos& p) {
  static constinit thread_local Attacks cached = {};
  static constinit thread_local std::uint32_t build = 0;
  static constinit thread_local Bits bloc1 = 0, bloc2 = 0;
  if (build != p.build || bloc1 != p.bloc[1] || bloc2 != p.bloc[2]) {
    ComputeAttackSets(p, cached);
    for (int side = 1; side <= 2; ++side)
      cached.listedCount[side] = BlocOrder(Bloc[p.level][side], cached.order[side]);
    build = p.build;
    bloc1 = p.bloc[1];
    bloc2 = p.bloc[2];
  }
  return cached;
}

int CastlingKingSquare(const Pos& p, int side, int rookSq) {
  const int row = HomeRow(side);
  if (RowOf(rookSq) != row) return -1;
  const int ks = Sq(row, CastlingColsNow().king);
  if (!(Pieces<kCastlers>(p.kind[side]) & Bit(ks))) return -1;
  const bool open = CastlingOpen(side, InCheck[p.level][side], row, ColOf(ks), row, ColOf(rookSq),
                                 [&p](int r, int c) { return p.code[Sq(r, c)]; });
  return open ? ks : -1;
}

namespace {

// The targets of a piece of kind K: its patterns onto the squares each allows,
// and its own rules.
template <int K>
[[gnu::always_inline]] inline Bits TargetsOfKind(const Pos& p, int side, int s) {
  constexpr KindRow k = kKinds[K];
  const Tables& t = *p.t;
  const Bits empty = t.board & ~p.occ;
  Bits r = Spread<k.moves>(t, side, s, p.occ) & (t.board & ~p.side[side]);
  r |= Spread<k.captures>(t, side, s, p.occ) & p.side[3 - side];
  r |= Spread<k.steps>(t, side, s, p.occ) & empty;
  if constexpr (k.pawnRules) r |= PawnRulesFrom(p, side, s);
  if constexpr (k.castles) r |= CastlingFrom(p, side, s);
  return r;
}

}  // namespace

Bits TargetsFrom(const Pos& p, int side, int s, bool& ok) {
  const PieceCode code = p.code[s];
  if (code == EMPTY || SideOf(code) != side) return 0;
  if (AnyFreezer(p, 3 - side) && (Frozen(p, side) & Bit(s))) return 0;
  const int kind = KindIndex(code);
  if (kind == 0) {
    ok = false;
    return 0;
  }
  return WithKind(kind, [&]<int K>() { return TargetsOfKind<K>(p, side, s); });
}

bool PlayOn(Pos& p, int side, int from, int to, const MoveEffect& e) {
  for (int i = 0; i < e.count; ++i) Put(p, e.sq[i], e.code[i]);
  Bits& mine = p.bloc[side];
  const bool castling = e.type == MoveType::kCastling;
  if (castling) {
    if (mine & Bit(from)) mine = (mine & ~Bit(from)) | Bit(e.kingTo);
    if (mine & Bit(to)) mine = (mine & ~Bit(to)) | Bit(e.rookTo);
  } else {
    if (mine & Bit(from)) mine = (mine & ~Bit(from)) | Bit(to);
    if (e.taken >= 0) p.bloc[3 - side] &= ~Bit(e.taken);
  }
  return castling;
}

bool PlayOn(Pos& p, int side, int from, int to, int promoKind) {
  return PlayOn(p, side, from, to, EffectOf(p, side, from, to, promoKind));
}

}  // namespace bits
