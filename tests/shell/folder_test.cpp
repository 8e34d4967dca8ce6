// VELKRIS_DIR: the folder of the three files, the record and the record so
// far of a saved game; without it, the folder the game starts in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/files.h"
#include "shell/questions.h"
#include "shell/record.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class FolderTest : public ShellRun {
 protected:
  void TearDown() override {
    unsetenv("VELKRIS_DIR");
    ShellRun::TearDown();
  }
};

TEST_F(FolderTest, TheVariableNamesAFolderThatExistsAndCanBeWritten) {
  std::filesystem::create_directory("games");
  WriteFile("plain", "not a folder\n");
  std::filesystem::create_directory("locked");
  ::chmod("locked", 0500);
  struct Case {
    const char* value;  // nullptr: unset
    bool ok;
    std::string folder;   // when ok
    std::string problem;  // when not
  };
  std::vector<Case> cases = {
      {nullptr, true, "", ""},
      {"", true, "", ""},
      {"games", true, "games", ""},
      // Slashes that end the name are no part of it: no "//" in a path.
      {"games/", true, "games", ""},
      {"games///", true, "games", ""},
      {"missing", false, "", "VELKRIS_DIR=missing: no such folder"},
      // A control sequence in the name is echoed as "?", not to the terminal.
      {"missing\x1b[2J\x07", false, "", "VELKRIS_DIR=missing?[2J?: no such folder"},
      {"plain", false, "", "VELKRIS_DIR=plain: not a folder"},
      // Nothing can be made there, not even by the superuser.
      {"/proc", false, "", "VELKRIS_DIR=/proc: cannot be written: "},
  };
  if (geteuid() != 0) cases.push_back({"locked", false, "", "VELKRIS_DIR=locked: cannot be written: "});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value == nullptr ? "unset" : k.value);
    if (k.value == nullptr) {
      unsetenv("VELKRIS_DIR");
    } else {
      setenv("VELKRIS_DIR", k.value, 1);
    }
    SetGameFolder("before");
    std::string problem;
    EXPECT_EQ(UseGameFolderFromEnvironment(problem), k.ok);
    if (k.ok) {
      EXPECT_EQ(GameFolder(), k.folder);
      EXPECT_EQ(GameFilePath(kLockFile),
                k.folder.empty() ? std::string(kLockFile) : k.folder + "/VELKRIS.LCK");
    } else {
      EXPECT_EQ(problem.rfind(k.problem, 0), 0u) << problem;
      EXPECT_EQ(problem.find('\n'), std::string::npos);
      EXPECT_EQ(GameFolder(), "before");
    }
  }
  ::chmod("locked", 0700);
  // The root folder keeps its one slash.
  SetGameFolder("/");
  EXPECT_EQ(GameFilePath(kLockFile), "/VELKRIS.LCK");
  // The probe leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty("games"));
}

// Without the variable the files live where the game starts, so that folder
// is checked the same way: one that cannot be written is refused at once,
// not found out when the first file is saved.
TEST_F(FolderTest, WithoutTheVariableTheStartingFolderMustBeWritable) {
  unsetenv("VELKRIS_DIR");
  std::string problem;
  SetGameFolder("before");
  EXPECT_TRUE(UseGameFolderFromEnvironment(problem)) << problem;
  EXPECT_EQ(GameFolder(), "");

  // Nothing can be made in /proc, not even by the superuser.
  std::filesystem::current_path("/proc");
  SetGameFolder("before");
  EXPECT_FALSE(UseGameFolderFromEnvironment(problem));
  EXPECT_EQ(problem.rfind("the folder the game starts in (/proc) cannot be written: ", 0), 0u) << problem;
  EXPECT_NE(problem.find("VELKRIS_DIR"), std::string::npos) << "the way out is not named: " << problem;
  EXPECT_EQ(problem.find('\n'), std::string::npos);
  EXPECT_EQ(GameFolder(), "before");
  std::filesystem::current_path(dir_);

  // A folder the player may not write, as an ordinary user.
  std::filesystem::create_directory("closed");
  ASSERT_EQ(::chmod("closed", 0555), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    if (::chdir("closed") != 0) ::_exit(4);
    std::string why;
    const bool refused = !UseGameFolderFromEnvironment(why) &&
                         why.find("cannot be written: Permission denied") != std::string::npos;
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a folder the player cannot write was taken";
  ::chmod("closed", 0700);
  EXPECT_TRUE(std::filesystem::is_empty("closed"));
}

// A game quit in one run and finished in the next: every file the game keeps
// lives in the named folder and none in the folder the game starts in.
TEST_F(FolderTest, EveryFileOfTheGameLivesInTheNamedFolder) {
  std::filesystem::create_directory("games");
  setenv("VELKRIS_DIR", "games", 1);
  std::string problem;
  ASSERT_TRUE(UseGameFolderFromEnvironment(problem)) << problem;
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c, true, {key::F(4), '1'});
    c.Answer("YOUR MOVE?", "5534", 21);
    c.QuitAt("YOUR MOVE?", 5);
    ASSERT_EQ(Run(), 0);
  }
  for (const char* file : {kSettingsFile, kScoreFile, kSavedGameFile, kRecordProgressFile})
    EXPECT_TRUE(Exists(std::string("games/") + file)) << file;

  NewConsole();  // which forgets the folder, as a new run starts without one
  ASSERT_TRUE(UseGameFolderFromEnvironment(problem)) << problem;
  ScriptedConsole& c = console();
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  c.Answer("YOUR MOVE?", "2131", 5);  // the resumed game: Black to move
  c.Answer("YOUR MOVE?", "3413", 21);
  c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21).contains = true;
  c.AnswerContaining("QUIT?  ", "Y", 12);
  ASSERT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_NE(ReadFile(std::string("games/") + kRecordFile).find("\r\n1. 1,5->3,4 4,1->3,1\r\n"),
            std::string::npos);
  EXPECT_FALSE(Exists(std::string("games/") + kSavedGameFile));
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename(), "games") << "left in the starting folder";
}

}  // namespace
}  // namespace shelltest
