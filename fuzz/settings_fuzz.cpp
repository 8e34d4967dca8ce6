// VELKRIS.SET: any file loads into settings that are all in range, holding
// exactly the fields read before the first bad one over the defaults (the
// master level's think time, a twelfth field, among them), and what is
// loaded saves and loads back the same.
#include <cmath>

#include "fuzz_support.h"
#include "shell/files.h"
#include "shell/questions.h"
#include "state/state.h"

namespace {

struct Settings {
  int white, black;
  float pause;
  int level;
  bool zorper, bottom;
  int wc, bc, tc, lc, panel, border;
  float think;
};

Settings Take() {
  return {playerType[WHITE], playerType[BLACK], computerPause,     level,     variantZorper,
          whiteAtBottom,     whiteColour,       blackColour,       tieColour, lightSquareColour,
          panelBackground,   borderColour,      masterThinkSeconds};
}

// What the file must give: the defaults, each field read before the first
// bad one, then the fallbacks, clamps and colour checks as documented.
Settings Expected(const std::uint8_t* data, std::size_t size, bool colour) {
  const int cyan = colour ? 3 : 7, red = colour ? 4 : 7, green = colour ? 2 : 7, white = 7;
  Settings s{1, 2, 1.0f, 0, false, true, white, red, green, cyan, colour ? 1 : 0, colour ? 1 : 0, 2.0f};
  fuzz::Fields f(data, size);
  int v = 0;
  auto flag = [](int value, bool fallback) { return value == -1 ? true : value == 0 ? false : fallback; };
  if (f.Int(v)) s.white = v == 1 || v == 2 ? v : 1;
  if (f.Int(v)) s.black = v == 1 || v == 2 ? v : 2;
  float p = 0;
  if (f.Single(p)) s.pause = p;
  if (f.Int(v)) s.level = v;
  if (f.Int(v)) s.zorper = flag(v, false);
  if (f.Int(v)) s.bottom = flag(v, true);
  if (f.Int(v)) s.wc = v;
  if (f.Int(v)) s.bc = v;
  if (f.Int(v)) s.tc = v;
  if (f.Int(v)) s.lc = v;
  if (f.Single(p)) s.think = p;
  if (!(s.think >= 0.1f)) s.think = 0.1f;
  if (s.think > 60.0f) s.think = 60.0f;
  if (!(s.pause >= 0.1f)) s.pause = 0.1f;
  if (s.pause > 9.9f) s.pause = 9.9f;
  if (s.level < 1) s.level = 1;
  if (s.level > 9 && s.level != kMasterLevel) s.level = 9;  // 10 is the master level
  if (!colour) {
    s.wc = s.bc = s.tc = s.lc = 7;
  } else {
    if (s.bc < 2 || s.bc > 7) s.bc = red;
    if (s.wc < 2 || s.wc > 7) s.wc = cyan;
    if (s.tc < 2 || s.tc > 7) s.tc = green;
    if (s.lc != cyan && s.lc != white) s.lc = white;
    if (s.lc == s.wc) s.lc = s.lc == white ? cyan : white;
  }
  return s;
}

void Load(bool colour) {
  ResetShellState();
  colourDisplay = colour;
  FixPalette(colour);
  ApplyDefaults();
}

void ExpectEqual(const Settings& a, const Settings& b, bool samePause) {
  FUZZ_CHECK(a.white == b.white && a.black == b.black);
  FUZZ_CHECK(samePause ? a.pause == b.pause : std::fabs(a.pause - b.pause) <= 1e-6f * b.pause);
  FUZZ_CHECK(a.level == b.level && a.zorper == b.zorper && a.bottom == b.bottom);
  FUZZ_CHECK(a.wc == b.wc && a.bc == b.bc && a.tc == b.tc && a.lc == b.lc);
  FUZZ_CHECK(a.panel == b.panel && a.border == b.border);
  FUZZ_CHECK(samePause ? a.think == b.think : std::fabs(a.think - b.think) <= 1e-6f * b.think);
}

void CheckRanges(const Settings& s, bool colour) {
  FUZZ_CHECK(s.white == KEYBOARD || s.white == COMPUTER);
  FUZZ_CHECK(s.black == KEYBOARD || s.black == COMPUTER);
  FUZZ_CHECK(s.pause >= 0.1f && s.pause <= 9.9f);
  FUZZ_CHECK((s.level >= 1 && s.level <= maxLevel) || s.level == kMasterLevel);
  FUZZ_CHECK(s.think >= kThinkSecondsLow && s.think <= kThinkSecondsHigh);
  if (colour) {
    FUZZ_CHECK(s.wc >= 2 && s.wc <= 7 && s.bc >= 2 && s.bc <= 7 && s.tc >= 2 && s.tc <= 7);
    FUZZ_CHECK((s.lc == 3 || s.lc == 7) && s.lc != s.wc);
  } else {
    FUZZ_CHECK(s.wc == 7 && s.bc == 7 && s.tc == 7 && s.lc == 7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool colour : {true, false}) {
    fuzz::PutFile(kSettingsFile, data, size);
    Load(colour);
    const Settings loaded = Take();
    CheckRanges(loaded, colour);
    ExpectEqual(loaded, Expected(data, size, colour), true);

    // Saved and loaded back: the same settings (the pause to its seven
    // written digits), and a second save writes the same text.
    TransferSettings(2);
    const std::string first = fuzz::GetFile(kSettingsFile);
    FUZZ_CHECK(!first.empty());
    Load(colour);
    ExpectEqual(Take(), loaded, false);
    TransferSettings(2);
    FUZZ_CHECK(fuzz::GetFile(kSettingsFile) == first);
  }
  return 0;
}
