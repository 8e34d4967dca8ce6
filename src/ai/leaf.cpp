#include "ai/leaf.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "ai/evaluate.h"
#include "ai/search.h"
#include "rules/diag.h"
#include "state/state.h"

using bits::Bit;
using bits::Bits;
using bits::Pos;

namespace {

// Replaces square `from` by `to` in an order list, if it is there.
void MoveInOrder(std::int8_t* order, int n, int from, int to) {
  for (int i = 0; i < n; ++i) {
    if (order[i] == from) {
      order[i] = static_cast<std::int8_t>(to);
      return;
    }
  }
}

// Drops square `sq` from an order list of kBlocSize, as a captured piece's
// entry becomes (0, 0), leaving zeros past the new count.
void DropFromOrder(std::int8_t* order, std::int8_t& n, int sq) {
  for (int i = 0; i < n; ++i) {
    if (order[i] == sq) {
      for (int j = i + 1; j < n; ++j) order[j - 1] = order[j];
      order[--n] = 0;
      return;
    }
  }
}

// What ApplyMove does to a bloc entry: the first one on `from` moves to
// (toRow, toCol), which is (0, 0) for a piece taken.
void MoveEntry(BlocList& bloc, int from, int toRow, int toCol) {
  for (int k = 1; k <= bloc.count; ++k) {
    BlocEntry& e = bloc.entry[k];
    if (OnBoard(e.row, e.col) && bits::Sq(e.row, e.col) == from) {
      e = BlocEntry{toRow, toCol};
      return;
    }
  }
}

// What ApplyMove does to the bloc entries for a move with effect e: the
// mover's entries move (king and rook when castling), a piece taken loses
// its entry. `move(fromSq, toSq)` and `drop(sq)` apply it to some copy.
template <class Move, class Drop>
[[gnu::always_inline]] inline void FollowEntries(const bits::MoveEffect& e, int from, int to, Move move,
                                                 Drop drop) {
  if (e.type == MoveType::kCastling) {
    move(from, e.kingTo);
    move(to, e.rookTo);
  } else {
    move(from, to);
    if (e.taken >= 0) drop(e.taken);
  }
}

// The on-board entries in bloc order after such a move: the mover's in
// `mine`, the other side's in `theirs`, each with its count.
[[gnu::always_inline]] inline void FollowOrders(std::int8_t* mine, std::int8_t mineCount, std::int8_t* theirs,
                                                std::int8_t& theirCount, const bits::MoveEffect& e, int from,
                                                int to) {
  FollowEntries(
      e, from, to, [&](int a, int b) { MoveInOrder(mine, mineCount, a, b); },
      [&](int sq) { DropFromOrder(theirs, theirCount, sq); });
}

// The squares of list move m, if the square sets serve it: both on the
// board and apart.
bool MoveSquares(const MoveRecord& m, int& from, int& to) {
  if (!OnBoard(m.FromRow, m.FromCol) || !OnBoard(m.ToRow, m.ToCol)) return false;
  from = bits::Sq(m.FromRow, m.FromCol);
  to = bits::Sq(m.ToRow, m.ToCol);
  return from != to;
}

// The move writes only codes of the table: the keys' small codes then stand
// for the board's, and the hash has a number for each.
bool WritesTableCodes(const bits::MoveEffect& e) {
  for (int i = 0; i < e.count; ++i)
    if (e.code[i] < -kKindCount || e.code[i] > kKindCount) return false;
  return true;
}

// Leaves repeat: different move orders reach the same position, so their
// outcomes are kept, exactly, in a table: one cache line per leaf.

struct alignas(64) LeafMemo {
  LeafKey key;
  std::uint32_t search;  // the search that stored it; 0: empty
  std::int16_t score;
  std::uint8_t moves;  // at most 100 each
  std::uint8_t replies;
};
static_assert(sizeof(LeafMemo) == 64);

// Larger tables keep more leaves, but a look-up then misses the caches more
// often: at level 9, 32 MB in large pages found half again as many leaves as
// 4 MB, in fewer cycles; 64 MB and more were slower again. A search uses as
// much of it as its level needs, so the pages of the rest are never touched.
constexpr std::size_t kLeafMemos = std::size_t{1} << 19;
LeafMemo g_memo[kLeafMemos];
std::size_t g_memosUsed = kLeafMemos;
std::uint8_t g_victim[kLeafMemos / 2];  // per set: the way the next new leaf replaces
std::uint32_t g_search = 1;

// Both tables' keys are compared whole, eight bytes at a time.
template <class Key>
bool SameKey(const Key& a, const Key& b) {
  static_assert(sizeof(Key) % 8 == 0);
  constexpr int kWords = sizeof(Key) / 8;
  std::uint64_t x[kWords];
  std::uint64_t y[kWords];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  std::uint64_t d = 0;
  for (int j = 0; j < kWords; ++j) d |= x[j] ^ y[j];
  return d == 0;
}

// The table's sets are found by a hash of the board alone (its bloc orders
// are still compared), a number for each (square, code) added up by
// exclusive or: so a move's hash follows from the parent's with a few terms,
// early enough to fetch the set before it is needed.
struct CodeNumbers {
  std::uint64_t n[bits::kSquares][2 * kKindCount + 1];
};
constexpr CodeNumbers MakeCodeNumbers() {
  CodeNumbers z{};
  std::uint64_t x = 0;
  for (auto& sq : z.n) {
    for (auto& c : sq) {
      // splitmix64
      std::uint64_t r = (x += 0x9e3779b97f4a7c15ull);
      r = (r ^ (r >> 30)) * 0xbf58476d1ce4e5b9ull;
      r = (r ^ (r >> 27)) * 0x94d049bb133111ebull;
      c = r ^ (r >> 31);
    }
  }
  return z;
}
constexpr CodeNumbers kCodeNumbers = MakeCodeNumbers();

std::uint64_t CodeHash(int sq, int code) { return kCodeNumbers.n[sq][code + kKindCount]; }

std::uint64_t MovedHash(const Pos& before, std::uint64_t boardHash, const bits::MoveEffect& e) {
  std::uint64_t h = boardHash;
  for (int i = 0; i < e.count; ++i)
    h ^= CodeHash(e.sq[i], before.code[e.sq[i]]) ^ CodeHash(e.sq[i], e.code[i]);
  return h;
}

void SetCheck(LeafKey& k, std::uint64_t h) {
  for (int i = 0; i < 3; ++i) k.check[i] = static_cast<std::uint8_t>(h >> (40 + 8 * i));
}
bool CheckMatches(const LeafKey& k, std::uint64_t h) {
  return (k.check[0] | k.check[1] << 8 | k.check[2] << 16) == static_cast<int>((h >> 40) & 0xffffff);
}

std::size_t SetOf(std::uint64_t h) {
  // Two ways per set: a leaf may sit in either, so two positions whose
  // hashes meet do not keep pushing each other out.
  return static_cast<std::size_t>(h >> 17) & (g_memosUsed - 2);
}

// Levels above leaves are about a tenth as many as leaves. At level 9, 96 MB
// played back a tenth more leaves than 24 MB, in a tenth fewer cycles; up to
// level 8 a search uses 24 MB of it.
constexpr std::size_t kKeptSets = std::size_t{1} << 19;
KeptValues g_kept[kKeptSets];
std::size_t g_keptUsed = kKeptSets;
std::uint8_t g_keptVictim[kKeptSets / 2];

std::uint64_t KeptHash(std::uint64_t boardHash, int side) {
  return boardHash ^ static_cast<std::uint64_t>(side) * 0x9e3779b97f4a7c15ull;
}
std::size_t KeptSetOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 7) & (g_keptUsed - 2); }

