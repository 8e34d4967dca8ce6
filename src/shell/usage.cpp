/*
 * Builds the help and version texts as fixed strings and picks the think time out of the command
 * line. The two text functions take no input and return their text by value, so the caller decides
 * where it is printed. The option reader shares no state with them: it answers through its
 * reference parameters and leaves masterThinkSeconds alone, so the caller has to carry the value
 * over. The think-time limits are constants in state/state.h, but the help and the error message
 * spell them out as plain text.
 */
#include "shell/usage.h"

#include <cstring>

#include "platform/format.h"
#include "state/state.h"

// The build may pass the project's version; this is the same number.
#ifndef VELKRIS_VERSION
#define VELKRIS_VERSION "0.1.0"
#endif

// The adjacent literals join into one string at compile time, so each line needs its own \n, the
// last included. Nothing is filled in from the program: a changed key, file name, exit status,
// think-time limit or default has to be edited here by hand as well.
std::string UsageText() {
  return "Usage: velkris [--think SECONDS] [letters]\n"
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
         "  --think SECONDS\n"
         "             the master level thinks this long a move (0.1 to 60;\n"
         "             default 2), kept in VELKRIS.SET for later runs\n"
         "Any other argument beginning with -- is an error (exit status 2).\n"
         "\n"
         "Keys at any time (Alt-Q and Alt-C stand in for F1 and F10 where the\n"
         "terminal keeps those for itself; where the terminal reports clicks, a\n"
         "click on a key's legend at the bottom is that key, the left half of a\n"
         "legend of two keys the first):\n"
         "  F1  or Alt-Q   quit (asks first; a game in progress is kept for next time)\n"
         "  F2             sound on or off\n"
         "  F3             White played by the keyboard or the computer\n"
         "  F4             Black played by the keyboard or the computer\n"
         "  F5             instructions (any key pages on, Esc leaves)\n"
         "  F6             next colour for White (colour screen only)\n"
         "  F7             lower difficulty level (from M back to 9)\n"
         "  F8             higher difficulty level (from 9 to M, the master level)\n"
         "  F9             next colour for Black (colour screen only)\n"
         "  F10 or Alt-C   next border colour (colour screen only)\n"
         "  Up / Down      longer / shorter pause for the computer's moves\n"
         "\n"
         "Your move: type the row and column digits of the piece's square, then\n"
         "those of the target square (rows counted from the top of the screen,\n"
         "columns from the left). Esc or 0 starts the move again, D offers a draw,\n"
         "R or F resigns, U takes back your last move (against the computer, its\n"
         "reply too) and H shows the move the computer would choose. While the\n"
         "computer thinks: Esc makes it move now, and ! ends the game as a draw.\n"
         "Esc is never part of another key: Esc then a digit is Esc, then the digit.\n"
         "\n"
         "Levels 1 to 9 look that many moves ahead, every move. The master level, M\n"
         "(answer M to the level question, or F8 from 9), searches the way strong\n"
         "programs do for a fixed time a move (--think), deeper as it goes; Esc\n"
         "makes it play the best move it has found, EVALS counts the positions it\n"
         "searched, and H asks it for the hint.\n"
         "\n"
         "Files, in the folder VELKRIS_DIR names or else the current directory\n"
         "(either must be one the game can write):\n"
         "VELKRIS.SET (settings), VELKRIS.SCR (match score; one that cannot be\n"
         "read is kept as VELKRIS.SCR.BAD), VELKRIS.TMP (a game interrupted by\n"
         "quitting) with VELKRIS.MOV (its moves so far), VELKRIS.REC (every move of\n"
         "every finished game; velkris-engine replay plays one back), and\n"
         "VELKRIS.LCK, which keeps a second copy of the game off the same files.\n"
         "A link, a read-only file or anything else but a regular file under these\n"
         "names is never written, deleted or resumed from. Files that could not be\n"
         "written are named on stderr at the end.\n"
         "\n"
         "VELKRIS_THREADS=N: the computer thinks on N threads (1 to 64, in digits\n"
         "alone; default: every core, fewer after a move they did not speed up,\n"
         "as on a busy machine). Its moves at levels 1-9 are the same whatever N\n"
         "is; the master level searches on all N, its moves varying a little.\n"
         "\n"
         "Exit status: 0 when the game ends normally, 1 when it cannot start (a\n"
         "VELKRIS_DIR or a current directory it cannot write, a VELKRIS.LCK that is\n"
         "not a regular file, a bad VELKRIS_THREADS, another copy on the same\n"
         "files, a terminal it cannot use), when the game in progress could not be\n"
         "saved or a finished game could not be recorded, 2 for an unknown option\n"
         "or a bad --think, 128 plus the signal's number when a signal ended it\n"
         "(its game saved first).\n";
}

// VELKRIS_VERSION is joined to its neighbours as a literal, so a build that defines it must pass
// it with its quotes. With the fallback above, the first line reads "velkris 0.1.0".
std::string VersionText() {
  return "velkris " VELKRIS_VERSION
         "\n"
         "Copyright (c) the Velkris developers. MIT licence; no warranty.\n";
}

// Only an argument equal to kThinkOption as a whole is handled; the others are passed over without
// complaint, so unknown options are not reported from here. On success problem is left as it was.
bool ReadThinkOption(int argc, char** argv, float& seconds, std::string& problem) {
  // Zero lies below kThinkSecondsLow, so it cannot be confused with a value the user gave.
  seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kThinkOption) != 0) continue;
    // The ++i consumes the value, so the loop does not look at it again as an option. When the
    // option is the last argument, an empty text stands in, because argv[argc] is a null pointer
    // and not a string.
    const char* text = i + 1 < argc ? argv[++i] : "";
    // The upper limit is tested on the double, so 60.0000001 is refused and a huge number never
    // reaches the cast to float. The lower limit needs the cast: 0.1f is slightly above the double
    // 0.1, so comparing v itself would refuse a typed 0.1.
    double v = 0;
    // Compared in single precision, as the setting is kept, once it is known
    // to fit.
    if (!ParseDecimal(text, v) || v > kThinkSecondsHigh || static_cast<float>(v) < kThinkSecondsLow) {
      // An earlier good value stays in seconds: "--think 3 --think 99" returns false with seconds
      // at 3, so the caller must test the result before using it.
      problem = std::string(kThinkOption) + " needs a number of seconds from 0.1 to 60";
      return false;
    }
    // The loop carries on after a good value, so a later one replaces it and a later bad one still
    // fails the whole call.
    seconds = static_cast<float>(v);
  }
  return true;
}
