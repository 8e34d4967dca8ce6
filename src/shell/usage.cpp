/*
 * Supplies the help and version texts as fixed strings, reading no program state. Key names, file
 * names and exit statuses are therefore written out by hand, and a change to any of them elsewhere
 * has to be repeated here.
 */
#include "shell/usage.h"

// The build may pass the project's version; this is the same number.
#ifndef VELKRIS_VERSION
#define VELKRIS_VERSION "0.1.0"
#endif

std::string UsageText() {
  // The adjacent literals are joined into one string at compile time. Nothing separates them but
  // their own \n, so a piece without one runs into the next line, and a comma between two pieces
  // would break the single string. The columns are aligned with spaces inside the literals. Of the
  // exit statuses, 1 for an unsaved game matches the ProgramEnd that ShutDown throws, and a
  // signal's status is a sum: SIGTERM is 15, so it gives 143.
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
         "Any other argument beginning with -- is an error (exit status 2).\n"
         "\n"
         "Keys at any time (Alt-Q and Alt-C stand in for F1 and F10 where the\n"
         "terminal keeps those for itself):\n"
         "  F1  or Alt-Q   quit (asks first; a game in progress is kept for next time)\n"
         "  F2             sound on or off\n"
         "  F3             White played by the keyboard or the computer\n"
         "  F4             Black played by the keyboard or the computer\n"
         "  F5             instructions (any key pages on, Esc leaves)\n"
         "  F6             next colour for White (colour screen only)\n"
         "  F7             lower difficulty level\n"
         "  F8             higher difficulty level\n"
         "  F9             next colour for Black (colour screen only)\n"
         "  F10 or Alt-C   next border colour (colour screen only)\n"
         "  Up / Down      longer / shorter pause for the computer's moves\n"
         "\n"
         "Your move: type the row and column digits of the piece's square, then\n"
         "those of the target square (rows counted from the top of the screen,\n"
         "columns from the left). Esc or 0 starts the move again, D offers a draw,\n"
         "R or F resigns. While the computer thinks: Esc makes it move now, and !\n"
         "ends the game as a draw. Esc is never part of another key: Esc then a\n"
         "digit is Esc, then the digit.\n"
         "\n"
         "Files in the current directory: VELKRIS.SET (settings), VELKRIS.SCR\n"
         "(match score), VELKRIS.TMP (a game interrupted by quitting), and\n"
         "VELKRIS.LCK, which keeps a second copy of the game out of the folder.\n"
         "Files that could not be written are named on stderr at the end.\n"
         "\n"
         "Exit status: 0 when the game ends normally, 1 when it cannot start or the\n"
         "game in progress could not be saved, 2 for an unknown option, 128 plus\n"
         "the signal's number when a signal ended it (its game saved first).\n";
}

std::string VersionText() {
  // VELKRIS_VERSION is joined to its neighbours as a literal, so a build that passes its own must
  // include the quotation marks; a bare number would not compile. Without one, the fallback above
  // makes the first line "velkris 0.1.0".
  return "velkris " VELKRIS_VERSION
         "\n"
         "Copyright (c) the Velkris developers. MIT licence; no warranty.\n";
}
