// The fast engine against the straightforward one on positions reached by
// random play from every start: every movement-rule answer, every move list
// entry by entry, the check flags, every evaluation and the search's value
// and evaluation count must agree, and the level state each leaves behind
// must be the same. VELKRIS_DIFF_POSITIONS sets how many positions per start
// (a large run: VELKRIS_DIFF_POSITIONS=2000 test_reference).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ai/evaluate.h"
#include "ai/search.h"
#include "ai/trace.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "reference/engine/reference.h"
#include "rules/diag.h"
#include "rules/setup.h"
#include "state/state.h"
#include "support/fixture.h"
#include "support/new_game.h"
#include "ui/computer_view.h"
#include "ui/ui_state.h"

namespace {

// The keyboard polls of a search, counted by a function-key handler that
// keeps itself armed; at one of them the diagnostics come on.
int g_polls = 0;
int g_traceAtPoll = 0;
std::vector<std::uint64_t> g_reusedAtPoll;  // reusedLeafValues at each poll
void OnPoll() {
  if (++g_polls == g_traceAtPoll) debugLevel = 1;
  g_reusedAtPoll.push_back(reusedLeafValues);
  plat::PushKey(key::F(1));
}

// What the diagnostics drew, call by call, while their hooks are connected.
std::vector<std::string> g_trace;
void RecordTryLine(int mode, int level, int side, int moveIndex, int fromRow, int fromCol, int toRow,
                   int toCol, bool legal) {
  g_trace.push_back("try " + std::to_string(mode) + " L" + std::to_string(level) + " side " +
                    std::to_string(side) + " #" + std::to_string(moveIndex) + " " + std::to_string(fromRow) +
                    "," + std::to_string(fromCol) + "->" + std::to_string(toRow) + "," +
                    std::to_string(toCol) + (legal ? "" : " illegal"));
}
void RecordLevelBoard(int level) {
  g_trace.push_back("board L" + std::to_string(level));
  ShowLevelBoard(level);
}

using Start = NamedStart;
const auto& kStarts = kEveryStart;

int PositionsPerStart() {
  if (const char* env = std::getenv("VELKRIS_DIFF_POSITIONS")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return 150;
}

// Everything of a level the routines may touch.
struct LevelState {
  BoardArray board;
  BlocList bloc[3];
  bool kingPresent[3];
  int kingRow[3];
  int kingCol[3];
  bool inCheck[3];
  int side;
};

LevelState Snapshot(int L) {
  LevelState s{};
  std::memcpy(s.board, LevelBoard[L], sizeof s.board);
  for (int side = 1; side <= 2; ++side) {
    s.bloc[side].count = Bloc[L][side].count;
    for (int k = 1; k <= Bloc[L][side].count; ++k) s.bloc[side].entry[k] = Bloc[L][side].entry[k];
    s.kingPresent[side] = KingPresent[L][side];
    s.kingRow[side] = KingRow[L][side];
    s.kingCol[side] = KingCol[L][side];
    s.inCheck[side] = InCheck[L][side];
  }
  s.side = LevelSide[L];
  return s;
}

void Restore(int L, const LevelState& s) {
  std::memcpy(LevelBoard[L], s.board, sizeof s.board);
  for (int side = 1; side <= 2; ++side) {
    Bloc[L][side].count = s.bloc[side].count;
    for (int k = 1; k <= s.bloc[side].count; ++k) Bloc[L][side].entry[k] = s.bloc[side].entry[k];
    KingPresent[L][side] = s.kingPresent[side];
    KingRow[L][side] = s.kingRow[side];
    KingCol[L][side] = s.kingCol[side];
    InCheck[L][side] = s.inCheck[side];
  }
  LevelSide[L] = s.side;
}

std::string Describe(const LevelState& s) {
  std::string t;
  for (int r = boardRows; r >= 1; --r) {
    for (int c = 1; c <= boardCols; ++c) t += std::to_string(s.board[r][c]) + " ";
    t += "/ ";
  }
  for (int side = 1; side <= 2; ++side) {
    t += " bloc" + std::to_string(side) + ":";
    for (int k = 1; k <= s.bloc[side].count; ++k)
      t += " " + std::to_string(s.bloc[side].entry[k].row) + "," + std::to_string(s.bloc[side].entry[k].col);
    t += " king " + std::to_string(s.kingPresent[side]) + " " + std::to_string(s.kingRow[side]) + "," +
         std::to_string(s.kingCol[side]) + " check " + std::to_string(s.inCheck[side]);
  }
  return t + " side " + std::to_string(s.side);
}

bool Same(const LevelState& a, const LevelState& b) {
  for (int r = 0; r <= boardRows; ++r)
    for (int c = 0; c <= boardCols; ++c)
      if (a.board[r][c] != b.board[r][c]) return false;
  for (int side = 1; side <= 2; ++side) {
    if (a.bloc[side].count != b.bloc[side].count) return false;
    for (int k = 1; k <= a.bloc[side].count; ++k)
      if (a.bloc[side].entry[k].row != b.bloc[side].entry[k].row ||
          a.bloc[side].entry[k].col != b.bloc[side].entry[k].col)
        return false;
    if (a.kingPresent[side] != b.kingPresent[side] || a.kingRow[side] != b.kingRow[side] ||
        a.kingCol[side] != b.kingCol[side] || a.inCheck[side] != b.inCheck[side])
      return false;
  }
  return a.side == b.side;
}

std::vector<MoveRecord> ListOf(int L) {
  return std::vector<MoveRecord>(MoveList[L].move + 1, MoveList[L].move + 1 + MoveList[L].count);
}

bool SameMoves(const std::vector<MoveRecord>& a, const std::vector<MoveRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(MoveRecord)) != 0) return false;
  return true;
}

