// A headless console for series of computer-against-computer games: it
// answers every set-up question at random, ends a game that runs past a
// round cap with "!", and tells its subclass when a game's result stands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "shell/game.h"
#include "state/state.h"

namespace soak {

class SeriesConsoleBase : public plat::Headless {
 public:
  // `levels`: the digits the difficulty question is answered with.
  SeriesConsoleBase(std::mt19937_64& rng, const char* levels, int roundCap, double startTime = 12 * 3600.0)
      : plat::Headless(startTime), rng_(rng), levels_(levels), roundCap_(roundCap) {}

  // Keys due at a virtual time, in a small fixed queue: the console itself
  // must not grow over the series, or it would hide what the game does.
  void Later(int code, double at) {
    if (queued_ < kQueue) queue_[queued_++] = {at, code};
  }
  int cappedGames = 0;

  void PumpInput() override {
    Pumped();
    int kept = 0;
    for (int i = 0; i < queued_; ++i) {
      if (queue_[i].at <= Monotonic())
        plat::PushKey(queue_[i].code);
      else
        queue_[kept++] = queue_[i];
    }
    queued_ = kept;
    // At level 1 the computer never offers a draw, so two of them can repeat
    // a few moves for ever. Past the cap "!" during the search ends the game
    // as a draw, as a watching person would (the search discards keys typed
    // before it starts, so it is typed again and again).
    if (gameRunning && roundNumber > roundCap_ && ++bangPumps_ % 4 == 0) {
      if (bangGame_ != gameNumber) ++cappedGames;
      bangGame_ = gameNumber;
      plat::PushKey('!');
    }
  }
  void OnSound(const plat::SoundRequest&) override {}
  void WaitForInput(double seconds) override {
    double step = seconds;
    for (int i = 0; i < queued_; ++i) step = std::min(step, std::max(0.0, queue_[i].at - Monotonic()));
    Advance(step);
  }
  // Every polling point comes here, the search's too.
  bool InputMayBeWaiting() override { return true; }

  void Present(const plat::Screen& s, bool urgent) override {
    plat::Headless::Present(s, urgent);
    if (s.version == lastVersion_) return;
    lastVersion_ = s.version;
    struct Question {
      int line;
      const char* text;
      const char* answers;  // nullptr: the level digits
    };
    static constexpr Question kQuestions[] = {
        {3, "ZORP (1) OR ZORPER (2) CHESS?", "12"},
        {4, "CASTLING PERMITTED (Y/N)?", "YN"},
        {4, "QUEEN SIDE (1) OR KING SIDE (2)?", "12"},
        {5, "EN PASSANT ALLOWED (1=NO, 2=YES)?", "12"},
        {6, "WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "12"},
        {1, "DIFFICULTY LEVEL (", nullptr},
        {21, "PRESS ANY KEY FOR NEXT GAME", ""},
    };
    for (std::size_t q = 0; q < std::size(kQuestions); ++q) {
      const Question& k = kQuestions[q];
      const bool up = std::string(plat::LineText(k.line)).find(k.text) != std::string::npos;
      if (up && !visible_[q]) {
        if (k.line == 21) {
          GameOver();
        } else {
          Pick(k.answers != nullptr ? k.answers : levels_);
        }
      }
      visible_[q] = up;
    }
  }

 protected:
  // What a watching person types once a game's result stands: the space bar
  // for the next game, or after the last one the quit (F1, then Y).
  void NextGameOrQuit(bool last) {
    if (last) {
      Later(key::F(1), Monotonic() + 1);
      Later('Y', Monotonic() + 2);
    } else {
      Later(' ', Monotonic() + 1);
    }
  }
  // At every polling point, before the keys due are handed out.
  virtual void Pumped() {}
  // The result stands and the next game is asked for; the subclass types
  // what comes next (a key, the quit, or nothing for the 600-second wait).
  virtual void GameOver() = 0;

  std::mt19937_64& rng_;

 private:
  void Pick(const std::string& answers) {
    const int pick = std::uniform_int_distribution<int>(0, static_cast<int>(answers.size()) - 1)(rng_);
    Later(static_cast<unsigned char>(answers[static_cast<std::size_t>(pick)]), Monotonic() + 0.2);
  }

  static constexpr int kQueue = 8;
  struct Due {
    double at;
    int code;
  };
  Due queue_[kQueue];
  int queued_ = 0;
  const char* levels_;
  int roundCap_;
  long bangPumps_ = 0;
  int bangGame_ = 0;
  bool visible_[8] = {};
  std::uint64_t lastVersion_ = ~0ull;
};

// The result as line 22 shows it when the next game is asked for.
inline std::string ResultLine() {
  std::string line(plat::LineText(22));
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The whole program on `console` in the current folder, without sound, from
// its title screen on; false when it hung past the console's time limit.
inline bool RunQuietly(SeriesConsoleBase& console, int& status) {
  std::string name = "velkris", quiet = "S";
  char* argv[] = {name.data(), quiet.data(), nullptr};
  console.Later(' ', 2.0);  // the title
  try {
    status = VelkrisMain(2, argv, console, true);
  } catch (const plat::HeadlessTimeout&) {
    return false;
  }
  return true;
}

}  // namespace soak
