#include "ui/readouts.h"

#include <cmath>
#include <cstdio>

#include "platform/format.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "ui/board_view.h"

MoveRecord ChosenMove;

void AnnounceAndMakeMove(BoardArray& board) {
  const int mover = sideToMove;
  const int fr = ChosenMove.FromRow;
  const int fc = ChosenMove.FromCol;
  const int tr = ChosenMove.ToRow;
  const int tc = ChosenMove.ToCol;
  const int promo = ChosenMove.PromoKind;

  char text[plat::kCols + 1];
  std::snprintf(text, sizeof text, "        %d,%d->%d,%d", DisplayRow(fr), DisplayCol(fc), DisplayRow(tr),
                DisplayCol(tc));
  int line = 0;
  int col = 0;
  MessageLinePos(mover, line, col);
  SetSideColour(mover, 1);
  plat::Locate(line, col);
  plat::Write(text);
  while (plat::CursorLine() == line) {
    const bool last = plat::CursorCol() == plat::kCols;
    plat::WriteChar(' ');
    if (last) break;
  }

  LoadRootPosition(board);
  ApplyMove(1, mover, fr, fc, tr, tc, promo);
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c) board[r][c] = LevelBoard[1][r][c];

  if (IsComputer(mover)) Pause(computerPause);

  plat::WaitMusicDone();
  if (soundOn)
    plat::Beep(4 * Random(10) + 155, 0.5, 0.1, plat::Wait::kLater);  // sounds while the board is drawn
  DrawBoard(board);
  RecordPosition(board);
  plat::WaitMusicDone();
}

void RecordPosition(const BoardArray& board) {
  HistorySlot = HistorySlot >= kHistorySlots || HistorySlot < 0 ? 1 : HistorySlot + 1;
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c) PositionHistory[HistorySlot][r][c] = board[r][c];
}

void ShowDrawCountdown() {
  const int top = ScreenRow(boardRows / 2 + 1);
  if (drawPending && (drawSide == WHITE || drawSide == BLACK)) {
    SetSideColour(3 - drawSide, 0);
    plat::Locate(top, kSideReadoutCol);
    plat::Write("DRAW IN");
    const int left = drawRound - roundNumber;
    plat::Locate(top + 1, kSideReadoutCol);
    plat::Write(FormatNumber(left < 0 ? 0 : left, "#####"));
    plat::Locate(top + 2, kSideReadoutCol);
    plat::Write(FormatNumber(drawMaterial[drawSide] - drawMaterial[3 - drawSide], "  (##)"));
    return;
  }
  for (int line = top; line <= top + 2; ++line) {
    plat::SetColour(7, panelBackground);
    plat::Locate(line, kSideReadoutCol);
    for (int c = kSideReadoutCol; c <= plat::kCols; ++c) plat::WriteChar(' ');
  }
}

std::string FormatDuration(double seconds) {
  const double h = std::floor(seconds / 3600);
  const long rest = static_cast<long>(seconds - 3600 * h);
  const long m = rest / 60;
  const long s = rest - 60 * m;
  char text[32];
  std::snprintf(text, sizeof text, "%02.0f:%02ld:%02ld", h, m, s);
  return text;
}

void Pause(double seconds) {
  const double start = plat::TimeOfDay();
  // A stop from outside ends the wait: the program is on its way out.
  while (std::fabs(plat::TimeOfDay() - start) < seconds && !plat::StopPending()) plat::Idle();
}
