#include "rules/bits.h"

#include <cstring>

#include "rules/moves.h"

namespace bits {

constinit const Tables kTables[2] = {MakeTables(5), MakeTables(6)};

namespace {

std::uint32_t g_builds = 0;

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
Kept g_kept[kTopLevel + 1];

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

void ComputeAttackSets(const Pos& p, Attacks& at) {
  const Tables& t = *p.t;
  for (int side = 1; side <= 2; ++side) {
    const Bits* k = p.kind[side];
    EachOf(k[0] | k[kW] | k[kJ], [&](int s) { at.cap[s] = 0; });
    EachOf(k[kP], [&](int s) { at.cap[s] = t.aheadDiag[side][s]; });
    EachOf(k[kA], [&](int s) { at.cap[s] = t.ahead2[side][s]; });
    EachOf(k[kN], [&](int s) { at.cap[s] = t.knight[s]; });
    EachOf(k[kK], [&](int s) { at.cap[s] = t.adj[s]; });
    EachOf(k[kE], [&](int s) { at.cap[s] = t.earl[s]; });
    EachOf(k[kB], [&](int s) { at.cap[s] = DiagAttacks(t, s, p.occ); });
    EachOf(k[kR], [&](int s) { at.cap[s] = OrthAttacks(t, s, p.occ); });
    EachOf(k[kQ] | k[kM], [&](int s) { at.cap[s] = DiagAttacks(t, s, p.occ) | OrthAttacks(t, s, p.occ); });
    EachOf(k[kD],
           [&](int s) { at.cap[s] = t.knight[s] | DiagAttacks(t, s, p.occ) | OrthAttacks(t, s, p.occ); });
  }
  SummarizeAttacks(p, at);
}

void SummarizeAttacks(const Pos& p, Attacks& at) {
  for (int side = 1; side <= 2; ++side) {
    at.frozen[side] = p.kind[3 - side][kW] ? Frozen(p, side) : 0;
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
  Bits sliders = 0;
  for (int side = 1; side <= 2; ++side) {
    const Bits* k = p.kind[side];
    sliders |= k[kB] | k[kR] | k[kQ] | k[kD] | k[kM];
  }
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
  static Attacks cached;
  static std::uint32_t build = 0;
  static Bits bloc1 = 0, bloc2 = 0;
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

const BoardArray& PreviousPosition(int level) {
  if (level >= 2) return LevelBoard[level - 1];
  int slot = HistorySlot - 1;
  if (slot < 1) slot = kHistorySlots;
  return PositionHistory[slot];
}

int CastlingKingSquare(const Pos& p, int side, int rookSq) {
  if (!castlingAllowed || InCheck[p.level][side]) return -1;
  const PieceCode rook = p.code[rookSq];
  if (rook == EMPTY || SideOf(rook) != side || KindIndex(rook) != kR) return -1;
  const int row = HomeRow(side);
  if (RowOf(rookSq) != row) return -1;
  // Queen side: king in col 5, rook in col 1; king side: king in col 2, rook in col 5.
  const int kingCol = queenSideCastling ? 5 : 2;
  if (ColOf(rookSq) != (queenSideCastling ? 1 : 5)) return -1;
  const int ks = Sq(row, kingCol);
  if (!(p.kind[side][kK] & Bit(ks))) return -1;
  const int lo = queenSideCastling ? 2 : 3;
  for (int c = lo; c <= 4; ++c)
    if (p.code[Sq(row, c)] != EMPTY) return -1;
  return ks;
}

Bits TargetsFrom(const Pos& p, int side, int s, bool& ok) {
  const Tables& t = *p.t;
  const PieceCode code = p.code[s];
  if (code == EMPTY || SideOf(code) != side) return 0;
  if (p.kind[3 - side][kW] && (Frozen(p, side) & Bit(s))) return 0;
  const Bits own = p.side[side];
  const Bits enemy = p.side[3 - side];
  const Bits empty = t.board & ~p.occ;
  const Bits notOwn = t.board & ~own;
  const Bits occ = p.occ;
  switch (KindIndex(code)) {
    case kP: {
      Bits r = t.ahead1[side][s] & empty;
      if (r && enPassantAllowed && RowOf(s) == t.startRow[side]) r |= t.ahead2[side][s] & empty;
      const Bits diag = t.aheadDiag[side][s];
      r |= diag & enemy;
      if (enPassantAllowed) {
        Bits open = diag & empty;
        while (open) {
          const int q = First(open);
          open &= open - 1;
          if (EnPassantOpen(p, side, q)) r |= Bit(q);
        }
      }
      return r;
    }
    case kK: {
      Bits r = t.adj[s] & notOwn;
      if (castlingAllowed && RowOf(s) == HomeRow(side)) {
        const int rookSq = Sq(RowOf(s), queenSideCastling ? 1 : 5);
        if (CastlingKingSquare(p, side, rookSq) == s) r |= Bit(rookSq);
      }
      return r;
    }
    case kB:
      return DiagAttacks(t, s, occ) & notOwn;
    case kN:
      return t.knight[s] & notOwn;
    case kR:
      return OrthAttacks(t, s, occ) & notOwn;
    case kQ:
      return (DiagAttacks(t, s, occ) | OrthAttacks(t, s, occ)) & notOwn;
    case kE:
      return t.earl[s] & notOwn;
    case kW:
      return t.adj[s] & empty;
    case kJ:
      return empty;
    case kA:
      return (t.ahead1[side][s] & empty) | (t.ahead2[side][s] & enemy);
    case kD:
      return (t.knight[s] | DiagAttacks(t, s, occ) | OrthAttacks(t, s, occ)) & notOwn;
    case kM:
      return ((DiagAttacks(t, s, occ) | OrthAttacks(t, s, occ)) & notOwn) | empty;
    default:
      ok = false;
      return 0;
  }
}

bool PlayOn(Pos& p, int side, int from, int to, const MoveEffect& e) {
  for (int i = 0; i < e.count; ++i) Put(p, e.sq[i], e.code[i]);
  Bits& mine = p.bloc[side];
  if (e.castling) {
    if (mine & Bit(from)) mine = (mine & ~Bit(from)) | Bit(e.kingTo);
    if (mine & Bit(to)) mine = (mine & ~Bit(to)) | Bit(e.rookTo);
  } else {
    if (mine & Bit(from)) mine = (mine & ~Bit(from)) | Bit(to);
    if (e.taken >= 0) p.bloc[3 - side] &= ~Bit(e.taken);
  }
  return e.castling;
}

bool PlayOn(Pos& p, int side, int from, int to, int promoKind) {
  return PlayOn(p, side, from, to, EffectOf(p, side, from, to, promoKind));
}

}  // namespace bits
