// velkris-match: a match between two players with the game's rules as
// referee, its games recorded as the game records them.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/helpers.h"
#include "choose_openings.h"
#include "match.h"
#include "openings.h"
#include "platform/textfile.h"
#include "rules/board.h"

#ifndef VELKRIS_OPENINGS_DIR
// Stands in when the build gives no folder. It is a relative path, so it is looked up from the
// directory the program is run in.
#define VELKRIS_OPENINGS_DIR "bench/openings"
#endif

namespace {

// Thrown for a bad argument or openings file from anywhere below Run; main catches it, prints why
// on one line and exits with 2.
struct Usage {
  std::string why;
};

// The whole text is a printf format: its one %s takes the openings folder, and a percent sign
// meant to be printed has to be doubled, as in 95%%.
void PrintHelp() {
  std::printf(
      "usage: velkris-match [OPTIONS] PLAYER PLAYER\n"
      "       velkris-match --rows 5|6 --choose-openings N [--plies P] [--movetime MS]\n"
      "                     [--jobs N]\n"
      "       velkris-match --help\n"
      "\n"
      "Plays a match between two players with the game's rules as referee: both\n"
      "colours of every opening of a set, games side by side, one process and one\n"
      "thread a game. Every game is written to the record as the game writes\n"
      "VELKRIS.REC, so that velkris-engine replay shows it; the score and the Elo\n"
      "difference of the first player against the second come last.\n"
      "\n"
      "players:\n"
      "  1 .. 9          an exact level: the game's own search and draw rules\n"
      "  fsf             Fairy-Stockfish over UCI, one thread, --movetime a move\n"
      "  fsf:MS          Fairy-Stockfish at MS milliseconds a move\n"
      "  fsf:dN          Fairy-Stockfish searching to depth N\n"
      "  Fairy-Stockfish plays zorp only, as chess on the game's board with a side\n"
      "  without a legal move losing and no fifty-move rule. It offers a draw as a\n"
      "  computer above level 4 does (its value -500 or worse, in the game's units:\n"
      "  3/2 of a centipawn), and whenever the position came up before (it scores a\n"
      "  repeated position as a draw); it answers one as the computer answers.\n"
      "  master          the master search, one thread, --movetime a move\n"
      "  master:MS       the master search at MS milliseconds a move\n"
      "  master:dN       the master search to depth N (1..64)\n"
      "  The master keeps what it learns from move to move of a game and draws as\n"
      "  the game's master level does: it offers a draw 800 hundredths of a pawn\n"
      "  behind or worse, or, when it finds itself no better than even, on a\n"
      "  position come up before or after 80 plies without a capture or a pawn\n"
      "  move; it accepts one when its last search found it no better than even.\n"
      "\n"
      "options:\n"
      "  --variant zorp|zorper  the variant (default zorp)\n"
      "  --rows 5|6             the board's rows (default 5)\n"
      "  --openings FILE        the openings, one a line: [seed N] [MOVE ...], MOVE as\n"
      "                         the record writes it (default: the committed set for the\n"
      "                         variant and board, %s/VARIANT-ROWSx5.txt)\n"
      "  --games N              games in all (default: both colours of every opening):\n"
      "                         games 1 and 2 play opening 1, the first player White\n"
      "                         in game 1 and Black in game 2, and so on round the set\n"
      "  --movetime MS          time a move of the players that take time (default 1000)\n"
      "  --jobs N               games at once (default: every core this process may use)\n"
      "  --max-rounds N         a game still going after N rounds is a draw (1..1000;\n"
      "                         default 200)\n"
      "  --seed N               the seed of the game's random generator in game 1;\n"
      "                         game i takes N + i - 1 (default 1)\n"
      "  --record FILE          the record (default velkris-match.rec); it must not\n"
      "                         exist yet\n"
      "  --fsf PATH             Fairy-Stockfish (default /usr/games/fairy-stockfish)\n"
      "  --fsf-hash MB          its table (1..4096; default 64)\n"
      "  --list                 prints the games the match would play, and stops\n"
      "  --choose-openings N    values every position --plies moves (default 4: two\n"
      "                         rounds) from the zorp start with Fairy-Stockfish, at a\n"
      "                         tenth of --movetime, then the 4N nearest to even at\n"
      "                         --movetime, and prints the N nearest as an openings file\n"
      "\n"
      "A game ends as the game ends one: no legal move for the side to move, a king\n"
      "taken, a side without pieces, a draw offered and accepted, the countdown of a\n"
      "refused offer; and past --max-rounds, as a draw. A player that gives no move\n"
      "or one that is not legal loses the game (a forfeit).\n"
      "\n"
      "stdout: a line per game as it ends (the players, the opening, the result, why,\n"
      "plies, seconds), then the score of the first player against the second, as\n"
      "white and as black, how the games ended, the score per opening, and the Elo\n"
      "difference with its 95%% interval over the games and over the pairs of games of\n"
      "one opening; the last line names the record.\n"
      "\n"
      "exit status: 0 every game played; 1 a game not played or the record not\n"
      "written (the line says why); 2 a bad argument or openings file, with one line\n"
      "on stderr\n",
      VELKRIS_OPENINGS_DIR);
}

// On entry i is at the option's name; it is moved on to the value, so that the ++i of Run's loop
// goes to the next option. With "--rows 5" at 0 and 1, i comes back as 1. The bounds are inclusive
// and have to fit an int, which is what the value is returned as.
int Number(const std::vector<std::string>& args, std::size_t& i, long low, long high) {
  const std::string& name = args[i];
  if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
  const std::string& text = args[++i];
  std::size_t used = 0;
  long value = 0;
  try {
    // stol stops at the first character that is no digit and reports how far it got: "5x" gives 5
    // with used at 1, which the size of 2 then refuses.
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    // No text but an empty one has size 0, so a failed conversion is refused by the same
    // comparison; the empty text needs its own test there.
    used = 0;
  }
  if (text.empty() || used != text.size() || value < low || value > high)
    throw Usage{name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not \"" + text + "\""};
  return static_cast<int>(value);
}

// Moves i on to the value as Number does. The value is taken as it stands, even when it begins
// with dashes.
std::string Word(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw Usage{args[i] + " needs a value"};
  return args[++i];
}

// Lines are joined again with a newline after each, so the last one ends in a newline whether or
// not the file's did.
std::string ReadWholeFile(const std::string& path) {
  plat::TextReader in;
  if (!in.Open(path.c_str(), std::size_t{1} << 20))
    throw Usage{"cannot read \"" + path + "\": " + plat::FileErrorText(in.OpenError())};
  std::string text;
  for (std::string line; in.ReadLine(line);) text += line + "\n";
  // The reader was opened with a limit of 1 << 20 = 1048576, and stopping short of the end is
  // reported as a file too large.
  if (!in.AtEnd()) throw Usage{"\"" + path + "\" is too large for an openings file"};
  return text;
}

// Reads all the options first, then takes one of three ways: choosing openings, listing the games,
// or playing the match. The result is the exit status; bad input leaves by throwing Usage instead.
int Run(const std::vector<std::string>& args) {
  MatchConfig config;
  // A placeholder, replaced after the loop by the value of --jobs or by the number of available
  // cores.
  config.jobs = 0;
  config.recordPath = "velkris-match.rec";
  std::string openingsPath;
  std::vector<std::string> players;
  bool list = false;
  int choose = 0;
  int plies = 4;
  bool jobsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--variant") {
      const std::string v = Word(args, i);
      if (v != "zorp" && v != "zorper") throw Usage{"--variant must be zorp or zorper, not \"" + v + "\""};
      config.settings.zorper = v == "zorper";
    } else if (a == "--rows") {
      config.settings.rows = Number(args, i, 5, 6);
    } else if (a == "--openings") {
      openingsPath = Word(args, i);
    } else if (a == "--games") {
      config.games = Number(args, i, 1, 100000);
    } else if (a == "--movetime") {
      config.settings.movetimeMs = Number(args, i, 1, 3600000);
    } else if (a == "--jobs") {
      config.jobs = Number(args, i, 1, 1024);
      jobsGiven = true;
    } else if (a == "--max-rounds") {
      config.maxRounds = Number(args, i, 1, 1000);
    } else if (a == "--seed") {
      // The upper bound is the largest int, because Number returns one; the seed itself is stored
      // in 64 bits.
      config.seed = static_cast<std::uint64_t>(Number(args, i, 0, 2147483647L));
    } else if (a == "--record") {
      config.recordPath = Word(args, i);
    } else if (a == "--fsf") {
      config.settings.fsfPath = Word(args, i);
    } else if (a == "--fsf-hash") {
      config.settings.fsfHashMb = Number(args, i, 1, 4096);
    } else if (a == "--list") {
      list = true;
    } else if (a == "--choose-openings") {
      choose = Number(args, i, 1, 1000);
    } else if (a == "--plies") {
      // Sequences in choose_openings.cpp saves one board for each depth in an array of 8. With 6
      // plies it uses depths 0 to 5; a limit above 8 here would write past that array.
      plies = Number(args, i, 1, 6);
    } else if (a.compare(0, 2, "--") == 0) {
      // This test has to come after all the known options, since it matches every argument that
      // begins with two dashes.
      throw Usage{"unknown option \"" + a + "\" (try --help)"};
    } else {
      players.push_back(a);
    }
  }
  if (!jobsGiven) config.jobs = AvailableCores();

  // Done before the ways part, so that the table is loaded both for choosing openings and for a
  // match.
  LoadPieceKindTable();
  // This way returns before any openings file is read or the record's path is looked at, and
  // --list has no effect on it.
  if (choose > 0) {
    if (!players.empty()) throw Usage{"--choose-openings takes no players"};
    if (config.settings.zorper) throw Usage{"--choose-openings scores zorp openings only"};
    PlayerEntry fsf;
    // No player is named on the command line here, so an entry is made up only to ask whether
    // Fairy-Stockfish can play with these settings before any engine is started.
    fsf.kind = PlayerKind::kFairyStockfish;
    std::string why;
    if (!PlayerCanPlay(fsf, config.settings, why)) throw Usage{why};
    // Failing here is a failure of the run and not of the arguments, so it returns 1 and does not
    // throw Usage.
    if (!ChooseOpenings(config.settings, choose, plies, config.jobs, stdout, why)) {
      std::fprintf(stderr, "velkris-match: %s\n", why.c_str());
      return 1;
    }
    return 0;
  }

  if (players.size() != 2) throw Usage{"two players are needed (try --help)"};
  // The order on the command line matters: the first player named is the one whose score against
  // the second is reported.
  for (int p = 0; p < 2; ++p) {
    PlayerEntry& entry = p == 0 ? config.first : config.second;
    std::string why;
    if (!ParsePlayerEntry(players[static_cast<std::size_t>(p)], entry, why)) throw Usage{why};
    if (!PlayerCanPlay(entry, config.settings, why)) throw Usage{why};
  }

  if (openingsPath.empty())
    openingsPath = std::string(VELKRIS_OPENINGS_DIR) + "/" +
                   DefaultOpeningsName(config.settings.zorper, config.settings.rows);
  config.openingsSource = openingsPath;
  std::string why;
  if (!ParseOpenings(ReadWholeFile(openingsPath), config.openings, why))
    throw Usage{openingsPath + ", " + why};
  if (config.openings.empty()) throw Usage{openingsPath + " holds no opening"};
  // Every opening is checked before the first game, so a bad one stops the program with its
  // number, counted from 1, and not in the middle of a match.
  for (std::size_t o = 0; o < config.openings.size(); ++o) {
    if (!OpeningIsLegal(config.settings.zorper, config.settings.rows, config.openings[o], why))
      throw Usage{openingsPath + ", opening " + std::to_string(o + 1) + " (" + config.openings[o].text +
                  "): " + why};
  }

  // Used only for the listing; RunMatch is given the config and not these games.
  const std::vector<ScheduledGame> games = ScheduleMatch(config);
  if (list) {
    for (const ScheduledGame& g : games) {
      const std::string white = PlayerName(g.firstIsWhite ? config.first : config.second, config.settings);
      const std::string black = PlayerName(g.firstIsWhite ? config.second : config.first, config.settings);
      // The opening's index counts from 0 and is printed from 1. The cast makes the seed fit %llu
      // whatever type 64 bits have on the platform.
      std::printf("game %d: %s (white) - %s (black), opening %d: %s, seed %llu\n", g.number, white.c_str(),
                  black.c_str(), g.opening + 1, g.setup.opening.text.c_str(),
                  static_cast<unsigned long long>(g.setup.searchSeed));
    }
    return 0;
  }

  // A record is never added to: each match has one of its own.
  struct stat st {};
  // lstat does not follow a symbolic link, so a link that points nowhere counts as existing too.
  // The check comes after --list, which writes no record and so works beside an old one.
  if (lstat(config.recordPath.c_str(), &st) == 0)
    throw Usage{"the record \"" + config.recordPath + "\" exists already (give --record a new name)"};
  return RunMatch(config, stdout);
}

}  // namespace

// Help is looked for among all the arguments before any is parsed, so it is printed even when
// another option is wrong.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    }
  }
  try {
    return Run(args);
  } catch (const Usage& u) {
    // Falls through to the return of 2 below, which only a caught Usage reaches.
    std::fprintf(stderr, "velkris-match: %s\n", u.why.c_str());
  }
  return 2;
}
