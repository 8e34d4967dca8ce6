/*
 * Keeps the game's keyboard, event, tick, clock and signal state, and reaches input, waiting and
 * presenting through one back end pointer that must be set first. Decoded keys enter through
 * PushKey or PushStandIn and land in one of two rings: ordinary keys wait for ReadKey, enabled
 * event keys wait for Poll to run their handlers. Handlers therefore run inside the caller's own
 * Poll or Idle, and may call Poll again themselves, which is why running flags guard against
 * re-entry.
 */
#include "platform/platform.h"

#include <time.h>

#include <cmath>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace plat {

namespace {

Backend* g_backend = nullptr;

// Fixed rings: nothing is allocated while the game runs.
template <int N>
struct Ring {
  int item[N];
  int head = 0;
  int count = 0;
  // A full ring refuses the new item and keeps the older ones. The index wraps: with N 256, head
  // 254 and count 3, the item goes into slot 1.
  bool Push(int v) {
    if (count == N) return false;
    item[(head + count) % N] = v;
    ++count;
    return true;
  }
  int Pop() {
    const int v = item[head];
    head = (head + 1) % N;
    --count;
    return v;
  }
  void Clear() { head = count = 0; }
};

Ring<256> g_keys;    // ordinary keys for the readers
Ring<64> g_pending;  // enabled event keys not yet handled

// These three arrays are indexed by event number 1..14, so slot 0 stays unused.
Handler g_keyHandler[key::kEventKeys + 1];
bool g_keyEnabled[key::kEventKeys + 1];
bool g_keyRunning[key::kEventKeys + 1];
bool g_handlersInstalled = false;

Handler g_tickHandler = nullptr;
bool g_tickOn = false;
bool g_tickRunning = false;
double g_lastTick = 0;

Signal g_signal = Signal::kNone;

// Wait granularity for a person: short enough that keys feel instant, long
// enough that an idle game costs next to no CPU.
constexpr double kIdleWait = 0.05;

void Pump() {
  if (g_backend->InputMayBeWaiting()) g_backend->PumpInput();
}

void DispatchPending() {
  // Each pending event is looked at once per polling point; one whose handler
  // is running stays queued for a later point.
  int n = g_pending.count;
  while (n-- > 0) {
    const int k = g_pending.Pop();
    if (!g_keyEnabled[k]) continue;  // disabled: dropped, not kept
    if (g_keyRunning[k] || g_keyHandler[k] == nullptr) {
      // An event with no handler is dropped here; only one whose handler is still running goes
      // back to the tail.
      if (g_keyHandler[k] != nullptr) g_pending.Push(k);
      continue;
    }
    g_keyRunning[k] = true;
    try {
      g_keyHandler[k]();
    } catch (...) {
      // Without this reset, a handler that throws would leave its key marked as running and it
      // would never be dispatched again.
      g_keyRunning[k] = false;
      throw;
    }
    g_keyRunning[k] = false;
  }
}

void FireTick() {
  if (!g_tickOn || g_tickHandler == nullptr || g_tickRunning) return;
  const double now = g_backend->Monotonic();
  if (now - g_lastTick < 1.0) return;
  // Set before the handler runs, so its own duration counts towards the next second. With the last
  // tick at 10.0 and now 13.4, it fires once and is next due at 14.4.
  g_lastTick = now;  // missed seconds are not made up
  g_tickRunning = true;
  try {
    g_tickHandler();
  } catch (...) {
    g_tickRunning = false;
    throw;
  }
  g_tickRunning = false;
}

}  // namespace

void SetBackend(Backend* b) { g_backend = b; }
Backend& CurrentBackend() { return *g_backend; }

void PushKey(int code) {
  // Until a handler is installed, F1 is queued as plain code 257; afterwards it becomes event 1,
  // or is dropped while disabled.
  if (key::IsEventKey(code) && g_handlersInstalled) {
    const int n = key::EventNumber(code);
    if (g_keyEnabled[n]) g_pending.Push(n);
    return;
  }
  g_keys.Push(code);
}

void PushStandIn(int code, int letter) {
  if (!g_handlersInstalled || g_keyEnabled[key::EventNumber(code)]) return PushKey(code);
  g_keys.Push(key::kEsc);
  g_keys.Push(letter);
}

int ReadKey() {
  Pump();
  return g_keys.count > 0 ? g_keys.Pop() : 0;
}

void DiscardKeys() {
  // Pumping first brings in input still waiting at the back end, so that it is discarded too.
  Pump();
  g_keys.Clear();
}

bool KeyWaiting() {
  Pump();
  return g_keys.count > 0;
}

void SetKeyHandler(int n, Handler h) {
  if (n < 1 || n > key::kEventKeys) return;
  g_keyHandler[n] = h;
  g_handlersInstalled = true;
}

Handler KeyHandler(int n) { return n >= 1 && n <= key::kEventKeys ? g_keyHandler[n] : nullptr; }
Handler TickHandler() { return g_tickHandler; }

void EnableKey(int n) {
  if (n >= 1 && n <= key::kEventKeys) g_keyEnabled[n] = true;
}

void DisableKey(int n) {
  if (n >= 1 && n <= key::kEventKeys) g_keyEnabled[n] = false;
}

bool KeyEnabled(int n) { return n >= 1 && n <= key::kEventKeys && g_keyEnabled[n]; }

void SetTickHandler(Handler h) { g_tickHandler = h; }

void SetTickOn(bool on) {
  // Only a change from off to on restarts the second; repeating the call while on does not
  // postpone the tick.
  if (on && !g_tickOn) g_lastTick = g_backend->Monotonic();
  g_tickOn = on;
}

bool TickOn() { return g_tickOn; }

void Poll() {
  // Input comes first so a key just read is dispatched in this same call, and presenting comes
  // last so that what the handlers drew is included.
  Pump();
  DispatchPending();
  FireTick();
  g_backend->Present(TheScreen(), false);
}

void Idle() {
  g_backend->Present(TheScreen(), true);
  g_backend->WaitForInput(kIdleWait);
  Poll();
}

double TimeOfDay() {
  const double t = std::fmod(g_backend->WallTimeOfDay(), 86400.0);
  // Rounded down, so 86399.999 gives 86399.99 and never reaches 86400.
  return std::floor(t * 100.0) / 100.0;
}

long TickCount() {
  return static_cast<long>(std::floor(std::fmod(g_backend->WallTimeOfDay(), 86400.0) * kTicksPerSecond));
}

double Elapsed() { return g_backend->Monotonic(); }

double RealSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

DateTime LocalDateTime() { return g_backend->WallDateTime(); }

double SystemMonotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double SystemTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(ts.tv_nsec) * 1e-9;
}

DateTime Backend::WallDateTime() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

Signal PendingSignal() { return g_signal; }
void ClearSignal() { g_signal = Signal::kNone; }
// There is one slot: a later signal replaces one not yet cleared.
void RaiseSignalFlag(Signal s) { g_signal = s; }

// The back end pointer is left as it is.
void ResetPlatformState() {
  g_keys.Clear();
  g_pending.Clear();
  for (int n = 0; n <= key::kEventKeys; ++n) {
    g_keyHandler[n] = nullptr;
    g_keyEnabled[n] = false;
    g_keyRunning[n] = false;
  }
  g_handlersInstalled = false;
  g_tickHandler = nullptr;
  g_tickOn = false;
  g_tickRunning = false;
  g_lastTick = 0;
  g_signal = Signal::kNone;
}

}  // namespace plat
