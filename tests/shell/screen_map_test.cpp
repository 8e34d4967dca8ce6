// Every writer of a fixed field keeps to its row of the screen's map, at the
// widest values it can be given: nothing it writes lands outside its fields,
// so no field can run into its neighbour.
#include "ui/screen_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/clocks.h"
#include "shell/legends.h"
#include "shell/panel.h"
#include "shell/questions.h"
#include "shell/record.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// A cell no writer makes: what still shows it was not written.
constexpr std::uint8_t kMarkChar = 254;
// Both the character and this attribute must still match for a cell to count as untouched, so a
// writer that changes only a cell's colour is caught too.
const std::uint8_t kMarkAttr = plat::MakeAttr(13, 5);

// Lines and columns count from 1, so both loops run up to and including the screen's size.
void MarkEveryCell() {
  for (int line = 1; line <= plat::kLines; ++line)
    for (int col = 1; col <= plat::kCols; ++col) plat::PutCell(line, col, kMarkChar, kMarkAttr);
}

// The far edges are exclusive: a field at column 1 with width 43 covers columns 1 to 43, and
// column 44 already belongs to something else.
bool Inside(const ScreenField& f, int line, int col) {
  return line >= f.line && line < f.line + f.lines && col >= f.col && col < f.col + f.width;
}

// What covers the cell in the map, for the message: "" for nothing.
std::string FieldsOver(int line, int col) {
  std::string names;
  for (const ScreenField& f : kScreenMap)
    if (Inside(f, line, col)) names += std::string(names.empty() ? "" : ", ") + f.shows;
  return names;
}

using ScreenMapTest = ShellRun;

