// The end of the program: the shut-down that saves what must survive, and the
// stop request from outside that leads to it.
#pragma once

// Saves what must survive, shows the closing screen and unwinds to
// VelkrisMain (throws ProgramEnd, with status 1 when a game in progress could
// not be saved or a finished one could not be added to the record).
[[noreturn]] void ShutDown();

// A stop request from outside (hang-up, SIGTERM, Ctrl-C, Ctrl-\) counts as a
// confirmed quit: between games and during the set-up it shuts down at once,
// during a game it ends the game at the next turn boundary.
void NoticeStopRequest();
