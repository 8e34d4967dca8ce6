// The master search: the shortest mates of a table of positions (both
// variants and sizes, frozen pieces, promotions, mates by leaving the other
// side no move) found at a fixed depth and played out; the same answer every
// time with one thread and a fixed depth; the game's draws (a position come
// again, the refused-draw countdown falling due); the limits and the keys
// that stop it.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ai/master.h"
#include "ai/master_board.h"
#include "ai_fixture.h"
#include "platform/keys.h"
#include "rules/setup.h"
#include "shell/outcome.h"
#include "support/new_game.h"

namespace {

struct MateCase {
  bool zorper;
  int rows;
  const char* officers;  // the promotion kinds by letter, slots 1..4
  const char* position;  // rows 1.., capitals White, a digit for empty squares
  int side;
  int moves;  // the side to move leaves the other without a move in this many moves, and no fewer
  const char* what;
};

// Each checked below against the game's own search as well.
const MateCase kMates[] = {
    {false, 5, "RBQN", "q4/1pK2/4k/4n/5", BLACK, 1, "promotion"},
    {false, 5, "RBQN", "5/k1p2/1R1B1/P4/1K3", WHITE, 2, "promotion"},
    {false, 5, "RBQN", "5/2k2/2B2/K3P/5", WHITE, 3, "promotion"},
    {false, 5, "RBQN", "4k/K2nB/2R1b/1P3/5", WHITE, 4, "promotion"},
    {false, 6, "RBQN", "5/pq3/5/1p3/K4/2k2", BLACK, 1, "promotion"},
    {false, 6, "RBQN", "3QN/1pK2/5/N4/5/k4", WHITE, 2, "checks"},
    {false, 6, "RBQN", "5/5/2pK1/1k3/5/2q2", BLACK, 3, "promotion"},
    {false, 6, "RBQN", "2n2/5/5/2K2/k3P/5", WHITE, 4, "promotion"},
    {true, 5, "RWED", "1D3/1K3/5/k4/W4", WHITE, 1, "frozen"},
    {true, 5, "RWEA", "K4/p4/1r1kA/3w1/5", BLACK, 2, "frozen, promotion"},
    {true, 5, "WDAN", "W4/2k2/5/1K2A/w4", WHITE, 3, "frozen, promotion"},
    {true, 5, "RDAW", "5/3W1/2Pwk/R2a1/3K1", BLACK, 4, "frozen, promotion"},
    {true, 6, "MQEW", "m2M1/P4/2k1K/1W2q/3w1/5", WHITE, 1, "frozen"},
    {true, 6, "WNAE", "2K2/1e1e1/2A1a/5/1P1Wk/5", WHITE, 2, "frozen, promotion"},
    {true, 6, "MDWE", "3kW/K4/a3m/1a3/P4/5", WHITE, 3, "frozen, promotion"},
    {true, 6, "MDEW", "2M2/5/1k1K1/5/4P/1mwD1", WHITE, 4, "frozen, promotion"},
    {false, 6, "RBQN", "k4/2Q2/5/K4/1q3/5", WHITE, 1, "no move, no check"},
    {true, 6, "AWDE", "5/1e3/k2W1/3W1/3eP/K4", WHITE, 2, "no move, no check, frozen"},
    {false, 5, "RBQN", "5/3k1/K4/5/2Q2", WHITE, 3, "no move, no check"},
    {false, 5, "RBQN", "4b/5/5/5/1k2K", BLACK, 4, "no move, no check"},
};

class MasterSearchTest : public AiTest {
 protected:
  void SetPosition(const MateCase& c) {
    UseBoard(c.rows);
    variantZorper = c.zorper;
    for (int slot = 1; slot <= 4; ++slot) OfficerKinds[slot] = KindByLetter(c.officers[slot - 1]);
    ChooseDefaultPromoSlot();
    std::vector<Placed> pieces;
    int row = 1, col = 1;
    for (const char* p = c.position; *p; ++p) {
      if (*p == '/') {
        ++row;
        col = 1;
      } else if (std::isdigit(static_cast<unsigned char>(*p))) {
        col += *p - '0';
      } else {
        const int kind = KindByLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
        pieces.push_back(
            {row, col, std::isupper(static_cast<unsigned char>(*p)) ? White(kind) : Black(kind)});
        ++col;
      }
    }
    SetBoard(pieces, c.side);
  }

