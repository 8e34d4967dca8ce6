// velkris-engine xboard as a GUI drives it, through a pair of pipes: the
// handshake, whole games against a scripted player refereed beside it by the
// game's own rules (every move the engine makes must be one the game allows,
// every end it claims one the game sees, at that move), and the protocol's
// edge cases, each command's whole answer read up to the pong of a ping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "ai/computer.h"
#include "ai/master.h"
#include "ai/repetition.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/outcome.h"
#include "state/state.h"
#include "support/new_game.h"
#include "ui/readouts.h"

namespace {

// The engine behind two pipes.
class Xboard {
 public:
  explicit Xboard(std::vector<std::string> args = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      std::string engine = VELKRIS_ENGINE, mode = "xboard";
      argv.push_back(engine.data());
      argv.push_back(mode.data());
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(engine.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~Xboard() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
  }

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The next line; false at the end of output or after `seconds`, a bound
  // only against a hang, never reached by a working engine.
  bool Line(std::string& line, int seconds = 120) {
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        seen_ += line + "\n";
        return true;
      }
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, seconds * 1000) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Every line the engine writes up to the pong of a ping sent now.
  std::vector<std::string> Sync() {
    const std::string pong = "pong " + std::to_string(++pings_);
    Send("ping " + std::to_string(pings_));
    std::vector<std::string> lines;
    for (std::string line; Line(line);) {
      if (line == pong) return lines;
      lines.push_back(line);
    }
    ADD_FAILURE() << "no " << pong << "; the engine wrote:\n" << seen_;
    return lines;
  }

  // Sends quit; the exit status.
  int Quit() {
    Send("quit");
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  int pings_ = 0;
  std::string buffer_;
  std::string seen_;
};

// The handshake's features, checked; the engine is then ready.
void Handshake(Xboard& x) {
  x.Send("xboard");
  x.Send("protover 2");
  std::string features;
  for (std::string line; x.Line(line);) {
    features += line + "\n";
    if (line == "feature done=1") break;
  }
  for (const char* f : {"ping=1", "setboard=1", "playother=1", "usermove=1", "time=1", "draw=1", "sigint=0",
                        "sigterm=0", "colors=0", "analyze=0", "myname=\"Velkris ",
                        "variants=\"zorp,zorper,5x6+0_zorp,5x6+0_zorper\"", "feature done=1"})
    EXPECT_NE(features.find(f), std::string::npos) << f << " in\n" << features;
}

std::string Square(int row, int col) {
  return std::string(1, static_cast<char>('a' + col - 1)) + std::to_string(row);
}

std::string Coordinates(const MoveRecord& m) {
  std::string text = Square(m.FromRow, m.FromCol) + Square(m.ToRow, m.ToCol);
  if (m.PromoKind > 0)
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(PieceLetter[m.PromoKind])));
  return text;
}

MoveRecord ParseCoordinates(const std::string& t) {
  MoveRecord m{1,
               static_cast<std::int16_t>(t[1] - '0'),
               static_cast<std::int16_t>(t[0] - 'a' + 1),
               static_cast<std::int16_t>(t[3] - '0'),
               static_cast<std::int16_t>(t[2] - 'a' + 1),
               0};
  if (t.size() == 5)
    m.PromoKind = static_cast<std::int16_t>(KindByLetter(static_cast<char>(std::toupper(t[4]))));
  return m;
}

// The game position as FEN, the way the engine is to read and write it: the
// top rank first, capitals White, a digit a run of empty squares.
std::string Fen() {
  std::string fen;
  for (int r = boardRows; r >= 1; --r) {
    std::string rank;
    for (int c = 1; c <= boardCols; ++c) {
      const PieceCode code = GameBoard[r][c];
      const char letter = PieceLetter[KindOf(code)];
      if (code == EMPTY && !rank.empty() && std::isdigit(static_cast<unsigned char>(rank.back())) != 0) {
        ++rank.back();
      } else {
        rank += code == EMPTY ? '1' : code < 0 ? letter : static_cast<char>(std::tolower(letter));
      }
    }
    fen += (r < boardRows ? "/" : "") + rank;
  }
  return fen + (sideToMove == WHITE ? " w - - 0 " : " b - - 0 ") + std::to_string(roundNumber);
}