void PrefetchKeptSet(std::uint64_t hash) {
  const std::size_t set = KeptSetOf(hash);
  const char* lines = reinterpret_cast<const char*>(&g_kept[set]);
  for (std::size_t line = 0; line < 2 * sizeof(KeptValues); line += 64) __builtin_prefetch(lines + line);
  __builtin_prefetch(&g_keptVictim[set / 2]);
}

// A level's king data from its square sets, as RefreshKings finds it with
// clean blocs: `kings` holds each side's listed king (at most one).
void SetKingData(int level, const Bits* kings, const bits::Attacks& at) {
  for (int s = 1; s <= 2; ++s) {
    const bool present = kings[s] != 0;
    const int k = present ? bits::First(kings[s]) : 0;
    KingPresent[level][s] = present;
    KingRow[level][s] = present ? bits::RowOf(k) : 0;
    KingCol[level][s] = present ? bits::ColOf(k) : 0;
    // Attacked by a listed, unfrozen enemy piece: what the check test asks.
    InCheck[level][s] = present && (at.one[3 - s] & Bit(k)) != 0;
  }
}

// A position a move was played on still serves the square sets: its blocs
// stand on its own pieces, every code is one of the table, and each side has
// at most one listed king, which goes into `kings` ([1] and [2]).
bool ServesAfterMove(const Pos& p, Bits* kings) {
  if ((p.bloc[1] & ~p.side[1]) || (p.bloc[2] & ~p.side[2]) || p.kind[1][0] || p.kind[2][0]) return false;
  kings[0] = 0;
  for (int s = 1; s <= 2; ++s) {
    kings[s] = p.kind[s][KING] & p.bloc[s];
    if (kings[s] & (kings[s] - 1)) return false;
  }
  return true;
}

