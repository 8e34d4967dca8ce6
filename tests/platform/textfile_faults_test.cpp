// The text files under faults the ordinary tests do not reach: files larger
// than the reader takes, targets the user has write-protected, and the
// temporaries that a save killed before its rename leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;

class TextFileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "velkris-textfault-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    plat::InjectWriteFault(-1);
  }
  void TearDown() override {
    plat::InjectWriteFault(-1);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Moves a file's times back, as if a run before this one had written it.
  void Age(const std::string& name, int seconds) const {
    const timeval t[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimes(Path(name).c_str(), t), 0) << name;
  }
  bool Save(const std::string& name, const std::string& text) const {
    plat::TextWriter w;
    if (!w.Open(Path(name).c_str())) return false;
    w.WriteText(text.c_str());
    w.EndLine();
    return w.Close();
  }

  std::string dir_;
};

// A file over the limit is read up to it: every field that ends, with its
// separator, inside the first kMaxTextFileBytes bytes is read, and the field
// that reaches the limit is a read error, like any other bad field.
TEST_F(TextFileFaultsTest, AnOversizedFileFailsAtTheFieldThatReachesTheLimit) {
  const std::size_t limit = plat::kMaxTextFileBytes;
  struct Case {
    const char* why;
    std::string text;
    int readable;  // fields read before the error
  } cases[] = {
      {"padding before every field", std::string(limit + 10, ' ') + "1 2 3 ", 0},
      {"third field across the limit", "1 2" + std::string(limit - 5, ' ') + "345 ", 2},
      {"third field ends at the limit", "1 2" + std::string(limit - 4, ' ') + "3" + " 4 ", 2},
      {"fields inside, padding after", " 1  2  3 " + std::string(limit, ' '), 3},
      {"exactly at the limit", std::string(limit - 6, ' ') + "1 2 3 ", 3},
  };
  for (const Case& c : cases) {
    Put("BIG", c.text);
    plat::TextReader r;
    ASSERT_TRUE(r.Open(Path("BIG").c_str())) << c.why;
    int got = 0;
    int v = 0;
    while (got < 3 && r.ReadInt(v)) {
      ++got;
      EXPECT_EQ(v, got) << c.why;
    }
    EXPECT_EQ(got, c.readable) << c.why;
    EXPECT_EQ(r.ok(), c.readable == 3) << c.why;
  }
  // Lines too: one that runs past the limit is not a line.
  Put("BIG", "first\r\n" + std::string(limit, 'x') + "\r\n");
  plat::TextReader r;
  ASSERT_TRUE(r.Open(Path("BIG").c_str()));
  std::string line;
  EXPECT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "first");
  EXPECT_FALSE(r.AtEnd());
  EXPECT_FALSE(r.ReadLine(line));
  EXPECT_EQ(line, "first");
}

