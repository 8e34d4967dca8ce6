// velkris-engine xboard: the master search as an engine for XBoard, WinBoard
// and match scripts, over the chess engine communication protocol, version 2,
// on standard input and output. The game's own rules referee: moves are
// checked and made as the game makes them, the engine claims the game's ends
// itself (no move or no king loses, the countdown of a refused draw), and it
// offers and answers draws as the computer does at the master level.
//
// Its variants are engine-defined: it answers "variant" with the board
// ("setup", a 5 x 5 or 5 x 6 board of the catch-all parent "fairy", with the
// game's letters) and a "piece" line for every kind Betza's notation can
// write; the wizard (which freezes), the joker and the mother (which step to
// any empty square) cannot be written, so a game with them is played with
// the GUI's legality testing off. Castling and en passant are off.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/computer.h"
#include "ai/helpers.h"
#include "ai/master.h"
#include "ai/repetition.h"
#include "ai/split_points.h"
#include "command.h"
#include "platform/format.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/kinds.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/files.h"
#include "shell/outcome.h"
#include "shell/record.h"
#include "shell/takeback.h"
#include "shell/usage.h"
#include "state/state.h"
#include "ui/readouts.h"

namespace {

// --- input ---------------------------------------------------------------------

// Lines from standard input, read without stdio so that a search can look
// for a waiting command without blocking.
class Input {
 public:
  // The next whole line (without its end). With `wait`, blocks until one
  // comes and is false only at the end of input; without, false when no
  // whole line is there yet.
  bool Next(std::string& line, bool wait) {
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      if (ended_) {
        // A last line without its end still counts.
        if (buffer_.empty()) return false;
        line.swap(buffer_);
        buffer_.clear();
        return true;
      }
      if (!Fill(wait ? -1 : 0)) return false;
    }
  }
  bool Ended() const { return ended_ && buffer_.empty(); }

 private:
  bool Fill(int timeoutMs) {
    pollfd p{0, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) return timeoutMs != 0;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
      ended_ = true;
      return true;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  std::string buffer_;
  bool ended_ = false;
};

void Send(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The rest of the line after its first word.
std::string After(const std::string& line, const std::string& word) {
  const std::size_t at = line.find(word);
  std::size_t i = at == std::string::npos ? line.size() : at + word.size();
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  return line.substr(i);
}

// errno is left alone: it may hold why a line could not be sent, which the
// tool reports at its end.
bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == 0 && std::isfinite(value);
}

// --- the board in the GUI's terms ------------------------------------------------

// The GUI's piece types in its own order, each under the letter its default
// table gives it. The table sent with the board puts each of the game's
// letters at the type of that letter (the game's letters are all among
// them), so that the GUI draws its usual picture for it; the king goes last.
constexpr char kGuiTypes[] = "PNBRQFEACWMOHIJGDVLSUK";

// The kinds in play: the pawn, the king and the four officers.
std::vector<int> KindsInPlay() {
  std::vector<int> kinds = {PAWN, KING};
  for (int slot = 1; slot <= 4; ++slot)
    if (std::find(kinds.begin(), kinds.end(), OfficerKinds[slot]) == kinds.end())
      kinds.push_back(OfficerKinds[slot]);
  return kinds;
}

std::string PieceTable() {
  std::string white(sizeof kGuiTypes - 1, '.');
  for (int kind : KindsInPlay()) {
    const char letter = PieceLetter[kind];
    const char* at = kind == KING ? nullptr : std::strchr(kGuiTypes, letter);
    const std::size_t pos = at == nullptr ? white.size() - 1 : static_cast<std::size_t>(at - kGuiTypes);
    white[pos] = letter;
  }
  std::string black = white;
  for (char& c : black) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return white + black;
}

// The kind's moves in Betza's notation, or nullptr when it cannot be
// written: the wizard freezes the pieces next to it, the joker and the
// mother step to any empty square.
const char* Betza(int kind) {
  switch (kind) {
    case PAWN:
      return "fmWfcF";  // no double step: en passant is off
    case KING:
      return "K";
    case BISHOP:
      return "B";
    case KNIGHT:
      return "N";
    case ROOK:
      return "R";
    case QUEEN:
      return "Q";
    case EARL:
      return "AD";
    case ARCHER:
      return "fmWfcD";
    case DUKE:
      return "QN";
    default:
      return nullptr;
  }
}

// The board as FEN has it: the record's START form (row 1 first) turned
// round, the top rank first.
std::string Fen() {
  const std::string start = PositionText(GameBoard, boardRows, boardCols, sideToMove, 1, 1);
  std::vector<std::string> ranks;
  std::string rows = start.substr(0, start.find(' '));
  for (std::size_t cut; (cut = rows.find('/')) != std::string::npos; rows.erase(0, cut + 1))
    ranks.push_back(rows.substr(0, cut));
  ranks.push_back(rows);
  std::string fen;
  for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) fen += (fen.empty() ? "" : "/") + *r;
  fen += sideToMove == WHITE ? " w - - 0 " : " b - - 0 ";
  return fen + std::to_string(std::max(1, roundNumber));
}

