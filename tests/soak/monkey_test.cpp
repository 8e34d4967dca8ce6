// The whole program under a long stream of random input: keys of every kind,
// clicks anywhere and outside stop requests, over many runs in one folder (so
// quits save games that the next run resumes). After every turn the position
// must be sane; the program must never crash, stop or hang.
//
// The headless console has a fixed 80 x 25 screen, so window resizes are not
// part of this stream; the tmux runs cover them on the real terminal.
//
//   VELKRIS_SOAK_EVENTS  events in all (default 100000)
//   VELKRIS_SOAK_SEED    a seed, or "random" (default a fixed one)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "mouse/mouse.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "shell/game.h"
#include "shell/reset.h"
#include "soak/soak_support.h"

namespace soak {
namespace {

// A console played by a monkey: one event at a time, at a random moment of
// virtual time; and during long work without waits (the computer's search)
// an event every so many polls, so that keys land there too.
class MonkeyConsole : public plat::Headless {
 public:
  MonkeyConsole(std::mt19937_64& rng, long budget) : rng_(rng), budget_(budget) { ScheduleNext(); }

  long Sent() const { return sent_; }
  bool BudgetSpent() const { return budget_ <= 0; }
  long Polls() const { return polls_; }

  void PumpInput() override {
    plat::Headless::PumpInput();
    ++polls_;
    if (Monotonic() > lastNow_) {
      lastNow_ = Monotonic();
      busy_ = 0;
    } else if (budget_ > 0 && ++busy_ >= busyLimit_) {
      busy_ = 0;
      busyLimit_ = Pick(20, 3000);
      Fire();
    }
    if (budget_ > 0 && Monotonic() >= dueAt_) Fire();
  }

  void WaitForInput(double seconds) override {
    if (budget_ <= 0) return plat::Headless::WaitForInput(seconds);
    Advance(std::clamp(dueAt_ - Monotonic(), 0.0, seconds));
  }
  bool InputMayBeWaiting() override { return true; }
  void OnSound(const plat::SoundRequest&) override {}  // a long run would pile them up
  void Present(const plat::Screen&, bool) override {}

