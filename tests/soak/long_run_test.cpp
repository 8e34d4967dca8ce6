// Long series of computer-against-computer games at level 1 in virtual time:
// the peak resident size and the stack depth must not grow from game to game.
//
//   VELKRIS_LONG_GAMES   games in the series (default 40); with 1000 the
//                        figures after games 10 and 1000 are the ones to quote
//   VELKRIS_LONG_SEED    a seed for the answers, or "random"
#include <gtest/gtest.h>
#include <malloc.h>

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
#include "soak/series_console.h"
#include "soak/soak_support.h"

namespace soak {
namespace {

// Under the address sanitizer freed memory sits in quarantine, and under the
// thread sanitizer the shadow of all memory ever touched stays, so resident
// sizes grow by design there; only the stack figures are compared.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryFiguresMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryFiguresMeaningful = false;
#else
constexpr bool kMemoryFiguresMeaningful = true;
#endif
#else
constexpr bool kMemoryFiguresMeaningful = true;
#endif

std::uintptr_t g_base = 0;         // a local of the test, above the whole program
std::uintptr_t g_deepestTurn = 0;  // of the turn loop, at the after-turn hook
std::uintptr_t g_deepestPoll = 0;  // of any polling point (search, handlers, waits)
std::uintptr_t g_shallowTurn = ~std::uintptr_t{0};

void NoteTurn() {
  const std::uintptr_t here = g_base - StackMark();
  if (here > g_deepestTurn) g_deepestTurn = here;
  if (here < g_shallowTurn) g_shallowTurn = here;
  const std::string fault = PositionFault();
  if (!fault.empty()) throw Broken(fault);
}

struct GameFigures {
  long peakKb;      // VmHWM after the game
  long residentKb;  // VmRSS after the game
  long heapBytes;   // allocated and not freed
  std::uintptr_t turnDepth;
  std::uintptr_t turnDepthLow;
  std::uintptr_t pollDepth;
  int rounds;
};

// Answers the set-up questions of every game at random (but the level, which
// is always 1), notes the figures when a game's result stands, and quits
// after the last game.
class SeriesConsole : public SeriesConsoleBase {
 public:
  SeriesConsole(std::mt19937_64& rng, int games) : SeriesConsoleBase(rng, "1", kRoundCap), games_(games) {
    figures.reserve(static_cast<std::size_t>(games));
  }
  std::vector<GameFigures> figures;
  static constexpr int kRoundCap = 200;

 protected:
  void Pumped() override {
    const std::uintptr_t here = g_base - StackMark();
    if (here > g_deepestPoll) g_deepestPoll = here;
  }
  void GameOver() override {
    figures.push_back({StatusKb("VmHWM"), StatusKb("VmRSS"), static_cast<long>(mallinfo2().uordblks),
                       g_deepestTurn, g_shallowTurn, g_deepestPoll, roundNumber});
    if (static_cast<int>(figures.size()) >= games_) {
      Later(key::F(1), Monotonic() + 1);
      Later('Y', Monotonic() + 2);
    } else if (std::uniform_int_distribution<int>(0, 1)(rng_) == 0) {
      Later(' ', Monotonic() + 5);  // else the 600-second wait runs out
    }
  }

 private:
  int games_;
};

TEST(LongRun, ComputerGamesKeepMemoryAndStackFlat) {
  const int games = static_cast<int>(LongFromEnv("VELKRIS_LONG_GAMES", 40));
  ASSERT_GE(games, 11);
  const std::uint64_t seed = SeedFromEnv("VELKRIS_LONG_SEED", 7, false);
  std::printf("long run: %d games, seed %llu (VELKRIS_LONG_GAMES, VELKRIS_LONG_SEED)\n", games,
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  std::mt19937_64 rng(seed);
  WorkFolder folder;
  // Both sides computer, pause 0.1 s, level 1.
  {
    std::ofstream set("VELKRIS.SET", std::ios::binary);
    set << " 2             2             .1            1 \r\n 0            -1 \r\n 7             4           "
           "  2"
           "             3 \r\n";
  }
  ResetProgramState();
  afterTurnHook = NoteTurn;
  SeriesConsole console(rng, games);
  console.SetTimeLimit(games * 4 * 3600.0);
  console.Later(' ', 2.0);  // the title
  std::string name = "velkris", quiet = "S";
  char* argv[] = {name.data(), quiet.data(), nullptr};
  g_base = StackMark();
  g_deepestTurn = g_deepestPoll = 0;
  g_shallowTurn = ~std::uintptr_t{0};
  int status = -1;
  try {
    status = VelkrisMain(2, argv, console, true);
  } catch (const Broken& b) {
    FAIL() << "position broken in game " << console.figures.size() + 1 << ": " << b.what() << "\n"
           << ScreenDump();
  } catch (const plat::HeadlessTimeout&) {
    FAIL() << "the series hung in game " << console.figures.size() + 1 << "\n" << ScreenDump();
  }
  EXPECT_EQ(status, 0);
  ASSERT_EQ(static_cast<int>(console.figures.size()), games);

  std::printf("long run: %d of %d games ran past 200 rounds and were ended with \"!\"\n", console.cappedGames,
              games);
  const GameFigures& tenth = console.figures[9];
  const GameFigures& last = console.figures.back();
  for (std::size_t g = 1; g <= console.figures.size(); g *= 10) {
    const GameFigures& f = console.figures[g - 1];
    std::printf(
        "long run after game %zu: peak resident %ld KB, resident %ld KB, heap in use %ld bytes, turn-loop "
        "stack %zu..%zu bytes, "
        "deepest polling point %zu bytes\n",
        g, f.peakKb, f.residentKb, f.heapBytes, static_cast<std::size_t>(f.turnDepthLow),
        static_cast<std::size_t>(f.turnDepth), static_cast<std::size_t>(f.pollDepth));
    if (g * 10 > console.figures.size() && g != console.figures.size()) g = console.figures.size() / 10;
  }
  // The turn loop sits at one depth for the whole series, whatever the game.
  EXPECT_EQ(last.turnDepth, tenth.turnDepth);
  EXPECT_EQ(last.turnDepthLow, tenth.turnDepth);
  // The search and the handlers reach no deeper late in the series than they
  // did early on (a few frames' leeway for a rarer path).
  EXPECT_LE(last.pollDepth, tenth.pollDepth + 1024);
  // Nothing piles up: the peak resident size stays where ten games left it,
  // give or take the allocator's page-sized steps.
  if (kMemoryFiguresMeaningful) {
    EXPECT_LE(last.peakKb, tenth.peakKb + 256);
    EXPECT_LE(last.residentKb, tenth.residentKb + 256);
    EXPECT_LE(last.heapBytes, tenth.heapBytes + 64 * 1024);
  }
}

}  // namespace
}  // namespace soak
