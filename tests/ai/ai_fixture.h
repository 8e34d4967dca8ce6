// Start for the computer player's tests: a clean headless console and program
// state, a 5 x 5 ZORP game without castling or en passant, and small helpers to
// put pieces on the board.
#pragma once

#include <initializer_list>
#include <vector>

#include "ai/search.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "support/fixture.h"
#include "support/new_game.h"
#include "ui/computer_view.h"
#include "ui/ui_state.h"

struct Placed {
  int row;
  int col;
  int code;  // -kind White, +kind Black
};

inline int White(int kind) { return -kind; }
inline int Black(int kind) { return kind; }

class AiTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetRulesState();
    ResetAiState();
    ResetUiState();
    ConnectComputerView();
    UseBoard(5);
    soundOn = false;
    computerPause = 0;
  }

  // A new game on a board of `rows` rows with the ZORP officer kinds.
  void UseBoard(int rows) { UseZorpBoard(rows); }

  void StartPosition() {
    SetUpPosition();
    sideToMove = WHITE;
  }

  // Only these pieces on the game board, with the piece counts in row 0.
  void SetBoard(std::initializer_list<Placed> pieces, int toMove) {
    SetBoard(std::vector<Placed>(pieces), toMove);
  }
  void SetBoard(const std::vector<Placed>& pieces, int toMove) {
    for (auto& row : GameBoard)
      for (auto& cell : row) cell = EMPTY;
    for (const Placed& p : pieces) GameBoard[p.row][p.col] = static_cast<PieceCode>(p.code);
    for (int r = 1; r <= boardRows; ++r)
      for (int c = 1; c <= boardCols; ++c) {
        if (GameBoard[r][c] < 0) ++GameBoard[0][1];
        if (GameBoard[r][c] > 0) ++GameBoard[0][2];
      }
    sideToMove = toMove;
  }

  // Level 1 holds the game position and both sides' moves are counted in it,
  // as at a leaf of the search.
  void LoadForEvaluation() {
    LoadRootPosition(GameBoard);
    const int side = LevelSide[1];
    LevelSide[1] = 3 - side;
    GenerateMoves(1);
    legalMoveCount[3 - side] = MoveList[1].count;
    LevelSide[1] = side;
    GenerateMoves(1);
    legalMoveCount[side] = MoveList[1].count;
  }
};
