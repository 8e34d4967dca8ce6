// The three game files under faults: saves cut short at every byte, by a full
// disk, a read-only folder or a killed process, and files with any field
// spoiled. A save leaves the old file or the new one, never a mix, and the
// game carries on; a spoiled field ends a load there.
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "rules/board.h"
#include "shell/files.h"
#include "shell/questions.h"
#include "shell/record.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// --- two versions of each file's content -------------------------------------

void SetSettings(int version) {
  colourDisplay = true;
  FixPalette(true);
  const bool one = version == 1;
  playerType[WHITE] = one ? 2 : 1;
  playerType[BLACK] = one ? 1 : 2;
  computerPause = one ? 2.5f : 0.5f;
  level = one ? 6 : 3;
  variantZorper = one;
  whiteAtBottom = !one;
  whiteColour = one ? 5 : 3;
  blackColour = one ? 6 : 4;
  tieColour = one ? 4 : 2;
  lightSquareColour = 7;
}
bool SettingsAre(int version) {
  const int w = playerType[WHITE], b = playerType[BLACK];
  const float p = computerPause;
  const int l = level;
  const bool z = variantZorper, bottom = whiteAtBottom;
  const int wc = whiteColour, bc = blackColour, tc = tieColour, lc = lightSquareColour;
  SetSettings(version);
  return w == playerType[WHITE] && b == playerType[BLACK] && p == computerPause && l == level &&
         z == variantZorper && bottom == whiteAtBottom && wc == whiteColour && bc == blackColour &&
         tc == tieColour && lc == lightSquareColour;
}

void SetScores(int version) {
  for (int k = 0; k <= 2; ++k) matchTally[k] = version == 1 ? 4 + k : 17 + k;
}
bool ScoresAre(int version) {
  for (int k = 0; k <= 2; ++k)
    if (matchTally[k] != (version == 1 ? 4 + k : 17 + k)) return false;
  return true;
}

// A 5 x 5 game in its second round; the versions differ in clock and move.
void SetGame(int version) {
  ResetRulesState();
  gameTime = version == 1 ? 125.5 : 130.25;
  totalTime[WHITE] = 60;
  totalTime[BLACK] = 65.5;
  sideToMove = BLACK;
  firstSide = WHITE;
  moveNumber = version == 1 ? 4 : 5;
  roundNumber = 2;
  castlingAllowed = true;
  queenSideCastling = false;
  enPassantAllowed = true;
  boardRows = 5;
  boardCols = 5;
  static const int rows[6][6] = {{0, 10, 9, 0, 0, 0}, {0, -5, -3, -2, -6, -4}, {0, -1, -1, 0, -1, -1},
                                 {0, 0, 0, -1, 0, 0}, {0, 1, 1, 1, 0, 1},      {0, 5, 3, 2, 6, 4}};
  std::memset(GameBoard, 0, sizeof GameBoard);
  for (int r = 0; r <= 5; ++r)
    for (int c = 0; c <= 5; ++c) GameBoard[r][c] = static_cast<PieceCode>(rows[r][c]);
  DefaultPromoSlot = 3;
  OfficerKinds[1] = 5;
  OfficerKinds[2] = 3;
  OfficerKinds[3] = 6;
  OfficerKinds[4] = 4;
  HistorySlot = 1;
  std::memcpy(PositionHistory[1], GameBoard, sizeof GameBoard);
  drawPending = true;
  drawSide = 2;
  drawRound = 12;
  drawMaterial[WHITE] = 10;
  drawMaterial[BLACK] = 9;
}
bool GameIs(int version) {
  return moveNumber == (version == 1 ? 4 : 5) && gameTime == (version == 1 ? 125.5 : 130.25) &&
         boardCols == 5 && GameBoard[3][3] == -1 && drawRound == 12;
}

// One of the three files with the game's own routines for it.
struct GameFile {
  const char* name;
  std::function<void(int)> set;
  std::function<void()> save;  // as the game calls it: the result is ignored
  std::function<void()> load;
  std::function<bool(int)> is;
};

std::vector<GameFile> Files() {
  return {
      {kSettingsFile, SetSettings, [] { TransferSettings(2); },
       [] {
         colourDisplay = true;
         FixPalette(true);
         ApplyDefaults();
       },
       SettingsAre},
      {kScoreFile, SetScores, [] { SaveScores(); },
       [] {
         ResetShellState();
         LoadScores();
       },
       ScoresAre},
      {kSavedGameFile, SetGame, [] { TransferSavedGame(Transfer::kSave); },
       [] {
         ResetShellState();
         ResetRulesState();
         TransferSavedGame(Transfer::kLoad);
       },
       GameIs},
  };
}

