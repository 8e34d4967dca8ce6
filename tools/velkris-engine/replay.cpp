// velkris-engine replay: a game of the record played through the rules, and
// any position of it as a saved game.
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "shell/files.h"
#include "shell/record.h"
#include "state/state.h"

namespace {

// The record's text through the game's own reader, which opens only a regular
// file (a FIFO would wait for a writer for ever).
std::string ReadRecord(const std::string& path) {
  plat::TextReader in;
  if (!in.Open(path.c_str(), kMaxRecordBytes))
    throw UsageError("cannot read \"" + path + "\": " + plat::FileErrorText(in.OpenError()));
  std::string text;
  for (std::string line; in.ReadLine(line);) text += line + "\n";
  if (!in.AtEnd()) throw UsageError("\"" + path + "\" is larger than a record can be (64 MiB)");
  return text;
}

}  // namespace

int ReplayCommand(const Args& args) {
  if (args.empty()) throw UsageError("missing RECORD");
  const std::string path = args[0];
  long game = 0;  // 0: the last
  long ply = -1;  // -1: the last
  std::string out;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& a = args[i];
    if (a != "--game" && a != "--ply" && a != "-o") throw UsageError("unexpected argument \"" + a + "\"");
    if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
    if (a == "--game") game = ParseNumber(args[i + 1], 1, 1000000000L, "--game");
    if (a == "--ply") ply = ParseNumber(args[i + 1], 0, 1000000000L, "--ply");
    if (a == "-o") out = args[i + 1];
  }

  // A name that cannot be written is refused before the record is read.
  plat::TextWriter writer;
  if (!out.empty()) OpenOutput(writer, out);

  const std::vector<RecordBlock> blocks = SplitRecord(ReadRecord(path));
  if (blocks.empty()) throw UsageError("\"" + path + "\" holds no game");
  if (game > static_cast<long>(blocks.size()))
    throw UsageError("\"" + path + "\" holds " + std::to_string(blocks.size()) +
                     (blocks.size() == 1 ? " game, not " : " games, not ") + std::to_string(game));
  if (game == 0) game = static_cast<long>(blocks.size());
  const std::string which = "game " + std::to_string(game);

  ResetShellState();
  ResetRulesState();
  auto record = std::make_unique<GameRecord>();
  std::string ending;
  std::string error;
  if (!ParseRecordBlock(blocks[static_cast<std::size_t>(game - 1)], *record, ending, error))
    throw UsageError(which + " is damaged: " + error);
  if (ending.compare(0, 7, "RESULT ") != 0) throw UsageError(which + " is damaged: it has no RESULT line");
  const int kept = record->Plies();
  if (ply > kept)
    throw UsageError(which + " has " + std::to_string(kept) + " plies, not " + std::to_string(ply));

  // The whole game is checked, whichever position is asked for.
  if (!ReplayRecord(*record, kept, error)) throw UsageError(which + ", " + error);
  if (ply >= 0 && ply < kept && !ReplayRecord(*record, static_cast<int>(ply), error))
    throw UsageError(which + ", " + error);

  if (!out.empty()) {
    CloseOutput(writer, out, WriteSavedGame(writer));
    return 0;
  }
  std::string summary = "game: " + std::to_string(game) + "\n";
  summary += "plies: " + std::to_string(kept) + "\n";
  // An older version's record stops there: the position is not the final one.
  if (record->cutAfter > 0) summary += "cut after move " + std::to_string(record->cutAfter) + "\n";
  summary +=
      "position: " + PositionText(GameBoard, boardRows, boardCols, sideToMove, roundNumber, moveNumber) +
      "\n";
  summary += "result: " + ending.substr(7) + "\n";
  std::fputs(summary.c_str(), stdout);
  return 0;
}
