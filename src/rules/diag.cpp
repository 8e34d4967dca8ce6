/*
 * Passes the rules engine's diagnostics on to whichever display hooks are connected, dropping each
 * request on a silent thread or when its hook is unset.
 */
#include "rules/diag.h"

#include "platform/halt.h"
#include "rules/diag_internal.h"

constinit thread_local int TraceLevel = 0;

namespace {
// One set shared by all threads, unlike the per-thread TraceLevel.
RulesDisplayHooks g_hooks;
}

// Replaces the whole set, so a hook left null in the argument disconnects the earlier one.
void SetRulesDisplayHooks(const RulesDisplayHooks& hooks) { g_hooks = hooks; }
void SetRulesDiagnosticSink(void (*sink)(const char* text)) { g_hooks.message = sink; }

// A silent thread (a search's worker) shows nothing and waits for no key.
void RulesMessage(const std::string& text) {
  if (plat::SilentThread()) return;
  // The pointer is into the caller's string, so a hook that keeps the text must copy it.
  if (g_hooks.message) g_hooks.message(text.c_str());
}
void RulesWaitForKey() {
  if (plat::SilentThread()) return;
  if (g_hooks.waitForKey) g_hooks.waitForKey();
}
void RulesShowLevelBoard(int level) {
  if (plat::SilentThread()) return;
  if (g_hooks.showLevelBoard) g_hooks.showLevelBoard(level);
}
void RulesShowTryLine(int mode, int level, int side, int moveIndex, int fromRow, int fromCol, int toRow,
                      int toCol, bool legal) {
  if (plat::SilentThread()) return;
  if (g_hooks.showTryLine)
    g_hooks.showTryLine(mode, level, side, moveIndex, fromRow, fromCol, toRow, toCol, legal);
}