class FilesFaultsTest : public ShellRun {
 protected:
  void TearDown() override {
    plat::InjectWriteFault(-1);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    ShellRun::TearDown();
  }
  // Every name in the folder besides the three files.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n != kSettingsFile && n != kScoreFile && n != kSavedGameFile && n != kRecordProgressFile &&
          n != kRecordFile)
        names.push_back(n);
    }
    return names;
  }
  // A ZORP game between two persons with White's knight out, quit at Black's
  // first prompt: the saved game and its moves so far are on disk.
  void QuitAtBlacksFirstMove() {
    NewConsole();
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c, true, {key::F(4), '1'});
    c.Answer("YOUR MOVE?", "5534", 21);
    c.QuitAt("YOUR MOVE?", 5);
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
  }
  // That game resumed and won by White's knight, which takes the king.
  static void WinTheResumedGame(ScriptedConsole& c) {
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
    c.Answer("YOUR MOVE?", "2131", 5);  // Black to move
    c.Answer("YOUR MOVE?", "3413", 21);
  }
  // Both versions' texts, leaving version 1 on disk and in memory.
  void Texts(const GameFile& f, std::string& one, std::string& two) {
    f.set(2);
    f.save();
    two = ReadFile(f.name);
    f.set(1);
    f.save();
    one = ReadFile(f.name);
    ASSERT_FALSE(one.empty());
    ASSERT_NE(one, two);
  }
};

// --- saves cut short ---------------------------------------------------------

TEST_F(FilesFaultsTest, ASaveCutShortAtAnyByteKeepsTheOldFileAndTheGameGoesOn) {
  for (const GameFile& f : Files()) {
    SCOPED_TRACE(f.name);
    std::string one, two;
    Texts(f, one, two);
    f.set(2);
    for (long fault = 0; fault <= static_cast<long>(two.size()); ++fault) {
      plat::InjectWriteFault(fault);
      f.save();  // returns normally: nothing is thrown, nothing shown
      const bool whole = fault == static_cast<long>(two.size());
      ASSERT_EQ(ReadFile(f.name), whole ? two : one) << "fault at byte " << fault;
      ASSERT_TRUE(f.is(2)) << "the game's own values changed, fault at byte " << fault;
      ASSERT_TRUE(Others().empty()) << "a temporary was left, fault at byte " << fault;
    }
    plat::InjectWriteFault(-1);
    // The one whole save is what the next run loads.
    f.load();
    EXPECT_TRUE(f.is(2));
  }
}

// A save killed at any moment leaves the old file or the new one, whole. The
// child saves the two versions in turn until it is killed.
TEST_F(FilesFaultsTest, ASaveKilledAtAnyMomentLeavesOneWholeVersion) {
  for (const GameFile& f : Files()) {
    SCOPED_TRACE(f.name);
    std::string one, two;
    Texts(f, one, two);
    // Spread the kills over a few saves' time.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) f.save();
    const long save_us = std::max<long>(
        1,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
            5);
    int seen[2] = {0, 0};
    for (int kill = 0; kill < 60; ++kill) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        for (int v = 2;; v = 3 - v) {
          f.set(v);
          f.save();
        }
      }
      ::usleep(static_cast<useconds_t>((kill * 7919L) % (4 * save_us + 1)));
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      const std::string text = ReadFile(f.name);
      ASSERT_TRUE(text == one || text == two) << "kill " << kill << " left:\n" << text;
      ++seen[text == one ? 0 : 1];
    }
    // Only the game's own temporaries may be left, and the next save of this
    // file in a later run removes them.
    const std::regex own(std::string(f.name).replace(7, 1, "\\.") + "\\.[A-Za-z0-9]{6}");
    const std::size_t left = Others().size();
    for (const std::string& n : Others()) {
      EXPECT_TRUE(std::regex_match(n, own)) << n;
      const timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(::utimes((dir_ / n).c_str(), old), 0);
    }
    f.set(1);
    f.save();
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(ReadFile(f.name), one);
    f.load();
    EXPECT_TRUE(f.is(1));
    RecordProperty(std::string(f.name) + " old/new/temporaries after kills",
                   std::to_string(seen[0]) + "/" + std::to_string(seen[1]) + "/" + std::to_string(left));
  }
}

