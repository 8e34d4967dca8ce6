// The master search: the strongest move the computer can find in a given
// time or to a given depth, beside the game's own fixed-depth levels (which
// it leaves alone). Iterative deepening over a principal-variation
// alpha-beta with a transposition table, quiescence on captures and
// promotions, move ordering, pruning that is careful where having no move
// loses, and the game's own ends: no legal move loses, a lost king or the
// last piece loses, and a position that comes again, or the refused-draw
// countdown falling due, is a draw.
//
// It searches the game's position as the program-wide state holds it:
// GameBoard with sideToMove to move, the settings of the game (board size,
// officer kinds, castling and en passant), PositionHistory (en passant and
// repetitions) and the refused-draw countdown (drawPending, drawSide,
// drawRound, drawMaterial, with roundNumber and firstSide). It writes none of
// that state itself; a hook may (PollGameKeys does).
//
// One thread and a depth limit give the same answer every time from the same
// tables: NewGame() empties them. What a search learns is kept for the next
// one, so later moves of one game find their answers sooner.
#pragma once

#include <cstdint>

#include "rules/moves.h"

namespace master {

constexpr int kMaxDepth = 64;
// Scores are centipawns for the side to move (a pawn about 100). A forced
// win in n plies scores kMate - n, a forced loss -(kMate - n): every score
// beyond kMateBound in size is one.
constexpr int kMate = 30000;
constexpr int kMateBound = kMate - 2 * kMaxDepth - 64;

// What a draw costs the side to move, in centipawns: against a weaker
// player, a draw is a result to avoid while the position is no worse than this.
constexpr int kDefaultContempt = 20;

struct Limits {
  int depth = 0;                    // search no deeper than this (1..kMaxDepth); 0: no limit
  double seconds = 0;               // stop after this long (real time); 0: no limit
  std::uint64_t nodes = 0;          // stop after about this many positions; 0: no limit
  int contempt = kDefaultContempt;  // a draw scores -contempt for the side to move, contempt for the other
  // Begin no new depth after this long (real time); 0: no such limit. With
  // a clock, the time meant for a move, `seconds` the most it may take.
  double softSeconds = 0;
  // Play as if the other side will offer a draw at its turn once it stands
  // lost, as the game's computer (and Fairy-Stockfish in the match tool)
  // does: a refused offer ends the game as a draw ten rounds on unless the
  // refuser takes pieces meanwhile, so a won game must be won by captures or
  // a mate within that. A short search decides whether the side to move
  // stands so well; the countdown is foreseen only then.
  bool foreseeOffers = true;
  // The threads searching, this one included: 0 for the program's count
  // (SearchThreads(): VELKRIS_THREADS, --threads or every core). Helpers
  // make the answer depend on timing: one thread and a depth or node limit
  // give the same answer every time.
  int threads = 0;
};

// The limits for a move on a clock: `left` seconds on it, `increment`
// seconds added after each move, `movesToGo` moves until the next time
// control (0: all the game's moves on this clock).
Limits ClockLimits(double left, double increment, int movesToGo);

// A line of play from the position searched, first move first.
struct Line {
  int length = 0;
  MoveRecord move[kMaxDepth] = {};
};

struct Report {
  MoveRecord best{};  // MoveStatus 0: the side to move has no legal move
  int score = 0;
  int depth = 0;     // the deepest search completed (or begun, when best comes from it)
  int selDepth = 0;  // the deepest ply any line reached
  std::uint64_t nodes = 0;
  double seconds = 0;
  Line pv;
  bool stopped = false;        // ended by a hook, not by a limit or a forced result
  bool offerForeseen = false;  // searched as if the other side offers a draw next (Limits::foreseeOffers)
};

// How a caller follows and stops a search; every member may stay empty.
struct Hooks {
  // Called on the searching thread about every thousand positions, with the
  // search so far (best move, depth, nodes, seconds; no line): true stops it,
  // and the best move found so far stands.
  bool (*poll)(void* user, const Report& sofar) = nullptr;
  // Called after every completed depth with the whole report.
  void (*depthDone)(void* user, const Report& report) = nullptr;
  void* user = nullptr;
};

// Searches the game's position for sideToMove within the limits (with none,
// until a forced result or kMaxDepth). At least depth 1 is always completed,
// so a legal move is given whenever there is one.
Report Search(const Limits& limits, const Hooks& hooks = {});

// The game's keyboard during a search, as the game's own search reads it: a
// Hooks::poll that runs the polling point (function keys, the clock tick),
// then Esc plays the best move so far (once there is one), "!" ends the game
// as a draw and a quit request ends the search, each setting
// searchInterrupted and interruptReason (and for "!" gameOver and winner) as
// the game's own search does. `user` is unused.
bool PollGameKeys(void* user, const Report& sofar);

// The master player's draws, wherever it plays (the game's master level,
// the engine protocol, the match tool), as the game's computer has its own
// rules: a side offers before its move; the other answers. Given its
// search's `score` this turn, it offers one when the search finds it at
// kOfferWhenLosing or worse, or, no better than even, when the position came
// before (PositionRepeated(10, 1)) or `quietPlies` (plies without a capture
// or a pawn-like piece's move) reach kQuietPliesForOffer; never while a
// refused offer counts down. It accepts one when its last search found it no
// better than even. An offer at a small deficit would be a mistake: once
// refused, the countdown ends the game as a draw unless the refusing side
// takes pieces, however the game turns. The quiet plies end the games two
// masters would otherwise wander on in for ever.
constexpr int kOfferWhenLosing = -800;
constexpr int kQuietPliesForOffer = 80;
bool OffersDraw(int score, int quietPlies);
bool AcceptsDraw(int lastScore);

// Forgets everything learnt: the next search starts from empty tables.
void NewGame();

// The transposition table's size in megabytes (rounded down to a power of
// two, at least 1; default kDefaultTableMegabytes). Empties it.
constexpr int kDefaultTableMegabytes = 64;
void SetTableMegabytes(int megabytes);

}  // namespace master