// The game's turn loop around a move, in this process: what the engine must
// claim after it ("" when the game goes on).
const char* Name(int side) { return side == WHITE ? "White" : "Black"; }
std::string TurnStarts() {
  CountLegalMoves(GameBoard);
  if (legalMoveCount[sideToMove] > 0) return "";
  return std::string(sideToMove == WHITE ? "0-1" : "1-0") + " {" + Name(sideToMove) + " has no move}";
}
std::string PlayOnReferee(const MoveRecord& m) {
  const int mover = sideToMove;
  MakeGameMove(GameBoard, m);
  RecordPosition(GameBoard);
  if (const int winner = MaterialWinner(); winner > 0)
    return std::string(winner == WHITE ? "1-0" : "0-1") + " {" + Name(3 - winner) +
           (GameBoard[0][3 - winner] < 1 ? " has no pieces left}" : " has lost its king}");
  if (AgreedDrawDue()) return "1/2-1/2 {the countdown of a refused draw}";
  sideToMove = 3 - mover;
  moveNumber = CountedOn(moveNumber);
  if (sideToMove == firstSide) roundNumber = CountedOn(roundNumber);
  return TurnStarts();
}

bool Legal(const MoveRecord& m) { return GameListsMove(m); }

bool IsClaim(const std::string& line) {
  return line.rfind("1-0 {", 0) == 0 || line.rfind("0-1 {", 0) == 0 || line.rfind("1/2-1/2 {", 0) == 0;
}

struct SessionCase {
  const char* variant;
  bool zorper;
  int rows;
  int seed;
};

TEST(Xboard, PlaysAScriptedGuiSessionToTheResultTheGameSees) {
  const SessionCase cases[] = {{"zorp", false, 5, 1},
                               {"5x6+0_zorp", false, 6, 1},
                               {"zorper", true, 5, 3},
                               {"5x6+0_zorper", true, 6, 7}};
  for (const SessionCase& k : cases) {
    SCOPED_TRACE(k.variant);
    ResetShellState();
    StartNewGame({k.zorper, k.rows, false, false, false}, static_cast<std::uint64_t>(k.seed));
    firstSide = WHITE;
    moveNumber = roundNumber = 1;
    drawPending = false;
    ASSERT_EQ(TurnStarts(), "");

    Xboard x({"--seed", std::to_string(k.seed)});
    Handshake(x);
    x.Send("new");
    x.Send(std::string("variant ") + k.variant);
    const std::vector<std::string> setup = x.Sync();
    // The board, then a piece line for each kind in play that Betza can write.
    ASSERT_FALSE(setup.empty());
    const std::string size = "5x" + std::to_string(k.rows) + "+0_fairy ";
    EXPECT_EQ(setup[0].substr(0, 7), "setup (");
    EXPECT_NE(setup[0].find(") " + size + Fen()), std::string::npos) << setup[0];
    std::vector<int> kinds = {PAWN, KING};
    for (int slot = 1; slot <= 4; ++slot) kinds.push_back(OfficerKinds[slot]);
    for (int kind : kinds) {
      const bool writable = kind != WIZARD && kind != JOKER && kind != MOTHER;
      const std::string line = std::string("piece ") + PieceLetter[kind] + "& ";
      bool listed = false;
      for (const std::string& l : setup) listed = listed || l.rfind(line, 0) == 0;
      EXPECT_EQ(listed, writable) << PieceLetter[kind];
      EXPECT_NE(setup[0].find(PieceLetter[kind]), std::string::npos)
          << "the table lacks " << PieceLetter[kind];
    }

    // A refused offer starts the countdown, the refuser's pieces against the other's.
    auto countdown = [](int refuser) {
      drawPending = true;
      drawSide = refuser;
      drawRound = CountedOn(roundNumber, 10);
      drawMaterial[WHITE] = GameBoard[0][WHITE];
      drawMaterial[BLACK] = GameBoard[0][BLACK];
    };
    x.Send("sd 3");
    x.Send("post");
    std::uint32_t pick = static_cast<std::uint32_t>(k.seed) * 2654435761u;
    std::string claim, expected;
    int engineScore = 0;  // its last thinking line's, for Black
    for (int ply = 0; ply < 400 && claim.empty(); ++ply) {
      ASSERT_EQ(sideToMove, WHITE);
      // The scripted player: a move of the game's list, now and then a draw offered first.
      if (ply == 6 && !drawPending) {
        x.Send("draw");
        const std::vector<std::string> answer = x.Sync();
        const bool accepts = master::AcceptsDraw(engineScore);
        EXPECT_EQ(answer, accepts ? std::vector<std::string>{"offer draw"} : std::vector<std::string>{});
        if (accepts) break;
        countdown(BLACK);
      }
      LoadRootPosition(GameBoard);
      GenerateMoves(1);
      pick = pick * 1664525u + 1013904223u;
      const MoveRecord mine =
          MoveList[1].move[1 + (pick >> 8) % static_cast<std::uint32_t>(MoveList[1].count)];
      x.Send("usermove " + Coordinates(mine));
      expected = PlayOnReferee(mine);
      // The engine's answer: its thinking, then its move or the end.
      std::string line, lastPv;
      while (x.Line(line)) {
        if (IsClaim(line) || line.rfind("move ", 0) == 0) break;
        if (line[0] == '#') continue;
        if (line == "offer draw") {
          countdown(WHITE);  // the scripted player never takes it
          continue;
        }
        std::istringstream in(line);
        int depth = 0, score = 0, centis = 0;
        unsigned long long nodes = 0;
        ASSERT_TRUE(in >> depth >> score >> centis >> nodes) << line;
        engineScore = score;
        EXPECT_GE(depth, 1);
        EXPECT_LE(depth, 3);
        std::getline(in >> std::ws, lastPv);
      }
      if (IsClaim(line)) {
        claim = line;
        break;
      }
      ASSERT_EQ(line.rfind("move ", 0), 0u) << x.Seen();
      ASSERT_EQ(expected, "") << "the engine played on after the end";
      const std::string played = line.substr(5);
      const MoveRecord theirs = ParseCoordinates(played);
      ASSERT_TRUE(Legal(theirs)) << played << " in\n" << x.Seen();
      EXPECT_EQ(lastPv.substr(0, played.size()), played) << "the move is not the line's first";
      expected = PlayOnReferee(theirs);
      if (!expected.empty()) {
        ASSERT_TRUE(x.Line(line));
        claim = line;
      }
    }
    ASSERT_FALSE(claim.empty()) << "no result in 400 plies";
    EXPECT_EQ(claim, expected);
    x.Send("result " + claim);
    EXPECT_EQ(x.Sync(), std::vector<std::string>{});
    EXPECT_EQ(x.Quit(), 0);
  }
}