TEST_F(FilesFaultsTest, AReadOnlyFolderFailsEverySaveSilently) {
  std::vector<std::string> before;
  for (const GameFile& f : Files()) {
    f.set(1);
    f.save();
    before.push_back(ReadFile(f.name));
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  // Root writes anywhere, so the game runs as an ordinary user here.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    int failures = 0;
    for (const GameFile& f : Files()) {
      f.set(2);
      f.save();
      if (!f.is(2)) ++failures;  // the game's values stay as they were
    }
    // Deleting the saved game fails as well, and says so to its caller.
    if (DeleteSavedGame()) ++failures;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
  std::size_t k = 0;
  for (const GameFile& f : Files()) {
    EXPECT_EQ(ReadFile(f.name), before[k++]) << f.name;
    f.load();
    EXPECT_TRUE(f.is(1)) << f.name;
  }
  EXPECT_TRUE(Others().empty());
}

// The whole program on a full disk: it resumes the game saved before, plays
// and quits during the game again; every file is still the one saved before,
// so the next run resumes the same position once more. The screen shows no
// file error, but the run ends unsuccessfully, since the game in progress was
// not kept, with a line for each file that could not be written.
TEST_F(FilesFaultsTest, AFullDiskLosesOnlyTheUpdatesAndTheProgramRunsOn) {
  {
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c);
    c.Answer("YOUR MOVE?", "4131", 21);
    c.QuitAt("YOUR MOVE?", 21);
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
  }
  const std::string settings = ReadFile(kSettingsFile), game = ReadFile(kSavedGameFile),
                    scores = ReadFile(kScoreFile), moves = ReadFile(kRecordProgressFile);
  ASSERT_FALSE(settings.empty());
  ASSERT_FALSE(game.empty());
  ASSERT_FALSE(scores.empty());

  for (long fault : {0L, 1L, 20L, 200L}) {
    SCOPED_TRACE("disk full after " + std::to_string(fault) + " bytes");
    NewConsole();
    plat::InjectWriteFault(fault);
    ScriptedConsole& c = console();
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
    int move = 0;
    c.Answer("YOUR MOVE?", "4434", 21).onSight = [&] { move = moveNumber; };
    c.QuitAt("YOUR MOVE?", 21);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(c.AllAnswered());
    EXPECT_FALSE(c.EverShown("No space")) << "a file error on the game screen";
    // The score and the settings are short: a disk that fills late takes
    // only the saved game.
    std::string report = "velkris: VELKRIS.TMP: not saved: No space left on device\n";
    if (fault < static_cast<long>(scores.size()))
      report += "velkris: VELKRIS.SCR: not saved: No space left on device\n";
    if (fault < static_cast<long>(settings.size()))
      report += "velkris: VELKRIS.SET: not saved: No space left on device\n";
    EXPECT_EQ(FileFailureReport(), report);
    EXPECT_EQ(move, 3);  // the position saved before the disk filled up
    plat::InjectWriteFault(-1);
    EXPECT_EQ(ReadFile(kSettingsFile), settings);
    EXPECT_EQ(ReadFile(kSavedGameFile), game);
    EXPECT_EQ(ReadFile(kScoreFile), scores);
    EXPECT_EQ(ReadFile(kRecordProgressFile), moves);
    EXPECT_TRUE(Others().empty());
  }
}

// A FIFO under the score's name (and a folder under the saved game's) is left
// alone: those writes fail as on a full disk, the game carries on, and only
// the run's end tells of them. The game in progress cannot be kept here, and
// its moves so far, which go with a saved game, are not written either.
TEST_F(FilesFaultsTest, WhatIsNotARegularFileIsLeftAloneAndToldOfAtTheEnd) {
  ASSERT_EQ(::mkfifo(kScoreFile, 0600), 0);
  fs::create_directory(kSavedGameFile);
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  c.Answer("YOUR MOVE?", "4131", 21);
  c.QuitAt("YOUR MOVE?", 21);
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(c.AllAnswered());
  EXPECT_TRUE(fs::is_fifo(kScoreFile));
  EXPECT_TRUE(fs::is_directory(kSavedGameFile));
  EXPECT_TRUE(fs::is_regular_file(kSettingsFile));
  EXPECT_FALSE(fs::exists(kRecordProgressFile)) << "moves so far written for a game that was not saved";
  EXPECT_EQ(FileFailureReport(),
            "velkris: VELKRIS.TMP: not resumed, not saved: not a regular file\n"
            "velkris: VELKRIS.SCR: not saved: not a regular file\n");
}

