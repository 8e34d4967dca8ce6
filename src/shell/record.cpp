#include "shell/record.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/backend.h"
#include "platform/format.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "rules/setup.h"
#include "shell/files.h"
#include "shell/outcome.h"
#include "state/state.h"
#include "ui/readouts.h"

GameRecord CurrentRecord;

namespace {

const char* SideName(int side) { return side == WHITE ? "WHITE" : "BLACK"; }

int KindOfLetter(char letter) {
  for (int kind = 1; kind <= kKindCount; ++kind)
    if (PieceLetter[kind] == letter) return kind;
  return 0;
}

// The piece of a board cell as START writes it: capitals White, small Black.
char CellLetter(PieceCode code) {
  const char letter = PieceLetter[KindOf(code)];
  return code < 0 ? letter : static_cast<char>(letter - 'A' + 'a');
}

// The record's fields from the game state as it stands now.
void TakeGameSettings(GameRecord& g) {
  g.zorper = variantZorper;
  g.rows = boardRows;
  g.cols = boardCols;
  g.castling = castlingAllowed;
  g.queenSide = queenSideCastling;
  g.enPassant = enPassantAllowed;
  g.players[WHITE] = playerType[WHITE];
  g.players[BLACK] = playerType[BLACK];
  g.level = level;
  for (int slot = 1; slot <= 4; ++slot) g.officers[slot] = OfficerKinds[slot];
}

// The game's state when the game first shows the record's start: the turn
// counters count the turn about to be played.
void TakeStart(GameRecord& g) {
  std::memcpy(g.start, GameBoard, sizeof g.start);
  g.startSide = sideToMove;
  g.startRound = roundNumber;
  g.startMove = moveNumber;
  g.moves.clear();
  g.cutAfter = 0;
}

void TakeDate(GameRecord& g) {
  const plat::DateTime t = plat::LocalDateTime();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::memcpy(g.date, text, sizeof g.date - 1);
  g.date[sizeof g.date - 1] = 0;
}

// The game's position now, in START's form.
std::string GamePositionText() {
  return PositionText(GameBoard, boardRows, boardCols, sideToMove, roundNumber, moveNumber);
}

// --- reading ---------------------------------------------------------------------

// A small cursor over one line: words separated by single or repeated spaces.
struct Words {
  const std::string& text;
  std::size_t pos = 0;

