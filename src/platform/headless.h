// A back end without a terminal, for tests and scripted runs: the screen is
// the model itself, keys come from a script, and the clock is virtual: it
// moves only while the program waits, so a 600-second wait passes at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/sound.h"

namespace plat {

// Thrown when a scripted run waits longer than its limit: a test that would
// hang fails instead.
struct HeadlessTimeout : std::runtime_error {
  HeadlessTimeout() : std::runtime_error("headless run waited past its time limit") {}
};

class Headless : public Backend, public SoundObserver {
 public:
  // Installs itself as the back end and the sound observer; the clock starts
  // at `startTimeOfDay` seconds after midnight.
  explicit Headless(double startTimeOfDay = 12 * 3600.0);
  ~Headless() override;

  // Keys delivered at the current virtual time (or at `at` seconds of virtual
  // elapsed time). Type() sends each character of the text as its key.
  void Key(int code, double at = -1);
  void Type(std::string_view text, double at = -1);
  bool ScriptEmpty() const { return next_ >= script_.size(); }
  void SetTimeLimit(double seconds) { limit_ = seconds; }
  void Advance(double seconds);

  // Every tone and tune requested, in order.
  const std::vector<SoundRequest>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  int Presents() const { return presents_; }

  void PumpInput() override;
  void WaitForInput(double seconds) override;
  bool InputMayBeWaiting() override { return next_ < script_.size(); }
  double Monotonic() override { return now_; }
  double WallTimeOfDay() override;
  // The virtual clock's date: the start date, one day on each time the time of
  // day passes midnight.
  DateTime WallDateTime() override;
  void SetStartDate(int year, int month, int day);
  void Present(const Screen& s, bool urgent) override;
  void OnSound(const SoundRequest& r) override { sounds_.push_back(r); }

 private:
  struct Scripted {
    double at;
    int code;
  };
  std::vector<Scripted> script_;
  std::size_t next_ = 0;
  double now_ = 0;
  double start_;
  long startDay_;  // days since 1970-01-01
  double limit_ = 1e7;
  int presents_ = 0;
  std::vector<SoundRequest> sounds_;
};

}  // namespace plat