std::string SquareText(int row, int col) {
  return std::string(1, static_cast<char>('a' + col - 1)) + std::to_string(row);
}

// A move as the protocol writes it; only a promotion names a kind.
std::string CoordinateText(const MoveRecord& m) {
  std::string text = SquareText(m.FromRow, m.FromCol) + SquareText(m.ToRow, m.ToCol);
  if (m.PromoKind > 0 && m.PromoKind <= kKindCount)
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(PieceLetter[m.PromoKind])));
  return text;
}

std::string LineText(const master::Line& line) {
  std::string text;
  for (int i = 0; i < line.length; ++i) text += (i > 0 ? " " : "") + CoordinateText(line.move[i]);
  return text;
}

// Mate scores as the protocol writes them: 100000 + N for a mate in N moves.
int ProtocolScore(int score) {
  if (score > master::kMateBound) return 100000 + (master::kMate - score + 1) / 2;
  if (score < -master::kMateBound) return -100000 - (master::kMate + score) / 2;
  return score;
}

// "e2e3" or "e5e6q" on this board: squares in files a.. and ranks 1..; the
// kind a pawn becomes, 0 when none is named (-1: not a kind of the game).
bool ParseMove(const std::string& text, MoveRecord& m, int& promo) {
  if (text.size() != 4 && text.size() != 5) return false;
  const int fc = text[0] - 'a' + 1, fr = text[1] - '0', tc = text[2] - 'a' + 1, tr = text[3] - '0';
  if (!OnBoard(fr, fc) || !OnBoard(tr, tc)) return false;
  promo = 0;
  if (text.size() == 5) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[4])));
    promo = std::isalpha(static_cast<unsigned char>(letter)) ? KindByLetter(letter) : 0;
    if (promo == 0) promo = -1;
  }
  m = MoveRecord{1,
                 static_cast<std::int16_t>(fr),
                 static_cast<std::int16_t>(fc),
                 static_cast<std::int16_t>(tr),
                 static_cast<std::int16_t>(tc),
                 0};
  return true;
}

// --- the game ------------------------------------------------------------------

const char* SideName(int side) { return side == WHITE ? "White" : "Black"; }
const char* Score(int winner) { return winner == WHITE ? "1-0" : winner == BLACK ? "0-1" : "1/2-1/2"; }

class Engine {
 public:
  // ZORPER's home rows are drawn from `seed`, one draw a game played.
  explicit Engine(std::uint64_t seed) : seed_(seed) {}

  int Run() {
    std::signal(SIGINT, SIG_IGN);  // the GUI is asked not to send it; some send it anyway
    Restart();
    std::string line;
    for (;;) {
      if (!pending_.empty()) {
        line = pending_.front();
        pending_.erase(pending_.begin());
      } else if (!input_.Next(line, true)) {
        return 0;  // the GUI went away
      }
      if (!Handle(line)) return 0;
      if (EngineToMove()) Think();
      if (quit_) return 0;
    }
  }

