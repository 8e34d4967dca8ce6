// VELKRIS.TMP: a file is resumed exactly when it holds a whole, playable game
// as documented, in a position the rules can reach; then every loaded value is the file's (after the
// documented corrections) and in range, and a save of it loads back the same. A file that is not resumed
// changes nothing at all.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "rules/board.h"
#include "shell/clocks.h"
#include "shell/files.h"
#include "state/state.h"

namespace {

// Everything a load may write.
struct Game {
  double gameTime, white, black;
  int sideToMove, firstSide, moveNumber, roundNumber;
  bool castling, queenSide, enPassant;
  int rows, cols;
  BoardArray board;
  int promoSlot, officers[5], historySlot;
  BoardArray history[kHistorySlots + 1];
  bool drawPending;
  int drawSide, drawRound, material[3];
  bool resumed;
};

Game Take() {
  Game g;
  std::memset(&g, 0, sizeof g);
  g.gameTime = gameTime;
  g.white = totalTime[WHITE];
  g.black = totalTime[BLACK];
  g.sideToMove = sideToMove;
  g.firstSide = firstSide;
  g.moveNumber = moveNumber;
  g.roundNumber = roundNumber;
  g.castling = castlingAllowed;
  g.queenSide = queenSideCastling;
  g.enPassant = enPassantAllowed;
  g.rows = boardRows;
  g.cols = boardCols;
  std::memcpy(g.board, GameBoard, sizeof GameBoard);
  g.promoSlot = DefaultPromoSlot;
  std::memcpy(g.officers, OfficerKinds, sizeof OfficerKinds);
  g.historySlot = HistorySlot;
  std::memcpy(g.history, PositionHistory, sizeof PositionHistory);
  g.drawPending = drawPending;
  g.drawSide = drawSide;
  g.drawRound = drawRound;
  std::memcpy(g.material, drawMaterial, sizeof drawMaterial);
  g.resumed = resumedGame;
  return g;
}

bool CloseTime(double a, double b) {
  return fuzz::SameNumber(a, b) || std::fabs(a - b) <= 1e-15 * std::fabs(b);
}

// Equal in every field; clock values exactly or, after a save and load, to
// the sixteen digits written.
void ExpectSame(const Game& a, const Game& b, bool exactTimes) {
  if (exactTimes) {
    FUZZ_CHECK(fuzz::SameNumber(a.gameTime, b.gameTime) && fuzz::SameNumber(a.white, b.white) &&
               fuzz::SameNumber(a.black, b.black));
  } else {
    FUZZ_CHECK(CloseTime(a.gameTime, b.gameTime) && CloseTime(a.white, b.white) &&
               CloseTime(a.black, b.black));
  }
  FUZZ_CHECK(a.sideToMove == b.sideToMove && a.firstSide == b.firstSide);
  FUZZ_CHECK(a.moveNumber == b.moveNumber && a.roundNumber == b.roundNumber);
  FUZZ_CHECK(a.castling == b.castling && a.queenSide == b.queenSide && a.enPassant == b.enPassant);
  FUZZ_CHECK(a.rows == b.rows && a.cols == b.cols);
  FUZZ_CHECK(std::memcmp(a.board, b.board, sizeof a.board) == 0);
  FUZZ_CHECK(a.promoSlot == b.promoSlot && std::memcmp(a.officers, b.officers, sizeof a.officers) == 0);
  FUZZ_CHECK(a.historySlot == b.historySlot);
  FUZZ_CHECK(std::memcmp(a.history, b.history, sizeof a.history) == 0);
  FUZZ_CHECK(a.drawPending == b.drawPending && a.drawSide == b.drawSide && a.drawRound == b.drawRound);
  FUZZ_CHECK(a.material[1] == b.material[1] && a.material[2] == b.material[2]);
  FUZZ_CHECK(a.resumed == b.resumed);
}

// Distinct values everywhere, so that any write of a refused load shows.
void SetSentinels() {
  ResetShellState();
  ResetRulesState();
  gameTime = 777;
  totalTime[WHITE] = 1;
  totalTime[BLACK] = 2;
  sideToMove = BLACK;
  firstSide = BLACK;
  moveNumber = 99;
  roundNumber = 50;
  castlingAllowed = true;
  boardRows = 6;
  boardCols = 5;
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) GameBoard[r][c] = static_cast<PieceCode>(r - c);
  DefaultPromoSlot = 2;
  OfficerKinds[1] = OfficerKinds[2] = OfficerKinds[3] = OfficerKinds[4] = 7;
  HistorySlot = 9;
  PositionHistory[4][2][2] = 11;
  drawPending = true;
  drawSide = 1;
  drawRound = 33;
  drawMaterial[WHITE] = 5;
  drawMaterial[BLACK] = -6;
  resumedGame = false;
}

