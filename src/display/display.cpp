/*
 * Turns the command line into switch letters, settles colour and sound from them, and runs the
 * title page until a key or a stop request. DetectDisplay needs the upper-cased text
 * CommandLineText returns, since the search folds only the letter it looks for. The title page
 * resets spinnerIndex before its first SpinnerStep, whose wait for a clock tick also paces the key
 * polling.
 */
#include "display/display.h"

#include <cctype>
#include <cmath>

#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sound.h"

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool CommandLineHas(const std::string& commandLine, char letter) {
  return commandLine.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) !=
         std::string::npos;
}

void DetectDisplay(const std::string& commandLine, bool terminalHasColour, bool& colour, bool& sound) {
  colour = terminalHasColour;
  // C is tested after M and so wins when both are present: "MC" and "CM" each give colour.
  if (CommandLineHas(commandLine, 'M')) colour = false;
  if (CommandLineHas(commandLine, 'C')) colour = true;
  plat::SetTextMode(colour);
  sound = !CommandLineHas(commandLine, 'S');
}

namespace {

void NewLine() { plat::Locate(plat::CursorLine() + 1, 1); }

}  // namespace

int spinnerIndex = 0;

void SpinnerStep() {
  // From 0 or 4 the index becomes 1, so entry 0 of kSpinner is not drawn.
  spinnerIndex = spinnerIndex % 4 + 1;
  const int line = plat::CursorLine();
  const int col = plat::CursorCol();
  plat::WriteChar(kSpinner[spinnerIndex]);
  plat::Locate(line, col);
  const long tick = plat::TickCount();
  while (plat::TickCount() == tick && !plat::StopPending()) plat::Idle();
}

void ShowTitleScreen(bool sound, bool colour, const char* title) {
  if (colour) {
    plat::SetColour(14, 1);
    plat::SetBorder(1);
  } else {
    plat::SetColour(7, 0);
    plat::SetBorder(0);
  }
  plat::ClearScreen();
  plat::Locate(1, 1);
  std::string first = title;
  if (first.empty() || first.back() != '.') first += '.';
  plat::Write(first);
  NewLine();
  plat::Write("ALL RIGHTS RESERVED BY THE VELKRIS DEVELOPERS.");
  NewLine();
  plat::Write("BUILT WITH FREE TOOLS: A C++ COMPILER, CMAKE AND NCURSES.");
  NewLine();
  plat::Write("ZORP AND ZORPER ARE THE NAMES OF THIS GAME'S OWN VARIANTS.");
  NewLine();

  // The absolute difference ends the pause if the time of day drops back, as at midnight; a signed
  // one would stay below 1.0 for hours.
  const double start = plat::TimeOfDay();
  while (std::fabs(plat::TimeOfDay() - start) < 1.0 && !plat::StopPending()) plat::Idle();

  NewLine();
  plat::Write("PRESS SPACE BAR TO BEGIN-");
  spinnerIndex = 0;
  SpinnerStep();
  if (sound) plat::Beep(50, 0.1, 0.1);
  // Keys pressed during the pause are dropped, so they cannot skip the prompt.
  plat::DiscardKeys();
  while (!plat::StopPending()) {
    if (plat::ReadKey() != 0) break;
    SpinnerStep();
  }
}
