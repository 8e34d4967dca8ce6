/*
 * Checks that the game in progress and the match tallies survive being saved to disk and loaded
 * back, using real files in a temporary folder made for each test. The code under test works on
 * global state, so a round trip puts a GameState into the globals, saves, overwrites them with
 * sentinel values, loads, and compares a snapshot. A copy of the file written out by hand pins the
 * format. Altered or shortened versions of that copy show which values a load corrects and which
 * make it refuse the file and leave the state alone. Injected write faults show that a failed save
 * keeps the earlier file.
 */
#include "shell/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "rules/board.h"
#include "shell/game_state.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;

// Every value the saved game carries, plus the flag a load sets.
struct Snapshot {
  GameState game;
  bool resumed = false;
};

// Captures the globals as they stand, so that a snapshot taken before a load can be held against
// one taken after it. resumedGame is no part of GameState and has to be read separately.
Snapshot Take() {
  Snapshot s;
  s.game.Take();
  s.resumed = resumedGame;
  return s;
}

// These are EXPECT checks, so one call reports each part that differs and the test goes on. The
// turn is also compared by itself, which narrows down a mismatch in the whole game.
void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& what) {
  EXPECT_TRUE(a.game.turn == b.game.turn) << what << ": the turn's state";
  EXPECT_TRUE(a.game == b.game) << what << ": the game's state";
  EXPECT_EQ(a.resumed, b.resumed) << what << ": resumedGame";
}

// Row 0 holds the piece counts; the rows are then White's home row up to Black's.
const std::vector<std::vector<int>> kStartRows = {
    {0, 10, 10, 0, 0, 0}, {0, -5, -3, -2, -6, -4}, {0, -1, -1, -1, -1, -1},
    {0, 0, 0, 0, 0, 0},   {0, 1, 1, 1, 1, 1},      {0, 5, 3, 2, 6, 4},
};
// The start position after White's pawn in column 3 has stepped from row 2 to row 3 and Black has
// lost the pawn in column 4, hence the counts 10 and 9 in row 0. White's codes are negative and
// Black's positive.
const std::vector<std::vector<int>> kGameRows = {
    {0, 10, 9, 0, 0, 0}, {0, -5, -3, -2, -6, -4}, {0, -1, -1, 0, -1, -1},
    {0, 0, 0, -1, 0, 0}, {0, 1, 1, 1, 0, 1},      {0, 5, 3, 2, 6, 4},
};

// Clears the whole array first, so cells beyond the given rows and columns are 0. Nothing checks
// the size of rows: it must fit inside BoardArray.
void Fill(BoardArray& b, const std::vector<std::vector<int>>& rows) {
  std::memset(b, 0, sizeof(BoardArray));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) b[r][c] = static_cast<PieceCode>(rows[r][c]);
}

// A 5 x 5 ZORP game, Black to move in round 2, with a refused draw pending:
// KnownGameLines below is its file.
GameState KnownGame() {
  // The times are exact binary fractions (125.5, 60.25), so they can be compared with EXPECT_EQ
  // after a trip through text. queenSideCastling is left at its default, which the file shows as
  // the 0 between the two -1 flags. Index 0 of the per-side arrays is unused padding, since WHITE
  // is 1 and BLACK is 2.
  GameState g{.gameTime = 125.5,
              .totalTime = {0, 60.25, 65},
              .firstSide = WHITE,
              .castlingAllowed = true,
              .enPassantAllowed = true,
              .boardRows = 5,
              .boardCols = 5,
              .defaultPromoSlot = 3,
              .officerKinds = {0, 5, 3, 6, 4},
              .turn = {.historySlot = 2,
                       .sideToMove = BLACK,
                       .moveNumber = 4,
                       .roundNumber = 2,
                       .drawPending = true,
                       .drawSide = BLACK,
                       .drawRound = 12,
                       .drawMaterial = {0, 10, 9}}};
  Fill(g.turn.board, kGameRows);
  // historySlot is 2, so slot 2 repeats the board in play and slot 1 holds the position before it.
  // Slots 3 to 10 stay empty.
  Fill(g.history[1], kStartRows);
  Fill(g.history[2], kGameRows);
  return g;
}

