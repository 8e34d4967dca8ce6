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

  // Black to move in ZORP 5 x 5 after 2,2->3,2 4,5->3,5 3,2->4,3: there later
  // root moves, refuted, come back from the search with the best value as
  // their bound (at level 9, three of them: worth -2034, -422 and 82 at
  // level 8, against 129 for the queen's capture 5,4->4,3).
  void SetRefutedTiesPosition() {
    UseBoard(5);
    SetBoard({{1, 1, White(ROOK)},
              {1, 2, White(BISHOP)},
              {1, 3, White(KING)},
              {1, 4, White(QUEEN)},
              {1, 5, White(KNIGHT)},
              {2, 1, White(PAWN)},
              {2, 3, White(PAWN)},
              {2, 4, White(PAWN)},
              {2, 5, White(PAWN)},
              {4, 3, White(PAWN)},
              {3, 5, Black(PAWN)},
              {4, 1, Black(PAWN)},
              {4, 2, Black(PAWN)},
              {4, 4, Black(PAWN)},
              {5, 1, Black(ROOK)},
              {5, 2, Black(BISHOP)},
              {5, 3, Black(KING)},
              {5, 4, Black(QUEEN)},
              {5, 5, Black(KNIGHT)}},
             BLACK);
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
