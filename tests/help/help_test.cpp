#include "help/help.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSnapKey = 10;  // F10 stands in for a function key pressed while the viewer waits

struct Page {
  std::vector<std::string> text;                // lines 1..22, index 0 is line 1
  std::vector<std::vector<std::uint8_t>> attr;  // the same lines' attributes
};
// Shared with the key handler, which takes no arguments. Set-up empties it; a test that reads
// entry 0 in several passes must empty it in each.
std::vector<Page> pages;

// Index 0 holds the title bar, 1 to 20 the text lines and 21 the footer, so text line i of a page
// is text[i].
void Snapshot() {
  Page p;
  for (int l = 1; l <= kHelpHeight; ++l) {
    p.text.emplace_back(plat::LineText(l));
    p.attr.emplace_back();
    for (int c = 1; c <= plat::kCols; ++c) p.attr.back().push_back(plat::ReadAttr(l, c));
  }
  pages.push_back(std::move(p));
}

// Screen lines come back at full width, so expected text is filled with blanks to compare equal;
// resize would also cut anything longer.
std::string Padded(std::string s) {
  s.resize(plat::kCols, ' ');
  return s;
}

std::string Numbered(int n) { return "LINE " + std::to_string(n); }

class HelpTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    console->SetTimeLimit(600);  // a viewer that never ends fails instead of hanging
    pages.clear();
    old_ = fs::current_path();
    // The process number and test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("velkris-help-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The current folder is left before it is deleted, and later tests start from the old one.
    fs::current_path(old_);
    fs::remove_all(dir_);
    HeadlessTest::TearDown();
  }

  // Binary mode writes the line ends exactly as given. The stream is a temporary, so the file is
  // closed before the viewer reads it.
  void WriteDoc(const std::string& bytes, const char* name = "velkris.doc") {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  static std::string Lines(int from, int to) {
    std::string s;
    for (int n = from; n <= to; ++n) s += Numbered(n) + "\r\n";
    return s;
  }

  // Snapshots the screen at each wait for a key, then presses `keys` one by one.
  void PageThrough(const std::vector<int>& keys) {
    // The snapshot key comes half a second before each real key. From time 0, {' ', Esc} gives F10
    // at 1, space at 1.5, F10 at 2 and Esc at 2.5, thus one page per key. The last key should be
    // Esc, or the viewer goes on waiting. Times count from now, so a test can call this again
    // after the viewer has closed.
    plat::SetKeyHandler(kSnapKey, Snapshot);
    plat::EnableKey(kSnapKey);
    double t = plat::Elapsed() + 1;
    for (int k : keys) {
      console->Key(key::F(kSnapKey), t);
      console->Key(k, t + 0.5);
      t += 1;
    }
  }

  // A busy screen: every character and attribute value, blinking ones included.
  static void PaintBoardLikeScreen() {
    for (int l = 1; l <= plat::kLines; ++l)
      for (int c = 1; c <= plat::kCols; ++c)
        plat::PutCell(l, c, static_cast<std::uint8_t>(l * 37 + c * 11),
                      static_cast<std::uint8_t>(l * 53 + c * 7));
    plat::SetColour(0, 3);
    plat::Locate(6, 29);
    plat::Write("  \xf0    R  ");
  }

  // Row by row from the top left, so line l, column c is at index (l - 1) * kCols + c - 1.
  static std::vector<plat::Cell> AllCells() {
    std::vector<plat::Cell> v;
    for (int l = 1; l <= plat::kLines; ++l)
      for (int c = 1; c <= plat::kCols; ++c)
        v.push_back(plat::Cell{plat::ReadChar(l, c), plat::ReadAttr(l, c)});
    return v;
  }

  // Leaves out tunes and entries of 0 Hz, so tests can compare just the pitches in order.
  std::vector<double> Tones() const {
    std::vector<double> hz;
    for (const auto& s : console->Sounds())
      if (!s.tune && s.hz != 0) hz.push_back(s.hz);
    return hz;
  }

  fs::path dir_;
  fs::path old_;
  // Handed to the viewer, which sets it once its colours are chosen. A test that changes
  // colourDisplay must clear it to have them chosen again.
  bool initialised_ = false;
};

