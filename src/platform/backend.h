// What a console back end provides. The platform core calls these; the rest of
// the program never sees a back end.
#pragma once

namespace plat {

struct Screen;

// A local calendar date and time of day, to the second.
struct DateTime {
  int year, month, day;
  int hour, minute, second;
};

// The machine's clocks, for back ends that run on a real one: seconds on a
// monotonic clock (from an arbitrary start), and the local time of day in
// seconds since midnight.
double SystemMonotonic();
double SystemTimeOfDay();

class Backend {
 public:
  virtual ~Backend() = default;
  // Decodes whatever input is ready, without blocking, into PushKey and the
  // pointer state.
  virtual void PumpInput() = 0;
  // Blocks at most `seconds`, returning early when input may be waiting. The
  // headless back end advances its virtual clock instead of sleeping.
  virtual void WaitForInput(double seconds) = 0;
  // True when PumpInput might find something; lets hot loops skip the call.
  virtual bool InputMayBeWaiting() { return true; }
  // Seconds since the back end started (monotonic) and the local time of day.
  virtual double Monotonic() = 0;
  virtual double WallTimeOfDay() = 0;
  // The local date and time; by default the machine's clock.
  virtual DateTime WallDateTime();
  // Brings the real screen up to date with the model. `urgent` is false at
  // polling points inside long work, where the back end may skip the flush.
  virtual void Present(const Screen& s, bool urgent) = 0;
  // Switches the device's pointer reports on or off (the mouse room asks).
  virtual void SetPointerReporting(bool on) {}
  // Gives the terminal back (idempotent).
  virtual void Shutdown() {}
};

}  // namespace plat
