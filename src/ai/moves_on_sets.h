// Moves made on square sets, near the leaves. The levels there are the most
// numerous, and what the search needs of them is small: a leaf's value needs
// only both sides' move counts and the evaluation, and a level one or two
// above needs its move list. So instead of making a move on the level arrays
// (TryMove), copying it into the next level (CopyLevel), listing there and
// taking the move back, the move is played on a copy of the parent's square
// sets (bits::PlayOn), the attack sets are followed from the parent's
// (bits::FollowAttackSets) and the blocs moved as ApplyMove moves them. Same
// values, same counts, same lists. A position the sets cannot hold exactly
// (blocs that do not match the board, codes outside the piece-kind table,
// unusual promotion kinds) is made on the level arrays instead.
//
// Nothing here reads the trace or diagnostics settings: the search decides
// whether a move is made here at all. What is still shared with the level
// arrays: the king data of a level made here (KingPresent, KingRow, KingCol,
// InCheck) is written there, since the rules' castling test reads it back;
// GenerateMovesFrom lists into MoveList; and the preparations from a level
// (PrepareLeafParent, PrepareParentSets) read its arrays.
#pragma once

#include <cstdint>

#include "ai/leaf_table.h"
#include "rules/bits.h"
#include "rules/moves.h"

// --- what both kinds of level share ----------------------------------------

// The squares of list move m, if the square sets take it: both on the board
// and apart.
inline bool MoveSquares(const MoveRecord& m, int& from, int& to) {
  if (!OnBoard(m.FromRow, m.FromCol) || !OnBoard(m.ToRow, m.ToCol)) return false;
  from = bits::Sq(m.FromRow, m.FromCol);
  to = bits::Sq(m.ToRow, m.ToCol);
  return from != to;
}

// Trial moves and promotions must make real pieces other than a king.
inline bool UsualPromotion() {
  const int promo = OfficerKinds[DefaultPromoSlot];
  return promo >= 1 && promo <= kKindCount && promo != KING;
}

// --- the leaves -------------------------------------------------------------

// A level whose moves lead to leaves.
struct LeafParent {
  bits::Pos p;
  bits::Attacks at;
  LeafKey key;              // the level's own position, with the leaves' side to move
  std::uint64_t boardHash;  // and the hash of its board
};

// Prepares level L (on the level arrays) for ScoreLeafOnSets, with
// `leafSide` to move at its leaves; false when its position is one the sets
// cannot hold.
bool PrepareLeafParent(int L, int leafSide, LeafParent& parent);
// The same for a level given as square sets, with their attack sets (order
// and listedCount filled) and board hash.
bool PrepareLeafParentOn(const bits::Pos& p, const bits::Attacks& at, std::uint64_t boardHash, int leafSide,
                         LeafParent& parent);

// A list move of a level whose moves lead to leaves, worked out once: for
// the fetch ahead and for the scoring.
struct LeafMove {
  bool onSets = false;  // false: the move is made on the level arrays
  int from = 0;
  int to = 0;
  bits::MoveEffect effect{};
  std::uint64_t hash = 0;  // the leaf's board hash
};
// Works move m of `side` out and starts fetching what the leaf table holds
// for it, so that it is at hand when that leaf is scored.
void ReadLeafMove(const LeafTable& table, const LeafParent& parent, int side, const MoveRecord& m,
                  LeafMove& move);

// The leaf at level `leaf` after move m of `side`, read as `move`: found in
// the table, or scored on the square sets and kept there. Level `leaf` is
// left as scratch (its king data may be written), which every node of the
// level sets afresh when it starts. False, with nothing changed, when the
// leaf must be made on the level arrays.
bool ScoreLeafOnSets(LeafTable& table, const LeafParent& parent, int leaf, int side, const MoveRecord& m,
                     const LeafMove& move, LeafOutcome& outcome);

// --- the levels above the leaves --------------------------------------------

// Two and three levels above the leaves, the level below starts from a copy
// of its parent's sets with the move played on it, and its level arrays are
// brought up to date only if one of its moves must be made on them.
struct MovedLevel;
// The parent such a level is made from.
struct ParentSets {
  bits::Pos p;
  std::uint64_t boardHash;
  bool movesOnSets;  // else only the board hash is of use (for the fetch ahead)
  bits::Attacks at;
  BlocList bloc[3];
  MovedLevel* moved;  // the parent itself as made on square sets, or null
};
// Takes level L's sets from the level arrays; false when they are of no use
// (codes outside the table, a level too deep).
bool PrepareParentSets(int L, ParentSets& parent);
// The same for a level made on square sets, its attack sets followed.
bool PrepareParentSetsOn(MovedLevel& moved, ParentSets& parent);

// A level as made on square sets.
struct MovedLevel {
  bits::Pos p;
  bits::Attacks at;  // the bloc orders; the rest once followed
  BlocList bloc[3];
  std::uint64_t boardHash;
  int moveIndex;  // the move of the level above that made it
  bool made;      // TryMove and CopyLevel have since made it on the level arrays
  // For following the attack sets: what the move did, and from where.
  const ParentSets* parent;
  bits::MoveEffect effect;
  bits::Bits kings[3];
  bool followed;
};
// Move i (m) of `side` at level L played on `parent`'s sets (which must stay
// as they are while the moved level is in use), with `childSide` to move
// after it; false, with nothing else changed, when the move must be made on
// the level arrays.
bool MoveOnSets(const ParentSets& parent, int L, int i, const MoveRecord& m, int side, int childSide,
                MovedLevel& moved);
// The moved level's attack sets, followed from its parent's, and its king
// data set as CopyLevel would set it, if not done yet: a level whose child
// values are all reused needs neither.
void FollowMovedSets(MovedLevel& moved);
// Makes the moved level L on the level arrays, as TryMove and CopyLevel
// would have made it, if that is not done yet (and the level above it first,
// if that was made on square sets too).
void MakeOnLevelArrays(int L, MovedLevel& moved);
