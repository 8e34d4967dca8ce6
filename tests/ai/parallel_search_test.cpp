// The search on several threads against the search on one. Whatever the
// number of threads and however the helpers' timing falls, a search must
// end exactly as the one-thread search does: the move, its value, the
// evaluation count, the generator's state and the screen; and every poll it
// makes must be one the one-thread search makes, in the same order, with
// the same message line (EVALS and BEST MOVE) and best root move. A key, a
// quit, the diagnostics or a draw from the generator at any of its polls
// then acts exactly as on the one-thread search at that poll.
// VELKRIS_PARALLEL_QUICK=1 keeps to the smaller searches, as the sanitizer
// builds do unless it is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ai/helpers.h"
#include "ai/search.h"
#include "ai/split_points.h"
#include "ai/trace.h"
#include "ai_fixture.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "rules/board.h"
#include "rules/diag.h"
#include "rules/moves.h"
#include "rules/movetype.h"
#include "rules/setup.h"
#include "state/state.h"
#include "support/new_game.h"
#include "ui/board_view.h"
#include "ui/screen_map.h"

namespace {

constexpr int kThreadCounts[] = {2, 3, 8};

bool Quick() {
  if (const char* env = std::getenv("VELKRIS_PARALLEL_QUICK")) return std::strcmp(env, "0") != 0;
#if defined(VELKRIS_PARALLEL_QUICK_BUILD)
  return true;
#else
  return false;
#endif
}

// --- what a search shows at a poll ------------------------------------------

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
inline std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  for (int b = 0; b < 8; ++b) {
    h ^= (v >> (8 * b)) & 0xff;
    h *= 1099511628211ull;
  }
  return h;
}

// What a poll shows and what Esc there would play: the best root move and
// its value, the computer's message line (EVALS and BEST MOVE) and the
// status line (where the rules' messages go).
std::uint64_t PollState() {
  std::uint64_t h = kFnvBasis;
  const MoveRecord& m = bestLine[1];
  h = Mix(h, static_cast<std::uint64_t>(m.MoveStatus > 0));
  if (m.MoveStatus > 0) {
    h = Mix(h, static_cast<std::uint64_t>(m.FromRow * 1000 + m.FromCol * 100 + m.ToRow * 10 + m.ToCol));
    h = Mix(h, static_cast<std::uint64_t>(m.PromoKind));
  }
  h = Mix(h, static_cast<std::uint64_t>(bestScore[1] + 65536));
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  const plat::Screen& s = plat::TheScreen();
  for (const int l : {line, FieldAt(Field::kTraceStatus).line})
    for (int c = 1; c <= plat::kCols; ++c)
      h = Mix(h, static_cast<std::uint64_t>(s.cell[l][c].ch) << 32 | s.cell[l][c].attr);
  return h;
}

struct PollRecord {
  std::uint64_t state;
  double evals;  // for the messages
};

// What arrives at one poll of a search. A colour key draws from the game's
// generator when the tie colour clashes with the new one; kDraw does the
// same draw every time.
// kEnd is a key whose handler ends the program from inside the poll (a
// confirmed quit unwinds as ProgramEnd); kEndInTask the same at the first
// poll the game's thread makes from inside a task it searches for a helper.
enum class Act { kNone, kEsc, kBang, kQuit, kDiagnostics, kDraw, kEnd, kEndInTask };

const char* ActName(Act a) {
  switch (a) {
    case Act::kNone:
      return "nothing";
    case Act::kEsc:
      return "Esc";
    case Act::kBang:
      return "\"!\"";
    case Act::kQuit:
      return "a quit request";
    case Act::kDiagnostics:
      return "diagnostics";
    case Act::kDraw:
      return "a draw from the generator";
    case Act::kEnd:
      return "the end of the program";
    case Act::kEndInTask:
      return "the end of the program inside a task";
  }
  return "?";
}

// The poll handler's script: it records every poll and acts at one.
struct PollScript {
  Act act = Act::kNone;
  int actAt = 0;  // the poll the act comes at (1-based), 0: none
  std::vector<PollRecord> polls;
};
PollScript script;

