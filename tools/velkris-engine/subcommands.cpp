// velkris-engine's subcommands by name, its help and its exit statuses.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "analyse.h"
#include "command.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/workers.h"

namespace {

// Finds the subcommand named by the first argument, runs it and turns its outcome into an exit
// status. One table drives both the dispatch and the usage list in the help. A command that
// returns passes its status through Finish, which can still turn it into 2 when standard output
// could not be written. A command that throws UsageError or FatalStop skips Finish: its message
// goes to stderr and the status is 2. Standard output is given its large buffer before anything is
// printed.
struct Subcommand {
  // The word must equal argv[1] exactly, and it is also the prefix of this command's error
  // messages.
  const char* name;
  // PrintHelp indents only the first line by two spaces, so each further line must carry its own
  // line break and indentation in the string.
  const char* usage;
  // Gets the words after the subcommand; what it returns becomes the exit status unless Finish
  // finds that output was lost.
  Command run;
};

// One line per subcommand.
constexpr Subcommand kSubcommands[] = {
    {"perft",
     "perft DEPTH [--position FILE | --start zorp|zorper --rows 5|6 [--castling queen|king] [--en-passant] "
     "[--seed N]]\n      leaf counts per root move, then the total (DEPTH 1..10)",
     PerftCommand},
    {"start",
     "start zorp|zorper --rows 5|6 [--castling queen|king] [--en-passant] [--seed N] -o FILE\n"
     "      writes a new game's position as a saved-game file (-o - to standard output)",
     StartCommand},
    {"analyse",
     "analyse --position FILE --level N [--seed N] [--threads N] [--report]\n"
     "      the computer's move, its value and the evaluated positions (N 1..9);\n"
     "      with --report, how the threads spent the search, on stderr\n"
     "  analyse --position FILE --master [--time S | --depth D | --nodes N]\n"
     "                                  [--threads N]\n"
     "      the master search's move, score, depth, positions searched and line,\n"
     "      thinking S seconds (default 2), to depth D (1..64) or about N positions",
     AnalyseCommand},
    {"replay",
     "replay RECORD [--game N] [--ply K] [-o FILE]\n"
     "      plays game N of a game record (default: the last) through the rules;\n"
     "      with -o, writes the position after ply K (one side's move; default: the\n"
     "      last) as a saved game (-o - to standard output)",
     ReplayCommand},
    {"xboard",
     "xboard [--seed N]\n"
     "      the master search as an engine for XBoard, WinBoard and match scripts\n"
     "      (the engine protocol, version 2, on standard input and output):\n"
     "      variants zorp, zorper (5 x 5), 5x6+0_zorp, 5x6+0_zorper (6 rows), no\n"
     "      castling or en passant; play with the GUI's legality testing off, e.g.\n"
     "      xboard -fcp \"velkris-engine xboard\" -variant zorp -testLegality false",
     XboardCommand},
    {"bench",
     "bench [--threads N] [--write-positions DIR | --master [DEPTH]]\n      fixed perfts and searches: "
     "leaves and evaluations per second, the time of each search,\n      and the signature; with DIR, writes "
     "the searched positions as saved games\n      instead; with --master, the master search to DEPTH "
     "(default 16) from them",
     BenchCommand},
};

// The list of subcommands comes from the table, but the text on options, output and exit statuses
// is written out by hand. A new subcommand shows its usage here by itself, while its output lines
// must be added to the text below.
void PrintHelp() {
  std::printf(
      "usage: velkris-engine SUBCOMMAND [ARGUMENTS]\n"
      "       velkris-engine --help\n"
      "\n"
      "The game's own rules engine and computer player, without the screen.\n"
      "\n"
      "subcommands:\n");
  // Passed as an argument and not as the format, so a percent sign in a usage text would print as
  // it stands.
  for (const Subcommand& s : kSubcommands) std::printf("  %s\n", s.usage);
  // This text is itself the printf format, with no arguments after it: a literal percent sign
  // added to it must be doubled.
  std::printf(
      "\n"
      "a new game (perft --start, start):\n"
      "  zorp | zorper          the variant\n"
      "  --rows 5|6             a 5 x 5 or a 6 x 5 board (required)\n"
      "  --castling queen|king  castling allowed, on that side (zorp only)\n"
      "  --en-passant           the pawns' two-square advance and en passant\n"
      "  --seed N               seeds the set-up's random draws (zorper's kinds and\n"
      "                         columns); without it, the clock does\n"
      "  A new game is White to move in round 1.\n"
      "\n"
      "RECORD is a game record as the game writes VELKRIS.REC, one block per game.\n"
      "FILE is a saved game as the game writes VELKRIS.TMP (start writes one); the\n"
      "side to move and the options are the file's. analyse --seed N (default 1)\n"
      "seeds the search's coin draws; no answer depends on them (of the moves\n"
      "worth the best value, the first is played). --threads N (1..64) searches\n"
      "on N threads (default: every core this process may use, fewer in later\n"
      "searches of a run while they do not pay; 1: one thread); the answers are\n"
      "the same whatever N is. analyse --report adds, on stderr, the threads'\n"
      "time and CPU time, the game's thread's time at moves a helper searched,\n"
      "and how many moves helpers searched, how many of their results were\n"
      "taken, and the CPU time of each kind (timing them costs a little), and\n"
      "the subtrees helpers searched only to fill the tables ahead.\n"
      "analyse --master searches beyond the levels, the game's draws (a position\n"
      "come again, the countdown of a refused draw) included, on --threads N\n"
      "(default: every core), the helpers searching the same position beside it;\n"
      "on one thread, to a depth or a number of positions its answer is the same\n"
      "every time. bench --master runs on one thread unless --threads is given.\n"
      "\n"
      "output on stdout:\n"
      "  perft    a line \"FROM->TO: LEAVES\" for each move of the side to move, in\n"
      "           the engine's order, then \"nodes: TOTAL\"\n"
      "  start    nothing; the position goes to FILE, a regular file or a new name\n"
      "           (\"-o -\": the position itself)\n"
      "  analyse  \"move: FROM->TO\" (\"move: none\" when the side to move has no\n"
      "           move), \"score: VALUE\" for the side to move (-32767 lost .. 32767\n"
      "           won) and \"evals: COUNT\", the positions evaluated; with --master,\n"
      "           \"move: FROM->TO\", \"score: VALUE\" in hundredths of a pawn for the\n"
      "           side to move (\"mate N\": it wins in N moves, \"mate -N\": it loses\n"
      "           after N, \"lost\": it has no move), \"depth: D\" searched through,\n"
      "           \"nodes: COUNT\" searched and \"pv: MOVES\", the line expected\n"
      "  replay   without -o: \"game: N\", \"plies: COUNT\" in the game, \"position:\n"
      "           POSITION\" after ply K in the record's START form, and \"result:\n"
      "           TEXT\" as the game showed it (after the plies, \"cut after move N\"\n"
      "           for an older version's record that kept only its first 2000\n"
      "           moves); with -o, as start\n"
      "  xboard   the protocol's lines: moves as e2e3 (files a.., ranks from 1 at\n"
      "           White's home row; a promotion adds the kind's letter, e5e6q),\n"
      "           the game's ends claimed by its rules (\"1-0 {Black has no move}\"),\n"
      "           \"Illegal move: MOVE\" for a move the game refuses, and after post\n"
      "           its thinking (depth, score in hundredths of a pawn, hundredths of\n"
      "           a second, positions, line); --seed N gives ZORPER's home rows\n"
      "           from N, one draw a game played (default: from the clock)\n"
      "  bench    a line per perft (leaves, seconds) and per search (level, position,\n"
      "           evaluations, seconds, evaluations per second), the totals and\n"
      "           speeds, and last \"bench: SIGNATURE\", leaves plus evaluations: it\n"
      "           changes only when an answer of the engine changes; with\n"
      "           --write-positions, the name of each file written, one a line;\n"
      "           with --master, a line per position (depth, nodes, seconds, nodes\n"
      "           per second), the time, the speed and last \"master nodes: TOTAL\"\n"
      "  A square is ROW,COL on the board, row 1 being White's home row (the screen\n"
      "  counts rows from its top instead); a promotion adds \"=KIND\", the kind's\n"
      "  number: 3 bishop, 4 knight, 5 rook, 6 queen, 7 earl, 8 wizard, 9 joker,\n"
      "  11 duke, 12 mother.\n"
      "\n"
      "exit status:\n"
      "  0  done\n"
      "  2  no or an unknown subcommand, a bad argument, a FILE that cannot be read\n"
      "     or written, is not a regular file or is not a valid saved game, a damaged\n"
      "     RECORD or a move in it that is not legal, standard output that cannot be\n"
      "     written, or an internal error: one line on stderr saying which, and\n"
      "     nothing on stdout; nothing is written over\n"
      "     what is not a regular file. A FILE, or a RECORD's start, must hold a\n"
      "     position the rules can reach: one king a side, promotion kinds a pawn\n"
      "     may become, no pawn on its last row\n");
}

// What a command wrote to standard output is flushed and checked before the
// tool says it is done: output lost on a full device or a closed pipe is no
// success.
int Finish(int status, const std::string& who) {
  // A write that failed before now (a long output, or a line flushed at
  // once) left its reason in errno: stdio keeps only the error flag, and
  // drops what it could not write, so the flush below then has nothing to say.
  const int before = errno;
  // Cleared so that a nonzero errno after the flush can only come from the flush itself.
  errno = 0;
  // Both tests are needed: the flush may succeed with nothing left to write while the stream's
  // error flag still records an earlier failed write. On success the old errno is ignored, so a
  // stale value left by some harmless call does no harm.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  // The flush's own reason comes first, then the one saved before it, then EIO so that there is
  // something to print. If a long perft filled the device halfway and the last flush has nothing
  // left to write, errno is 0 here and the saved ENOSPC is reported.
  const int why = errno != 0 ? errno : before != 0 ? before : EIO;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", who.c_str(), std::strerror(why));
  return 2;
}

}  // namespace

