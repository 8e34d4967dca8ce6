#include "shell/panel.h"

#include <cctype>
#include <cstddef>
#include <iterator>

#include "help/help.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/clocks.h"
#include "shell/shutdown.h"
#include "state/state.h"
#include "ui/board_view.h"
#include "ui/screen_map.h"

bool helpInitialised = false;

namespace {

constexpr float kPauseStep = 0.1f;
constexpr float kPauseLow = 0.1f;
constexpr float kPauseHigh = 9.9f;

// The cursor and colours kept by F1 and F5 themselves: the clock tick that
// fires while their box or window waits uses PreserveScreenState's one slot.
struct SavedCursor {
  int line, col, fg, bg;
};
SavedCursor SaveCursor() {
  return {plat::CursorLine(), plat::CursorCol(), plat::Foreground(), plat::Background()};
}
void RestoreCursor(const SavedCursor& s) {
  plat::Locate(s.line, s.col);
  plat::SetColour(s.fg, s.bg);
}

constexpr const ScreenField& kBox = FieldAt(Field::kQuitBox);
constexpr int kBoxTop = kBox.line, kBoxBottom = kBox.line + kBox.lines - 1, kBoxLeft = kBox.col,
              kBoxWidth = kBox.width;
struct SavedBox {
  plat::Cell cell[kBoxBottom - kBoxTop + 1][kBoxWidth];
};

void ClampPause() {
  if (computerPause < kPauseLow) computerPause = kPauseLow;
  if (computerPause > kPauseHigh) computerPause = kPauseHigh;
}

// A colour cycle over 2..7 that never lands on `other`.
void NextSideColour(int& colour, int other) {
  do {
    ++colour;
    if (colour < 2) colour = 7;
    if (colour > 7) colour = 2;
  } while (colour == other);
}

void Nothing() {}

// What each event key does, one line per key in key order: a new key is a line
// here and its handler.
struct Binding {
  key::Event key;
  plat::Handler handler;
};
// clang-format off
constexpr Binding kBindings[] = {
    {key::kF1, QuitConfirmation},
    {key::kF2, ToggleSound},
    {key::kF3, SwitchWhitePlayer},
    {key::kF4, SwitchBlackPlayer},
    {key::kF5, ShowInstructions},
    {key::kF6, NextWhiteColour},
    {key::kF7, LevelDown},
    {key::kF8, LevelUp},
    {key::kF9, NextBlackColour},
    {key::kF10, NextBorderColour},
    {key::kCursorUp, PauseUp},
    {key::kCursorLeft, Nothing},
    {key::kCursorRight, Nothing},
    {key::kCursorDown, PauseDown},
};
// clang-format on

constexpr bool EveryKeyBoundInOrder() {
  if (std::size(kBindings) != static_cast<std::size_t>(key::kEventKeys)) return false;
  for (std::size_t i = 0; i < std::size(kBindings); ++i)
    if (kBindings[i].key != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(EveryKeyBoundInOrder(), "every event key has one line in the table, in key order");

}  // namespace

void InstallEventHandlers() {
  for (const Binding& b : kBindings) plat::SetKeyHandler(b.key, b.handler);
  DisableAllKeys();
  plat::SetTickHandler(ClockTick);
  plat::SetClickKey(LegendClickKey);
}

void FixColours() {
  if (lightSquareColour == whiteColour)
    lightSquareColour = lightSquareColour == clrWhite ? clrCyan : clrWhite;
  while (tieColour == whiteColour || tieColour == blackColour) tieColour = Random(6) + 1;
}

void QuitConfirmation() {
  DisableKeys({key::kF1});
  if (soundOn) plat::Beep(1900, 1, 0.1);
  const SavedCursor before = SaveCursor();

  SavedBox box;
  plat::SetColour(15, colourDisplay ? 4 : 0);
  for (int line = kBoxTop; line <= kBoxBottom; ++line) {
    for (int i = 0; i < kBoxWidth; ++i) {
      box.cell[line - kBoxTop][i] = {plat::ReadChar(line, kBoxLeft + i), plat::ReadAttr(line, kBoxLeft + i)};
    }
    plat::Locate(line, kBoxLeft);
    for (int i = 0; i < kBoxWidth; ++i) plat::WriteChar(177);
  }
  plat::Locate(kBoxTop + 1, kBoxLeft + 2);

  plat::WaitMusicDone();
  if (soundOn) plat::Beep(2000, 1, 0.1);

  if (colourDisplay) {
    plat::SetColour(31, 4);
  } else {
    plat::SetColour(16, 7);
  }
  plat::Write("QUIT?  ");
  plat::Locate(plat::CursorLine(), plat::CursorCol() - 1);

  plat::DiscardKeys();
  int answer = 0;
  for (;;) {
    answer = plat::ReadKey();
    if (answer != 0) break;
    // An outside stop request answers for the user: it means quit.
    if (plat::StopPending()) {
      answer = 'Y';
      break;
    }
    plat::Idle();
  }
  if (answer < 256) answer = std::toupper(answer);
  if (answer == key::kCtrlK) {
    debugLevel = (debugLevel + 1) % 3;
    answer = 'N';
  }
  if (answer == 'Y' || answer == 'Q' || answer == key::kEsc) {
    plat::Write("Y");
    plat::SetColour(clrWhite + clrBright + 16, panelBackground);
    LocateField(Field::kQuitNotice);
    plat::Write("QUIT");
    quitRequested = true;
    if (!gameRunning) ShutDown();
  } else {
    plat::Write("N");
  }

  for (int line = kBoxTop; line <= kBoxBottom; ++line) {
    for (int i = 0; i < kBoxWidth; ++i) {
      const plat::Cell& c = box.cell[line - kBoxTop][i];
      plat::PutCell(line, kBoxLeft + i, c.ch, c.attr);
    }
  }
  RestoreCursor(before);
  EnableKeys({key::kF1});
}

void ToggleSound() {
  PreserveScreenState(1);
  soundOn = !soundOn;
  plat::SetSoundEnabled(soundOn);
  ShowSoundLegend();
  PreserveScreenState(2);
}

// F3 and F4 put the cursor and colours back too: pressed at the quit box or
// in a move being typed, they would otherwise send its next text to line 24.
void SwitchWhitePlayer() {
  PreserveScreenState(1);
  playerType[WHITE] = 3 - playerType[WHITE];
  ShowPlayerTypes();
  PreserveScreenState(2);
}

void SwitchBlackPlayer() {
  PreserveScreenState(1);
  playerType[BLACK] = 3 - playerType[BLACK];
  ShowPlayerTypes();
  PreserveScreenState(2);
}

void ShowInstructions() {
  DisableKeys({key::kF5});
  const SavedCursor before = SaveCursor();
  ShowHelp(helpInitialised);
  RestoreCursor(before);
  EnableKeys({key::kF5});
}

void NextWhiteColour() {
  if (!colourDisplay) return;
  DisableKeys({key::kF6, key::kF9, key::kF3, key::kF4});
  PreserveScreenState(1);
  NextSideColour(whiteColour, blackColour);
  FixColours();
  ShowWhiteColourLegend();
  ShowMatchLine();
  ShowPlayerTypes();
  PreserveScreenState(2);
  EnableKeys({key::kF4, key::kF3, key::kF9, key::kF6});
}

void NextBlackColour() {
  if (!colourDisplay) return;
  DisableKeys({key::kF9, key::kF6, key::kF3, key::kF4});
  PreserveScreenState(1);
  NextSideColour(blackColour, whiteColour);
  FixColours();
  ShowBlackColourLegend();
  ShowMatchLine();
  ShowPlayerTypes();
  PreserveScreenState(2);
  EnableKeys({key::kF4, key::kF3, key::kF6, key::kF9});
}

void LevelDown() {
  PreserveScreenState(1);
  --level;
  ShowLevel();
  PreserveScreenState(2);
}

void LevelUp() {
  PreserveScreenState(1);
  ++level;
  ShowLevel();
  PreserveScreenState(2);
}

void NextBorderColour() {
  if (!colourDisplay) {
    borderColour = 0;
    return;
  }
  ++borderColour;
  if (borderColour < 0 || borderColour > 7) borderColour = 0;
  // Only the border changes: the colours of whatever was interrupted stay.
  plat::SetBorder(borderColour);
}

void PauseUp() {
  PreserveScreenState(1);
  computerPause += kPauseStep;
  ClampPause();
  ShowPause();
  PreserveScreenState(2);
}

void PauseDown() {
  PreserveScreenState(1);
  computerPause -= kPauseStep;
  ClampPause();
  ShowPause();
  PreserveScreenState(2);
}

void ResetPanelState() { helpInitialised = false; }
