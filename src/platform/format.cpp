#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Digits of |v| with at most `sig` significant digits: the shortest form that
// reads back as the same value, so 86399.99 stays 86399.99 and 1.1000001f,
// which needs eight, is cut to seven (1.1). No exponent unless needed.
std::string ConsoleDigits(double v, int sig) {
  v = std::fabs(v);
  if (v == 0) return "0";
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : "INF";
  char buf[64];
  for (int p = 1; p <= sig; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
    const double back = std::strtod(buf, nullptr);
    const bool same = sig > 7 ? back == v : static_cast<float>(back) == static_cast<float>(v);
    if (same) break;
  }
  // buf: d.ddddde[+-]xx
  std::string mant;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  const int n = static_cast<int>(mant.size());
  if (exp >= sig || exp < -8) {
    // Exponent form, as the console wrote huge and tiny values.
    std::string s = mant.substr(0, 1);
    if (n > 1) s += "." + mant.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "%c%c%02d", sig > 7 ? 'D' : 'E', exp < 0 ? '-' : '+', std::abs(exp));
    return s + e;
  }
  if (exp < 0) return "." + std::string(static_cast<std::size_t>(-exp - 1), '0') + mant;
  if (n <= exp + 1) return mant + std::string(static_cast<std::size_t>(exp + 1 - n), '0');
  return mant.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
         mant.substr(static_cast<std::size_t>(exp + 1));
}

std::string Signed(double v, int sig) {
  const std::string d = ConsoleDigits(v, sig);
  return (v < 0 && d != "0" ? "-" : " ") + d;
}

// One field: `before` digit positions, `after` decimals (-1: no point).
std::string Field(double v, int before, int after) {
  const int decimals = after < 0 ? 0 : after;
  const double scale = std::pow(10.0, decimals);
  // Round half away from zero, as the console did.
  double r = std::floor(std::fabs(v) * scale + 0.5) / scale;
  if (v < 0) r = -r;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string s = buf;
  if (s == "-0" || (s.size() > 1 && s[0] == '-' && std::strtod(s.c_str(), nullptr) == 0)) s = s.substr(1);
  const int width = before + (after < 0 ? 0 : after + 1);
  // A leading zero is dropped when it does not fit.
  if (static_cast<int>(s.size()) > width && after >= 0) {
    const std::size_t z = s[0] == '-' ? 1 : 0;
    if (s.compare(z, 2, "0.") == 0) s.erase(z, 1);
  }
  if (static_cast<int>(s.size()) > width) return "%" + s;
  return std::string(static_cast<std::size_t>(width - static_cast<int>(s.size())), ' ') + s;
}

}  // namespace

std::string FormatUsing(std::string_view tmpl, std::initializer_list<double> values) {
  std::string out;
  const double* next = values.begin();
  std::size_t i = 0;
  while (i < tmpl.size()) {
    if (tmpl[i] != '#') {
      out += tmpl[i++];
      continue;
    }
    int before = 0;
    while (i < tmpl.size() && tmpl[i] == '#') ++before, ++i;
    int after = -1;
    if (i + 1 < tmpl.size() && tmpl[i] == '.' && tmpl[i + 1] == '#') {
      ++i;
      after = 0;
      while (i < tmpl.size() && tmpl[i] == '#') ++after, ++i;
    }
    if (next == values.end()) {  // more fields than values: leave the field as written
      out.append(static_cast<std::size_t>(before), '#');
      if (after >= 0) out += "." + std::string(static_cast<std::size_t>(after), '#');
      continue;
    }
    out += Field(*next++, before, after);
  }
  return out;
}

std::string NumberText(double value) { return Signed(value, 16); }
std::string NumberTextSingle(float value) { return Signed(static_cast<double>(value), 7); }

std::string NumText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(std::fabs(value)));
  return buf;
}

std::string PrintableText(std::string_view text, std::size_t most) {
  std::string out;
  for (const char c : text) {
    if (out.size() >= most) break;
    out += c >= 32 && c < 127 ? c : '?';
  }
  return out;
}

bool ParseDigits(std::string_view text, unsigned long long most, unsigned long long& out) {
  if (text.empty()) return false;
  unsigned long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<unsigned long long>(c - '0');
    if (digit > most || v > (most - digit) / 10) return false;  // past `most`, before it can overflow
    v = v * 10 + digit;
  }
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, double& out) {
  int digits = 0, points = 0;
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  // Plain digits by now: strtod reads all of them, in the C locale's form as
  // every number of the game.
  const std::string whole(text);
  const double v = std::strtod(whole.c_str(), nullptr);
  if (!std::isfinite(v)) return false;  // too many digits to hold
  out = v;
  return true;
}
