/*
 * Runs the text writer, reader, append and delete calls against real files in a temporary folder
 * and compares the exact bytes, error codes and folder listings they leave. The writing tests fill
 * a writer, close it and read the file back raw, so the reader is never used to vouch for the
 * writer; the reading tests put raw bytes down first for the same reason. A save counts as done
 * only when Close returns true, and the failure tests look at three things after it: the old
 * content, the reported error and whether a temporary is left. The write fault, the file observer
 * and the umask belong to the whole process, so whatever sets one has to put it back.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, so that a full listing of it can prove that no temporary
// was left. The write fault is cleared on both sides because it is set by a free function, not on
// a writer, and would otherwise carry over into the next test.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string, and it holds the real folder name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "velkris-textfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    plat::InjectWriteFault(-1);
  }
  void TearDown() override {
    plat::InjectWriteFault(-1);
    ::chmod(dir_.c_str(), 0700);
    // ReadOnlyFolderFailsTheSave leaves the folder at mode 0555, where an ordinary user cannot
    // remove entries, so the write permission must be back before this call.
    fs::remove_all(dir_);
  }

  std::string Path(const char* name) const { return (fs::path(dir_) / name).string(); }
  // The stream is a temporary that is destroyed at the end of the statement, so the bytes are
  // flushed and the file closed before the caller goes on. Binary mode keeps every CR and LF as
  // given.
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just like an empty one, so a test that cares about
  // the difference has to check Names too.
  std::string Get(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The order of a directory listing is unspecified and is not sorted here, so compare the result
  // only with a list of at most one name, or by its size.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  // Writes one line through the writer and returns the file's bytes.
  template <typename Fill>
  std::string Written(Fill fill) {
    plat::TextWriter w;
    // These checks are EXPECT and not ASSERT because ASSERT returns without a value, which does
    // not compile in a function that returns a string.
    EXPECT_TRUE(w.Open(Path("OUT").c_str()));
    fill(w);
    EXPECT_TRUE(w.Close());
    return Get("OUT");
  }

  std::string dir_;
};

TEST_F(TextFileTest, NumbersAreWrittenInConsoleForm) {
  struct Case {
    char kind;  // i int, f flag, s single, d double
    // A double holds every int and flag of the table exactly. The 's' rows are narrowed to float
    // before writing: 1.1000001 becomes about 1.10000014, which at seven significant digits is
    // 1.1.
    double value;
    // Without the line end, which is added in the comparison. A number that is not negative has a
    // blank in the place of its sign, and each number is followed by one blank.
    const char* want;
  } cases[] = {
      {'i', 0, " 0 "},
      {'i', 7, " 7 "},
      {'i', -12, "-12 "},
      {'i', 32767, " 32767 "},
      {'i', -32768, "-32768 "},
      {'f', 1, "-1 "},
      {'f', 0, " 0 "},
      {'s', 1.1000001, " 1.1 "},
      {'s', 0.1, " .1 "},
      {'s', 1.0, " 1 "},
      {'s', -0.25, "-.25 "},
      {'s', 9.9, " 9.9 "},
      {'s', 1e7, " 1E+07 "},
      {'d', 0.1, " .1 "},
      {'d', 1.0, " 1 "},
      {'d', 412, " 412 "},
      {'d', 86399.75, " 86399.75 "},
      {'d', 1.0 / 3.0, " .3333333333333333 "},
      {'d', -2.5, "-2.5 "},
      {'d', 1e16, " 1D+16 "},
  };
  for (const Case& c : cases) {
    const std::string got = Written([&](plat::TextWriter& w) {
      switch (c.kind) {
        case 'i':
          w.WriteInt(static_cast<int>(c.value));
          break;
        case 'f':
          w.WriteFlag(c.value != 0);
          break;
        case 's':
          w.WriteSingle(static_cast<float>(c.value));
          break;
        default:
          w.WriteDouble(c.value);
          break;
      }
      w.EndLine();
    });
    EXPECT_EQ(got, std::string(c.want) + "\r\n") << c.kind << " " << c.value;
  }
}

TEST_F(TextFileTest, ZonesStartEveryFourteenColumnsOfEachLine) {
  // Zones start at columns 0, 14 and 28. " 3 " takes 3 columns and is padded with 11 blanks; "-1.5
  // " then ends at column 19 and is padded with 9 up to 28.
  const std::string got = Written([](plat::TextWriter& w) {
    w.WriteInt(3);
    w.NextZone();
    w.WriteDouble(-1.5);
    w.NextZone();
    w.WriteInt(12345);
    w.EndLine();
    // A field that fills its zone exactly is followed directly by the next.
    w.WriteDouble(123456.78901);
    // " 123456.78901 " is 14 characters with its sign place and trailing blank, so the column
    // already stands at a zone start and no padding is added.
    w.NextZone();
    w.WriteInt(1);
    w.EndLine();
    w.WriteInt(1);
    w.WriteInt(-2);
    w.WriteInt(3);
    w.EndLine();
  });
  EXPECT_EQ(got,
            " 3            -1.5           12345 \r\n"
            " 123456.78901  1 \r\n"
            " 1 -2  3 \r\n");
}

TEST_F(TextFileTest, ReaderTakesSpacesCommasAndEveryLineEnd) {
  // The empty field between the two commas is skipped, not read as a zero, and a lone CR separates
  // 5 from 6 just as CR LF or LF would.
  Put("IN", "  3 , 1\r\n2,,-4\n5\r6\r\n\r\n7");
  plat::TextReader r;
  ASSERT_TRUE(r.Open(Path("IN").c_str()));
  std::vector<int> got;
  int v = 0;
  while (r.ReadInt(v)) got.push_back(v);
  EXPECT_EQ(got, (std::vector<int>{3, 1, 2, -4, 5, 6, 7}));
  // The loop can only end by a failed read, so running out of fields counts as a failure as well.
  EXPECT_FALSE(r.ok());
}

TEST_F(TextFileTest, NumberTokensAcceptedAndRejected) {
  struct Case {
    const char* token;
    char field;  // i int, s single, d double
    bool ok;
    double want;
  } cases[] = {
      {"12", 'd', true, 12},
      {"-7", 'd', true, -7},
      {"+5", 'd', true, 5},
      {".5", 'd', true, 0.5},
      {"5.", 'd', true, 5},
      {"-.25", 'd', true, -0.25},
      {"007", 'd', true, 7},
      {"1E+07", 'd', true, 1e7},
      {"1D+16", 'd', true, 1e16},
      {"2.5d-1", 'd', true, 0.25},
      {"1e-400", 'd', true, 0},
      {"1e-310", 'd', true, 1e-310},  // below the normal range, still a number
      {"1e400", 'd', false, 0},
      {"", 'd', false, 0},
      {"-", 'd', false, 0},
      {".", 'd', false, 0},
      {"1e", 'd', false, 0},
      {"1.2.3", 'd', false, 0},
      {"12abc", 'd', false, 0},
      {"0x10", 'd', false, 0},
      {"nan", 'd', false, 0},
      {"inf", 'd', false, 0},
      {"--1", 'd', false, 0},
      {"1234567890123456789012345678901234567890", 'd', true, 1234567890123456789012345678901234567890.0},
      {"12345678901234567890123456789012345678901", 'd', false, 0},
      {"32767", 'i', true, 32767},
      {"-32768", 'i', true, -32768},
      {"32768", 'i', false, 0},
      {"-32769", 'i', false, 0},
      {"99999999999", 'i', false, 0},
      {"2.5", 'i', true, 3},
      {"-2.5", 'i', true, -3},
      {"1e3", 'i', true, 1000},
      {"3e38", 's', true, 3e38},
      {"1e39", 's', false, 0},
  };
  for (const Case& c : cases) {
    Put("IN", std::string(c.token) + "\r\n");
    plat::TextReader r;
    ASSERT_TRUE(r.Open(Path("IN").c_str()));
    // No row wants -99, so it marks an untouched output. The int and single branches start their
    // own variable at -99 and copy it back even after a failure, which lets one check below serve
    // all three kinds.
    double got = -99;
    bool ok = false;
    if (c.field == 'i') {
      int v = -99;
      ok = r.ReadInt(v);
      got = v;
    } else if (c.field == 's') {
      float v = -99;
      ok = r.ReadSingle(v);
      got = static_cast<double>(v);
    } else {
      ok = r.ReadDouble(got);
    }
    EXPECT_EQ(ok, c.ok) << '"' << c.token << '"';
    if (c.ok) {
      // A single read back and widened is not the decimal value of the table (3e38 has no exact
      // float), so the wanted value is narrowed and widened the same way first.
      EXPECT_DOUBLE_EQ(got, c.field == 's' ? static_cast<double>(static_cast<float>(c.want)) : c.want)
          << c.token;
    } else {
      EXPECT_EQ(got, -99) << "output changed by a failed read of " << c.token;
    }
  }
}

TEST_F(TextFileTest, AFailureStopsEveryLaterRead) {
  Put("IN", "1 x 3\r\nline\r\n");
  plat::TextReader r;
  ASSERT_TRUE(r.Open(Path("IN").c_str()));
  int a = 0, b = 42;
  EXPECT_TRUE(r.ReadInt(a));
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(r.ReadInt(b));
  EXPECT_FALSE(r.ReadInt(b));  // "3" is there, but the transfer has failed
  std::string line = "kept";
  EXPECT_FALSE(r.ReadLine(line));
  EXPECT_EQ(b, 42);
  EXPECT_EQ(line, "kept");
  EXPECT_FALSE(r.ok());
}

TEST_F(TextFileTest, ReadLineSplitsAtCrLfLfAndCr) {
  // CR LF has to count as one line end: taken as two, it would add empty lines to the list. The
  // last line, "e", has no line end and is still a line.
  Put("IN", "a b\r\n\r\nc\nd\re");
  plat::TextReader r;
  ASSERT_TRUE(r.Open(Path("IN").c_str()));
  std::vector<std::string> lines;
  std::string line;
  while (!r.AtEnd() && r.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "", "c", "d", "e"}));
  EXPECT_FALSE(r.ReadLine(line));

  // After a number the line's remainder is what follows it.
  Put("IN", " 5 rest\r\nnext\r\n");
  // The same reader has just failed a read at the end of the earlier text; opening it again clears
  // that failure and starts at the new file's first byte.
  ASSERT_TRUE(r.Open(Path("IN").c_str()));
  int v = 0;
  ASSERT_TRUE(r.ReadInt(v));
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, " rest");
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "next");
  // The line end that closes "next" does not begin another, empty line.
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(TextFileTest, OpenRefusesWhatIsNotASmallRegularFile) {
  plat::TextReader r;
  EXPECT_FALSE(r.Open(Path("MISSING").c_str()));
  EXPECT_EQ(r.OpenError(), ENOENT);
  EXPECT_FALSE(r.Open(dir_.c_str()));
  EXPECT_EQ(r.OpenError(), plat::kNotRegularFile);
  ASSERT_EQ(::mkfifo(Path("FIFO").c_str(), 0600), 0);
  EXPECT_FALSE(r.Open(Path("FIFO").c_str()));  // and does not wait for a writer
  EXPECT_EQ(r.OpenError(), plat::kNotRegularFile);
  // A link to a regular file is read like the file.
  Put("REAL", " 4 ");
  fs::create_symlink(Path("REAL"), Path("LINKED"));
  EXPECT_TRUE(r.Open(Path("LINKED").c_str()));

  // Exactly the limit: the blank after 12 is the last byte that is read, so the number is known to
  // have ended. In the second file below, the 2 is the last byte inside the limit and the blank
  // falls outside it.
  Put("BIG", std::string(plat::kMaxTextFileBytes - 3, ' ') + "12 ");
  ASSERT_TRUE(r.Open(Path("BIG").c_str()));
  int v = 0;
  EXPECT_TRUE(r.ReadInt(v));
  EXPECT_EQ(v, 12);
  // One byte more and the number reaches past what is read: a read error.
  Put("BIG", std::string(plat::kMaxTextFileBytes - 2, ' ') + "12 ");
  ASSERT_TRUE(r.Open(Path("BIG").c_str()));
  EXPECT_FALSE(r.ReadInt(v));
}

TEST_F(TextFileTest, ASaveFailingAtAnyByteLeavesTheOldFileAndNoTemporary) {
  const std::string old_text = " 9  9  9 \r\n";
  Put("SCORES", old_text);
  const std::string new_text = " 1            2             3 \r\n";
  // A fault of n lets n bytes through. The loop therefore includes the full size, the one value at
  // which nothing is cut off and the save must succeed.
  for (long fault = 0; fault <= static_cast<long>(new_text.size()); ++fault) {
    plat::InjectWriteFault(fault);
    plat::TextWriter w;
    // Open succeeds even with a fault at byte 0, so the failure has to come out of Close.
    ASSERT_TRUE(w.Open(Path("SCORES").c_str()));
    w.WriteText(new_text.c_str());
    const bool saved = w.Close();
    EXPECT_EQ(saved, fault == static_cast<long>(new_text.size())) << "fault at byte " << fault;
    EXPECT_EQ(Get("SCORES"), saved ? new_text : old_text) << "fault at byte " << fault;
    EXPECT_EQ(Names(), std::vector<std::string>{"SCORES"}) << "fault at byte " << fault;
    if (saved) Put("SCORES", old_text);
  }
}

TEST_F(TextFileTest, UnwritableTargetsFailAndKeepTheOldFile) {
  // No such folder: nothing can be opened.
  plat::TextWriter w;
  // Writing to a writer whose Open failed is allowed and does nothing; Close then returns false,
  // so a caller may check only the result of Close.
  EXPECT_FALSE(w.Open(Path("NOWHERE/FILE").c_str()));
  EXPECT_EQ(w.Error(), ENOENT);
  w.WriteInt(1);
  EXPECT_FALSE(w.Close());

  // A value without a console form fails the save before anything is replaced.
  Put("CLOCK", " 5 \r\n");
  ASSERT_TRUE(w.Open(Path("CLOCK").c_str()));
  // WriteDouble returns nothing to the test here, so the bad value has to be remembered until
  // Close, which must then drop the temporary instead of renaming it.
  w.WriteDouble(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(Get("CLOCK"), " 5 \r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"CLOCK"});
}

// Only a regular file or a new name is written, by a save or an append:
// whatever else stands under the name (a device node, a FIFO, a folder, a
// symbolic link) stays as it was, and nothing is created beside it.
TEST_F(TextFileTest, OnlyARegularFileOrANewNameIsWritten) {
  fs::create_directory(Path("FOLDER"));
  Put("FOLDER/inside", "x");
  ASSERT_EQ(::mkfifo(Path("FIFO").c_str(), 0600), 0);
  Put("TARGET", "kept");
  fs::create_symlink(Path("TARGET"), Path("LINK"));
  const char* refused[] = {"FOLDER", "FIFO", "LINK"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    plat::TextWriter w;
    EXPECT_FALSE(w.Open(Path(name).c_str()));
    EXPECT_EQ(w.Error(), plat::kNotRegularFile);
    EXPECT_EQ(plat::FileErrorText(w.Error()), "not a regular file");
    w.WriteInt(1);
    EXPECT_FALSE(w.Close());
    int error = 0;
    EXPECT_FALSE(plat::AppendToTextFile(Path(name).c_str(), "added\r\n", &error));
    EXPECT_EQ(error, plat::kNotRegularFile);
  }
  EXPECT_TRUE(fs::is_fifo(Path("FIFO")));
  EXPECT_TRUE(fs::is_symlink(Path("LINK")));
  EXPECT_EQ(Get("TARGET"), "kept");
  EXPECT_EQ(Get("FOLDER/inside"), "x");
  // FOLDER, FIFO, TARGET and LINK; the listing does not go down into FOLDER, so "inside" is not
  // counted. A fifth name would be a temporary left by a refused save.
  EXPECT_EQ(Names().size(), 4u);
  // A device node of the test's own, where the test may make one.
  if (::mknod(Path("DEVICE").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    plat::TextWriter w;
    EXPECT_FALSE(w.Open(Path("DEVICE").c_str()));
    EXPECT_EQ(w.Error(), plat::kNotRegularFile);
    int error = 0;
    EXPECT_FALSE(plat::AppendToTextFile(Path("DEVICE").c_str(), "added\r\n", &error));
    EXPECT_EQ(error, plat::kNotRegularFile);
    EXPECT_TRUE(fs::is_character_file(Path("DEVICE")));
    fs::remove(Path("DEVICE"));
  }

  // Deleting leaves them alone too, a link included (and its file), and so
  // a file the user made read-only.
  Put("READONLY", "kept");
  ASSERT_EQ(::chmod(Path("READONLY").c_str(), 0444), 0);
  for (const char* name : {"FOLDER", "FIFO", "LINK", "READONLY"}) {
    int error = 0;
    EXPECT_FALSE(plat::DeleteTextFile(Path(name).c_str(), &error)) << name;
    // POSIX lets a file be removed by whoever may write its folder, whatever the file's own mode,
    // so EACCES for READONLY has to come from a check that DeleteTextFile makes itself.
    EXPECT_EQ(error, std::string(name) == "READONLY" ? EACCES : plat::kNotRegularFile) << name;
    // symlink_status looks at the name itself; a plain exists would follow LINK and report on
    // TARGET.
    EXPECT_TRUE(fs::exists(fs::symlink_status(Path(name)))) << name;
    EXPECT_FALSE(plat::MayWriteName(Path(name).c_str())) << name;
  }
  EXPECT_TRUE(fs::is_fifo(Path("FIFO")));
  EXPECT_TRUE(fs::is_symlink(Path("LINK")));
  EXPECT_EQ(Get("TARGET"), "kept");
  EXPECT_EQ(Get("READONLY"), "kept");
  EXPECT_TRUE(plat::MayWriteName(Path("TARGET").c_str()));
  EXPECT_TRUE(plat::MayWriteName(Path("NEW").c_str()));
}

// Something put under the name after Open is not replaced by the rename.
TEST_F(TextFileTest, ANameTakenWhileWritingIsLeftAlone) {
  plat::TextWriter w;
  ASSERT_TRUE(w.Open(Path("LATE").c_str()));
  w.WriteInt(1);
  // The name was free when Open looked at it, so only a second look in Close can notice the FIFO;
  // a bare rename would replace it.
  ASSERT_EQ(::mkfifo(Path("LATE").c_str(), 0600), 0);
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(w.Error(), plat::kNotRegularFile);
  EXPECT_TRUE(fs::is_fifo(Path("LATE")));
  EXPECT_EQ(Names(), std::vector<std::string>{"LATE"});
}

TEST_F(TextFileTest, StandardOutputGetsTheTextAndAFullDeviceFails) {
  // The child writes to a pipe, then to a full device.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves only through _exit, so it never returns into the test framework, where its
  // TearDown would delete the folder the parent still uses. Status 1 means the pipe write failed,
  // 2 that the full device was not reported as ENOSPC.
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    plat::TextWriter w;
    w.OpenStandardOutput();
    w.WriteInt(7);
    w.EndLine();
    if (!w.Close()) ::_exit(1);
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) ::_exit(0);  // no such device here: nothing more to see
    ::dup2(full, STDOUT_FILENO);
    w.OpenStandardOutput();
    w.WriteInt(8);
    ::_exit(!w.Close() && w.Error() == ENOSPC ? 0 : 2);
  }
  ::close(fds[1]);
  char buf[64];
  // The parent's copy of the write end is closed before this read; with it open, a child that died
  // without writing would leave the read waiting forever instead of returning 0.
  const ssize_t n = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), " 7 \r\n");
  EXPECT_TRUE(Names().empty());
}

TEST_F(TextFileTest, ReadOnlyFolderFailsTheSave) {
  Put("SCORES", " 9 \r\n");
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  // Root ignores folder permissions, so the save is tried as an ordinary user.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group is given up before the user, because after setuid the process no longer has the
    // right to change its group. Status 3 keeps a failed switch apart from a save that wrongly
    // succeeded.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    plat::TextWriter w;
    const bool opened = w.Open(Path("SCORES").c_str());
    w.WriteInt(1);
    w.EndLine();
    const bool saved = w.Close();
    ::_exit(!opened && !saved ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get("SCORES"), " 9 \r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"SCORES"});
}

TEST_F(TextFileTest, AnUnclosedWriterLeavesNothingBehind) {
  Put("GAME", "old\r\n");
  {
    // The writer goes out of scope without Close, so its destructor must throw the temporary away,
    // not finish the save.
    plat::TextWriter w;
    ASSERT_TRUE(w.Open(Path("GAME").c_str()));
    w.WriteInt(5);
    EXPECT_EQ(Names().size(), 2u);  // the temporary exists while writing
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"GAME"});
  EXPECT_EQ(Get("GAME"), "old\r\n");
}

TEST_F(TextFileTest, SavedFilesKeepOrGetOrdinaryPermissions) {
  // With a fixed mask of 022, a new file's mode is predictable: 0666 without the masked bits is
  // 0644, whatever mask the tests were started under.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(Written([](plat::TextWriter& w) { w.WriteInt(1); }), " 1 ");
  struct stat st {};
  ASSERT_EQ(::stat(Path("OUT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // 0640 differs from the 0644 that the mask alone would give, so the second save can pass only by
  // taking over the mode of the file it replaces.
  ASSERT_EQ(::chmod(Path("OUT").c_str(), 0640), 0);
  Written([](plat::TextWriter& w) { w.WriteInt(2); });
  ASSERT_EQ(::stat(Path("OUT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ::umask(mask);
}

TEST_F(TextFileTest, DeleteRemovesAFileAndToleratesAMissingOne) {
  Put("GAME", "x");
  EXPECT_TRUE(plat::DeleteTextFile(Path("GAME").c_str()));
  EXPECT_TRUE(Names().empty());
  // The file is already gone, which is what the caller wanted, so this is a success and not
  // ENOENT.
  EXPECT_TRUE(plat::DeleteTextFile(Path("GAME").c_str()));
  fs::create_directory(Path("DIR"));
  EXPECT_FALSE(plat::DeleteTextFile(Path("DIR").c_str()));
}

// The web page copies the game's folder into the browser's storage whenever
// it is told that a file may have changed: after each save, append or delete
// that changed something, and never after a save that failed or a delete
// with nothing to delete (nothing changed there).
TEST_F(TextFileTest, TheFileObserverHearsOfEveryChangeAndNoFailure) {
  static int told = 0;
  // The static is initialised only once per process, so it is set again here for a run that
  // repeats the test.
  told = 0;
  plat::SetFileObserver([] { ++told; });
  const auto save = [&](const char* text) {
    plat::TextWriter w;
    if (!w.Open(Path("SCORES").c_str())) return false;
    w.WriteText(text);
    return w.Close();
  };
  // The steps build on each other and must stay in this order: the first delete removes the file
  // that the first save made, which is what leaves the second delete nothing to do.
  struct Step {
    const char* what;
    std::function<bool()> run;
    bool done;
    // A running total, so a step that must stay silent repeats the number before it. The delete of
    // a missing file shows that success alone is not enough to notify.
    int told;  // in all, after the step
  } steps[] = {
      {"a save", [&] { return save(" 1 "); }, true, 1},
      {"a save failing at its second byte",
       [&] {
         plat::InjectWriteFault(1);
         const bool saved = save(" 2 ");
         plat::InjectWriteFault(-1);
         return saved;
       },
       false, 1},
      {"an append", [&] { return plat::AppendToTextFile(Path("RECORD").c_str(), "game\r\n"); }, true, 2},
      {"a delete", [&] { return plat::DeleteTextFile(Path("SCORES").c_str()); }, true, 3},
      {"a delete of a missing file", [&] { return plat::DeleteTextFile(Path("SCORES").c_str()); }, true, 3},
      {"a delete refused",
       [&] {
         fs::create_directory(Path("DIR"));
         return plat::DeleteTextFile(Path("DIR").c_str());
       },
       false, 3},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.run(), step.done) << step.what;
    EXPECT_EQ(told, step.told) << step.what;
  }
  // The observer is shared by the process and would go on counting in later tests; the save that
  // follows also shows that writing works with none set.
  plat::SetFileObserver(nullptr);
  EXPECT_TRUE(save(" 3 "));
  EXPECT_EQ(told, 3) << "told after the observer was taken away";
}

}  // namespace
