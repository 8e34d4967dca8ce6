// The program's spine: start-up, the games one after another and the turn
// loop (the shut-down is shell/shutdown.h).
#pragma once

namespace plat {
class Backend;
}

constexpr const char* kTitleText = "VELKRIS: ZORP AND ZORPER, CHESS ON A SMALL BOARD";

// The whole program on the given console: start-up, games until the user
// quits, shut-down. Returns the exit status (see ShutDown, shell/shutdown.h).
// terminalHasColour says whether the console can show colours (without them
// the display is monochrome).
int VelkrisMain(int argc, char** argv, plat::Backend& console, bool terminalHasColour = true);

// One game: panel, questions, position, level; then the turn loop. Returns
// when the game is over and the next one is due.
void StartGame();
void PlayGame();
// One move of the side to move; true when the turn ended by a quit.
bool PlayTurn();

// Called after every turn, before the end-of-game tests; null in the game.
// Tests hang their position checks and probes here.
using TurnHook = void (*)();
extern TurnHook afterTurnHook;
