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

struct Limits {
  int depth = 0;            // search no deeper than this (1..kMaxDepth); 0: no limit
  double seconds = 0;       // stop after this long (real time); 0: no limit
  std::uint64_t nodes = 0;  // stop after about this many positions; 0: no limit
};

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
  bool stopped = false;  // ended by a hook, not by a limit or a forced result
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

// Forgets everything learnt: the next search starts from empty tables.
void NewGame();

// The transposition table's size in megabytes (rounded down to a power of
// two, at least 1; default kDefaultTableMegabytes). Empties it.
constexpr int kDefaultTableMegabytes = 64;
void SetTableMegabytes(int megabytes);

}  // namespace master
