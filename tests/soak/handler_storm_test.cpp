// A storm of function keys, cursor keys and typing over whole runs: every
// event handler, wherever it lands (a move being typed, a question, the
// search, the quit box, the help, the next-game wait), must leave the cursor
// and the colours as it found them, so that whatever it interrupted goes on
// writing where it was.
//
//   VELKRIS_STORM_EVENTS  events in all (default 6000)
//   VELKRIS_STORM_SEED    a seed, or "random" (default a fixed one)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "shell/game.h"
#include "shell/reset.h"
#include "soak/soak_support.h"
#include "state/state.h"

namespace soak {
namespace {

struct Where {
  int line, col, fg, bg;
  bool operator==(const Where&) const = default;
};
Where Now() { return {plat::CursorLine(), plat::CursorCol(), plat::Foreground(), plat::Background()}; }
std::string Text(const Where& w) {
  return "(" + std::to_string(w.line) + "," + std::to_string(w.col) + ") colour " + std::to_string(w.fg) +
         " on " + std::to_string(w.bg);
}

// The handlers as installed, each run inside a wrapper that compares what
// it found with what it leaves. Index 0 is the tick.
plat::Handler g_installed[key::kEventKeys + 1];
long g_checked = 0;

struct Moved : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Checked(int n) {
  const Where before = Now();
  g_installed[n]();  // a quit confirmed between games never returns: nothing to compare then
  const Where after = Now();
  ++g_checked;
  if (after == before) return;
  const std::string name = n == 0 ? "the clock tick" : "event key " + std::to_string(n);
  throw Moved(name + " found the cursor at " + Text(before) + " and left it at " + Text(after));
}
template <int N>
void Wrapper() {
  Checked(N);
}
constexpr plat::Handler kAll[] = {Wrapper<0>,  Wrapper<1>,  Wrapper<2>,  Wrapper<3>,  Wrapper<4>,
                                  Wrapper<5>,  Wrapper<6>,  Wrapper<7>,  Wrapper<8>,  Wrapper<9>,
                                  Wrapper<10>, Wrapper<11>, Wrapper<12>, Wrapper<13>, Wrapper<14>};

class StormConsole : public plat::Headless {
 public:
  StormConsole(std::mt19937_64& rng, long budget) : rng_(rng), budget_(budget) { dueAt_ = 0.5; }
  long Sent() const { return sent_; }

  void PumpInput() override {
    WrapOnce();
    plat::Headless::PumpInput();
    // During the search the virtual clock stands still: every so many polls
    // an event lands there too.
    if (budget_ > 0 && (Monotonic() >= dueAt_ || ++busy_ > 400)) Fire();
  }
  void WaitForInput(double seconds) override {
    if (budget_ <= 0) return plat::Headless::WaitForInput(seconds);
    Advance(std::clamp(dueAt_ - Monotonic(), 0.0, seconds));
  }
  bool InputMayBeWaiting() override { return true; }
  void OnSound(const plat::SoundRequest&) override {}
  void Present(const plat::Screen&, bool) override {}

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // Once the game has installed its handlers, each is swapped for its wrapper.
  void WrapOnce() {
    if (wrapped_ || plat::KeyHandler(1) == nullptr || plat::TickHandler() == nullptr) return;
    wrapped_ = true;
    g_installed[0] = plat::TickHandler();
    plat::SetTickHandler(kAll[0]);
    for (int n = 1; n <= key::kEventKeys; ++n) {
      g_installed[n] = plat::KeyHandler(n);
      plat::SetKeyHandler(n, kAll[n]);
    }
  }

  void Fire() {
    busy_ = 0;
    dueAt_ = Monotonic() + Pick(1, 60) * 0.02;
    ++sent_;
    if (--budget_ == 0) {
      // The run has had its events: it is told to stop, and must.
      SetTimeLimit(Monotonic() + 3 * 3600.0);
      plat::RaiseSignalFlag(plat::Signal::kTerminate);
      return;
    }
    const int r = Pick(1, 100);
    int code;
    if (r <= 45) {
      code = key::F(Pick(2, 10));
    } else if (r <= 52) {
      code = key::kEventBase + Pick(11, 14);
    } else if (r <= 55) {
      code = key::F(1);
    } else if (r <= 85) {
      code = '0' + Pick(0, 9);
    } else {
      code = "YNyn\x1b DR"[Pick(0, 7)];
    }
    // The computer sides stay quick: low levels only.
    const bool levelQuestion = std::string(plat::LineText(1)).rfind("DIFFICULTY LEVEL", 0) == 0;
    if (levelQuestion && code >= '3' && code <= '9') code = '1';
    if (code == key::F(8) && level >= 2) code = key::F(7);
    plat::PushKey(code);
  }

  std::mt19937_64& rng_;
  long budget_;
  long sent_ = 0;
  long busy_ = 0;
  double dueAt_;
  bool wrapped_ = false;
};

TEST(HandlerStorm, EveryHandlerLeavesTheCursorAndColoursAsItFoundThem) {
  const long total = LongFromEnv("VELKRIS_STORM_EVENTS", 6000);
  const std::uint64_t seed = SeedFromEnv("VELKRIS_STORM_SEED", 19, false);
  std::mt19937_64 rng(seed);
  WorkFolder folder;
  g_checked = 0;
  long sent = 0, run = 0;
  while (sent < total) {
    ++run;
    ResetProgramState();
    StormConsole console(rng, std::min<long>(total - sent, 1500));
    console.SetTimeLimit(1e12);
    char name[] = "velkris";
    char* argv[] = {name, nullptr};
    std::string failure;
    try {
      VelkrisMain(1, argv, console, true);
    } catch (const Moved& m) {
      failure = m.what();
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    sent += console.Sent();
    ASSERT_TRUE(failure.empty()) << failure << "\nseed " << seed << ", run " << run << "\n" << ScreenDump();
  }
  std::printf("handler storm: %ld events in %ld runs, %ld handler calls checked\n", sent, run, g_checked);
  EXPECT_GT(g_checked, total / 4);
}

}  // namespace
}  // namespace soak