// Trial moves and promotions must make real pieces other than a king.
bool UsualPromotion() {
  const int promo = OfficerKinds[DefaultPromoSlot];
  return promo >= 1 && promo <= kKindCount && promo != KING;
}

// Both tables are probed all over, so in 4 KB pages nearly every look-up
// also misses the address cache: where the system offers large pages for the
// asking, they are asked for before anything is written there.
void AskLargePages(void* table, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(table);
  const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t end = (start + bytes) & ~(kLarge - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
#else
  (void)table;
  (void)bytes;
#endif
}

}  // namespace

void ForgetLeaves(int depth) {
  // Up to level 8 (some 3 million leaves from a middle game), 4 MB of leaves
  // and 24 MB of kept values served better than more.
  g_memosUsed = depth >= 9 ? kLeafMemos : kLeafMemos / 8;
  g_keptUsed = depth >= 9 ? kKeptSets : kKeptSets / 4;
  static bool asked = false;
  if (!asked) {
    asked = true;
    AskLargePages(g_memo, sizeof g_memo);
    AskLargePages(g_kept, sizeof g_kept);
  }
  if (++g_search == 0) {
    for (LeafMemo& m : g_memo) m.search = 0;
    for (KeptValues& k : g_kept) k.search = 0;
    g_search = 1;
  }
}

std::uint64_t BoardHashOf(const Pos& p) {
  std::uint64_t h = 0;
  for (int sq = 0; sq < bits::kSquares; ++sq) h ^= CodeHash(sq, p.code[sq]);
  return h;
}

void PrefetchKeptValues(const Pos& above, std::uint64_t aboveHash, int L, const MoveRecord& m) {
  int from = 0;
  int to = 0;
  if (!MoveSquares(m, from, to)) return;
  const bits::MoveEffect e = bits::EffectOf(above, LevelSide[L], from, to, m.PromoKind);
  if (WritesTableCodes(e)) PrefetchKeptSet(KeptHash(MovedHash(above, aboveHash, e), LevelSide[L + 1]));
}

KeptValues* KeptValuesFor(int L, bool& found) {
  found = false;
  if (TraceLevel > 0 || L < 1 || L >= kTopLevel) return nullptr;
  const Pos& p = bits::Current(L);
  if (p.bad) return nullptr;
  bits::Attacks orders;
  for (int s = 1; s <= 2; ++s) orders.listedCount[s] = bits::BlocOrder(Bloc[L][s], orders.order[s]);
  return KeptValuesOn(p, Bloc[L], orders, BoardHashOf(p), LevelSide[L], found);
}