// A 6 x 5 ZORPER game with every field different from its neighbours and
// from the defaults, and every history slot filled.
GameState DistinctGame() {
  // With no draw pending, the other draw fields may hold values such as a count of -3, and the
  // round trip must still carry them. The table of invalid files has a count of -1 refused, but
  // there a draw is pending.
  GameState g{.gameTime = 3599.875,
              .totalTime = {0, 0.5, 1e6},
              .firstSide = BLACK,
              .castlingAllowed = false,
              .queenSideCastling = true,
              .enPassantAllowed = false,
              .boardRows = 6,
              .boardCols = 5,
              .defaultPromoSlot = 4,
              .officerKinds = {0, 7, 9, 10, 12},
              .turn = {.historySlot = 10,
                       .sideToMove = WHITE,
                       .moveNumber = 31,
                       .roundNumber = 16,
                       .drawPending = false,
                       .drawSide = WHITE,
                       .drawRound = -4,
                       .drawMaterial = {0, 7, -3}}};
  // The position has to pass the load's own checks: one king (code 2) a side, and row 0 agreeing
  // with the board. Three negative codes give White's 3 and four positive ones give Black's 4.
  BoardArray& b = g.turn.board;
  b[1][1] = -2;
  b[1][5] = -12;
  b[2][3] = -10;
  b[6][2] = 2;
  b[5][4] = 8;
  b[3][3] = 9;
  b[4][1] = 11;
  b[0][1] = 3;
  b[0][2] = 4;
  // The remainder is 0 to 24, so the codes stay within -12 to 12, the range a load accepts. Slot 1
  // starts at 7 - 12 = -5; slot 10 ends at 93 % 25 - 12 = 6. Neighbouring cells and the same cell
  // in different slots differ, so a shifted or swapped slot shows up.
  for (int slot = 1; slot <= kHistorySlots; ++slot)
    for (int r = 0; r <= 6; ++r)
      for (int c = 0; c <= 5; ++c)
        g.history[slot][r][c] = static_cast<PieceCode>((slot * 7 + r * 3 + c) % 25 - 12);
  return g;
}

// The games every save and load must carry whole.
struct NamedGame {
  const char* name;
  GameState game;
};
// Built when the program starts, in order of definition within this file, so it must stay below
// the row tables that KnownGame reads.
const NamedGame kGames[] = {{"the known game", KnownGame()}, {"every field distinct", DistinctGame()}};

void SetKnownGame() { KnownGame().Put(); }

// The known game's file, written out by hand: zone lines as 14-column zones,
// tight lines as " n " / "-n " fields, CR LF after every line.
const char* const kRow0 = " 0  10  9  0  0  0 ";
// The rows are kept as separate strings because they appear twice in the file: each on its own
// line as the current board, and joined into one line as history slot 2.
const char* const kRow1 = " 0 -5 -3 -2 -6 -4 ";
const char* const kRow2 = " 0 -1 -1  0 -1 -1 ";
const char* const kRow3 = " 0  0  0 -1  0  0 ";
const char* const kRow4 = " 0  1  1  1  0  1 ";
const char* const kRow5 = " 0  5  3  2  6  4 ";

// A comma ends a line of the file, while literals with no comma between them run together as the
// zones of one line. The last number of a zone line is not padded to 14 columns. True is written
// as -1 and false as 0.
std::vector<std::string> KnownGameLines() {
  const std::string start =
      " 0  10  10  0  0  0 "
      " 0 -5 -3 -2 -6 -4 "
      " 0 -1 -1 -1 -1 -1 "
      " 0  0  0  0  0  0 "
      " 0  1  1  1  1  1 "
      " 0  5  3  2  6  4 ";
  // One history slot of a 5 x 5 board takes 36 numbers: 6 rows by 6 columns, counting row 0 and
  // column 0.
  std::string empty;
  for (int i = 0; i < 36; ++i) empty += " 0 ";
  std::vector<std::string> lines = {
      // One literal per 14-column zone.
      " 125.5        "
      " 60.25        "
      " 65 ",
      " 2            "
      " 1 ",
      " 4            "
      " 2            "
      "-1            "
      " 0            "
      "-1 ",
      " 5            "
      " 5 ",
      kRow0,
      kRow1,
      kRow2,
      kRow3,
      kRow4,
      kRow5,
      " 3  5  3  6  4 ",
      " 2 ",
      start,
      std::string(kRow0) + kRow1 + kRow2 + kRow3 + kRow4 + kRow5,
  };
  // Slots 1 and 2 are already in the list, so these eight complete the ten. With the draw line
  // after them the file has 23 lines.
  for (int slot = 3; slot <= 10; ++slot) lines.push_back(empty);
  lines.push_back(
      "-1            "
      " 2            "
      " 12           "
      " 10           "
      " 9 ");
  return lines;
}

