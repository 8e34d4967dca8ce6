// The search's leaves scored straight from the square sets of the level above
// them. A leaf is the position after one move of its parent's list, and its
// value needs only both sides' move counts and the evaluation; so instead of
// making the move on the parent's board, copying it into the leaf's level,
// listing both sides' moves and taking the move back, the move is played on a
// copy of the parent's sets. Same value, same counts.
#pragma once

#include <cstdint>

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
static_assert(sizeof(LeafKey) == 56);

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

// The leaf after move m of level L: its value into `score` and both move
// counts into legalMoveCount. Level L + 1 is left as scratch (its king data
// may be written), which every node of the level sets afresh when it starts.
// False, with nothing changed, when this move must take the documented way.
bool ScoreMovedLeaf(const LeafParent& parent, int L, const MoveRecord& m, std::int16_t& score);

// Starts fetching what the leaf table holds for move m of level L, so that
// it is at hand when that leaf is scored.
void PrefetchLeaf(const LeafParent& parent, int L, const MoveRecord& m);

// Nothing kept from an earlier search is used again: call at each search's start.
void ForgetLeaves();