// The record's two files follow the same rule in the named folder, and their
// failures are told with the path: the moves so far that cannot be saved cost
// only the record's start (the game itself is kept, so the run succeeds), and
// a finished game that cannot be added to the record is told as lost.
TEST_F(FilesFaultsTest, TheRecordsFilesAreToldOfInTheGamesFolder) {
  fs::create_directory("games");
  fs::create_directory(std::string("games/") + kRecordProgressFile);
  {
    SetGameFolder("games");
    ScriptedConsole& c = console();
    AnswerNewGameQuestions(c, true, {key::F(4), '1'});
    c.Answer("YOUR MOVE?", "5534", 21);
    c.QuitAt("YOUR MOVE?", 5);
    EXPECT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
    EXPECT_EQ(FileFailureReport(), "velkris: games/VELKRIS.MOV: not saved: not a regular file\n");
    EXPECT_TRUE(fs::is_regular_file(std::string("games/") + kSavedGameFile));
  }
  fs::remove(std::string("games/") + kRecordProgressFile);
  ASSERT_EQ(::mkfifo((std::string("games/") + kRecordFile).c_str(), 0600), 0);
  NewConsole();
  SetGameFolder("games");
  ScriptedConsole& c = console();
  WinTheResumedGame(c);
  c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21).contains = true;
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 1);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(FileFailureReport(), "velkris: games/VELKRIS.REC: 1 game not recorded: not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(std::string("games/") + kRecordFile));
  // The game the record could not take keeps its saved game.
  EXPECT_TRUE(fs::exists(std::string("games/") + kSavedGameFile));
}

// A game that ends on a disk too full for the record loses nothing more:
// the saved game it was resumed from and its moves so far stay as they were,
// the record is left byte for byte as it was (none is made where there was
// none), and the run ends unsuccessfully, the game counted as lost. The same
// holds for a later game of the run: the kept files are not deleted at its end.
TEST_F(FilesFaultsTest, AGameTheRecordCannotTakeKeepsItsSavedGameAndFailsTheRun) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "a record of earlier games" : "no record yet");
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    QuitAtBlacksFirstMove();
    const std::string record = "DATE 2026-01-02 03:04:05\r\nearlier games\r\n";
    if (earlier) WriteFile(kRecordFile, record);
    const std::string game = ReadFile(kSavedGameFile), moves = ReadFile(kRecordProgressFile);
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(moves.empty());
    // Room for the score and the settings, not for the game's block.
    const long room =
        static_cast<long>(std::max(ReadFile(kScoreFile).size(), ReadFile(kSettingsFile).size()));
    NewConsole();
    plat::InjectWriteFault(room);
    ScriptedConsole& c = console();
    WinTheResumedGame(c);
    // Then the disk has room again, and a second game, resigned at once, is
    // recorded: its end must not delete what the first one kept either.
    bool keptAsItWas = false;
    c.AnswerContaining("PRESS ANY KEY FOR NEXT GAME", " ", 21).onSight = [&] {
      keptAsItWas = earlier ? ReadFile(kRecordFile) == record : !fs::exists(kRecordFile);
      plat::InjectWriteFault(-1);
    };
    AnswerNewGameQuestions(c);
    c.Answer("YOUR MOVE?", "R", 21);
    c.Answer("RESIGN (Y/N)?", "Y", 21);
    c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21).contains = true;
    c.AnswerContaining("QUIT?  ", "Y", 12);
    EXPECT_EQ(Run(), 1);
    plat::InjectWriteFault(-1);
    EXPECT_TRUE(c.AllAnswered());
    EXPECT_EQ(FileFailureReport(), "velkris: VELKRIS.REC: 1 game not recorded: No space left on device\n");
    EXPECT_EQ(ReadFile(kSavedGameFile), game);
    EXPECT_EQ(ReadFile(kRecordProgressFile), moves);
    EXPECT_TRUE(keptAsItWas) << "the failed append changed the record (or left an empty one)";
    // The record holds what it held, then the second game alone.
    const std::vector<RecordBlock> blocks = SplitRecord(ReadFile(kRecordFile));
    ASSERT_EQ(blocks.size(), earlier ? 2u : 1u);
    EXPECT_EQ(ReadFile(kRecordFile).rfind(record, 0) == 0, earlier);
    EXPECT_NE(blocks.back().lines.back().find("GAME NUMBER 2"), std::string::npos)
        << blocks.back().lines.back();
    EXPECT_TRUE(Others().empty());
  }
}

