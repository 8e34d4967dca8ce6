#include "ui/board_view.h"

#include "platform/format.h"
#include "platform/screen.h"
#include "rules/moves.h"
#include "ui/ui_state.h"

namespace {

constexpr int kMessageCols = plat::kCols + 1 - kBoardLeftCol;  // 52
constexpr std::uint8_t kShade = 177;
constexpr std::uint8_t kBars = 240;
constexpr std::uint8_t kWhitePawnFace = 2;  // filled smiling face
constexpr std::uint8_t kBlackPawnFace = 1;  // outlined smiling face

struct SavedScreen {
  int line = 1;
  int col = 1;
  int fg = 7;
  int bg = 0;
};
SavedScreen g_saved;

void PanelColour() { plat::SetColour(7, panelBackground); }

constexpr char kSpaces[plat::kCols + 1] =
    "                                                                                ";

// Spaces in colour 7 from the cursor to the end of `line`, if the cursor is
// still on it.
void BlankToLineEnd(int line) {
  if (plat::CursorLine() != line) return;
  PanelColour();
  plat::Write(std::string_view(kSpaces, static_cast<std::size_t>(plat::kCols + 1 - plat::CursorCol())));
}

}  // namespace

void SetSideColour(int side, int emphasis) {
  static constexpr int kAdd[3] = {0, 8, 8 + 16};
  if (emphasis < 0 || emphasis > 2) return;
  const int base = side == WHITE ? whiteColour : blackColour;
  plat::SetColour(base + kAdd[emphasis], panelBackground);
}

void ShowMessage(int side, std::string_view text, int emphasis) {
  int line = 0;
  int col = 0;
  MessageLinePos(side, line, col);
  plat::Locate(line, col);
  SetSideColour(side, emphasis);
  plat::Write(text);
  const int afterLine = plat::CursorLine();
  const int afterCol = plat::CursorCol();
  BlankToLineEnd(line);
  plat::Locate(afterLine, afterCol);
}

void ClearMessageLine(int side) { ShowMessage(side, std::string_view(kSpaces, kMessageCols), 0); }

PieceCode DrawSquare(const BoardArray& board, int row, int col) {
  const PieceCode code = board[row][col];
  const int kind = KindOf(code);
  const int top = ScreenRow(DisplayRow(row));
  const int left = ScreenCol(DisplayCol(col));

  const bool light = ((row + col) % 2 == 0) != variantZorper;
  const int squareFg = light ? 0 : 7;
  const int squareBg = light ? lightSquareColour : 0;
  const std::uint8_t fill = (!colourDisplay && light) ? kShade : ' ';

  // The three lines of the glyph; the middle character of the middle line is
  // the piece's mark.
  std::uint8_t glyph[3][5];
  for (auto& line : glyph)
    for (auto& ch : line) ch = fill;
  if (code != EMPTY) {
    if (kind == PAWN) {
      glyph[1][2] = colourDisplay ? (code < 0 ? kWhitePawnFace : kBlackPawnFace) : 'P';
    } else {
      glyph[0][2] = kBars;
      glyph[2][2] = kBars;
      glyph[1][2] = static_cast<std::uint8_t>(kind >= 1 && kind <= kKindCount ? PieceLetter[kind] : '?');
    }
  }

  const int sideColour = code < 0 ? whiteColour : blackColour;
  const int monoMarkFg = code < 0 ? 15 : 1;
  for (int i = 0; i < 3; ++i) {
    plat::Locate(top + i, left);
    for (int k = 0; k < 5; ++k) {
      int fg = squareFg;
      if (code != EMPTY && colourDisplay) fg = sideColour;
      if (code != EMPTY && !colourDisplay && i == 1 && k == 2) fg = monoMarkFg;
      plat::SetColour(fg, squareBg);
      plat::WriteChar(glyph[i][k]);
    }
  }
  PanelColour();
  return code;
}

void DrawSquares(BoardArray& board) {
  board[0][1] = 0;
  board[0][2] = 0;
  for (int r = 1; r <= boardRows; ++r) {
    for (int c = 1; c <= boardCols; ++c) {
      const PieceCode code = DrawSquare(board, r, c);
      if (code < 0) ++board[0][1];
      if (code > 0) ++board[0][2];
    }
  }
  int top = 0;
  int bottom = 0;
  BoardEdgeLines(top, bottom);
  for (int side = WHITE; side <= BLACK; ++side) {
    plat::Locate(HomeRowAtTop(side) ? top - 1 : bottom + 1, kCountCol);
    SetSideColour(side, 0);
    plat::Write(FormatNumber(board[0][side], "##"));
  }
  PanelColour();
}

void ShowCheck(const BoardArray& board) {
  LoadGamePosition(board);
  const int line = CheckLine();
  PanelColour();
  plat::Locate(line, kSideReadoutCol);
  plat::Write("      ");
  for (int side = WHITE; side <= BLACK; ++side) {
    if (!InCheck[0][side]) continue;
    SetSideColour(3 - side, 0);
    plat::Locate(line, kSideReadoutCol);
    plat::Write("CHECK!");
    if (KingRow[0][side] <= 0 || KingCol[0][side] <= 0) continue;
    // The king's letter sits in the middle of its square; make it blink by
    // writing it back in its own colours plus blink.
    const int kingLine = ScreenRow(DisplayRow(KingRow[0][side])) + 1;
    const int kingCol = ScreenCol(DisplayCol(KingCol[0][side])) + 2;
    if (kingLine < 1 || kingLine > plat::kLines - 1 || kingCol < 1 || kingCol > plat::kCols) continue;
    const std::uint8_t ch = plat::ReadChar(kingLine, kingCol);
    const std::uint8_t attr = plat::ReadAttr(kingLine, kingCol);
    int fg = (attr & 15) + ((attr & 0x80) ? 16 : 0);
    const int bg = (attr & 127) / 16;
    if (fg < 16) fg += 16;
    plat::SetColour(fg, bg);
    plat::Locate(kingLine, kingCol);
    plat::WriteChar(ch);
  }
  PanelColour();
}

void DrawBoard(BoardArray& board) {
  DrawSquares(board);
  ShowCheck(board);
}

void PreserveScreenState(int mode) {
  if (mode == 1) {
    g_saved = SavedScreen{plat::CursorLine(), plat::CursorCol(), plat::Foreground(), plat::Background()};
  } else if (mode == 2) {
    plat::Locate(g_saved.line, g_saved.col);
    plat::SetColour(g_saved.fg, g_saved.bg);
  }
}

void ResetBoardViewState() { g_saved = SavedScreen{}; }
