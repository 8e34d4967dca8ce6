#include "shell/panel.h"

#include <cctype>

#include "help/help.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/clocks.h"
#include "shell/game.h"
#include "state/state.h"
#include "ui/board_view.h"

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

constexpr int kBoxTop = 11, kBoxBottom = 13, kBoxLeft = 35, kBoxWidth = 11;
struct SavedBox {
  plat::Cell cell[kBoxBottom - kBoxTop + 1][kBoxWidth];
};

void Legend(int line, int col, const char* text) {
  plat::SetColour(clrWhite, panelBackground);
  plat::Locate(line, col);
  plat::Write(text);
}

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

void SideColourLegend(int col, const char* label, std::uint8_t face, int colour) {
  Legend(24, col, label);
  plat::SetColour(colour, colour == panelBackground ? clrBlack : panelBackground);
  plat::WriteChar(face);
  plat::SetColour(clrWhite, panelBackground);
}

void ResetMonochromeColours() {
  blackColour = clrRed;
  whiteColour = clrCyan;
  tieColour = clrGreen;
}

void Nothing() {}

}  // namespace

void EnableKeys(std::initializer_list<int> numbers) {
  for (int n : numbers) plat::EnableKey(n);
}
void DisableKeys(std::initializer_list<int> numbers) {
  for (int n : numbers) plat::DisableKey(n);
}
void EnableAllKeys() {
  for (int n = 1; n <= key::kEventKeys; ++n) plat::EnableKey(n);
}
void DisableAllKeys() {
  for (int n = 1; n <= key::kEventKeys; ++n) plat::DisableKey(n);
}

void InstallEventHandlers() {
  static constexpr plat::Handler kHandlers[key::kEventKeys + 1] = {
      nullptr,          QuitConfirmation, ToggleSound, SwitchWhitePlayer, SwitchBlackPlayer,
      ShowInstructions, NextWhiteColour,  LevelDown,   LevelUp,           NextBlackColour,
      NextBorderColour, PauseUp,          Nothing,     Nothing,           PauseDown};
  for (int n = 1; n <= key::kEventKeys; ++n) plat::SetKeyHandler(n, kHandlers[n]);
  DisableAllKeys();
  plat::SetTickHandler(ClockTick);
}

void DrawPanel() {
  plat::SetColour(clrWhite, panelBackground);
  plat::SetBorder(borderColour);
  plat::ClearScreen();
  Legend(25, 1, "F1=QUIT ");
  ShowSoundLegend();
  Legend(25, 18, "F3/F4=WHITE/BLACK");
  ShowPlayerTypes();
  Legend(25, 36, "  F5=HELP  ");
  ShowPause();
  ShowLevel();
  ShowWhiteColourLegend();
  ShowBlackColourLegend();
  ShowMatchLine();
}

void ShowSoundLegend() {
  Legend(25, 9, "F2=");
  plat::Write(soundOn ? "MUTE " : "SOUND");
}

void ShowPlayerTypes() {
  plat::Locate(24, 55);
  plat::SetColour(whiteColour, panelBackground);
  plat::Write("F3:WHITE=");
  plat::Write(PlayerTypeName[playerType[WHITE]]);
  plat::SetColour(blackColour, panelBackground);
  plat::Write(" F4:BLACK=");
  plat::Write(PlayerTypeName[playerType[BLACK]]);
  plat::SetColour(clrWhite, panelBackground);
}

void ShowPause() { Legend(23, 77, FormatNumber(computerPause, "#.#").c_str()); }

void ShowLevel() {
  if (level < 1) {
    level = 1;
  } else if (level > maxLevel) {
    level = maxLevel;
  }
  Legend(25, 46, FormatNumber(level, "F7/F8=LEVEL (#)").c_str());
}

void ShowWhiteColourLegend() {
  if (!colourDisplay) {
    ResetMonochromeColours();
    return;
  }
  SideColourLegend(45, "F6=", 2, whiteColour);
}

void ShowBlackColourLegend() {
  if (!colourDisplay) {
    ResetMonochromeColours();
    return;
  }
  SideColourLegend(50, "F9=", 1, blackColour);
}

void FixColours() {
  if (lightSquareColour == whiteColour)
    lightSquareColour = lightSquareColour == clrWhite ? clrCyan : clrWhite;
  while (tieColour == whiteColour || tieColour == blackColour) tieColour = Random(6) + 1;
}

void QuitConfirmation() {
  DisableKeys({1});
  Beep(1900, 1, 0.1);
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
  plat::Locate(12, 37);

  plat::WaitMusicDone();
  Beep(2000, 1, 0.1);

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
    plat::Locate(1, 77);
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
  EnableKeys({1});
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
  DisableKeys({5});
  const SavedCursor before = SaveCursor();
  ShowHelp(helpInitialised);
  RestoreCursor(before);
  EnableKeys({5});
}

void NextWhiteColour() {
  if (!colourDisplay) return;
  DisableKeys({6, 9, 3, 4});
  PreserveScreenState(1);
  NextSideColour(whiteColour, blackColour);
  FixColours();
  ShowWhiteColourLegend();
  ShowMatchLine();
  ShowPlayerTypes();
  PreserveScreenState(2);
  EnableKeys({4, 3, 9, 6});
}

void NextBlackColour() {
  if (!colourDisplay) return;
  DisableKeys({9, 6, 3, 4});
  PreserveScreenState(1);
  NextSideColour(blackColour, whiteColour);
  FixColours();
  ShowBlackColourLegend();
  ShowMatchLine();
  ShowPlayerTypes();
  PreserveScreenState(2);
  EnableKeys({4, 3, 6, 9});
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
