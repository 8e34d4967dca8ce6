/*
 * Runs a UCI engine process as a player: it writes a variant definition to a temporary folder,
 * starts the engine on it, sends each position as text and reads back a move and a score.
 * StartGame has to succeed before ChooseMove, since it starts the process when none is running and
 * waits for readyok. ChooseMove goes through SendSearch and then ReadSearch, and the score kept in
 * lastValue_ feeds the draw offer. The start and search helpers are free functions, so the
 * openings chooser can use them on engines of its own.
 */
#include "fsf_player.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ai/computer.h"
#include "ai/repetition.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "shell/record.h"
#include "state/state.h"

namespace {

// Answers to the handshake and to isready come at once from a live engine.
constexpr double kHandshakeSeconds = 30;
// A move past its time: told to stop after this much beyond it, then
// given up for gone.
constexpr double kGraceSeconds = 10;
constexpr double kStopSeconds = 5;
// A search to a depth has no time of its own to add the grace to, so ChooseMove gives ReadSearch
// this limit instead.
constexpr double kDepthSeconds = 600;

// Columns count from 1: column 1 is 'a' and column 5 is 'e', the maxFile of the variant.
char FileLetter(int col) { return static_cast<char>('a' + col - 1); }

}  // namespace

std::string FairyVariantName(int rows) { return "velkris-zorp" + std::to_string(rows); }

std::string FairyVariantDefinition(int rows) {
  // Two rows of officers and pawns a side leave one empty row on a board of 5 and two on a board
  // of 6.
  const std::string middle = rows == 5 ? "5" : "5/5";
  return "[" + FairyVariantName(rows) + ":chess]\n" + "maxRank = " + std::to_string(rows) +
         "\n"
         "maxFile = e\n"
         "promotionRank = " +
         std::to_string(rows) +
         "\n"
         "promotionPieceTypes = qrbn\n"
         "doubleStep = false\n"
         "castling = false\n"
         "stalemateValue = loss\n"
         "nMoveRule = 0\n"
         "startFen = rbkqn/ppppp/" +
         middle + "/PPPPP/RBKQN w - - 0 1\n";
}

std::string UciFen(const BoardArray& board, int rows, int cols, int side) {
  // The record's position text lists the same rows, from White's home row up.
  const std::string text = PositionText(board, rows, cols, side, 1, 1);
  std::vector<std::string> rowsUp;
  std::istringstream in(text.substr(0, text.find(' ')));
  for (std::string row; std::getline(in, row, '/');) rowsUp.push_back(row);
  std::string fen;
  // FEN begins with the top rank, so the rows are joined in reverse: "A/B/C" becomes "C/B/A".
  for (auto row = rowsUp.rbegin(); row != rowsUp.rend(); ++row) fen += (fen.empty() ? "" : "/") + *row;
  return fen + (side == WHITE ? " w" : " b") + " - - 0 1";
}

std::string UciMoveText(const RecordedMove& m) {
  std::string text{FileLetter(m.fromCol), static_cast<char>('0' + m.fromRow), FileLetter(m.toCol),
                   static_cast<char>('0' + m.toRow)};
  // UCI writes the promotion piece in lower case, so the table's capital is shifted; a kind of 0
  // adds nothing.
  if (m.promoKind > 0) text += static_cast<char>(PieceLetter[m.promoKind] - 'A' + 'a');
  return text;
}

bool ParseUciMove(const std::string& text, RecordedMove& m) {
  if (text.size() != 4 && text.size() != 5) return false;
  // Only the form is checked, not whether the squares are on the board in play. UCI's null move
  // "0000" fails here, as '0' is no file letter.
  for (int i : {0, 2})
    if (text[i] < 'a' || text[i] > 'i') return false;
  for (int i : {1, 3})
    if (text[i] < '1' || text[i] > '9') return false;
  m = RecordedMove{static_cast<std::int8_t>(text[1] - '0'), static_cast<std::int8_t>(text[0] - 'a' + 1),
                   static_cast<std::int8_t>(text[3] - '0'), static_cast<std::int8_t>(text[2] - 'a' + 1), 0};
  if (text.size() == 4) return true;
  for (int kind = 1; kind <= kKindCount; ++kind) {
    if (PieceLetter[kind] - 'A' + 'a' == text[4]) {
      m.promoKind = static_cast<std::int8_t>(kind);
      return true;
    }
  }
  return false;
}

// The caller's value is written only when the result is true, so ReadSearch can pass every line
// through and keep the last exact score.
bool ScoreInGameUnits(const std::string& infoLine, int& value) {
  std::istringstream in(infoLine);
  std::string word;
  if (!(in >> word) || word != "info") return false;
  bool found = false;
  int result = 0;
  while (in >> word) {
    if (word == "string") return false;  // free text follows
    if (word == "lowerbound" || word == "upperbound") return false;
    if (word != "score") continue;
    std::string unit;
    long n = 0;
    if (!(in >> unit >> n)) return false;
    if (unit == "cp") {
      // The division drops the fraction towards zero: 13 centipawns give 39 / 2 = 19 units, and
      // -13 give -19.
      long units = n * 3 / 2;
      // Kept one short of 32767, so that a huge centipawn score is not taken for a mate.
      if (units > 32766) units = 32766;
      if (units < -32766) units = -32766;
      result = static_cast<int>(units);
    } else if (unit == "mate") {
      // "mate 0" means the side to move is mated already, so it counts as a loss.
      result = n > 0 ? 32767 : -32767;
    } else {
      return false;
    }
    found = true;
  }
  if (found) value = result;
  return found;
}

