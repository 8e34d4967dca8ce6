#include "ui/move_entry.h"

#include <cstdio>
#include <string>

#include "ai/computer.h"
#include "ai/repetition.h"
#include "mouse/mouse.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "rules/moves.h"
#include "ui/board_view.h"
#include "ui/hint.h"
#include "ui/readouts.h"
#include "ui/ui_state.h"

bool takeBackRequested = false;
bool hintSearched = false;

// Every tone of the move entry is followed by the wait for the music queue,
// whether or not sound is on (hence Wait::kLater and the wait after it).

namespace {

constexpr int kEchoColour = 15;

// Where the next echoed character goes on the side's message line.
int g_entryLine = 1;
int g_entryCol = 1;

// The hint to show beside the next prompt, empty when none.
std::string g_hint;
// It stands this far right of the entry column, past the longest echo.
constexpr int kHintGap = 10;

int UpperKey(int k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; }

void Echo(int col, const char* text) {
  MouseHide();
  plat::SetColour(kEchoColour, panelBackground);
  plat::Locate(g_entryLine, col);
  plat::Write(text);
}

void StartEntryAtCursor() {
  g_entryLine = plat::CursorLine();
  g_entryCol = plat::CursorCol();
}

void Prompt() {
  ClearMessageLine(sideToMove);
  ShowMessage(sideToMove, "YOUR MOVE? ", 1);
  StartEntryAtCursor();
  if (!g_hint.empty()) {
    // Right after the hint's search: no tone, and the keys typed since stay.
    SetSideColour(sideToMove, 1);
    plat::Locate(g_entryLine, g_entryCol + kHintGap);
    plat::Write("HINT: " + g_hint);
    plat::Locate(g_entryLine, g_entryCol);
    g_hint.clear();
    return;
  }
  if (soundOn) plat::Beep(100, 0.5, 0.1, plat::Wait::kLater);
  plat::WaitMusicDone();
  plat::DiscardKeys();
}

// A hang-up or stop signal ends the entry at once as a confirmed quit does.
bool StopFromOutside() {
  if (!plat::StopPending()) return false;
  quitRequested = true;
  return true;
}

bool ReadSquareOf(BoardArray& board, int& row, int& col) {
  row = 0;
  col = 0;
  const int echoStart = g_entryCol;
  char digits[2] = {0, 0};
  int collected = 0;
  int dr = 0;
  int dc = 0;
  for (;;) {
    if (StopFromOutside() || IsComputer(sideToMove) || quitRequested) {
      MouseHide();
      return false;
    }
    MouseShow();
    MousePoll();
    if (mouseButtons != 0) {
      MouseWaitRelease();
      SquareUnderMouse(dr, dc);
      if (dr > 0 && dc > 0) {
        char text[4] = {static_cast<char>('0' + dr), ',', static_cast<char>('0' + dc), 0};
        Echo(echoStart, text);
        Pause(0.25);
        g_entryCol = echoStart + 3;
        break;
      }
    }
    const int k = UpperKey(plat::ReadKey());
    if (k == key::kEsc || k == '0') {
      MouseHide();
      return true;
    }
    if (k == 'D' && !drawPending && !drawOfferedThisTurn) {
      OfferDraw();
      if (drawOfferedThisTurn) {
        AnswerDrawOffer(board);
        drawOfferedThisTurn = false;
      }
      MouseHide();
      return true;
    }
    if (k == 'R' || k == 'F') {
      AskResign();
      MouseHide();
      return true;
    }
    if (k == 'U') {
      // The turn loop takes the moves back, or prompts again with its tone.
      takeBackRequested = true;
      MouseHide();
      return false;
    }
    if (k == 'H') {
      MouseHide();
      g_hint = SearchHint(board);
      hintSearched = true;
      if (gameOver) ClearMessageLine(sideToMove);  // "!" during the search drew the game
      if (StopFromOutside() || IsComputer(sideToMove) || quitRequested) {
        g_hint.clear();
        return false;
      }
      // The search wrote over the prompt and the echo: the entry starts again.
      return true;
    }
    const int limit = collected == 0 ? boardRows : boardCols;
    if (k >= '1' && k <= '0' + limit) {
      digits[collected++] = static_cast<char>(k);
      if (collected == 1) {
        const char text[2] = {static_cast<char>(k), 0};
        Echo(g_entryCol, text);
        g_entryCol += 1;
      } else {
        const char text[3] = {',', static_cast<char>(k), 0};
        Echo(g_entryCol, text);
        g_entryCol += 2;
        Pause(0.5);
        dr = digits[0] - '0';
        dc = digits[1] - '0';
        break;
      }
      continue;
    }
    if (k == 0) plat::Idle();
  }
  row = DisplayRow(dr);
  col = DisplayCol(dc);
  MouseHide();
  return true;
}

void PromotionQuestion() {
  char text[plat::kCols + 1];
  int n = std::snprintf(text, sizeof text, "PROMOTE TO WHAT (");
  for (int k = 1; k <= 4; ++k) {
    const int kind = OfficerKinds[k];
    const char letter = kind >= 1 && kind <= kKindCount ? PieceLetter[kind] : '?';
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%s%c=%d", k > 1 ? "," : "",
                       letter, k);
  }
  std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ")? ");
  ClearMessageLine(sideToMove);
  ShowMessage(sideToMove, text, 1);
  StartEntryAtCursor();
  if (soundOn) plat::Beep(120, 0.5, 0.1, plat::Wait::kLater);
  plat::WaitMusicDone();
  plat::DiscardKeys();
}

}  // namespace

