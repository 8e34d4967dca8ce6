// Shared parts of the velkris-engine subcommands.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A bad argument or an unusable position: main prints the message on one line
// of stderr and exits with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;  // the words after the subcommand

// One subcommand: its words, its output on stdout, its exit status.
using Command = int (*)(const Args& args);

int PerftCommand(const Args& args);
int StartCommand(const Args& args);
int BenchCommand(const Args& args);
int ReplayCommand(const Args& args);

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

// Loads a saved game (VELKRIS.TMP format) into GameBoard and the game state;
// throws UsageError when it cannot be read or is invalid.
void LoadPositionFile(const std::string& path);

// Writes the game state as a saved game; throws UsageError when it cannot.
void WritePositionFile(const std::string& path);

// Parses a whole number within [low, high]; `what` names it in the message.
long ParseNumber(const std::string& text, long low, long high, const char* what);

// Move text in board coordinates: FR,FC->TR,TC, with =K for a promotion.
std::string MoveText(int level, int moveIndex);
