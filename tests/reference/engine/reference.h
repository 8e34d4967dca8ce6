// The straightforward engine that follows the documented steps one by one:
// every rule a yes/no test of one (from, to) pair, every trial move made on
// the level's board and taken back by copying from the level above, every
// evaluation term played out with those rules. It works on the game's own
// program-wide arrays, so the fast engine can be checked against it on the
// very same state. Compiled into the tests and the comparison tools only.
#pragma once

#include "rules/board.h"
#include "rules/moves.h"

namespace ref {

void LoadGamePosition(const BoardArray& board);
void LoadRootPosition(const BoardArray& board);
void CopyLevel(int level);
void BuildBlocs(int level);
void SortBloc(int level, int side);

bool IsLegalMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol);
bool IsFrozen(int level, int side, int row, int col);
void GenerateMoves(int level);

void ApplyMove(int level, int side, int fromRow, int fromCol, int toRow, int toCol, int promoKind);
void UndoMove(int trace, int level, int side, int fromRow, int fromCol, int toRow, int toCol);
bool TryMove(int trace, int level, int moveIndex);
void RemoveFromBloc(int level, int side, int row, int col);

void FindKing(int level, int side);
bool IsInCheck(int level, int side);
void RefreshKings(int level);

float EvaluateSide(int level, int side);

// The search over the reference rules and evaluation, with the game's own
// search state (bestLine, bestScore, evalCount, ...), poll and readouts.
void SearchBestMove();
void SearchNode();
void ScoreLeaf(int level);
void UndoTriedMove(int level, int i);

}  // namespace ref