KeptValues* KeptValuesOn(const Pos& p, const BlocList* blocs, const bits::Attacks& orders,
                         std::uint64_t boardHash, int side, bool& found) {
  found = false;
  if (TraceLevel > 0 || !UsualPromotion()) return nullptr;
  if (p.bad || !p.clean[1] || !p.clean[2]) return nullptr;
  ParentKey key{};
  for (int sq = 0; sq < bits::kSquares; ++sq) key.code[sq] = static_cast<std::int8_t>(p.code[sq]);
  std::uint64_t hash = boardHash;
  for (int s = 1; s <= 2; ++s) {
    const BlocList& bloc = blocs[s];
    if (bloc.count > kBlocSize) return nullptr;
    // Only the listed entries: past them an order may hold anything.
    const int n = orders.listedCount[s];
    key.count[s - 1] = static_cast<std::int8_t>(n);
    std::memcpy(key.order[s - 1], orders.order[s], static_cast<std::size_t>(n));
    if (bloc.count >= 1 && OnBoard(bloc.entry[1].row, bloc.entry[1].col))
      key.firstListed |= static_cast<std::uint8_t>(1 << (s - 1));
  }
  key.side = static_cast<std::uint8_t>(side);
  if (enPassantAllowed) key.enPassant = bits::EnPassantSquares(p, side);
  hash = KeptHash(hash, side);
  key.check = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t set = KeptSetOf(hash);
  for (std::size_t way = 0; way < 2; ++way) {
    KeptValues& k = g_kept[set + way];
    if (k.search == g_search && k.key.check == key.check && SameKey(k.key, key)) {
      g_keptVictim[set / 2] = static_cast<std::uint8_t>(1 - way);
      found = true;
      return &k;
    }
  }
  std::uint8_t& victim = g_keptVictim[set / 2];
  KeptValues& k = g_kept[set + victim];
  victim = static_cast<std::uint8_t>(1 - victim);
  k.key = key;
  k.search = g_search;
  k.count = 0;
  k.known = 0;
  k.open = true;
  return &k;
}

bool PrepareLeafParent(int L, LeafParent& parent) {
  if (TraceLevel > 0 || L < 1 || L >= kTopLevel || !UsualPromotion()) return false;
  const Pos& p = bits::Current(L);
  if (p.bad || !p.clean[1] || !p.clean[2]) return false;
  // The sets the level's own move list was made from.
  return PrepareLeafParentOn(p, bits::AttacksOf(p), BoardHashOf(p), L, parent);
}

bool PrepareLeafParentOn(const Pos& p, const bits::Attacks& at, std::uint64_t boardHash, int L,
                         LeafParent& parent) {
  if (TraceLevel > 0 || L < 1 || L >= kTopLevel || !UsualPromotion()) return false;
  if (p.bad || !p.clean[1] || !p.clean[2]) return false;
  parent.p = p;
  LeafKey& key = parent.key;
  key = LeafKey{};
  for (int sq = 0; sq < bits::kSquares; ++sq) key.code[sq] = static_cast<std::int8_t>(p.code[sq]);
  parent.at = at;
  for (int s = 1; s <= 2; ++s) {
    const int n = parent.at.listedCount[s];
    key.count[s - 1] = static_cast<std::int8_t>(n);
    for (int i = 0; i < n; ++i) key.order[s - 1][i] = parent.at.order[s][i];
  }
  key.toMove = static_cast<std::int8_t>(LevelSide[L + 1]);
  parent.boardHash = boardHash;
  return true;
}

void ReadLeafMove(const LeafParent& parent, int L, const MoveRecord& m, LeafMove& move) {
  move.serves = false;
  if (!MoveSquares(m, move.from, move.to)) return;
  bits::EffectInto(parent.p, LevelSide[L], move.from, move.to, m.PromoKind, move.effect);
  if (!WritesTableCodes(move.effect)) return;
  move.hash = MovedHash(parent.p, parent.boardHash, move.effect);
  move.serves = true;
  const std::size_t set = SetOf(move.hash);
  __builtin_prefetch(&g_memo[set]);
  __builtin_prefetch(&g_memo[set + 1]);
  // The set's way to replace is in a table of its own, as scattered.
  __builtin_prefetch(&g_victim[set / 2]);
}

