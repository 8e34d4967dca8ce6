/*
 * Forwards the rules engine's diagnostics to the display hooks installed last; each call tests its
 * own hook first and does nothing while that one is unset.
 */
#include "rules/diag.h"

#include "rules/diag_internal.h"

constinit thread_local int TraceLevel = 0;

namespace {
// One set of hooks serves all threads, whereas TraceLevel is separate for each thread.
RulesDisplayHooks g_hooks;
}

void SetRulesDisplayHooks(const RulesDisplayHooks& hooks) { g_hooks = hooks; }
void SetRulesDiagnosticSink(void (*sink)(const char* text)) { g_hooks.message = sink; }

void RulesMessage(const std::string& text) {
  if (g_hooks.message) g_hooks.message(text.c_str());
}
void RulesWaitForKey() {
  if (g_hooks.waitForKey) g_hooks.waitForKey();
}
void RulesShowLevelBoard(int level) {
  if (g_hooks.showLevelBoard) g_hooks.showLevelBoard(level);
}
void RulesShowTryLine(int mode, int level, int side, int moveIndex, int fromRow, int fromCol, int toRow,
                      int toCol, bool legal) {
  if (g_hooks.showTryLine)
    g_hooks.showTryLine(mode, level, side, moveIndex, fromRow, fromCol, toRow, toCol, legal);
}
