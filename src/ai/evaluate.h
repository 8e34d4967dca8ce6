// Static evaluation of a search level for one side: material, pawn advance,
// defenders, mobility and the one-move threats played out with the rules
// engine itself.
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
