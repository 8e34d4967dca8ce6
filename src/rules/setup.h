// The starting position of a new game and the engine's preparation for it.
#pragma once

#include <cstdint>

// Builds a new game's position in GameBoard (and OfficerKinds,
// DefaultPromoSlot) from variantZorper, castlingAllowed, queenSideCastling,
// boardRows and boardCols; ZORPER draws come from Random().
void SetUpPosition();
// The slot of the most valuable of OfficerKinds (the first of equals): the
// kind a promotion takes unless another is chosen.
void ChooseDefaultPromoSlot();

// PromoRow(1) = boardRows, PromoRow(2) = 1, HistorySlot = 0 and all ten
// history slots cleared. Called by the game shell, the engine tool and tests.
void PrepareNewGame();

// A new game's options as the set-up questions leave them.
struct GameOptions {
  bool zorper;
  int rows;
  bool castling;
  bool queenSide;
  bool enPassant;
};
// Sets the options (5 columns), seeds the set-up's random draws (ZORPER's
// kinds and columns) with seed, prepares and sets up the position: White to
// move. For the engine tool and tests, which start games without the questions.
void SetUpGameWith(const GameOptions& o, std::uint64_t seed);
