#pragma once

// Draws the terminal check screen and names every key and pointer report until
// "q" (true) or a signal (false).
bool RunTerminalCheck();