// A fresh engine past the handshake with a new game of ZORP on 5 x 5.
class XboardCase : public ::testing::Test {
 protected:
  void SetUp() override {
    Handshake(x_);
    x_.Send("new");
    x_.Send("variant zorp");
    x_.Sync();
  }
  // Sends each command and reads its whole answer.
  void Expect(const std::string& command, const std::vector<std::string>& answer) {
    x_.Send(command);
    EXPECT_EQ(x_.Sync(), answer) << command;
  }
  Xboard x_{{"--seed", "5"}};
};

// A position of the bare pieces given, on the empty board of a new game of
// the variant, with `side` to move in round 1; the referee's state and its FEN.
struct Put {
  int row, col, code;
};
std::string SetUpReferee(bool zorper, int rows, std::uint64_t seed, std::initializer_list<Put> pieces,
                         int side) {
  ResetShellState();
  StartNewGame({zorper, rows, false, false, false}, seed);
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) GameBoard[r][c] = EMPTY;
  for (const Put& p : pieces) {
    GameBoard[p.row][p.col] = static_cast<PieceCode>(p.code);
    ++GameBoard[0][p.code < 0 ? WHITE : BLACK];
  }
  sideToMove = side;
  firstSide = WHITE;
  moveNumber = side == WHITE ? 1 : 2;
  roundNumber = 1;
  drawPending = false;
  drawSide = drawRound = 0;
  return Fen();
}

