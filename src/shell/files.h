// The match score (VELKRIS.SCR) and the interrupted game (VELKRIS.TMP), and
// the one folder all of the game's files live in. Every routine reports
// success; the game itself ignores failures, which leave the program-wide
// state as documented.
#pragma once

#include <string>

enum class Transfer { kLoad, kSave };

// The folder of the game's files: the one VELKRIS_DIR names, or the folder the
// game starts in ("", the default).
void SetFilesFolder(const std::string& folder);
const std::string& FilesFolder();
// Where the game's file of that name is: in the files' folder.
std::string FilePath(const char* name);
// Takes the folder from VELKRIS_DIR (unset or empty: the current folder).
// False, with one line saying why, when it names a folder that does not exist
// or cannot be written; the folder is then left as it was.
bool UseFilesFolderFromEnvironment(std::string& problem);

constexpr const char* kSavedGameFile = "VELKRIS.TMP";
constexpr const char* kScoreFile = "VELKRIS.SCR";

// Loading validates the whole file before anything of it is used: a file that
// cannot be read completely, or holds a board or value the game cannot play,
// changes nothing and is not resumed. A complete load sets resumedGame.
bool TransferSavedGame(Transfer mode);
bool TransferSavedGameFile(Transfer mode, const char* path);

// matchTally(0..2); a load stopped by an error keeps the tallies read before it.
bool LoadScores();
bool SaveScores();
bool LoadScoresFile(const char* path);
bool SaveScoresFile(const char* path);

// True when no saved game is left (also when there was none).
bool DeleteSavedGame();
bool DeleteSavedGameFile(const char* path);