bool ScoreMovedLeaf(const LeafParent& parent, int L, const MoveRecord& m, const LeafMove& move,
                    std::int16_t& score) {
  const int side = LevelSide[L];
  const int opp = 3 - side;
  const Pos& before = parent.p;
  // The list was made in this very position, so the movement rules allow
  // every entry of it: the test TryMove makes would always pass.
  if (m.MoveStatus < 1 || !move.serves) return false;
  const bits::MoveEffect& e = move.effect;
  const int from = move.from;
  const int to = move.to;
  const int leaf = L + 1;
  const int toMove = LevelSide[leaf];
  const int other = 3 - toMove;
  const std::uint64_t hash = move.hash;
  const std::size_t set = SetOf(hash);

  // The parent's key with the squares the move wrote.
  LeafKey key = parent.key;
  for (int i = 0; i < e.count; ++i) key.code[e.sq[i]] = static_cast<std::int8_t>(e.code[i]);
  // The bloc entries follow the pieces as ApplyMove moves them.
  FollowOrders(key.order[side - 1], key.count[side - 1], key.order[opp - 1], key.count[opp - 1], e, from, to);
  SetCheck(key, hash);
  // A leaf kept in the table passed the tests below when it was scored, and
  // they depend on nothing but what its key holds.
  for (std::size_t way = 0; way < 2; ++way) {
    const LeafMemo& c = g_memo[set + way];
    if (c.search == g_search && CheckMatches(c.key, hash) && SameKey(c.key, key)) {
      // The way used last is kept; the other one takes the next newcomer.
      g_victim[set / 2] = static_cast<std::uint8_t>(1 - way);
      legalMoveCount[toMove] = c.moves;
      legalMoveCount[other] = c.replies;
      score = c.score;
      return true;
    }
  }

  Pos p = before;
  p.level = leaf;
  p.prevIsSelf = true;
  bits::PlayOn(p, side, from, to, e);
  Bits kings[3];
  if (!ServesAfterMove(p, kings)) return false;
  if (!CanGenerateMovesFast(p, leaf, toMove) || !CanGenerateMovesFast(p, leaf, other)) return false;

  bits::Attacks at;
  for (int s = 1; s <= 2; ++s) {
    at.listedCount[s] = key.count[s - 1];
    std::memcpy(at.order[s], key.order[s - 1], kBlocSize);
  }
  bits::FollowAttackSets(p, e, parent.at, at);
  SetKingData(leaf, kings, at);

  const int moves = CountMovesFast(p, at, toMove);
  const int replies = CountMovesFast(p, at, other);
  legalMoveCount[toMove] = moves;
  legalMoveCount[other] = replies;
  const float e1 = EvaluateSideOn(p, at, toMove, true, moves, kings[toMove] != 0);
  const float e2 = EvaluateSideOn(p, at, other, false, replies, kings[other] != 0);
  score = ClampScore(e1 - e2);

  std::uint8_t& victim = g_victim[set / 2];
  LeafMemo& kept = g_memo[set + victim];
  victim = static_cast<std::uint8_t>(1 - victim);
  kept.key = key;
  kept.search = g_search;
  kept.score = score;
  kept.moves = static_cast<std::uint8_t>(moves);
  kept.replies = static_cast<std::uint8_t>(replies);
  return true;
}

bool PrepareAboveParent(int L, AboveParent& above) {
  above.movesOnSets = false;
  above.moved = nullptr;
  if (TraceLevel > 0 || L < 1 || L + 1 >= kTopLevel) return false;
  const Pos& p = bits::Current(L);
  if (p.bad) return false;  // every code one the hash has a number for
  above.p = p;
  above.boardHash = BoardHashOf(p);
  if (!UsualPromotion() || !p.clean[1] || !p.clean[2]) return true;
  for (int s = 1; s <= 2; ++s) {
    if (Bloc[L][s].count > kBlocSize) return true;
    above.bloc[s] = Bloc[L][s];
  }
  above.at = bits::AttacksOf(p);
  above.movesOnSets = true;
  return true;
}

