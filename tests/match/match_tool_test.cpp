// velkris-match as it is run: short matches whose every game velkris-engine
// replays from the record to the same end, and what it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

bool HaveFairyStockfish() { return access("/usr/games/fairy-stockfish", X_OK) == 0; }

class MatchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velkris-match-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  Outcome Run(const std::string& program, const std::string& args) {
    return RunProgram("cd '" + dir_ + "' && '" + program + "' " + args, dir_);
  }
  Outcome Match(const std::string& args) { return Run(VELKRIS_MATCH, args); }

  // Every game line's plies and result, then each game replayed from the
  // record: the same plies, the same result line as the record's block.
  void CheckEveryGameReplays(const Outcome& match, int games, const std::string& record) {
    const std::regex gameLine(R"(^game (\d+) of (\d+): .*, (\d+) plies, \d+ s$)");
    std::vector<int> plies(static_cast<std::size_t>(games) + 1, -1);
    std::istringstream lines(match.out);
    int seen = 0;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_match(line, m, gameLine)) continue;
      EXPECT_EQ(std::stoi(m[2]), games) << line;
      const int n = std::stoi(m[1]);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, games);
      EXPECT_EQ(plies[static_cast<std::size_t>(n)], -1) << "game " << n << " twice";
      plies[static_cast<std::size_t>(n)] = std::stoi(m[3]);
      ++seen;
    }
    ASSERT_EQ(seen, games) << match.out;
    const std::string text = Slurp(dir_ + "/" + record);
    for (int n = 1; n <= games; ++n) {
      SCOPED_TRACE("game " + std::to_string(n));
      const Outcome r = Run(VELKRIS_ENGINE, "replay " + record + " --game " + std::to_string(n));
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("plies: " + std::to_string(plies[static_cast<std::size_t>(n)]) + "\n"),
                std::string::npos)
          << r.out;
      // The record's games are in the match's order: game n's result names it.
      const std::size_t at = r.out.find("result: ");
      ASSERT_NE(at, std::string::npos) << r.out;
      const std::string result = r.out.substr(at + 8, r.out.find('\n', at) - at - 8);
      EXPECT_NE(result.find("GAME NUMBER " + std::to_string(n) + " IN"), std::string::npos) << result;
      EXPECT_NE(text.find("RESULT " + result + "\r\n"), std::string::npos) << result;
    }
    EXPECT_EQ(Run(VELKRIS_ENGINE, "replay " + record + " --game " + std::to_string(games + 1)).status, 2)
        << "more games in the record than the match played";
  }

  std::string dir_;
};