 private:
  // --- commands --------------------------------------------------------------

  // False on quit.
  bool Handle(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    if (cmd == "quit") {
      quit_ = true;
      return false;
    }
    if (cmd == "protover") {
      Features();
    } else if (cmd == "xboard" || cmd == "accepted" || cmd == "rejected" || cmd == "random" ||
               cmd == "hard" || cmd == "easy" || cmd == "computer" || cmd == "name" || cmd == "rating" ||
               cmd == "ics" || cmd == "?" || cmd == "hint" || cmd == "bk" || cmd == "memory" ||
               cmd == "egtpath" || cmd == "option") {
      // Nothing to do: no pondering, no book, no options.
    } else if (cmd == "cores") {
      // The threads the GUI gives the engine (1 .. 64, digits alone).
      unsigned long long n = 0;
      if (w.size() == 2 && ParseDigits(w[1], kMaxSearchThreads, n) && n >= 1) {
        SetSearchThreads(static_cast<int>(n));
      } else {
        Send("Error (bad number of cores): " + line);
      }
    } else if (cmd == "new") {
      Restart();
    } else if (cmd == "variant") {
      Variant(w.size() > 1 ? w[1] : "");
    } else if (cmd == "force") {
      engineSide_ = 0;
    } else if (cmd == "go") {
      engineSide_ = sideToMove;
    } else if (cmd == "playother") {
      engineSide_ = 3 - sideToMove;
    } else if (cmd == "level") {
      Level(w);
    } else if (cmd == "st") {
      double s = 0;
      if (w.size() == 2 && ParseDouble(w[1], s) && s > 0) {
        moveSeconds_ = s;
      } else {
        Send("Error (bad argument): " + line);
      }
    } else if (cmd == "sd") {
      double d = 0;
      if (w.size() == 2 && ParseDouble(w[1], d) && d >= 1) {
        depth_ = static_cast<int>(std::min<double>(d, master::kMaxDepth));
      } else {
        Send("Error (bad argument): " + line);
      }
    } else if (cmd == "time" || cmd == "otim") {
      double cs = 0;
      if (w.size() == 2 && ParseDouble(w[1], cs)) (cmd == "time" ? ownCs_ : otherCs_) = cs;
    } else if (cmd == "post") {
      post_ = true;
    } else if (cmd == "nopost") {
      post_ = false;
    } else if (cmd == "ping") {
      Send("pong" + (w.size() > 1 ? " " + w[1] : std::string()));
    } else if (cmd == "draw") {
      DrawOffered();
    } else if (cmd == "result") {
      over_ = true;
      engineSide_ = 0;
    } else if (cmd == "setboard") {
      SetBoard(After(line, "setboard"));
    } else if (cmd == "undo") {
      TakeBack(1);
    } else if (cmd == "remove") {
      TakeBack(2);
    } else if (cmd == "usermove") {
      UserMove(w.size() > 1 ? w[1] : "");
    } else {
      MoveRecord m{};
      int promo = 0;
      if (w.size() == 1 && ParseMove(cmd, m, promo)) {
        UserMove(cmd);  // a move without the word, as the GUI sends it when usermove is refused
      } else {
        Send("Error (unknown command): " + cmd);
      }
    }
    return true;
  }

  void Features() {
    std::string version = VersionText();
    version = version.substr(0, version.find('\n'));
    version = version.substr(version.find(' ') + 1);
    Send("feature done=0");
    Send(
        "feature ping=1 setboard=1 playother=1 usermove=1 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
        "analyze=0 colors=0 san=0 name=0 nps=0 debug=1 memory=0 smp=1 exclude=0 setscore=0 highlight=0");
    Send("feature myname=\"Velkris " + version + " master\"");
    Send("feature variants=\"zorp,zorper,5x6+0_zorp,5x6+0_zorper\"");
    Send("feature done=1");
  }

