// Common start for the rules tests: clean state, a board drawn as text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/board.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "state/state.h"
#include "support/new_game.h"

// Letters as in the piece-kind table; upper case is White, lower case Black,
// '.' an empty square.
inline PieceCode CodeOf(char ch) {
  if (ch == '.') return EMPTY;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (int k = 1; k <= kKindCount; ++k) {
    if (PieceLetter[k] == up) return static_cast<PieceCode>(ch == up ? -k : k);
  }
  ADD_FAILURE() << "no piece letter " << ch;
  return EMPTY;
}

inline char LetterOf(PieceCode code) {
  if (code == EMPTY) return '.';
  const char up = PieceLetter[KindOf(code)];
  return code < 0 ? up : static_cast<char>(std::tolower(static_cast<unsigned char>(up)));
}

// Rows from the highest (Black's home row) down to row 1, each boardCols wide.
inline void DrawBoard(BoardArray& board, const std::vector<std::string>& rows) {
  ASSERT_EQ(static_cast<int>(rows.size()), boardRows);
  for (int r = 0; r <= kMaxBoardRows; ++r) {
    for (int c = 0; c <= kMaxBoardCols; ++c) board[r][c] = EMPTY;
  }
  for (int i = 0; i < boardRows; ++i) {
    ASSERT_EQ(static_cast<int>(rows[i].size()), boardCols) << rows[i];
    for (int c = 1; c <= boardCols; ++c) {
      const PieceCode code = CodeOf(rows[i][c - 1]);
      board[boardRows - i][c] = code;
      if (code < 0) ++board[0][1];
      if (code > 0) ++board[0][2];
    }
  }
}

inline std::vector<std::string> BoardRows(const BoardArray& board) {
  std::vector<std::string> rows;
  for (int r = boardRows; r >= 1; --r) {
    std::string s;
    for (int c = 1; c <= boardCols; ++c) s += LetterOf(board[r][c]);
    rows.push_back(s);
  }
  return rows;
}

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellState();
    ResetRulesState();
    plat::SeedRandom(12345);
    boardCols = 5;
    UseBoard(5);
  }

  void UseBoard(int rows) { UseZorpBoard(rows); }

  // Puts the drawn position into GameBoard and loads it as the root.
  void Root(const std::vector<std::string>& rows, int side = WHITE) {
    DrawBoard(GameBoard, rows);
    sideToMove = side;
    LoadRootPosition(GameBoard);
  }

  bool Legal(int fr, int fc, int tr, int tc, int side = 0) {
    return IsLegalMove(1, side ? side : LevelSide[1], fr, fc, tr, tc);
  }

  // The generated list of level 1 as "fr,fc->tr,tc" (with "=k" for a promotion kind).
  std::vector<std::string> Listed(int L = 1) {
    std::vector<std::string> out;
    for (int i = 1; i <= MoveList[L].count; ++i) {
      const MoveRecord& m = MoveList[L].move[i];
      std::string s = std::to_string(m.FromRow) + "," + std::to_string(m.FromCol) + "->" +
                      std::to_string(m.ToRow) + "," + std::to_string(m.ToCol);
      if (m.PromoKind) s += "=" + std::to_string(m.PromoKind);
      out.push_back(s);
    }
    return out;
  }
};