  void Skip() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  std::string Next() {
    Skip();
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    return text.substr(start, pos - start);
  }
  bool Take(const char* word) { return Next() == word; }
  bool AtEnd() {
    Skip();
    return pos >= text.size();
  }
  std::string Rest() {
    Skip();
    return text.substr(pos);
  }
};

bool WholeNumber(const std::string& word, int low, int high, int& out) {
  unsigned long long v = 0;
  if (!ParseDigits(word, static_cast<unsigned long long>(high), v) ||
      v < static_cast<unsigned long long>(low))
    return false;
  out = static_cast<int>(v);
  return true;
}

// "YYYY-MM-DD HH:MM:SS", as the game writes it: anything else in the date
// would be cut or carried into the next block the game writes.
bool ReadDate(const std::string& text, char (&date)[20]) {
  static constexpr char kForm[] = "0000-00-00 00:00:00";
  if (text.size() != sizeof kForm - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return false;
  }
  std::memcpy(date, text.c_str(), sizeof date);
  return true;
}

bool ReadSide(const std::string& word, int& side) {
  if (word == "WHITE")
    side = WHITE;
  else if (word == "BLACK")
    side = BLACK;
  else
    return false;
  return true;
}

bool ReadPlayer(const std::string& word, int& type) {
  for (int t = KEYBOARD; t <= COMPUTER; ++t)
    if (word == PlayerTypeName[t]) {
      type = t;
      return true;
    }
  return false;
}

// The board part of a position: rows 1..rows of cols cells each.
bool ReadBoardText(const std::string& text, int rows, int cols, BoardArray& board) {
  std::memset(board, 0, sizeof(BoardArray));
  int r = 1;
  int c = 1;
  int pieces[3] = {0, 0, 0};
  for (char ch : text) {
    if (ch == '/') {
      if (c != cols + 1 || r >= rows) return false;
      ++r;
      c = 1;
      continue;
    }
    if (ch >= '1' && ch <= '9') {
      c += ch - '0';
      if (c > cols + 1) return false;
      continue;
    }
    const bool white = ch >= 'A' && ch <= 'Z';
    const int kind = KindOfLetter(white ? ch : static_cast<char>(ch - 'a' + 'A'));
    if ((!white && (ch < 'a' || ch > 'z')) || kind == 0 || c > cols) return false;
    board[r][c++] = static_cast<PieceCode>(white ? -kind : kind);
    ++pieces[white ? WHITE : BLACK];
  }
  if (r != rows || c != cols + 1) return false;
  // The engine's piece lists hold ten pieces a side.
  if (pieces[WHITE] > kBlocSize || pieces[BLACK] > kBlocSize) return false;
  board[0][WHITE] = static_cast<PieceCode>(pieces[WHITE]);
  board[0][BLACK] = static_cast<PieceCode>(pieces[BLACK]);
  return true;
}

// "BOARD SIDE ROUND r MOVE m", the rest of a START or SAVED line.
bool ReadPosition(Words& w, int rows, int cols, BoardArray& board, int& side, int& round, int& move) {
  return ReadBoardText(w.Next(), rows, cols, board) && ReadSide(w.Next(), side) && w.Take("ROUND") &&
         WholeNumber(w.Next(), 1, kCounterLimit, round) && w.Take("MOVE") &&
         WholeNumber(w.Next(), 1, kCounterLimit, move) && w.AtEnd();
}

// One "N. MOVE [MOVE]" line; "..." may stand only first, and only before
// the first move of the record.
bool ReadMovesLine(const std::string& line, GameRecord& g, std::string& why) {
  Words w{line};
  const std::string label = w.Next();
  int round = 0;
  if (label.size() < 2 || label.back() != '.' ||
      !WholeNumber(label.substr(0, label.size() - 1), 1, kCounterLimit, round)) {
    why = "a move line must start with its round, as \"1.\"";
    return false;
  }
  int moves = 0;
  while (!w.AtEnd()) {
    const std::string word = w.Next();
    ++moves;
    if (moves > 2) break;
    if (word == "..." && moves == 1 && g.moves.empty()) continue;
    RecordedMove m{};
    if (!ParseRecordedMove(word, m)) {
      why = "\"" + word + "\" is not a move";
      return false;
    }
    g.moves.push_back(m);
  }
  if (moves < 1 || moves > 2) {
    why = "a move line holds one or two moves";
    return false;
  }
  return true;
}

}  // namespace

// --- text ------------------------------------------------------------------------

std::string PositionText(const BoardArray& board, int rows, int cols, int side, int round, int move) {
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    if (r > 1) text += '/';
    int empty = 0;
    for (int c = 1; c <= cols; ++c) {
      const PieceCode code = board[r][c];
      if (code == EMPTY) {
        ++empty;
        continue;
      }
      if (empty > 0) text += static_cast<char>('0' + empty);
      empty = 0;
      text += CellLetter(code);
    }
    if (empty > 0) text += static_cast<char>('0' + empty);
  }
  text += ' ';
  text += SideName(side);
  text += " ROUND " + std::to_string(round) + " MOVE " + std::to_string(move);
  return text;
}

std::string RecordedMoveText(const RecordedMove& m) {
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d->%d,%d", m.fromRow, m.fromCol, m.toRow, m.toCol);
  std::string out = text;
  if (m.promoKind > 0) out += "=" + std::to_string(m.promoKind);
  return out;
}

bool ParseRecordedMove(const std::string& word, RecordedMove& m) {
  if (word.size() < 8 || word[1] != ',' || word.compare(3, 2, "->") != 0 || word[6] != ',') return false;
  const char digits[4] = {word[0], word[2], word[5], word[7]};
  for (char d : digits)
    if (d < '1' || d > '9') return false;
  m = RecordedMove{static_cast<std::int8_t>(digits[0] - '0'), static_cast<std::int8_t>(digits[1] - '0'),
                   static_cast<std::int8_t>(digits[2] - '0'), static_cast<std::int8_t>(digits[3] - '0'), 0};
  if (word.size() == 8) return true;
  int kind = 0;
  if (word[8] != '=' || !WholeNumber(word.substr(9), 1, kKindCount, kind)) return false;
  m.promoKind = static_cast<std::int8_t>(kind);
  return true;
}

bool ParsePositionText(const std::string& text, int rows, int cols, BoardArray& board, int& side, int& round,
                       int& move) {
  Words w{text};
  return ReadPosition(w, rows, cols, board, side, round, move);
}