TEST_F(MatchTool, ShortMatchesOfExactLevelsReplay) {
  const struct {
    const char* args;
    int games;
  } cases[] = {
      {"--rows 5 --games 4 --jobs 2 --max-rounds 60 1 2", 4},
      {"--variant zorper --rows 6 --games 2 --jobs 2 --max-rounds 40 2 1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::remove((dir_ + "/m.rec").c_str());
    const Outcome m = Match(std::string(c.args) + " --record m.rec");
    ASSERT_EQ(m.status, 0) << m.out << m.err;
    EXPECT_NE(m.out.find(" of " + std::to_string(c.games) + ": +"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("record: m.rec, " + std::to_string(c.games) + " games"), std::string::npos) << m.out;
    CheckEveryGameReplays(m, c.games, "m.rec");
  }
}

TEST_F(MatchTool, AGameAgainstFairyStockfishReplays) {
  if (!HaveFairyStockfish()) GTEST_SKIP() << "fairy-stockfish is not installed";
  const Outcome m = Match("--rows 5 --games 1 --movetime 10 --max-rounds 60 fsf 2 --record f.rec");
  ASSERT_EQ(m.status, 0) << m.out << m.err;
  EXPECT_NE(m.out.find("game 1 of 1: fsf 10 ms (white) - level 2 (black)"), std::string::npos) << m.out;
  CheckEveryGameReplays(m, 1, "f.rec");
}

TEST_F(MatchTool, GamesOfTheMasterSearchReplay) {
  const struct {
    const char* args;
    const char* names;
  } cases[] = {
      {"--rows 5 --games 2 --jobs 2 --max-rounds 60 master:d4 2", "master depth 4 (white) - level 2 (black)"},
      {"--variant zorper --rows 6 --games 2 --jobs 2 --movetime 20 --max-rounds 40 3 master",
       "level 3 (white) - master 20 ms (black)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::remove((dir_ + "/m.rec").c_str());
    const Outcome m = Match(std::string(c.args) + " --record m.rec");
    ASSERT_EQ(m.status, 0) << m.out << m.err;
    EXPECT_NE(m.out.find(c.names), std::string::npos) << m.out;
    CheckEveryGameReplays(m, 2, "m.rec");
  }
}

TEST_F(MatchTool, ListsItsGamesWithoutPlaying) {
  const Outcome m = Match("--rows 6 --games 3 --seed 5 3 5 --list");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_NE(m.out.find("game 1: level 3 (white) - level 5 (black), opening 1: "), std::string::npos) << m.out;
  EXPECT_NE(m.out.find("game 2: level 5 (white) - level 3 (black), opening 1: "), std::string::npos) << m.out;
  EXPECT_NE(m.out.find("game 3: level 3 (white) - level 5 (black), opening 2: "), std::string::npos) << m.out;
  EXPECT_NE(m.out.find(", seed 7\n"), std::string::npos) << m.out;
  EXPECT_EQ(access((dir_ + "/velkris-match.rec").c_str(), F_OK), -1) << "a record was written";
}

TEST_F(MatchTool, RefusesWhatItCannotPlay) {
  std::ofstream(dir_ + "/old.rec") << "a record of before\n";
  std::ofstream(dir_ + "/bad.txt") << "2,3->3,3\n2,3->4,3\n";
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"1 2 --record old.rec", "exists already"},
      {"1", "two players"},
      {"1 10", "no player"},
      {"1 fsf:0", "fsf:MS"},
      {"1 master:d65", "master:dN"},
      {"master:x 1", "master:MS"},
      {"masters 1", "no player"},
      {"--variant zorper 1 fsf", "cannot play zorper"},
      {"--fsf /nonexistent/engine 1 fsf", "cannot run"},
      {"--rows 7 1 2", "--rows"},
      {"--openings bad.txt 1 2", "bad.txt, opening 2 (2,3->4,3)"},
      {"--openings missing.txt 1 2", "cannot read"},
      {"--jobs 0 1 2", "--jobs"},
      {"--frobnicate 1 2", "unknown option"},
  };
  for (const auto& c : cases) {
    const Outcome m = Match(c.args);
    EXPECT_EQ(m.status, 2) << c.args;
    EXPECT_NE(m.err.find(c.says), std::string::npos) << c.args << ": " << m.err;
    EXPECT_EQ(m.out, "") << c.args;
  }
  EXPECT_EQ(Slurp(dir_ + "/old.rec"), "a record of before\n");
}

TEST_F(MatchTool, AnEngineThatWillNotPlayLeavesTheGameUnplayed) {
  // A program that is no UCI engine: the game is not played, nor counted.
  const Outcome m = Match("--games 1 --fsf /bin/true fsf 1 --record t.rec");
  EXPECT_EQ(m.status, 1) << m.out << m.err;
  EXPECT_NE(m.out.find("game 1 of 1: fsf 1000 ms (white) - level 1 (black), opening 1: not played: "
                       "/bin/true does not speak UCI"),
            std::string::npos)
      << m.out;
  EXPECT_NE(m.out.find("0 of 1 games"), std::string::npos) << m.out;
  EXPECT_NE(m.out.find("record: t.rec, 0 games"), std::string::npos) << m.out;
}

}  // namespace
