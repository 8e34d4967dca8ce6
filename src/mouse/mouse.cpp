#include "mouse/mouse.h"

#include <string>

#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "shell/state.h"

bool mousePresent = false;
std::int16_t mouseButtons = 0;
std::int16_t mouseCol = 1;
std::int16_t mouseRow = 1;

namespace {
bool g_shown = false;
}  // namespace

void MouseStart() {
  mousePresent = false;
  g_shown = false;
  if (mouseDisabled) return;
  mousePresent = plat::PointerAvailable();
}

void MouseShow() {
  if (mousePresent) g_shown = true;
}

void MouseHide() {
  if (mousePresent) g_shown = false;
}

bool MouseShown() { return g_shown; }

void MousePoll() {
  if (!mousePresent) return;
  const plat::PointerState p = plat::Pointer();
  mouseButtons = static_cast<std::int16_t>(p.buttons);
  mouseCol = static_cast<std::int16_t>(p.col);
  mouseRow = static_cast<std::int16_t>(p.line);
}

void MouseWaitRelease() {
  while (mouseButtons != 0) {
    if (!mousePresent) {
      mouseButtons = 0;
      return;
    }
    plat::Idle();
    MousePoll();
  }
}

void YesNoClick(char& answer, int line, int col) {
  if (mouseRow != line) return;
  // "(Y/N)? " leaves the cursor six columns right of the Y and four of the N.
  if (mouseCol == col - 6) answer = 'Y';
  if (mouseCol == col - 4) answer = 'N';
}

void MousePickDigit(char& result, int line, int col, int lo, int hi) {
  if (mouseRow != line || mouseCol < 1 || mouseCol > col) return;
  MouseHide();  // read the character, not the pointer over it
  const char shown[2] = {static_cast<char>(plat::ReadChar(line, mouseCol)), 0};
  // Compared as texts, as the question's digits are.
  const std::string loText = std::to_string(lo);
  const std::string hiText = std::to_string(hi);
  if (loText <= shown && hiText >= shown) result = shown[0];
}

void ResetMouseState() {
  mousePresent = false;
  mouseButtons = 0;
  mouseCol = 1;
  mouseRow = 1;
  g_shown = false;
}