std::vector<std::string> g_messages;
void Capture(const char* text) { g_messages.emplace_back(text); }
void NoWait() {}

class Differential : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetRulesState();
    ResetAiState();
    ResetUiState();
    ConnectComputerView();
    soundOn = false;
  }

  // One game move as the game plays it: on level 1 of the root position,
  // copied back and recorded. Now and then a move that leaves the own king
  // attacked (a person may play one), so that kings get taken.
  bool RandomMove(std::mt19937& rng) {
    ref::LoadRootPosition(GameBoard);
    ref::GenerateMoves(1);
    std::vector<MoveRecord> moves = ListOf(1);
    if (moves.empty() || rng() % 8 == 0) {
      std::vector<MoveRecord> any;
      for (int k = 1; k <= Bloc[1][sideToMove].count; ++k) {
        const BlocEntry e = Bloc[1][sideToMove].entry[k];
        for (int r = 1; r <= boardRows; ++r)
          for (int c = 1; c <= boardCols; ++c)
            if (ref::IsLegalMove(1, sideToMove, e.row, e.col, r, c))
              any.push_back(MoveRecord{1, static_cast<std::int16_t>(e.row), static_cast<std::int16_t>(e.col),
                                       static_cast<std::int16_t>(r), static_cast<std::int16_t>(c), 0});
      }
      if (!any.empty()) moves = any;
    }
    if (moves.empty()) return false;
    const MoveRecord m = moves[rng() % moves.size()];
    ref::ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol,
                   m.PromoKind > 0 ? m.PromoKind : OfficerKinds[1 + rng() % 4]);
    TakeLevelOneAsGameMove();
    return Bloc[1][1].count > 0 && Bloc[1][2].count > 0;
  }

  // Both engines from the same level state; the state each leaves and what
  // each answers must agree.
  void CompareLevel(int L, const std::string& where) {
    const LevelState start = Snapshot(L);
    SCOPED_TRACE(where + " level " + std::to_string(L) + ": " + Describe(start));

    int legalMismatches = 0;
    for (int side = 1; side <= 2; ++side)
      for (int f = 0; f < boardRows * boardCols; ++f)
        for (int t = 0; t < boardRows * boardCols; ++t) {
          const int fr = f / 5 + 1, fc = f % 5 + 1, tr = t / 5 + 1, tc = t % 5 + 1;
          if (ref::IsLegalMove(L, side, fr, fc, tr, tc) != IsLegalMove(L, side, fr, fc, tr, tc) &&
              legalMismatches++ < 5)
            ADD_FAILURE() << "IsLegalMove side " << side << " " << fr << "," << fc << "->" << tr << "," << tc;
        }
    ASSERT_EQ(legalMismatches, 0);

    for (int side = 1; side <= 2; ++side) {
      EXPECT_EQ(ref::IsInCheck(L, side), IsInCheck(L, side)) << "side " << side;
      EXPECT_TRUE(Same(start, Snapshot(L)));
    }

    int counts[3] = {0, 0, 0};
    for (int mover = 1; mover <= 2; ++mover) {
      LevelSide[L] = mover;
      ref::GenerateMoves(L);
      const std::vector<MoveRecord> expected = ListOf(L);
      const LevelState afterRef = Snapshot(L);
      Restore(L, start);
      LevelSide[L] = mover;
      GenerateMoves(L);
      ASSERT_TRUE(SameMoves(expected, ListOf(L))) << "moves of side " << mover;
      ASSERT_TRUE(Same(afterRef, Snapshot(L)));
      counts[mover] = MoveList[L].count;
      Restore(L, start);
    }

    for (int toMove = 1; toMove <= 2; ++toMove) {
      for (int side = 1; side <= 2; ++side) {
        legalMoveCount[1] = counts[1];
        legalMoveCount[2] = counts[2];
        LevelSide[L] = toMove;
        const LevelState before = Snapshot(L);
        const float e = ref::EvaluateSide(L, side);
        const LevelState afterRef = Snapshot(L);
        Restore(L, before);
        const float f = EvaluateSide(L, side);
        EXPECT_EQ(e, f) << "EvaluateSide side " << side << " with side " << toMove << " to move";
        EXPECT_TRUE(Same(afterRef, Snapshot(L)));
        Restore(L, before);
      }
    }
    Restore(L, start);
  }

  // Before a search: diagnostics off, and switched on at the search's
  // `traceAtPoll`-th keyboard poll (0: never).
  static void ArmPolls(int traceAtPoll) {
    debugLevel = 0;
    g_polls = 0;
    g_traceAtPoll = traceAtPoll;
    g_reusedAtPoll.clear();
    plat::ResetPlatformState();  // no key left over from the other engine's search
    plat::SetKeyHandler(1, OnPoll);
    plat::EnableKey(1);
    plat::PushKey(key::F(1));
  }

  // The same search by both engines with the same draws.
  void CompareSearch(int searchLevel, const std::string& where, int traceAtPoll = 0) {
    SCOPED_TRACE(where + " search level " + std::to_string(searchLevel) + " diagnostics from poll " +
                 std::to_string(traceAtPoll));
    level = searchLevel;
    ResetAiState();
    searchInterrupted = false;
    plat::SeedRandom(7);
    ArmPolls(traceAtPoll);
    g_trace.clear();
    ref::LoadGamePosition(GameBoard);
    ref::SearchBestMove();
    const int polls = g_polls;
    const std::vector<std::string> trace = g_trace;
    const int score = bestScore[1];
    const double evals = evalCount;
    const MoveRecord best = bestLine[1];
    std::vector<std::string> screen;
    for (int line = 1; line <= plat::kLines; ++line) screen.emplace_back(plat::LineText(line));

    ResetAiState();
    searchInterrupted = false;
    plat::SeedRandom(7);
    ArmPolls(traceAtPoll);
    g_trace.clear();
    LoadGamePosition(GameBoard);
    SearchBestMove();
    debugLevel = 0;
    TraceLevel = 0;
    EXPECT_EQ(polls, g_polls);
    EXPECT_TRUE(trace == g_trace) << "the diagnostics: " << trace.size() << " calls against "
                                  << g_trace.size();
    EXPECT_EQ(score, bestScore[1]);
    EXPECT_EQ(evals, evalCount);
    EXPECT_EQ(0, std::memcmp(&best, &bestLine[1], sizeof best)) << "the chosen move";
    for (int line = 1; line <= plat::kLines; ++line)
      EXPECT_EQ(screen[static_cast<std::size_t>(line - 1)], plat::LineText(line)) << "screen line " << line;
  }

  void Run(const Start& s, int positions) {
    std::mt19937 rng(12345);
    int done = 0;
    int game = 0;
    while (done < positions) {
      StartNewGame(s.options, static_cast<std::uint64_t>(++game));
      const int plies = 2 + static_cast<int>(rng() % 40);
      for (int ply = 0; ply < plies && done < positions; ++ply) {
        if (!RandomMove(rng)) break;
        const std::string where =
            std::string(s.name) + " game " + std::to_string(game) + " ply " + std::to_string(ply);
        ref::LoadRootPosition(GameBoard);
        CompareLevel(1, where);
        if (HasFatalFailure()) return;
        // One move deeper, where en passant looks at the level above.
        ref::GenerateMoves(1);
        if (MoveList[1].count > 0) {
          const int i = 1 + static_cast<int>(rng() % static_cast<unsigned>(MoveList[1].count));
          ref::TryMove(0, 1, i);
          ref::CopyLevel(2);
          CompareLevel(2, where);
          if (HasFatalFailure()) return;
        }
        if (done % 25 == 0) {
          for (int l = 1; l <= 3; ++l) CompareSearch(l, where);
          if (HasFatalFailure()) return;
        }
        // From level 4 on, positions above the leaves come again in one
        // search (moves of one side in another order).
        if (done % 50 == 0) CompareSearch(4, where);
        ++done;
      }
    }
  }
};

