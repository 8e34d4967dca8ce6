// The master search. A worker (one per thread) deepens iteratively over the
// same position; a node is the usual principal-variation alpha-beta with the
// shared table, then the pruning and reductions of the field, each one
// held back where it would misjudge this game: where having no move loses,
// a null move is tried only when the side to move has a move and pieces
// besides its pawns, and a node pruned on its static value must have a move
// too. The quiescence search plays captures and promotions (every move when
// in check), and a side with no move there loses as well.
//
// With more threads, helpers (the program's workers) search the same root
// over the same table, each with its own stacks, histories and counters,
// and each skipping some depths of its own so that they spread over more
// than one depth at a time; what they store speeds the main worker up,
// which alone reports, polls and decides when to stop.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "ai/helpers.h"
#include "ai/master.h"
#include "ai/master_board.h"
#include "ai/master_eval.h"
#include "ai/master_table.h"
#include "ai/repetition.h"
#include "ai/search.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "rules/board.h"
#include "state/state.h"

namespace master {

namespace {

constexpr int kInfinite = kMate + 1;
constexpr int kPollNodes = 1024;
constexpr int kSingularDepth = 8;
// The other side, a computer, offers a draw once it sees itself lost by
// about this much (-500 of the game's own units) or more.
constexpr int kOfferForeseenAt = 350;
constexpr int kForeseeDepth = 8;
constexpr int kCountdownRounds = 10;

Table g_table;
int g_tableMegabytes = kDefaultTableMegabytes;

bool IsMate(int score) { return score > kMateBound || score < -kMateBound; }

// Mate scores are stored as distances from the position, not from the root.
int ToTable(int score, int ply) {
  if (score > kMateBound) return score + ply;
  if (score < -kMateBound) return score - ply;
  return score;
}
int FromTable(int score, int ply) {
  if (score > kMateBound) return score - ply;
  if (score < -kMateBound) return score + ply;
  return score;
}

// The game around the search: positions recorded before the one searched,
// and the refused-draw countdown.
struct GameContext {
  std::uint64_t history[kHistorySlots];  // board keys of the positions before the root
  int historyCount = 0;
  bool countdown = false;
  int drawSide = 0;
  int drawRound = 0;
  int heldDifference = 0;  // the refusing side's piece count less the offering side's at the refusal
  // No countdown runs, but the side to move stands so well that the other
  // will offer a draw at its turn, as the computers do when they see
  // themselves lost: refused, it counts down from there.
  bool foreseen = false;
  int rootRound = 0;
  int rootSide = 0;
  int firstSide = 0;

  // The round of the turn `turn` plies after the root's (the root's is 0).
  int RoundOf(int turn) const {
    const int firstSideTurns = rootSide == firstSide ? turn / 2 : (turn + 1) / 2;
    return rootRound + firstSideTurns;
  }
};

struct Shared {
  Limits limits;
  Hooks hooks;
  GameContext game;
  double start = 0;
  std::atomic<bool> stop{false};
  bool stoppedByHook = false;
  int rootMoves = 0;
  Report report;                              // the main worker's best so far
  std::atomic<std::uint64_t> helperNodes{0};  // the helpers' positions, as they last told them
};

struct Frame {
  Board b;
  Move move = kNoMove;  // the move played from here
  int pieceTo = -1;     // that move's piece and target, for the continuation history (-1: none)
  Move killer[2] = {kNoMove, kNoMove};
  int staticEval = 0;
  bool inCheck = false;
  bool countdown = false;   // the refused-draw countdown still runs on this line
  int held = 0;             // its refusing side's piece count less the other's when it began
  bool nullMoved = false;   // reached by a null move
  Move excluded = kNoMove;  // searched without this move, to see whether it alone holds
};

bool SeeAtLeast(const Board& b, Move m, int threshold);

int LmrTable[kMaxDepth + 1][64];

void InitReductions() {
  for (int d = 1; d <= kMaxDepth; ++d)
    for (int m = 1; m < 64; ++m) LmrTable[d][m] = static_cast<int>(0.75 + std::log(d) * std::log(m) / 2.25);
}

// Helper `id`'s depths in a cycle: it skips the depths where (depth +
// phase) / size is odd, so that helpers spread over neighbouring depths.
constexpr int kSkipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr int kSkipCycle = sizeof kSkipSize / sizeof kSkipSize[0];

bool HelperSkips(int id, int depth) {
  const int i = (id - 1) % kSkipCycle;
  return ((depth + kSkipPhase[i]) / kSkipSize[i]) % 2 != 0;
}

class Worker {
 public:
  // Worker 0 is the main one; 1 and up are helpers.
  Worker(Shared& shared, int id) : sh_(shared), id_(id) {}
  void Think(const Board& root);
  const Report& Result() const { return sh_.report; }
  // A helper's positions not yet added to the shared count.
  void PublishNodes() {
    sh_.helperNodes.fetch_add(nodes_ - published_, std::memory_order_relaxed);
    published_ = nodes_;
  }
  // The positions of the whole search: this worker's and the helpers'.
  std::uint64_t AllNodes() const { return nodes_ + sh_.helperNodes.load(std::memory_order_relaxed); }