TEST_F(HelpTest, PutsEveryCellBackAfterPagingInBothDisplayModes) {
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    colourDisplay = colour;
    initialised_ = false;
    WriteDoc(Lines(1, 25));
    PaintBoardLikeScreen();
    // Taken after painting and before the viewer opens, as the state that must come back.
    const auto before = AllCells();
    const double t = plat::Elapsed();
    // With 25 lines, the space shows the second page and 'x' wraps to the first, so the screen has
    // been redrawn twice before Esc.
    console->Key(' ', t + 1);
    console->Key('x', t + 2);
    console->Key(key::kEsc, t + 3);
    ShowHelp(initialised_);
    EXPECT_TRUE(initialised_);
    EXPECT_TRUE(console->ScriptEmpty());
    EXPECT_TRUE(AllCells() == before);
  }
}

TEST_F(HelpTest, TwentyFiveLinesPageAsTwentyThenFiveAndFifteenBlanksThenWrap) {
  WriteDoc(Lines(1, 25));
  PageThrough({' ', ' ', key::kEsc});
  ShowHelp(initialised_);

  ASSERT_EQ(pages.size(), 3u);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(pages[0].text[i], Padded(Numbered(i))) << "page 1, text line " << i;
    EXPECT_EQ(pages[2].text[i], Padded(Numbered(i))) << "page 3, text line " << i;
    EXPECT_EQ(pages[1].text[i], Padded(i <= 5 ? Numbered(20 + i) : "")) << "page 2, text line " << i;
  }
}

TEST_F(HelpTest, DrawsTitleAndFooterBarsAndWindowColours) {
  struct Case {
    bool colour;
    std::uint8_t bar, text;
  };
  for (const Case& c : {Case{true, plat::MakeAttr(4, 7), plat::MakeAttr(15, 6)},
                        Case{false, plat::MakeAttr(15, 0), plat::MakeAttr(0, 7)}}) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    colourDisplay = c.colour;
    initialised_ = false;
    pages.clear();
    WriteDoc("only line\r\n");
    PageThrough({key::kEsc});
    ShowHelp(initialised_);
    ASSERT_EQ(pages.size(), 1u);
    // 34 blocks on both sides of the 12-letter title make 80 columns; the footer's 36 characters
    // take 22 on both sides.
    const std::string full(34, '\xdb');
    EXPECT_EQ(pages[0].text[0], full + "INSTRUCTIONS" + full);
    EXPECT_EQ(pages[0].text[21],
              std::string(22, '\xdb') + "HIT SPACE BAR TO SCROLL, ESC TO EXIT" + std::string(22, '\xdb'));
    for (int line : {1, 22})
      for (std::uint8_t a : pages[0].attr[line - 1]) ASSERT_EQ(a, c.bar) << "line " << line;
    for (int line = 2; line <= 21; ++line)
      for (std::uint8_t a : pages[0].attr[line - 1]) ASSERT_EQ(a, c.text) << "line " << line;
  }
}

TEST_F(HelpTest, WindowColoursAreFixedByTheFirstCall) {
  WriteDoc("x\r\n");
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  colourDisplay = false;  // the flag says the settings are made: they stay
  PageThrough({key::kEsc});
  // The flag is still true from the first call. Were it cleared, the text would come out in the
  // monochrome MakeAttr(0, 7).
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].attr[1][0], plat::MakeAttr(15, 6));
  EXPECT_EQ(pages[1].attr[0][0], plat::MakeAttr(4, 7));
}