// Joins the first count lines, which is how a file cut short is made. A count of 0 gives an empty
// text, and one past the end is held to the lines there are.
std::string Join(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\r\n";
  return text;
}
std::string Join(const std::vector<std::string>& lines) { return Join(lines, lines.size()); }

// Puts distinct values everywhere a load would write, so that any change shows.
void SetSentinelState() {
  // The resets come first, since they would wipe out the sentinel values set below them.
  ResetShellState();
  ResetRulesState();
  gameTime = 777;
  totalTime[WHITE] = 1;
  totalTime[BLACK] = 2;
  sideToMove = WHITE;
  firstSide = BLACK;
  moveNumber = 99;
  roundNumber = 50;
  boardRows = 6;
  boardCols = 5;
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) GameBoard[r][c] = static_cast<PieceCode>(r - c);
  DefaultPromoSlot = 1;
  OfficerKinds[1] = OfficerKinds[2] = OfficerKinds[3] = OfficerKinds[4] = 7;
  HistorySlot = 9;
  PositionHistory[4][2][2] = 11;
  drawSide = 1;
  drawRound = 33;
  // Must be false here, so that only a successful load can account for it being true afterwards.
  resumedGame = false;
}

// Gives each test its own folder and freshly reset globals, because the globals outlive a test
// within one process.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellState();
    ResetRulesState();
    plat::InjectWriteFault(-1);
    was_ = fs::current_path();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and tmpl holds the
    // real folder name only after the call.
    std::string tmpl = (fs::temp_directory_path() / "velkris-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    game_ = (fs::path(dir_) / "VELKRIS.TMP").string();
    scores_ = (fs::path(dir_) / "VELKRIS.SCR").string();
  }
  // Goes back to the earlier working directory before deleting the folder, since a test may have
  // made that folder the current one. The fault is switched off so that it cannot leak into a
  // later test.
  void TearDown() override {
    plat::InjectWriteFault(-1);
    fs::current_path(was_);
    fs::remove_all(dir_);
  }

  // Binary mode keeps CR and LF exactly as given. The temporary stream is closed at the end of the
  // statement, so the bytes are in the file before anyone loads it.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so callers first assert that the save
  // succeeded.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts whatever is in the folder, which also reveals a leftover temporary file.
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  bool Load(const std::string& text) {
    Put(game_, text);
    return TransferSavedGameFile(Transfer::kLoad, game_.c_str());
  }

  fs::path was_;
  std::string dir_, game_, scores_;
};

TEST_F(FilesTest, SavedGameIsWrittenExactlyAsLaidOut) {
  SetKnownGame();
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str()));
  const std::vector<std::string> lines = KnownGameLines();
  // Guards the handwritten list itself: a missing comma there would silently merge two lines.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(Get(game_), Join(lines));
}

TEST_F(FilesTest, SixRowBoardGivesTwentyFourLines) {
  SetKnownGame();
  // The extra row adds one board line, 23 + 1 = 24. The history slots grow longer but still take
  // one line each.
  boardRows = 6;
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str()));
  const std::string text = Get(game_);
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 24u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // no bare line ends
}

TEST_F(FilesTest, KnownFileLoadsEveryField) {
  const Snapshot want{KnownGame(), true};
  SetSentinelState();
  ASSERT_TRUE(Load(Join(KnownGameLines())));
  ExpectSame(Take(), want, "known file");
}

