// Moves played on square sets near the leaves, with the bloc entries, their
// order and the king data followed as ApplyMove and CopyLevel keep them.
#include "ai/moves_on_sets.h"

#include <cstdint>
#include <cstring>

#include "ai/evaluate.h"
#include "ai/score.h"
#include "ai/zobrist.h"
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

// A position a move was played on can still be held by the square sets: its
// blocs stand on its own pieces, every code is one of the table, and each
// side has at most one listed king, which goes into `kings` ([1] and [2]).
bool FitsAfterMove(const Pos& p, Bits* kings) {
  if ((p.bloc[1] & ~p.side[1]) || (p.bloc[2] & ~p.side[2]) || p.kind[1][0] || p.kind[2][0]) return false;
  kings[0] = 0;
  for (int s = 1; s <= 2; ++s) {
    kings[s] = p.kind[s][KING] & p.bloc[s];
    if (kings[s] & (kings[s] - 1)) return false;
  }
  return true;
}

}  // namespace

// --- the leaves -------------------------------------------------------------

bool PrepareLeafParent(int L, int leafSide, LeafParent& parent) {
  if (L < 1 || L >= kTopLevel || !UsualPromotion()) return false;
  const Pos& p = bits::Current(L);
  if (p.bad || !p.clean[1] || !p.clean[2]) return false;
  // The sets the level's own move list was made from.
  return PrepareLeafParentOn(p, bits::AttacksOf(p), BoardHash(p), leafSide, parent);
}

bool PrepareLeafParentOn(const Pos& p, const bits::Attacks& at, std::uint64_t boardHash, int leafSide,
                         LeafParent& parent) {
  if (p.level < 1 || p.level >= kTopLevel || !UsualPromotion()) return false;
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
  key.toMove = static_cast<std::int8_t>(leafSide);
  parent.boardHash = boardHash;
  return true;
}

void ReadLeafMove(const LeafTable& table, const LeafParent& parent, int side, const MoveRecord& m,
                  LeafMove& move) {
  move.onSets = false;
  if (!MoveSquares(m, move.from, move.to)) return;
  bits::EffectInto(parent.p, side, move.from, move.to, m.PromoKind, move.effect);
  if (!WritesTableCodes(move.effect)) return;
  move.hash = MovedHash(parent.p, parent.boardHash, move.effect);
  move.onSets = true;
  table.Prefetch(table.SetOf(move.hash));
}

bool ScoreLeafOnSets(LeafTable& table, const LeafParent& parent, int leaf, int side, const MoveRecord& m,
                     const LeafMove& move, LeafOutcome& outcome) {
  const int opp = 3 - side;
  const Pos& before = parent.p;
  // The list was made in this very position, so the movement rules allow
  // every entry of it: the test TryMove makes would always pass.
  if (m.MoveStatus < 1 || !move.onSets) return false;
  const bits::MoveEffect& e = move.effect;
  const int from = move.from;
  const int to = move.to;
  const int toMove = parent.key.toMove;
  const int other = 3 - toMove;
  const std::uint64_t hash = move.hash;
  const std::size_t set = table.SetOf(hash);

  // The parent's key with the squares the move wrote.
  LeafKey key = parent.key;
  for (int i = 0; i < e.count; ++i) key.code[e.sq[i]] = static_cast<std::int8_t>(e.code[i]);
  // The bloc entries follow the pieces as ApplyMove moves them.
  FollowOrders(key.order[side - 1], key.count[side - 1], key.order[opp - 1], key.count[opp - 1], e, from, to);
  LeafTable::SetCheck(key, hash);
  // A leaf kept in the table passed the tests below when it was scored, and
  // they depend on nothing but what its key holds.
  if (table.Find(set, key, outcome)) return true;

  Pos p = before;
  p.level = leaf;
  p.prevIsSelf = true;
  bits::PlayOn(p, side, from, to, e);
  Bits kings[3];
  if (!FitsAfterMove(p, kings)) return false;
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
  const float e1 = EvaluateSideOn(p, at, toMove, true, moves, kings[toMove] != 0);
  const float e2 = EvaluateSideOn(p, at, other, false, replies, kings[other] != 0);
  outcome =
      LeafOutcome{ClampScore(e1 - e2), static_cast<std::uint8_t>(moves), static_cast<std::uint8_t>(replies)};
  table.Store(set, key, outcome);
  return true;
}

// --- the levels above the leaves --------------------------------------------

