/*
 * Calls the reset functions of the program's modules one after another and clears directly some
 * state that is set from here, so a module that gains new global state needs it reset there or
 * here.
 */
#include "shell/reset.h"

#include "ai/computer.h"
#include "ai/repetition.h"
#include "ai/search.h"
#include "mouse/mouse.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/sound.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "shell/files.h"
#include "shell/game.h"
#include "shell/panel.h"
#include "shell/record.h"
#include "shell/takeback.h"
#include "state/state.h"
#include "ui/ui_state.h"

void ResetProgramState() {
  plat::ResetPlatformState();
  plat::ResetSoundState();
  plat::ResetPointerState();
  plat::InjectWriteFault(-1);
  ResetShellState();
  ResetRulesState();
  ResetUiState();
  ResetAiState();
  ResetComputerState();
  for (auto& score : evaluationScore) score = 0;  // the repetition file has no reset of its own
  ResetMouseState();
  ResetPanelState();
  ResetRecordState();
  ClearTakeBacks();
  SetGameFolder("");
  ResetFilesState();
  // Without this, a hook set by one test would still be in place for the next.
  afterTurnHook = nullptr;
}