TEST_F(FilesTest, RoundTripReproducesEveryField) {
  for (const auto& [name, game] : kGames) {
    // Clears the rules state the previous game left behind before this one is put in place.
    ResetRulesState();
    game.Put();
    ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str())) << name;
    const Snapshot want{game, true};
    const std::string first = Get(game_);

    SetSentinelState();
    ASSERT_TRUE(TransferSavedGameFile(Transfer::kLoad, game_.c_str())) << name;
    ExpectSame(Take(), want, name);
    // Saving the loaded state again must give the same bytes, which also catches a loss that the
    // comparison of fields would not notice.
    ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str())) << name;
    EXPECT_EQ(Get(game_), first) << name;
  }
}

TEST_F(FilesTest, ReaderTakesCommasSingleSpacesAndLineEnds) {
  const Snapshot want{KnownGame(), true};
  const std::vector<std::string> lines = KnownGameLines();
  // Every number on one long line, single spaces; commas in place of every run
  // of spaces; every number on its own LF-ended line.
  std::vector<std::string> numbers;
  // Splits the lines on spaces into bare numbers, to be rejoined below with other separators.
  for (const std::string& line : lines) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) numbers.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  std::string single, commas, own_lines;
  for (const std::string& n : numbers) {
    single += n + " ";
    commas += n + ",";
    own_lines += n + "\n";
  }
  // Turns the first space of each pair into a comma. The nine spaces between 125.5 and 60.25
  // become four commas with spaces among them, so a reader that took each comma as a field of its
  // own would see empty fields.
  std::string mixed = Join(lines);
  for (std::size_t at = mixed.find("  "); at != std::string::npos; at = mixed.find("  ", at + 2))
    mixed[at] = ',';

  for (const std::string& text : {single, commas, own_lines, mixed}) {
    SetSentinelState();
    ASSERT_TRUE(Load(text)) << text;
    ExpectSame(Take(), want, text.substr(0, 40));
  }
}

// Values that are merely out of range are brought into range and the load still succeeds. Each
// case replaces one line of the known file, so the other columns expect that file's values.
// Negative times become 0, a side other than 1 or 2 becomes 1, and counters below 1 become 1: "0
// -3" gives move 1 and round 1.
TEST_F(FilesTest, LoadCorrectsTimesSidesAndCounters) {
  struct Case {
    std::size_t line;
    const char* text;
    double gameTime, white, black;
    int side, first, move, round;
  } cases[] = {
      {0, "-5 -1.5 -0", 0, 0, 0, 2, 1, 4, 2},
      {0, "10 -.25 3", 10, 0, 3, 2, 1, 4, 2},
      {1, "0 7", 125.5, 60.25, 65, 1, 1, 4, 2},
      {1, "3 2", 125.5, 60.25, 65, 1, 2, 4, 2},
      {1, "-1 -2", 125.5, 60.25, 65, 1, 1, 4, 2},
      {2, "0 -3 -1 0 -1", 125.5, 60.25, 65, 2, 1, 1, 1},
      {2, "1 1 -1 0 -1", 125.5, 60.25, 65, 2, 1, 1, 1},
      // Clocks beyond their screen fields hold the most those show; the
      // counters' 16-bit top is the top.
      {0, "1e308 1E300 9999999.5", kGameTimeLimit, kSideTimeLimit, kSideTimeLimit, 2, 1, 4, 2},
      {0, "359998.5 9999998 0", 359998.5, 9999998, 0, 2, 1, 4, 2},
      {0, "359999 9999999 0", kGameTimeLimit, kSideTimeLimit, 0, 2, 1, 4, 2},
      {2, "32767 32767 -1 0 -1", 125.5, 60.25, 65, 2, 1, 32767, 32767},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = KnownGameLines();
    lines[c.line] = c.text;
    // Set afresh for each case, so that a value left by the previous load cannot pass for this
    // one's.
    SetSentinelState();
    ASSERT_TRUE(Load(Join(lines))) << c.text;
    EXPECT_EQ(gameTime, c.gameTime) << c.text;
    EXPECT_EQ(totalTime[WHITE], c.white) << c.text;
    EXPECT_EQ(totalTime[BLACK], c.black) << c.text;
    EXPECT_EQ(sideToMove, c.side) << c.text;
    EXPECT_EQ(firstSide, c.first) << c.text;
    EXPECT_EQ(moveNumber, c.move) << c.text;
    EXPECT_EQ(roundNumber, c.round) << c.text;
    EXPECT_TRUE(resumedGame);
  }
}

