// The engine tool's analyse and bench subcommands, run as the user runs them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai_fixture.h"
#include "shell/files.h"

namespace {

// The tool is built beside the test binaries: build/tools/velkris-engine.
std::string EnginePath() {
  // With an error code a failed read returns an empty path and does not throw; the result is then
  // the relative tools/velkris-engine, which SetUp checks for.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "tools" / "velkris-engine").string();
}

struct EngineRun {
  int status;
  std::string out;
};

// The shell splits the arguments at spaces. Error output is dropped, so out holds standard output
// alone; status stays -1 when the tool cannot be started or does not exit normally.
EngineRun RunEngine(const std::string& arguments) {
  const std::string command = EnginePath() + " " + arguments + " 2>/dev/null";
  EngineRun r{-1, {}};
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Closes the pipe and waits for the tool, so the output has to be read to its end first.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

class EngineToolTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(EnginePath())) << "build the velkris-engine target: " << EnginePath();
    // The process number keeps test processes that run at the same time from sharing a file.
    path = (std::filesystem::temp_directory_path() / ("velkris-analyse-" + std::to_string(getpid()) + ".tmp"))
               .string();
  }
  void TearDown() override {
    // Removing a file that was never saved is no error, so tests without Save can end here too.
    std::filesystem::remove(path);
    AiTest::TearDown();
  }

  // Writes the current game state, so the board and sideToMove must be set before the call. A
  // failed assertion here leaves only this helper, and the test goes on.
  void Save() {
    moveNumber = 1;
    roundNumber = 1;
    ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, path.c_str()));
  }

  std::string path;
};

TEST_F(EngineToolTest, AnalyseGivesTheSearchOfTheSavedPosition) {
  struct Case {
    int rows;
    int toMove;
    int searchLevel;
  };
  for (const Case& c : {Case{5, WHITE, 1}, Case{5, BLACK, 3}, Case{6, WHITE, 2}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, level " << c.searchLevel);
    UseBoard(c.rows);
    StartPosition();
    sideToMove = c.toMove;
    Save();
    level = c.searchLevel;
    LoadGamePosition(GameBoard);
    SearchBestMove();
    ASSERT_EQ(bestLine[1].MoveStatus, 1);

    const EngineRun r = RunEngine("analyse --position " + path + " --level " + std::to_string(c.searchLevel));
    EXPECT_EQ(r.status, 0);
    // The generator is seeded otherwise there, but no draw decides the move.
    const MoveRecord& m = bestLine[1];
    EXPECT_EQ(r.out, "move: " + std::to_string(m.FromRow) + "," + std::to_string(m.FromCol) + "->" +
                         std::to_string(m.ToRow) + "," + std::to_string(m.ToCol) +
                         "\nscore: " + std::to_string(bestScore[1]) +
                         "\nevals: " + std::to_string(static_cast<long>(evalCount)) + "\n");
  }
}

// The position where later root moves tie with the best as a bound; at level
// 9 only the queen's capture is worth the score.
TEST_F(EngineToolTest, AnalyseAtLevelNinePlaysTheMoveWorthTheScore) {
  SetRefutedTiesPosition();
  Save();
  const EngineRun r = RunEngine("analyse --position " + path + " --level 9 --seed 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find("evals: ")), "move: 5,4->4,3\nscore: 129\n");
}

TEST_F(EngineToolTest, AnalyseOfASideWithoutAMove) {
  // The queen on (3, 2) covers (1, 2), (2, 1) and (2, 2), the king's only neighbours, but not the
  // king itself: White has no move and is not in check.
  SetBoard({{1, 1, White(KING)}, {3, 2, Black(QUEEN)}, {5, 5, Black(KING)}}, WHITE);
  Save();
  const EngineRun r = RunEngine("analyse --position " + path + " --level 4");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "move: none\nscore: -32767\nevals: 0\n");
}

TEST_F(EngineToolTest, AnalyseRejectsBadArguments) {
  StartPosition();
  // The saved file is valid, so the arguments alone cause each rejection.
  Save();
  for (const std::string& arguments :
       {"analyse --position " + path, "analyse --position " + path + " --level 0",
        "analyse --position " + path + " --level 10", std::string("analyse --level 2"),
        std::string("analyse --position /nonexistent/velkris.tmp --level 2"),
        "analyse --position " + path + " --level 2 extra"}) {
    SCOPED_TRACE(arguments);
    const EngineRun r = RunEngine(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
  }
}

// Every answer of the engine (perft leaves and searched evaluations) adds up to
// this signature. A change that alters it must say so and why.
TEST_F(EngineToolTest, BenchSignature) {
  const EngineRun r = RunEngine("bench");
  EXPECT_EQ(r.status, 0);
  const std::size_t last = r.out.rfind("bench: ");
  ASSERT_NE(last, std::string::npos) << r.out;
  // The text is taken from the last "bench: " to the end, so earlier output may vary but nothing
  // may follow the total.
  EXPECT_EQ(r.out.substr(last), "bench: 4696205\n");
}

}  // namespace
