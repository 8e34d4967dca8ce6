// What the computer player shows while it thinks and around its turn: the
// EVALS readout and the best-move text on its message line, and the two
// sides' evaluations beside the board. ConnectComputerView hands these, and
// the board and move readouts its turn calls, to the computer player's hooks
// (ai/view.h).
#pragma once

// Connects ai's view hooks; done once at start-up (and by tests and tools
// that run the computer player on a screen).
void ConnectComputerView();
// Blanks the EVALS readout on the side's message line, left of the message:
// the search it counted played nothing (a hint) or was taken back.
void ClearEvalCount(int side);
