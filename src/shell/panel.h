// The fourteen event keys' handlers and the quit question with its hidden
// diagnostic switch. One table in panel.cpp says which key runs which handler.
#pragma once

#include "shell/event_keys.h"  // the handlers' keys are switched on and off there
#include "shell/legends.h"     // the legends the handlers redraw

// Installs the key handlers and the one-second tick; none is enabled yet.
void InstallEventHandlers();

// Keeps the light squares off White's colour and the draw count off both
// sides' colours.
void FixColours();

// The handlers, callable directly by tests.
void QuitConfirmation();
void ToggleSound();
void SwitchWhitePlayer();
void SwitchBlackPlayer();
void ShowInstructions();
void NextWhiteColour();
void NextBlackColour();
void LevelDown();
void LevelUp();
void NextBorderColour();
void PauseUp();
void PauseDown();

// Set by the instructions viewer on its first use.
extern bool helpInitialised;

// Puts the panel's own state back to start.
void ResetPanelState();
