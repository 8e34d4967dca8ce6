// velkris-engine as a user runs it: output formats, files and error rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/files.h"
#include "state/state.h"
#include "support/new_game.h"
#include "support/run_program.h"

namespace {

class EngineCli : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velkris-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The tool's output goes to `stdoutTo` when given; `prefix` runs it under
  // another command.
  Outcome Engine(const std::string& args, const std::string& stdoutTo = "", const std::string& prefix = "") {
    return RunProgram(prefix + "'" + VELKRIS_ENGINE + "' " + args, dir_, stdoutTo);
  }
  std::string dir_;
};

struct Piece {
  int row, col;
  int code;  // -kind White, +kind Black
};

// A saved game of ZORP on the 5 x 5 board holding only these pieces, `side` to move in round 1.
bool SaveBareBoard(const std::string& path, std::initializer_list<Piece> pieces, int side) {
  ResetShellState();
  ResetRulesState();
  UseZorpBoard(5);
  for (auto& row : GameBoard)
    for (auto& c : row) c = EMPTY;
  for (const Piece& p : pieces) {
    GameBoard[p.row][p.col] = static_cast<PieceCode>(p.code);
    ++GameBoard[0][p.code < 0 ? WHITE : BLACK];
  }
  sideToMove = side;
  firstSide = WHITE;
  moveNumber = roundNumber = 1;
  return TransferSavedGameFile(Transfer::kSave, path.c_str());
}

long Nodes(const std::string& out) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("nodes: (\\d+)\\n$"))) return -1;
  return std::stol(m[1]);
}

}  // namespace

TEST_F(EngineCli, PerftPrintsEveryRootMoveThenTheTotal) {
  Outcome r = Engine("perft 2 --start zorp --rows 5");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::regex line("(\\d),(\\d)->(\\d),(\\d)(=\\d+)?: (\\d+)");
  std::istringstream in(r.out);
  std::string l;
  int moves = 0;
  long sum = 0;
  while (std::getline(in, l)) {
    if (l.rfind("nodes: ", 0) == 0) break;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    sum += std::stol(m[6]);
    ++moves;
  }
  EXPECT_EQ(moves, 6);
  EXPECT_EQ(sum, 36);
  EXPECT_EQ(Nodes(r.out), 36);
}

TEST_F(EngineCli, StartFileReadsBackToTheSamePerft) {
  for (const char* rows : {"5", "6"}) {
    const std::string file = dir_ + "/start" + rows + ".tmp";
    Outcome w = Engine(std::string("start zorp --rows ") + rows + " -o '" + file + "'");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out, "");
    Outcome a = Engine(std::string("perft 3 --start zorp --rows ") + rows);
    Outcome b = Engine("perft 3 --position '" + file + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(Nodes(b.out), rows[0] == '5' ? 287 : 315);
  }
}

TEST_F(EngineCli, PromotingMovesCarryTheirKind) {
  // White pawn one step from promotion on an otherwise bare 5 x 5 board.
  const std::string file = dir_ + "/promo.tmp";
  ASSERT_TRUE(SaveBareBoard(file, {{1, 1, -KING}, {4, 3, -PAWN}, {5, 5, KING}}, WHITE));
  Outcome r = Engine("perft 1 --position '" + file + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int kind : {ROOK, BISHOP, QUEEN, KNIGHT})
    EXPECT_NE(r.out.find("4,3->5,3=" + std::to_string(kind) + ": 1"), std::string::npos) << r.out;
}

