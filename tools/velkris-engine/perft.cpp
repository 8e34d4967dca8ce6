// velkris-engine perft: leaf counts of the engine's tree, per root move.
#include "rules/perft.h"

#include <cstdio>
#include <string>

#include "command.h"
#include "rules/moves.h"

namespace {
// PerftRoot's per-move callback. context must be the std::string passed beside it, as the cast
// cannot check that. MoveText reads MoveList[1], so the root list must still be in place when this
// runs.
void AddLine(int moveIndex, std::uint64_t leaves, void* context) {
  auto* out = static_cast<std::string*>(context);
  *out += MoveText(1, moveIndex) + ": " + std::to_string(leaves) + "\n";
}
}  // namespace

int PerftCommand(const Args& args) {
  if (args.empty()) throw UsageError("missing DEPTH");
  const int depth = static_cast<int>(ParseNumber(args[0], 1, kMaxPerftDepth, "DEPTH"));
  std::size_t i = 1;
  bool havePosition = false;
  while (i < args.size()) {
    if (havePosition) throw UsageError("unexpected argument \"" + args[i] + "\"");
    if (args[i] == "--position") {
      if (i + 1 >= args.size()) throw UsageError("--position needs a FILE");
      LoadPositionFile(args[i + 1]);
      i += 2;
    } else if (args[i] == "--start") {
      NewGameOptions options;
      // The parser returns the index of the first word it does not know. For "3 --start zorp
      // --rows 5 --position F" it starts at 2 and returns 5; the loop then refuses "--position",
      // because one position has already been given.
      i = ParseNewGameOptions(args, i + 1, options);
      SetUpNewGame(options);
    } else {
      throw UsageError("unexpected argument \"" + args[i] + "\"");
    }
    havePosition = true;
  }
  if (!havePosition) throw UsageError("give --position FILE or --start zorp|zorper --rows 5|6");

  LoadRootPosition(GameBoard);
  // Output is gathered first, so an internal failure leaves stdout empty.
  std::string out;
  const std::uint64_t total = PerftRoot(depth, AddLine, &out);
  out += "nodes: " + std::to_string(total) + "\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