bool ReadHumanMove(BoardArray& board) {
  takeBackRequested = false;
  hintSearched = false;
  LoadRootPosition(board);
  ChosenMove.MoveStatus = 0;
  for (;;) {
    Prompt();
    bool restart = false;
    int t = 1;
    while (t <= 2) {
      int dashCol = 0;
      if (t == 2) {
        dashCol = g_entryCol;
        Echo(g_entryCol, "-");
        g_entryCol += 1;
      }
      int row = 0;
      int col = 0;
      if (!ReadSquareOf(board, row, col)) return false;
      if (gameOver) return true;
      if (row == 0 || col == 0) {
        restart = true;
        break;
      }
      if (t == 1 && !(OnBoard(row, col) && IsOwnPiece(LevelSide[1], LevelBoard[1][row][col]))) {
        restart = true;
        break;
      }
      if (t == 2 && row == ChosenMove.FromRow && col == ChosenMove.FromCol) {
        // The same square twice takes back the "-" and the to-square only.
        Echo(dashCol, "    ");
        g_entryCol = dashCol;
        continue;
      }
      ChosenMove.MoveStatus = 1;
      if (t == 1) {
        ChosenMove.FromRow = static_cast<std::int16_t>(row);
        ChosenMove.FromCol = static_cast<std::int16_t>(col);
      } else {
        ChosenMove.ToRow = static_cast<std::int16_t>(row);
        ChosenMove.ToCol = static_cast<std::int16_t>(col);
      }
      ++t;
    }
    if (restart) continue;

    const int side = LevelSide[1];
    if (!IsLegalMove(1, side, ChosenMove.FromRow, ChosenMove.FromCol, ChosenMove.ToRow, ChosenMove.ToCol)) {
      ChosenMove.MoveStatus = 0;
      continue;
    }

    if (IsPawnLike(LevelBoard[1][ChosenMove.FromRow][ChosenMove.FromCol]) &&
        ChosenMove.ToRow == PromoRow[side]) {
      int number = 0;
      do {
        PromotionQuestion();
        if (!ReadPromotionChoice(number)) return false;
      } while (number < 1 || number > 4);
      ChosenMove.PromoKind = static_cast<std::int16_t>(OfficerKinds[number]);
    }

    MouseHide();
    if (soundOn) plat::Beep(8 * Random(4) + 49, 0.5, 0.1, plat::Wait::kLater);
    plat::WaitMusicDone();
    AnnounceAndMakeMove(board);
    return true;
  }
}

bool ReadSquare(int& row, int& col) { return ReadSquareOf(GameBoard, row, col); }