TEST_F(HelpTest, LongLinesAreCutAndEveryLineEndIsALineEnd) {
  const std::string hundred = std::string(70, 'a') + std::string(30, 'b');
  // The pair "\r\n" must count as one end, or a blank line would come before "lf". The cut line
  // keeps 70 a's and 10 b's, and its other 20 must not run on into the next line.
  WriteDoc(hundred + "\r\nlf\ncr\rlast without end");
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].text[1], hundred.substr(0, 80));
  EXPECT_EQ(pages[0].text[2], Padded("lf"));
  EXPECT_EQ(pages[0].text[3], Padded("cr"));
  EXPECT_EQ(pages[0].text[4], Padded("last without end"));
  EXPECT_EQ(pages[0].text[5], Padded(""));
}

TEST_F(HelpTest, ControlBytesAreShownAsCharactersNotObeyed) {
  WriteDoc(std::string("\x1b[2J\x07\x0c\x09|\xb2", 8) + "\r\n");
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 1u);
  // The bytes come back one per cell: the tab does not jump to a stop, and the escape sequence
  // does not clear the screen.
  EXPECT_EQ(pages[0].text[1], Padded(std::string("\x1b[2J\x07\x0c\x09|\xb2", 8)));
}

// A file that is valid UTF-8 shows its characters as the screen's own, or as
// "?" where the screen has none; a line is cut at 80 characters, not bytes.
// Any other file shows its bytes as before.
TEST_F(HelpTest, Utf8TextShowsItsCharactersOtherTextItsBytes) {
  const std::string eAcute = "\xc3\xa9", heart = "\xe2\x99\xa5";
  // A character makes one cell whatever its length in bytes: the four-byte emoji gives a single
  // "?". In the Latin-1 case \xe9 is followed by a blank, which cannot continue a UTF-8 sequence,
  // so the whole file is shown as bytes. The overlong case splits its literal because the A would
  // otherwise be read as part of the hex escape.
  struct Case {
    const char* what;
    std::string file;
    std::string line2;  // as the screen's characters
  } cases[] = {
      {"accents, a suit, a letter the screen lacks, an emoji",
       "caf" + eAcute + " " + heart + " \xc5\x93uvre \xf0\x9f\x98\x80!\r\n", "caf\x82 \x03 ?uvre ?!"},
      {"a byte-order mark", "\xef\xbb\xbfplain\r\n", "plain"},
      {"Latin-1, not UTF-8", "caf\xe9 \xb1\r\n", "caf\xe9 \xb1"},
      {"an overlong form is no UTF-8",
       "\xc0\xaf"
       "A\r\n",
       "\xc0\xaf"
       "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pages.clear();
    WriteDoc(c.file);
    PageThrough({key::kEsc});
    ShowHelp(initialised_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text[1], Padded(c.line2));
  }
  std::string wide;
  // 100 characters in 200 bytes: a cut at 80 bytes would show just 40 of them.
  for (int i = 0; i < 100; ++i) wide += eAcute;
  pages.clear();
  WriteDoc(wide + "\r\nnext\r\n");
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].text[1], std::string(80, '\x82'));
  EXPECT_EQ(pages[0].text[2], Padded("next"));
}

TEST_F(HelpTest, AnyKeyButEscAdvancesAndEventKeysAreNotRead) {
  WriteDoc(Lines(1, 25));
  // No handlers: the function key reaches the key queue and must be passed over.
  console->Key(' ', 1);
  console->Key(key::kEnter, 2);
  console->Key('q', 3);
  console->Key(key::F(3), 4);
  console->Key(key::kEsc, 5);
  ShowHelp(initialised_);
  EXPECT_TRUE(console->ScriptEmpty());
  // A tone of 2000 at opening and at Esc, and 55 for space, Enter and 'q'. F3 adds none because it
  // turns no page.
  EXPECT_EQ(Tones(), (std::vector<double>{2000, 55, 55, 55, 2000}));
}

