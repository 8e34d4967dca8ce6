// The search's leaves scored straight from the square sets of the level above
// them. A leaf is the position after one move of its parent's list, and its
// value needs only both sides' move counts and the evaluation; so instead of
// making the move on the parent's board, copying it into the leaf's level,
// listing both sides' moves and taking the move back, the move is played on a
// copy of the parent's sets. Same value, same counts.
#pragma once

#include <cstdint>
#include <type_traits>

#include "rules/bits.h"
#include "rules/moves.h"

// What the leaf table knows a leaf by: its outcome depends on nothing but
// its board, both blocs' on-board entries in order and the side to move (the
// settings stay fixed for one search).
struct LeafKey {
  std::int8_t code[bits::kSquares];  // squares 0..29
  std::int8_t order[2][kBlocSize];   // on-board bloc squares in order; zero past the count
  std::int8_t count[2];
  std::int8_t toMove;
  std::uint8_t check[3];  // bits of the board's hash: most other leaves differ here already
};
static_assert(sizeof(LeafKey) == 56 && std::has_unique_object_representations_v<LeafKey>);

struct LeafParent {
  bits::Pos p;
  bits::Attacks at;
  LeafKey key;              // the level's own position
  std::uint64_t boardHash;  // and the hash of its board
};

// Prepares level L (whose moves lead to leaves) for ScoreMovedLeaf; false
// when its position is one only the documented steps serve (diagnostics on,
// blocs that do not match the board, unusual promotion kinds).
bool PrepareLeafParent(int L, LeafParent& parent);
// The same for a level given as square sets, with their attack sets (order
// and listedCount filled) and board hash.
bool PrepareLeafParentOn(const bits::Pos& p, const bits::Attacks& at, std::uint64_t boardHash, int L,
                         LeafParent& parent);

// A list move of a level whose moves lead to leaves, as the leaf table and
// the square sets take it: worked out once, for the fetch ahead and for the
// scoring.
struct LeafMove {
  bool serves = false;  // false: the move takes the documented way
  int from = 0;
  int to = 0;
  bits::MoveEffect effect{};
  std::uint64_t hash = 0;  // the leaf's board hash
};
// Works move m of level L out and starts fetching what the leaf table holds
// for it, so that it is at hand when that leaf is scored.
void ReadLeafMove(const LeafParent& parent, int L, const MoveRecord& m, LeafMove& move);

// The leaf after move m of level L, read as `move`: its value into `score`
// and both move counts into legalMoveCount. Level L + 1 is left as scratch
// (its king data may be written), which every node of the level sets afresh
// when it starts. False, with nothing changed, when this move must take the
// documented way.
bool ScoreMovedLeaf(const LeafParent& parent, int L, const MoveRecord& m, const LeafMove& move,
                    std::int16_t& score);

// Nothing kept from an earlier search is used again: call at each search's
// start, with its level (a deeper search meets more positions, and uses more
// of both tables).
void ForgetLeaves(int depth);

// A level whose moves lead to leaves lists the same moves, and they lead to
// the same leaf values, wherever its position comes again in one search: so
// its leaf values are kept in list order and played back, with every coin
// draw, count and readout the level would make, instead of listing the moves
// and scoring the leaves again. The list depends on the board, both blocs'
// on-board order, whether a bloc's first entry (the king's slot, which the
// list visits out of turn) is on the board, the side to move and which en
// passant captures the level before allows.
struct ParentKey {
  std::int8_t code[bits::kSquares];
  std::int8_t order[2][kBlocSize];  // zero past the count
  std::int8_t count[2];
  std::uint8_t side;
  std::uint8_t firstListed;  // bit s - 1: side s's first bloc entry is on the board
  std::uint8_t unused[2];    // zero: the keys are compared byte by byte
  std::uint32_t enPassant;   // squares the side to move may take en passant on
  std::uint32_t check;       // bits of the board's hash
};
static_assert(sizeof(ParentKey) == 64 && std::has_unique_object_representations_v<ParentKey>);