 private:
  int Search(int alpha, int beta, int depth, int ply, bool cutNode);
  int Quiesce(int alpha, int beta, int ply);
  bool Draw(int ply);
  // A draw, worth a little less than nothing to the side the search is for.
  int DrawScore(int ply) const { return ply % 2 == 0 ? -sh_.limits.contempt : sh_.limits.contempt; }
  void CheckStop();
  void UpdatePv(int ply, Move m);
  void UpdateQuietStats(int ply, Move best, const Move* quiets, int quietCount, int depth);
  int ScoreMove(const Board& b, Move m, Move ttMove, int ply, Move counter) const;
  void RootReport(int depth, int score, bool partial);

  Shared& sh_;
  const int id_;
  std::uint64_t published_ = 0;
  Frame stack_[kMaxDepth + 4];
  Move pv_[kMaxDepth + 2][kMaxDepth + 2] = {};
  int pvLength_[kMaxDepth + 2] = {};
  // The piece-and-target of a move, as the continuation history counts it.
  static int PieceTo(const Board& b, Move m) {
    return (b.code[From(m)] + kKindCount) * bits::kSquares + To(m);
  }
  int QuietHistory(int ply, const Board& b, Move m) const;

  static constexpr int kPieceTos = (2 * kKindCount + 1) * bits::kSquares;
  int history_[3][bits::kSquares][bits::kSquares] = {};
  Move counter_[2 * kKindCount + 1][bits::kSquares] = {};
  // How well a quiet move did after the move one and two plies before it.
  std::int16_t continuation_[kPieceTos][kPieceTos] = {};
  std::uint64_t nodes_ = 0;
  std::uint64_t nextPoll_ = kPollNodes;
  int selDepth_ = 0;
  int rootDepth_ = 0;
  Move rootBest_ = kNoMove;
  int rootBestScore_ = 0;
};

void Worker::CheckStop() {
  if (nodes_ < nextPoll_) return;
  nextPoll_ = nodes_ + kPollNodes;
  if (id_ != 0) {
    PublishNodes();
    return;
  }
  const Limits& l = sh_.limits;
  const double now = plat::RealSeconds();
  const std::uint64_t nodes = AllNodes();
  // The limits hold once a first depth is complete, so that there is a move.
  if (sh_.report.depth >= 1) {
    if (l.nodes > 0 && nodes >= l.nodes) sh_.stop = true;
    if (l.seconds > 0 && now - sh_.start >= l.seconds) sh_.stop = true;
  }
  if (sh_.hooks.poll != nullptr && rootBest_ != kNoMove) {
    Report sofar = sh_.report;
    sofar.best = ToRecord(rootBest_);
    sofar.nodes = nodes;
    sofar.seconds = now - sh_.start;
    sofar.pv.length = 0;
    if (sh_.hooks.poll(sh_.hooks.user, sofar)) {
      sh_.stoppedByHook = true;
      sh_.stop = true;
    }
  }
}

// A position that came before (on this line, or in the game before the
// search), or the refused-draw countdown falling due after the last move.
bool Worker::Draw(int ply) {
  Frame& f = stack_[ply];
  const Board& b = f.b;
  const GameContext& g = sh_.game;
  // The refusing side's piece count less the other's; no side refused when
  // neither a countdown runs nor one is foreseen.
  const bool refused = g.drawSide == WHITE || g.drawSide == BLACK;
  const int now = refused ? b.count[g.drawSide] - b.count[3 - g.drawSide] : 0;
  // A null move is no turn of the game: the countdown is not followed below
  // one. One foreseen begins with the other side's offer before its move.
  f.countdown = !f.nullMoved && stack_[ply - 1].countdown;
  f.held = stack_[ply - 1].held;
  if (ply == 1 && g.foreseen) {
    f.countdown = true;
    f.held = now;
  }
  if (f.countdown) {
    if (now > f.held) {
      f.countdown = false;
    } else if (b.Them() == g.drawSide && g.drawRound <= g.RoundOf(ply - 1)) {
      return true;
    }
  }
  const int back = std::min<int>(b.reversible, ply);
  for (int i = 4; i <= back; ++i)
    if (stack_[ply - i].b.boardKey == b.boardKey) return true;
  if (b.reversible >= ply) {
    for (int i = 0; i < sh_.game.historyCount; ++i)
      if (sh_.game.history[i] == b.boardKey) return true;
  }
  return false;
}

// Captures by the value taken and the cheapness of the taker, promotions by
// the kind made, then the killers and the move that answered the last one,
// then the rest by their history.
int Worker::ScoreMove(const Board& b, Move m, Move ttMove, int ply, Move counter) const {
  if (m == ttMove) return 1 << 28;
  const int taken = CapturedBy(b, m);
  const int promo = PromoOf(m);
  const int mover = KindOf(b.code[From(m)]);
  if (taken != 0 || promo != 0) {
    const int gain =
        (taken != 0 ? ExchangeValue(KindOf(taken)) : 0) + (promo != 0 ? ExchangeValue(promo) : 0);
    const int order = gain * 16 - ExchangeValue(mover) / 16;
    if (promo == 0 && ExchangeValue(KindOf(taken)) < ExchangeValue(mover) && !SeeAtLeast(b, m, 0))
      return -(1 << 20) + order;
    return (1 << 24) + order;
  }
  const Frame& f = stack_[ply];
  if (m == f.killer[0]) return (1 << 23) + 2;
  if (m == f.killer[1]) return (1 << 23) + 1;
  if (m == counter) return 1 << 23;
  return QuietHistory(ply, b, m);
}

int Worker::QuietHistory(int ply, const Board& b, Move m) const {
  int h = history_[b.stm][From(m)][To(m)];
  const int pt = PieceTo(b, m);
  for (int back = 1; back <= 2 && back <= ply; ++back) {
    const int before = stack_[ply - back].pieceTo;
    if (before >= 0) h += continuation_[before][pt];
  }
  return h;
}

// m, then the line below it, is the line from ply on.
void Worker::UpdatePv(int ply, Move m) {
  pv_[ply][ply] = m;
  const int below = std::max(pvLength_[ply + 1], ply + 1);
  for (int j = ply + 1; j < below; ++j) pv_[ply][j] = pv_[ply + 1][j];
  pvLength_[ply] = below;
}

void Worker::UpdateQuietStats(int ply, Move best, const Move* quiets, int quietCount, int depth) {
  Frame& f = stack_[ply];
  const Board& b = f.b;
  if (f.killer[0] != best) {
    f.killer[1] = f.killer[0];
    f.killer[0] = best;
  }
  const int bonus = std::min(depth * depth * 8, 1600);
  auto gravity = [](auto& h, int delta) {
    h = static_cast<std::remove_reference_t<decltype(h)>>(h + delta - h * std::abs(delta) / 16384);
  };
  auto adjust = [&](Move m, int delta) {
    gravity(history_[b.stm][From(m)][To(m)], delta);
    const int pt = PieceTo(b, m);
    for (int back = 1; back <= 2 && back <= ply; ++back) {
      const int before = stack_[ply - back].pieceTo;
      if (before >= 0) gravity(continuation_[before][pt], delta);
    }
  };
  adjust(best, bonus);
  for (int i = 0; i < quietCount; ++i)
    if (quiets[i] != best) adjust(quiets[i], -bonus);
  if (ply > 0) {
    const Frame& prev = stack_[ply - 1];
    if (prev.move != kNoMove) counter_[b.code[To(prev.move)] + kKindCount][To(prev.move)] = best;
  }
}

// Picks the best-scored move left, moving it to position i.
Move PickNext(Move* moves, int* scores, int n, int i) {
  int best = i;
  for (int j = i + 1; j < n; ++j)
    if (scores[j] > scores[best]) best = j;
  std::swap(moves[i], moves[best]);
  std::swap(scores[i], scores[best]);
  return moves[i];
}

// Whether the exchange that m starts on its target wins at least
// `threshold`, each side taking back with its cheapest piece. Freezing is
// taken as it stands before the move.
bool SeeAtLeast(const Board& b, Move m, int threshold) {
  const int from = From(m), to = To(m);
  const int taken = CapturedBy(b, m);
  if (PromoOf(m) != 0 || (taken != 0 && b.code[to] == EMPTY)) return 0 >= threshold;
  if (KindOf(b.code[from]) == KING && b.code[to] != EMPTY && bits::SideOf(b.code[to]) == b.stm)
    return 0 >= threshold;  // castling
  int swap = (taken != 0 ? ExchangeValue(KindOf(taken)) : 0) - threshold;
  if (swap < 0) return false;
  swap = ExchangeValue(KindOf(b.code[from])) - swap;
  if (swap <= 0) return true;
  Bits occ = (b.occ ^ bits::Bit(from)) | bits::Bit(to);
  Bits frozen[3] = {0, 0, 0};
  for (int s = 1; s <= 2; ++s)
    if (bits::AnyFreezer(b, 3 - s)) frozen[s] = bits::Frozen(b, s);
  int stm = b.stm;
  bool result = true;
  Bits used = bits::Bit(from);
  for (;;) {
    stm = 3 - stm;
    const Bits attackers = bits::Reaching<bits::AttackRole>(b, stm, to, occ) & occ & ~used & ~frozen[stm];
    if (!attackers) break;
    // The cheapest attacker.
    int bestSq = -1, bestValue = 1 << 30;
    for (Bits a = attackers; a; a &= a - 1) {
      const int sq = bits::First(a);
      const int v = ExchangeValue(KindOf(b.code[sq]));
      if (v < bestValue) {
        bestValue = v;
        bestSq = sq;
      }
    }
    result = !result;
    swap = bestValue - swap;
    if (swap < static_cast<int>(result)) {
      // A king may not take where the other side still attacks.
      break;
    }
    if (KindOf(b.code[bestSq]) == KING) {
      const Bits others =
          bits::Reaching<bits::AttackRole>(b, 3 - stm, to, occ) & occ & ~used & ~frozen[3 - stm];
      if (others) result = !result;
      break;
    }
    used |= bits::Bit(bestSq);
    occ &= ~bits::Bit(bestSq);
  }
  return result;
}

int Worker::Quiesce(int alpha, int beta, int ply) {
  ++nodes_;
  CheckStop();
  Frame& f = stack_[ply];
  const Board& b = f.b;
  pvLength_[ply] = ply;
  if (ply > selDepth_) selDepth_ = ply;
  if (b.king[b.stm] < 0 || b.count[b.stm] == 0) return -(kMate - ply);
  if (Draw(ply)) return DrawScore(ply);
  if (ply >= kMaxDepth) return Evaluate(b);

  const std::uint64_t key = b.Key();
  TableHit hit;
  const bool found = g_table.Probe(key, hit);
  const bool pvNode = beta - alpha > 1;
  if (found && !pvNode) {
    const int s = FromTable(hit.score, ply);
    if ((hit.bound == kExact) || (hit.bound == kLower && s >= beta) || (hit.bound == kUpper && s <= alpha))
      return s;
  }
  const bool inCheck = InCheck(b);
  f.inCheck = inCheck;
  int best = -kInfinite;
  int standPat = 0;
  if (!inCheck) {
    if (!HasLegalMove(b, false)) return -(kMate - ply);
    standPat = found ? hit.eval : Evaluate(b);
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    best = standPat;
  }

  Move moves[kMaxMoves];
  int scores[kMaxMoves];
  const int n = Generate(b, inCheck, inCheck ? Gen::kAll : Gen::kNoisy, moves);
  int bestPromo = 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (ExchangeValue(OfficerKinds[slot]) > ExchangeValue(bestPromo)) bestPromo = OfficerKinds[slot];
  for (int i = 0; i < n; ++i) scores[i] = ScoreMove(b, moves[i], found ? hit.move : kNoMove, ply, kNoMove);
  int legal = 0;
  Move bestMove = kNoMove;
  const int oldAlpha = alpha;
  for (int i = 0; i < n; ++i) {
    const Move m = PickNext(moves, scores, n, i);
    if (!inCheck) {
      if (PromoOf(m) != 0 && PromoOf(m) != bestPromo) continue;
      const int taken = CapturedBy(b, m);
      if (PromoOf(m) == 0 && standPat + ExchangeValue(KindOf(taken)) + 200 < alpha) continue;
      if (!SeeAtLeast(b, m, 0)) continue;
    }
    Frame& child = stack_[ply + 1];
    Make(b, m, child.b);
    g_table.Prefetch(child.b.Key());
    if (!Legal(b, m, child.b, inCheck)) continue;
    ++legal;
    f.move = m;
    f.pieceTo = PieceTo(b, m);
    child.nullMoved = false;
    const int score = -Quiesce(-beta, -alpha, ply + 1);
    if (sh_.stop) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        bestMove = m;
        UpdatePv(ply, m);
        if (score >= beta) break;
      }
    }
  }
  if (inCheck && legal == 0) return -(kMate - ply);
  const Bound bound = best >= beta ? kLower : (alpha > oldAlpha ? kExact : kUpper);
  g_table.Store(key, bestMove, ToTable(best, ply), inCheck ? 0 : standPat, 0, bound);
  return best;
}

