#include "shell/clocks.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/format.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/event_keys.h"
#include "shell/files.h"
#include "shell/record.h"
#include "shell/shutdown.h"
#include "state/state.h"
#include "ui/board_view.h"
#include "ui/readouts.h"
#include "ui/screen_map.h"

namespace {

constexpr const char* kEndTune = "MBMLT255L64O3C>C<C>C<C>C<C>C<C";
constexpr const char* kNextGamePrompt = "PRESS ANY KEY FOR NEXT GAME    ";

void SideColour(int side) { plat::SetColour(side == WHITE ? whiteColour : blackColour, panelBackground); }

}  // namespace

// Drawing the clock moves the cursor and changes the colours, so it runs between the two
// PreserveScreenState calls; the tick can then interrupt other output.
void ClockTick() {
  PreserveScreenState(1);
  ShowClock();
  PreserveScreenState(2);
  NoticeStopRequest();
}

std::string ClockText(double timeOfDay) {
  // Hundredths of 50 or more round the seconds up, carrying into the hours.
  long seconds = std::lround(std::floor(timeOfDay * 100.0 + 0.5)) / 100;
  const long hundredths = std::lround(std::floor(timeOfDay * 100.0 + 0.5)) % 100;
  if (hundredths >= 50) ++seconds;
  // Rounding up just before midnight gives 86400, which must wrap: 86399.5 becomes 86399 seconds
  // and 50 hundredths, then 86400, and shows as 00:00:00.
  seconds %= 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void ShowClock() {
  plat::SetColour(clrCyan, panelBackground);
  LocateField(Field::kTimeOfDay);
  plat::Write(ClockText(plat::TimeOfDay()));
  if (!gameRunning) return;
  gameTime = std::fmin(gameTime + 1, kGameTimeLimit);
  totalTime[sideToMove] = std::fmin(totalTime[sideToMove] + 1, kSideTimeLimit);
  moveTime[sideToMove] = std::fmin(moveTime[sideToMove] + 1, kSideTimeLimit);
  ShowGameClock();
  ShowSideTimes();
}

void ShowGameClock() {
  plat::SetColour(clrMagenta, panelBackground);
  LocateField(Field::kGameClock);
  plat::Write(FormatDuration(gameTime));
  if (debugLevel > 0) {
    plat::SetColour(clrWhite, panelBackground);
    LocateField(Field::kMemoryFigure);
    plat::Write(FormatNumber(static_cast<double>(plat::FreeMemoryBytes()), "#######"));
  }
}

void ShowSideTimes() {
  LocateField(Field::kSideTimes);
  SideColour(WHITE);
  plat::Write(FormatNumber(totalTime[WHITE], "WHITE:####### SEC"));
  SideColour(BLACK);
  plat::Write(FormatNumber(totalTime[BLACK], "  BLACK:####### SEC"));
  LocateField(Field::kMoveTime);
  if (!gameRunning) {
    plat::SetColour(clrWhite, panelBackground);
    plat::Write(std::string(FieldAt(Field::kMoveTime).width, ' '));
  } else {
    SetSideColour(sideToMove, 0);
    plat::Write(FormatNumber(moveTime[sideToMove], "CURRENT MOVE:####### SEC"));
  }
  plat::SetColour(clrWhite, panelBackground);
}

void ShowTurnHeader() {
  plat::SetColour(clrWhite, panelBackground);
  LocateField(Field::kTurnHeader);
  plat::Write(FormatUsing(
      "GAME:#####  ROUND:#####  MOVE:#####",
      {static_cast<double>(gameNumber), static_cast<double>(roundNumber), static_cast<double>(moveNumber)}));
  plat::Write("  PLAYER: ");
  SideColour(sideToMove);
  plat::Write(sideToMove == WHITE ? "WHITE" : "BLACK");
  plat::SetColour(clrWhite, panelBackground);
}

namespace {

// A tally in its field of the match line, which keeps the template's width at
// any value, so that the legends after the line stay where they are: a
// number too wide for its digits is shown after "%" in the place of the colon
// and of the blanks before the name ("  WHITE:####" shows 12345 as
// " WHITE%12345").
std::string TallyField(int tally, std::string_view tmpl) {
  const int value = std::clamp(tally, 0, kTallyLimit);
  const std::string text = FormatNumber(value, tmpl);
  if (text.size() <= tmpl.size()) return text;
  std::string name(tmpl.substr(0, tmpl.find(':')));
  const std::string wide = "%" + NumText(value);
  while (name.size() + wide.size() > tmpl.size() && !name.empty() && name.front() == ' ') name.erase(0, 1);
  return (name + wide).substr(0, tmpl.size());
}

}  // namespace

void ShowMatchLine() {
  LocateField(Field::kMatchLine);
  plat::SetColour(clrMagenta, panelBackground);
  plat::Write("MATCHES: ");
  plat::SetColour(tieColour, panelBackground);
  plat::Write(TallyField(matchTally[0], "TIE:######"));
  SideColour(WHITE);
  plat::Write(TallyField(matchTally[1], "  WHITE:####"));
  SideColour(BLACK);
  plat::Write(TallyField(matchTally[2], "  BLACK:####"));
  plat::SetColour(clrWhite, panelBackground);
}

// Gives the starting column for a text on an 80-column line, moved right by one where needed to
// make it even: 31 characters give k = 15, and 25 is odd, so the text starts in column 26. With 80
// characters the result would be 0 and becomes 1.
int Centre(std::string_view text) {
  const int k = static_cast<int>(text.size()) / 2;
  const int col = (40 - k) % 2 == 0 ? 40 - k : 41 - k;
  // A full-width text would land on column 0, off the screen.
  return col < 1 ? 1 : col;
}

std::string ResultText() {
  std::string text = winner == 0 ? "DRAW IN " : winner == WHITE ? "WHITE" : "BLACK";
  if (winner > 0) text += " WINS ";
  text += "GAME NUMBER" + NumberText(gameNumber) + " IN" + NumberText(roundNumber) + " ROUND";
  if (roundNumber != 1) text += "S";
  text += " (TIME:" + NumberText(gameTime) + " SEC)";
  return text;
}

void FinishGame() {
  DisableKeys({key::kF1});
  gameRunning = false;
  if (soundOn) plat::PlayTune(kEndTune);
  const std::string text = ResultText();
  const ScreenField& field = FieldAt(Field::kResultLine);
  plat::SetColour(clrWhite, panelBackground);
  LocateField(field.field);
  plat::Write(std::string(field.width, ' '));
  if (winner > 0) {
    SetSideColour(winner, 2);
  } else {
    plat::SetColour(clrWhite + clrBright + 16, panelBackground);
  }
  plat::Locate(field.line, Centre(text));
  plat::Write(text);
  Pause(computerPause);
  // A 16-bit tally would wrap to a negative score; it stops at the top.
  if (winner >= 0 && winner <= 2 && matchTally[winner] < kTallyLimit) ++matchTally[winner];
  ShowMatchLine();
  if (soundOn) plat::Beep(1555 + std::round(300 * plat::Rnd()), 0.2, 0.1);
  SaveScores();
  // The saved game and its moves so far go only once the record holds the
  // game; after a game the record could not take, they stay for good.
  if (AppendRecord(text) && GamesNotRecorded() == 0) {
    DisableKeys({key::kF5});
    // The moves so far go with their saved game, never without it.
    if (DeleteSavedGame()) DeleteRecordProgress();
    EnableKeys({key::kF5});
  }
  EnableKeys({key::kF1});
  WaitForNextGame();
}

void WaitForNextGame() {
  const ScreenField& field = FieldAt(Field::kNextGamePrompt);
  plat::SetColour(clrWhite, panelBackground);
  LocateField(field.field);
  plat::Write(std::string(field.width, ' '));
  plat::SetColour(colourDisplay ? clrBlue : clrBlack, clrWhite);
  plat::Locate(field.line, Centre(kNextGamePrompt));
  plat::Write(kNextGamePrompt);
  const int countdownCol = plat::CursorCol() - 3;

  // Keys typed while the end tune plays do not skip the wait.
  while (plat::NotesQueued() > 0 || plat::KeyWaiting()) {
    plat::DiscardKeys();
    NoticeStopRequest();
    plat::Idle();
  }
  plat::DiscardKeys();

  const double start = plat::TimeOfDay();
  for (;;) {
    const double remaining = kNextGameWait - std::fabs(plat::TimeOfDay() - start);
    if (remaining <= 0) break;
    if (plat::ReadKey() != 0) break;
    plat::SetColour(colourDisplay ? clrRed : clrBlack, clrWhite);
    plat::Locate(field.line, countdownCol);
    plat::Write(FormatNumber(remaining, "###"));
    plat::SetColour(clrWhite, panelBackground);
    NoticeStopRequest();
    if (quitRequested) ShutDown();
    plat::Idle();
  }
}
