// The engine's diagnostic output. The rules engine has no screen: its messages
// go through these hooks, which the game connects to the status line and
// tests capture. Unset hooks do nothing.
#pragma once

// 0: no diagnostics; 1: show them and wait for a key after each problem;
// 2: also wait after every move TryMove applies. The search copies it from
// debugLevel at every node. Per thread: a helper search runs without.
extern constinit thread_local int TraceLevel;

struct RulesDisplayHooks {
  // One whole message for the status line (which it clears first).
  void (*message)(const char* text) = nullptr;
  // Discards pending keys and waits for one key press.
  void (*waitForKey)() = nullptr;
  // Draws the position of a level on the board.
  void (*showLevelBoard)(int level) = nullptr;
  // Writes the search's trace line of a move being tried.
  void (*showTryLine)(int mode, int level, int side, int moveIndex, int fromRow, int fromCol, int toRow,
                      int toCol, bool legal) = nullptr;
};

void SetRulesDisplayHooks(const RulesDisplayHooks& hooks);
// Shorthand for connecting only the message hook.
void SetRulesDiagnosticSink(void (*sink)(const char* text));