int Worker::Search(int alpha, int beta, int depth, int ply, bool cutNode) {
  const bool pvNode = beta - alpha > 1;
  const bool root = ply == 0;
  if (depth <= 0) return Quiesce(alpha, beta, ply);
  ++nodes_;
  CheckStop();
  if (sh_.stop && !root) return 0;
  Frame& f = stack_[ply];
  const Board& b = f.b;
  pvLength_[ply] = ply;
  if (ply > selDepth_) selDepth_ = ply;

  if (!root) {
    if (b.king[b.stm] < 0 || b.count[b.stm] == 0) return -(kMate - ply);
    if (Draw(ply)) return DrawScore(ply);
    if (ply >= kMaxDepth) return Evaluate(b);
    alpha = std::max(alpha, -(kMate - ply));
    beta = std::min(beta, kMate - ply - 1);
    if (alpha >= beta) return alpha;
  }

  const std::uint64_t key = b.Key();
  TableHit hit;
  const bool found = g_table.Probe(key, hit);
  const Move ttMove = root ? rootBest_ : (found ? hit.move : kNoMove);
  const int ttScore = found ? FromTable(hit.score, ply) : 0;
  const Move excluded = f.excluded;
  if (found && !pvNode && excluded == kNoMove && hit.depth >= depth &&
      ((hit.bound == kExact) || (hit.bound == kLower && ttScore >= beta) ||
       (hit.bound == kUpper && ttScore <= alpha)))
    return ttScore;

  const bool inCheck = InCheck(b);
  f.inCheck = inCheck;
  int eval = 0;
  if (!inCheck) {
    eval = found ? hit.eval : Evaluate(b);
    f.staticEval = eval;
    if (found && ((hit.bound == kLower && ttScore > eval) || (hit.bound == kUpper && ttScore < eval)))
      eval = ttScore;
  } else {
    f.staticEval = -kInfinite;
  }
  const bool improving = !inCheck && ply >= 2 && f.staticEval > stack_[ply - 2].staticEval;
  stack_[ply + 1].killer[0] = stack_[ply + 1].killer[1] = kNoMove;
  // No move known here at some depth: the node is likely new, and cheaper a ply less deep.
  if (!root && depth >= 4 && ttMove == kNoMove && excluded == kNoMove) --depth;

  if (!pvNode && !inCheck && !IsMate(beta) && excluded == kNoMove) {
    // The static value is far enough above beta: so is the node, if the
    // side to move has a move at all.
    if (depth <= 6 && eval - 80 * (depth - improving) >= beta && HasLegalMove(b, false)) return eval;
    // A null move, where the side to move has officers and a move to make.
    const Bits officers =
        b.side[b.stm] & ~b.kind[b.stm][PAWN] & ~b.kind[b.stm][KING] & ~b.kind[b.stm][ARCHER];
    if (depth >= 3 && eval >= beta && !f.nullMoved && officers && HasLegalMove(b, false)) {
      const int r = 3 + depth / 4 + std::min((eval - beta) / 200, 3);
      Frame& child = stack_[ply + 1];
      child.b = b;
      child.b.stm = static_cast<std::int8_t>(b.Them());
      child.b.ep = 0;
      child.b.reversible = 0;
      child.nullMoved = true;
      child.countdown = false;
      f.move = kNoMove;
      f.pieceTo = -1;
      const int score = -Search(-beta, -beta + 1, depth - r - 1, ply + 1, !cutNode);
      if (sh_.stop) return 0;
      if (score >= beta && !IsMate(score)) {
        if (depth < 10) return score;
        // Zugzwang decides games here: deep cut-offs are verified.
        const int v = Search(beta - 1, beta, depth - r - 1, ply, false);
        if (v >= beta) return score;
      }
    }
  }

  Move moves[kMaxMoves];
  int scores[kMaxMoves];
  int n = 0;
  Move counter = kNoMove;
  if (ply > 0 && stack_[ply - 1].move != kNoMove) {
    const Move pm = stack_[ply - 1].move;
    counter = counter_[b.code[To(pm)] + kKindCount][To(pm)];
  }
  // The table's move first, before the others are listed: it often cuts off alone.
  const bool ttFirst = ttMove != kNoMove && IsPseudoLegal(b, inCheck, ttMove);
  int stage = ttFirst ? 0 : 1;  // 0: the table's move, 1: list the rest, 2: from the list
  int next = 0;

  Move quiets[kMaxMoves];
  int quietCount = 0;
  int legal = 0;
  int best = -kInfinite;
  Move bestMove = kNoMove;
  const int oldAlpha = alpha;
  for (;;) {
    Move m;
    if (stage == 0) {
      m = ttMove;
      stage = 1;
    } else {
      if (stage == 1) {
        n = Generate(b, inCheck, Gen::kAll, moves);
        for (int i = 0; i < n; ++i) scores[i] = ScoreMove(b, moves[i], ttMove, ply, counter);
        stage = 2;
      }
      if (next >= n) break;
      m = PickNext(moves, scores, n, next++);
      if (ttFirst && m == ttMove) continue;
    }
    if (m == excluded) continue;
    const bool capture = CapturedBy(b, m) != 0;
    const bool quiet = !capture && PromoOf(m) == 0;
    Frame& child = stack_[ply + 1];
    Make(b, m, child.b);
    g_table.Prefetch(child.b.Key());
    if (!Legal(b, m, child.b, inCheck)) continue;
    ++legal;
    const bool givesCheck = InCheck(child.b);

    // Moves unlikely to matter, at shallow depths, once a move has saved the
    // node; but a move that leaves the other side no move wins, check or not.
    if (!root && best > -kMateBound && !givesCheck) {
      bool prune = false;
      if (quiet && !inCheck) {
        const int lmpLimit = (3 + depth * depth) / (2 - improving);
        prune = depth <= 6 && (legal > lmpLimit || eval + 100 + 90 * depth <= alpha);
        prune = prune || (depth <= 4 && !SeeAtLeast(b, m, -30 * depth * depth));
      } else if (capture) {
        prune = depth <= 5 && !SeeAtLeast(b, m, -100 * depth);
      }
      if (prune && HasLegalMove(child.b, false)) continue;
    }

    f.move = m;
    f.pieceTo = PieceTo(b, m);
    child.nullMoved = false;
    int extension = givesCheck && ply < 2 * rootDepth_ ? 1 : 0;
    // The table's move, when every other falls well short of its value,
    // is searched a ply deeper.
    if (!root && m == ttMove && excluded == kNoMove && depth >= kSingularDepth && hit.depth >= depth - 3 &&
        (hit.bound & kLower) && !IsMate(ttScore) && ply < 2 * rootDepth_) {
      const int singularBeta = ttScore - 2 * depth;
      f.excluded = m;
      const int v = Search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
      f.excluded = kNoMove;
      if (sh_.stop) return 0;
      if (v < singularBeta) {
        extension = 1;
      } else if (singularBeta >= beta) {
        return singularBeta;  // more than one move holds beta
      }
      // The search of the others used this frame's move and the child's frame.
      Make(b, m, child.b);
      f.move = m;
      f.pieceTo = PieceTo(b, m);
      child.nullMoved = false;
    }
    const int newDepth = depth - 1 + extension;
    int score;
    if (legal > 1 + (pvNode ? 1 : 0) && depth >= 3 && (quiet || !SeeAtLeast(b, m, 0))) {
      int r = LmrTable[std::min(depth, kMaxDepth)][std::min(legal, 63)];
      if (!pvNode) ++r;
      if (cutNode) ++r;
      if (!improving) ++r;
      if (inCheck || givesCheck) --r;
      if (m == f.killer[0] || m == f.killer[1] || m == counter) --r;
      if (quiet) r -= std::clamp(QuietHistory(ply, b, m) / 6000, -2, 2);
      r = std::clamp(r - 1, 0, newDepth - 1);
      score = -Search(-alpha - 1, -alpha, newDepth - r, ply + 1, true);
      if (score > alpha && r > 0) score = -Search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
    } else if (!pvNode || legal > 1) {
      score = -Search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
    } else {
      score = alpha + 1;  // the first move of a principal node goes straight to the full window
    }
    if (pvNode && (legal == 1 || (score > alpha && score < beta)))
      score = -Search(-beta, -alpha, newDepth, ply + 1, false);
    if (sh_.stop) {
      if (root && rootBest_ != kNoMove) break;
      if (!root) return 0;
    }

    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = m;
        alpha = score;
        UpdatePv(ply, m);
        if (root) {
          rootBest_ = m;
          rootBestScore_ = score;
          if (id_ == 0) RootReport(rootDepth_, score, true);
        }
        if (score >= beta) {
          if (quiet) UpdateQuietStats(ply, m, quiets, quietCount, depth);
          break;
        }
      }
    }
    if (quiet && quietCount < kMaxMoves) quiets[quietCount++] = m;
  }
  if (sh_.stop && !root) return 0;
  if (legal == 0) return -(kMate - ply);  // no move loses, in check or not
  if (root && sh_.stop) return best;
  const Bound bound = best >= beta ? kLower : (alpha > oldAlpha ? kExact : kUpper);
  if (excluded == kNoMove)
    g_table.Store(key, bestMove, ToTable(best, ply), inCheck ? 0 : f.staticEval, depth, bound);
  return best;
}