// One rule for the saved game and its moves so far: what the game may not
// write (a link, to a saved game or to a device, or a read-only file) it does
// not resume from either, and never deletes. The game starts as if the file
// were absent (a new game, or a resumed one whose record starts afresh), the
// file is left exactly as it was, and the run's end says why, once.
TEST_F(FilesFaultsTest, WhatTheGameMayNotWriteItNeitherResumesFromNorDeletes) {
  struct Case {
    const char* why;
    const char* name;  // the file spoiled
    enum { kLinkToCopy, kLinkToNull, kReadOnly } how;
    const char* report;
  } cases[] = {
      {"saved game a link to a saved game", kSavedGameFile, Case::kLinkToCopy,
       "velkris: VELKRIS.TMP: not resumed, not deleted: not a regular file\n"},
      {"saved game a link to /dev/null", kSavedGameFile, Case::kLinkToNull,
       "velkris: VELKRIS.TMP: not resumed, not deleted: not a regular file\n"},
      {"saved game read-only", kSavedGameFile, Case::kReadOnly,
       "velkris: VELKRIS.TMP: not resumed, not deleted: Permission denied\n"},
      {"moves so far a link to /dev/null", kRecordProgressFile, Case::kLinkToNull,
       "velkris: VELKRIS.MOV: not resumed, not deleted: not a regular file\n"},
      {"moves so far read-only", kRecordProgressFile, Case::kReadOnly,
       "velkris: VELKRIS.MOV: not resumed, not deleted: Permission denied\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    for (const auto& e : fs::directory_iterator(dir_)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(e.path());
    }
    QuitAtBlacksFirstMove();
    const std::string text = ReadFile(k.name);
    ASSERT_FALSE(text.empty());
    switch (k.how) {
      case Case::kLinkToCopy:
        fs::rename(k.name, "copy");
        fs::create_symlink("copy", k.name);
        break;
      case Case::kLinkToNull:
        fs::remove(k.name);
        fs::create_symlink("/dev/null", k.name);
        break;
      case Case::kReadOnly:
        ASSERT_EQ(::chmod(k.name, 0444), 0);
        break;
    }
    const bool gameSpoiled = std::string(k.name) == kSavedGameFile;
    NewConsole();
    ScriptedConsole& c = console();
    if (gameSpoiled) {
      // A new game, resigned at once.
      AnswerNewGameQuestions(c);
      c.Answer("YOUR MOVE?", "R", 21);
      c.Answer("RESIGN (Y/N)?", "Y", 21);
    } else {
      WinTheResumedGame(c);
    }
    c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", {key::F(1)}, 21).contains = true;
    c.AnswerContaining("QUIT?  ", "Y", 12);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(c.AllAnswered());
    EXPECT_EQ(FileFailureReport(), k.report);
    switch (k.how) {
      case Case::kLinkToCopy:
        EXPECT_EQ(fs::read_symlink(k.name), "copy");
        EXPECT_EQ(ReadFile("copy"), text);
        break;
      case Case::kLinkToNull:
        EXPECT_EQ(fs::read_symlink(k.name), "/dev/null");
        break;
      case Case::kReadOnly:
        EXPECT_EQ(ReadFile(k.name), text);
        EXPECT_EQ(fs::status(k.name).permissions() & fs::perms::all, fs::perms(0444));
        break;
    }
    // The moves so far go with their saved game: kept while it is.
    if (gameSpoiled) {
      EXPECT_TRUE(fs::is_regular_file(kRecordProgressFile));
    } else {
      EXPECT_FALSE(fs::exists(kSavedGameFile));
    }
    // The game played is recorded whole: a resumed one from its resumed
    // position, since its moves so far could not be read.
    const std::vector<RecordBlock> blocks = SplitRecord(ReadFile(kRecordFile));
    ASSERT_EQ(blocks.size(), 1u);
    auto g = std::make_unique<GameRecord>();
    std::string ending, error;
    ASSERT_TRUE(ParseRecordBlock(blocks[0], *g, ending, error)) << error;
    EXPECT_EQ(g->Plies(), gameSpoiled ? 0 : 2);
  }
}

// Only the latest write of each file counts: a score saved after a failed
// save is in order; the saved game that could not be deleted at a game's end
// is told of (the next start would resume the finished game).
TEST_F(FilesFaultsTest, TheReportFollowsEachFilesLatestWrite) {
  SetScores(1);
  plat::InjectWriteFault(3);
  EXPECT_FALSE(SaveScores());
  EXPECT_EQ(FileFailureReport(), "velkris: VELKRIS.SCR: not saved: No space left on device\n");
  plat::InjectWriteFault(-1);
  EXPECT_TRUE(SaveScores());
  EXPECT_EQ(FileFailureReport(), "");
  ASSERT_EQ(::mkfifo(kSavedGameFile, 0600), 0);
  EXPECT_FALSE(DeleteSavedGame());
  EXPECT_EQ(FileFailureReport(), "velkris: VELKRIS.TMP: not deleted: not a regular file\n");
  ResetFilesState();
  EXPECT_EQ(FileFailureReport(), "");
  // A run on a file system without locks went without one, and says so.
  NoteLockUnavailable(EOPNOTSUPP);
  EXPECT_EQ(
      FileFailureReport(),
      "velkris: VELKRIS.LCK: not locked: Operation not supported (another copy could have played on the "
      "same files)\n");
}