std::string RecordBlockText(const GameRecord& g, const std::string& lastLine, bool blankAfter) {
  std::string t;
  auto line = [&t](const std::string& text) { t += text + "\r\n"; };
  line(std::string("DATE ") + g.date);
  line(std::string("VARIANT ") + (g.zorper ? "ZORPER" : "ZORP"));
  line("BOARD " + std::to_string(g.rows) + " X " + std::to_string(g.cols));
  line(std::string("CASTLING ") + (!g.castling ? "NO" : g.queenSide ? "QUEEN SIDE" : "KING SIDE"));
  line(std::string("EN PASSANT ") + (g.enPassant ? "YES" : "NO"));
  line(std::string("PLAYERS WHITE ") + PlayerTypeName[g.players[WHITE]] + " BLACK " +
       PlayerTypeName[g.players[BLACK]]);
  line(std::string("LEVEL ") + LevelMark(g.level));
  line("START " + PositionText(g.start, g.rows, g.cols, g.startSide, g.startRound, g.startMove));
  std::string officers = "OFFICERS ";
  for (int slot = 1; slot <= 4; ++slot) officers += PieceLetter[g.officers[slot]];
  line(officers);

  // One line per round, White's move first; the round goes up when White is
  // to move again, as the turn loop counts it.
  int side = g.startSide;
  int round = g.startRound;
  std::string moves;
  for (int i = 0; i < g.Plies(); ++i) {
    if (i == 0 || side == WHITE) {
      if (i > 0) line(moves);
      moves = std::to_string(round) + ".";
      if (side != WHITE) moves += " ...";
    }
    moves += " " + RecordedMoveText(g.moves[static_cast<std::size_t>(i)]);
    side = 3 - side;
    if (side == WHITE) round = CountedOn(round);
  }
  if (g.Plies() > 0) line(moves);
  if (g.cutAfter > 0) line("CUT AFTER MOVE " + std::to_string(g.cutAfter));
  line(lastLine);
  if (blankAfter) line("");
  return t;
}

// --- during a game ---------------------------------------------------------------

void BeginRecord() {
  GameRecord& g = CurrentRecord;
  TakeDate(g);
  TakeGameSettings(g);
  TakeStart(g);
}

void ResumeRecord() {
  // The record left by the quit belongs to this game only when its position
  // is the one the saved game gave back; otherwise it is another game's (a
  // version without records may have played and saved meanwhile).
  plat::TextReader in;
  RecordBlock block;
  if (MayResumeFrom(kRecordProgressFile) &&
      in.Open(GameFilePath(kRecordProgressFile).c_str(), kMaxRecordBytes)) {
    int number = 0;
    for (std::string line; in.ReadLine(line);) block.Add(line, ++number);
  }
  GameRecord loaded;
  std::string ending;
  std::string why;
  const std::string now = "SAVED " + GamePositionText();
  // A list an older version cut short cannot go on: the moves after the cut
  // are missing.
  if (in.AtEnd() && ParseRecordBlock(block, loaded, ending, why) && ending == now && loaded.cutAfter == 0 &&
      loaded.rows == boardRows && loaded.cols == boardCols && loaded.zorper == variantZorper &&
      loaded.castling == castlingAllowed && loaded.enPassant == enPassantAllowed) {
    CurrentRecord = std::move(loaded);
    return;
  }
  BeginRecord();
}

void RecordMove(int side, const MoveRecord& m, const BoardArray& before, const BoardArray& after) {
  RecordedMove r{static_cast<std::int8_t>(m.FromRow), static_cast<std::int8_t>(m.FromCol),
                 static_cast<std::int8_t>(m.ToRow), static_cast<std::int8_t>(m.ToCol), 0};
  // The kind is what stands there now: a person's move keeps an old choice
  // in PromoKind, and a computer's promotion always names its kind.
  if (OnBoard(m.FromRow, m.FromCol) && OnBoard(m.ToRow, m.ToCol) &&
      IsPawnLike(before[m.FromRow][m.FromCol]) && m.ToRow == PromoRow[side])
    r.promoKind = static_cast<std::int8_t>(KindOf(after[m.ToRow][m.ToCol]));
  CurrentRecord.moves.push_back(r);
}

void TruncateRecord(int plies) {
  if (plies >= 0 && plies < CurrentRecord.Plies())
    CurrentRecord.moves.resize(static_cast<std::size_t>(plies));
}

bool AppendRecord(const std::string& result) {
  int error = 0;
  const bool added = plat::AppendToTextFile(GameFilePath(kRecordFile).c_str(),
                                            RecordBlockText(CurrentRecord, "RESULT " + result, true), &error);
  NoteFileOutcome(kRecordFile, FileWrite::kAppend, added, error);
  return added;
}