  // "zorp", "zorper", and either with a board size: 5x5 or 5x6, holdings 0.
  void Variant(const std::string& name) {
    std::string base = name;
    int rows = 5;
    const std::size_t cut = name.find('_');
    if (cut != std::string::npos) {
      const std::string size = name.substr(0, cut);
      base = name.substr(cut + 1);
      if (size == "5x6" || size == "5x6+0") {
        rows = 6;
      } else if (size != "5x5" && size != "5x5+0") {
        base.clear();
      }
    }
    if (base != "zorp" && base != "zorper") {
      Send("Error (unsupported variant): " + name);
      return;
    }
    NewGame(base == "zorper", rows);
    Send("setup (" + PieceTable() + ") 5x" + std::to_string(rows) + "+0_fairy " + Fen());
    for (int kind : KindsInPlay())
      if (const char* moves = Betza(kind); moves != nullptr)
        Send(std::string("piece ") + PieceLetter[kind] + "& " + moves);
  }

  // level MPS BASE INC, BASE in minutes or minutes:seconds.
  void Level(const std::vector<std::string>& w) {
    double mps = 0, minutes = 0, seconds = 0, inc = 0;
    bool ok = w.size() == 4 && ParseDouble(w[1], mps) && mps >= 0 && ParseDouble(w[3], inc) && inc >= 0;
    if (ok) {
      // Anything after the minutes or seconds is ignored, as the protocol asks.
      std::string base = w[2];
      const std::size_t colon = base.find(':');
      const std::string min = base.substr(0, colon);
      std::string sec = colon == std::string::npos ? "" : base.substr(colon + 1);
      const std::size_t digits = sec.find_first_not_of("0123456789.");
      if (digits != std::string::npos) sec.erase(digits);
      std::string minText = min;
      const std::size_t minDigits = minText.find_first_not_of("0123456789.");
      if (minDigits != std::string::npos) minText.erase(minDigits);
      ok = ParseDouble(minText, minutes) && (sec.empty() || ParseDouble(sec, seconds));
    }
    if (!ok) {
      std::string line = "level";
      for (std::size_t i = 1; i < w.size(); ++i) line += " " + w[i];
      Send("Error (bad argument): " + line);
      return;
    }
    movesPerControl_ = static_cast<int>(mps);
    baseSeconds_ = minutes * 60 + seconds;
    incSeconds_ = inc;
    moveSeconds_ = 0;
    ownCs_ = otherCs_ = baseSeconds_ * 100;
    movesInControl_ = 0;
  }

  // --- the game ----------------------------------------------------------------

  // "new": the engine plays Black, without a depth limit.
  void Restart() {
    NewGame(false, 5);
    engineSide_ = BLACK;
    depth_ = 0;
  }

  // A new game of the variant from its start. ZORPER's home rows are drawn
  // anew only once a game was played with the last ones: a GUI sends "new"
  // and "variant" more than once before a game starts, and must get the
  // same board each time.
  void NewGame(bool zorper, int rows) {
    if (moved_) ++draws_;
    moved_ = false;
    SetUpNewGame(NewGameOptions{zorper, rows, false, false, false, true, seed_ + draws_});
    gameNumber = ++games_;
    ForgetSearches();
    over_ = false;
    movesInControl_ = 0;
    ownCs_ = otherCs_ = baseSeconds_ * 100;
    FirstTurn();
  }

  // A new position: no move before it to take back.
  void FirstTurn() {
    ClearTakeBacks();
    StartTurn();
  }

  // A turn begins as in the game: it is kept for undo and remove, both
  // sides' moves and scores are counted, and a side without a move has lost.
  void StartTurn() {
    NoteTurnStart();
    CountMoves();
  }
  void CountMoves() {
    CountLegalMoves(GameBoard);
    if (legalMoveCount[sideToMove] < 1)
      Claim(3 - sideToMove, std::string(SideName(sideToMove)) + " has no move");
  }

