#pragma once

// Puts every room's program-wide state back to its start values: what a fresh
// run starts from, and what every whole-program test starts from.
void ResetProgramState();
