/*
 * Runs on a virtual clock: a wait adds to now_, going no further than the next scripted key, and
 * the pump then hands over the keys that are due. Time of day and date come from that same clock
 * plus a start offset.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace plat {

namespace {

// Days since 1970-01-01 of a date of the Gregorian calendar, and back.
long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March so that the leap day comes last; January and February belong to
  // the year before.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1 January 2000 gives era 4, yoe 399, doy 306 and doe 146037, hence day 10957.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp 10 and 11 are January and February, which fall in the next calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

Headless::Headless(double startTimeOfDay) : start_(startTimeOfDay), startDay_(DaysFromCivil(2000, 1, 1)) {
  SetBackend(this);
  SetSoundObserver(this);
}

Headless::~Headless() { SetSoundObserver(nullptr); }

void Headless::Key(int code, double at) {
  // A time already past is still accepted: the search starts at next_, so the key goes out at the
  // next pump.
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
  // An overdue key gives a step of 0, so the clock never runs backwards.
  if (next_ < script_.size()) step = std::clamp(script_[next_].at - now_, 0.0, seconds);
  Advance(step);
}

double Headless::WallTimeOfDay() { return std::fmod(start_ + now_, 86400.0); }

void Headless::SetStartDate(int year, int month, int day) { startDay_ = DaysFromCivil(year, month, day); }

DateTime Headless::WallDateTime() {
  const double t = start_ + now_;
  // A start of 43200 with 50000 elapsed makes 93200: one day on, second 6800, which is 01:53:20.
  const long days = static_cast<long>(std::floor(t / 86400.0));
  const long second = static_cast<long>(std::floor(t - 86400.0 * static_cast<double>(days)));
  DateTime dt{};
  CivilFromDays(startDay_ + days, dt.year, dt.month, dt.day);
  dt.hour = static_cast<int>(second / 3600);
  dt.minute = static_cast<int>(second / 60 % 60);
  dt.second = static_cast<int>(second % 60);
  return dt;
}

void Headless::Present(const Screen&, bool) { ++presents_; }

}  // namespace plat