TEST_F(EngineCli, BadArgumentsAndFilesGiveOneLineAndStatusTwo) {
  std::ofstream(dir_ + "/garbage.tmp") << "this is not a saved game\r\n";
  std::ofstream(dir_ + "/rows9.tmp") << " 0 \r\n 0 \r\n 0 \r\n 9  5 \r\n";
  const std::string cases[] = {
      "",
      "frobnicate",
      "perft",
      "perft 0 --start zorp --rows 5",
      "perft 11 --start zorp --rows 5",
      "perft x --start zorp --rows 5",
      "perft 2 --start zorp --rows 7",
      "perft 2 --start chess --rows 5",
      "perft 2 --start zorper --rows 5 --castling king",
      "perft 2 --position '" + dir_ + "/missing.tmp'",
      "perft 2 --position '" + dir_ + "/garbage.tmp'",
      "perft 2 --position '" + dir_ + "/rows9.tmp'",
      "start zorp --rows 5",
      "start zorp --rows 5 -o '" + dir_ + "/no/such/dir/x.tmp'",
      // A number is digits alone, as VELKRIS_THREADS is for the game.
      "perft +2 --start zorp --rows 5",
      "perft ' 2' --start zorp --rows 5",
      "perft '2 ' --start zorp --rows 5",
      "perft 2 --start zorp --rows ' 5'",
      "perft 1 --start zorper --rows 5 --seed +3",
      "perft 1 --start zorper --rows 5 --seed ' 3'",
      "bench --threads +2",
  };
  for (const std::string& args : cases) {
    Outcome r = Engine(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
  // What the tool echoes of its arguments reaches the terminal as text only.
  Outcome r = Engine("perft \"$(printf '2\\033[2J')\" --start zorp --rows 5");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "velkris-engine perft: DEPTH must be a whole number from 1 to 10, not \"2?[2J\"\n");
}

// -o writes a regular file or a new name, nothing else: a device node, a
// FIFO, a folder or a symbolic link stays exactly as it was. "-o -" is the
// saved game on standard output.
TEST_F(EngineCli, StartWritesOnlyARegularFileOrANewNameAndDashIsStandardOutput) {
  const std::string fifo = dir_ + "/fifo", link = dir_ + "/link", target = dir_ + "/target";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(target) << "kept";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::vector<std::string> refused = {fifo, link, dir_};
  // A device node of the test's own (never one of the system's: a tool that
  // replaced it would break the machine), where the test may make one.
  const std::string device = dir_ + "/device";
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  if (haveDevice) refused.push_back(device);
  for (const std::string& name : refused) {
    Outcome r = Engine("start zorp --rows 5 -o '" + name + "'");
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "velkris-engine start: cannot write \"" + name + "\": not a regular file\n");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(target), "kept");
  if (haveDevice) {
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }

  const std::string fresh = dir_ + "/fresh.tmp";
  ASSERT_EQ(Engine("start zorp --rows 6 -o '" + fresh + "'").status, 0);
  ASSERT_EQ(Engine("start zorp --rows 6 -o '" + target + "'").status, 0);  // a regular file is replaced
  Outcome dash = Engine("start zorp --rows 6 -o -");
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, Slurp(fresh));
  EXPECT_EQ(Slurp(target), Slurp(fresh));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/-"));
  // Standard output on a full device is a write error like any other.
  Outcome full = Engine("start zorp --rows 6 -o -", "/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "velkris-engine start: cannot write standard output: No space left on device\n");
}

// The tool reads positions the way the game reads VELKRIS.TMP: a FIFO is
// refused at once instead of waiting for a writer for ever.
TEST_F(EngineCli, APositionThatIsNotARegularFileIsRefusedAtOnce) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* sub : {"analyse --level 1 --position", "perft 1 --position"}) {
    // A tool that waited would be ended by the time limit, with status 124.
    Outcome r = Engine(std::string(sub) + " '" + fifo + "' </dev/null", "", "timeout 20 ");
    EXPECT_EQ(r.status, 2) << sub;
    EXPECT_EQ(r.out, "") << sub;
    EXPECT_NE(r.err.find("cannot read \"" + fifo + "\": not a regular file"), std::string::npos) << r.err;
  }
}

