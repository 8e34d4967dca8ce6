#include "ai/trace.h"

#include "ai/view.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/diag.h"
#include "state/state.h"

namespace {

// Drawing a search position must never touch the game's own board.
BoardArray TraceBoard;

}  // namespace

void ShowStatusLine(const char* text) {
  if (aiViewHooks.statusText) aiViewHooks.statusText(text);
}

void WaitForKey() {
  plat::DiscardKeys();
  // A closed terminal or a stop signal will never bring the key.
  while (plat::ReadKey() == key::kNone && !plat::StopPending()) plat::Idle();
}

void ShowLevelBoard(int L) {
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c) TraceBoard[r][c] = LevelBoard[L][r][c];
  view::DrawSquares(TraceBoard);
}

void ShowTryLine(int mode, int L, int side, int i, int fromRow, int fromCol, int toRow, int toCol,
                 bool legal) {
  if (aiViewHooks.tryLine) aiViewHooks.tryLine(mode, L, side, i, fromRow, fromCol, toRow, toCol, legal);
}

void DimTraceLine(int mode, int L) {
  if (aiViewHooks.dimTraceLine) aiViewHooks.dimTraceLine(mode, L);
}

void ShowWindowField(int L) {
  if (aiViewHooks.windowField) aiViewHooks.windowField(L);
}

void ShowValueLines(int L, int value) {
  if (aiViewHooks.valueLines) aiViewHooks.valueLines(L, value);
}

void InstallTraceHooks() {
  RulesDisplayHooks hooks;
  hooks.message = ShowStatusLine;
  hooks.waitForKey = WaitForKey;
  hooks.showLevelBoard = ShowLevelBoard;
  hooks.showTryLine = ShowTryLine;
  SetRulesDisplayHooks(hooks);
}