  void Claim(int winner, const std::string& why) {
    Send(std::string(Score(winner)) + " {" + why + "}");
    over_ = true;
  }

  bool EngineToMove() const { return !over_ && engineSide_ == sideToMove; }

  // Makes the move for sideToMove as the game makes it, and tells the game's
  // end if it came.
  void Play(const MoveRecord& m) {
    moved_ = true;
    const int mover = sideToMove;
    MakeGameMove(GameBoard, m);
    RecordPosition(GameBoard);
    // A move that ends the game is kept as a turn too, so that undo takes
    // back that move and no more.
    if (const int winner = MaterialWinner(); winner > 0) {
      NoteTurnStart();
      const int loser = 3 - winner;
      Claim(winner, std::string(SideName(loser)) +
                        (GameBoard[0][loser] < 1 ? " has no pieces left" : " has lost its king"));
      return;
    }
    if (AgreedDrawDue()) {
      NoteTurnStart();
      Claim(0, "the countdown of a refused draw");
      return;
    }
    sideToMove = 3 - mover;
    moveNumber = CountedOn(moveNumber);
    if (sideToMove == firstSide) roundNumber = CountedOn(roundNumber);
    StartTurn();
  }

  void UserMove(const std::string& text) {
    MoveRecord m{};
    int promo = 0;
    if (over_) return Send("Illegal move (the game is over): " + text);
    if (!ParseMove(text, m, promo)) return Send("Illegal move: " + text);
    if (engineSide_ == sideToMove) return Send("Illegal move (not your turn): " + text);
    const int side = sideToMove;
    LoadRootPosition(GameBoard);
    const PieceCode piece = LevelBoard[1][m.FromRow][m.FromCol];
    if (!IsOwnPiece(side, piece) || !IsLegalMove(1, side, m.FromRow, m.FromCol, m.ToRow, m.ToCol))
      return Send("Illegal move: " + text);
    if (IsPawnLike(piece) && m.ToRow == PromoRow[side]) {
      const int kind = promo == 0 ? OfficerKinds[DefaultPromoSlot] : promo;
      bool offered = false;
      for (int slot = 1; slot <= 4; ++slot) offered = offered || OfficerKinds[slot] == kind;
      if (!offered) return Send("Illegal move (not a kind to promote to): " + text);
      m.PromoKind = static_cast<std::int16_t>(kind);
    } else if (promo != 0) {
      return Send("Illegal move (not a promotion): " + text);
    }
    Play(m);
  }

  void TakeBack(int plies) {
    if (!TakeBackTurns(plies))
      return Send("Error (command not legal now): " + std::string(plies == 1 ? "undo" : "remove"));
    over_ = false;
    CountMoves();  // the turn taken back to is kept already
  }

  // A draw offered to the engine: taken by the master's rule on its last
  // search for its side, and refused it starts the countdown; while one runs
  // no offer can be made.
  void DrawOffered() {
    if (over_ || drawPending) return;
    const int me = engineSide_ != 0 ? engineSide_ : 3 - sideToMove;
    if (master::AcceptsDraw(lastScore_[me])) {
      Send("offer draw");
    } else {
      StartDrawCountdown(GameBoard, me);
    }
  }

  void SetBoard(const std::string& fen) {
    if (!ReadFen(fen)) {
      Send("tellusererror Illegal position");
      over_ = true;  // every move is refused until the next position
      return;
    }
    ForgetSearches();
    over_ = false;
    FirstTurn();
  }

  // What the searches learnt of the game before: the tables and the scores.
  void ForgetSearches() {
    master::NewGame();
    lastScore_[WHITE] = lastScore_[BLACK] = 0;
  }