// A run that finds all three files spoiled part-way starts as documented: a
// new game is set up, with the settings and tallies read before the bad
// fields.
TEST_F(FilesFaultsTest, SpoiledFilesGiveANewGameWithWhatWasReadBeforeTheFault) {
  SetGame(1);
  ASSERT_TRUE(TransferSavedGame(Transfer::kSave));
  std::string game = ReadFile(kSavedGameFile);
  game.replace(game.find(" 4 "), 3, " 40000 ");  // the move counter outside 16 bits
  WriteFile(kSavedGameFile, game);
  // Both sides played from the keyboard, pause 3, level 4; the first colour
  // is a number of 41 digits.
  WriteFile(kSettingsFile, Zoned({" 1 ", " 1 ", " 3 ", " 4 "}) + Zoned({" 0 ", "-1 "}) +
                               Zoned({std::string(41, '5').c_str(), " 6 ", " 4 ", " 7 "}));
  // Two tallies, then the file goes on past 64 KB before the third.
  WriteFile(kScoreFile, " 8  9 " + std::string(plat::kMaxTextFileBytes, ' ') + " 10 \r\n");
  NewConsole();
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c);
  int players[3] = {0, 0, 0}, tally[3] = {-1, -1, -1}, colours[2] = {0, 0};
  float pause = 0;
  c.QuitAt("YOUR MOVE?", 21);
  c.AnswerContaining("QUIT", "", 1).onSight = [&] {
    players[1] = playerType[WHITE];
    players[2] = playerType[BLACK];
    pause = computerPause;
    for (int k = 0; k <= 2; ++k) tally[k] = matchTally[k];
    colours[0] = whiteColour;
    colours[1] = blackColour;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(c.AllAnswered());
  EXPECT_TRUE(c.EverShown("ZORP (1) OR ZORPER (2) CHESS?"));  // not resumed
  EXPECT_EQ(players[1], KEYBOARD);
  EXPECT_EQ(players[2], KEYBOARD);
  EXPECT_FLOAT_EQ(pause, 3.0f);
  EXPECT_EQ(colours[0], 7);  // the defaults from the bad field on
  EXPECT_EQ(colours[1], 4);
  EXPECT_EQ(tally[0], 8);
  EXPECT_EQ(tally[1], 9);
  EXPECT_EQ(tally[2], 0);
}

// --- spoiled fields ------------------------------------------------------------

// The fields of a file: where each number starts and how long it is.
struct Field {
  std::size_t at, len;
};
std::vector<Field> FieldsOf(const std::string& text) {
  std::vector<Field> fields;
  auto sep = [](char ch) { return ch == ' ' || ch == ',' || ch == '\r' || ch == '\n'; };
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && sep(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !sep(text[i])) ++i;
    if (i > start) fields.push_back({start, i - start});
  }
  return fields;
}

// Ways to spoil field k of a file; each one makes field k unreadable. A
// double field is spoiled past a double's range instead of 16 bits.
enum class Spoil { kGarbage, kOverlong, kOutside16Bits, kMissing, kPastTheSizeLimit };
const Spoil kSpoils[] = {Spoil::kGarbage, Spoil::kOverlong, Spoil::kOutside16Bits, Spoil::kMissing,
                         Spoil::kPastTheSizeLimit};
const char* SpoilName(Spoil s) {
  switch (s) {
    case Spoil::kGarbage:
      return "garbage";
    case Spoil::kOverlong:
      return "41 digits";
    case Spoil::kOutside16Bits:
      return "outside its range";
    case Spoil::kMissing:
      return "file ends before it";
    default:
      return "past 64 KB";
  }
}
std::string Spoiled(const std::string& text, const Field& f, Spoil s, const char* outside) {
  switch (s) {
    case Spoil::kGarbage:
      return text.substr(0, f.at) + "4x" + text.substr(f.at + f.len);
    case Spoil::kOverlong:
      return text.substr(0, f.at) + std::string(41, '1') + text.substr(f.at + f.len);
    case Spoil::kOutside16Bits:
      return text.substr(0, f.at) + outside + text.substr(f.at + f.len);
    case Spoil::kMissing:
      return text.substr(0, f.at);
    default:
      // Padded so that the field starts at the last byte that is read.
      return text.substr(0, f.at) + std::string(plat::kMaxTextFileBytes - 1 - f.at, ' ') + text.substr(f.at);
  }
}

