// The search trace's drawing at debug levels 1 and 2: the status line, one
// try line per search level left of the board, the window fields right of it
// and the value lines. The search says what to show (ai/trace.h) through the
// hooks of ai/view.h, which ConnectComputerView (ui/computer_view.h) connects
// to these.
#pragma once

#include "ai/view.h"

// The trace line of search level L: the first line of the board's top row
// for level 1, one line lower per level, never lower than line 22.
int TraceRow(int L);
// Puts the trace's drawing into the computer player's hooks.
void ConnectTraceView(AiViewHooks& hooks);
