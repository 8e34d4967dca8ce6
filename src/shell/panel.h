// The function-key panel of lines 23 to 25, the fourteen key handlers and the
// quit question with its hidden diagnostic switch.
#pragma once

#include <initializer_list>

constexpr int kQuitKey = 1;
constexpr int kHelpKey = 5;
constexpr int kLevelDownKey = 7;
constexpr int kLevelUpKey = 8;

// Installs the key handlers and the one-second tick; none is enabled yet.
void InstallEventHandlers();
void EnableKeys(std::initializer_list<int> numbers);
void DisableKeys(std::initializer_list<int> numbers);
void EnableAllKeys();
void DisableAllKeys();

void DrawPanel();
void ShowSoundLegend();
void ShowPlayerTypes();
void ShowPause();
void ShowLevel();
void ShowWhiteColourLegend();
void ShowBlackColourLegend();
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