// One validation: every file the game would resume the tool takes, and every
// file it would not the tool refuses; what the game corrects on loading (a
// side, negative or enormous clocks) the tool corrects alike.
TEST_F(EngineCli, TheGameAndTheToolJudgeSavedGamesAlike) {
  const std::string start = dir_ + "/start.tmp";
  ASSERT_EQ(Engine("start zorp --rows 5 -o '" + start + "'").status, 0);
  const std::string text = Slurp(start);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  struct Case {
    std::size_t line;
    const char* text;
    bool resumed;
    const char* says = "";  // the tool's reason for a position the rules cannot reach
  } cases[] = {
      {2, " 32767  32767  0  0  0 ", true},
      {2, " 32768  1  0  0  0 ", false},
      {0, " 1e308  0  0 ", true},
      {0, "-5 -1e308  1e300 ", true},
      {1, " 7  9 ", true},
      {3, " 5  6 ", false},
      {22, "-1  2  12  10  99 ", false},
      {22, " 0  0  0  0  0 ", true},
      // Positions no game reaches: no king, two kings, a king or a pawn to
      // promote to (the game would ask for a kind "K" and make a second king).
      {5, " 0 -5 -3 -6 -6 -4 ", false, "White has no king"},
      {9, " 0  5  3  2  2  4 ", false, "Black has more than one king"},
      {10, " 3  5  2  6  4 ", false, "promotion kind 2 is a king, which no pawn may become"},
      {10, " 3  2  2  2  2 ", false, "promotion kind 1 is a king, which no pawn may become"},
      {10, " 3  5  3  1  4 ", false, "promotion kind 3 is a pawn, which no pawn may become"},
      {10, " 3  4  3  6  5 ", true},  // the kinds in another order
  };
  for (const Case& c : cases) {
    std::vector<std::string> edited = lines;
    edited[c.line] = c.text;
    std::string file;
    for (const std::string& l : edited) file += l + "\r\n";
    const std::string path = dir_ + "/case.tmp";
    std::ofstream(path, std::ios::binary) << file;
    ResetShellState();
    ResetRulesState();
    const bool game = TransferSavedGameFile(Transfer::kLoad, path.c_str());
    EXPECT_EQ(game, c.resumed) << c.text;
    Outcome tool = Engine("analyse --level 1 --position '" + path + "'");
    EXPECT_EQ(tool.status, c.resumed ? 0 : 2) << c.text << ": " << tool.err;
    if (*c.says != 0) {
      EXPECT_EQ(tool.err, "velkris-engine analyse: \"" + path +
                              "\" is not a position the rules can reach: " + c.says + "\n")
          << c.text;
    }
  }
}

TEST_F(EngineCli, HelpListsTheSubcommands) {
  Outcome r = Engine("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* sub : {"perft", "start", "analyse", "replay", "bench"})
    EXPECT_NE(r.out.find(sub), std::string::npos) << sub;
}

namespace {

// Two finished games as the game records them: a knight's raid, then a game
// resigned at once.
const char* const kRecord =
    "DATE 2026-12-21 12:00:05\r\nVARIANT ZORP\r\nBOARD 5 X 5\r\nCASTLING NO\r\nEN PASSANT NO\r\n"
    "PLAYERS WHITE KBD BLACK KBD\r\nLEVEL 1\r\nSTART RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\n"
    "OFFICERS RBQN\r\n1. 1,5->3,4 4,1->3,1\r\n2. 3,4->5,3\r\n"
    "RESULT WHITE WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: 5 SEC)\r\n\r\n"
    "DATE 2026-12-21 12:01:00\r\nVARIANT ZORP\r\nBOARD 5 X 5\r\nCASTLING NO\r\nEN PASSANT NO\r\n"
    "PLAYERS WHITE KBD BLACK CMP\r\nLEVEL 1\r\nSTART RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\n"
    "OFFICERS RBQN\r\nRESULT BLACK WINS GAME NUMBER 2 IN 1 ROUND (TIME: 2 SEC)\r\n\r\n";

}  // namespace

TEST_F(EngineCli, ReplayChecksAGameOfTheRecordAndWritesAnyOfItsPositions) {
  const std::string rec = dir_ + "/VELKRIS.REC";
  std::ofstream(rec, std::ios::binary) << kRecord;
  Outcome last = Engine("replay '" + rec + "'");
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out,
            "game: 2\nplies: 0\nposition: RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\n"
            "result: BLACK WINS GAME NUMBER 2 IN 1 ROUND (TIME: 2 SEC)\n");
  Outcome first = Engine("replay '" + rec + "' --game 1");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "game: 1\nplies: 3\nposition: RBKQ1/PPPPP/p4/1pppp/rbNqn BLACK ROUND 2 MOVE 4\n"
            "result: WHITE WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: 5 SEC)\n");
  Outcome one = Engine("replay '" + rec + "' --game 1 --ply 1");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("position: RBKQ1/PPPPP/3N1/ppppp/rbkqn BLACK ROUND 1 MOVE 2\n"), std::string::npos);

  // Ply 0 is the game's start, saved exactly as start saves a new game.
  Outcome w = Engine("replay '" + rec + "' --game 1 --ply 0 -o '" + dir_ + "/ply0.tmp'");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.out, "");
  ASSERT_EQ(Engine("start zorp --rows 5 -o '" + dir_ + "/start.tmp'").status, 0);
  EXPECT_EQ(Slurp(dir_ + "/ply0.tmp"), Slurp(dir_ + "/start.tmp"));
  // Any other ply gives a saved game the engine reads: Black to move, one reply.
  ASSERT_EQ(Engine("replay '" + rec + "' --game 1 --ply 1 -o '" + dir_ + "/ply1.tmp'").status, 0);
  Outcome p = Engine("perft 1 --position '" + dir_ + "/ply1.tmp'");
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("4,3->3,4: 1\n"), std::string::npos) << p.out;  // the pawn takes the knight
}