bool StartFairyStockfish(UciProcess& engine, const PlayerSettings& settings, std::string& folder,
                         std::string& why) {
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/velkris-match-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      why = "cannot make a folder for the variant's definition";
      return false;
    }
    // Set before the file is written, so that the caller can still remove the folder if the
    // writing fails.
    folder = pattern;
    if (!plat::AppendToTextFile((folder + "/variants.ini").c_str(), FairyVariantDefinition(settings.rows))) {
      why = "cannot write the variant's definition in " + folder;
      return false;
    }
  }
  if (!engine.Start(settings.fsfPath, why)) return false;
  std::string line;
  engine.Send("uci");
  if (engine.WaitFor("uciok", line, kHandshakeSeconds) != UciProcess::Read::kLine) {
    why = settings.fsfPath + " does not speak UCI";
    return false;
  }
  engine.Send("setoption name Threads value 1");
  engine.Send("setoption name Hash value " + std::to_string(settings.fsfHashMb));
  // The path goes before UCI_Variant because the engine knows the variant's name only once it has
  // read the definition.
  engine.Send("setoption name VariantPath value " + folder + "/variants.ini");
  engine.Send("setoption name UCI_Variant value " + FairyVariantName(settings.rows));
  engine.Send("isready");
  if (engine.WaitFor("readyok", line, kHandshakeSeconds) != UciProcess::Read::kLine) {
    why = settings.fsfPath + " did not get ready";
    return false;
  }
  return true;
}

// The file goes first, since rmdir removes only an empty folder. An empty name means that no
// folder was made.
void RemoveVariantFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::remove((folder + "/variants.ini").c_str());
  rmdir(folder.c_str());
}

void SendSearch(UciProcess& engine, const GameRecord& game, const std::string& go) {
  std::string position = "position fen " + UciFen(game.start, game.rows, game.cols, game.startSide);
  if (!game.moves.empty()) position += " moves";
  for (const RecordedMove& m : game.moves) position += " " + UciMoveText(m);
  engine.Send(position);
  engine.Send(go);
}

bool ReadSearch(UciProcess& engine, double seconds, RecordedMove& best, int& value, std::string& why) {
  std::string line;
  bool stopped = false;
  for (;;) {
    const UciProcess::Read r = engine.ReadLine(line, stopped ? kStopSeconds : seconds);
    // The first timeout only asks for the move found so far; the loop then waits kStopSeconds, and
    // a second timeout ends the search as failed.
    if (r == UciProcess::Read::kTimeout && !stopped) {
      engine.Send("stop");
      stopped = true;
      continue;
    }
    if (r != UciProcess::Read::kLine) {
      why = r == UciProcess::Read::kClosed ? "fairy-stockfish ended" : "fairy-stockfish gave no move";
      // A move arriving late would otherwise be read as the answer to the next search.
      engine.Stop();
      return false;
    }
    ScoreInGameUnits(line, value);
    if (line.compare(0, 9, "bestmove ") != 0) continue;
    // Reading one word leaves out a "ponder" move that may follow the best one.
    std::istringstream in(line.substr(9));
    std::string text;
    in >> text;
    if (!ParseUciMove(text, best)) {
      why = "fairy-stockfish answered \"" + line + "\"";
      return false;
    }
    return true;
  }
}

FairyStockfishPlayer::~FairyStockfishPlayer() {
  engine_.Stop();
  RemoveVariantFolder(folder_);
}

bool FairyStockfishPlayer::StartGame(const GameRecord&, std::string& failure) {
  if (!engine_.Running() && !StartFairyStockfish(engine_, settings_, folder_, failure)) return false;
  std::string line;
  engine_.Send("ucinewgame");
  engine_.Send("isready");
  if (engine_.WaitFor("readyok", line, kHandshakeSeconds) != UciProcess::Read::kLine) {
    failure = "fairy-stockfish did not get ready for a new game";
    return false;
  }
  // ReadSearch leaves the value alone when no exact score comes, so an old game's score must not
  // stay here.
  lastValue_ = 0;
  return true;
}

TurnChoice FairyStockfishPlayer::ChooseMove(const GameRecord& game) {
  TurnChoice choice;
  double limit = kDepthSeconds;
  if (entry_.depth > 0) {
    SendSearch(engine_, game, "go depth " + std::to_string(entry_.depth));
  } else {
    const int ms = MovetimeMs();
    SendSearch(engine_, game, "go movetime " + std::to_string(ms));
    limit = ms / 1000.0 + kGraceSeconds;
  }
  RecordedMove m{};
  if (!ReadSearch(engine_, limit, m, lastValue_, choice.failure)) return choice;
  choice.move = MoveRecord{1, m.fromRow, m.fromCol, m.toRow, m.toCol, m.promoKind};
  choice.offersDraw = ComputerOffersDraw(kFairyStockfishOfferLevel, lastValue_, 0) ||
                      (!drawPending && PositionRepeated(kHistorySlots, 1));
  return choice;
}

bool FairyStockfishPlayer::AcceptsDraw(int side) {
  return ComputerAcceptsDraw(kFairyStockfishOfferLevel, side);
}
