#include "platform/headless.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace plat {

Headless::Headless(double startTimeOfDay) : start_(startTimeOfDay) {
  SetBackend(this);
  SetSoundObserver(this);
}

Headless::~Headless() { SetSoundObserver(nullptr); }

void Headless::Key(int code, double at) {
  const double when = at < 0 ? now_ : at;
  // Keep the script ordered by time; equal times keep the order given.
  auto pos = std::upper_bound(script_.begin() + static_cast<long>(next_), script_.end(), when,
                              [](double t, const Scripted& s) { return t < s.at; });
  script_.insert(pos, Scripted{when, code});
}

void Headless::Type(std::string_view text, double at) {
  for (char c : text) Key(static_cast<unsigned char>(c), at);
}

void Headless::Advance(double seconds) {
  now_ += seconds;
  if (now_ > limit_) throw HeadlessTimeout();
}

void Headless::PumpInput() {
  while (next_ < script_.size() && script_[next_].at <= now_ + 1e-9) PushKey(script_[next_++].code);
}

void Headless::WaitForInput(double seconds) {
  double step = seconds;
  if (next_ < script_.size()) step = std::clamp(script_[next_].at - now_, 0.0, seconds);
  Advance(step);
}

double Headless::WallTimeOfDay() { return std::fmod(start_ + now_, 86400.0); }

void Headless::Present(const Screen&, bool) { ++presents_; }

}  // namespace plat
