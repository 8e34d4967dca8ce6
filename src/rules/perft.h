// Leaf counts of the engine's own tree: every node lists its moves with
// GenerateMoves right after CopyLevel and plays each with TryMove and takes it
// back with UndoMove, as the search walks its tree.
#pragma once

#include <cstdint>

constexpr int kMaxPerftDepth = 10;

// Leaves `depth` plies below the position of level `level` - 1, counting the
// moves listed at level `level` + depth - 1. Level 1 must have been loaded
// with LoadRootPosition; for a deeper level the caller has applied the move at
// level - 1. depth >= 1 and level + depth - 1 <= 10.
std::uint64_t PerftFrom(int level, int depth);

// The leaf count below each move of MoveList(1) after GenerateMoves(1), in
// list order, is passed to `each` (may be null); returns the total.
std::uint64_t PerftRoot(int depth, void (*each)(int moveIndex, std::uint64_t leaves, void* context),
                        void* context);
