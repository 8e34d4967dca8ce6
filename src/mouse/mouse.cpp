#include "mouse/mouse.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "state/state.h"

bool mousePresent = false;
std::int16_t mouseButtons = 0;
std::int16_t mouseCol = 1;
std::int16_t mouseRow = 1;

namespace {

// A press nobody looked at for this long was made while no loop listened (the
// computer's turn, a pause): it is dropped, as typed keys are.
constexpr double kClickMemory = 0.5;
constexpr int kDebugLine = 23;

bool g_shown = false;
// A click taken whole at one poll is released at the next.
bool g_releasePending = false;

// The drawn pointer: where it stands and the cell it covers.
bool g_drawn = false;
int g_drawLine = 0;
int g_drawCol = 0;
plat::Cell g_under;

plat::Cell PointerCell(const plat::Cell& under) { return plat::Cell{under.ch, PointerAttr(under.attr)}; }

plat::Cell CellAt(int line, int col) {
  return plat::Cell{plat::ReadChar(line, col), plat::ReadAttr(line, col)};
}

// Puts the covered cell back, unless the game has written over the pointer
// since: then what it wrote is what the screen should show.
void Undraw() {
  if (!g_drawn) return;
  g_drawn = false;
  if (CellAt(g_drawLine, g_drawCol) == PointerCell(g_under))
    plat::PutCell(g_drawLine, g_drawCol, g_under.ch, g_under.attr);
}

// Draws the pointer where the device last said it is. Only where the terminal
// reports movement: otherwise the pointer would stay behind at the last click.
void Draw() {
  const plat::PointerState p = plat::Pointer();
  if (!g_shown || !p.tracksMotion || !p.reported) {
    Undraw();
    return;
  }
  if (g_drawn && g_drawLine == p.line && g_drawCol == p.col && CellAt(p.line, p.col) == PointerCell(g_under))
    return;
  Undraw();
  g_under = CellAt(p.line, p.col);
  g_drawLine = p.line;
  g_drawCol = p.col;
  const plat::Cell shown = PointerCell(g_under);
  plat::PutCell(p.line, p.col, shown.ch, shown.attr);
  g_drawn = true;
}

}  // namespace

void MouseStart() {
  Undraw();
  mousePresent = false;
  g_shown = false;
  if (mouseDisabled) return;  // the device is never asked for anything
  plat::SetPointerReporting(true);
  mousePresent = plat::PointerAvailable();
  if (!mousePresent) plat::SetPointerReporting(false);
  plat::TakePointerClicks(-1);  // clicks from before the start are not answers
  g_releasePending = false;
}

void MouseShow() {
  if (!mousePresent) return;
  g_shown = true;
  Draw();
}

void MouseHide() {
  if (!mousePresent) return;
  g_shown = false;
  Undraw();
}

bool MouseShown() { return g_shown; }

void MousePoll() {
  if (!mousePresent) return;
  const plat::PointerState now = plat::Pointer();
  if (g_releasePending) {
    // The second half of a click that came and went: the release, where it was.
    g_releasePending = false;
    mouseButtons = 0;
  } else {
    const plat::PointerClicks since = plat::TakePointerClicks(kClickMemory);
    int line = now.line;
    int col = now.col;
    int buttons = now.buttons | since.pressed;
    if (now.buttons == 0 && since.released && (since.pressed != 0 || mouseButtons != 0)) {
      // Let go since the last look: the click lands where that happened, even
      // if the pointer has moved on since.
      line = since.line;
      col = since.col;
      g_releasePending = since.pressed != 0;
    }
    mouseButtons = static_cast<std::int16_t>(buttons);
    mouseCol = static_cast<std::int16_t>(col);
    mouseRow = static_cast<std::int16_t>(line);
  }
  if (debugLevel != 0) {
    plat::Locate(kDebugLine, 1);
    plat::SetColour(15, 0);
    // Each number with its sign position and a space after it.
    char text[24];
    std::snprintf(text, sizeof text, "% d % d % d ", mouseButtons, mouseCol, mouseRow);
    plat::Write(text);
  }
  Draw();
}

void MouseWaitRelease() {
  while (mouseButtons != 0) {
    // A device that went away, or a program told to stop, sends no release.
    if (!mousePresent || !plat::PointerAvailable() || plat::StopPending()) {
      mouseButtons = 0;
      return;
    }
    plat::Idle();
    MousePoll();
  }
}

void YesNoClick(char& answer, int line, int col) {
  if (!mousePresent || mouseRow != line) return;
  // "(Y/N)? " leaves the cursor six columns right of the Y and four of the N.
  if (mouseCol == col - 6) answer = 'Y';
  if (mouseCol == col - 4) answer = 'N';
}

void MousePickDigit(char& result, int line, int col, int lo, int hi) {
  if (!mousePresent || mouseRow != line || mouseCol < 1 || mouseCol > col) return;
  MouseHide();  // read the character, not the pointer over it
  const char shown[2] = {static_cast<char>(plat::ReadChar(line, mouseCol)), 0};
  // Compared as texts, as the question's digits are.
  char loText[12] = {};
  char hiText[12] = {};
  std::to_chars(loText, loText + sizeof loText - 1, lo);
  std::to_chars(hiText, hiText + sizeof hiText - 1, hi);
  if (std::strcmp(loText, shown) <= 0 && std::strcmp(hiText, shown) >= 0) result = shown[0];
}

void ResetMouseState() {
  mousePresent = false;
  mouseButtons = 0;
  mouseCol = 1;
  mouseRow = 1;
  g_shown = false;
  g_drawn = false;
  g_releasePending = false;
}