// A file the user made read-only is not replaced behind the user's back: the
// save fails as on a write-protected disk.
TEST_F(TextFileFaultsTest, AReadOnlyTargetIsNotReplaced) {
  Put("SCORES", " 9 \r\n");
  ASSERT_EQ(::chmod(Path("SCORES").c_str(), 0444), 0);
  // Root may write anything, so the save is tried as an ordinary user.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(Save("SCORES", " 1 ") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save claimed success";
  EXPECT_EQ(Get("SCORES"), " 9 \r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"SCORES"});
}

// The run's lock is taken only on a regular file or a new name. What else
// stands under the name (a folder, a FIFO, a link to a device or to a file, a
// link to nothing) would lock nothing, so it is refused, and left as it was;
// a folder the file cannot be made in is refused with its reason. Only a
// file system without locks may go without (not reachable here).
TEST_F(TextFileFaultsTest, TheLockIsTakenOnlyOnARegularFileOrANewName) {
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", Path("to-null").c_str()), 0);
  Put("plain", "");
  ASSERT_EQ(::symlink(Path("plain").c_str(), Path("to-plain").c_str()), 0);
  ASSERT_EQ(::symlink(Path("nothing").c_str(), Path("to-nothing").c_str()), 0);
  struct Case {
    const char* name;
    plat::RunLock want;
    int error;
  } cases[] = {
      {"new", plat::RunLock::kTaken, 0},
      {"plain", plat::RunLock::kTaken, 0},
      {"plain", plat::RunLock::kHeldElsewhere, 0},  // held since the line above
      {"folder", plat::RunLock::kRefused, plat::kNotRegularFile},
      {"fifo", plat::RunLock::kRefused, plat::kNotRegularFile},
      {"to-null", plat::RunLock::kRefused, plat::kNotRegularFile},
      {"to-plain", plat::RunLock::kRefused, plat::kNotRegularFile},
      {"to-nothing", plat::RunLock::kRefused, plat::kNotRegularFile},
  };
  for (const Case& c : cases) {
    int error = 12345;
    EXPECT_EQ(plat::LockForThisRun(Path(c.name).c_str(), &error), c.want) << c.name;
    if (c.want == plat::RunLock::kRefused) {
      EXPECT_EQ(error, c.error) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(Path("new")));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(fs::is_symlink(Path("to-null")));
  EXPECT_FALSE(fs::exists(Path("nothing"))) << "the lock was made through a dangling link";

  // A folder the lock cannot be made in, tried as an ordinary user.
  ASSERT_EQ(::mkdir(Path("closed").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    int error = 0;
    const bool refused = plat::LockForThisRun(Path("closed/LOCK").c_str(), &error) == plat::RunLock::kRefused;
    ::_exit(refused && error == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a lock that cannot be made was not refused with its reason";
}

// A save killed between its mkstemp and its rename leaves NAME.XXXXXX. The
// next save of NAME removes those of an earlier run, and nothing else: not a
// temporary written during this run (another copy of the game may be saving
// right now), not other names, not folders, not other targets' temporaries.
TEST_F(TextFileFaultsTest, ASaveRemovesOnlyItsOwnStaleTemporaries) {
  const std::vector<std::string> stale = {"GAME.a1B2c3", "GAME.ZZZZZZ", "GAME.000000"};
  const std::vector<std::string> kept = {
      "GAME.fresh1",   // written during this run
      "GAME.abc",      // not six characters
      "GAME.abcdefg",  // seven
      "GAME.ab-def",   // not a mkstemp character
      "GAME.TMP",      // a name of its own
      "GAMES.abcdef",  // another target's
      "XGAME.abcdef",  // another target's
      "OTHER.abcdef",  // another target's
      "GAME.abcde.",   // not a mkstemp character
  };
  for (const std::string& name : stale) {
    Put(name, "half a save");
    Age(name, 3600);
  }
  for (const std::string& name : kept) {
    Put(name, "keep");
    if (name != "GAME.fresh1") Age(name, 3600);
  }
  fs::create_directory(Path("GAME.dir123"));
  Age("GAME.dir123", 3600);
  Put("GAME", "old\r\n");

  ASSERT_TRUE(Save("GAME", "new"));
  EXPECT_EQ(Get("GAME"), "new\r\n");
  std::vector<std::string> want = kept;
  want.push_back("GAME");
  want.push_back("GAME.dir123");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
  for (const std::string& name : kept) EXPECT_EQ(Get(name), "keep") << name;

  // A failed save cleans up too: the stale temporaries are not the new file.
  Put("GAME.q9W8e7", "half a save");
  Age("GAME.q9W8e7", 3600);
  plat::InjectWriteFault(2);
  EXPECT_FALSE(Save("GAME", "newer"));
  plat::InjectWriteFault(-1);
  EXPECT_EQ(Get("GAME"), "new\r\n");
  EXPECT_EQ(Names(), want);

  // Deleting the file takes its stale temporaries along, and only those.
  Put("GAME.r5T6y7", "half a save");
  Age("GAME.r5T6y7", 3600);
  EXPECT_TRUE(plat::DeleteTextFile(Path("GAME").c_str()));
  want.erase(std::find(want.begin(), want.end(), "GAME"));
  EXPECT_EQ(Names(), want);
}

}  // namespace
