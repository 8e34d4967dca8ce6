// Static evaluation of a search level for one side: material, pawn advance,
// defenders, mobility and the one-move threats played out with the rules
// engine itself.
//
// What a value may depend on, which the search's tables rely on (they keep a
// leaf's outcome by its board, bloc order and side to move alone): the
// level's board and blocs, the side to move there, both sides' move counts
// (legalMoveCount), the level's king data, the settings that stay fixed
// through a game (the piece-kind table, officer kinds and default promotion,
// board size, castling and en passant options) and, for en passant only, the
// position before the level, which at a search leaf is the level itself.
// Nothing else: not the position history, the round, move and game numbers,
// the clocks or the match score (tests/ai/evaluate_test.cpp holds it to
// that).
#pragma once

constexpr float kMaterialWeight = 1.5f;
constexpr float kDefenderBonus = 10.0f;
constexpr int kMaxDefendersCounted = 2;
constexpr float kAdvanceWeight = 10.0f;
constexpr float kLostValue = -32767.0f;

// Value of side `side` at level `level`, -32767 when it is lost. Reads
// legalMoveCount(side), which the caller counts in the same position. Every
// trial move is taken back and every overwritten square restored.
float EvaluateSide(int L, int side);

namespace bits {
struct Pos;
struct Attacks;
}  // namespace bits
// The same value on square sets with clean blocs (each entry on the board a
// distinct square of the side's own pieces), given the side's move count and
// whether its king is there.
float EvaluateSideOn(const bits::Pos& p, const bits::Attacks& at, int side, bool toMove, int moveCount,
                     bool kingPresent);
