// Saved games (the VELKRIS.TMP format) as positions for the subcommands.
#include <cstdio>

#include "command.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "shell/files.h"
#include "state/state.h"

void LoadPositionFile(const std::string& path) {
  ResetShellState();
  ResetRulesState();
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    throw UsageError("cannot read \"" + path + "\"");
  }
  if (!TransferSavedGameFile(Transfer::kLoad, path.c_str())) {
    throw UsageError("\"" + path + "\" is not a complete, valid saved game");
  }
  // As the game does for a resumed game before its first turn.
  PromoRow[1] = boardRows;
  PromoRow[2] = 1;
}

void WritePositionFile(const std::string& path) {
  if (!TransferSavedGameFile(Transfer::kSave, path.c_str()))
    throw UsageError("cannot write \"" + path + "\"");
}
