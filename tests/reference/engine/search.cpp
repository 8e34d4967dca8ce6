#include "ai/search.h"

#include <cstdlib>
#include <string>

#include "ai/evaluate.h"
#include "ai/trace.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "reference/engine/reference.h"
#include "rules/diag.h"
#include "state/state.h"
#include "ui/board_view.h"

namespace ref {

namespace {

std::int16_t Clamp16(float d) {
  // The limits are applied before the cast, because converting a float outside the 16-bit range is
  // undefined.
  if (d < static_cast<float>(kLost)) d = static_cast<float>(kLost);
  if (d > static_cast<float>(kWon)) d = static_cast<float>(kWon);
  return static_cast<std::int16_t>(d);
}

void ShowEvalCount() {
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  plat::SetColour(7, panelBackground);
  plat::Locate(line, 1);
  plat::Write(FormatNumber(evalCount, "EVALS:#########"));
}

}  // namespace

// The score is from the viewpoint of the side to move. Both entries of legalMoveCount must already
// belong to this position, as EvaluateSide reads them.
void ScoreLeaf(int L) {
  const float e1 = EvaluateSide(L, LevelSide[L]);
  const float e2 = EvaluateSide(L, 3 - LevelSide[L]);
  levelScore[L] = Clamp16(e1 - e2);
}

void UndoTriedMove(int L, int i) {
  if (MoveList[L].move[i].MoveStatus < 1) Stop();
  if (TraceLevel > 0) DimTraceLine(0, L);
  if (i < 1 || i > MoveList[L].count) Stop();
  const MoveRecord& m = MoveList[L].move[i];
  UndoMove(1, L, LevelSide[L], m.FromRow, m.FromCol, m.ToRow, m.ToCol);
}

void SearchNode() {
  if (searchInterrupted) return;
  TraceLevel = debugLevel;
  ++currentLevel;
  const int L = currentLevel;

  CopyLevel(L);
  if (TraceLevel > 0) ShowLevelBoard(L);
  GenerateMoves(L);
  legalMoveCount[LevelSide[L]] = MoveList[L].count;

  if (L > searchDepth) {
    // The mobility term needs both sides' counts in this position.
    const int side = LevelSide[L];
    LevelSide[L] = 3 - side;
    GenerateMoves(L);
    legalMoveCount[3 - side] = MoveList[L].count;
    LevelSide[L] = side;
    ScoreLeaf(L);
    evalCount += 1;
    ShowEvalCount();
  } else if (MoveList[L].count < 1) {
    levelScore[L] = kLost;
  } else {
    windowHigh[L] = static_cast<std::int16_t>(-windowLow[L - 1]);
    windowLow[L] = static_cast<std::int16_t>(-windowHigh[L - 1]);
    bestScore[L] = kLost;
    moveIndex[L] = 0;
    bool stopped = false;
    while (++moveIndex[L] <= MoveList[L].count) {
      if (--pollCountdown < 0) {
        pollCountdown = kPollInterval;
        PollSearchKeys();
      }
      if (searchInterrupted) {
        stopped = true;
        break;
      }
      TryMove(1, L, moveIndex[L]);
      if (TraceLevel > 0) ShowWindowField(L);
      SearchNode();
      if (searchInterrupted) {
        // The value of a move cut short is not used.
        UndoTriedMove(L, moveIndex[L]);
        stopped = true;
        break;
      }
      const int v = -levelScore[L + 1];
      levelScore[L] = static_cast<std::int16_t>(v);
      UndoTriedMove(L, moveIndex[L]);
      // The coin is drawn for every move compared, needed or not. At the
      // root it never replaces the best move: a later move that only equals
      // the best so far was searched with it as the lower bound and may have
      // been refuted, so only a better value replaces the move there.
      const bool better = IsBetterValue(v, bestScore[L]);
      if (bestScore[L] == kLost || (L == 1 ? v > bestScore[L] : better)) {
        bestScore[L] = static_cast<std::int16_t>(v);
        RecordBestMove(L, moveIndex[L]);
      }
      if (TraceLevel > 0) ShowValueLines(L, v);
      if (bestScore[L] >= windowHigh[L]) break;
      if (bestScore[L] > windowLow[L]) windowLow[L] = bestScore[L];
    }
    if (!stopped) levelScore[L] = bestScore[L];
  }

  --currentLevel;
  if (TraceLevel > 0) ShowLevelBoard(currentLevel);
}

void SearchBestMove() {
  searchDepth = level;
  RecordBestMove(1, 0);
  evalCount = 0;
  pollCountdown = 0;
  plat::DiscardKeys();
  // Level 0 is included because level 1 derives its window from it.
  for (int L = 0; L <= kSearchLevels; ++L) {
    bestLine[L].MoveStatus = 0;
    windowLow[L] = kLost;
    windowHigh[L] = kWon;
  }
  currentLevel = 0;
  SearchNode();
  if (currentLevel != 0) Stop();
}

}  // namespace ref
