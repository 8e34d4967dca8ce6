// The computer player's readouts on the screen, and their connection to its
// hooks.
#include "ui/computer_view.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "ai/repetition.h"
#include "ai/view.h"
#include "platform/format.h"
#include "platform/screen.h"
#include "ui/board_view.h"
#include "ui/move_entry.h"
#include "ui/readouts.h"
#include "ui/trace_view.h"
#include "ui/ui_state.h"

namespace {

// Where this search writes its best-move text: the computer's message line,
// fixed when the search starts.
int g_bestMoveLine = 0;
int g_bestMoveCol = 0;

// The EVALS readout as last written: while no cell of the screen has changed
// since, the next count only needs the digits that differ.
struct EvalReadout {
  bool valid = false;
  std::uint64_t version = 0;
  int line = 0;
  std::uint32_t count = 0;
  double shown = 0;  // the count as the search gives it
  // What placed it: the side it was shown for and the settings the message
  // line and the colours follow.
  int side = 0;
  int rows = 0;
  bool bottom = false;
  int panel = 0;
  char text[16] = {};
};
EvalReadout g_readout;

void WriteSpacesToLineEnd() {
  const int n = plat::kCols - plat::CursorCol() + 1;
  if (n > 0) plat::Write(std::string(static_cast<std::size_t>(n), ' '));
}

// Written at every leaf, so it is built in place instead of through the
// number templates (which give the same text for a count below 10^9).
void ShowEvalCount(double count) {
  EvalReadout& r = g_readout;
  // A larger count than the readout shown, nothing drawn since and nothing
  // changed that places it: only the last digits are written again, and the
  // cursor and colours end as the full write leaves them.
  if (r.valid && r.version == plat::ScreenVersion() && r.side == sideToMove && r.rows == boardRows &&
      r.bottom == whiteAtBottom && r.panel == panelBackground && count > r.shown && count < 1e9) {
    const auto n = static_cast<std::uint32_t>(count);
    // The difference (one, or a run of reused values) added to the last
    // digit, or digit by digit when it carries: a blank before the number
    // counts as a zero.
    int first = 14;
    std::uint32_t add = n - r.count;
    if (add <= static_cast<std::uint32_t>('9' - r.text[14])) {
      r.text[14] = static_cast<char>(r.text[14] + add);
      add = 0;
    }
    for (int i = 14; add != 0; --i) {
      int digit = (r.text[i] == ' ' ? 0 : r.text[i] - '0') + static_cast<int>(add % 10);
      add /= 10;
      if (digit >= 10) {
        digit -= 10;
        ++add;
      }
      const auto c = static_cast<char>('0' + digit);
      if (r.text[i] != c) {
        r.text[i] = c;
        first = i;
      }
    }
    r.version =
        plat::WriteField(r.line, first + 1, std::string_view(r.text + first, 15 - first), 7, panelBackground);
    r.count = n;
    r.shown = count;
    return;
  }
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  if (!(count >= 0 && count < 1e9)) {
    r.valid = false;
    plat::SetColour(7, panelBackground);
    plat::Locate(line, 1);
    plat::Write(FormatNumber(count, "EVALS:#########"));
    return;
  }
  const auto n = static_cast<std::uint32_t>(count);
  std::memcpy(r.text, "EVALS:         ", 16);
  auto m = n;
  int i = 14;
  do {
    r.text[i--] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  r.version = plat::WriteField(line, 1, std::string_view(r.text, 15), 7, panelBackground);
  r.valid = true;
  r.line = plat::CursorLine();
  r.count = n;
  r.shown = count;
  r.side = sideToMove;
  r.rows = boardRows;
  r.bottom = whiteAtBottom;
  r.panel = panelBackground;
}

void BlankBestMoveLine() {
  g_readout.valid = false;
  MessageLinePos(sideToMove, g_bestMoveLine, g_bestMoveCol);
  plat::SetColour(7, panelBackground);
  plat::Locate(g_bestMoveLine, g_bestMoveCol);
  WriteSpacesToLineEnd();
}

void ShowBestMove(const MoveRecord& m, bool withValue, int value) {
  SetSideColour(sideToMove, 1);
  plat::Locate(g_bestMoveLine, g_bestMoveCol);
  plat::Write(IsMasterLevel() ? std::string("BEST MOVE (M): ") : FormatNumber(::level, "BEST MOVE (#): "));
  std::string text = std::to_string(DisplayRow(m.FromRow)) + "," + std::to_string(DisplayCol(m.FromCol)) +
                     "->" + std::to_string(DisplayRow(m.ToRow)) + "," + std::to_string(DisplayCol(m.ToCol));
  if (withValue) text += " (" + std::to_string(value) + ")";
  // A text that does not fit after the label goes to the next line.
  const int length = static_cast<int>(text.size());
  if (plat::kCols - length + 1 < plat::CursorCol()) WriteSpacesToLineEnd();
  const int line = plat::CursorLine();
  plat::Write(text);
  plat::SetColour(7, panelBackground);
  if (plat::CursorLine() == line) WriteSpacesToLineEnd();
}

// Each side's score on the first line of the top display row or the last
// line of the bottom one, on its own home row's side, at column 22.
void ShowSideScores() {
  int top = 0;
  int bottom = 0;
  BoardEdgeLines(top, bottom);
  for (int s = WHITE; s <= BLACK; ++s) {
    const int line = HomeRowAtTop(s) ? top - 2 : bottom + 2;
    plat::Locate(line, ScreenCol(1) - 7);
    SetSideColour(s, 0);
    plat::Write(FormatNumber(evaluationScore[s], "######"));
  }
  plat::SetColour(7, panelBackground);
}

// The computer's move taken as the turn's, as a typed one is.
void PlayComputerMove(BoardArray& board, const MoveRecord& move) {
  ChosenMove = move;
  AnnounceAndMakeMove(board);
}

}  // namespace

void ConnectComputerView() {
  AiViewHooks hooks;
  hooks.evalCount = ShowEvalCount;
  hooks.searchStarts = BlankBestMoveLine;
  hooks.bestMove = ShowBestMove;
  hooks.drawSquares = DrawSquares;
  hooks.sideScores = ShowSideScores;
  hooks.answerDrawOffer = AnswerDrawOffer;
  hooks.announceAndMakeMove = PlayComputerMove;
  ConnectTraceView(hooks);
  SetAiViewHooks(hooks);
}

void ClearEvalCount(int side) {
  int line = 0;
  int col = 0;
  MessageLinePos(side, line, col);
  plat::SetColour(7, panelBackground);
  plat::Locate(line, 1);
  plat::Write(std::string(static_cast<std::size_t>(col - 1), ' '));
  g_readout.valid = false;
}

void ResetComputerViewState() {
  g_bestMoveLine = 0;
  g_bestMoveCol = 0;
  g_readout = EvalReadout{};
}
