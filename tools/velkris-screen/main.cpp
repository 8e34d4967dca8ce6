// velkris-screen: the 80 x 25 screen of a game in progress, as UTF-8 text.
// It runs the whole game on the headless console with a fixed clock start, so
// the random draws and every time shown repeat, answers the questions as they
// appear, plays a few moves against the computer and prints the screen when
// White is asked for its next move. The README's picture is its output.
//
// It runs in a fresh temporary folder, so the VELKRIS.* files of the folder
// it is started from are never read or written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "shell/game.h"
#include "shell/reset.h"

namespace {

constexpr double kClockStart = 14 * 3600.0 + 30 * 60;  // 14:30:00
constexpr double kTimeLimit = 4 * 3600.0;              // virtual seconds

// White's moves as typed (row, column, row, column, as the screen counts
// them); the computer plays Black at level 2.
constexpr const char* kWhiteMoves[] = {"4333", "5534", "4534"};

struct Step {
  const char* prompt;  // the screen line ends with this (trailing blanks ignored)
  int line;            // 0: any line
  std::vector<int> keys;
  bool picture = false;   // take the picture here, before answering
  bool anywhere = false;  // the prompt may stand anywhere in the line
};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<int> Keys(const char* text) {
  std::vector<int> keys;
  for (const char* p = text; *p != '\0'; ++p) keys.push_back(static_cast<unsigned char>(*p));
  return keys;
}

// Answers each expected prompt a moment after it shows, key by key, as a
// person would; a prompt is answered once, on a fresh sighting.
class PictureConsole : public plat::Headless {
 public:
  PictureConsole(std::vector<Step> steps) : plat::Headless(kClockStart), steps_(std::move(steps)) {}

  void Present(const plat::Screen& s, bool urgent) override {
    plat::Headless::Present(s, urgent);
    if (next_ >= steps_.size()) return;
    const Step& step = steps_[next_];
    const std::string want = Trimmed(step.prompt);
    bool seen = false;
    for (int l = 1; l <= plat::kLines && !seen; ++l) {
      if (step.line != 0 && l != step.line) continue;
      const std::string t = Trimmed(plat::ScreenLineUtf8(s, l));
      seen = step.anywhere
                 ? t.find(want) != std::string::npos
                 : t.size() >= want.size() && t.compare(t.size() - want.size(), want.size(), want) == 0;
    }
    if (!seen) {
      armed_ = true;
      return;
    }
    if (!armed_) return;
    armed_ = false;
    if (step.picture) picture_ = plat::ScreenTextUtf8(s);
    double at = Monotonic() + 0.4;
    for (int k : step.keys) {
      Key(k, at);
      at += 0.3;
    }
    ++next_;
  }

  bool AllAnswered() const { return next_ >= steps_.size(); }
  const char* Awaited() const { return next_ < steps_.size() ? steps_[next_].prompt : ""; }
  const std::string& Picture() const { return picture_; }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool armed_ = true;
  std::string picture_;
};

std::vector<Step> Script() {
  std::vector<Step> steps = {
      {"ZORP (1) OR ZORPER (2) CHESS?", 3, Keys("1")},
      {"CASTLING PERMITTED (Y/N)?", 4, Keys("N")},
      {"EN PASSANT ALLOWED (1=NO, 2=YES)?", 5, Keys("1")},
      {"BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", 5, Keys("1")},
      {"WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", 6, Keys("1")},
      {"DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", 1, Keys("2")},
  };
  for (const char* move : kWhiteMoves) steps.push_back({"YOUR MOVE?", 21, Keys(move)});
  // The picture, then the quit box: F1 and Y.
  steps.push_back({"YOUR MOVE?", 21, {key::F(1)}, true});
  steps.push_back({"QUIT?", 12, Keys("Y"), false, true});
  return steps;
}

// The run in a temporary folder of its own, removed afterwards.
int TakePicture(std::string& picture, std::string& error) {
  char tmpl[] = "/tmp/velkris-screen-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    error = "cannot make a temporary folder";
    return 1;
  }
  std::error_code ec;
  const std::filesystem::path old = std::filesystem::current_path(ec);
  std::filesystem::current_path(tmpl, ec);
  if (ec) {
    error = "cannot enter the temporary folder";
    std::filesystem::remove_all(tmpl, ec);
    return 1;
  }

  int status = 1;
  {
    ResetProgramState();
    PictureConsole console(Script());
    console.SetTimeLimit(kTimeLimit);
    console.Key(' ', 2.0);  // leaves the title screen
    std::string name = "velkris";
    char* argv[] = {name.data(), nullptr};
    try {
      status = VelkrisMain(1, argv, console, true);
    } catch (const plat::HeadlessTimeout&) {
      // What it shows instead tells which move or question went wrong.
      error = std::string("never saw \"") + console.Awaited() + "\"; the screen:\n" +
              plat::ScreenTextUtf8(plat::TheScreen());
      status = 1;
    }
    if (status == 0 && (!console.AllAnswered() || console.Picture().empty())) {
      error = "the game ended before the picture";
      status = 1;
    }
    picture = console.Picture();
  }

  std::filesystem::current_path(old, ec);
  std::filesystem::remove_all(tmpl, ec);
  return status;
}

void PrintHelp() {
  std::printf(
      "usage: velkris-screen\n"
      "\n"
      "Plays the opening moves of a game against the computer on a console\n"
      "without a terminal and prints the 80 x 25 screen, when White is asked\n"
      "for its next move, as 25 lines of UTF-8 text. The output is the same on\n"
      "every run. No VELKRIS.* file of the current folder is read or written.\n"
      "Exit status: 0, or 1 with a message on stderr when the game did not\n"
      "reach that screen; 2 for an unknown argument.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp();
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "velkris-screen: unexpected argument \"%s\" (try --help)\n", argv[1]);
    return 2;
  }
  std::string picture, error;
  const int status = TakePicture(picture, error);
  if (status != 0) {
    std::fprintf(stderr, "velkris-screen: %s\n", error.empty() ? "the game failed" : error.c_str());
    return 1;
  }
  std::fputs(picture.c_str(), stdout);
  return 0;
}