  // After the budget: the run is asked to end, and must.
  void AskToEnd() {
    // A button pressed by the last click comes up, as it always does on a
    // real terminal; a wait for its release must not outlast the run.
    if (releaseDue_) {
      releaseDue_ = false;
      plat::ReportPointer(clickLine_, clickCol_, 0);
    }
    switch (Pick(1, 4)) {
      case 1:
        plat::RaiseSignalFlag(plat::Signal::kHangup);
        break;
      case 2:
        plat::RaiseSignalFlag(plat::Signal::kTerminate);
        break;
      case 3:
        plat::RaiseSignalFlag(plat::Signal::kInterrupt);
        break;
      default:
        // The quit box answered yes, then what a person does to get out of
        // where the game may stand: Esc leaves the help, N answers a
        // yes/no question; the quit box again now and then, in case the
        // first press landed where the key is switched off.
        for (int i = 0; i < 400; ++i) {
          const double at = Monotonic() + 1.0 + 6.0 * i;
          if (i % 5 == 0) {
            Key(key::F(1), at);
            Key('Y', at + 1.0);
          }
          Key(key::kEsc, at + 2.0);
          Key('N', at + 3.0);
        }
    }
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void ScheduleNext() {
    // Mostly quick typing; now and then a pause long enough for the waits
    // of the game (pauses, the next-game countdown) to run out by themselves.
    const int r = Pick(1, 1000);
    double gap;
    if (r <= 900)
      gap = Pick(1, 40) * 0.01;
    else if (r <= 995)
      gap = Pick(1, 60) * 0.1;
    else
      gap = Pick(10, 700);
    dueAt_ = Monotonic() + gap;
  }

  void Fire() {
    if (releaseDue_) {  // the button of the last click comes up
      releaseDue_ = false;
      plat::ReportPointer(clickLine_, clickCol_, 0);
      ScheduleNext();
      return;
    }
    --budget_;
    ++sent_;
    SendOne();
    ScheduleNext();
    if (budget_ == 0) {
      // The run has had its events: it is asked to end and gets three
      // virtual hours to do so.
      SetTimeLimit(Monotonic() + 3 * 3600.0);
      AskToEnd();
    }
  }

  void SendOne() {
    const int r = Pick(1, 1000);
    if (r <= 400) return SendKey('0' + Pick(0, 9));
    if (r <= 500) return SendKey("YNyn"[Pick(0, 3)]);
    if (r <= 560) return SendKey("DRFQdrfq!"[Pick(0, 8)]);
    if (r <= 620) return SendKey('A' + Pick(0, 25));
    if (r <= 650) return SendKey(key::kEsc);
    if (r <= 655) return SendKey(key::kCtrlK);
    if (r <= 680) return SendKey(" \r\b\t-,.?"[Pick(0, 8)]);
    if (r <= 690) return SendKey(Pick(1, 255));
    if (r <= 700) return SendKey(key::F(1));
    if (r <= 800) return SendKey(key::F(Pick(2, 10)));
    if (r <= 830) return SendKey(key::kEventBase + Pick(11, 14));
    if (r <= 999) return Click();
    // A stop from outside in the middle of anything.
    plat::RaiseSignalFlag(Pick(1, 2) == 1 ? plat::Signal::kHangup : plat::Signal::kTerminate);
  }

  void SendKey(int code) {
    // The computer sides stay at levels 1 and 2: the level question and F8
    // are kept low, everything else goes through.
    const bool levelQuestion = std::string(plat::LineText(1)).rfind("DIFFICULTY LEVEL", 0) == 0;
    if (levelQuestion && code >= '3' && code <= '9') code = '0' + Pick(1, 2);
    // M would choose the master level: a letter the question ignores instead.
    if (levelQuestion && code == 'M') code = 'X';
    // One F8 at a time: two before the handler runs would pass level 2.
    if (code == key::F(8) && (level >= 2 || lastWasF8_)) code = key::F(7);
    lastWasF8_ = code == key::F(8);
    plat::PushKey(code);
  }

  void Click() {
    // Half the clicks fall on the board and the question lines, where they
    // mean something; the rest anywhere.
    if (Pick(1, 2) == 1) {
      clickLine_ = Pick(1, 22);
      clickCol_ = Pick(1, 60);
    } else {
      clickLine_ = Pick(1, 25);
      clickCol_ = Pick(1, 80);
    }
    // A click on the level question's digits could pick any level: it goes
    // to the 1 (without drawing, so a seed's stream stays as it was).
    if (clickLine_ == 1 && std::string(plat::LineText(1)).rfind("DIFFICULTY LEVEL", 0) == 0) clickCol_ = 19;
    // The M of the master level's offer below the question: the blank after it.
    if (clickLine_ == 3 && clickCol_ == 4 && std::string(plat::LineText(1)).rfind("DIFFICULTY LEVEL", 0) == 0)
      clickCol_ = 5;
    plat::ReportPointer(clickLine_, clickCol_, 1 << Pick(0, 2));
    releaseDue_ = true;
  }

  std::mt19937_64& rng_;
  long budget_;
  long sent_ = 0;
  double dueAt_ = 0;
  double lastNow_ = -1;
  long busy_ = 0;
  long busyLimit_ = 500;
  long polls_ = 0;
  bool releaseDue_ = false;
  bool lastWasF8_ = false;
  int clickLine_ = 1;
  int clickCol_ = 1;
};

// What the after-turn check saw over the soak.
struct Coverage {
  std::set<std::tuple<int, int>> players;
  std::set<bool> variants;
  std::set<int> sizes;
  std::set<std::tuple<bool, bool, bool, bool>> options;  // castling, queen side, en passant, white at bottom
  long turns = 0;
  long checks = 0;
};
Coverage g_cover;
std::atomic<long> g_progress{0};

void CheckTurn() {
  ++g_cover.turns;
  ++g_progress;
  const std::string fault = PositionFault();
  if (!fault.empty()) throw Broken("after turn " + std::to_string(moveNumber) + ": " + fault);
  ++g_cover.checks;
  g_cover.players.insert({playerType[WHITE], playerType[BLACK]});
  g_cover.variants.insert(variantZorper);
  g_cover.sizes.insert(boardRows);
  g_cover.options.insert({castlingAllowed, queenSideCastling, enPassantAllowed, whiteAtBottom});
  if (level < 1 || level > maxLevel) throw Broken("level " + std::to_string(level));
  // A click held across the level question can still pick a high level;
  // the soak keeps the computer quick whatever the monkey managed.
  if (level > 2) level = 2;
}

// A hang that burns the processor without ever waiting cannot be caught by the
// virtual clock: a watchdog ends the process with the seed when nothing moves.
class Watchdog {
 public:
  Watchdog(std::uint64_t seed, const long& runNumber) : seed_(seed), run_(runNumber) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void Beat() { ++g_progress; }

