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

struct LeafParent {
  bits::Pos p;
  bits::Attacks at;
  alignas(8) unsigned char key[56];  // what the leaf table knows the position by
  std::uint64_t boardHash;           // and the hash that finds it there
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
