/*
 * Turns a set of options into a ready starting position held in the shared board globals. The
 * options come first, because the promotion rows, the officer layout and the random draws all read
 * them; the piece kinds are then chosen, placed on both home rows alike and counted.
 */
#include "rules/setup.h"

#include <cstring>
#include <initializer_list>

#include "platform/random.h"
#include "rules/board.h"

void PrepareNewGame() {
  PromoRow[1] = boardRows;
  PromoRow[2] = 1;
  HistorySlot = 0;
  std::memset(PositionHistory, 0, sizeof PositionHistory);
}

void ChooseDefaultPromoSlot() {
  DefaultPromoSlot = 1;
  for (int slot = 2; slot <= 4; ++slot) {
    if (PieceValue[OfficerKinds[slot]] > PieceValue[OfficerKinds[DefaultPromoSlot]]) DefaultPromoSlot = slot;
  }
}

void SetUpPosition() {
  std::memset(GameBoard, 0, sizeof GameBoard);

  if (!variantZorper) {
    OfficerKinds[1] = ROOK;
    OfficerKinds[2] = BISHOP;
    OfficerKinds[3] = QUEEN;
    OfficerKinds[4] = KNIGHT;
  } else {
    // Any kind but pawn and king, drawn again until it differs from the earlier slots.
    for (int slot = 1; slot <= 4; ++slot) {
      bool repeated;
      do {
        OfficerKinds[slot] = Random(10) + 2;
        repeated = false;
        for (int s = 1; s < slot; ++s) repeated = repeated || OfficerKinds[s] == OfficerKinds[slot];
      } while (repeated);
    }
  }

  ChooseDefaultPromoSlot();

  for (int c = 1; c <= boardCols; ++c) {
    GameBoard[PawnStartRow(WHITE)][c] = static_cast<PieceCode>(-PAWN);
    GameBoard[PawnStartRow(BLACK)][c] = static_cast<PieceCode>(PAWN);
  }

  // Each layout is indexed by column, entry 0 unused, so boardCols may not exceed 5. With the
  // standard kinds the castling layouts match CastlingColsNow: queen side puts the rook in column
  // 1 and the king in column 5, king side the king in column 2 and the rook in column 5.
  const int* o = OfficerKinds;
  int home[6];
  if (!castlingAllowed) {
    const int layout[6] = {0, o[1], o[2], KING, o[3], o[4]};
    std::memcpy(home, layout, sizeof home);
  } else if (queenSideCastling) {
    const int layout[6] = {0, o[1], o[4], o[2], o[3], KING};
    std::memcpy(home, layout, sizeof home);
  } else {
    const int layout[6] = {0, o[3], KING, o[2], o[4], o[1]};
    std::memcpy(home, layout, sizeof home);
  }
  for (int c = 1; c <= boardCols; ++c) {
    GameBoard[1][c] = static_cast<PieceCode>(-home[c]);
    GameBoard[boardRows][c] = static_cast<PieceCode>(home[c]);
  }

  if (variantZorper) {
    for (int i = 0; i < 50; ++i) {
      const int a = Random(boardCols);
      const int b = Random(boardCols);
      // The same two columns are exchanged in both home rows, so the sides keep facing like
      // pieces; a equal to b changes nothing.
      for (int row : {1, boardRows}) {
        const PieceCode t = GameBoard[row][a];
        GameBoard[row][a] = GameBoard[row][b];
        GameBoard[row][b] = t;
      }
    }
  }

  // Row 0 is not played on: its columns 1 and 2 hold the piece counts of White (negative codes)
  // and Black (positive codes).
  GameBoard[0][1] = 0;
  GameBoard[0][2] = 0;
  for (int r = 1; r <= boardRows; ++r) {
    for (int c = 1; c <= boardCols; ++c) {
      if (GameBoard[r][c] < 0) ++GameBoard[0][1];
      if (GameBoard[r][c] > 0) ++GameBoard[0][2];
    }
  }
}

void SetUpGameWith(const GameOptions& o, std::uint64_t seed) {
  variantZorper = o.zorper;
  castlingAllowed = o.castling;
  queenSideCastling = o.queenSide;
  enPassantAllowed = o.enPassant;
  boardRows = o.rows;
  boardCols = 5;
  plat::SeedRandom(seed);
  // Needs boardRows already set: with 6 rows White promotes on row 6 and Black on row 1.
  PrepareNewGame();
  SetUpPosition();
  sideToMove = WHITE;
}