void Worker::RootReport(int depth, int score, bool partial) {
  Report& r = sh_.report;
  r.best = ToRecord(rootBest_);
  r.score = score;
  r.depth = partial ? std::max(depth - 1, r.depth) : depth;
  r.selDepth = selDepth_;
  r.nodes = AllNodes();
  r.seconds = plat::RealSeconds() - sh_.start;
  r.pv.length = std::min(pvLength_[0], kMaxDepth);
  for (int i = 0; i < r.pv.length; ++i) r.pv.move[i] = ToRecord(pv_[0][i]);
}

void Worker::Think(const Board& root) {
  stack_[0].b = root;
  stack_[0].countdown = sh_.game.countdown;
  stack_[0].held = sh_.game.heldDifference;
  stack_[0].nullMoved = false;
  stack_[0].staticEval = 0;
  const int maxDepth = sh_.limits.depth > 0 ? std::min(sh_.limits.depth, kMaxDepth) : kMaxDepth;
  int score = 0;
  Move lastBest = kNoMove;
  for (int depth = 1; depth <= maxDepth; ++depth) {
    if (id_ != 0 && depth > 1 && HelperSkips(id_, depth)) continue;
    rootDepth_ = depth;
    selDepth_ = 0;
    int delta = 30;
    int alpha = -kInfinite, beta = kInfinite;
    if (depth >= 4 && !IsMate(score)) {
      alpha = std::max(score - delta, -kInfinite);
      beta = std::min(score + delta, kInfinite);
    }
    for (;;) {
      const int s = Search(alpha, beta, depth, 0, false);
      if (sh_.stop) break;
      if (s <= alpha) {
        beta = (alpha + beta) / 2;
        alpha = std::max(s - delta, -kInfinite);
      } else if (s >= beta) {
        beta = std::min(s + delta, kInfinite);
      } else {
        score = s;
        break;
      }
      delta += delta / 2 + 10;
      if (delta > 1000) {
        alpha = -kInfinite;
        beta = kInfinite;
      }
    }
    if (sh_.stop && depth > 1) break;
    if (id_ != 0) {
      if (sh_.stop) break;
      continue;
    }
    RootReport(depth, score, false);
    if (sh_.hooks.depthDone != nullptr) sh_.hooks.depthDone(sh_.hooks.user, sh_.report);
    if (sh_.stop) break;
    // A forced result seen to its end needs no deeper look; nor a single move.
    if (IsMate(score) && depth >= kMate - std::abs(score) + 2) break;
    if (sh_.rootMoves == 1 && sh_.limits.depth == 0) break;
    // Past the time meant for the move, no new depth is begun; a best move
    // that has just changed earns half as long again.
    if (sh_.limits.softSeconds > 0) {
      const bool changed = depth > 1 && rootBest_ != lastBest;
      const double soft = sh_.limits.softSeconds * (changed ? 1.5 : 1.0);
      if (plat::RealSeconds() - sh_.start >= soft) break;
    }
    lastBest = rootBest_;
  }
  if (id_ != 0) return;
  sh_.report.nodes = AllNodes();
  sh_.report.seconds = plat::RealSeconds() - sh_.start;
}

