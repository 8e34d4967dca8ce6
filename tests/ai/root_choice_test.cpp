// The root's choice: the move the computer plays is one its search found
// best. Each root move's exact value is that of the position after it,
// searched one level less deep as a root of its own (a whole window, so its
// value is exact). The search must play the first move of the largest value
// (the last, when every move loses) and report that value, whatever the coin
// draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ai/helpers.h"
#include "ai/search.h"
#include "ai_fixture.h"
#include "platform/random.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "state/state.h"
#include "support/new_game.h"

namespace {

// Each start is searched as it stands and after two lengths of random play.
constexpr int kPlies[] = {0, 7, 14};

// The deepest level checked; the sanitizer builds stop two levels short (a
// level takes some five times as long as the one before).
#if defined(VELKRIS_SANITIZED_BUILD)
constexpr int kDeepestLevel = 4;
#else
constexpr int kDeepestLevel = 6;
#endif

bool SameMove(const MoveRecord& a, const MoveRecord& b) {
  return a.FromRow == b.FromRow && a.FromCol == b.FromCol && a.ToRow == b.ToRow && a.ToCol == b.ToCol &&
         a.PromoKind == b.PromoKind;
}

std::string Text(const MoveRecord& m) {
  return std::to_string(m.FromRow) + "," + std::to_string(m.FromCol) + "->" + std::to_string(m.ToRow) + "," +
         std::to_string(m.ToCol) + (m.PromoKind > 0 ? "=" + std::to_string(m.PromoKind) : "");
}

class RootChoice : public AiTest {
 protected:
  // One thread: the exact values need nothing else, and the searches are
  // small.
  void SetUp() override {
    AiTest::SetUp();
    SetSearchThreads(1);
  }
  void TearDown() override {
    SetSearchThreads(0);
    AiTest::TearDown();
  }

  // The game position after `plies` random moves from the start, played and
  // recorded as the game does; false when the game ended on the way or the
  // side to move has no move there.
  static bool Reach(const NamedStart& s, int plies, std::uint64_t game) {
    StartNewGame(s.options, game);
    std::mt19937 rng(static_cast<unsigned>(game));
    for (int ply = 0; ply < plies; ++ply)
      if (!PlayRandomGameMove(rng) || !BothKingsOnBoard()) return false;
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    return MoveList[1].count > 0;
  }

  // The first game (seeds 1, 2, ...) that reaches `plies`; 0: none did.
  static std::uint64_t FirstGame(const NamedStart& s, int plies) {
    for (std::uint64_t game = 1; game <= 100; ++game)
      if (Reach(s, plies, game)) return game;
    return 0;
  }

  // The game position's root moves, in the search's order.
  static std::vector<MoveRecord> RootMoves() {
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    return std::vector<MoveRecord>(MoveList[1].move + 1, MoveList[1].move + 1 + MoveList[1].count);
  }

  // Each root move's exact value in a search of `searchLevel` levels: the
  // position after it made the game position and searched at one level less.
  // Below the root the search never finds an en passant capture (a level's
  // previous position is its own board then), so none is open there either:
  // the position before it is recorded as itself.
  static std::vector<int> ExactValues(int searchLevel) {
    BoardArray board;
    BoardArray history[kHistorySlots + 1];
    std::memcpy(board, GameBoard, sizeof board);
    std::memcpy(history, PositionHistory, sizeof history);
    const int slot = HistorySlot;
    const int side = sideToMove;
    std::vector<int> values;
    for (const MoveRecord& m : RootMoves()) {
      LoadRootPosition(GameBoard);
      ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
      std::memcpy(GameBoard, LevelBoard[1], sizeof GameBoard);
      for (int k = 0; k < 2; ++k) {
        HistorySlot = HistorySlot % kHistorySlots + 1;
        std::memcpy(PositionHistory[HistorySlot], GameBoard, sizeof GameBoard);
      }
      sideToMove = 3 - side;
      Search(searchLevel - 1, 1);
      // The root's value: without a legal move there, the side to move lost.
      values.push_back(-levelScore[1]);
      std::memcpy(GameBoard, board, sizeof board);
      std::memcpy(PositionHistory, history, sizeof history);
      HistorySlot = slot;
      sideToMove = side;
    }
    return values;
  }

  // At levels 2 to kDeepestLevel, with four seeds: the search plays the
  // first root move of the largest exact value (the last when every move
  // loses) and reports that value.
  static void ExpectFirstBestPlayed(const std::string& where) {
    const std::vector<MoveRecord> moves = RootMoves();
    for (int searchLevel = 2; searchLevel <= kDeepestLevel; ++searchLevel) {
      SCOPED_TRACE(where + ", level " + std::to_string(searchLevel));
      const std::vector<int> exact = ExactValues(searchLevel);
      ASSERT_EQ(exact.size(), moves.size());
      const int best = *std::max_element(exact.begin(), exact.end());
      std::size_t expected = moves.size() - 1;
      if (best != -32767)
        expected = static_cast<std::size_t>(std::find(exact.begin(), exact.end(), best) - exact.begin());
      for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        Search(searchLevel, seed);
        ASSERT_EQ(bestLine[1].MoveStatus, 1);
        EXPECT_EQ(bestScore[1], best) << "seed " << seed;
        std::size_t played = 0;
        while (played < moves.size() && !SameMove(moves[played], bestLine[1])) ++played;
        ASSERT_LT(played, moves.size()) << Text(bestLine[1]) << " is no root move";
        EXPECT_EQ(played, expected) << "seed " << seed << ": played " << Text(bestLine[1]) << ", worth "
                                    << exact[played] << "; the first best is " << Text(moves[expected])
                                    << ", worth " << best;
      }
    }
  }

  static void Search(int searchLevel, std::uint64_t seed) {
    ResetAiState();
    plat::SeedRandom(seed);
    level = searchLevel;
    searchInterrupted = false;
    LoadGamePosition(GameBoard);
    SearchBestMove();
  }
};

TEST_F(RootChoice, TheMovePlayedIsTheFirstOfTheLargestExactValueWhateverTheDraws) {
  for (const NamedStart& s : kEveryStart) {
    for (int plies : kPlies) {
      const std::uint64_t game = FirstGame(s, plies);
      ASSERT_NE(game, 0u) << s.name << " after " << plies << " plies";
      ExpectFirstBestPlayed(std::string(s.name) + ", game " + std::to_string(game) + " after " +
                            std::to_string(plies) + " plies");
    }
  }
  SetRefutedTiesPosition();
  ExpectFirstBestPlayed("zorp 5x5, refuted moves tied with the best");
}

}  // namespace