  // The game's own search at a level: 32767 when the side to move wins within it.
  int ExactScore(int searchLevel) {
    level = searchLevel;
    searchInterrupted = false;
    LoadGamePosition(GameBoard);
    SearchBestMove();
    return bestScore[1];
  }

  // Draws score 0 here, as the game's rules give them, and no offer is foreseen.
  // On one thread unless told: the same answer every time.
  static master::Report SearchTo(int depth, int threads = 1) {
    master::Limits limits;
    limits.depth = depth;
    limits.threads = threads;
    limits.contempt = 0;
    limits.foreseeOffers = false;
    return master::Search(limits);
  }

  // Plays m as the game plays a move: the position recorded, the other side to move.
  static void Play(const MoveRecord& m) {
    LoadRootPosition(GameBoard);
    ApplyMove(1, sideToMove, m.FromRow, m.FromCol, m.ToRow, m.ToCol, m.PromoKind);
    TakeLevelOneAsGameMove();
  }

  // A middle game of ZORP on the small board.
  void MiddleGame() {
    SetBoard({{1, 1, White(ROOK)},
              {1, 2, White(BISHOP)},
              {1, 3, White(KING)},
              {1, 4, White(QUEEN)},
              {2, 5, White(KNIGHT)},
              {2, 1, White(PAWN)},
              {2, 2, White(PAWN)},
              {3, 3, White(PAWN)},
              {2, 4, White(PAWN)},
              {5, 1, Black(ROOK)},
              {5, 3, Black(KING)},
              {5, 4, Black(QUEEN)},
              {3, 4, Black(KNIGHT)},
              {4, 1, Black(PAWN)},
              {4, 2, Black(PAWN)},
              {4, 4, Black(PAWN)},
              {4, 5, Black(PAWN)},
              {5, 2, Black(BISHOP)}},
             WHITE);
  }

