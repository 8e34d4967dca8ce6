// The master search against itself, from every kind of start after a few
// random moves, a few thousand positions a move: every move it plays is one
// the game lists, and every game ends by the game's rules: no move, a lost
// king or the last piece, or a draw as two masters come to one, by the
// master's own offers and answers (master::OffersDraw, master::AcceptsDraw;
// a refused draw counts down).
//
//   VELKRIS_MASTER_GAMES   games played (default 300; 40 in sanitizer builds)
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ai/master.h"
#include "ai/repetition.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/outcome.h"
#include "state/state.h"
#include "support/new_game.h"

namespace {

#if defined(VELKRIS_QUICK_SOAK_BUILD)
constexpr int kDefaultGames = 40;
#else
constexpr int kDefaultGames = 300;
#endif
constexpr int kMaxPlies = 1000;

int Games() {
  const char* v = std::getenv("VELKRIS_MASTER_GAMES");
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : kDefaultGames;
}

constexpr int kDrawn = 0;
constexpr int kGoesOn = -1;

// A draw offered by sideToMove before its move, answered by the other
// side's master on its last score; a refusal starts the countdown.
bool DrawAgreed(int answererScore) {
  if (master::AcceptsDraw(answererScore)) return true;
  StartDrawCountdown(GameBoard, 3 - sideToMove);
  return false;
}

// sideToMove's move, as the turn loop makes it: the position recorded, the
// end by material, the countdown, then the other side and the rounds.
int PlayMove(const MoveRecord& m) {
  ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
  std::memcpy(GameBoard, LevelBoard[1], sizeof GameBoard);
  HistorySlot = HistorySlot % kHistorySlots + 1;
  std::memcpy(PositionHistory[HistorySlot], GameBoard, sizeof GameBoard);
  const int won = MaterialWinner();
  if (won != 0) return won;
  if (AgreedDrawDue()) return kDrawn;
  sideToMove = 3 - sideToMove;
  if (sideToMove == firstSide) ++roundNumber;
  ++moveNumber;
  return kGoesOn;
}

TEST(MasterSoak, SelfPlayPlaysOnlyListedMovesAndEveryGameEndsByTheRules) {
  const GameOptions starts[] = {
      {false, 5, false, false, false}, {false, 6, false, false, false}, {false, 5, true, true, true},
      {false, 6, true, false, true},   {true, 5, false, false, false},  {true, 6, false, false, true},
  };
  std::mt19937 rng(7);
  int ends[4] = {0, 0, 0, 0};  // draws, White wins, Black wins, games at the cap
  const int games = Games();
  for (int game = 0; game < games; ++game) {
    ResetShellState();
    StartNewGame(starts[game % 6], 500 + static_cast<std::uint64_t>(game));
    sideToMove = firstSide = WHITE;
    roundNumber = moveNumber = 1;
    master::NewGame();
    const int randomPlies = 2 + game % 5;
    int result = kGoesOn;
    int quietPlies = 0;
    int lastScore[3] = {0, 0, 0};  // each side's last search, for that side
    for (int ply = 0; ply < kMaxPlies && result == kGoesOn; ++ply) {
      const std::string where = "game " + std::to_string(game) + " ply " + std::to_string(ply);
      LoadRootPosition(GameBoard);
      GenerateMoves(1);
      if (MoveList[1].count == 0) {
        result = 3 - sideToMove;
        break;
      }
      MoveRecord m;
      if (ply < randomPlies) {
        m = MoveList[1].move[1 + static_cast<int>(rng() % static_cast<unsigned>(MoveList[1].count))];
      } else {
        master::Limits limits;
        limits.nodes = 2000;
        const master::Report r = master::Search(limits);
        m = r.best;
        ASSERT_TRUE(GameListsMove(m)) << where << ": " << m.FromRow << "," << m.FromCol << "->" << m.ToRow
                                      << "," << m.ToCol << "=" << m.PromoKind;
        lastScore[sideToMove] = r.score;
        if (master::OffersDraw(r.score, quietPlies) && DrawAgreed(lastScore[3 - sideToMove])) {
          result = kDrawn;
          break;
        }
      }
      const bool irreversible =
          GameBoard[m.ToRow][m.ToCol] != EMPTY || IsPawnLike(GameBoard[m.FromRow][m.FromCol]);
      quietPlies = irreversible ? 0 : quietPlies + 1;
      result = PlayMove(m);
    }
    ++ends[result == kGoesOn ? 3 : result];
    EXPECT_NE(result, kGoesOn) << "game " << game << " went past " << kMaxPlies << " plies";
  }
  std::printf("master self-play: %d games, %d draws, %d White wins, %d Black wins\n", games, ends[0], ends[1],
              ends[2]);
}

}  // namespace