void EnsureTable() {
  if (g_table.Empty()) g_table.Resize(static_cast<std::size_t>(g_tableMegabytes) << 20);
}

void ReadGame(GameContext& g) {
  g.historyCount = 0;
  if (HistorySlot >= 1 && HistorySlot <= kHistorySlots) {
    // The nine positions recorded before the newest, which is the one searched.
    int j = HistorySlot;
    for (int i = 1; i < kHistorySlots; ++i) {
      j = j == 1 ? kHistorySlots : j - 1;
      Board b;
      SetUp(b, PositionHistory[j], WHITE, nullptr);
      if (b.count[WHITE] + b.count[BLACK] > 0) g.history[g.historyCount++] = b.boardKey;
    }
  }
  g.countdown = drawPending && (drawSide == WHITE || drawSide == BLACK);
  g.drawSide = drawSide;
  g.drawRound = drawRound;
  if (g.countdown) g.heldDifference = drawMaterial[drawSide] - drawMaterial[3 - drawSide];
  g.rootRound = roundNumber;
  g.rootSide = sideToMove;
  g.firstSide = firstSide;
}

// Whether the other side will see itself lost at its turn and offer a
// draw: a short search of the position first, on the same table.
void ForeseeOffer(Shared& sh, const Board& root) {
  Shared quick;
  quick.limits = sh.limits;
  quick.limits.depth = sh.limits.depth > 0 ? std::min(sh.limits.depth, kForeseeDepth) : kForeseeDepth;
  quick.limits.softSeconds = 0;
  quick.game = sh.game;
  quick.start = sh.start;
  quick.rootMoves = sh.rootMoves;
  Worker* w = new Worker(quick, 0);
  w->Think(root);
  const int score = w->Result().score;
  delete w;
  if (score < kOfferForeseenAt || IsMate(score)) return;
  GameContext& g = sh.game;
  g.foreseen = true;
  g.drawSide = g.rootSide;
  g.drawRound = g.RoundOf(1) + kCountdownRounds;
}

