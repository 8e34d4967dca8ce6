// The search trace shown at debug levels 1 and 2: the board of the level being
// searched, one try line per level, the window field, the value and result
// lines, and the status line that also carries the engine's diagnostics.
// What the search shows; ui draws it (ui/trace_view) through ai/view.h's hooks.
#pragma once

// Position copied from a level to be drawn, so that the game is never touched.
void ShowLevelBoard(int L);
// The status line blanked, then the text, the cursor after it.
void ShowStatusLine(const char* text);
// Discards pending keys, then waits for one key press.
void WaitForKey();
void ShowTryLine(int mode, int L, int side, int i, int fromRow, int fromCol, int toRow, int toCol,
                 bool legal);
// Mode 0 dims the try line of a level, mode 1 brightens it.
void DimTraceLine(int mode, int L);
void ShowWindowField(int L);
void ShowValueLines(int L, int value);

// Connects the rules engine's diagnostic output to the status line and the
// trace board.
void InstallTraceHooks();
