#include "shell/usage.h"

// The build may pass the project's version; this is the same number.
#ifndef VELKRIS_VERSION
#define VELKRIS_VERSION "0.1.0"
#endif

std::string UsageText() {
  return "Usage: velkris [letters]\n"
         "       velkris --help | --version | --terminal-check\n"
         "\n"
         "A chess-variant game for the terminal on a 5 x 5 or 6 x 5 board, played\n"
         "by two people, a person against the computer, or the computer against\n"
         "itself. It needs a terminal of at least 80 x 25 characters.\n"
         "\n"
         "Letters, anywhere in the arguments, upper or lower case:\n"
         "  M          monochrome screen\n"
         "  C          colour screen (wins over M)\n"
         "  S          no sound\n"
         "  D          no mouse\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "  --terminal-check\n"
         "             show the terminal's colours and glyphs and name every key\n"
         "             and click it sends (q ends it)\n"
         "\n"
         "Keys at any time (Alt and a digit stands in for a function key the\n"
         "terminal keeps for itself; where the terminal reports clicks, a click\n"
         "on a key's legend at the bottom is that key, the left half of a legend\n"
         "of two keys the first):\n"
         "  F1  or Alt-1   quit (asks first; a game in progress is kept for next time)\n"
         "  F2  or Alt-2   sound on or off\n"
         "  F3  or Alt-3   White played by the keyboard or the computer\n"
         "  F4  or Alt-4   Black played by the keyboard or the computer\n"
         "  F5  or Alt-5   instructions (any key pages on, Esc leaves)\n"
         "  F6  or Alt-6   next colour for White (colour screen only)\n"
         "  F7  or Alt-7   lower difficulty level\n"
         "  F8  or Alt-8   higher difficulty level\n"
         "  F9  or Alt-9   next colour for Black (colour screen only)\n"
         "  F10 or Alt-0   next border colour (colour screen only)\n"
         "  Up / Down      longer / shorter pause for the computer's moves\n"
         "\n"
         "Your move: type the row and column digits of the piece's square, then\n"
         "those of the target square (rows counted from the top of the screen,\n"
         "columns from the left). Esc or 0 starts the move again, D offers a draw,\n"
         "R or F resigns, U takes back your last move (against the computer, its\n"
         "reply too) and H shows the move the computer would choose. While the\n"
         "computer thinks: Esc makes it move now, and ! ends the game as a draw.\n"
         "\n"
         "Files, in the folder VELKRIS_DIR names or else the current directory:\n"
         "VELKRIS.SET (settings), VELKRIS.SCR (match score), VELKRIS.TMP (a game\n"
         "interrupted by quitting) with VELKRIS.MOV (its moves so far), and\n"
         "VELKRIS.REC (every finished game; velkris-engine replay plays one back).\n"
         "A VELKRIS_DIR that does not exist or cannot be written: exit status 1.\n";
}

std::string VersionText() {
  return "velkris " VELKRIS_VERSION
         "\n"
         "Copyright (c) the Velkris developers. MIT licence; no warranty.\n";
}
