// VELKRIS.TMP: a file is resumed exactly when it holds a whole, playable game
// as documented, in a position the rules can reach; then every loaded value is the file's (after the
// documented corrections) and in range, and a save of it loads back the same. A file that is not resumed
// changes nothing at all.
#include <algorithm>
#include <cmath>

#include "fuzz_support.h"
#include "rules/board.h"
#include "shell/files.h"
#include "shell/game_state.h"
#include "state/state.h"

namespace {

// Everything a load may write.
struct Game {
  GameState state;
  bool resumed = false;
};

Game Take() {
  Game g;
  g.state.Take();
  g.resumed = resumedGame;
  return g;
}

bool CloseTime(double a, double b) {
  return fuzz::SameNumber(a, b) || std::fabs(a - b) <= 1e-15 * std::fabs(b);
}

// Equal in every field; clock values exactly or, after a save and load, to
// the sixteen digits written.
void ExpectSame(const Game& a, const Game& b, bool exactTimes) {
  const auto same = exactTimes ? fuzz::SameNumber : CloseTime;
  FUZZ_CHECK(same(a.state.gameTime, b.state.gameTime) &&
             same(a.state.totalTime[WHITE], b.state.totalTime[WHITE]) &&
             same(a.state.totalTime[BLACK], b.state.totalTime[BLACK]));
  // The rest exactly.
  GameState rest = a.state;
  rest.gameTime = b.state.gameTime;
  rest.totalTime[WHITE] = b.state.totalTime[WHITE];
  rest.totalTime[BLACK] = b.state.totalTime[BLACK];
  FUZZ_CHECK(rest == b.state);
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
  g = Game{};
  GameState& m = g.state;
  TurnState& t = m.turn;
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
  if (!f.Double(m.gameTime) || !f.Double(m.totalTime[1]) || !f.Double(m.totalTime[2])) return false;
  // Negative clocks load as 0, those beyond their screen fields as the most
  // the fields hold.
  m.gameTime = std::clamp(m.gameTime, 0.0, kGameTimeLimit);
  m.totalTime[1] = std::clamp(m.totalTime[1], 0.0, kSideTimeLimit);
  m.totalTime[2] = std::clamp(m.totalTime[2], 0.0, kSideTimeLimit);
  if (!f.Int(t.sideToMove) || !f.Int(m.firstSide)) return false;
  if (t.sideToMove != 1 && t.sideToMove != 2) t.sideToMove = 1;
  if (m.firstSide != 1 && m.firstSide != 2) m.firstSide = 1;
  if (!f.Int(t.moveNumber) || !f.Int(t.roundNumber) || !flag(m.castlingAllowed) ||
      !flag(m.queenSideCastling) || !flag(m.enPassantAllowed))
    return false;
  if (t.moveNumber < 1) t.moveNumber = 1;
  if (t.roundNumber < 1) t.roundNumber = 1;
  if (!f.Int(m.boardRows) || !f.Int(m.boardCols) || (m.boardRows != 5 && m.boardRows != 6) ||
      m.boardCols != 5)
    return false;
  for (int r = 0; r <= m.boardRows; ++r)
    for (int c = 0; c <= m.boardCols; ++c)
      if (!code(t.board[r][c])) return false;
  if (!f.Int(m.defaultPromoSlot) || m.defaultPromoSlot < 1 || m.defaultPromoSlot > 4) return false;
  for (int s = 1; s <= 4; ++s)
    if (!f.Int(m.officerKinds[s]) || m.officerKinds[s] < 1 || m.officerKinds[s] > 12) return false;
  if (!f.Int(t.historySlot) || t.historySlot < 0 || t.historySlot > 10) return false;
  for (int s = 1; s <= 10; ++s)
    for (int r = 0; r <= m.boardRows; ++r)
      for (int c = 0; c <= m.boardCols; ++c)
        if (!code(m.history[s][r][c])) return false;
  if (!flag(t.drawPending) || !f.Int(t.drawSide) || !f.Int(t.drawRound) || !f.Int(t.drawMaterial[1]) ||
      !f.Int(t.drawMaterial[2]))
    return false;
  if (t.drawSide < 0 || t.drawSide > 2 || (t.drawPending && t.drawSide == 0)) return false;
  // A running countdown's counts are piece counts.
  for (int s = 1; s <= 2; ++s)
    if (t.drawPending && (t.drawMaterial[s] < 0 || t.drawMaterial[s] > 10)) return false;
  int pieces[3] = {0, 0, 0};
  for (int r = 1; r <= m.boardRows; ++r)
    for (int c = 1; c <= m.boardCols; ++c) pieces[t.board[r][c] < 0 ? 1 : t.board[r][c] > 0 ? 2 : 0]++;
  for (int s = 1; s <= 2; ++s)
    if (pieces[s] > 10 || t.board[0][s] != pieces[s]) return false;
  // Only a position the rules can reach: a pawn becomes no pawn (1) or king
  // (2); one king a side; a pawn or archer (10) on its last row only as a
  // kind it promoted to.
  for (int s = 1; s <= 4; ++s)
    if (m.officerKinds[s] <= 2) return false;
  int kings[3] = {0, 0, 0};
  for (int r = 1; r <= m.boardRows; ++r)
    for (int c = 1; c <= m.boardCols; ++c) {
      const int code = t.board[r][c];
      const int kind = code < 0 ? -code : code;
      const int side = code < 0 ? 1 : 2;
      if (kind == 2) ++kings[side];
      const bool last = r == (side == 1 ? m.boardRows : 1);
      const int* o = m.officerKinds;
      const bool became = kind == o[1] || kind == o[2] || kind == o[3] || kind == o[4];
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