// The documented file read from its fields: false when it must not be
// resumed, else the game it holds.
bool Model(const std::uint8_t* data, std::size_t size, Game& g) {
  fuzz::Fields f(data, size);
  std::memset(&g, 0, sizeof g);
  int v = 0;
  auto code = [&](PieceCode& out) {
    if (!f.Int(v) || v < -12 || v > 12) return false;
    out = static_cast<PieceCode>(v);
    return true;
  };
  auto flag = [&](bool& out) {
    if (!f.Int(v)) return false;
    out = v != 0;
    return true;
  };
  if (!f.Double(g.gameTime) || !f.Double(g.white) || !f.Double(g.black)) return false;
  // Negative clocks load as 0, those beyond their screen fields as the most
  // the fields hold.
  g.gameTime = std::clamp(g.gameTime, 0.0, kGameTimeLimit);
  g.white = std::clamp(g.white, 0.0, kSideTimeLimit);
  g.black = std::clamp(g.black, 0.0, kSideTimeLimit);
  if (!f.Int(g.sideToMove) || !f.Int(g.firstSide)) return false;
  if (g.sideToMove != 1 && g.sideToMove != 2) g.sideToMove = 1;
  if (g.firstSide != 1 && g.firstSide != 2) g.firstSide = 1;
  if (!f.Int(g.moveNumber) || !f.Int(g.roundNumber) || !flag(g.castling) || !flag(g.queenSide) ||
      !flag(g.enPassant))
    return false;
  if (g.moveNumber < 1) g.moveNumber = 1;
  if (g.roundNumber < 1) g.roundNumber = 1;
  if (!f.Int(g.rows) || !f.Int(g.cols) || (g.rows != 5 && g.rows != 6) || g.cols != 5) return false;
  for (int r = 0; r <= g.rows; ++r)
    for (int c = 0; c <= g.cols; ++c)
      if (!code(g.board[r][c])) return false;
  if (!f.Int(g.promoSlot) || g.promoSlot < 1 || g.promoSlot > 4) return false;
  for (int s = 1; s <= 4; ++s)
    if (!f.Int(g.officers[s]) || g.officers[s] < 1 || g.officers[s] > 12) return false;
  if (!f.Int(g.historySlot) || g.historySlot < 0 || g.historySlot > 10) return false;
  for (int s = 1; s <= 10; ++s)
    for (int r = 0; r <= g.rows; ++r)
      for (int c = 0; c <= g.cols; ++c)
        if (!code(g.history[s][r][c])) return false;
  if (!flag(g.drawPending) || !f.Int(g.drawSide) || !f.Int(g.drawRound) || !f.Int(g.material[1]) ||
      !f.Int(g.material[2]))
    return false;
  if (g.drawSide < 0 || g.drawSide > 2 || (g.drawPending && g.drawSide == 0)) return false;
  // A running countdown's counts are piece counts.
  for (int s = 1; s <= 2; ++s)
    if (g.drawPending && (g.material[s] < 0 || g.material[s] > 10)) return false;
  int pieces[3] = {0, 0, 0};
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= g.cols; ++c) pieces[g.board[r][c] < 0 ? 1 : g.board[r][c] > 0 ? 2 : 0]++;
  for (int s = 1; s <= 2; ++s)
    if (pieces[s] > 10 || g.board[0][s] != pieces[s]) return false;
  // Only a position the rules can reach: a pawn becomes no pawn (1) or king
  // (2); one king a side; a pawn or archer (10) on its last row only as a
  // kind it promoted to.
  for (int s = 1; s <= 4; ++s)
    if (g.officers[s] <= 2) return false;
  int kings[3] = {0, 0, 0};
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= g.cols; ++c) {
      const int code = g.board[r][c];
      const int kind = code < 0 ? -code : code;
      const int side = code < 0 ? 1 : 2;
      if (kind == 2) ++kings[side];
      const bool last = r == (side == 1 ? g.rows : 1);
      const bool became =
          kind == g.officers[1] || kind == g.officers[2] || kind == g.officers[3] || kind == g.officers[4];
      if ((kind == 1 || kind == 10) && last && !became) return false;
    }
  if (kings[1] != 1 || kings[2] != 1) return false;
  g.resumed = true;
  return true;
}