bool PrepareParentSets(int L, ParentSets& parent) {
  parent.movesOnSets = false;
  parent.moved = nullptr;
  if (L < 1 || L + 1 >= kTopLevel) return false;
  const Pos& p = bits::Current(L);
  if (p.bad) return false;  // every code one the hash has a number for
  parent.p = p;
  parent.boardHash = BoardHash(p);
  if (!UsualPromotion() || !p.clean[1] || !p.clean[2]) return true;
  for (int s = 1; s <= 2; ++s) {
    if (Bloc[L][s].count > kBlocSize) return true;
    parent.bloc[s] = Bloc[L][s];
  }
  parent.at = bits::AttacksOf(p);
  parent.movesOnSets = true;
  return true;
}

bool PrepareParentSetsOn(MovedLevel& moved, ParentSets& parent) {
  parent.movesOnSets = false;
  parent.moved = nullptr;
  if (moved.p.level + 1 >= kTopLevel) return false;
  // MoveOnSets made it only from sets that held their position, with blocs
  // that match the board and codes of the table.
  parent.p = moved.p;
  parent.boardHash = moved.boardHash;
  parent.at = moved.at;
  for (int s = 1; s <= 2; ++s) parent.bloc[s] = moved.bloc[s];
  parent.moved = &moved;
  parent.movesOnSets = true;
  return true;
}

VELKRIS_CPU_CLONES bool MoveOnSets(const ParentSets& parent, int L, int i, const MoveRecord& m, int side,
                                   int childSide, MovedLevel& moved) {
  if (!parent.movesOnSets) return false;
  // The list was made in this very position: the move is one TryMove makes.
  int from = 0;
  int to = 0;
  if (m.MoveStatus < 1 || !MoveSquares(m, from, to)) return false;
  const bits::MoveEffect& e = moved.effect;
  bits::EffectInto(parent.p, side, from, to, m.PromoKind, moved.effect);
  if (!WritesTableCodes(e)) return false;
  const int child = L + 1;
  moved.boardHash = MovedHash(parent.p, parent.boardHash, e);
  Pos& p = moved.p;
  p = parent.p;
  bits::PlayOn(p, side, from, to, e);
  p.level = child;
  // TryMove leaves this very position on the level above, where en passant
  // looks for the one before: none is then possible.
  p.prevIsSelf = true;
  Bits kings[3];
  if (!FitsAfterMove(p, kings)) return false;
  if (!CanGenerateMovesFast(p, child, childSide)) return false;

  moved.bloc[1] = parent.bloc[1];
  moved.bloc[2] = parent.bloc[2];
  FollowEntries(
      e, from, to, [&](int a, int b) { MoveEntry(moved.bloc[side], a, bits::RowOf(b), bits::ColOf(b)); },
      [&](int sq) { MoveEntry(moved.bloc[3 - side], sq, 0, 0); });
  // The on-board entries in bloc order follow the same way.
  bits::Attacks& at = moved.at;
  std::int8_t counts[3] = {0, static_cast<std::int8_t>(parent.at.listedCount[1]),
                           static_cast<std::int8_t>(parent.at.listedCount[2])};
  std::memcpy(at.order, parent.at.order, sizeof at.order);
  FollowOrders(at.order[side], counts[side], at.order[3 - side], counts[3 - side], e, from, to);
  for (int s = 1; s <= 2; ++s) {
    at.listedCount[s] = counts[s];
    Bits listed = 0;
    for (int j = 0; j < counts[s]; ++j) listed |= Bit(at.order[s][j]);
    // The blocs as the square sets have them, or the level arrays.
    if (listed != p.bloc[s] || counts[s] != bits::Count(listed)) return false;
  }
  moved.moveIndex = i;
  moved.made = false;
  moved.parent = &parent;
  for (int s = 0; s < 3; ++s) moved.kings[s] = kings[s];
  moved.followed = false;
  return true;
}

void FollowMovedSets(MovedLevel& moved) {
  if (moved.followed) return;
  bits::FollowAttackSets(moved.p, moved.effect, moved.parent->at, moved.at);
  // The king data CopyLevel takes from the level above once ApplyMove has
  // refreshed it there.
  SetKingData(moved.p.level, moved.kings, moved.at);
  moved.followed = true;
}

void MakeOnLevelArrays(int L, MovedLevel& moved) {
  if (moved.made) return;
  if (moved.parent->moved != nullptr) MakeOnLevelArrays(L - 1, *moved.parent->moved);
  TryMove(1, L - 1, moved.moveIndex);
  CopyLevel(L);
  moved.made = true;
}