TEST_F(FilesFaultsTest, SettingsKeepTheFieldsBeforeASpoiledOne) {
  // Every field differs from its default; the defaults after the spoiled
  // field show where the load stopped.
  const std::string text =
      Zoned({" 2 ", " 1 ", " 2.5 ", " 6 "}) + Zoned({"-1 ", " 0 "}) + Zoned({" 5 ", " 6 ", " 4 ", " 7 "});
  const std::vector<Field> fields = FieldsOf(text);
  ASSERT_EQ(fields.size(), 10u);
  // white, black, pause x 10, level, zorper, bottom, colours: file and defaults
  const int file[10] = {2, 1, 25, 6, 1, 0, 5, 6, 4, 7};
  const int defaults[10] = {1, 2, 10, 1, 0, 1, 7, 4, 2, 3};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    for (const Spoil s : kSpoils) {
      SCOPED_TRACE("field " + std::to_string(k + 1) + ": " + SpoilName(s));
      WriteFile(kSettingsFile, Spoiled(text, fields[k], s, k == 2 ? "1e39" : "32768"));
      colourDisplay = true;
      FixPalette(true);
      ApplyDefaults();
      int want[10];
      for (std::size_t i = 0; i < 10; ++i) want[i] = i < k ? file[i] : defaults[i];
      // The light squares' default, cyan, moves to white when White is cyan:
      // not with these values.
      EXPECT_EQ(playerType[WHITE], want[0]);
      EXPECT_EQ(playerType[BLACK], want[1]);
      EXPECT_FLOAT_EQ(computerPause, static_cast<float>(want[2]) / 10);
      EXPECT_EQ(level, want[3]);
      EXPECT_EQ(variantZorper, want[4] != 0);
      EXPECT_EQ(whiteAtBottom, want[5] != 0);
      EXPECT_EQ(whiteColour, want[6]);
      EXPECT_EQ(blackColour, want[7]);
      EXPECT_EQ(tieColour, want[8]);
      EXPECT_EQ(lightSquareColour, want[9]);
    }
  }
}

