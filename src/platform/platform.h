// Keyboard, events, clock and waiting: the services the game takes from the
// machine, independent of which back end provides them.
#pragma once

#include <cstdint>

namespace plat {

class Backend;
// The back end in use (terminal or headless). Must be set before anything else
// here is used; SetBackend(nullptr) is not allowed.
void SetBackend(Backend* b);
Backend& CurrentBackend();

// --- keyboard -----------------------------------------------------------------
// Next key without waiting, 0 when none. Event keys never come out of here once
// handlers are installed.
int ReadKey();
// Discards typed keys; pending enabled event keys survive.
void DiscardKeys();
bool KeyWaiting();
// Called by back ends (and tests) for every decoded key.
void PushKey(int code);
// Alt and a letter standing in for event key F(n): that key's event while it
// is enabled; while it is switched off, the Esc and the letter it was typed as
// (a quick Esc then the letter looks the same).
void PushStandIn(int code, int letter);

// --- events -------------------------------------------------------------------
using Handler = void (*)();
// Installing the handler of event key n (1..14) makes every event key an event:
// from then on it runs its handler when enabled and is dropped when disabled.
void SetKeyHandler(int n, Handler h);
// The handler installed for event key n (1..14), or the tick's; null when none.
Handler KeyHandler(int n);
Handler TickHandler();
void EnableKey(int n);
void DisableKey(int n);
bool KeyEnabled(int n);
void SetTickHandler(Handler h);
void SetTickOn(bool on);
bool TickOn();

// The polling point: pumps input, runs pending enabled handlers (never one that
// is already running), fires the one-second tick, flushes the screen (rate
// limited). Never blocks.
void Poll();
// A wait for a person: flushes, blocks briefly on input (the headless clock
// advances instead), then polls. Loops that wait call this.
void Idle();

// --- clock ----------------------------------------------------------------------
// Seconds since midnight with hundredths; wraps to 0 at midnight.
double TimeOfDay();
// 18.2 Hz ticks since midnight, as the PC's timer count.
long TickCount();
// Seconds since start, never wrapping (for intervals inside the platform).
double Elapsed();
// Real seconds from a monotonic clock, whatever the back end: a search that
// thinks for a given time thinks that long on the headless console too, whose
// own clock stands still while the program works. Callable from any thread.
double RealSeconds();
// The local date and time, for what is dated (the game record).
struct DateTime;
DateTime LocalDateTime();
constexpr double kTicksPerSecond = 18.2;

// --- interrupts from outside ----------------------------------------------------
// Set when the terminal was closed or the program was told to stop (SIGHUP,
// SIGTERM, SIGINT, SIGQUIT); the game shell decides what to do with it.
enum class Signal { kNone, kInterrupt, kTerminate, kHangup, kQuit };
Signal PendingSignal();
// True while such a signal waits: every wait for a person or a timer ends.
inline bool StopPending() { return PendingSignal() != Signal::kNone; }
void ClearSignal();
void RaiseSignalFlag(Signal s);  // for back ends and tests

// Puts the platform's own state (queues, handlers, tick, signal) back to start.
void ResetPlatformState();

}  // namespace plat
