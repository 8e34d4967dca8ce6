// A headless console with a set-up game position, and the scripting the board
// and entry tests share: keys at chosen virtual times, clicks, snapshots of the
// screen taken while a routine runs, and the tones requested.
#pragma once

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai/repetition.h"
#include "mouse/mouse.h"
#include "platform/keys.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "support/fixture.h"
#include "ui/board_view.h"
#include "ui/computer_view.h"
#include "ui/move_entry.h"
#include "ui/readouts.h"
#include "ui/ui_state.h"

class UiTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetRulesState();
    ResetUiState();
    ConnectComputerView();
    ResetMouseState();
    evaluationScore[1] = evaluationScore[2] = 0;
    hooks().clear();
    NewGame(5, false);
  }
  void TearDown() override {
    hooks().clear();
    HeadlessTest::TearDown();
  }

  // A fresh start inside one test (the old console goes first, so that the new
  // one keeps the sound log).
  void Restart() {
    TearDown();
    SetUp();
  }

  // A new game's start position on a rows x 5 board.
  void NewGame(int rows, bool zorper) {
    boardRows = rows;
    boardCols = 5;
    variantZorper = zorper;
    PrepareNewGame();
    SetUpPosition();
  }

  // Board rows from row 1 up: upper case White, lower case Black, '.' empty.
  // Recounts row 0.
  static void Place(std::initializer_list<const char*> rows) {
    for (int r = 0; r <= kMaxBoardRows; ++r)
      for (int c = 0; c <= kMaxBoardCols; ++c) GameBoard[r][c] = EMPTY;
    int r = 1;
    for (const char* text : rows) {
      for (int c = 1; c <= boardCols && text[c - 1] != 0; ++c) {
        const char ch = text[c - 1];
        if (ch == '.') continue;
        const char up = static_cast<char>(ch >= 'a' ? ch - 32 : ch);
        int kind = 0;
        for (int k = 1; k <= kKindCount; ++k)
          if (PieceLetter[k] == up) kind = k;
        GameBoard[r][c] = static_cast<PieceCode>(ch >= 'a' ? kind : -kind);
        if (ch >= 'a')
          ++GameBoard[0][2];
        else
          ++GameBoard[0][1];
      }
      ++r;
    }
  }

  // Keys of `text` from virtual time `at` on, one every 0.05 s.
  void KeysAt(double at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      console->Key(static_cast<unsigned char>(text[i]), at + 0.05 * static_cast<double>(i));
  }

  // Runs `fn` inside the program at virtual time `at` (through an event key
  // whose handler is installed for the test).
  void At(double at, std::function<void()> fn) {
    hooks().push_back(Hook{at, std::move(fn), false});
    plat::SetKeyHandler(kHookKey, &RunNextHook);
    plat::EnableKey(kHookKey);
    console->Key(key::kEventBase + kHookKey, at);
  }

  // A left click on the cell (line, col): pressed at `at`, released 0.1 s later.
  void ClickAt(double at, int line, int col) {
    At(at, [=] { plat::ReportPointer(line, col, plat::kButtonLeft); });
    At(at + 0.1, [=] { plat::ReportPointer(line, col, 0); });
  }
  // A click on the middle cell of a square given in display coordinates.
  void ClickSquareAt(double at, int dr, int dc) { ClickAt(at, ScreenRow(dr) + 1, ScreenCol(dc) + 2); }

  static void EnableMouse() {
    plat::SetPointerAvailable(true);
    mouseDisabled = false;
    MouseStart();
  }

  // Characters of one screen line from `col`, `len` of them.
  static std::string Text(int line, int col, int len) {
    return std::string(
        plat::LineText(line).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len)));
  }
  static std::string Trimmed(int line, int col) {
    std::string s = Text(line, col, plat::kCols + 1 - col);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static int MessageLine(int side) {
    int line = 0;
    int col = 0;
    MessageLinePos(side, line, col);
    return line;
  }

  // Frequencies of the sounding tones requested so far (rests left out).
  std::vector<int> Tones() const {
    std::vector<int> out;
    for (const plat::SoundRequest& s : console->Sounds())
      if (!s.tune && s.hz > 0) out.push_back(static_cast<int>(s.hz));
    return out;
  }

  double Now() const { return plat::Elapsed(); }

 private:
  static constexpr int kHookKey = 14;
  struct Hook {
    double at;
    std::function<void()> fn;
    bool done;
  };
  static std::vector<Hook>& hooks() {
    static std::vector<Hook> h;
    return h;
  }
  // Each delivery of the hook key runs the earliest hook not yet run.
  static void RunNextHook() {
    Hook* next = nullptr;
    for (Hook& h : hooks())
      if (!h.done && (next == nullptr || h.at < next->at)) next = &h;
    if (next == nullptr) return;
    next->done = true;
    next->fn();
  }
};
