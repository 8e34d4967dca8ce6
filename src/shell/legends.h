// The panel of lines 23 to 25: one table of cells in legends.cpp says which
// field of the screen's map (ui/screen_map.h) each legend fills, what it
// shows and which key it names. DrawPanel walks it; each Show routine redraws
// the one cell whose setting changed.
#pragma once

#include "platform/keys.h"

// Clears the screen in the panel's colours, writes every cell in table order,
// then the match line.
void DrawPanel();
void ShowSoundLegend();
void ShowPlayerTypes();
void ShowPause();
// Brings `level` into 1..maxLevel, or the master level past them, first.
void ShowLevel();
// On a monochrome display these write nothing and put the side and tie
// colours back to their monochrome values.
void ShowWhiteColourLegend();
void ShowBlackColourLegend();

// The key that the legend cell at (line, col) names, key::kNoEvent when none
// stands there. A cell that names two keys (F3/F4, F7/F8, the player types)
// gives the first to its left half and the second to its right half. Only the
// place counts: the F6 and F9 cells are blank on a monochrome display, where
// those keys do nothing.
key::Event LegendKeyAt(int line, int col);
// The same as a key code for a click on the panel (0 off the legends): a
// click on a legend is that key.
int LegendClickKey(int line, int col);