// Each path through here ends in a return of 0, 2 or the command's own status; the process is not
// ended from inside, so the caller gets control back.
int EngineMain(int argc, char** argv) {
  // Output held until Finish writes it (short of a command's own flushes), so
  // that a failed write is seen there with its reason, not earlier, when a
  // full buffer was written out unseen.
  static char buffer[1 << 16];
  // Must come before the first output, because setvbuf may only be called on a stream not yet
  // used. The buffer is static because stdio goes on using it after this function returns, up to
  // the flush at program exit; a local array would be gone by then.
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  if (argc < 2) {
    std::fprintf(stderr, "velkris-engine: no subcommand given (try --help)\n");
    return 2;
  }
  // Relies on the argc test above: with no arguments argv[1] is null, and a std::string cannot be
  // made from that.
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp();
    // The help goes through Finish as well, so help sent to a full device ends with 2 and not 0.
    return Finish(0, "velkris-engine");
  }
  // A matching entry returns from inside the loop whether it succeeds or fails, so the code after
  // the loop is reached only when no name matched.
  for (const Subcommand& s : kSubcommands) {
    if (name != s.name) continue;
    // Drops the program's name and the subcommand: "velkris-engine perft 5" has argc 3 and gives
    // the single word "5". With argc 2 both ends are equal and the list is empty.
    Args args(argv + 2, argv + argc);
    // The search's other cores, joined before the program ends.
    const plat::WorkerThreads workers;
    try {
      // The command runs while Finish's arguments are being evaluated, so it has completed before
      // the flush and the check begin.
      return Finish(s.run(args), std::string("velkris-engine ") + s.name);
    } catch (const UsageError& e) {
      // The message may echo an argument or a path: nothing in it reaches the
      // terminal as a control sequence.
      std::fprintf(stderr, "velkris-engine %s: %s\n", s.name,
                   PrintableText(e.what(), kShownPathChars * 2).c_str());
    } catch (const FatalStop&) {
      // Unlike a UsageError, this carries no detail to the user: the exception object is not read,
      // and only the subcommand's name is shown.
      std::fprintf(stderr, "velkris-engine %s: internal error (STOP)\n", s.name);
    }
    // Reached from either handler, since the successful path has already returned inside the try.
    return 2;
  }
  // The name is whatever the user typed, so it goes through PrintableText like the messages above,
  // here with a limit of 60.
  std::fprintf(stderr, "velkris-engine: unknown subcommand \"%s\" (try --help)\n",
               PrintableText(name, 60).c_str());
  return 2;
}