// replay reads and writes as start and the game do: a FIFO as the record is
// refused at once, -o leaves what is not a regular file alone before the
// record is read, and "-o -" is the saved game on standard output.
TEST_F(EngineCli, ReplayReadsAndWritesOnlyRegularFiles) {
  const std::string rec = dir_ + "/VELKRIS.REC", fifo = dir_ + "/fifo";
  std::ofstream(rec, std::ios::binary) << kRecord;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Outcome fromFifo = Engine("replay '" + fifo + "' </dev/null", "", "timeout 20 ");
  EXPECT_EQ(fromFifo.status, 2);
  EXPECT_EQ(fromFifo.err, "velkris-engine replay: cannot read \"" + fifo + "\": not a regular file\n");
  Outcome toFifo = Engine("replay '" + fifo + "' -o '" + fifo + "'", "", "timeout 20 ");
  EXPECT_EQ(toFifo.status, 2);
  EXPECT_EQ(toFifo.err, "velkris-engine replay: cannot write \"" + fifo + "\": not a regular file\n");
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  ASSERT_EQ(Engine("replay '" + rec + "' --game 1 --ply 1 -o '" + dir_ + "/ply1.tmp'").status, 0);
  Outcome dash = Engine("replay '" + rec + "' --game 1 --ply 1 -o -");
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, Slurp(dir_ + "/ply1.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/-"));
  Outcome full = Engine("replay '" + rec + "' -o -", "/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "velkris-engine replay: cannot write standard output: No space left on device\n");
}

TEST_F(EngineCli, ReplayRefusesADamagedRecordOrAnIllegalMoveWithOneLine) {
  std::string text = kRecord;
  std::ofstream(dir_ + "/good.rec", std::ios::binary) << text;
  std::ofstream(dir_ + "/garbage.rec", std::ios::binary) << "not a record\r\n";
  std::string illegal = text;
  illegal.replace(illegal.find("4,1->3,1"), 8, "4,1->2,1");
  std::ofstream(dir_ + "/illegal.rec", std::ios::binary) << illegal;
  std::string cut = text.substr(0, text.find("RESULT WHITE"));
  std::ofstream(dir_ + "/cut.rec", std::ios::binary) << cut;
  std::ofstream(dir_ + "/one.rec", std::ios::binary) << text.substr(0, text.find("DATE", 1));
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"replay", "missing RECORD"},
      {"replay '" + dir_ + "/missing.rec'", "cannot read"},
      {"replay '" + dir_ + "/garbage.rec'", "game 1 is damaged: line 1: expected DATE"},
      {"replay '" + dir_ + "/cut.rec'", "game 1 is damaged: "},
      {"replay '" + dir_ + "/illegal.rec' --game 1",
       "game 1, ply 2 (round 1, Black): 4,1->2,1 is not a legal move"},
      {"replay '" + dir_ + "/illegal.rec' --game 1 --ply 1 -o '" + dir_ + "/x.tmp'", "is not a legal move"},
      {"replay '" + dir_ + "/good.rec' --game 3", "holds 2 games, not 3"},
      {"replay '" + dir_ + "/one.rec' --game 2", "holds 1 game, not 2"},
      {"replay '" + dir_ + "/good.rec' --game 0", "--game must be"},
      {"replay '" + dir_ + "/good.rec' --game 1 --ply 4", "game 1 has 3 plies, not 4"},
      {"replay '" + dir_ + "/good.rec' --colour", "unexpected argument"},
      {"replay '" + dir_ + "/good.rec' -o '" + dir_ + "/no/such/dir/x.tmp'", "cannot write"},
  };
  for (const Case& k : cases) {
    Outcome r = Engine(k.args);
    EXPECT_EQ(r.status, 2) << k.args;
    EXPECT_EQ(r.out, "") << k.args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << k.args << ": " << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << k.args << ": " << r.err;
  }
  EXPECT_FALSE(std::ifstream(dir_ + "/x.tmp").good());  // nothing written for an illegal record
}

