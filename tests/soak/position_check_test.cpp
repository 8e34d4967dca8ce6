// The after-turn position check of the soak runs must see each kind of damage
// it is there for; a check that passes everything would make the soak blind.
#include <gtest/gtest.h>

#include <functional>

#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/reset.h"
#include "soak/soak_support.h"

namespace soak {
namespace {

void StartPosition(bool zorper, int rows) {
  ResetProgramState();
  variantZorper = zorper;
  boardRows = rows;
  boardCols = 5;
  PromoRow[WHITE] = rows;
  PromoRow[BLACK] = 1;
  sideToMove = WHITE;
  SetUpPosition();
  LoadRootPosition(GameBoard);
}

TEST(PositionCheck, StartPositionsAndMovesPass) {
  for (const bool zorper : {false, true})
    for (const int rows : {5, 6}) {
      StartPosition(zorper, rows);
      EXPECT_EQ(PositionFault(), "") << zorper << rows;
      // A pawn step made at the root and copied back, as a turn does.
      ApplyMove(1, WHITE, 2, 1, 3, 1, 0);
      for (int r = 0; r <= boardRows; ++r)
        for (int c = 0; c <= boardCols; ++c) GameBoard[r][c] = LevelBoard[1][r][c];
      EXPECT_EQ(PositionFault(), "") << zorper << rows;
    }
}

TEST(PositionCheck, EachKindOfDamageIsSeen) {
  struct Damage {
    const char* what;
    std::function<void()> harm;
  };
  const Damage cases[] = {
      {"count off", [] { ++GameBoard[0][WHITE]; }},
      {"piece code out of range", [] { GameBoard[3][3] = 13; }},
      {"piece outside the board", [] { GameBoard[6][2] = -1; }},
      {"piece in column 0", [] { GameBoard[3][0] = 1; }},
      {"second king",
       [] {
         GameBoard[3][3] = static_cast<PieceCode>(-KING);
         ++GameBoard[0][WHITE];
       }},
      {"pawn left on its promotion row",
       [] {
         GameBoard[5][1] = static_cast<PieceCode>(-PAWN);  // over a Black rook
         ++GameBoard[0][WHITE];
         --GameBoard[0][BLACK];
       }},
      {"bloc misses a piece",
       [] {
         Bloc[1][BLACK].entry[1] = BlocEntry{0, 0};
       }},
      {"bloc lists an empty square",
       [] {
         Bloc[1][WHITE].entry[2] = BlocEntry{3, 3};
       }},
      {"bloc lists a square twice", [] { Bloc[1][WHITE].entry[2] = Bloc[1][WHITE].entry[1]; }},
      {"king misplaced", [] { KingCol[1][BLACK] = KingCol[1][BLACK] % 5 + 1; }},
      {"side to move", [] { sideToMove = 0; }},
  };
  for (const Damage& d : cases) {
    StartPosition(false, 5);
    d.harm();
    // Board damage is damage of the game position and the root copy alike.
    if (std::string(d.what).find("bloc") == std::string::npos && std::string(d.what) != "king misplaced")
      for (int r = 0; r <= kMaxBoardRows; ++r)
        for (int c = 0; c <= kMaxBoardCols; ++c) LevelBoard[1][r][c] = GameBoard[r][c];
    EXPECT_NE(PositionFault(), "") << d.what;
  }
}

}  // namespace
}  // namespace soak