void OnPoll() {
  script.polls.push_back(PollRecord{PollState(), evalCount});
  if (script.act == Act::kEndInTask && PollingInsideATask()) throw ProgramEnd{};
  if (static_cast<int>(script.polls.size()) == script.actAt) {
    switch (script.act) {
      case Act::kEnd:
        throw ProgramEnd{};
      case Act::kEsc:
        plat::PushKey(key::kEsc);
        break;
      case Act::kBang:
        plat::PushKey('!');
        break;
      case Act::kQuit:
        quitRequested = true;
        break;
      case Act::kDiagnostics:
        debugLevel = 1;
        break;
      case Act::kDraw:
        Random(6);
        break;
      case Act::kNone:
      case Act::kEndInTask:
        break;
    }
  }
  plat::PushKey(key::F(1));
}

// Each of polls[from, to) must come in `expected` at or after the one before
// it, the first at or after index `at`; `at` is left at the last one found.
// Empty when all are found, otherwise which was not.
std::string FindInOrder(const std::vector<PollRecord>& polls, std::size_t from, std::size_t to,
                        const std::vector<PollRecord>& expected, std::size_t& at) {
  for (std::size_t k = from; k < to && k < polls.size(); ++k) {
    std::size_t j = at;
    while (j < expected.size() && expected[j].state != polls[k].state) ++j;
    if (j == expected.size())
      return "poll " + std::to_string(k + 1) + " (" + std::to_string(static_cast<long long>(polls[k].evals)) +
             " evaluations) is none of the one-thread search's from its poll " + std::to_string(at + 1) +
             " on";
    at = j;
  }
  return "";
}

// The diagnostics' try lines and level boards, folded into one number.
std::uint64_t g_trace = kFnvBasis;
std::uint64_t g_traceCalls = 0;
void HashTryLine(int mode, int L, int side, int i, int fr, int fc, int tr, int tc, bool legal) {
  ++g_traceCalls;
  for (int v : {mode, L, side, i, fr, fc, tr, tc, legal ? 1 : 0})
    g_trace = Mix(g_trace, static_cast<unsigned>(v));
}
void HashLevelBoard(int L) {
  ++g_traceCalls;
  g_trace = Mix(g_trace, 1000u + static_cast<unsigned>(L));
}
void NoWait() {}

// --- the positions ----------------------------------------------------------

// What a position is picked for: the start itself, a middle game, or a
// special move among the root moves or a frozen piece on the board, so that
// the search makes them.
enum class Feature { kStart, kMiddleGame, kCastling, kEnPassant, kPromotion, kFrozen };

struct Case {
  const char* name;
  GameOptions options;
  Feature feature;
  int topLevel;  // levels 1 .. topLevel are searched
  bool quick;    // one of the smaller searches
};

const Case kCases[] = {
    {"zorp 5x5 start", {false, 5, false, false, false}, Feature::kStart, 7, true},
    {"zorp 6x5 start", {false, 6, false, false, false}, Feature::kStart, 7, false},
    {"zorper 5x5 start", {true, 5, false, false, false}, Feature::kStart, 7, false},
    {"zorper 6x5 start", {true, 6, false, false, false}, Feature::kStart, 6, false},
    {"zorp 5x5 queen-side castling", {false, 5, true, true, false}, Feature::kCastling, 7, true},
    {"zorp 6x5 king-side castling", {false, 6, true, false, true}, Feature::kCastling, 7, false},
    {"zorp 6x5 en passant", {false, 6, false, false, true}, Feature::kEnPassant, 7, false},
    {"zorper 5x5 en passant", {true, 5, false, false, true}, Feature::kEnPassant, 7, true},
    {"zorp 5x5 promotion", {false, 5, false, false, false}, Feature::kPromotion, 7, true},
    {"zorper 6x5 promotion", {true, 6, false, false, false}, Feature::kPromotion, 6, false},
    {"zorper 5x5 frozen piece", {true, 5, false, false, false}, Feature::kFrozen, 7, false},
    {"zorper 6x5 frozen piece", {true, 6, false, false, true}, Feature::kFrozen, 6, true},
    {"zorp 6x5 middle game", {false, 6, true, false, true}, Feature::kMiddleGame, 7, false},
    {"zorper 5x5 middle game", {true, 5, false, false, true}, Feature::kMiddleGame, 7, false},
};

class ParallelSearch : public AiTest {
 protected:
  void TearDown() override {
    SetSearchThreads(0);
    SetRulesDisplayHooks(RulesDisplayHooks{});
    AiTest::TearDown();
  }

  // The side to move can take the enemy king: the search ends at once.
  static bool KingToTake() {
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    for (int i = 1; i <= MoveList[1].count; ++i) {
      const MoveRecord& m = MoveList[1].move[i];
      const PieceCode target = LevelBoard[1][m.ToRow][m.ToCol];
      if (KindOf(target) == KING && !IsOwnPiece(sideToMove, target)) return true;
    }
    return false;
  }

