// What the computer player shows, and the other calls it makes up into the
// screen rooms: the edges from ai to ui, all in one place. ai has no screen
// of its own, the search trace's (trace.h) included; ui connects
// these hooks (ConnectComputerView, ui/computer_view.h), as the game does
// for the rules' messages with rules/diag.h. They are wiring, connected once:
// ResetAiState leaves them alone. Unset readout hooks show nothing; the
// computer's turn cannot be played without its two.
#pragma once

#include "rules/board.h"
#include "rules/moves.h"

struct AiViewHooks {
  // --- the search's readouts, on the computer's message line
  // The EVALS readout with the count of positions evaluated so far: at every
  // leaf, or once after a run of reused child values, so that the screen
  // holds the exact count whenever the keyboard and the clock get their turn.
  void (*evalCount)(double count) = nullptr;
  // A search starts: the line is blanked from where the best move goes.
  void (*searchStarts)() = nullptr;
  // A new best root move, with its value (shown without its sign) when
  // withValue is set.
  void (*bestMove)(const MoveRecord& move, bool withValue, int value) = nullptr;

  // --- the board: the trace's level boards, the game board after a search
  void (*drawSquares)(BoardArray& board) = nullptr;

  // --- the search trace at debug levels 1 and 2 (trace.h says what each shows)
  // The status line cleared, then the text, the cursor after it.
  void (*statusText)(const char* text) = nullptr;
  void (*tryLine)(int mode, int L, int side, int i, int fromRow, int fromCol, int toRow, int toCol,
                  bool legal) = nullptr;
  void (*dimTraceLine)(int mode, int L) = nullptr;
  void (*windowField)(int L) = nullptr;
  void (*valueLines)(int L, int value) = nullptr;

  // --- the computer's turn
  // The two sides' evaluations of the game position beside the board.
  void (*sideScores)() = nullptr;
  // The side not to move answers a draw offer.
  void (*answerDrawOffer)(const BoardArray& board) = nullptr;
  // The chosen move becomes the turn's move (ChosenMove, ui/readouts.h),
  // announced, played and recorded, and the board drawn again.
  void (*announceAndMakeMove)(BoardArray& board, const MoveRecord& move) = nullptr;
};

void SetAiViewHooks(const AiViewHooks& hooks);
// The hooks as set, for the calls below.
extern AiViewHooks aiViewHooks;

// The calls ai makes, each doing nothing while its hook is unset, but for
// the turn's two: without them the turn cannot go on, and the program ends
// as on a failed internal check.
namespace view {
inline void EvalCount(double count) {
  if (aiViewHooks.evalCount) aiViewHooks.evalCount(count);
}
inline void SearchStarts() {
  if (aiViewHooks.searchStarts) aiViewHooks.searchStarts();
}
inline void BestMove(const MoveRecord& move, bool withValue, int value) {
  if (aiViewHooks.bestMove) aiViewHooks.bestMove(move, withValue, value);
}
inline void DrawSquares(BoardArray& board) {
  if (aiViewHooks.drawSquares) aiViewHooks.drawSquares(board);
}
inline void SideScores() {
  if (aiViewHooks.sideScores) aiViewHooks.sideScores();
}
void AnswerDrawOffer(const BoardArray& board);
void AnnounceAndMakeMove(BoardArray& board, const MoveRecord& move);
}  // namespace view
