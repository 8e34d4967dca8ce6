// Positions for the subcommands: a new game's or a saved game's.
#include <chrono>
#include <string>

#include "command.h"
#include "platform/format.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "state/state.h"

// Turns command-line words into numbers and new-game options, puts the program into a new game's
// starting state, and writes moves as text. The parsers refuse bad input by throwing UsageError,
// so a caller gets either a value within its bounds or none. ParseNewGameOptions only fills the
// options struct; the game's global state changes when that struct is handed to SetUpNewGame,
// which resets it first.
long ParseNumber(const std::string& text, long low, long high, const char* what) {
  // Digits alone, as the game takes VELKRIS_THREADS.
  unsigned long long value = 0;
  if (!ParseDigits(text, static_cast<unsigned long long>(high), value) ||
      value < static_cast<unsigned long long>(low)) {
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return static_cast<long>(value);
}

double ParseSeconds(const std::string& text, double most, const char* what) {
  double value = 0;
  // Written as !(value > 0) so that a NaN, which compares false with everything, is refused along
  // with zero and negatives.
  if (!ParseDecimal(text, value) || !(value > 0) || value > most) {
    throw UsageError(std::string(what) + " must be a number of seconds above 0 and up to " +
                     std::to_string(static_cast<long>(most)) + ", not \"" + text + "\"");
  }
  return value;
}

std::size_t ParseNewGameOptions(const Args& args, std::size_t i, NewGameOptions& o) {
  if (i >= args.size()) throw UsageError("missing variant: zorp or zorper");
  if (args[i] == "zorp") {
    o.zorper = false;
  } else if (args[i] == "zorper") {
    o.zorper = true;
  } else {
    throw UsageError("unknown variant \"" + args[i] + "\" (zorp or zorper)");
  }
  ++i;
  // Steps i onto the option's value, and the loop's own ++i then steps past it: in "zorp --rows 6
  // -o F", i goes from 1 to 2 here, then to 3, where -o ends the loop.
  auto value = [&](const char* option) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(std::string(option) + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--rows") {
      o.rows = static_cast<int>(ParseNumber(value("--rows"), 5, 6, "--rows"));
    } else if (a == "--castling") {
      const std::string& side = value("--castling");
      if (side != "queen" && side != "king")
        throw UsageError("--castling must be queen or king, not \"" + side + "\"");
      o.castling = true;
      o.queenSide = side == "queen";
    } else if (a == "--en-passant") {
      o.enPassant = true;
    } else if (a == "--seed") {
      const std::string& text = value("--seed");
      unsigned long long seed = 0;
      if (!ParseDigits(text, ~0ull, seed))
        throw UsageError("--seed must be a whole number, not \"" + text + "\"");
      o.seed = seed;
      o.seeded = true;
    } else {
      break;
    }
  }
  // Zero still means that no --rows was given, as ParseNumber lets only 5 and 6 through.
  if (o.rows == 0) throw UsageError("--rows 5 or --rows 6 is required");
  if (o.zorper && o.castling) throw UsageError("castling is played only in zorp");
  return i;
}

void SetUpNewGame(const NewGameOptions& o) {
  // The resets come first because one run may set up several positions in turn, as the bench does.
  ResetShellState();
  ResetRulesState();
  SetUpGameWith(
      {o.zorper, o.rows, o.castling, o.queenSide, o.enPassant},
      o.seeded ? o.seed
               : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  firstSide = 1;
  // As the game saves it during White's first turn: that turn is counted.
  moveNumber = 1;
  roundNumber = 1;
  drawPending = false;
  drawSide = 0;
  drawRound = 0;
  gameTime = 0;
  totalTime[1] = totalTime[2] = 0;
}

std::string MoveText(int L, int moveIndex) { return RecordText(MoveList[L].move[moveIndex]); }

std::string RecordText(const MoveRecord& m) {
  std::string text = std::to_string(m.FromRow) + "," + std::to_string(m.FromCol) + "->" +
                     std::to_string(m.ToRow) + "," + std::to_string(m.ToCol);
  // A PromoKind of 0 adds nothing; a pawn going from 5,2 to 6,2 as kind 6 gives "5,2->6,2=6".
  if (m.PromoKind > 0) text += "=" + std::to_string(m.PromoKind);
  return text;
}