TEST_F(FilesFaultsTest, SettingsWithALineMissingReadTheNextLinesInItsPlace) {
  const std::string l1 = Zoned({" 2 ", " 1 ", " 2.5 ", " 6 "}), l2 = Zoned({"-1 ", " 0 "}),
                    l3 = Zoned({" 5 ", " 6 ", " 4 ", " 7 "});
  struct Case {
    std::string text;
    int white, black;
    float pause;
    int level;
    bool zorper, bottom;
    int wc, bc, tc, lc;
  } cases[] = {
      // -1 and 0 as players fall back; 5 is the pause, 6 the level; 4 and 7
      // are not flags; the colours keep their defaults.
      {l2 + l3, 1, 2, 5.0f, 6, false, true, 7, 4, 2, 3},
      // the colours are read as flags and colours: 5 and 6 fall back, 4 and
      // 7 are White's and Black's; tie and light squares keep their defaults.
      {l1 + l3, 2, 1, 2.5f, 6, false, true, 4, 7, 2, 3},
      {l1 + l2, 2, 1, 2.5f, 6, true, false, 7, 4, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(kSettingsFile, c.text);
    colourDisplay = true;
    FixPalette(true);
    ApplyDefaults();
    EXPECT_EQ(playerType[WHITE], c.white);
    EXPECT_EQ(playerType[BLACK], c.black);
    EXPECT_FLOAT_EQ(computerPause, c.pause);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(variantZorper, c.zorper);
    EXPECT_EQ(whiteAtBottom, c.bottom);
    EXPECT_EQ(whiteColour, c.wc);
    EXPECT_EQ(blackColour, c.bc);
    EXPECT_EQ(tieColour, c.tc);
    EXPECT_EQ(lightSquareColour, c.lc);
  }
}

// A tally out of range is brought inside and the rest are read; any other
// spoiled field keeps the tallies before it, and the file that could not be
// read is not overwritten by the next save: it is kept as VELKRIS.SCR.BAD
// (in place of one kept before), and the run's end says so.
TEST_F(FilesFaultsTest, ScoresKeepWhatCanBeKeptAndADamagedFileGoesAside) {
  const std::string text = Zoned({" 4 ", " 5 ", " 6 "});
  const std::string bad = std::string(kScoreFile) + kDamagedSuffix;
  const std::vector<Field> fields = FieldsOf(text);
  ASSERT_EQ(fields.size(), 3u);
  WriteFile(bad, "kept by an earlier run");
  for (std::size_t k = 0; k < fields.size(); ++k) {
    for (const Spoil s : kSpoils) {
      SCOPED_TRACE("field " + std::to_string(k + 1) + ": " + SpoilName(s));
      const std::string spoiled = Spoiled(text, fields[k], s, "-32769");
      WriteFile(kScoreFile, spoiled);
      ResetShellState();
      const bool clamped = s == Spoil::kOutside16Bits;
      EXPECT_EQ(LoadScores(), clamped);
      int want[3];
      for (std::size_t i = 0; i < 3; ++i) want[i] = i < k || (clamped && i > k) ? static_cast<int>(4 + i) : 0;
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(matchTally[i], want[i]) << "tally " << i;
      const std::string before = ReadFile(bad);
      EXPECT_TRUE(SaveScores());
      EXPECT_EQ(ReadFile(kScoreFile), Zoned({(" " + std::to_string(want[0]) + " ").c_str(),
                                             (" " + std::to_string(want[1]) + " ").c_str(),
                                             (" " + std::to_string(want[2]) + " ").c_str()}));
      EXPECT_EQ(ReadFile(bad), clamped ? before : spoiled);
      EXPECT_EQ(FileFailureReport(),
                clamped ? "" : "velkris: VELKRIS.SCR: could not be read, kept as VELKRIS.SCR.BAD\n");
      // Kept once: a later save of the run replaces the score as usual.
      WriteFile(bad, "kept by an earlier run");
      EXPECT_TRUE(SaveScores());
      EXPECT_EQ(ReadFile(bad), "kept by an earlier run");
      ResetFilesState();
    }
  }
  // An empty file is no score to keep.
  WriteFile(kScoreFile, "");
  ResetShellState();
  EXPECT_FALSE(LoadScores());
  EXPECT_TRUE(SaveScores());
  EXPECT_EQ(ReadFile(bad), "kept by an earlier run");
  EXPECT_EQ(FileFailureReport(), "");
}

// Every field of a saved game, spoiled in every way, and every line left out:
// the game is not resumed and nothing of the file reaches the game.
TEST_F(FilesFaultsTest, ASavedGameWithAnyFieldSpoiledOrALineMissingIsNotResumed) {
  for (const int rows : {5, 6}) {
    SetGame(1);
    boardRows = rows;
    if (rows == 6) std::memset(PositionHistory, 0, sizeof PositionHistory);
    ASSERT_TRUE(TransferSavedGame(Transfer::kSave));
    const std::string text = ReadFile(kSavedGameFile);
    const std::vector<Field> fields = FieldsOf(text);
    ASSERT_EQ(fields.size(), 3u + 2 + 5 + 2 + 6 * (rows + 1) * 11 + 5 + 1 + 5);

    std::vector<std::pair<std::string, std::string>> bad;
    for (std::size_t k = 0; k < fields.size(); ++k)
      for (const Spoil s : kSpoils) {
        // Past the size limit: the first and last field of every line are
        // enough, and spare the disk 64 KB for each of the others.
        const bool lineEdge = k == 0 || k + 1 == fields.size() || text[fields[k].at - 1] == '\n' ||
                              text[fields[k].at + fields[k].len] == '\r';
        if (s == Spoil::kPastTheSizeLimit && !lineEdge) continue;
        bad.emplace_back("field " + std::to_string(k + 1) + ": " + SpoilName(s),
                         Spoiled(text, fields[k], s, k < 3 ? "1e400" : "32768"));
      }
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end + 2 - at));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows + 18));
    for (std::size_t drop = 0; drop < lines.size(); ++drop) {
      std::string t;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (i != drop) t += lines[i];
      bad.emplace_back("line " + std::to_string(drop + 1) + " missing", t);
    }

    // Some four thousand files: on a memory file system where there is one.
    std::string scratch =
        fs::exists("/dev/shm") ? "/dev/shm/velkris-spoiled-XXXXXX" : (dir_ / "XXXXXX").string();
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
    const std::string path = scratch + "/VELKRIS.TMP";
    for (const auto& [why, spoiled] : bad) {
      WriteFile(path, spoiled);
      ResetShellState();
      SetGame(2);
      resumedGame = false;
      EXPECT_FALSE(TransferSavedGameFile(Transfer::kLoad, path.c_str())) << rows << " rows, " << why;
      EXPECT_FALSE(resumedGame) << why;
      EXPECT_TRUE(GameIs(2)) << rows << " rows, " << why;
    }
    fs::remove_all(scratch);
    // The same file unspoiled and padded past the size limit after its last
    // field is still whole.
    WriteFile(kSavedGameFile, text + std::string(plat::kMaxTextFileBytes, ' '));
    EXPECT_TRUE(TransferSavedGame(Transfer::kLoad)) << rows << " rows";
    EXPECT_TRUE(GameIs(1));
  }
}

}  // namespace
}  // namespace shelltest
