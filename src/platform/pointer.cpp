/*
 * Holds the latest pointer report and gathers clicks between two looks. ReportPointer compares the
 * new buttons with those held to find presses and the moment all are up; TakePointerClicks hands
 * over what was gathered and empties it.
 */
#include "platform/pointer.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

namespace {
bool g_available = false;
PointerState g_state;
PointerClicks g_clicks;  // since last taken
double g_pressedAt = 0;  // when the latest press went down
ClickKey g_clickKey = nullptr;
}  // namespace

void SetClickKey(ClickKey key) { g_clickKey = key; }

void SetPointerAvailable(bool available) { g_available = available; }
bool PointerAvailable() { return g_available; }

void ReportPointer(int line, int col, int buttons) {
  g_state.line = std::clamp(line, 1, 25);
  g_state.col = std::clamp(col, 1, 80);
  const int now = buttons & 7;
  // Only bits that were up before count: held 1 and now 3 give 3 & ~1 = 2, a right press.
  if ((now & ~g_state.buttons) != 0) {
    g_clicks.pressed |= now & ~g_state.buttons;
    g_pressedAt = Elapsed();
  }
  const bool letGo = now == 0 && g_state.buttons != 0;
  if (letGo) {
    g_clicks.released = true;
    g_clicks.line = g_state.line;
    g_clicks.col = g_state.col;
  }
  g_state.buttons = now;
  g_state.reported = true;
  // Called after the state is updated, so the callback can already read this report through
  // Pointer.
  if (letGo && g_clickKey != nullptr) {
    const int code = g_clickKey(g_state.line, g_state.col);
    if (code != 0) PushKey(code);
  }
}

PointerClicks TakePointerClicks(double maxAge) {
  PointerClicks taken = g_clicks;
  g_clicks = PointerClicks{};
  // Age runs from the latest press, so a fresh one keeps older ones too. A release and its cell
  // survive.
  if (Elapsed() - g_pressedAt > maxAge) taken.pressed = 0;
  return taken;
}

void SetPointerTracksMotion(bool on) { g_state.tracksMotion = on; }
PointerState Pointer() { return g_state; }

void ResetPointerState() {
  g_available = false;
  g_state = PointerState{};
  g_clicks = PointerClicks{};
  g_pressedAt = 0;
  g_clickKey = nullptr;
}

void SetPointerReporting(bool on) { CurrentBackend().SetPointerReporting(on); }

}  // namespace plat