  // The game position has what the case wants, and a search worth making.
  static bool Has(Feature f, int ply) {
    if (f == Feature::kStart) return ply == 0;
    if (!BothKingsOnBoard() || KingToTake()) return false;
    if (f == Feature::kMiddleGame) return ply >= 12;
    LoadRootPosition(GameBoard);
    if (f == Feature::kFrozen) {
      for (int r = 1; r <= boardRows; ++r)
        for (int c = 1; c <= boardCols; ++c)
          if (GameBoard[r][c] != EMPTY && IsFrozen(1, GameBoard[r][c] < 0 ? WHITE : BLACK, r, c)) return true;
      return false;
    }
    GenerateMoves(1);
    const MoveType wanted = f == Feature::kCastling    ? MoveType::kCastling
                            : f == Feature::kEnPassant ? MoveType::kEnPassant
                                                       : MoveType::kPromotion;
    for (int i = 1; i <= MoveList[1].count; ++i) {
      const MoveRecord& m = MoveList[1].move[i];
      const PieceCode piece = LevelBoard[1][m.FromRow][m.FromCol];
      const PieceCode target = LevelBoard[1][m.ToRow][m.ToCol];
      if (MoveTypeOf(sideToMove, piece, target, m.FromRow, m.FromCol, m.ToRow, m.ToCol) == wanted)
        return true;
    }
    return false;
  }

  // The first position of the case's games (seeds 1, 2, ...) that has its
  // feature; `where` tells how to make it again.
  bool FindPosition(const Case& c, std::string& where) {
    for (std::uint64_t game = 1; game <= 400; ++game) {
      std::mt19937 rng(static_cast<unsigned>(game));
      StartNewGame(c.options, c.feature == Feature::kStart ? 7 : game);
      for (int ply = 0; ply <= 40; ++ply) {
        if (Has(c.feature, ply)) {
          where = std::string(c.name) + " (game " + std::to_string(game) + ", ply " + std::to_string(ply) +
                  "): " + Describe();
          return true;
        }
        if (c.feature == Feature::kStart || !PlayRandomGameMove(rng)) break;
      }
    }
    return false;
  }

  // The board as piece codes, the top row first, and the side to move.
  static std::string Describe() {
    std::string t;
    for (int r = boardRows; r >= 1; --r) {
      for (int c = 1; c <= boardCols; ++c) t += std::to_string(GameBoard[r][c]) + " ";
      t += "/ ";
    }
    return t + (sideToMove == WHITE ? "white" : "black") + " to move";
  }

  // How a search ended, and what it left.
  struct Outcome {
    MoveRecord best{};
    int score = 0;
    double evals = 0;
    plat::RandomState random{};
    bool interrupted = false;
    int reason = 0;
    bool over = false;
    int winner = -1;
    bool quit = false;
    bool ended = false;    // ProgramEnd came out of the search
    bool stopped = false;  // FatalStop came out of the search
    std::uint64_t trace = 0;
    std::uint64_t traceCalls = 0;
    std::vector<std::string> screen;
    std::vector<PollRecord> polls;
  };

  // One search of the game position on `threads` threads, with the screen
  // as `screen` and the generator seeded alike before it, and `act` at its
  // poll `actAt`.
  Outcome Search(int searchLevel, int threads, const plat::Screen& screen, Act act = Act::kNone,
                 int actAt = 0) {
    script = PollScript{};
    script.act = act;
    script.actAt = actAt;
    SetSearchThreads(threads);
    ResetAiState();
    level = searchLevel;
    searchInterrupted = false;
    interruptReason = 0;
    quitRequested = false;
    gameOver = false;
    winner = -1;
    debugLevel = 0;
    TraceLevel = 0;
    g_trace = kFnvBasis;
    g_traceCalls = 0;
    plat::TheScreen() = screen;
    // A version no write has reached, so that the EVALS readout is written
    // whole at first, not as digits on what an earlier search left there.
    static std::uint64_t runs = 0;
    plat::TheScreen().version = ++runs << 40;
    plat::ResetPlatformState();  // no key left over from the search before
    plat::SetKeyHandler(1, OnPoll);
    plat::EnableKey(1);
    plat::PushKey(key::F(1));
    plat::SeedRandom(99);
    LoadGamePosition(GameBoard);
    Outcome o;
    try {
      SearchBestMove();
    } catch (const ProgramEnd&) {
      o.ended = true;
    } catch (const FatalStop&) {
      o.stopped = true;
    }
    o.best = bestLine[1];
    o.score = bestScore[1];
    o.evals = evalCount;
    o.random = plat::SaveRandom();
    o.interrupted = searchInterrupted;
    o.reason = interruptReason;
    o.over = gameOver;
    o.winner = winner;
    o.quit = quitRequested;
    o.trace = g_trace;
    o.traceCalls = g_traceCalls;
    for (int line = 1; line <= plat::kLines; ++line) o.screen.emplace_back(plat::LineText(line));
    o.polls = std::move(script.polls);
    debugLevel = 0;
    TraceLevel = 0;
    return o;
  }

