#include "shell/shutdown.h"

#include "display/closing.h"
#include "mouse/mouse.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/event_keys.h"
#include "shell/files.h"
#include "shell/record.h"
#include "shell/settings_file.h"
#include "state/state.h"

void ShutDown() {
  // After a hang-up nobody is watching: the files are written, nothing more
  // is shown or waited for.
  const bool hangup = plat::PendingSignal() == plat::Signal::kHangup;
  MouseHide();
  plat::SetTickOn(false);
  DisableAllKeys();
  if (!hangup) plat::WaitMusicDone();
  // A game in progress that could not be kept ends the program unsuccessfully.
  const bool kept = !gameRunning || TransferSavedGame(Transfer::kSave);
  // The moves so far go with the saved game they lead to. When the game could
  // not be saved, the files of the quit before stay a pair; a record so far
  // that could not be saved costs only the record's start, not the game.
  if (gameRunning && kept) SaveRecordProgress();
  SaveScores();
  TransferSettings(2);
  if (!hangup) ShowClosingScreen(colourDisplay, soundOn);
  plat::SetColour(7, 0);
  plat::SetBorder(0);
  // So does a finished game that the record could not take.
  throw ProgramEnd{kept && GamesNotRecorded() == 0 ? 0 : 1};
}

void NoticeStopRequest() {
  if (!plat::StopPending()) return;
  quitRequested = true;
  if (!gameRunning) ShutDown();
}
