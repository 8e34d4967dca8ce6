// The master search's position: square sets per side and kind with the
// codes beside them, made by copy (a child is its parent with one move
// played), with the keys it is found by and the evaluation's piece-square sum
// kept up to date move by move. The moves follow the game's rules exactly:
// the kinds' rows (rules/kinds.h), freezing, the pawn's double step and en
// passant as the game judges them from the position before, positional
// castling, promotion to each officer kind, and a move that leaves the own
// king attacked is no move.
#pragma once

#include <cstdint>

#include "ai/zobrist.h"
#include "rules/bits.h"
#include "rules/moves.h"

namespace master {

using bits::Bits;

// A move: from | to << 5 | promotion kind << 10 (0: none); 0 is no move.
// Castling is the king onto its own rook, as the game writes it.
using Move = std::uint16_t;
constexpr Move kNoMove = 0;
constexpr Move MakeMove(int from, int to, int promo = 0) {
  return static_cast<Move>(from | to << 5 | promo << 10);
}
constexpr int From(Move m) { return m & 31; }
constexpr int To(Move m) { return (m >> 5) & 31; }
constexpr int PromoOf(Move m) { return m >> 10; }

// Packed middle game and end game values: eg in the high half, mg in the low.
using Score = std::int32_t;
constexpr Score S(int mg, int eg) { return static_cast<Score>(static_cast<std::uint32_t>(eg) << 16) + mg; }
constexpr int Mg(Score s) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(s)); }
constexpr int Eg(Score s) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(s + 0x8000) >> 16));
}

// The piece-square values of every code on every square, from White's side
// (Black's count negative), and each kind's share of the game phase: set by
// the evaluation for the board size (master_eval.h) before a search.
struct PieceSquares {
  Score of[2 * kKindCount + 1][bits::kSquares];  // [code + kKindCount][square]
  int phase[kKindCount + 1];
};
extern PieceSquares g_pieceSquares;

struct Board {
  const bits::Tables* t;
  Bits occ;
  Bits side[3];
  Bits kind[3][kKindCount + 1];
  // The empty squares a pawn of the side to move could take en passant onto.
  Bits ep;
  // The squares alone, as the game compares positions for repetition.
  std::uint64_t boardKey;
  Score psq;  // White's piece-square sum less Black's
  int phase;
  std::int8_t code[bits::kSquares];
  std::int8_t stm;
  std::int8_t king[3];  // the square of each side's king, -1 when it has none
  std::int8_t count[3];
  // Plies since the last capture or move of a pawn-like piece: no position
  // further back can come again.
  std::uint8_t reversible;

  // What the tables find the position by: the squares, the side to move and
  // the en passant captures open to it.
  std::uint64_t Key() const;
  int Them() const { return 3 - stm; }
};

std::uint64_t SideKey();
inline std::uint64_t Board::Key() const {
  std::uint64_t k = boardKey;
  if (stm == BLACK) k ^= SideKey();
  if (ep) k ^= (static_cast<std::uint64_t>(ep) * 0x9e3779b97f4a7c15ull) | 1;
  return k;
}

// A game position: `board` with its counts, `side` to move, `before` the
// position before the last move (en passant), or null.
void SetUp(Board& b, const BoardArray& board, int side, const BoardArray* before);
// The game's board array of a position, piece counts in row 0.
void ToArray(const Board& b, BoardArray& board);

// The pieces of `by` that attack sq (a capture there would be a move for
// them), frozen ones left out.
Bits AttackersTo(const Board& b, int sq, int by);
inline bool Attacked(const Board& b, int sq, int by) { return AttackersTo(b, sq, by) != 0; }
// The side to move's king is attacked.
inline bool InCheck(const Board& b) {
  const int k = b.king[b.stm];
  return k >= 0 && Attacked(b, k, b.Them());
}
// After a move into `child`: the mover's king is not attacked there.
inline bool MoverSafe(const Board& child) {
  const int mover = child.Them();
  const int k = child.king[mover];
  return k < 0 || !Attacked(child, k, child.stm);
}

// Plays m (a move the generator gave for b) into c.
void Make(const Board& b, Move m, Board& c);
// Whether m, played from b into `child`, is a legal move of the game; b's
// side to move is in check when `inCheck`. The game tries a promotion once,
// as the default kind: all four kinds are legal when that one leaves the king
// safe, none when it does not.
bool Legal(const Board& b, Move m, const Board& child, bool inCheck);
// What m takes: the captured code (en passant included), 0 when nothing.
int CapturedBy(const Board& b, Move m);
// Pawn-like onto the promotion row.
bool IsPromotion(const Board& b, Move m);

constexpr int kMaxMoves = 256;
enum class Gen { kAll, kNoisy, kQuiet };
// The moves of the side to move that obey the movement rules (without the
// own-king test; MoverSafe after Make decides that). kNoisy: captures and
// every promotion; kQuiet: the rest.
int Generate(const Board& b, bool inCheck, Gen gen, Move* out);
// The side to move has a legal move.
bool HasLegalMove(const Board& b, bool inCheck);
// m is a move of the side to move in b by the movement rules (for a move
// from a table, which may belong to another position).
bool IsPseudoLegal(const Board& b, bool inCheck, Move m);

// The game's move record of a move and back.
MoveRecord ToRecord(Move m);
Move FromRecord(const MoveRecord& r);

}  // namespace master