  // What differs between two ends of a search; empty when nothing does.
  static std::string Differences(const Outcome& one, const Outcome& many) {
    std::string d;
    const auto note = [&d](bool same, const std::string& what) {
      if (!same) d += (d.empty() ? "" : ", ") + what;
    };
    note(std::memcmp(&one.best, &many.best, sizeof one.best) == 0, "the chosen move");
    note(one.score == many.score,
         "bestScore " + std::to_string(one.score) + " against " + std::to_string(many.score));
    note(one.evals == many.evals, "the evaluation count " +
                                      std::to_string(static_cast<long long>(one.evals)) + " against " +
                                      std::to_string(static_cast<long long>(many.evals)));
    note(std::memcmp(&one.random, &many.random, sizeof one.random) == 0, "the generator after the search");
    note(one.interrupted == many.interrupted && one.reason == many.reason,
         "interruptReason " + std::to_string(one.interrupted ? one.reason : 0) + " against " +
             std::to_string(many.interrupted ? many.reason : 0));
    note(one.over == many.over && one.winner == many.winner, "gameOver or winner");
    note(one.quit == many.quit, "quitRequested");
    note(one.ended == many.ended,
         std::string("the end of the program ") + (one.ended ? "on" : "not on") + " one thread");
    note(one.stopped == many.stopped, std::string("STOP ") + (one.stopped ? "on" : "not on") + " one thread");
    note(one.trace == many.trace && one.traceCalls == many.traceCalls,
         "the diagnostics (" + std::to_string(one.traceCalls) + " calls against " +
             std::to_string(many.traceCalls) + ")");
    for (std::size_t line = 0; line < one.screen.size(); ++line)
      note(one.screen[line] == many.screen[line], "screen line " + std::to_string(line + 1) + " \"" +
                                                      one.screen[line] + "\" against \"" + many.screen[line] +
                                                      "\"");
    return d;
  }

  // The search on `threads` threads ends as `one`, the one-thread search,
  // did, and every poll it makes is one of `one`'s, in order. True when
  // its polls were all of `one`'s, none left out.
  bool AsOneThread(const Outcome& one, int searchLevel, int threads, const plat::Screen& screen) {
    const Outcome many = Search(searchLevel, threads, screen);
    std::size_t at = 0;
    EXPECT_EQ(FindInOrder(many.polls, 0, many.polls.size(), one.polls, at), "");
    EXPECT_EQ(Differences(one, many), "");
    return std::equal(many.polls.begin(), many.polls.end(), one.polls.begin(), one.polls.end(),
                      [](const PollRecord& x, const PollRecord& y) { return x.state == y.state; });
  }

  // `many` acted at its poll `a` (1-based), which matched poll `first`
  // (0-based) of `full`, the one-thread search: the one-thread search with
  // the same act at that poll, or at one right after it that shows the same
  // should the first differ, ends as `many` did, with the same polls after
  // it. Empty when it does, otherwise what differs.
  std::string AsOnOneThread(int searchLevel, const plat::Screen& screen, Act act, const Outcome& full,
                            const Outcome& many, std::size_t a, std::size_t first) {
    std::string differences;
    for (std::size_t j = first; j < full.polls.size() && full.polls[j].state == full.polls[first].state;
         ++j) {
      const Outcome one = Search(searchLevel, 1, screen, act, static_cast<int>(j) + 1);
      std::size_t at = j;
      std::string d = FindInOrder(many.polls, a, many.polls.size(), one.polls, at);
      if (d.empty()) d = Differences(one, many);
      if (d.empty()) return "";
      if (j == first) differences = "with it at its poll " + std::to_string(j + 1) + ": " + d;
    }
    return differences;
  }
};

