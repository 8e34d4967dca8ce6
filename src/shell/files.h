// The match score (VELKRIS.SCR) and the interrupted game (VELKRIS.TMP) in the
// game's folder, and what became of the game's writes to its files. Every
// routine reports success; the game itself ignores failures on the screen,
// which leave the program-wide state as documented, and tells of its failed
// writes on stderr once the terminal is given back.
#pragma once

#include <string>

namespace plat {
class TextWriter;
}

enum class Transfer { kLoad, kSave };

constexpr const char* kSavedGameFile = "VELKRIS.TMP";
constexpr const char* kScoreFile = "VELKRIS.SCR";
// Held locked for a whole run, so a second copy in the folder stays out.
constexpr const char* kLockFile = "VELKRIS.LCK";

// The folder the game keeps its files in, and the path of one of them there
// (the bare name when the folder is the current directory).
std::string GameFolder();
std::string GameFilePath(const char* name);

// Loading validates the whole file before anything of it is used: a file that
// cannot be read completely, or holds a board or value the game cannot play,
// changes nothing and is not resumed. Negative clocks load as 0 and clocks
// beyond their screen fields as the most those hold; a side other than 1 or 2
// loads as 1, counters below 1 as 1. A complete load sets resumedGame.
bool TransferSavedGame(Transfer mode);
bool TransferSavedGameFile(Transfer mode, const char* path);
// The same load for tools, telling why a file was not loaded: openError is
// its plat::TextReader::OpenError, or 0 when it was read but holds no valid game.
bool LoadSavedGameFile(const char* path, int& openError);
// Writes the saved game into an opened writer and closes it.
bool WriteSavedGame(plat::TextWriter& out);

// matchTally(0..2); a load stopped by an error (a field that is no number,
// or a negative tally) keeps the tallies read before it.
bool LoadScores();
bool SaveScores();
bool LoadScoresFile(const char* path);
bool SaveScoresFile(const char* path);

// True when no saved game is left (also when there was none).
bool DeleteSavedGame();
bool DeleteSavedGameFile(const char* path);

// The game's own writes (the saved game, the score, the settings, deleting the
// saved game) note their outcome here; a later success of the same file
// clears an earlier failure.
void NoteFileOutcome(const char* name, bool done, int error, bool deleting = false);
// One line per file whose latest write failed, naming it and the reason:
// "velkris: VELKRIS.SCR: not saved: No space left on device".
std::string FileFailureReport();
void ResetFilesState();