// The search the helpers join: set before they start, read by them only.
struct HelperJob {
  Shared* shared = nullptr;
  Board root;
};
HelperJob g_helperJob;

void HelperThinks(int id) {
  Worker* w = new Worker(*g_helperJob.shared, id);
  w->Think(g_helperJob.root);
  w->PublishNodes();
  delete w;
}

// The helpers of one search, from their start to their join (also when the
// main worker's search unwinds).
class Helpers {
 public:
  Helpers(Shared& sh, const Board& root, int helpers) : sh_(sh) {
    if (helpers < 1) return;
    g_helperJob.shared = &sh;
    g_helperJob.root = root;
    running_ = plat::StartJob(std::min(helpers, plat::kMaxWorkers), HelperThinks) > 0;
  }
  ~Helpers() {
    try {
      Join();
    } catch (...) {
      // Already unwinding, or a helper failed after the answer: the main
      // worker's answer stands.
    }
  }
  // Stops and joins them; throws here what escaped one of them.
  void Join() {
    if (!running_) return;
    running_ = false;
    sh_.stop = true;
    plat::StopJob();
    plat::JoinJob();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

 private:
  Shared& sh_;
  bool running_ = false;
};

}  // namespace

Report Search(const Limits& limits, const Hooks& hooks) {
  static const bool reductions = (InitReductions(), true);
  (void)reductions;
  EnsureTable();
  PrepareEval();
  g_table.Age();

  Shared* shared = new Shared();
  Shared& sh = *shared;
  sh.limits = limits;
  sh.hooks = hooks;
  sh.start = plat::RealSeconds();
  ReadGame(sh.game);

  Board root;
  const BoardArray* before = nullptr;
  if (HistorySlot >= 1 && HistorySlot <= kHistorySlots) before = &PreviousPosition(1);
  SetUp(root, GameBoard, sideToMove, before);
  Move moves[kMaxMoves];
  const int n = Generate(root, InCheck(root), Gen::kAll, moves);
  for (int i = 0; i < n; ++i) {
    Board c;
    Make(root, moves[i], c);
    if (Legal(root, moves[i], c, InCheck(root))) ++sh.rootMoves;
  }
  Report result;
  if (sh.rootMoves > 0) {
    if (limits.foreseeOffers && !sh.game.countdown) ForeseeOffer(sh, root);
    const int threads = limits.threads > 0 ? limits.threads : SearchThreads();
    Worker* w = new Worker(sh, 0);
    {
      Helpers helpers(sh, root, threads - 1);
      w->Think(root);
      helpers.Join();
    }
    result = w->Result();
    result.nodes = w->AllNodes();
    delete w;
  } else {
    result.score = -kMate;
  }
  result.stopped = sh.stoppedByHook;
  result.offerForeseen = sh.game.foreseen;
  delete shared;
  return result;
}

