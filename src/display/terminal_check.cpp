// The terminal check (velkris --terminal-check): shows the console's colours
// and glyphs and names every key and click, until "q", so a player can see what
// the terminal delivers and a test can drive the real front end.
#include "display/terminal_check.h"

#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screen.h"

namespace {

// Cursor and colour stay as the last call left them, so the drawing routines below end by setting
// colour 7 on 0 again.
void At(int line, int col, int fg, int bg, const std::string& text) {
  plat::Locate(line, col);
  plat::SetColour(fg, bg);
  plat::Write(text);
}

void Centred(int line, int fg, int bg, const std::string& text) {
  // The 13 characters of the title start at 41 - 6 = 35 and end at 47, with column 41 in the
  // middle. A text of 80 starts at column 1; a longer one no longer fits the line.
  At(line, 41 - static_cast<int>(text.size()) / 2, fg, bg, text);
}

std::string KeyName(int k) {
  // F1 to F10 are consecutive codes, so the offset from the base is the number to print; F11 and
  // F12 have codes of their own in the switch.
  if (k >= key::F(1) && k <= key::F(10)) return "F" + std::to_string(k - key::kEventBase);
  switch (k) {
    case key::kUp:
      return "UP";
    case key::kDown:
      return "DOWN";
    case key::kLeft:
      return "LEFT";
    case key::kRight:
      return "RIGHT";
    case key::kEsc:
      return "ESC";
    case key::kEnter:
      return "ENTER";
    case key::kBackspace:
      return "BACKSPACE";
    case key::kCtrlK:
      return "CTRL-K";
    case key::kPageUp:
      return "PGUP";
    case key::kPageDown:
      return "PGDN";
    case key::kHome:
      return "HOME";
    case key::kEnd:
      return "END";
    case key::kInsert:
      return "INSERT";
    case key::kDelete:
      return "DELETE";
    case key::kFunction11:
      return "F11";
    case key::kFunction12:
      return "F12";
    case key::kShiftTab:
      return "SHIFT-TAB";
    case ' ':
      return "SPACE";
    default:
      break;
  }
  // Codes 33 to 126 are printable ASCII and name themselves, 97 as "a". What is left is shown by
  // number, so an unexpected code still leaves a trace on the screen.
  if (k > 32 && k < 127) return std::string(1, static_cast<char>(k));
  return "CODE " + std::to_string(k);
}

void DrawStartScreen() {
  plat::SetBorder(1);
  Centred(2, 14, 0, "V E L K R I S");
  Centred(4, 11, 0, "A CHESS VARIANT GAME ON A SMALL BOARD");

  // Glyphs the game draws, each in its own colour.
  const std::string glyphs = "\x01 \x02 \x04 \x10 \x11 \xB1 \xB3 \xC4 \xDB \xF0";
  Centred(6, 7, 0, "");
  int col = 41 - static_cast<int>(glyphs.size()) / 2;
  // Spaces take a step of the colour cycle too: the glyphs, at even i, get 9, 11, 13, 15, 10, 12,
  // 14 and then 9 again.
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    At(6, col++, static_cast<int>(9 + i % 7), 0, glyphs.substr(i, 1));

  // The sixteen foregrounds and eight backgrounds.
  for (int fg = 0; fg < 16; ++fg) At(8, 25 + 2 * fg, fg, fg == 0 ? 7 : 0, "\xDB\xDB");
  // Eight cells of four columns span 25 to 56, exactly under the sixteen pairs above.
  for (int bg = 0; bg < 8; ++bg) At(9, 25 + 4 * bg, 15, bg, "    ");

  At(11, 30, 10, 0, "\xC9" + std::string(20, '\xCD') + "\xBB");
  At(12, 30, 10, 0, "\xBA");
  At(12, 33, 7, 0, "PRESS A ");
  At(12, 41, 12 + 16, 0, "KEY");
  At(12, 51, 10, 0, "\xBA");
  At(13, 30, 10, 0, "\xC8" + std::string(20, '\xCD') + "\xBC");

  // The panel line.
  At(25, 1, 15, 1, std::string(80, ' '));
  At(25, 2, 15, 1, "Q QUIT   F1-F12, ALT-Q, ALT-C   CURSOR KEYS   ESC");
  At(25, 72, 14, 1, "VELKRIS \x11");  // up to the bottom-right cell
  plat::SetColour(7, 0);
}

void ShowKey(int k) {
  const std::string text = "KEY: " + KeyName(k);
  // Blanks the old name first, or "UP" after "BACKSPACE" would leave its tail standing.
  At(16, 30, 10, 0, std::string(22, ' '));
  At(16, 30, 10, 0, text);
  plat::SetColour(7, 0);
}

void ShowPointer(const plat::PointerState& p) {
  const std::string text = "MOUSE: LINE " + std::to_string(p.line) + " COL " + std::to_string(p.col) +
                           " BUTTONS " + std::to_string(p.buttons);
  At(17, 30, 11, 0, std::string(34, ' '));
  At(17, 30, 11, 0, text);
  plat::SetColour(7, 0);
}

}  // namespace

bool RunTerminalCheck() {
  plat::SetTextMode(true);
  DrawStartScreen();
  plat::PointerState shown = plat::Pointer();
  for (;;) {
    const int k = plat::ReadKey();
    if (k == 'q' || k == 'Q') return true;
    if (k != 0) ShowKey(k);
    const plat::PointerState p = plat::Pointer();
    // Buttons are compared as well, so a click without movement is reported.
    if (p.line != shown.line || p.col != shown.col || p.buttons != shown.buttons) {
      shown = p;
      ShowPointer(p);
    }
    if (plat::StopPending()) return false;
    // Idles only when no key came, so waiting keys are taken one after another without a pause.
    if (k == 0) plat::Idle();
  }
}
