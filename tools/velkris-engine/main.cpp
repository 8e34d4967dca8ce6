// velkris-engine: the game's rules engine from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "analyse.h"
#include "command.h"
#include "platform/halt.h"

namespace {

struct Subcommand {
  const char* name;
  const char* usage;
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
     "      writes a new game's position as a saved-game file",
     StartCommand},
    {"analyse",
     "analyse --position FILE --level N [--seed N]\n"
     "      the computer's move, its value and the evaluated positions (N 1..9)",
     AnalyseCommand},
    {"bench", "bench\n      a fixed set of perfts; total leaves and leaves per second", BenchCommand},
};

void PrintHelp() {
  std::printf("usage: velkris-engine SUBCOMMAND [ARGUMENTS]\n\nsubcommands:\n");
  for (const Subcommand& s : kSubcommands) std::printf("  %s\n", s.usage);
  std::printf(
      "\nPositions are White to move unless read from FILE. Errors: one line on stderr, exit status 2.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "velkris-engine: no subcommand given (try --help)\n");
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp();
    return 0;
  }
  for (const Subcommand& s : kSubcommands) {
    if (name != s.name) continue;
    Args args(argv + 2, argv + argc);
    try {
      return s.run(args);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "velkris-engine %s: %s\n", s.name, e.what());
    } catch (const FatalStop&) {
      std::fprintf(stderr, "velkris-engine %s: internal error (STOP)\n", s.name);
    }
    return 2;
  }
  std::fprintf(stderr, "velkris-engine: unknown subcommand \"%s\" (try --help)\n", name.c_str());
  return 2;
}