Limits ClockLimits(double left, double increment, int movesToGo) {
  Limits limits;
  const double reserve = std::min(0.05 * left, 1.0);  // never to the last second
  const double usable = std::max(left - reserve, 0.01);
  const int moves = movesToGo > 0 ? std::min(movesToGo, 40) : 30;
  limits.softSeconds = std::min(usable / moves + 0.75 * increment, usable);
  limits.seconds = std::min(usable, std::max(limits.softSeconds * 4, 0.01));
  return limits;
}

bool OffersDraw(int score, int quietPlies) {
  if (drawPending) return false;
  return score <= kOfferWhenLosing ||
         (score <= 0 && (PositionRepeated(kHistorySlots, 1) || quietPlies >= kQuietPliesForOffer));
}

bool AcceptsDraw(int lastScore) { return lastScore <= 0; }

bool PollGameKeys(void*, const Report& sofar) {
  PollStopKeys(sofar.best.MoveStatus > 0);
  return searchInterrupted;
}

void NewGame() {
  EnsureTable();
  g_table.Clear();
}

void SetTableMegabytes(int megabytes) {
  int mb = 1;
  while (mb * 2 <= megabytes) mb *= 2;
  g_tableMegabytes = mb;
  g_table.Resize(static_cast<std::size_t>(mb) << 20);
}

}  // namespace master
