// Whole runs of the program on the headless console, in a fresh temporary
// folder, with a console that answers what it sees on the screen.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/search.h"
#include "mouse/mouse.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "rules/board.h"
#include "shell/game.h"
#include "shell/panel.h"
#include "shell/reset.h"
#include "state/state.h"
#include "ui/ui_state.h"

namespace shelltest {

inline std::string Line(int line) { return std::string(plat::LineText(line)); }
inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
inline std::string Cells(int line, int col, int count) { return Line(line).substr(col - 1, count); }

// A headless console that, at every screen flush, looks for the next expected
// prompt and answers it like a person would: a moment later, key by key.
class ScriptedConsole : public plat::Headless {
 public:
  struct Rule {
    std::string prompt;  // the line ends with this (ignoring trailing blanks)
    std::vector<int> keys;
    int line = 0;  // 0: any line
    std::function<void()> onSight;
    bool contains = false;  // the line holds the prompt anywhere
  };
  struct Sighting {
    std::string prompt;
    int line;
    int col;
    std::uint8_t attr;
    double at;
  };

  // Answers come `delay` seconds after a prompt shows, `gap` seconds apart.
  double delay = 0.3;
  double gap = 0.3;

  Rule& Answer(const std::string& prompt, const std::string& keys, int line = 0) {
    Rule r{prompt, {}, line, {}};
    for (char c : keys) r.keys.push_back(static_cast<unsigned char>(c));
    rules_.push_back(r);
    return rules_.back();
  }
  Rule& AnswerKeys(const std::string& prompt, std::vector<int> keys, int line = 0) {
    rules_.push_back(Rule{prompt, std::move(keys), line, {}});
    return rules_.back();
  }
  Rule& AnswerContaining(const std::string& text, const std::string& keys, int line = 0) {
    Rule& r = Answer(text, keys, line);
    r.contains = true;
    return r;
  }
  // The quit box: F1 at a prompt, then the answer to "QUIT?".
  void QuitAt(const std::string& prompt, int line, char answer = 'Y') {
    AnswerKeys(prompt, {key::F(1)}, line);
    Answer("QUIT?  ", std::string(1, answer), 12).contains = true;
  }

  bool AllAnswered() const { return next_ >= rules_.size(); }
  const std::vector<Sighting>& Sightings() const { return sightings_; }
  // Where and when a prompt was first answered; nullptr when never.
  const Sighting* Seen(const std::string& prompt) const {
    for (const Sighting& s : sightings_)
      if (s.prompt == prompt) return &s;
    return nullptr;
  }
  // Every text ever shown on a line, for "was this question asked at all".
  bool EverShown(const std::string& text) const { return shown_.find(text) != std::string::npos; }

  void Present(const plat::Screen& s, bool urgent) override {
    plat::Headless::Present(s, urgent);
    if (s.version != lastVersion_) {
      lastVersion_ = s.version;
      for (int l = 1; l <= plat::kLines; ++l) {
        const std::string t = Trimmed(Line(l));
        if (t.empty()) continue;
        if (lastShown_[l] != t) {
          shown_ += t;
          shown_ += '\n';
          lastShown_[l] = t;
        }
      }
    }
    if (next_ >= rules_.size()) return;
    const Rule& r = rules_[next_];
    int where = 0;
    for (int l = 1; l <= plat::kLines && where == 0; ++l) {
      if (r.line != 0 && l != r.line) continue;
      const std::string t = Trimmed(Line(l));
      const std::string p = Trimmed(r.prompt);
      if (r.contains ? t.find(r.prompt) != std::string::npos
                     : t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0)
        where = l;
    }
    // A rule fires only on a fresh sighting: after the screen was seen
    // without its prompt, so one prompt is never answered twice.
    if (where == 0) {
      armed_ = true;
      return;
    }
    if (!armed_) return;
    const std::string t = Trimmed(Line(where));
    const int col = r.contains ? static_cast<int>(t.find(r.prompt)) + 1
                               : static_cast<int>(t.size()) - static_cast<int>(Trimmed(r.prompt).size()) + 1;
    sightings_.push_back({r.prompt, where, col, plat::ReadAttr(where, col), Monotonic()});
    ++next_;
    armed_ = false;
    double at = Monotonic() + delay;
    for (int k : r.keys) {
      Key(k, at);
      at += gap;
    }
    if (r.onSight) r.onSight();
  }

 private:
  std::deque<Rule> rules_;
  std::size_t next_ = 0;
  bool armed_ = true;
  std::vector<Sighting> sightings_;
  std::string shown_;
  std::string lastShown_[plat::kLines + 1];
  std::uint64_t lastVersion_ = ~0ull;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}
// A file line with its fields in print zones of 14 columns.
inline std::string Zoned(std::initializer_list<const char*> fields) {
  std::string line;
  for (const char* f : fields) {
    if (!line.empty()) line += std::string((14 - line.size() % 14) % 14, ' ');
    line += f;
  }
  return line + "\r\n";
}
inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Each test runs the program in its own empty folder.
class ShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velkris-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    NewConsole();
  }
  void TearDown() override {
    console_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // A fresh program state and console, as a new run of the program has.
  void NewConsole() {
    console_.reset();
    ResetProgramState();
    console_ = std::make_unique<ScriptedConsole>();
    console_->SetTimeLimit(4 * 3600.0);
  }

  // The title screen is left with the space bar once its prompt is up.
  int Run(std::vector<std::string> args = {}, bool colour = true) {
    console_->Key(' ', 2.0);
    std::vector<char*> argv;
    std::string name = "velkris";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
      return VelkrisMain(static_cast<int>(args.size()) + 1, argv.data(), *console_, colour);
    } catch (const plat::HeadlessTimeout&) {
      std::string dump;
      for (const auto& s : console_->Sightings()) dump += "answered: " + s.prompt + "\n";
      for (int l = 1; l <= plat::kLines; ++l) dump += "|" + Line(l) + "|\n";
      ADD_FAILURE() << "the run hung; screen:\n" << dump;
      return -1;
    }
  }

  // The set-up of a new ZORP game on a 5 x 5 board without options.
  void AnswerNewGameQuestions(ScriptedConsole& c, bool askBoardSize = true,
                              std::vector<int> variantKeys = {'1'}) {
    c.AnswerKeys("ZORP (1) OR ZORPER (2) CHESS?", variantKeys, 3);
    c.Answer("CASTLING PERMITTED (Y/N)?", "N", 4);
    c.Answer("EN PASSANT ALLOWED (1=NO, 2=YES)?", "1", 5);
    if (askBoardSize) c.Answer("BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)?", "1", 5);
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  }

  ScriptedConsole& console() { return *console_; }

  std::unique_ptr<ScriptedConsole> console_;
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

}  // namespace shelltest
