/*
 * Walks the move tree by recursion, one level per ply, and sums the lengths of the move lists at
 * the last ply without playing those moves. The root variant runs the same walk under each level 1
 * move to split the total by first move.
 */
#include "rules/perft.h"

#include "rules/moves.h"

std::uint64_t PerftFrom(int L, int depth) {
  if (L > 1) CopyLevel(L);
  GenerateMoves(L);
  const MoveListTable& list = MoveList[L];
  if (depth <= 1) return static_cast<std::uint64_t>(list.count);
  const int side = LevelSide[L];
  std::uint64_t leaves = 0;
  for (int i = 1; i <= list.count; ++i) {
    if (!TryMove(0, L, i)) continue;
    leaves += PerftFrom(L + 1, depth - 1);
    const MoveRecord& m = list.move[i];
    UndoMove(0, L, side, m.FromRow, m.FromCol, m.ToRow, m.ToCol);
  }
  return leaves;
}

std::uint64_t PerftRoot(int depth, void (*each)(int moveIndex, std::uint64_t leaves, void* context),
                        void* context) {
  GenerateMoves(1);
  const MoveListTable& list = MoveList[1];
  const int side = LevelSide[1];
  std::uint64_t total = 0;
  for (int i = 1; i <= list.count; ++i) {
    // At depth 1 a listed move counts as one leaf untried, as in PerftFrom; from depth 2 on a move
    // that TryMove refuses reports 0.
    std::uint64_t leaves = 1;
    if (depth > 1) {
      if (!TryMove(0, 1, i)) {
        leaves = 0;
      } else {
        leaves = PerftFrom(2, depth - 1);
        const MoveRecord& m = list.move[i];
        UndoMove(0, 1, side, m.FromRow, m.FromCol, m.ToRow, m.ToCol);
      }
    }
    total += leaves;
    if (each) each(i, leaves, context);
  }
  return total;
}
