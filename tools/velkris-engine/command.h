// Shared parts of the velkris-engine subcommands.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {
class TextWriter;
}

// A bad argument or an unusable position: main prints the message on one line
// of stderr and exits with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole tool: argv[1] is the subcommand. Returns the exit status. The
// web page runs it too, inside the game's program.
int EngineMain(int argc, char** argv);

using Args = std::vector<std::string>;  // the words after the subcommand

// One subcommand: its words, its output on stdout, its exit status.
using Command = int (*)(const Args& args);

int PerftCommand(const Args& args);
int StartCommand(const Args& args);
int BenchCommand(const Args& args);
int ReplayCommand(const Args& args);
int XboardCommand(const Args& args);

// --- positions -----------------------------------------------------------------
struct NewGameOptions {
  bool zorper = false;
  int rows = 0;
  bool castling = false;
  bool queenSide = false;
  bool enPassant = false;
  bool seeded = false;
  std::uint64_t seed = 0;
};

// Reads "zorp|zorper" at args[i] and the new-game options after it, up to
// the first word that is not one of them; returns the index of that word.
std::size_t ParseNewGameOptions(const Args& args, std::size_t i, NewGameOptions& options);

// Puts all program state back to its start values and sets up a new game's
// position in GameBoard with White to move.
void SetUpNewGame(const NewGameOptions& options);

// Loads a saved game (VELKRIS.TMP format) into GameBoard and the game state,
// with the game's own reader and checks; throws UsageError when it is not a
// regular file, cannot be read or is invalid.
void LoadPositionFile(const std::string& path);

// -o FILE: only a regular file or a new name is written ("-" is standard
// output); anything else throws UsageError before a thing is touched.
void OpenOutput(plat::TextWriter& out, const std::string& path);
// Throws UsageError naming FILE and the reason when Close failed.
void CloseOutput(plat::TextWriter& out, const std::string& path, bool written);

// Parses a whole number within [low, high] (0 <= low), in digits alone;
// `what` names it in the message.
long ParseNumber(const std::string& text, long low, long high, const char* what);
// Parses a number of seconds above 0 and up to `most`.
double ParseSeconds(const std::string& text, double most, const char* what);

// Move text in board coordinates: FR,FC->TR,TC, with =K for a promotion.
std::string MoveText(int level, int moveIndex);
struct MoveRecord;
std::string RecordText(const MoveRecord& m);