bool ReadPromotionChoice(int& number) {
  number = 0;
  for (;;) {
    if (StopFromOutside() || quitRequested) {
      MouseHide();
      return false;
    }
    MouseShow();
    MousePoll();
    if (mouseButtons != 0) {
      MouseWaitRelease();
      char digit = 0;
      MousePickDigit(digit, g_entryLine, g_entryCol, 1, 4);
      if (digit != 0) {
        const char text[2] = {digit, 0};
        Echo(g_entryCol, text);
        number = digit - '0';
        break;
      }
    }
    const int k = plat::ReadKey();
    if (k == key::kEsc || k == '0') break;
    if (k >= '1' && k <= '4') {
      const char text[2] = {static_cast<char>(k), 0};
      Echo(g_entryCol, text);
      Pause(0.5);
      number = k - '0';
      break;
    }
    if (k == 0) plat::Idle();
  }
  MouseHide();
  return true;
}

void SquareUnderMouse(int& dr, int& dc) {
  const int height = ScreenRow(2) - ScreenRow(1);
  const int width = ScreenCol(2) - ScreenCol(1);
  dr = 0;
  dc = 0;
  for (int r = 1; r <= boardRows; ++r)
    if (ScreenRow(r) <= mouseRow && mouseRow < ScreenRow(r) + height) dr = r;
  for (int c = 1; c <= boardCols; ++c)
    if (ScreenCol(c) <= mouseCol && mouseCol < ScreenCol(c) + width) dc = c;
  if (dr == 0 || dc == 0) dr = dc = 0;
}

void OfferDraw() {
  ShowMessage(sideToMove, "OFFER A DRAW (Y/N)? ", 1);
  if (soundOn) plat::Beep(1900, 1, 0.1, plat::Wait::kLater);
  plat::WaitMusicDone();
  drawOfferedThisTurn = ReadYesNo() == 'Y';
}

void AskResign() {
  ShowMessage(sideToMove, "RESIGN (Y/N)? ", 1);
  if (soundOn) {
    plat::Beep(900, 1, 0.5, plat::Wait::kLater);
    plat::Beep(900, 0.5, 0.1, plat::Wait::kLater);
  }
  plat::WaitMusicDone();
  if (ReadYesNo() == 'Y') {
    gameOver = true;
    winner = 3 - sideToMove;
  }
}

void AnswerDrawOffer(const BoardArray& board) {
  const int other = 3 - sideToMove;
  ShowMessage(sideToMove, "ACCEPT A DRAW (Y/N)? ", 1);
  if (IsComputer(other)) {
    const bool accept = ComputerAcceptsDraw(level, other);
    if (accept) {
      gameOver = true;
      winner = 0;
    }
    Pause(computerPause);
    ShowMessage(other, accept ? "I ACCEPT" : "I REFUSE", 1);
    Pause(computerPause);
    ClearMessageLine(other);
  } else {
    if (ReadYesNo() == 'Y') {
      gameOver = true;
      winner = 0;
    }
    Pause(computerPause);
    ClearMessageLine(sideToMove);
  }
  if (!gameOver) {
    StartDrawCountdown(board, other);
    ShowDrawCountdown();
  }
}

char ReadYesNo() {
  const int line = plat::CursorLine();
  const int col = plat::CursorCol();
  plat::DiscardKeys();
  for (;;) {
    char answer = 0;
    while (answer == 0) {
      const int k = UpperKey(plat::ReadKey());
      if (k > 0 && k < 256) answer = static_cast<char>(k);
      MouseShow();
      MousePoll();
      if (mouseButtons != 0) {
        MouseWaitRelease();
        YesNoClick(answer, line, col);
      }
      // A closed terminal or a stop signal answers no: nobody is left to ask.
      if (answer == 0 && plat::StopPending()) answer = 'N';
      if (answer == 0) plat::Idle();
    }
    MouseHide();
    plat::Locate(line, col);
    SetSideColour(sideToMove, 1);
    if (answer == 'Y') {
      plat::Write(col < 79 ? "YES" : "Y");
      return 'Y';
    }
    if (answer == 'N') {
      plat::Write(col < 80 ? "NO" : "N");
      return 'N';
    }
  }
}

void ResetEntryState() {
  g_entryLine = 1;
  g_entryCol = 1;
  g_hint.clear();
  takeBackRequested = false;
  hintSearched = false;
}

void ResetUiState() {
  ChosenMove = MoveRecord{};
  ResetBoardViewState();
  ResetEntryState();
  ResetComputerViewState();
}