TEST_F(XboardCase, RefusesWhatTheGameRefusesAndGoesOn) {
  // ZORP on 5 x 5: R B K Q N on rank 1, pawns on rank 2, Black's mirror on ranks 5 and 4.
  struct Step {
    const char* command;
    std::vector<std::string> answer;
  };
  const Step steps[] = {
      {"usermove a2a4", {"Illegal move: a2a4"}},  // no double step
      {"usermove b1b2", {"Illegal move: b1b2"}},  // onto its own pawn
      {"usermove b4b3", {"Illegal move: b4b3"}},  // Black's pawn, White to move
      {"usermove z9z9", {"Illegal move: z9z9"}},
      {"usermove a2a6", {"Illegal move: a2a6"}},  // off a board of five ranks
      {"usermove", {"Illegal move: "}},
      {"usermove a2a3q", {"Illegal move (not a promotion): a2a3q"}},
      {"foo bar", {"Error (unknown command): foo"}},
      {"variant normal", {"Error (unsupported variant): normal"}},
      {"variant 8x8+0_zorp", {"Error (unsupported variant): 8x8+0_zorp"}},
      {"st x", {"Error (bad argument): st x"}},
      {"sd 0", {"Error (bad argument): sd 0"}},
      {"level 40 5", {"Error (bad argument): level 40 5"}},
      {"cores 2", {}},  // the threads it searches on, 1 to 64
      {"cores 0", {"Error (bad number of cores): cores 0"}},
      {"cores 65", {"Error (bad number of cores): cores 65"}},
      {"cores +3", {"Error (bad number of cores): cores +3"}},
      {"undo", {"Error (command not legal now): undo"}},
      // In force mode both sides' moves are taken, and taken back.
      {"force", {}},
      {"usermove a2a3", {}},
      {"usermove b4a3", {}},
      {"remove", {}},
      {"usermove b4b3", {"Illegal move: b4b3"}},  // White to move again
      {"a2a3", {}},                               // a move without the word
      {"undo", {}},
      {"undo", {"Error (command not legal now): undo"}},
  };
  for (const Step& s : steps) Expect(s.command, s.answer);
  EXPECT_EQ(x_.Quit(), 0);
}

TEST_F(XboardCase, APositionItCannotPlayIsRefusedUntilTheNext) {
  const char* const bad[] = {
      "5/5/5/5/5 w - - 0 1",                  // no kings
      "kk3/5/5/5/K4 w - - 0 1",               // two Black kings
      "4k/5/5/5/K4 x - - 0 1",                // no side to move
      "4k/5/5/K4 w - - 0 1",                  // four ranks on five
      "4k/6/5/5/K4 w - - 0 1",                // a rank of six squares
      "4k/5/5/5/K3X w - - 0 1",               // no kind X
      "NNNNN/PPPPP/PPk2/PPPP1/K4 w - - 0 1",  // more White pieces than a side can hold
      "4k/5/5/5/K4/5 w - - 0 1",              // six ranks on five
      "P3k/5/5/5/K4 w - - 0 1",               // a White pawn on its last rank
      "4k/5/5/5/K3p b - - 0 1",               // a Black pawn on its last rank
  };
  for (const char* fen : bad) {
    Expect(std::string("setboard ") + fen, {"tellusererror Illegal position"});
    Expect("usermove a1a2", {"Illegal move (the game is over): a1a2"});
  }
  Expect("force", {});
  Expect("setboard 4k/5/5/5/K4 w - - 0 1", {});
  Expect("usermove a1a2", {});
  EXPECT_EQ(x_.Quit(), 0);
}