bool PrepareAboveParentOn(MovedParent& moved, AboveParent& above) {
  above.movesOnSets = false;
  above.moved = nullptr;
  if (TraceLevel > 0 || moved.p.level + 1 >= kTopLevel) return false;
  // MoveOnSets made it only from sets that served, with blocs that match the
  // board and codes of the table.
  above.p = moved.p;
  above.boardHash = moved.boardHash;
  above.at = moved.at;
  for (int s = 1; s <= 2; ++s) above.bloc[s] = moved.bloc[s];
  above.moved = &moved;
  above.movesOnSets = true;
  return true;
}

bool MoveOnSets(const AboveParent& above, int L, int i, MovedParent& moved) {
  if (!above.movesOnSets || TraceLevel > 0 || i < 1 || i > MoveList[L].count) return false;
  const MoveRecord& m = MoveList[L].move[i];
  const int side = LevelSide[L];
  // The list was made in this very position: the move is one TryMove makes.
  int from = 0;
  int to = 0;
  if (m.MoveStatus < 1 || !MoveSquares(m, from, to)) return false;
  const bits::MoveEffect& e = moved.effect;
  bits::EffectInto(above.p, side, from, to, m.PromoKind, moved.effect);
  if (!WritesTableCodes(e)) return false;
  const int child = L + 1;
  moved.boardHash = MovedHash(above.p, above.boardHash, e);
  Pos& p = moved.p;
  p = above.p;
  bits::PlayOn(p, side, from, to, e);
  p.level = child;
  // TryMove leaves this very position on the level above, where en passant
  // looks for the one before: none is then possible.
  p.prevIsSelf = true;
  Bits kings[3];
  if (!ServesAfterMove(p, kings)) return false;
  if (!CanGenerateMovesFast(p, child, LevelSide[child])) return false;

  moved.bloc[1] = above.bloc[1];
  moved.bloc[2] = above.bloc[2];
  FollowEntries(
      e, from, to, [&](int a, int b) { MoveEntry(moved.bloc[side], a, bits::RowOf(b), bits::ColOf(b)); },
      [&](int sq) { MoveEntry(moved.bloc[3 - side], sq, 0, 0); });
  // The on-board entries in bloc order follow the same way.
  bits::Attacks& at = moved.at;
  std::int8_t counts[3] = {0, static_cast<std::int8_t>(above.at.listedCount[1]),
                           static_cast<std::int8_t>(above.at.listedCount[2])};
  std::memcpy(at.order, above.at.order, sizeof at.order);
  FollowOrders(at.order[side], counts[side], at.order[3 - side], counts[3 - side], e, from, to);
  for (int s = 1; s <= 2; ++s) {
    at.listedCount[s] = counts[s];
    Bits listed = 0;
    for (int j = 0; j < counts[s]; ++j) listed |= Bit(at.order[s][j]);
    // The blocs as the square sets have them, or the documented way.
    if (listed != p.bloc[s] || counts[s] != bits::Count(listed)) return false;
  }
  moved.moveIndex = i;
  moved.made = false;
  moved.above = &above;
  for (int s = 0; s < 3; ++s) moved.kings[s] = kings[s];
  moved.followed = false;
  return true;
}

void FollowMovedSets(MovedParent& moved) {
  if (moved.followed) return;
  bits::FollowAttackSets(moved.p, moved.effect, moved.above->at, moved.at);
  // The king data CopyLevel takes from the level above once ApplyMove has
  // refreshed it there.
  SetKingData(moved.p.level, moved.kings, moved.at);
  moved.followed = true;
}

void MakeMovedParent(int L, MovedParent& moved) {
  if (moved.made) return;
  if (moved.above->moved != nullptr) MakeMovedParent(L - 1, *moved.above->moved);
  TryMove(1, L - 1, moved.moveIndex);
  CopyLevel(L);
  moved.made = true;
}