 private:
  void Watch() {
    long last = -1;
    auto since = std::chrono::steady_clock::now();
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const long now = g_progress.load();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(120)) {
        std::fprintf(stderr, "monkey soak: no progress for 120 s, seed %llu run %ld\n",
                     static_cast<unsigned long long>(seed_), run_);
        std::abort();
      }
    }
  }
  std::uint64_t seed_;
  const long& run_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(MonkeySoak, RandomInputNeverBreaksThePositionCrashesOrHangs) {
  const long total = LongFromEnv("VELKRIS_SOAK_EVENTS", 100000);
  const std::uint64_t seed = SeedFromEnv("VELKRIS_SOAK_SEED", 20240610, false);
  std::printf("monkey soak: seed %llu, %ld events (VELKRIS_SOAK_SEED, VELKRIS_SOAK_EVENTS)\n",
              static_cast<unsigned long long>(seed), total);
  std::fflush(stdout);
  std::mt19937_64 rng(seed);
  WorkFolder folder;
  g_cover = Coverage{};
  long run = 0;
  Watchdog watchdog(seed, run);

  long sent = 0;
  while (sent < total) {
    ++run;
    ResetProgramState();
    plat::SetPointerAvailable(true);
    afterTurnHook = CheckTurn;
    // Runs of a few hundred to a few thousand events; each ends with a quit
    // (a saved game for the next run) or a stop from outside.
    const long budget = std::min<long>(total - sent, std::uniform_int_distribution<long>(200, 5000)(rng));
    MonkeyConsole console(rng, budget);
    console.SetTimeLimit(1e12);
    std::vector<char*> argv;
    std::string name = "velkris";
    std::string options[] = {"", "M", "S", "D", "MS", "C"};
    std::string& opt = options[std::uniform_int_distribution<int>(0, 5)(rng)];
    argv.push_back(name.data());
    if (!opt.empty()) argv.push_back(opt.data());
    argv.push_back(nullptr);
    const bool colourTerminal = std::uniform_int_distribution<int>(0, 3)(rng) != 0;

    std::string failure;
    try {
      VelkrisMain(static_cast<int>(argv.size()) - 1, argv.data(), console, colourTerminal);
    } catch (const Broken& b) {
      failure = b.what();
    } catch (const FatalStop&) {
      failure = "the program stopped (STOP)";
    } catch (const plat::HeadlessTimeout&) {
      failure = "the program did not end within three virtual hours of being asked to";
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    sent += console.Sent();
    watchdog.Beat();
    ASSERT_TRUE(failure.empty()) << failure << "\nseed " << seed << ", run " << run << ", " << sent
                                 << " events sent\n"
                                 << ScreenDump();
  }
  std::printf(
      "monkey soak: %ld events survived in %ld runs, %ld turns checked; seen %zu player pairs, %zu "
      "variants, %zu sizes, %zu option sets\n",
      sent, run, g_cover.checks, g_cover.players.size(), g_cover.variants.size(), g_cover.sizes.size(),
      g_cover.options.size());
  // A soak of the usual length reaches every pairing, variant and size.
  if (total >= 100000) {
    EXPECT_EQ(g_cover.players.size(), 4u);
    EXPECT_EQ(g_cover.variants.size(), 2u);
    EXPECT_EQ(g_cover.sizes.size(), 2u);
  }
}

}  // namespace
}  // namespace soak