// An empty history slot with one number replaced.
std::string HistoryLineWith(int index, int code) {
  // The index runs row by row, six cells to a row with column 0 included: 8 is row 1, column 2.
  std::string line;
  for (int i = 0; i < 36; ++i) line += i == index ? " " + std::to_string(code) + " " : " 0 ";
  return line;
}

TEST_F(FilesTest, InvalidFilesAreRejectedWholeAndChangeNothing) {
  // Line numbers count from 0: 3 is the size, 4..9 the board rows, 10 the
  // officers, 11 the history slot, 12..21 the history, 22 the draw line.
  struct Case {
    const char* why;
    std::size_t line;
    std::string text;
    // Used where one changed line would upset the piece counts as well. The White pawn on row 5
    // replaces a Black officer, so row 3 gives up its White pawn and the officer moves to row 4.
    // The counts stay at 10 and 9, and only the pawn's place can be the reason for refusal.
    std::vector<std::pair<std::size_t, std::string>> more = {};  // further lines changed
  } cases[] = {
      {"four rows", 3, " 4  5 "},
      {"seven rows", 3, " 7  5 "},
      {"no rows", 3, " 0  5 "},
      {"six columns", 3, " 5  6 "},
      {"four columns", 3, " 5  4 "},
      {"piece code 13", 6, " 0 -1 -1  0 -1  13 "},
      {"piece code -13", 8, " 0  0 -13 -1  0  0 "},
      {"code 13 in row 0", 4, " 0  10  9  0  13  0 "},
      {"code outside 16 bits", 7, " 0  0  0 -1  0  99999 "},
      {"default slot 0", 10, " 0  5  3  6  4 "},
      {"default slot 5", 10, " 5  5  3  6  4 "},
      {"officer kind 0", 10, " 3  5  0  6  4 "},
      {"officer kind 13", 10, " 3  5  3  6  13 "},
      {"history slot -1", 11, "-1 "},
      {"history slot 11", 11, " 11 "},
      {"history code 13", 14, HistoryLineWith(8, 13)},
      {"draw side -1", 22, "-1 -1  12  10  9 "},
      {"draw side 3", 22, "-1  3  12  10  9 "},
      {"countdown without a side", 22, "-1  0  12  10  9 "},
      {"eleven white pieces", 7, " 0 -1  0 -1  0  0 "},
      {"count disagrees with the board", 4, " 0  9  9  0  0  0 "},
      {"not a number", 2, " 4  2  x  0 -1 "},
      {"move counter too big", 2, " 40000  2 -1  0 -1 "},
      {"round counter past 16 bits", 2, " 4  32768 -1  0 -1 "},
      {"negative piece count at the refusal", 22, "-1  2  12 -1  9 "},
      {"piece count at the refusal above ten", 22, "-1  2  12  10  99 "},
      {"overlong number", 0, " 125.5  60.25  " + std::string(41, '6')},
      // Positions no game reaches.
      {"White without a king", 5, " 0 -5 -3 -6 -6 -4 "},
      {"two White kings", 5, " 0 -5 -2 -2 -6 -4 "},
      {"Black without a king", 9, " 0  5  3  6  6  4 "},
      {"a king to promote to", 10, " 3  5  2  6  4 "},
      {"a pawn to promote to", 10, " 3  1  3  6  4 "},
      {"a White pawn on its last row",
       9,
       " 0  5  3  2  6 -1 ",
       {{7, " 0  0  0  0  0  0 "}, {8, " 0  1  1  1  4  1 "}}},
      {"a Black pawn on its last row",
       5,
       " 0  1 -3 -2 -6 -4 ",
       {{6, " 0 -5 -1 -1 -1 -1 "}, {8, " 0  0  1  1  0  1 "}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = KnownGameLines();
    lines[c.line] = c.text;
    for (const auto& [line, text] : c.more) lines[line] = text;
    // With a matching count, so that only the bloc's size rejects it.
    if (std::string(c.why) == "eleven white pieces") lines[4] = " 0  11  9  0  0  0 ";
    SetSentinelState();
    // Taken after the sentinel values are set, so a load that stores some fields before it finds
    // the bad one is caught.
    const Snapshot before = Take();
    EXPECT_FALSE(Load(Join(lines))) << c.why;
    ExpectSame(Take(), before, c.why);
  }
}

TEST_F(FilesTest, FileCutShortAtAnyLineIsNotResumed) {
  const std::vector<std::string> lines = KnownGameLines();
  // Starts at 0, which is an empty file, and stops one line short of the whole.
  for (std::size_t keep = 0; keep < lines.size(); ++keep) {
    SetSentinelState();
    const Snapshot before = Take();
    EXPECT_FALSE(Load(Join(lines, keep))) << keep << " lines";
    ExpectSame(Take(), before, std::to_string(keep) + " lines");
    // Also cut inside the next line, after its first number.
    std::string text = Join(lines, keep) + lines[keep].substr(0, lines[keep].find(' ', 1) + 1);
    // The search starts at 1 to step over the sign column: "-1 " is kept from the draw line. A
    // line with a single number, such as the history slot, is skipped because the cut would keep
    // all of it.
    if (lines[keep].find(' ', 1) + 1 < lines[keep].size()) {
      EXPECT_FALSE(Load(text)) << keep << " lines and a bit";
      ExpectSame(Take(), before, std::to_string(keep) + " lines and a bit");
    }
  }
  // The uncut text must load, which shows that the cuts alone caused the refusals above.
  SetSentinelState();
  EXPECT_TRUE(Load(Join(lines, lines.size())));
}

TEST_F(FilesTest, MissingSavedGameIsNotResumed) {
  SetSentinelState();
  const Snapshot before = Take();
  EXPECT_FALSE(TransferSavedGameFile(Transfer::kLoad, game_.c_str()));
  ExpectSame(Take(), before, "no file");
}

TEST_F(FilesTest, SaveWithoutAPlayableBoardWritesNothing) {
  ResetShellState();  // boardRows 0: no game was ever set up
  EXPECT_FALSE(TransferSavedGameFile(Transfer::kSave, game_.c_str()));
  // Neither an empty saved game nor a temporary file may be left behind.
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(FilesTest, FailedSavesLeaveThePreviousFilesIntact) {
  SetKnownGame();
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str()));
  const std::string old_game = Get(game_);
  matchTally[0] = 4;
  ASSERT_TRUE(SaveScoresFile(scores_.c_str()));
  const std::string old_scores = Get(scores_);

  // These changes make the new contents differ from the old without changing the length of either
  // file, so each fault position below falls inside the data being written.
  moveNumber = 5;
  gameTime = 130;
  matchTally[0] = 5;
  // Steps of 7 spread the faults from the very start through the whole length of the saved game.
  for (long fault = 0; fault < static_cast<long>(old_game.size()); fault += 7) {
    plat::InjectWriteFault(fault);
    EXPECT_FALSE(TransferSavedGameFile(Transfer::kSave, game_.c_str())) << fault;
    EXPECT_EQ(Get(game_), old_game) << fault;
    // The scores file is much shorter, 33 bytes, so a later fault would never be reached and that
    // save would succeed.
    if (fault < static_cast<long>(old_scores.size())) {
      EXPECT_FALSE(SaveScoresFile(scores_.c_str())) << fault;
      EXPECT_EQ(Get(scores_), old_scores) << fault;
    }
    EXPECT_EQ(FileCount(), 2u) << "a temporary file was left, fault at " << fault;
  }
  // With the fault off the same save goes through and changes the file. This proves that the
  // comparisons in the loop could have told old from new.
  plat::InjectWriteFault(-1);
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, game_.c_str()));
  EXPECT_NE(Get(game_), old_game);
  SetSentinelState();
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kLoad, game_.c_str()));
  EXPECT_EQ(moveNumber, 5);
  EXPECT_EQ(gameTime, 130);
}