// Every value of a resumed game is one the game can play.
void CheckRanges() {
  FUZZ_CHECK(gameTime >= 0 && gameTime <= kGameTimeLimit);
  FUZZ_CHECK(totalTime[WHITE] >= 0 && totalTime[WHITE] <= kSideTimeLimit);
  FUZZ_CHECK(totalTime[BLACK] >= 0 && totalTime[BLACK] <= kSideTimeLimit);
  FUZZ_CHECK((sideToMove == 1 || sideToMove == 2) && (firstSide == 1 || firstSide == 2));
  FUZZ_CHECK(moveNumber >= 1 && roundNumber >= 1);
  FUZZ_CHECK((boardRows == 5 || boardRows == 6) && boardCols == 5);
  int pieces[3] = {0, 0, 0};
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) {
      const int code = GameBoard[r][c];
      FUZZ_CHECK(code >= -kKindCount && code <= kKindCount);
      if (r > boardRows || c > boardCols) FUZZ_CHECK(code == EMPTY);
      if (r >= 1 && c >= 1 && code != EMPTY) ++pieces[code < 0 ? WHITE : BLACK];
      for (int s = 1; s <= kHistorySlots; ++s) {
        const int h = PositionHistory[s][r][c];
        FUZZ_CHECK(h >= -kKindCount && h <= kKindCount);
        if (r > boardRows || c > boardCols) FUZZ_CHECK(h == EMPTY);
      }
    }
  for (int side = WHITE; side <= BLACK; ++side)
    FUZZ_CHECK(pieces[side] <= kBlocSize && GameBoard[0][side] == pieces[side]);
  FUZZ_CHECK(DefaultPromoSlot >= 1 && DefaultPromoSlot <= 4);
  for (int s = 1; s <= 4; ++s) FUZZ_CHECK(OfficerKinds[s] >= 1 && OfficerKinds[s] <= kKindCount);
  FUZZ_CHECK(HistorySlot >= 0 && HistorySlot <= kHistorySlots);
  FUZZ_CHECK(drawSide >= 0 && drawSide <= 2 && (!drawPending || drawSide != 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PutFile(kSavedGameFile, data, size);
  SetSentinels();
  const Game before = Take();
  const bool loaded = TransferSavedGame(Transfer::kLoad);
  Game want;
  const bool good = Model(data, size, want);
  FUZZ_CHECK(loaded == good);
  FUZZ_CHECK(resumedGame == loaded);
  if (!loaded) {
    ExpectSame(Take(), before, true);
    return 0;
  }
  CheckRanges();
  ExpectSame(Take(), want, true);

  const Game got = Take();
  FUZZ_CHECK(TransferSavedGame(Transfer::kSave));
  const std::string first = fuzz::GetFile(kSavedGameFile);
  SetSentinels();
  FUZZ_CHECK(TransferSavedGame(Transfer::kLoad));
  ExpectSame(Take(), got, false);
  FUZZ_CHECK(TransferSavedGame(Transfer::kSave));
  FUZZ_CHECK(fuzz::GetFile(kSavedGameFile) == first);
  return 0;
}
