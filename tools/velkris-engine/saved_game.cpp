// Saved games (the VELKRIS.TMP format) as positions for the subcommands, and
// the files the subcommands write.
#include "command.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "shell/files.h"
#include "state/state.h"

void LoadPositionFile(const std::string& path) {
  ResetShellState();
  ResetRulesState();
  int openError = 0;
  std::string problem;
  if (!LoadSavedGameFile(path.c_str(), openError, &problem)) {
    if (openError != 0) throw UsageError("cannot read \"" + path + "\": " + plat::FileErrorText(openError));
    if (!problem.empty())
      throw UsageError("\"" + path + "\" is not a position the rules can reach: " + problem);
    throw UsageError("\"" + path + "\" is not a complete, valid saved game");
  }
  // As the game does for a resumed game before its first turn.
  PromoRow[1] = boardRows;
  PromoRow[2] = 1;
}

void OpenOutput(plat::TextWriter& out, const std::string& path) {
  if (path == "-") return out.OpenStandardOutput();
  if (!out.Open(path.c_str()))
    throw UsageError("cannot write \"" + path + "\": " + plat::FileErrorText(out.Error()));
}

void CloseOutput(plat::TextWriter& out, const std::string& path, bool written) {
  if (written) return;
  const std::string name = path == "-" ? "standard output" : "\"" + path + "\"";
  throw UsageError("cannot write " + name + ": " + plat::FileErrorText(out.Error()));
}