TEST_F(EngineCli, MasterAnalysisPrintsMoveScoreDepthNodesAndLine) {
  const std::string file = dir_ + "/start.tmp";
  ASSERT_EQ(Engine("start zorp --rows 5 --seed 1 -o '" + file + "'").status, 0);
  const Outcome a = Engine("analyse --position '" + file + "' --master --depth 7 --threads 1");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "");
  const std::string move = "\\d,\\d->\\d,\\d(=\\d+)?";
  const std::regex shape("move: (" + move + ")\\nscore: -?\\d+\\ndepth: 7\\nnodes: \\d+\\npv: (" + move +
                         ")( " + move + ")*\\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(a.out, m, shape)) << a.out;
  // The line starts with the move, and the move is one of the game's.
  EXPECT_EQ(m[1].str(), m[3].str()) << a.out;
  const Outcome perft = Engine("perft 1 --position '" + file + "'");
  EXPECT_NE(perft.out.find(m[1].str() + ": 1"), std::string::npos) << a.out;
  // On one thread, to a depth or a number of positions, the same answer every time.
  EXPECT_EQ(Engine("analyse --position '" + file + "' --master --depth 7 --threads 1").out, a.out);
  const std::string byNodes = "analyse --position '" + file + "' --master --nodes 30000 --threads 1";
  const Outcome n = Engine(byNodes);
  ASSERT_EQ(n.status, 0) << n.err;
  EXPECT_GE(Nodes(n.out.substr(0, n.out.find("\npv:") + 1)), 30000) << n.out;
  EXPECT_EQ(Engine(byNodes).out, n.out);

  // Thinking for a time: at least one depth, a move all the same.
  const Outcome t = Engine("analyse --position '" + file + "' --master --time 0.2");
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_TRUE(
      std::regex_search(t.out, std::regex("^move: " + move + "\\nscore: -?\\d+\\ndepth: [1-9]\\d*\\n")))
      << t.out;
}

TEST_F(EngineCli, MasterAnalysisSaysMateAndLost) {
  // White's pawn promotes and mates at once; Black then has no move.
  const std::string mate = dir_ + "/mate.tmp";
  ASSERT_TRUE(SaveBareBoard(mate, {{5, 1, KING}, {4, 3, -PAWN}, {3, 1, -KING}}, WHITE));
  const Outcome won = Engine("analyse --position '" + mate + "' --master --depth 4");
  ASSERT_EQ(won.status, 0) << won.err;
  EXPECT_NE(won.out.find("move: 4,3->5,3="), std::string::npos) << won.out;
  EXPECT_NE(won.out.find("score: mate 1\n"), std::string::npos) << won.out;

  const std::string lost = dir_ + "/lost.tmp";
  ASSERT_TRUE(SaveBareBoard(lost, {{5, 1, KING}, {5, 3, -QUEEN}, {3, 1, -KING}}, BLACK));
  const Outcome none = Engine("analyse --position '" + lost + "' --master --depth 4");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out.substr(0, none.out.find("depth")), "move: none\nscore: lost\n");
}