  // The board and side of a FEN for this variant's board; the officers are
  // the kinds on it other than pawn and king (the variant's own first when
  // fewer than four are there).
  bool ReadFen(const std::string& fen) {
    const std::vector<std::string> f = Words(fen);
    if (f.size() < 2 || (f[1] != "w" && f[1] != "b")) return false;
    BoardArray board{};
    int r = boardRows, c = 1;
    for (char ch : f[0]) {
      if (ch == '/') {
        if (c != boardCols + 1 || --r < 1) return false;
        c = 1;
      } else if (ch >= '1' && ch <= '9') {
        c += ch - '0';
        if (c > boardCols + 1) return false;
      } else if (ch == '~') {
        // a promoted piece's mark: the piece is what it became
      } else {
        const int kind = KindByLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        if (kind == 0 || c > boardCols) return false;
        const int side = std::isupper(static_cast<unsigned char>(ch)) ? WHITE : BLACK;
        board[r][c++] = static_cast<PieceCode>(side == WHITE ? -kind : kind);
        ++board[0][side];
      }
    }
    if (r != 1 || c != boardCols + 1) return false;

    int officers[5] = {0, 0, 0, 0, 0};
    int found = 0;
    auto add = [&](int kind) {
      if (found >= 4 || kind == PAWN || kind == KING) return;
      for (int slot = 1; slot <= found; ++slot)
        if (officers[slot] == kind) return;
      officers[++found] = kind;
    };
    for (int row = 1; row <= boardRows; ++row)
      for (int col = 1; col <= boardCols; ++col)
        if (board[row][col] != EMPTY) add(KindOf(board[row][col]));
    for (int slot = 1; slot <= 4; ++slot) add(OfficerKinds[slot]);
    for (int kind : {ROOK, BISHOP, QUEEN, KNIGHT}) add(kind);
    // Only a position the rules can reach, as for a saved game.
    if (!PositionProblem(board, boardRows, boardCols, officers).empty()) return false;

    std::memcpy(GameBoard, board, sizeof board);
    for (int slot = 1; slot <= 4; ++slot) OfficerKinds[slot] = officers[slot];
    ChooseDefaultPromoSlot();
    PrepareNewGame();
    sideToMove = f[1] == "w" ? WHITE : BLACK;
    firstSide = WHITE;
    double full = 1;
    if (f.size() >= 6 && ParseDouble(f[5], full) && full >= 1 && full <= kCounterLimit) {
      roundNumber = static_cast<int>(full);
    } else {
      roundNumber = 1;
    }
    moveNumber = 2 * (roundNumber - 1) + (sideToMove == WHITE ? 1 : 2);
    drawPending = false;
    drawSide = 0;
    drawRound = 0;
    return true;
  }

  // --- thinking ----------------------------------------------------------------

  double ThinkSeconds() const {
    if (moveSeconds_ > 0) return std::max(0.01, moveSeconds_ - std::min(0.1, moveSeconds_ * 0.1));
    if (baseSeconds_ > 0 || incSeconds_ > 0) {
      const double left = std::max(0.0, ownCs_ / 100);
      const int toGo = movesPerControl_ > 0 ? movesPerControl_ - movesInControl_ % movesPerControl_ : 25;
      const double share = left / toGo + incSeconds_ * 0.8;
      return std::max(0.01, std::min(share, left * 0.4));
    }
    return kDefaultThinkSeconds;
  }

  static bool PollHook(void* user, const master::Report&) {
    return static_cast<Engine*>(user)->Interrupted();
  }
  static void DepthHook(void* user, const master::Report& r) {
    const Engine& e = *static_cast<Engine*>(user);
    if (!e.post_) return;
    char head[96];
    std::snprintf(head, sizeof head, "%d %d %d %llu ", r.depth, ProtocolScore(r.score),
                  static_cast<int>(r.seconds * 100), static_cast<unsigned long long>(r.nodes));
    Send(head + LineText(r.pv));
  }

