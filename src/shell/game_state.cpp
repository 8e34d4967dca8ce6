#include "shell/game_state.h"

#include <cstring>
#include <type_traits>

#include "state/state.h"

namespace {

// One value between its copy and the game, in the direction asked.
template <bool kTake, class Mine, class Game>
void Copy(Mine& mine, Game& game) {
  static_assert(std::is_same_v<std::remove_const_t<Mine>, Game>, "a copy of another type");
  if constexpr (kTake) {
    std::memcpy(&mine, &game, sizeof mine);
  } else {
    std::memcpy(&game, &mine, sizeof mine);
  }
}

// Each field of a turn next to the program-wide value it copies.
template <bool kTake, class Turn>
void TransferTurn(Turn& t) {
  Copy<kTake>(t.board, GameBoard);
  Copy<kTake>(t.historySlot, HistorySlot);
  Copy<kTake>(t.sideToMove, sideToMove);
  Copy<kTake>(t.moveNumber, moveNumber);
  Copy<kTake>(t.roundNumber, roundNumber);
  Copy<kTake>(t.drawPending, drawPending);
  Copy<kTake>(t.drawSide, drawSide);
  Copy<kTake>(t.drawRound, drawRound);
  for (int side = WHITE; side <= BLACK; ++side) Copy<kTake>(t.drawMaterial[side], drawMaterial[side]);
}

// And of the rest of a game.
template <bool kTake, class Game>
void TransferGame(Game& g) {
  Copy<kTake>(g.gameTime, gameTime);
  for (int side = WHITE; side <= BLACK; ++side) Copy<kTake>(g.totalTime[side], totalTime[side]);
  Copy<kTake>(g.firstSide, firstSide);
  Copy<kTake>(g.castlingAllowed, castlingAllowed);
  Copy<kTake>(g.queenSideCastling, queenSideCastling);
  Copy<kTake>(g.enPassantAllowed, enPassantAllowed);
  Copy<kTake>(g.boardRows, boardRows);
  Copy<kTake>(g.boardCols, boardCols);
  Copy<kTake>(g.defaultPromoSlot, DefaultPromoSlot);
  for (int slot = 1; slot <= 4; ++slot) Copy<kTake>(g.officerKinds[slot], OfficerKinds[slot]);
  for (int slot = 1; slot <= kHistorySlots; ++slot) Copy<kTake>(g.history[slot], PositionHistory[slot]);
  TransferTurn<kTake>(g.turn);
}

}  // namespace

void TurnState::Take() { TransferTurn<true>(*this); }

void TurnState::Put() const { TransferTurn<false>(*this); }

void GameState::Take() { TransferGame<true>(*this); }

void GameState::Put() const { TransferGame<false>(*this); }