constexpr int kKeptValues = 60;
struct alignas(64) KeptValues {
  ParentKey key;
  std::uint32_t search;             // the search that stored it; 0: empty
  std::uint8_t count;               // moves in the level's list
  std::uint8_t known;               // leaf values known, from the first move on
  bool open;                        // the next one may still be added
  std::int16_t value[kKeptValues];  // as the level sees them: minus the leaf's score
};
static_assert(sizeof(KeptValues) == 192);

// The entry for level L's position: `found` when it was met before in this
// search (its count and known values hold); otherwise a fresh entry, with no
// values, for the caller to fill. Null when the position is not one the table
// serves (diagnostics on, blocs that do not match the board, unusual
// promotion kinds).
KeptValues* KeptValuesFor(int L, bool& found);
// The same for a position given as square sets, its blocs ([1] and [2]),
// their on-board entries in order (`order` and `listedCount` of `orders`)
// and its board hash, with `side` to move.
KeptValues* KeptValuesOn(const bits::Pos& p, const BlocList* blocs, const bits::Attacks& orders,
                         std::uint64_t boardHash, int side, bool& found);

// The hash the tables find a board by.
std::uint64_t BoardHashOf(const bits::Pos& p);
// Starts fetching the kept values of the level after move m of level L,
// whose position is `above` with board hash `aboveHash`.
void PrefetchKeptValues(const bits::Pos& above, std::uint64_t aboveHash, int L, const MoveRecord& m);

// Adds the value of the level's next move to its entry, or closes the entry
// when that move's value was not worked out on square sets.
inline void KeepValue(KeptValues& kept, int i, bool scored, int value) {
  if (!kept.open || i != kept.known + 1) return;
  if (!scored || i > kKeptValues) {
    kept.open = false;
    return;
  }
  kept.value[i - 1] = static_cast<std::int16_t>(value);
  kept.known = static_cast<std::uint8_t>(i);
}

// Two and three levels above the leaves, the moves are made on square sets
// too: the level below then starts from a copy of its parent's sets with the
// move played on it, and its level arrays are brought up to date only if one
// of its moves must take the documented way. What it needs of its parent:
struct MovedParent;
struct AboveParent {
  bits::Pos p;
  std::uint64_t boardHash;
  bool movesOnSets;  // else only the board hash serves (for the fetch ahead)
  bits::Attacks at;
  BlocList bloc[3];
  MovedParent* moved;  // the level as made on square sets, or null
};
// Takes level L's sets; false when they serve nothing (diagnostics on, codes
// outside the table).
bool PrepareAboveParent(int L, AboveParent& above);
// The same for a level made on square sets, its attack sets followed.
bool PrepareAboveParentOn(MovedParent& moved, AboveParent& above);

// A level as made on square sets.
struct MovedParent {
  bits::Pos p;
  bits::Attacks at;  // the bloc orders; the rest once followed
  BlocList bloc[3];
  std::uint64_t boardHash;
  int moveIndex;  // the move of the level above that made it
  bool made;      // TryMove and CopyLevel have since made it on the level arrays
  // For following the attack sets: what the move did, and from where.
  const AboveParent* above;
  bits::MoveEffect effect;
  bits::Bits kings[3];
  bool followed;
};
// Move i of level L played on `above`'s sets (which must stay as they are
// while the moved level is in use); false, with nothing else changed, when
// the move must be made the documented way.
bool MoveOnSets(const AboveParent& above, int L, int i, MovedParent& moved);
// The moved level's attack sets, followed from its parent's, and its king
// data set as CopyLevel would set it, if not done yet: a level whose leaf
// values are all played back needs neither.
void FollowMovedSets(MovedParent& moved);
// Makes the moved level L on the level arrays, as TryMove and CopyLevel
// would have made it, if that is not done yet (and the level above it first,
// if that was made on square sets too).
void MakeMovedParent(int L, MovedParent& moved);