  static bool SideToMoveHasAMove() {
    LoadRootPosition(GameBoard);
    GenerateMoves(1);
    return MoveList[1].count > 0;
  }
};

// On one thread and with helpers, which search the same root over the
// same table at staggered depths.
TEST_F(MasterSearchTest, FindsTheShortestMateOfEachPositionAndPlaysItOut) {
  for (const int threads : {1, 4}) {
    for (const MateCase& c : kMates) {
      const std::string what =
          std::string(c.position) + " (" + c.what + ", " + std::to_string(threads) + " threads)";
      SetPosition(c);
      // The game's own search agrees on the distance.
      ASSERT_EQ(ExactScore(2 * c.moves - 1), 32767) << what;
      if (c.moves > 1) {
        ASSERT_LT(ExactScore(2 * c.moves - 3), 32767) << what;
      }

      const int depth = 2 * c.moves + 4;
      master::NewGame();
      const master::Report r = SearchTo(depth, threads);
      EXPECT_EQ(r.score, master::kMate - (2 * c.moves - 1)) << what;
      // Deep enough to see the mate to its end; no deeper is needed.
      EXPECT_GE(r.depth, 2 * c.moves - 1) << what;
      EXPECT_LE(r.depth, depth) << what;
      ASSERT_GE(r.pv.length, 1) << what;
      EXPECT_TRUE(GameListsMove(r.best)) << what;

      // Both sides played by the search: the winner mates in exactly that many moves.
      const int winner = c.side;
      int winnerMoves = 0;
      for (int ply = 0; ply < 4 * c.moves && SideToMoveHasAMove(); ++ply) {
        const master::Report move = SearchTo(depth, threads);
        ASSERT_TRUE(GameListsMove(move.best)) << what << " ply " << ply;
        winnerMoves += sideToMove == winner;
        const int mover = sideToMove;
        Play(move.best);
        sideToMove = mover;
        ASSERT_EQ(MaterialWinner(), 0) << what << " ply " << ply;
        sideToMove = 3 - mover;
      }
      EXPECT_FALSE(SideToMoveHasAMove()) << what;
      EXPECT_EQ(sideToMove, 3 - winner) << what;
      EXPECT_EQ(winnerMoves, c.moves) << what;
    }
  }
}

TEST_F(MasterSearchTest, OneThreadAndAFixedDepthGiveTheSameAnswerFromEmptyTables) {
  MiddleGame();
  master::NewGame();
  const master::Report first = SearchTo(12);
  // Other searches in between leave what they learnt in the tables.
  SearchTo(9);
  master::NewGame();
  const master::Report again = SearchTo(12);
  EXPECT_EQ(first.depth, 12);
  EXPECT_EQ(std::memcmp(&first.best, &again.best, sizeof first.best), 0);
  EXPECT_EQ(first.score, again.score);
  EXPECT_EQ(first.nodes, again.nodes);
  ASSERT_EQ(first.pv.length, again.pv.length);
  EXPECT_EQ(std::memcmp(first.pv.move, again.pv.move, sizeof(MoveRecord) * first.pv.length), 0);
}

TEST_F(MasterSearchTest, APositionComeAgainIsADrawForTheSideBehind) {
  // White, a queen down, can only go back to a position the game has seen.
  SetBoard({{1, 1, White(KING)}, {5, 5, Black(KING)}, {3, 3, Black(QUEEN)}, {2, 3, White(PAWN)}}, WHITE);
  master::NewGame();
  const master::Report lost = SearchTo(6);
  EXPECT_LT(lost.score, -500);

  // The board with the king on 1,2 was recorded before: 1,1->1,2 repeats it.
  BoardArray seen;
  std::memcpy(seen, GameBoard, sizeof seen);
  seen[1][1] = EMPTY;
  seen[1][2] = White(KING);
  HistorySlot = 1;
  std::memcpy(PositionHistory[1], seen, sizeof seen);
  HistorySlot = 2;
  std::memcpy(PositionHistory[2], GameBoard, sizeof seen);
  master::NewGame();
  const master::Report drawn = SearchTo(6);
  EXPECT_EQ(drawn.score, 0);
  EXPECT_EQ(drawn.best.FromRow, 1);
  EXPECT_EQ(drawn.best.FromCol, 1);
  EXPECT_EQ(drawn.best.ToRow, 1);
  EXPECT_EQ(drawn.best.ToCol, 2);

  // With contempt, the draw is worth that much less to the side to move.
  master::NewGame();
  master::Limits limits;
  limits.depth = 6;
  limits.contempt = 30;
  EXPECT_EQ(master::Search(limits).score, -30);
}

TEST_F(MasterSearchTest, TheRefusedDrawCountdownFallingDueIsADrawUnlessThePieceCountImproves) {
  // White, a rook up, refused a draw; it falls due after White's move this
  // round unless White takes a piece now (its count less Black's went up).
  struct Case {
    const char* what;
    bool pending;
    int dueIn;  // rounds from now
    bool capture;
    int expect;  // 0 a draw, 1 a win kept, 2 the capture played
  };
  const Case cases[] = {
      {"no countdown", false, 0, false, 1},          {"due now, nothing to take", true, 0, false, 0},
      {"due now, a pawn to take", true, 0, true, 2}, {"due next round, nothing to take", true, 1, false, 0},
      {"due in five rounds", true, 5, false, 1},
  };
  for (const Case& c : cases) {
    std::vector<Placed> pieces = {{1, 1, White(KING)}, {1, 5, White(ROOK)}, {5, 3, Black(KING)}};
    if (c.capture) pieces.push_back({3, 5, Black(PAWN)});
    SetBoard(pieces, WHITE);
    firstSide = WHITE;
    roundNumber = 7;
    drawPending = c.pending;
    drawSide = WHITE;
    drawRound = roundNumber + c.dueIn;
    drawMaterial[WHITE] = GameBoard[0][WHITE];
    drawMaterial[BLACK] = GameBoard[0][BLACK];
    master::NewGame();
    const master::Report r = SearchTo(5);
    if (c.expect == 0) {
      EXPECT_EQ(r.score, 0) << c.what;
    } else if (c.expect == 1) {
      EXPECT_GT(r.score, 300) << c.what;
    } else {
      EXPECT_GT(r.score, 300) << c.what;
      EXPECT_EQ(r.best.ToRow, 3) << c.what;
      EXPECT_EQ(r.best.ToCol, 5) << c.what;
    }
  }
}

TEST_F(MasterSearchTest, AnOfferIsForeseenOnlyWhenTheSideToMoveStandsWellAndNoneCountsDown) {
  struct Case {
    const char* what;
    std::vector<Placed> pieces;
    bool pending;
    bool foresee;
    bool expect;
  };
  const std::vector<Placed> rookUp = {{1, 1, White(KING)}, {2, 5, White(ROOK)}, {5, 3, Black(KING)}};
  const std::vector<Placed> even = {
      {1, 1, White(KING)}, {2, 5, White(ROOK)}, {5, 3, Black(KING)}, {4, 1, Black(ROOK)}};
  const Case cases[] = {
      {"a rook up", rookUp, false, true, true},
      {"even", even, false, true, false},
      {"a rook up, a countdown running", rookUp, true, true, false},
      {"a rook up, not foreseeing", rookUp, false, false, false},
  };
  for (const Case& c : cases) {
    SetBoard(c.pieces, WHITE);
    drawPending = c.pending;
    drawSide = BLACK;
    drawRound = roundNumber + 10;
    drawMaterial[WHITE] = GameBoard[0][WHITE];
    drawMaterial[BLACK] = GameBoard[0][BLACK];
    master::NewGame();
    master::Limits limits;
    limits.depth = 6;
    limits.foreseeOffers = c.foresee;
    EXPECT_EQ(master::Search(limits).offerForeseen, c.expect) << c.what;
  }
}

TEST_F(MasterSearchTest, StopsAtItsLimitsWithALegalMove) {
  StartPosition();
  master::NewGame();
  master::Limits nodes;
  nodes.nodes = 20000;
  nodes.threads = 1;
  const master::Report byNodes = master::Search(nodes);
  EXPECT_TRUE(GameListsMove(byNodes.best));
  EXPECT_GE(byNodes.nodes, 20000u);
  EXPECT_LT(byNodes.nodes, 20000u + 2048u);
  EXPECT_FALSE(byNodes.stopped);

  // With helpers too: they stop with the main search, their positions counted.
  for (const int threads : {1, 4}) {
    master::Limits time;
    time.seconds = 0.05;
    time.threads = threads;
    const master::Report byTime = master::Search(time);
    EXPECT_TRUE(GameListsMove(byTime.best)) << threads;
    EXPECT_GE(byTime.seconds, 0.05) << threads;
    EXPECT_GE(byTime.depth, 1) << threads;
    nodes.threads = threads;
    EXPECT_GE(master::Search(nodes).nodes, 20000u) << threads;
  }
}

// Helpers over a few hundred moves of every kind of game: each move is one
// the game lists, whatever the helpers stored in the table meanwhile.
TEST_F(MasterSearchTest, WithHelpersPlaysOnlyListedMoves) {
  const GameOptions starts[] = {{false, 5, false, false, false},
                                {false, 6, false, false, false},
                                {true, 5, false, false, false},
                                {true, 6, false, false, true}};
  for (const GameOptions& start : starts) {
    ResetShellState();
    StartNewGame(start, 41);
    sideToMove = firstSide = WHITE;
    roundNumber = moveNumber = 1;
    master::NewGame();
    for (int ply = 0; ply < 60 && SideToMoveHasAMove() && MaterialWinner() == 0; ++ply) {
      master::Limits limits;
      limits.nodes = 3000;
      limits.threads = 4;
      const master::Report r = master::Search(limits);
      ASSERT_TRUE(GameListsMove(r.best))
          << (start.zorper ? "ZORPER " : "ZORP ") << start.rows << " rows, ply " << ply;
      EXPECT_GE(r.depth, 1);
      Play(r.best);
    }
  }
}

TEST_F(MasterSearchTest, OnAClockNoNewDepthIsBegunPastTheMovesTime) {
  StartPosition();
  master::NewGame();
  master::Limits limits;
  limits.softSeconds = 1e-9;  // over as soon as the first depth is done
  const master::Report r = master::Search(limits);
  EXPECT_EQ(r.depth, 1);
  EXPECT_TRUE(GameListsMove(r.best));

  // The time meant for a move lies within the clock; more of it goes with
  // fewer moves to go, and no less with an increment.
  struct Clock {
    double left, increment;
    int movesToGo;
  };
  const Clock clocks[] = {{60, 0, 0}, {10, 1, 0}, {1, 0, 0}, {30, 0, 5}, {0.2, 0, 1}, {300, 5, 40}};
  for (const Clock& c : clocks) {
    const master::Limits l = master::ClockLimits(c.left, c.increment, c.movesToGo);
    EXPECT_GT(l.softSeconds, 0) << c.left;
    EXPECT_LE(l.softSeconds, l.seconds) << c.left;
    EXPECT_LT(l.seconds, c.left) << c.left;
    EXPECT_EQ(l.depth, 0);
    EXPECT_LT(master::ClockLimits(c.left, c.increment, 60).softSeconds,
              master::ClockLimits(c.left, c.increment, 2).softSeconds)
        << c.left;
    EXPECT_LE(l.softSeconds, master::ClockLimits(c.left, c.increment + 1, c.movesToGo).softSeconds) << c.left;
  }
}

TEST_F(MasterSearchTest, OffersADrawWhenLostOrWhenNoBetterOnARepeatOrAfterQuietPliesAndAcceptsWhenNoBetter) {
  StartPosition();
  constexpr int kQuiet = master::kQuietPliesForOffer;
  struct Case {
    int score;
    bool repeated;
    int quietPlies;
    bool pending;
    bool offers;
  };
  const Case cases[] = {
      {master::kOfferWhenLosing, false, 0, false, true},
      {master::kOfferWhenLosing + 1, false, kQuiet - 1, false, false},
      {-master::kMate + 3, false, 0, false, true},
      {0, true, 0, false, true},
      {1, true, kQuiet, false, false},
      {0, false, kQuiet, false, true},
      {-300, false, kQuiet - 1, false, false},
      {-300, true, kQuiet, true, false},
      {-master::kMate + 3, false, 0, true, false},
  };
  for (const Case& c : cases) {
    // The newest recorded position is the game's; with `repeated` it came before.
    HistorySlot = 2;
    std::memcpy(PositionHistory[2], GameBoard, sizeof GameBoard);
    std::memset(PositionHistory[1], 0, sizeof PositionHistory[1]);
    if (c.repeated) std::memcpy(PositionHistory[1], GameBoard, sizeof GameBoard);
    drawPending = c.pending;
    EXPECT_EQ(master::OffersDraw(c.score, c.quietPlies), c.offers)
        << c.score << (c.repeated ? " repeated " : " ") << c.quietPlies << (c.pending ? " pending" : "");
  }
  drawPending = false;
  EXPECT_TRUE(master::AcceptsDraw(0));
  EXPECT_TRUE(master::AcceptsDraw(-5));
  EXPECT_FALSE(master::AcceptsDraw(1));
}

// The game's keys during the search, read as the game's own search reads them.
TEST_F(MasterSearchTest, GameKeysStopTheSearchAsTheGamesOwnSearchDoes) {
  struct Case {
    int key;
    bool quit;
    int reason;
    bool over;
  };
  const Case cases[] = {{key::kEsc, false, 1, false}, {'!', false, 2, true}, {0, true, 3, false}};
  for (const Case& c : cases) {
    StartPosition();
    searchInterrupted = false;
    gameOver = false;
    quitRequested = c.quit;
    if (c.key != 0) plat::PushKey(c.key);
    master::Hooks hooks;
    hooks.poll = master::PollGameKeys;
    master::Limits limits;
    limits.depth = master::kMaxDepth;
    master::NewGame();
    const master::Report r = master::Search(limits, hooks);
    EXPECT_TRUE(r.stopped) << c.reason;
    EXPECT_TRUE(searchInterrupted) << c.reason;
    EXPECT_EQ(interruptReason, c.reason);
    EXPECT_EQ(gameOver, c.over) << c.reason;
    if (c.over) {
      EXPECT_EQ(winner, 0);
    }
    EXPECT_TRUE(GameListsMove(r.best)) << c.reason;
    EXPECT_LT(r.depth, master::kMaxDepth) << c.reason;
    quitRequested = false;
  }
}

TEST_F(MasterSearchTest, ASideWithoutAMoveHasNone) {
  // White's king held by Black's king, its pawn blocked: no move, and no check.
  SetBoard({{1, 1, White(KING)}, {2, 1, White(PAWN)}, {3, 1, Black(PAWN)}, {2, 3, Black(KING)}}, WHITE);
  ASSERT_FALSE(SideToMoveHasAMove());
  const master::Report r = SearchTo(4);
  EXPECT_EQ(r.best.MoveStatus, 0);
  EXPECT_EQ(r.pv.length, 0);
}

}  // namespace
