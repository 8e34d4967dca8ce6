// velkris-engine start: a new game's position as a saved-game file.
#include <string>

#include "command.h"
#include "platform/textfile.h"
#include "shell/files.h"

int StartCommand(const Args& args) {
  std::size_t i = 0;
  if (!args.empty() && args[0] == "--start") i = 1;  // the perft spelling is accepted too
  NewGameOptions options;
  i = ParseNewGameOptions(args, i, options);
  if (i >= args.size() || args[i] != "-o") throw UsageError("missing -o FILE");
  if (i + 1 >= args.size()) throw UsageError("-o needs a FILE");
  const std::string path = args[i + 1];
  if (i + 2 < args.size()) throw UsageError("unexpected argument \"" + args[i + 2] + "\"");
  plat::TextWriter out;
  OpenOutput(out, path);
  SetUpNewGame(options);
  CloseOutput(out, path, WriteSavedGame(out));
  return 0;
}