// Each case marks the whole screen, runs its writers, then scans every cell: a changed cell must
// lie in a listed field, and each listed field must have at least one changed cell.
TEST_F(ScreenMapTest, EveryWriterStaysInsideItsFields) {
  struct Case {
    const char* what;
    std::vector<Field> fields;  // each must be written to, and nothing else
    std::function<void(ScriptedConsole&)> write;
  };
  // Queues one key a second before the question is asked, because the asking call only returns
  // once it has its answers. The time is stepped before use, so the first key comes two seconds
  // from now and the next at three.
  const auto keysFromNow = [](ScriptedConsole& c, const std::string& keys) {
    double at = c.Monotonic() + 1;
    for (char k : keys) c.Key(static_cast<unsigned char>(k), at += 1);
  };
  const Case cases[] = {
      {"the time of day between games", {Field::kTimeOfDay}, [](ScriptedConsole&) { ShowClock(); }},
      {"every clock at its limit",
       {Field::kTimeOfDay, Field::kGameClock, Field::kSideTimes, Field::kMoveTime},
       [](ScriptedConsole&) {
         // The first case makes the same call without setting up a game and allows the time of day
         // alone; here the three game fields must be written as well.
         gameRunning = true;
         sideToMove = BLACK;
         gameTime = kGameTimeLimit;
         totalTime[WHITE] = totalTime[BLACK] = moveTime[BLACK] = kSideTimeLimit;
         ShowClock();
       }},
      {"the side times between games",
       {Field::kSideTimes, Field::kMoveTime},
       [](ScriptedConsole&) {
         totalTime[WHITE] = totalTime[BLACK] = kSideTimeLimit;
         ShowSideTimes();
       }},
      {"the turn header at the counters' top",
       {Field::kTurnHeader},
       [](ScriptedConsole&) {
         gameNumber = roundNumber = moveNumber = kCounterLimit;
         sideToMove = BLACK;
         ShowTurnHeader();
       }},
      {"the match line at tallies past any width",
       {Field::kMatchLine},
       [](ScriptedConsole&) {
         // Black's count has four columns after its label in the line the run tests read, so a
         // five-digit 10000 would push past the end if written in full.
         matchTally[0] = 99999;
         matchTally[1] = kTallyLimit;
         matchTally[2] = 10000;
         ShowMatchLine();
       }},
      {"both option notes",
       {Field::kCastlingNote, Field::kEnPassantNote},
       [](ScriptedConsole&) {
         castlingAllowed = enPassantAllowed = true;
         ShowOptions();
       }},
      {"the title of the longer variant",
       {Field::kTitleLine},
       [](ScriptedConsole&) {
         variantZorper = true;
         ShowTitleLine();
       }},
      {"the changing legends at their widest",
       {Field::kSoundLegend, Field::kPlayerTypes, Field::kPauseReadout, Field::kLevelLegend,
        Field::kWhiteColourLegend, Field::kBlackColourLegend},
       [](ScriptedConsole&) {
         colourDisplay = true;
         FixPalette(true);
         soundOn = false;
         playerType[WHITE] = COMPUTER;
         playerType[BLACK] = KEYBOARD;
         computerPause = 9.9f;
         maxLevel = 9;
         // Two digits, above the maxLevel just set, where a level in play takes one.
         level = 99;
         ShowSoundLegend();
         ShowPlayerTypes();
         ShowPause();
         ShowLevel();
         ShowWhiteColourLegend();
         ShowBlackColourLegend();
       }},
      {"the variant, castling and en passant questions",
       {Field::kVariantQuestion, Field::kCastlingQuestion, Field::kEnPassantOrSizeQuestion},
       [&](ScriptedConsole& c) {
         // The 1 picks ZORP; in ZORPER the castling question is never asked and its field would
         // stay unwritten.
         keysFromNow(c, "1Y12");
         AskVariant();
       }},
      {"the board size and home row questions",
       {Field::kEnPassantOrSizeQuestion, Field::kHomeRowQuestion},
       [&](ScriptedConsole& c) {
         // Both answers are queued together: the first 2 picks the 6 x 5 board, the second puts
         // White's home row at the top.
         keysFromNow(c, "22");
         AskBoardSize();
         AskHomeRow();
       }},
      {"the difficulty question with the master level's longest think time",
       {Field::kLevelQuestion, Field::kMasterLevelNote},
       [&](ScriptedConsole& c) {
         maxLevel = 9;
         masterThinkSeconds = 12.25f;
         keysFromNow(c, "9");
         AskDifficultyLevel();
       }},
      {"a quit confirmed during a game, its box taken away again",
       {Field::kQuitNotice},
       [&](ScriptedConsole& c) {
         // Only the notice may differ afterwards, so the box must give back the marks it covered,
         // character and colour alike.
         gameRunning = true;
         keysFromNow(c, "Y");
         QuitConfirmation();
       }},
      {"the end of a game with the longest result",
       {Field::kResultLine, Field::kNextGamePrompt, Field::kMatchLine},
       [&](ScriptedConsole& c) {
         gameRunning = true;
         winner = WHITE;
         gameNumber = roundNumber = kCounterLimit;
         gameTime = kGameTimeLimit;
         BeginRecord();
         // This key ends the wait for the next game, which otherwise runs for 600 seconds on the
         // script's clock.
         keysFromNow(c, "x");
         FinishGame();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewConsole();
    plat::SetTextMode(true);
    FixPalette(true);
    // Marked last, after the mode and palette are set, so that any cell changed from here on is
    // the case's own doing.
    MarkEveryCell();
    k.write(console());
    int written[static_cast<int>(Field::kCount)] = {};
    for (int line = 1; line <= plat::kLines; ++line)
      for (int col = 1; col <= plat::kCols; ++col) {
        if (plat::ReadChar(line, col) == kMarkChar && plat::ReadAttr(line, col) == kMarkAttr) continue;
        // The search goes on after a match, so a cell shared by two listed fields counts for both.
        bool mine = false;
        for (Field f : k.fields)
          if (Inside(FieldAt(f), line, col)) {
            mine = true;
            ++written[static_cast<int>(f)];
          }
        EXPECT_TRUE(mine) << "written at " << line << "," << col << ", in "
                          << (FieldsOver(line, col).empty() ? "no field" : FieldsOver(line, col));
      }
    // Without this check a writer that drew nothing at all would pass.
    for (Field f : k.fields)
      EXPECT_GT(written[static_cast<int>(f)], 0) << FieldAt(f).shows << ": nothing written";
  }
}

}  // namespace
}  // namespace shelltest
