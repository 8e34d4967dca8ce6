// The match score (VELKRIS.SCR) and the interrupted game (VELKRIS.TMP) in the
// current directory. Every routine reports success; the game itself ignores
// failures, which leave the program-wide state as documented.
#pragma once

enum class Transfer { kLoad, kSave };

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