TEST_F(FilesTest, ScoresAreWrittenInZonesAndReadInAnySeparation) {
  matchTally[0] = 3;
  matchTally[1] = 1;
  matchTally[2] = 12;
  ASSERT_TRUE(SaveScoresFile(scores_.c_str()));
  EXPECT_EQ(Get(scores_),
            " 3            "
            " 1            "
            " 12 \r\n");

  for (const char* text : {"3,1,2", "3 1 2", "3\r\n1\r\n2\r\n", " 3 ,, 1\n 2"}) {
    // Clears the tallies, so numbers read from the previous text cannot satisfy the checks.
    ResetShellState();
    Put(scores_, text);
    EXPECT_TRUE(LoadScoresFile(scores_.c_str())) << text;
    EXPECT_EQ(matchTally[0], 3) << text;
    EXPECT_EQ(matchTally[1], 1) << text;
    EXPECT_EQ(matchTally[2], 2) << text;
  }
}

// A tally outside what the game counts is brought to the nearer end, 0 or
// the top, and the tallies after it are still read; a field that is no
// number ends the load, keeping the tallies read before it.
TEST_F(FilesTest, ScoreLoadClampsATallyOutOfRangeAndStopsAtGarbage) {
  struct Case {
    const char* text;
    // The result expected from LoadScoresFile: true only when all three tallies were read.
    // Clamping does not make it false. Unlike a saved game, a partial score file keeps what was
    // read: "3 x 2" leaves 3, 0, 0. Fractions are rounded, so 2.5 becomes 3.
    bool whole;
    int draws, white, black;
  } cases[] = {
      {"5 99999 3", true, 5, 32767, 3},
      {"-5 2 3", true, 0, 2, 3},
      {"4 -1 6", true, 4, 0, 6},
      {"1e9 -1e9 2.5", true, 32767, 0, 3},
      {"32767 32768 0", true, 32767, 32767, 0},
      {"3 1", false, 3, 1, 0},
      {"3 x 2", false, 3, 0, 0},
      {"x 1 2", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ResetShellState();
    Put(scores_, c.text);
    EXPECT_EQ(LoadScoresFile(scores_.c_str()), c.whole) << c.text;
    EXPECT_EQ(matchTally[0], c.draws) << c.text;
    EXPECT_EQ(matchTally[1], c.white) << c.text;
    EXPECT_EQ(matchTally[2], c.black) << c.text;
  }
  ResetShellState();
  // The loop left its last text on disk, so the file has to go before the missing-file case can be
  // tried.
  fs::remove(scores_);
  EXPECT_FALSE(LoadScoresFile(scores_.c_str()));
  EXPECT_EQ(matchTally[0] + matchTally[1] + matchTally[2], 0);
}

// The routines without a path work in the current directory under the game's
// own names.
TEST_F(FilesTest, DefaultFilesLiveInTheCurrentDirectory) {
  // The routines called here take no path, so moving into the temporary folder keeps them away
  // from files elsewhere. TearDown moves back.
  fs::current_path(dir_);
  SetKnownGame();
  matchTally[1] = 8;
  EXPECT_TRUE(TransferSavedGame(Transfer::kSave));
  EXPECT_TRUE(SaveScores());
  EXPECT_TRUE(fs::exists("VELKRIS.TMP"));
  EXPECT_TRUE(fs::exists("VELKRIS.SCR"));

  // Wipes both the game and the tallies, so the 4 and the 8 checked below must come from the
  // files.
  SetSentinelState();
  EXPECT_TRUE(TransferSavedGame(Transfer::kLoad));
  EXPECT_EQ(moveNumber, 4);
  EXPECT_TRUE(resumedGame);
  EXPECT_TRUE(LoadScores());
  EXPECT_EQ(matchTally[1], 8);

  EXPECT_TRUE(DeleteSavedGame());
  EXPECT_FALSE(fs::exists("VELKRIS.TMP"));
  EXPECT_TRUE(DeleteSavedGame());  // nothing left to delete is not a failure
  EXPECT_FALSE(TransferSavedGame(Transfer::kLoad));
  // Deleting the saved game must leave the scores alone.
  EXPECT_TRUE(fs::exists("VELKRIS.SCR"));
}

}  // namespace
