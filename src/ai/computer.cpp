#include "ai/computer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ai/evaluate.h"
#include "ai/master.h"
#include "ai/repetition.h"
#include "ai/search.h"
#include "ai/trace.h"
#include "ai/view.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "state/state.h"

int masterFixedDepth = 0;

namespace {

int g_masterGame = -1;  // the game whose positions the master's tables hold

// The master level's last search for each side.
struct MasterScoreSeen {
  int game = -1;
  int score = 0;
};
MasterScoreSeen g_masterScores[3];

bool SameMove(const MoveRecord& a, const MoveRecord& b) {
  return a.MoveStatus == b.MoveStatus && a.FromRow == b.FromRow && a.FromCol == b.FromCol &&
         a.ToRow == b.ToRow && a.ToCol == b.ToCol && a.PromoKind == b.PromoKind;
}

// What the master search's readouts have shown so far.
struct MasterFollow {
  MoveRecord shown{};
  bool polled = false;
};

void ShowMasterSearch(MasterFollow& f, const master::Report& sofar) {
  view::EvalCount(static_cast<double>(sofar.nodes));
  if (sofar.best.MoveStatus > 0 && !SameMove(sofar.best, f.shown)) {
    f.shown = sofar.best;
    view::BestMove(f.shown, debugLevel > 0, std::abs(sofar.score));
  }
}

// The master search so far on the computer's message line, as the exact
// search shows its own: the positions searched and each new best move; then
// the game's keys.
bool FollowMasterSearch(void* user, const master::Report& sofar) {
  MasterFollow& f = *static_cast<MasterFollow*>(user);
  ShowMasterSearch(f, sofar);
  f.polled = true;
  return master::PollGameKeys(nullptr, sofar);
}

void SearchMasterMove() {
  // What it learnt in one game says nothing of the next.
  if (g_masterGame != gameNumber) {
    master::NewGame();
    g_masterGame = gameNumber;
  }
  view::SearchStarts();
  plat::DiscardKeys();  // as the exact search does: only keys typed while it thinks count
  master::Limits limits;
  if (masterFixedDepth > 0) {
    limits.depth = masterFixedDepth;
  } else {
    limits.seconds = masterThinkSeconds;
  }
  MasterFollow follow;
  master::Hooks hooks;
  hooks.poll = FollowMasterSearch;
  hooks.user = &follow;
  const master::Report r = master::Search(limits, hooks);
  // A stop by "!" or a quit leaves the readouts as they stood.
  if (!(searchInterrupted && interruptReason != 1)) ShowMasterSearch(follow, r);
  // A search too short to reach its first poll still reads the keys once,
  // as the exact one does before its first move.
  if (!follow.polled) master::PollGameKeys(nullptr, r);
  bestLine[1] = r.best;
  g_masterScores[sideToMove] = {gameNumber, r.score};
}

}  // namespace

int MasterScore(int side) {
  const MasterScoreSeen& seen = g_masterScores[side];
  return seen.game == gameNumber ? seen.score : 0;
}

void SearchComputerMove(BoardArray& board) {
  searchInterrupted = false;
  for (int L = 0; L <= kSearchLevels; ++L) bestLine[L].MoveStatus = 0;
  if (IsMasterLevel()) {
    if (&board != &GameBoard) Stop();  // the master search reads GameBoard
    SearchMasterMove();
  } else {
    LoadGamePosition(board);
    InstallTraceHooks();
    SearchBestMove();
  }
  view::DrawSquares(board);
}

void ComputerMove(BoardArray& board) {
  const double t0 = plat::TimeOfDay();
  // The search that runs decides how its value is read, whatever F7 or F8
  // do to the level while it thinks.
  const bool master = IsMasterLevel();
  SearchComputerMove(board);
  if (searchInterrupted && (interruptReason == 2 || interruptReason == 3)) return;

  while (std::fabs(plat::TimeOfDay() - t0) < computerPause && !searchInterrupted && !plat::StopPending())
    plat::Idle();

  const int quietPlies = CountQuietPlies();
  if (!drawPending) {
    // The master's rule when the master searched; otherwise the exact one at
    // the level as it now stands, as ever (F8 from 9 meanwhile reads as 9).
    const int lv = master ? kMasterLevel : std::min(level, kMasterLevel - 1);
    if (ComputerOffersDraw(lv, master ? MasterScore(sideToMove) : bestScore[1], quietPlies))
      drawOfferedThisTurn = true;
    if (drawOfferedThisTurn) {
      view::AnswerDrawOffer(board);
      drawOfferedThisTurn = false;
      if (gameOver) return;
    }
  }

  if (bestLine[1].MoveStatus > 0) {
    view::AnnounceAndMakeMove(board, bestLine[1]);
    return;
  }
  if (TraceLevel > 0) {
    ShowStatusLine("NO MOVE FOUND");
    WaitForKey();
    Stop();
  }
}

namespace {

// The game position as each side's computer last saw it at its turn.
struct QuietWatch {
  int game = -1;
  int move = -1;
  int pieces = 0;
  std::uint32_t pawns = 0;  // the squares of pawn-like pieces, row by row
  int plies = 0;
};
QuietWatch g_quiet[3];

}  // namespace

int CountQuietPlies() {
  int pieces = GameBoard[0][WHITE] + GameBoard[0][BLACK];
  std::uint32_t pawns = 0;
  for (int r = 1; r <= boardRows; ++r)
    for (int c = 1; c <= boardCols; ++c)
      if (IsPawnLike(GameBoard[r][c])) pawns |= 1u << ((r - 1) * kMaxBoardCols + c - 1);
  QuietWatch& w = g_quiet[sideToMove];
  const bool quiet =
      w.game == gameNumber && w.move == moveNumber - 2 && w.pieces == pieces && w.pawns == pawns;
  w = {gameNumber, moveNumber, pieces, pawns, quiet ? w.plies + 2 : 0};
  return w.plies;
}

bool ComputerOffersDraw(int lv, int best, int quietPlies) {
  if (drawPending) return false;
  if (lv == kMasterLevel) return master::OffersDraw(best, quietPlies);
  return (lv > kDrawOfferLevel && best <= kHopelessValue) ||
         (lv > 1 && PositionRepeated(kHistorySlots, kRepetitionsForOffer));
}

bool ComputerAcceptsDraw(int lv, int side) {
  if (lv == kMasterLevel) return master::AcceptsDraw(MasterScore(side));
  return evaluationScore[side] < kDrawAcceptBelow || PositionRepeated(kHistorySlots, 1);
}

void CountLegalMoves(BoardArray& board) {
  // Two flips restore sideToMove; both counts must exist before EvaluateSide reads them.
  for (int pass = 1; pass <= 2; ++pass) {
    sideToMove = 3 - sideToMove;
    LoadRootPosition(board);
    GenerateMoves(1);
    legalMoveCount[LevelSide[1]] = MoveList[1].count;
  }
  for (int s = WHITE; s <= BLACK; ++s) evaluationScore[s] = ClampScore(EvaluateSide(1, s));
  view::SideScores();
}

void ResetComputerState() {
  for (QuietWatch& w : g_quiet) w = QuietWatch{};
  for (MasterScoreSeen& seen : g_masterScores) seen = MasterScoreSeen{};
  masterFixedDepth = 0;
  g_masterGame = -1;
}