TEST_F(Differential, FastEngineAgreesWithTheReferenceFromEveryStart) {
  const int n = PositionsPerStart();
  const std::uint64_t reusedBefore = reusedLeafValues;
  for (const Start& s : kStarts) {
    Run(s, n);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(reusedLeafValues, reusedBefore) << "no search reused a stored leaf value";
}

// Diagnostics switched on part-way through a search, also while a level's
// stored leaf values are being reused: from then on both engines show the
// same trace, and the search ends the same.
TEST_F(Differential, DiagnosticsSwitchedOnDuringASearchShowTheSame) {
  RulesDisplayHooks hooks;
  hooks.showLevelBoard = RecordLevelBoard;
  hooks.showTryLine = RecordTryLine;
  hooks.waitForKey = NoWait;
  for (const Start& s : {kStarts[0], kStarts[3], kStarts[7]}) {
    std::mt19937 rng(5);
    StartNewGame(s.options, 11);
    for (int ply = 0; ply < 4; ++ply) ASSERT_TRUE(RandomMove(rng));
    SetRulesDisplayHooks(hooks);
    // The polls that come right after stored leaf values were reused, in the
    // fast engine's search: the level playing them back may not be done.
    CompareSearch(4, s.name);
    std::vector<int> polls;
    for (std::size_t i = 1; i < g_reusedAtPoll.size() && polls.size() < 6; ++i)
      if (g_reusedAtPoll[i] > g_reusedAtPoll[i - 1]) polls.push_back(static_cast<int>(i) + 1);
    EXPECT_FALSE(polls.empty()) << s.name << ": no stored value was reused";
    for (int poll : polls) {
      CompareSearch(4, s.name, poll);
      if (HasFatalFailure()) break;
    }
  }
  SetRulesDisplayHooks(RulesDisplayHooks{});
}

// One bloc entry of `side` lost (its piece still on the board): a trial
// capture of that piece then reports a bloc problem.
void LoseBlocEntry(int side) {
  BlocList& b = Bloc[1][side];
  for (int k = b.count; k >= 2; --k) {
    if (OnBoard(b.entry[k].row, b.entry[k].col)) {
      b.entry[k] = BlocEntry{0, 0};
      return;
    }
  }
}

// With diagnostics on, the fast routines show the same messages as the
// trial moves of the documented steps, on positions whose bloc has lost an
// entry (a sound position shows none).
TEST_F(Differential, DiagnosticsOfTrialMovesAreTheSame) {
  RulesDisplayHooks hooks;
  hooks.message = Capture;
  hooks.waitForKey = NoWait;
  std::size_t seen = 0;
  for (const Start& s : kStarts) {
    if (!s.options.castling) continue;
    std::mt19937 rng(99);
    for (int game = 1; game <= 6; ++game) {
      StartNewGame(s.options, static_cast<std::uint64_t>(game));
      for (int ply = 0; ply < 12; ++ply) {
        if (!RandomMove(rng)) break;
        ref::LoadRootPosition(GameBoard);
        const LevelState start = Snapshot(1);
        for (int mover = 1; mover <= 2; ++mover) {
          SetRulesDisplayHooks(hooks);
          TraceLevel = 1;
          LevelSide[1] = mover;
          g_messages.clear();
          LoseBlocEntry(3 - mover);
          ref::GenerateMoves(1);
          legalMoveCount[mover] = MoveList[1].count;
          legalMoveCount[3 - mover] = MoveList[1].count;
          ref::EvaluateSide(1, 1);
          ref::EvaluateSide(1, 2);
          const std::vector<std::string> expected = g_messages;
          Restore(1, start);
          LevelSide[1] = mover;
          g_messages.clear();
          LoseBlocEntry(3 - mover);
          GenerateMoves(1);
          EvaluateSide(1, 1);
          EvaluateSide(1, 2);
          TraceLevel = 0;
          SetRulesDisplayHooks(RulesDisplayHooks{});
          EXPECT_EQ(expected, g_messages) << s.name << " game " << game << " ply " << ply;
          seen += expected.size();
          Restore(1, start);
        }
      }
    }
  }
  EXPECT_GT(seen, 0u) << "no position showed a diagnostic";
}

}  // namespace