bool SaveRecordProgress() {
  plat::TextWriter out;
  bool saved = out.Open(GameFilePath(kRecordProgressFile).c_str());
  if (saved) {
    const std::string text = RecordBlockText(CurrentRecord, "SAVED " + GamePositionText(), false);
    // The writer ends lines itself.
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      out.WriteText(text.substr(start, end - start).c_str());
      out.EndLine();
      start = end + 2;
    }
    saved = out.Close();
  }
  NoteFileOutcome(kRecordProgressFile, FileWrite::kSave, saved, out.Error());
  return saved;
}

bool DeleteRecordProgress() {
  int error = 0;
  const bool gone = plat::DeleteTextFile(GameFilePath(kRecordProgressFile).c_str(), &error);
  NoteFileOutcome(kRecordProgressFile, FileWrite::kDelete, gone, error);
  return gone;
}

// --- reading ---------------------------------------------------------------------

std::vector<RecordBlock> SplitRecord(const std::string& text) {
  std::vector<RecordBlock> blocks;
  std::size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    ++number;
    if (line.empty()) continue;
    if (line.compare(0, 5, "DATE ") == 0 || blocks.empty()) blocks.emplace_back();
    blocks.back().Add(line, number);
  }
  return blocks;
}

bool ParseRecordBlock(const RecordBlock& block, GameRecord& g, std::string& ending, std::string& error) {
  g = GameRecord{};
  const std::vector<std::string>& lines = block.lines;
  std::size_t i = 0;
  // The line at i, or the one after the block's last.
  auto fail = [&](const std::string& why) {
    const std::vector<int>& at = block.numbers;
    const int number = i < at.size() ? at[i] : at.empty() ? 1 : at.back() + 1;
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // The next header line, which must start with `key`; its words follow.
  auto header = [&](const char* key, std::string& rest) {
    if (i >= lines.size()) return false;
    const std::size_t n = std::strlen(key);
    if (lines[i].compare(0, n, key) != 0 || lines[i].size() <= n || lines[i][n] != ' ') return false;
    rest = lines[i].substr(n + 1);
    return true;
  };
  std::string rest;

  if (!header("DATE", rest) || !ReadDate(rest, g.date)) return fail("expected DATE YYYY-MM-DD HH:MM:SS");
  ++i;
  if (!header("VARIANT", rest) || (rest != "ZORP" && rest != "ZORPER"))
    return fail("expected VARIANT ZORP or ZORPER");
  g.zorper = rest == "ZORPER";
  ++i;
  if (!header("BOARD", rest) || (rest != "5 X 5" && rest != "6 X 5"))
    return fail("expected BOARD 5 X 5 or 6 X 5");
  g.rows = rest[0] - '0';
  g.cols = 5;
  ++i;
  if (!header("CASTLING", rest) || (rest != "NO" && rest != "QUEEN SIDE" && rest != "KING SIDE"))
    return fail("expected CASTLING NO, QUEEN SIDE or KING SIDE");
  g.castling = rest != "NO";
  g.queenSide = rest == "QUEEN SIDE";
  if (g.castling && g.zorper) return fail("castling is played only in ZORP");
  ++i;
  if (!header("EN PASSANT", rest) || (rest != "NO" && rest != "YES"))
    return fail("expected EN PASSANT NO or YES");
  g.enPassant = rest == "YES";
  ++i;
  if (!header("PLAYERS", rest)) return fail("expected PLAYERS WHITE KBD|CMP BLACK KBD|CMP");
  {
    Words w{rest};
    if (!w.Take("WHITE") || !ReadPlayer(w.Next(), g.players[WHITE]) || !w.Take("BLACK") ||
        !ReadPlayer(w.Next(), g.players[BLACK]) || !w.AtEnd())
      return fail("expected PLAYERS WHITE KBD|CMP BLACK KBD|CMP");
  }
  ++i;
  if (!header("LEVEL", rest)) return fail("expected LEVEL 1 to 9 or M");
  if (rest == "M") {
    g.level = kMasterLevel;
  } else if (!WholeNumber(rest, 1, 9, g.level)) {
    return fail("expected LEVEL 1 to 9 or M");
  }
  ++i;
  const char* const startForm = "expected START, a position, WHITE or BLACK, ROUND r MOVE m";
  if (!header("START", rest)) return fail(startForm);
  {
    Words w{rest};
    if (!ReadPosition(w, g.rows, g.cols, g.start, g.startSide, g.startRound, g.startMove))
      return fail(startForm);
  }
  ++i;
  if (!header("OFFICERS", rest) || rest.size() != 4) return fail("expected OFFICERS and four piece letters");
  for (int slot = 1; slot <= 4; ++slot) {
    g.officers[slot] = KindOfLetter(rest[static_cast<std::size_t>(slot - 1)]);
    if (g.officers[slot] == 0) return fail("\"" + rest + "\" are not four piece letters");
  }
  // The game's own judgement of a saved game's position.
  if (const std::string why = PositionProblem(g.start, g.rows, g.cols, g.officers); !why.empty())
    return fail("the start is not a position the rules can reach: " + why);
  ++i;
  for (; i < lines.size() && !lines[i].empty() && lines[i][0] >= '0' && lines[i][0] <= '9'; ++i) {
    std::string why;
    if (!ReadMovesLine(lines[i], g, why)) return fail(why);
  }
  if (i < lines.size() && lines[i] == "CUT AFTER MOVE " + std::to_string(g.Plies())) {
    g.cutAfter = g.Plies();
    ++i;
  }
  if (i >= lines.size() || (lines[i].compare(0, 7, "RESULT ") != 0 && lines[i].compare(0, 6, "SAVED ") != 0))
    return fail("expected a move line, RESULT or SAVED");
  ending = lines[i];
  ++i;
  if (i < lines.size()) return fail("unexpected \"" + lines[i] + "\" after the block's last line");
  return true;
}

bool ReplayRecord(const GameRecord& g, int plies, std::string& error) {
  variantZorper = g.zorper;
  castlingAllowed = g.castling;
  queenSideCastling = g.queenSide;
  enPassantAllowed = g.enPassant;
  boardRows = g.rows;
  boardCols = g.cols;
  playerType[WHITE] = g.players[WHITE];
  playerType[BLACK] = g.players[BLACK];
  level = g.level;
  PrepareNewGame();
  for (int slot = 1; slot <= 4; ++slot) OfficerKinds[slot] = g.officers[slot];
  ChooseDefaultPromoSlot();
  std::memcpy(GameBoard, g.start, sizeof GameBoard);
  firstSide = WHITE;
  sideToMove = g.startSide;
  roundNumber = g.startRound;
  moveNumber = g.startMove;
  drawPending = false;
  drawSide = 0;
  drawRound = 0;
  drawMaterial[WHITE] = drawMaterial[BLACK] = 0;
  gameTime = 0;
  totalTime[WHITE] = totalTime[BLACK] = 0;

  if (plies > g.Plies()) plies = g.Plies();
  bool over = false;  // a king or all of a side's pieces are gone
  for (int i = 0; i < plies; ++i) {
    const RecordedMove& r = g.moves[static_cast<std::size_t>(i)];
    const int side = sideToMove;
    auto fail = [&](const std::string& why) {
      error = "ply " + std::to_string(i + 1) + " (round " + std::to_string(roundNumber) + ", " +
              (side == WHITE ? "White" : "Black") + "): " + RecordedMoveText(r) + " " + why;
      return false;
    };
    if (over) return fail("comes after the end of the game");
    LoadRootPosition(GameBoard);
    if (!OnBoard(r.fromRow, r.fromCol) || !OnBoard(r.toRow, r.toCol) ||
        !IsOwnPiece(side, LevelBoard[1][r.fromRow][r.fromCol]) ||
        !IsLegalMove(1, side, r.fromRow, r.fromCol, r.toRow, r.toCol))
      return fail("is not a legal move");
    const bool promotes = IsPawnLike(LevelBoard[1][r.fromRow][r.fromCol]) && r.toRow == PromoRow[side];
    if (promotes) {
      bool offered = false;
      for (int slot = 1; slot <= 4; ++slot) offered = offered || OfficerKinds[slot] == r.promoKind;
      if (!offered) return fail("promotes without one of the game's four kinds");
    } else if (r.promoKind != 0) {
      return fail("names a kind but is not a promotion");
    }
    MoveRecord m{1, r.fromRow, r.fromCol, r.toRow, r.toCol, r.promoKind};
    MakeGameMove(GameBoard, m);
    RecordPosition(GameBoard);
    over = MaterialWinner() > 0;
    // The next turn, counted as the turn loop counts it.
    sideToMove = 3 - side;
    moveNumber = CountedOn(moveNumber);
    if (sideToMove == firstSide) roundNumber = CountedOn(roundNumber);
  }
  return true;
}

void ResetRecordState() {
  CurrentRecord = GameRecord{};
  // Room for a long game, so that a move made seldom needs more.
  CurrentRecord.moves.reserve(2048);
}