// Every start kind and special move, levels 1 to 7, on 2, 3 and 8 threads:
// the same end as on one thread, and every poll one of its polls.
TEST_F(ParallelSearch, EveryAnswerAsOnOneThread) {
  int searches = 0;
  int otherPolls = 0;  // searches that polled otherwise than on one thread
  for (const Case& c : kCases) {
    if (Quick() && !c.quick) continue;
    std::string where;
    ASSERT_TRUE(FindPosition(c, where)) << c.name << ": no such position in the games played";
    const plat::Screen screen = plat::TheScreen();
    for (int searchLevel = 1; searchLevel <= c.topLevel; ++searchLevel) {
      SCOPED_TRACE(where + ", level " + std::to_string(searchLevel));
      const Outcome one = Search(searchLevel, 1, screen);
      ASSERT_FALSE(one.interrupted);
      for (int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        if (!AsOneThread(one, searchLevel, threads, screen)) ++otherPolls;
        ++searches;
        if (HasFailure()) return;
      }
    }
  }
  // A helper's subtree taken leaves out the polls inside it: without any,
  // the helpers never took part and the test showed nothing.
  EXPECT_GT(otherPolls, 0) << "of " << searches << " searches on several threads";
}

// Threads of the test's own keep every core busy, as other programs do on a
// busy machine, so that the system puts helpers aside again and again: the
// answers are still the one thread's, and every search ends.
TEST_F(ParallelSearch, EveryAnswerAsOnOneThreadWhileEveryCoreIsBusy) {
  struct Busy {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    explicit Busy(int n) {
      for (int i = 0; i < n; ++i)
        threads.emplace_back([this] {
          while (!stop.load(std::memory_order_relaxed)) {
          }
        });
    }
    ~Busy() {
      stop.store(true);
      for (std::thread& t : threads) t.join();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };
  int searches = 0;
  for (const Case& c : kCases) {
    if (!c.quick) continue;
    std::string where;
    ASSERT_TRUE(FindPosition(c, where)) << c.name;
    const plat::Screen screen = plat::TheScreen();
    for (int searchLevel = 6; searchLevel <= (Quick() ? 6 : 7); ++searchLevel) {
      SCOPED_TRACE(where + ", level " + std::to_string(searchLevel));
      const Outcome one = Search(searchLevel, 1, screen);
      const Busy busy(AvailableCores());
      for (int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        AsOneThread(one, searchLevel, threads, screen);
        ++searches;
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(searches, 0);
}

// Esc, "!", a quit request, the diagnostics or a draw from the generator at
// a random poll (seeded) of the search on several threads: it stops, or goes
// on, exactly as the one-thread search does with the same at the poll it
// matched, and its polls after that one are the one-thread search's.
TEST_F(ParallelSearch, AKeyAtAnyPollActsAsAtThatPollOnOneThread) {
  // The diagnostics make the rest of a search slow: they come in smaller ones.
  const std::vector<Act> keys = {Act::kEsc, Act::kBang, Act::kQuit, Act::kDraw, Act::kEnd};
  const std::vector<Act> diagnostics = {Act::kDiagnostics};
  struct Stop {
    int caseIndex;
    int searchLevel;
    const std::vector<Act>& acts;
    int trials;  // random polls per act and thread count (one when quick)
    bool quick;
  };
  const Stop stops[] = {{0, 7, keys, 2, true},        {3, 6, keys, 2, false},
                        {7, 7, keys, 2, false},       {12, 7, keys, 2, false},
                        {0, 6, diagnostics, 3, true}, {10, 6, diagnostics, 3, false},
                        {1, 6, diagnostics, 3, false}};
  std::mt19937 rng(2112);
  int acted = 0;
  for (const Stop& st : stops) {
    if (Quick() && !st.quick) continue;
    const Case& c = kCases[st.caseIndex];
    std::string where;
    ASSERT_TRUE(FindPosition(c, where)) << c.name;
    const int searchLevel = st.searchLevel;
    RulesDisplayHooks hooks;
    hooks.showTryLine = HashTryLine;
    hooks.showLevelBoard = HashLevelBoard;
    hooks.waitForKey = NoWait;
    SetRulesDisplayHooks(hooks);
    const plat::Screen screen = plat::TheScreen();
    const Outcome full = Search(searchLevel, 1, screen);
    ASSERT_GT(full.polls.size(), 2u);
    for (int threads : kThreadCounts) {
      for (Act act : st.acts) {
        for (int trial = 0; trial < (Quick() ? 1 : st.trials); ++trial) {
          const int actAt = 1 + static_cast<int>(rng() % full.polls.size());
          SCOPED_TRACE(where + ", level " + std::to_string(searchLevel) + ", " + std::to_string(threads) +
                       " threads, " + ActName(act) + " at poll " + std::to_string(actAt));
          const Outcome many = Search(searchLevel, threads, screen, act, actAt);
          const std::size_t a = static_cast<std::size_t>(actAt);
          std::size_t first = 0;
          ASSERT_EQ(FindInOrder(many.polls, 0, a, full.polls, first), "");
          if (many.polls.size() < a) {
            // The search polled fewer times than that: it ran to its end.
            EXPECT_EQ(Differences(full, many), "");
          } else {
            ++acted;
            EXPECT_EQ(AsOnOneThread(searchLevel, screen, act, full, many, a, first), "");
          }
          if (HasFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(acted, 0);
}

// A confirmed quit (the program's end) read by the game's thread from inside
// a task it searches for a helper while it waits for another: the program
// ends there as the one-thread search ends at that poll, not only the task.
TEST_F(ParallelSearch, TheProgramsEndReadInsideATaskEndsTheSearchAsAtThatPollOnOneThread) {
  struct Where {
    int caseIndex;
    int searchLevel;
  };
  int ended = 0;
  for (const Where w : {Where{13, 7}, Where{12, 7}, Where{1, 7}}) {
    const Case& c = kCases[w.caseIndex];
    std::string where;
    ASSERT_TRUE(FindPosition(c, where)) << c.name;
    const plat::Screen screen = plat::TheScreen();
    const Outcome full = Search(w.searchLevel, 1, screen);
    for (int threads : {3, 8}) {
      SCOPED_TRACE(where + ", level " + std::to_string(w.searchLevel) + ", " + std::to_string(threads) +
                   " threads");
      const Outcome many = Search(w.searchLevel, threads, screen, Act::kEndInTask);
      std::size_t first = 0;
      const std::size_t a = many.polls.size();
      ASSERT_EQ(FindInOrder(many.polls, 0, a, full.polls, first), "");
      if (!many.ended) {
        // No poll came inside a task: the search ran to its end.
        EXPECT_EQ(Differences(full, many), "");
      } else {
        ++ended;
        EXPECT_EQ(AsOnOneThread(w.searchLevel, screen, Act::kEnd, full, many, a, first), "");
      }
      if (HasFailure()) return;
    }
    if (ended >= 2) break;
  }
  EXPECT_GT(ended, 0) << "no poll came inside a task";
}

// A consistency check that fails in subtrees a helper searches: a kind the
// table does not hold among the promotion kinds, the last one tried. Where
// White's pawn reaches the last row that way, the rules meet the piece and
// stop the program. The search on several threads ends as the one on one
// thread does: the rules' message and "STOP" shown by the game's thread
// where one thread shows them, with the same readouts, and nothing drawn by
// a helper.
TEST_F(ParallelSearch, AHelperThatFailsEndsTheSearchAsOneThreadsFailureDoes) {
  UseBoard(5);
  OfficerKinds[4] = 13;
  SetBoard({{1, 3, White(KING)},
            {1, 1, White(ROOK)},
            {3, 5, White(PAWN)},
            {5, 3, Black(KING)},
            {5, 1, Black(KNIGHT)},
            {4, 1, Black(PAWN)}},
           WHITE);
  InstallTraceHooks();
  const plat::Screen screen = plat::TheScreen();
  constexpr int kLevel = 6;
  const Outcome one = Search(kLevel, 1, screen);
  ASSERT_TRUE(one.stopped) << "the position does not fail on one thread";
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  std::string all;
  for (const std::string& l : one.screen) all += l;
  ASSERT_NE(all.find("STOP"), std::string::npos);
  std::uint64_t helperFailures = 0;
  for (int trial = 0; trial < 20 && (trial < 3 || helperFailures == 0); ++trial) {
    for (int threads : kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads, trial " + std::to_string(trial));
      AsOneThread(one, kLevel, threads, screen);
      helperFailures += LastThreadsReport().failed;
      if (HasFailure()) return;
    }
  }
  // Otherwise the game's thread met the failure first every time, and the
  // test showed nothing of the helpers.
  EXPECT_GT(helperFailures, 0u);
}

}  // namespace