TEST_F(HelpTest, MissingAndEmptyFilesEndTheViewerAndRestoreTheScreen) {
  struct Case {
    const char* name;
    bool create;
    std::vector<double> tones;
  };
  // A missing file gives one tone and an empty one two, which tells the two endings apart although
  // the screen looks the same after both.
  for (const Case& c : {Case{"missing", false, {2000}}, Case{"empty", true, {2000, 2000}}}) {
    SCOPED_TRACE(c.name);
    console->ClearSounds();
    // Removed first, so that the case alone decides whether there is a file.
    fs::remove(dir_ / "velkris.doc");
    if (c.create) WriteDoc("");
    PaintBoardLikeScreen();
    const auto before = AllCells();
    ShowHelpFile(initialised_, "velkris.doc");  // no key is scripted: it must not wait
    EXPECT_TRUE(AllCells() == before);
    EXPECT_EQ(Tones(), c.tones);
  }
}

TEST_F(HelpTest, SilentWithSoundOff) {
  soundOn = false;
  WriteDoc(Lines(1, 3));
  console->Type(" ", 1);
  console->Key(key::kEsc, 2);
  ShowHelp(initialised_);
  // Checks the raw list rather than Tones(), so tunes and entries of 0 Hz would fail too.
  EXPECT_TRUE(console->Sounds().empty());
}

TEST_F(HelpTest, AFolderNamedLikeTheFileCountsAsUnreadable) {
  fs::create_directory(dir_ / "velkris.doc");
  PaintBoardLikeScreen();
  const auto before = AllCells();
  ShowHelpFile(initialised_, "velkris.doc");
  EXPECT_TRUE(AllCells() == before);
  EXPECT_EQ(Tones(), (std::vector<double>{2000}));
}

// A help file the viewer cannot show is passed over like a missing one, here
// and where it is installed: F5 shows the next copy instead.
TEST_F(HelpTest, AFileThatCannotBeShownFallsBackToTheNextCopy) {
  const fs::path tree = dir_ / "t";
  const fs::path share = tree / "usr" / "share" / "velkris";
  fs::create_directories(tree / "usr" / "games");
  fs::create_directories(share);
  fs::create_directories(tree / "src");
  fs::create_directories(tree / "build");
  std::ofstream(tree / "src" / "velkris.doc") << "source\r\n";
  const std::string exe = (tree / "usr" / "games" / "velkris").string();
  const std::string installed = (share / "velkris.doc").string();
  enum Kind { kFifo, kFolder, kLinkToDevice, kEmpty, kText };
  auto make = [](const fs::path& p, Kind k) {
    fs::remove_all(p);
    switch (k) {
      case kFifo:
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        break;
      case kFolder:
        fs::create_directory(p);
        break;
      case kLinkToDevice:
        fs::create_symlink("/dev/zero", p);
        break;
      case kEmpty:
        std::ofstream(p) << "";
        break;
      case kText:
        std::ofstream(p) << "text\r\n";
        break;
    }
  };
  for (const Kind here : {kFifo, kFolder, kLinkToDevice, kEmpty}) {
    SCOPED_TRACE("here: kind " + std::to_string(here));
    make(dir_ / "velkris.doc", here);
    make(share / "velkris.doc", kText);
    EXPECT_EQ(HelpFilePathFor(exe.c_str(), nullptr, nullptr), installed);
    // An installed copy of no use either: none is found, and the viewer
    // fails at once as for a missing file.
    for (const Kind there : {kFifo, kFolder, kLinkToDevice, kEmpty}) {
      make(share / "velkris.doc", there);
      EXPECT_STREQ(HelpFilePathFor(exe.c_str(), nullptr, nullptr), "velkris.doc");
    }
  }
  // For a program in its build tree, past both to the copy beside the sources.
  make(dir_ / "velkris.doc", kEmpty);
  const std::string build = (tree / "build" / "velkris").string();
  EXPECT_EQ(HelpFilePathFor(build.c_str(), (tree / "build").c_str(), (tree / "src").c_str()),
            (tree / "src" / "velkris.doc").string());
  // A readable file here wins.
  make(dir_ / "velkris.doc", kText);
  EXPECT_STREQ(HelpFilePathFor(exe.c_str(), nullptr, nullptr), "velkris.doc");
  if (::geteuid() != 0) {
    // One that cannot be read, for a user who may not.
    ASSERT_EQ(::chmod((dir_ / "velkris.doc").c_str(), 0), 0);
    make(share / "velkris.doc", kText);
    EXPECT_EQ(HelpFilePathFor(exe.c_str(), nullptr, nullptr), installed);
  }
}

