#include "platform/pointer.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

namespace {
bool g_available = false;
PointerState g_state;
}  // namespace

void SetPointerAvailable(bool available) { g_available = available; }
bool PointerAvailable() { return g_available; }

void ReportPointer(int line, int col, int buttons) {
  g_state.line = std::clamp(line, 1, 25);
  g_state.col = std::clamp(col, 1, 80);
  g_state.buttons = buttons & 7;
}

void SetPointerTracksMotion(bool on) { g_state.tracksMotion = on; }
PointerState Pointer() { return g_state; }

void ResetPointerState() {
  g_available = false;
  g_state = PointerState{};
}

void SetPointerReporting(bool on) { CurrentBackend().SetPointerReporting(on); }

}  // namespace plat
