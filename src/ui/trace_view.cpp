#include "ui/trace_view.h"

#include <string>

#include "ai/search_state.h"
#include "platform/format.h"
#include "platform/screen.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/state.h"
#include "ui/geometry.h"
#include "ui/screen_map.h"

namespace {

constexpr int kLowestTraceLine = 22;

// The status line cleared, then the text, the cursor after it.
void ShowStatusText(const char* text) {
  LocateField(Field::kTraceStatus);
  plat::SetColour(7, panelBackground);
  plat::Write(std::string(FieldAt(Field::kTraceStatus).width, ' '));
  LocateField(Field::kTraceStatus);
  plat::Write(text);
}

void ShowTryLine(int mode, int L, int side, int i, int fromRow, int fromCol, int toRow, int toCol,
                 bool legal) {
  const int bright = mode == 1 ? 8 : 0;
  const int colour = (side == WHITE ? 7 : clrRed) + bright;
  plat::Locate(TraceRow(L), 1);
  plat::SetColour(colour, panelBackground);
  plat::Write(side == WHITE ? "W" : "B");
  plat::Write(FormatUsing(
      "## ##/## ", {static_cast<double>(L), static_cast<double>(i), static_cast<double>(MoveList[L].count)}));
  plat::Write(FormatUsing("# # -> # # ",
                          {static_cast<double>(DisplayRow(fromRow)), static_cast<double>(DisplayCol(fromCol)),
                           static_cast<double>(DisplayRow(toRow)), static_cast<double>(DisplayCol(toCol))}));
  plat::Write(legal ? "T" : "F");
  plat::SetColour(7, panelBackground);
}

void DimTraceLine(int mode, int L) {
  const int line = TraceRow(L);
  // Up to the gap left of the piece counts: a try line never reaches further.
  const int last = ScreenCol(1) - 4;
  for (int col = 1; col <= last; ++col) {
    const std::uint8_t ch = plat::ReadChar(line, col);
    if (ch == ' ') continue;
    int fg = plat::AttrForeground(plat::ReadAttr(line, col));
    if (mode == 1) {
      if (fg < 9) fg += 8;
    } else if (fg > 8) {
      fg -= 8;
    }
    plat::PutCell(line, col, ch, plat::MakeAttr(fg, panelBackground));
  }
}

void ShowWindowField(int L) {
  plat::Locate(TraceRow(L), 30 + 5 * boardCols);
  plat::SetColour(clrCyan, panelBackground);
  plat::Write(
      FormatUsing("###### ######", {static_cast<double>(windowLow[L]), static_cast<double>(windowHigh[L])}));
  plat::SetColour(7, panelBackground);
}

void ShowValueLines(int L, int value) {
  LocateField(Field::kTraceStatus);
  plat::SetColour(15, panelBackground);
  plat::Write(FormatUsing("L:## Q:###### ", {static_cast<double>(L), static_cast<double>(value)}));
  plat::Write(FormatUsing("LO:###### HI:###### BEST:######",
                          {static_cast<double>(windowLow[L]), static_cast<double>(windowHigh[L]),
                           static_cast<double>(bestScore[L])}));
  plat::SetColour(7, panelBackground);
}

}  // namespace

int TraceRow(int L) {
  const int first = ScreenRow(1);
  int line = first + L - 1;
  if (line < first) line = first;
  if (line > kLowestTraceLine) line = kLowestTraceLine;
  return line;
}

void ConnectTraceView(AiViewHooks& hooks) {
  hooks.statusText = ShowStatusText;
  hooks.tryLine = ShowTryLine;
  hooks.dimTraceLine = DimTraceLine;
  hooks.windowField = ShowWindowField;
  hooks.valueLines = ShowValueLines;
}