  // Read at the search's polls: "?" plays the move at once, the commands
  // that do not touch the game wait for it, a draw offer is answered before
  // it, and any other ends the search without a move (the GUI has left the
  // position, or the input ended).
  bool Interrupted() {
    std::string line;
    while (input_.Next(line, false)) {
      const std::vector<std::string> w = Words(line);
      const std::string cmd = w.empty() ? "" : w[0];
      if (cmd == "?") {
        moveNow_ = true;
        return true;
      }
      if (cmd == "draw") {
        drawOffer_ = true;
        continue;
      }
      pending_.push_back(line);
      if (cmd.empty() || cmd == "ping" || cmd == "post" || cmd == "nopost" || cmd == "time" ||
          cmd == "otim" || cmd == "easy" || cmd == "hard" || cmd == "computer" || cmd == "name" ||
          cmd == "rating" || cmd == "random" || cmd == "accepted" || cmd == "rejected" || cmd == "hint" ||
          cmd == "bk" || cmd == "level" || cmd == "st" || cmd == "sd")
        continue;
      abort_ = true;
      return true;
    }
    if (input_.Ended()) {
      abort_ = true;
      return true;
    }
    return false;
  }

  void Think() {
    moveNow_ = abort_ = drawOffer_ = false;
    master::Limits limits;
    limits.seconds = ThinkSeconds();
    limits.depth = depth_;
    if (post_) {
      // For the GUI's debug file: what the clock allows this move.
      char note[64];
      std::snprintf(note, sizeof note, "# think up to %.2f s", limits.seconds);
      Send(note + (depth_ > 0 ? ", depth " + std::to_string(depth_) : std::string()));
    }
    master::Hooks hooks;
    hooks.poll = PollHook;
    hooks.depthDone = DepthHook;
    hooks.user = this;
    const double start = plat::RealSeconds();
    const master::Report r = master::Search(limits, hooks);
    if (abort_ || r.best.MoveStatus < 1) return;
    lastScore_[sideToMove] = r.score;
    // The clock as the GUI will count it, until it says otherwise.
    ownCs_ -= (plat::RealSeconds() - start) * 100;
    ++movesInControl_;
    if (movesInControl_ > 0 && movesPerControl_ > 0 && movesInControl_ % movesPerControl_ == 0)
      ownCs_ += baseSeconds_ * 100;
    ownCs_ += incSeconds_ * 100;

    if (drawOffer_) DrawOffered();
    if (over_) return;
    // The computer's own offer, before its move; the game has the other side
    // answer at once, and here a refusal is the move that follows, so the
    // countdown starts now and an acceptance ends the game through the GUI.
    if (master::OffersDraw(r.score, CountQuietPlies())) {
      Send("offer draw");
      StartDrawCountdown(GameBoard, 3 - sideToMove);
    }
    Send("move " + CoordinateText(r.best));
    Play(r.best);
  }

  Input input_;
  std::vector<std::string> pending_;  // read during a search, handled after it
  std::uint64_t seed_;
  std::uint64_t draws_ = 0;  // games played since the first
  bool moved_ = false;       // a move was made in this game
  int games_ = 0;
  int engineSide_ = BLACK;  // 0: force mode
  bool over_ = false;
  bool quit_ = false;
  bool post_ = false;
  bool moveNow_ = false;
  bool abort_ = false;
  bool drawOffer_ = false;
  int lastScore_[3] = {0, 0, 0};  // each side's last search, for that side
  int depth_ = 0;
  double moveSeconds_ = 0;  // st
  int movesPerControl_ = 0;
  double baseSeconds_ = 0;
  double incSeconds_ = 0;
  int movesInControl_ = 0;
  double ownCs_ = 0;
  double otherCs_ = 0;
};

}  // namespace

int XboardCommand(const Args& args) {
  // Without a seed the clock gives one.
  auto seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--seed") throw UsageError("unexpected argument \"" + args[i] + "\"");
    if (i + 1 >= args.size()) throw UsageError("--seed needs a value");
    seed = static_cast<std::uint64_t>(ParseNumber(args[++i], 0, 2147483647L, "--seed"));
  }
  Engine engine(seed);
  return engine.Run();
}
