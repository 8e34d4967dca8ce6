// The display adapter and the opening screen: colour or monochrome, sound on
// or off, the command-line letters, and the title screen that waits for a key.
#pragma once

#include <string>

// The program's arguments as one text from the first non-blank character on,
// folded to upper case; the switches are single letters found anywhere in it.
std::string CommandLineText(int argc, char** argv);
bool CommandLineHas(const std::string& commandLine, char letter);

// Decides colourDisplay and soundOn from what the terminal can show (a
// terminal without colours counts as a monochrome adapter) and the letters M, C
// and S, then sets the text mode.
void DetectDisplay(const std::string& commandLine, bool terminalHasColour, bool& colour, bool& sound);

// The spinner beside the title prompt: "/", "\", a vertical and a horizontal
// line (code page 437).
constexpr unsigned char kSpinner[5] = {0, '/', '\\', 179, 196};

// Shows the title, the notices and "PRESS SPACE BAR TO BEGIN-" and returns
// when a key is pressed (any key) or an outside stop request arrives.
void ShowTitleScreen(bool sound, bool colour, const char* title);

// One turn of the spinner at the cursor (the cursor stays), then a wait for
// the next clock tick. The index runs 1, 2, 3, 4, 1, ...
extern int spinnerIndex;
void SpinnerStep();