// Only the first kMaxHelpBytes of a file are read, so a huge one opens at
// once: a line running past them ends the text there, and the next page
// starts again from the top; whether it is UTF-8 is judged on those bytes.
TEST_F(HelpTest, OnlyTheFirstMebibyteIsReadAndShown) {
  WriteDoc("FIRST\r\n" + std::string(kMaxHelpBytes, 'x') + "\r\nBEYOND THE LIMIT\r\n");
  PageThrough({' ', key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].text[1], Padded("FIRST"));
  EXPECT_EQ(pages[0].text[2], std::string(80, 'x'));
  for (int line = 3; line <= kHelpPageLines; ++line) EXPECT_EQ(pages[0].text[line], Padded("")) << line;
  EXPECT_EQ(pages[1].text[1], Padded("FIRST"));

  pages.clear();
  std::string doc = "caf\xc3\xa9\r\n";
  while (doc.size() < kMaxHelpBytes) doc += "plain text\r\n";
  WriteDoc(doc + "Latin-1 past the limit: \xe9\r\n");
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].text[1], Padded("caf\x82"));
}

TEST_F(HelpTest, AStopRequestFromOutsideClosesTheWindow) {
  WriteDoc(Lines(1, 3));
  PaintBoardLikeScreen();
  const auto before = AllCells();
  // With no key scripted, the pending signal is what must end the wait.
  plat::RaiseSignalFlag(plat::Signal::kHangup);
  ShowHelp(initialised_);
  EXPECT_TRUE(AllCells() == before);
  EXPECT_EQ(plat::PendingSignal(), plat::Signal::kHangup);  // left for the shell
}

TEST_F(HelpTest, FindsTheFileHereElseTheCopyBesideTheSources) {
  const char* src = std::getenv("VELKRIS_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::error_code ec;
  // Compares the files themselves, not the spelling of their paths; with the error code a missing
  // file gives false instead of an exception.
  EXPECT_TRUE(fs::equivalent(HelpFilePath(), fs::path(src) / "velkris.doc", ec)) << HelpFilePath();

  // With nothing here, F5 shows the source tree's copy.
  std::ifstream doc(fs::path(src) / "velkris.doc");
  std::string first;
  std::getline(doc, first);
  PageThrough({key::kEsc});
  ShowHelp(initialised_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].text[1], Padded(first));

  WriteDoc("local\r\n");
  // Once a local file exists it wins, and the plain relative name is returned.
  EXPECT_STREQ(HelpFilePath(), "velkris.doc");
}

// The copy beside the sources is for a program in its build tree only: an
// installed program (a prefix's bin, a package's /usr/games) reads the copy
// installed beside it, and without one shows none.
TEST_F(HelpTest, SourceCopyOnlyForAProgramInItsBuildTree) {
  // An imitation of a build tree and two install prefixes; just the one under usr gets an
  // installed copy. The program files are not created, since the lookup takes their paths as text.
  const fs::path tree = dir_ / "t";
  const fs::path source = tree / "src", build = tree / "build";
  for (const fs::path& p : {source, build / "src", tree / "usr" / "games", tree / "usr" / "share" / "velkris",
                            tree / "opt" / "bin", tree / "build-other"})
    fs::create_directories(p);
  std::ofstream(source / "velkris.doc") << "source\r\n";
  std::ofstream(tree / "usr" / "share" / "velkris" / "velkris.doc") << "package\r\n";
  struct Case {
    fs::path exe;
    std::string found;
  } cases[] = {
      {build / "src" / "velkris", (source / "velkris.doc").string()},
      {tree / "usr" / "games" / "velkris", (tree / "usr" / "share" / "velkris" / "velkris.doc").string()},
      {tree / "opt" / "bin" / "velkris", "velkris.doc"},
      {tree / "build-other" / "velkris", "velkris.doc"},  // a name that only begins like the build tree
  };
  for (const Case& c : cases) {
    // A program under build gets the source copy. From usr/games the lookup goes up to usr and
    // down into share, while opt has no copy and falls back to the bare name. The match with the
    // build folder must end at a separator, or build-other would pass.
    EXPECT_EQ(HelpFilePathFor(c.exe.c_str(), build.c_str(), source.c_str()), c.found) << c.exe;
  }
  // An unknown program path falls back to the bare name as well.
  EXPECT_STREQ(HelpFilePathFor(nullptr, build.c_str(), source.c_str()), "velkris.doc");
}

