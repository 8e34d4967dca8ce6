// The computer player's hooks up into ui, and the two calls of its turn that
// cannot go on without theirs.
#include "ai/view.h"

#include "platform/halt.h"

AiViewHooks aiViewHooks;

void SetAiViewHooks(const AiViewHooks& hooks) { aiViewHooks = hooks; }

namespace view {

void AnswerDrawOffer(const BoardArray& board) {
  if (!aiViewHooks.answerDrawOffer) Stop();
  aiViewHooks.answerDrawOffer(board);
}

void AnnounceAndMakeMove(BoardArray& board, const MoveRecord& move) {
  if (!aiViewHooks.announceAndMakeMove) Stop();
  aiViewHooks.announceAndMakeMove(board, move);
}

}  // namespace view