TEST_F(EngineCli, MasterAnalysisRefusesMixedOrBadLimits) {
  const std::string file = dir_ + "/start.tmp";
  ASSERT_EQ(Engine("start zorp --rows 5 --seed 1 -o '" + file + "'").status, 0);
  const std::string p = "analyse --position '" + file + "' ";
  for (const std::string& args :
       {p + "--master --time 1 --depth 3", p + "--master --nodes 9 --depth 3", p + "--master --level 3",
        p + "--master --seed 2", p + "--depth 3", p + "--nodes 300", p + "--master --nodes 0",
        p + "--level 3 --time 1", p + "--master --time 0", p + "--master --time x", p + "--master --depth 65",
        p + "--master --time", p + "--master --time ' 1'", p + "--master --time +1",
        p + "--master --time 1e0"}) {
    const Outcome r = Engine(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

TEST_F(EngineCli, MasterBenchSearchesEveryBenchPositionAndSignsItsNodes) {
  const Outcome a = Engine("bench --master 6");
  ASSERT_EQ(a.status, 0) << a.err;
  std::istringstream in(a.out);
  std::string l;
  int searches = 0;
  long sum = 0;
  const std::regex line("master depth +(\\d+) \\S+ +(\\d+) nodes .*");
  while (std::getline(in, l)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    ++searches;
    EXPECT_LE(std::stoi(m[1]), 6) << l;
    sum += std::stol(m[2]);
  }
  EXPECT_EQ(searches, 6) << a.out;
  std::smatch total;
  ASSERT_TRUE(std::regex_search(a.out, total, std::regex("\nmaster nodes: (\\d+)\n$"))) << a.out;
  EXPECT_EQ(std::stol(total[1]), sum);
  // Nodes are answers, not speed: the same again.
  const std::string again = Engine("bench --master 6").out;
  EXPECT_EQ(again.substr(again.rfind("master nodes")), a.out.substr(a.out.rfind("master nodes")));
  EXPECT_EQ(Engine("bench --master 0").status, 2);
}

// Output lost on a full device is no success, whichever command wrote it:
// one line on stderr and status 2, as for any file that cannot be written.
TEST_F(EngineCli, EveryCommandChecksItsStandardOutput) {
  const std::string start = dir_ + "/start.tmp", rec = dir_ + "/games.rec";
  ASSERT_EQ(Engine("start zorp --rows 5 -o '" + start + "'").status, 0);
  std::ofstream(rec, std::ios::binary) << kRecord;
  ::mkdir((dir_ + "/positions").c_str(), 0700);
  const std::string session = dir_ + "/session.txt";
  std::ofstream(session) << "xboard\nprotover 2\nquit\n";
  struct Case {
    std::string args;
    std::string who;
  } cases[] = {
      {"--help", "velkris-engine"},
      {"perft 2 --start zorp --rows 5", "velkris-engine perft"},
      {"perft 1 --position '" + start + "'", "velkris-engine perft"},
      {"analyse --level 2 --position '" + start + "'", "velkris-engine analyse"},
      {"analyse --master --depth 2 --position '" + start + "'", "velkris-engine analyse"},
      {"xboard --seed 1 < '" + session + "'", "velkris-engine xboard"},
      {"replay '" + rec + "'", "velkris-engine replay"},
      {"replay '" + rec + "' --game 1 -o -", "velkris-engine replay"},
      {"start zorper --rows 6 --seed 3 -o -", "velkris-engine start"},
      {"bench --write-positions '" + dir_ + "/positions'", "velkris-engine bench"},
  };
  for (const Case& c : cases) {
    Outcome good = Engine(c.args);
    EXPECT_EQ(good.status, 0) << c.args << ": " << good.err;
    EXPECT_NE(good.out, "") << c.args;
    Outcome full = Engine(c.args, "/dev/full");
    EXPECT_EQ(full.status, 2) << c.args;
    EXPECT_EQ(full.err, c.who + ": cannot write standard output: No space left on device\n") << c.args;
  }
}

// A record holds every move of a game, and replay takes them all; a block of
// an older version, which kept 2000 moves and said where it stopped, is
// replayed to that move with a line saying so, since the position shown is
// not the game's last.
TEST_F(EngineCli, ReplayTakesEveryMoveAndSaysWhereAnOldRecordWasCut) {
  std::string longGame =
      "DATE 2026-12-21 12:00:05\r\nVARIANT ZORP\r\nBOARD 5 X 5\r\nCASTLING NO\r\nEN PASSANT NO\r\n"
      "PLAYERS WHITE KBD BLACK KBD\r\nLEVEL 1\r\nSTART 2K1N/5/5/5/2k1n WHITE ROUND 1 MOVE 1\r\n"
      "OFFICERS RBQN\r\n";
  for (int round = 1; round <= 1250; ++round)
    longGame +=
        std::to_string(round) + (round % 2 == 1 ? ". 1,5->2,3 5,5->4,3\r\n" : ". 2,3->1,5 4,3->5,5\r\n");
  longGame += "RESULT DRAW IN GAME NUMBER 1 IN 1250 ROUNDS (TIME: 99 SEC)\r\n\r\n";
  std::string old = kRecord;
  old.insert(old.find("RESULT WHITE"), "CUT AFTER MOVE 3\r\n");
  struct Case {
    std::string record;
    std::string out;
  } cases[] = {
      {longGame,
       "game: 1\nplies: 2500\nposition: 2K1N/5/5/5/2k1n WHITE ROUND 1251 MOVE 2501\n"
       "result: DRAW IN GAME NUMBER 1 IN 1250 ROUNDS (TIME: 99 SEC)\n"},
      {old.substr(0, old.find("DATE", 1)),
       "game: 1\nplies: 3\ncut after move 3\nposition: RBKQ1/PPPPP/p4/1pppp/rbNqn BLACK ROUND 2 MOVE 4\n"
       "result: WHITE WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: 5 SEC)\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ + "/case.rec", std::ios::binary) << c.record;
    Outcome r = Engine("replay '" + dir_ + "/case.rec'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}
