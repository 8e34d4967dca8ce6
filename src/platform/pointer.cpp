#include "platform/pointer.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

namespace {
bool g_available = false;
PointerState g_state;
int g_pressed = 0;       // buttons pressed since last taken
double g_pressedAt = 0;  // when the latest of them went down
}  // namespace

void SetPointerAvailable(bool available) { g_available = available; }
bool PointerAvailable() { return g_available; }

void ReportPointer(int line, int col, int buttons) {
  g_state.line = std::clamp(line, 1, 25);
  g_state.col = std::clamp(col, 1, 80);
  const int now = buttons & 7;
  if ((now & ~g_state.buttons) != 0) {
    g_pressed |= now & ~g_state.buttons;
    g_pressedAt = Elapsed();
  }
  g_state.buttons = now;
  g_state.reported = true;
}

int TakePointerPresses(double maxAge) {
  const int pressed = g_pressed;
  g_pressed = 0;
  return Elapsed() - g_pressedAt <= maxAge ? pressed : 0;
}

void SetPointerTracksMotion(bool on) { g_state.tracksMotion = on; }
PointerState Pointer() { return g_state; }

void ResetPointerState() {
  g_available = false;
  g_state = PointerState{};
  g_pressed = 0;
  g_pressedAt = 0;
}

void SetPointerReporting(bool on) { CurrentBackend().SetPointerReporting(on); }

}  // namespace plat
