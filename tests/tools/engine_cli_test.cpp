// velkris-engine as a user runs it: output formats, files and error rules.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/files.h"
#include "state/state.h"
#include "support/new_game.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class EngineCli : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velkris-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  Outcome Engine(const std::string& args) {
    const std::string out = dir_ + "/out", err = dir_ + "/err";
    const std::string cmd =
        std::string("'") + VELKRIS_ENGINE + "' " + args + " >'" + out + "' 2>'" + err + "'";
    Outcome r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  std::string dir_;
};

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
  ResetShellState();
  ResetRulesState();
  UseZorpBoard(5);
  for (auto& row : GameBoard)
    for (auto& c : row) c = EMPTY;
  GameBoard[1][1] = static_cast<PieceCode>(-KING);
  GameBoard[4][3] = static_cast<PieceCode>(-PAWN);
  GameBoard[5][5] = static_cast<PieceCode>(KING);
  GameBoard[0][1] = 2;
  GameBoard[0][2] = 1;
  sideToMove = firstSide = WHITE;
  moveNumber = roundNumber = 1;
  const std::string file = dir_ + "/promo.tmp";
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, file.c_str()));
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
  };
  for (const std::string& args : cases) {
    Outcome r = Engine(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

TEST_F(EngineCli, HelpListsTheSubcommands) {
  Outcome r = Engine("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* sub : {"perft", "start", "analyse", "bench"})
    EXPECT_NE(r.out.find(sub), std::string::npos) << sub;
}