// A position of ZORPER's own kinds: the engine's move must be one the game
// lists there. Black's queen stands next to White's wizard, frozen: taking
// the wizard is what a queen that could move would do.
TEST_F(XboardCase, PlaysALegalMoveInAZorperPositionSetUpByFen) {
  const std::string fen = SetUpReferee(true, 6, 11,
                                       {{1, 1, -KING},
                                        {3, 3, -WIZARD},
                                        {1, 5, -JOKER},
                                        {2, 2, -MOTHER},
                                        {4, 3, QUEEN},
                                        {6, 5, KING},
                                        {5, 1, EARL}},
                                       BLACK);
  x_.Send("variant 5x6+0_zorper");
  x_.Sync();
  Expect("force", {});
  Expect("setboard " + fen, {});
  x_.Send("sd 3");
  x_.Send("go");
  std::string line;
  while (x_.Line(line) && line.rfind("move ", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("move ", 0), 0u) << x_.Seen();
  const MoveRecord m = ParseCoordinates(line.substr(5));
  EXPECT_TRUE(Legal(m)) << line;
  EXPECT_FALSE(m.FromRow == 4 && m.FromCol == 3) << "the frozen queen moved: " << line;
  EXPECT_EQ(x_.Quit(), 0);
}

TEST_F(XboardCase, ThinksAsLongAsTheTimeControlAllows) {
  struct Control {
    std::vector<const char*> commands;
    const char* note;
  };
  const Control controls[] = {
      {{}, "# think up to 2.00 s, depth 1"},  // none given: the master level's default
      {{"st 0.5"}, "# think up to 0.45 s, depth 1"},
      {{"st 10"}, "# think up to 9.90 s, depth 1"},
      {{"level 40 5 0"}, "# think up to 7.50 s, depth 1"},  // the clock from the base
      {{"level 40 5 0", "time 30000", "otim 100"}, "# think up to 7.50 s, depth 1"},
      {{"level 40 5 0", "time 6000"}, "# think up to 1.50 s, depth 1"},
      {{"level 0 2 12", "time 12000"}, "# think up to 14.40 s, depth 1"},  // 120 s / 25 + 0.8 x 12
      {{"level 40 0:30 0", "time 3000"}, "# think up to 0.75 s, depth 1"},
      {{"level 40 25+5 0", "time 150000"}, "# think up to 37.50 s, depth 1"},
      {{"level 0 1 0", "time 50"}, "# think up to 0.02 s, depth 1"},
      {{"level 0 0:10 30", "time 100"}, "# think up to 0.40 s, depth 1"},  // never more than 40% of the clock
  };
  for (const Control& c : controls) {
    Xboard x({"--seed", "1"});
    Handshake(x);
    x.Send("new");
    x.Send("variant zorp");
    for (const char* command : c.commands) x.Send(command);
    x.Send("sd 1");
    x.Send("post");
    x.Send("go");
    std::string line, note;
    while (x.Line(line) && line.rfind("move ", 0) != 0)
      if (line[0] == '#') note = line;
    EXPECT_EQ(note, c.note) << (c.commands.empty() ? "" : c.commands[0]);
    EXPECT_EQ(line.rfind("move ", 0), 0u);
    EXPECT_EQ(x.Quit(), 0);
  }
}

TEST_F(XboardCase, MovesAtOnceOnAQuestionMarkAndAnswersAPingAfterTheMove) {
  x_.Send("st 60");
  x_.Send("post");
  x_.Send("go");
  x_.Send("ping 77");
  std::string line;
  // The first depth done: the search is under way.
  while (x_.Line(line) && !(std::isdigit(static_cast<unsigned char>(line[0])) != 0)) {
  }
  x_.Send("?");
  std::vector<std::string> after;
  while (x_.Line(line)) {
    after.push_back(line);
    if (line == "pong 77") break;
  }
  ASSERT_GE(after.size(), 2u) << x_.Seen();
  EXPECT_EQ(after[after.size() - 2].rfind("move ", 0), 0u) << x_.Seen();
  EXPECT_EQ(after.back(), "pong 77");
  EXPECT_EQ(x_.Quit(), 0);
}

TEST_F(XboardCase, PlaysTheSideItIsGiven) {
  // playother: the side not to move, Black, answers White's move.
  x_.Send("sd 2");
  Expect("playother", {});
  x_.Send("usermove a2a3");
  std::string line;
  while (x_.Line(line) && line.rfind("move ", 0) != 0) {
  }
  EXPECT_EQ(line.rfind("move ", 0), 0u);
  // force, then go: it plays White's move now.
  Expect("new", {});
  x_.Send("variant zorp");
  x_.Sync();
  x_.Send("sd 2");
  Expect("force", {});
  x_.Send("go");
  while (x_.Line(line) && line.rfind("move ", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("move ", 0), 0u);
  ResetShellState();
  StartNewGame({false, 5, false, false, false}, 1);
  EXPECT_TRUE(Legal(ParseCoordinates(line.substr(5)))) << line;
  EXPECT_EQ(x_.Quit(), 0);
}

// The ends the engine claims, each where the game's turn loop sees it: a king
// left standing en prise is taken, and a refused draw counted down in force
// mode, both sides' moves given.
TEST_F(XboardCase, ClaimsTheGamesEndsByItsRules) {
  {
    // White's king on a1 is attacked by the queen on b2; White moves its rook
    // instead, along the first rank, where it gives no check.
    const std::string fen =
        SetUpReferee(false, 5, 1, {{1, 1, -KING}, {1, 5, -ROOK}, {2, 2, QUEEN}, {5, 5, KING}}, WHITE);
    Expect("setboard " + fen, {});
    x_.Send("sd 2");
    x_.Send("usermove e1d1");
    ASSERT_EQ(PlayOnReferee(MoveRecord{1, 1, 5, 1, 4, 0}), "");
    std::string line;
    while (x_.Line(line) && line.rfind("move ", 0) != 0) {
    }
    ASSERT_EQ(line, "move b2a1");
    EXPECT_EQ(PlayOnReferee(ParseCoordinates("b2a1")), "0-1 {White has lost its king}");
    ASSERT_TRUE(x_.Line(line));
    EXPECT_EQ(line, "0-1 {White has lost its king}");
    Expect("usermove d1d2", {"Illegal move (the game is over): d1d2"});
    // undo takes back the move that ended it, and no more: Black to move
    // again, the engine takes the king again.
    Expect("undo", {"move b2a1", "0-1 {White has lost its king}"});
  }
  // A draw offered to the side not to move, Black, is answered by the
  // master's rule on the engine's last search for Black: before any, even, it
  // takes it; a rook up after its move, it refuses, and the countdown runs
  // for ten rounds.
  for (const bool searched : {false, true}) {
    SCOPED_TRACE(searched ? "a rook up" : "before any search");
    const std::string fen =
        searched ? SetUpReferee(false, 5, 1, {{1, 1, -KING}, {4, 2, ROOK}, {5, 5, KING}}, BLACK)
                 : SetUpReferee(false, 5, 1, {{1, 1, -KING}, {5, 5, KING}}, WHITE);
    Expect("setboard " + fen, {});
    if (searched) {
      x_.Send("sd 2");
      x_.Send("go");
      std::string line;
      while (x_.Line(line) && line.rfind("move ", 0) != 0) {
      }
      ASSERT_EQ(line.rfind("move ", 0), 0u) << x_.Seen();
      ASSERT_EQ(PlayOnReferee(ParseCoordinates(line.substr(5))), "");
    }
    Expect("force", {});
    if (!searched) {
      Expect("draw", {"offer draw"});
      continue;
    }
    Expect("draw", {});
    drawPending = true;
    drawSide = BLACK;
    drawRound = CountedOn(roundNumber, 10);
    drawMaterial[WHITE] = GameBoard[0][WHITE];
    drawMaterial[BLACK] = GameBoard[0][BLACK];
    // Moves that take nothing, so that no side changes the count.
    std::uint32_t pick = 12345;
    std::string expected;
    int plies = 0;
    for (; plies < 60 && expected.empty(); ++plies) {
      LoadRootPosition(GameBoard);
      GenerateMoves(1);
      std::vector<MoveRecord> quiet;
      for (int i = 1; i <= MoveList[1].count; ++i) {
        const MoveRecord& m = MoveList[1].move[i];
        if (GameBoard[m.ToRow][m.ToCol] == EMPTY) quiet.push_back(m);
      }
      ASSERT_FALSE(quiet.empty());
      pick = pick * 1664525u + 1013904223u;
      const MoveRecord m = quiet[(pick >> 8) % quiet.size()];
      expected = PlayOnReferee(m);
      Expect("usermove " + Coordinates(m),
             expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }
    EXPECT_EQ(expected, "1/2-1/2 {the countdown of a refused draw}");
  }
  EXPECT_EQ(x_.Quit(), 0);
}

// A GUI sends "new" and "variant" more than once before a game begins: each
// time the same board, and ZORPER's home rows drawn again only for the next
// game played.
TEST_F(XboardCase, GivesOneBoardUntilAGameIsPlayedOnIt) {
  auto setup = [this] {
    x_.Send("new");
    x_.Send("variant zorper");
    const std::vector<std::string> lines = x_.Sync();
    return lines.empty() ? std::string() : lines[0];
  };
  const std::string first = setup();
  ASSERT_EQ(first.rfind("setup (", 0), 0u);
  EXPECT_EQ(setup(), first);
  Expect("force", {});
  Expect("usermove a2a3", {});
  std::vector<std::string> boards;
  for (int game = 0; game < 4; ++game) {
    boards.push_back(setup());
    Expect("force", {});
    Expect("usermove a2a3", {});
  }
  // Four games, four draws of the home rows: not all of them the first.
  int differ = 0;
  for (const std::string& b : boards) differ += b != first;
  EXPECT_GT(differ, 0);
  EXPECT_EQ(x_.Quit(), 0);
}

}  // namespace
