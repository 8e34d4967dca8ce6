// The program's spine: start-up, the games one after another, the turn loop
// and shut-down.
#pragma once

namespace plat {
class Backend;
}

constexpr const char* kTitleText = "VELKRIS: ZORP AND ZORPER, CHESS ON A SMALL BOARD";

// The whole program on the given console: start-up, games until the user
// quits, shut-down. Returns the exit status (see ShutDown). terminalHasColour
// says whether the console can show colours (without them the display is
// monochrome).
int VelkrisMain(int argc, char** argv, plat::Backend& console, bool terminalHasColour = true);

// One game: panel, questions, position, level; then the turn loop. Returns
// when the game is over and the next one is due.
void StartGame();
void PlayGame();
// One move of the side to move; true when the turn ended by a quit.
bool PlayTurn();
// Saves what must survive, shows the closing screen and unwinds to
// VelkrisMain (throws ProgramEnd, with status 1 when a game in progress could
// not be saved).
[[noreturn]] void ShutDown();

// Called after every turn, before the end-of-game tests; null in the game.
// Tests hang their position checks and probes here.
using TurnHook = void (*)();
extern TurnHook afterTurnHook;

// A stop request from outside (hang-up, SIGTERM, Ctrl-C) counts as a
// confirmed quit: between games and during the set-up it shuts down at once,
// during a game it ends the game at the next turn boundary.
void NoticeStopRequest();

// A tone followed by its silence, then the wait for the note queue; nothing
// when the sound is off.
void Beep(double hz, double ticks, double silenceTicks);