TEST_F(HelpTest, InstalledCopyLivesUnderShareBesideBin) {
  char out[256];
  // The last two parts of the path, bin and the program, are replaced by
  // share/velkris/velkris.doc.
  ASSERT_TRUE(InstalledHelpPath("/opt/vk/bin/velkris", out, sizeof out));
  EXPECT_EQ(fs::path(out), fs::path("/opt/vk/share/velkris/velkris.doc"));
  // Without a folder in the program's path there is nothing to build on, so the call refuses.
  EXPECT_FALSE(InstalledHelpPath("velkris", out, sizeof out));
  EXPECT_FALSE(InstalledHelpPath("", out, sizeof out));
  char tiny[8];
  // The path needs 33 characters and a closing zero; a buffer of 8 is refused rather than given a
  // shortened path.
  EXPECT_FALSE(InstalledHelpPath("/opt/vk/bin/velkris", tiny, sizeof tiny));
}

TEST_F(HelpTest, RectanglesRoundTripAndRefuseWhatDoesNotFit) {
  PaintBoardLikeScreen();
  const auto before = AllCells();
  std::uint8_t buf[RectBufferBytes(3, 11)];
  ASSERT_TRUE(SaveRect(11, 35, 3, 11, buf));
  // The header holds width and height less one, 11 - 1 and 3 - 1; after it come the cells as pairs
  // of character and attribute.
  EXPECT_EQ(buf[0], 10);
  EXPECT_EQ(buf[1], 2);
  EXPECT_EQ(buf[2], plat::ReadChar(11, 35));
  EXPECT_EQ(buf[3], plat::ReadAttr(11, 35));

  ASSERT_TRUE(OpenWindow(11, 35, 3, 11, 15, 4, buf));
  EXPECT_EQ(plat::ReadChar(12, 40), ' ');
  EXPECT_EQ(plat::ReadAttr(13, 45), plat::MakeAttr(15, 4));
  EXPECT_EQ(plat::ReadAttr(13, 46), before[12 * 80 + 45].attr);
  // Takes just the position; the size comes from the header in the buffer.
  ASSERT_TRUE(CloseWindow(11, 35, buf));
  EXPECT_TRUE(AllCells() == before);

  // Too small a buffer, a rectangle off the screen, a header that overruns.
  std::uint8_t small[RectBufferBytes(3, 11) - 1];
  EXPECT_FALSE(SaveRect(11, 35, 3, 11, small));
  EXPECT_FALSE(OpenWindow(24, 1, 3, 80, 15, 4, buf));
  // Ten cells would fit the buffer, but columns 75 to 84 run past the 80th.
  EXPECT_FALSE(SaveRect(1, 75, 1, 10, buf));
  // Now the header claims 80 columns. From column 1 that fits the screen, so the refusal must come
  // from the buffer, which is too short for three such lines.
  buf[0] = 79;
  EXPECT_FALSE(RestoreRect(1, 1, buf));
  // The true width again, but from column 75 it would reach column 85.
  buf[0] = 10;
  EXPECT_FALSE(RestoreRect(1, 75, buf));
  // The refused calls must not have changed a single cell.
  EXPECT_TRUE(AllCells() == before);
}

}  // namespace
