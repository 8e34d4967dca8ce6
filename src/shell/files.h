// The match score (VELKRIS.SCR) and the interrupted game (VELKRIS.TMP), the
// one folder all of the game's files live in, and what became of the game's
// writes to them. Every routine reports success; the game itself ignores
// failures on the screen, which leave the program-wide state as documented,
// and tells of its failed writes on stderr once the terminal is given back.
#pragma once

#include <string>

#include "rules/board.h"

namespace plat {
class TextWriter;
}

enum class Transfer { kLoad, kSave };

// The folder of the game's files: the one VELKRIS_DIR names, or the folder the
// game starts in ("", the default).
void SetGameFolder(const std::string& folder);
const std::string& GameFolder();
// Where the game's file of that name is: in the game's folder (the bare name
// for the folder the game starts in). Every file the game keeps, and its
// lock, is found through this.
std::string GameFilePath(const char* name);
// A path of the game's files as it may be echoed to the terminal: the folder
// comes from outside, and a control sequence in it must not reach the
// terminal.
std::string ShownPath(const std::string& path);
// Takes the folder from VELKRIS_DIR (unset or empty: the current folder),
// without the slashes that may end it.
// False, with one line saying why, when that folder does not exist or cannot
// be written; the folder is then left as it was.
bool UseGameFolderFromEnvironment(std::string& problem);

// The game's files, all in its folder: the files below, the settings
// (shell/settings_file), the record of finished games and the moves so far of
// the saved game (shell/record).
constexpr const char* kSavedGameFile = "VELKRIS.TMP";
constexpr const char* kScoreFile = "VELKRIS.SCR";
constexpr const char* kSettingsFile = "VELKRIS.SET";
constexpr const char* kRecordFile = "VELKRIS.REC";
constexpr const char* kRecordProgressFile = "VELKRIS.MOV";
// Held locked for a whole run, so a second copy in the folder stays out.
constexpr const char* kLockFile = "VELKRIS.LCK";

// Loading validates the whole file before anything of it is used: a file that
// cannot be read completely, or holds a board or value the game cannot play,
// changes nothing and is not resumed; TransferSavedGame resumes only from a
// file MayResumeFrom allows. Negative clocks load as 0 and clocks
// beyond their screen fields as the most those hold; a side other than 1 or 2
// loads as 1, counters below 1 as 1. A complete load sets resumedGame.
bool TransferSavedGame(Transfer mode);
bool TransferSavedGameFile(Transfer mode, const char* path);
// The same load for tools, telling why a file was not loaded: openError is
// its plat::TextReader::OpenError, or 0 when it was read but holds no valid
// game; then *problem (when given) names what is wrong with a position the
// rules cannot reach (empty for any other fault).
bool LoadSavedGameFile(const char* path, int& openError, std::string* problem = nullptr);
// Why a position is not one the rules can reach, as one phrase ("White has no
// king"), or "" for one the game may play: a board of 5 x 5 or 6 x 5, each
// side exactly one king and at most a bloc's ten pieces, counted in row 0;
// promotion kinds (officers[1..4]) that a pawn may become; no pawn-like piece
// on its last row unless it is of a promotion kind. The saved game and the
// record's start position are both held to it.
std::string PositionProblem(const BoardArray& board, int rows, int cols, const int officers[5]);
// Writes the saved game into an opened writer and closes it.
bool WriteSavedGame(plat::TextWriter& out);

// matchTally(0..2). A tally outside 0..kTallyLimit is brought to the nearer
// end and the ones after it are still read; a load stopped by a field that is
// no number (or missing) keeps the tallies read before it. True only when all
// three were read. A file LoadScores could not read whole is not overwritten
// by the next SaveScores: it is kept beside as VELKRIS.SCR.BAD first (and the
// report says so).
constexpr const char* kDamagedSuffix = ".BAD";
bool LoadScores();
bool SaveScores();
bool LoadScoresFile(const char* path);
bool SaveScoresFile(const char* path);

// True when no saved game is left (also when there was none).
bool DeleteSavedGame();
bool DeleteSavedGameFile(const char* path);

// The game's own writes note their outcome here: saving or deleting the saved
// game and its record so far, saving the score and the settings, adding a
// finished game to the record. A later save or delete of the same file that
// succeeds clears an earlier failure; a game that could not be added to the
// record stays lost.
enum class FileWrite { kSave, kDelete, kAppend };
void NoteFileOutcome(const char* name, FileWrite write, bool done, int error);
// Whether the game may read its file of that name to resume from it: only
// what it may also write (a regular file that is not read-only), so that what
// it resumes from it can save and delete again. Otherwise the file is left
// alone and the report says why, once.
bool MayResumeFrom(const char* name);
// Finished games of this run that could not be added to the record: each is
// a game lost, as a game in progress that could not be saved is.
int GamesNotRecorded();
// The lock could not be had on a file system without locks: the game runs
// without one, and the report says so.
void NoteLockUnavailable(int error);
// One line per file whose latest write failed, or whose record lost games,
// naming it and the reason (and first, a lock the run went without):
//   velkris: VELKRIS.LCK: not locked: Operation not supported (...)
//   velkris: VELKRIS.SCR: not saved: No space left on device
//   velkris: VELKRIS.TMP: not deleted: not a regular file
//   velkris: VELKRIS.TMP: not resumed, not deleted: Permission denied
//   velkris: VELKRIS.SCR: could not be read, kept as VELKRIS.SCR.BAD
//   velkris: VELKRIS.REC: 1 game not recorded: Permission denied
std::string FileFailureReport();
void ResetFilesState();
