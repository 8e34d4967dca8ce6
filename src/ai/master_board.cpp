/*
 * Holds the master search's position as square sets and steps it from move to move. SetUp builds a
 * Board from the game's array, Generate lists moves by the movement rules alone, Make plays one
 * into a separate child, and Legal then judges the move with that child. Piece changes go through
 * Put, which keeps the sets, counts, hash and evaluation sums in step. Board size, en passant,
 * castling and officer kinds are read from the program's settings, so these must stay fixed while
 * a Board is in use.
 */
#include "ai/master_board.h"

#include <cstring>

namespace master {

// Put adds differences of these values into psq and phase, so a Board agrees only with the values
// that stood when it was set up: after changing them, set the boards up again.
PieceSquares g_pieceSquares = {};

namespace {

using bits::Bit;
using bits::First;
using bits::Tables;

// Make changes the side to move without touching boardKey, so a key that must tell the two sides
// apart has to mix this in.
constexpr std::uint64_t kSideKey = 0x8a5cd789635d2dffull;

// Every square of a column, for each column whose bit (0..4) is set.
constexpr Bits kColumnSpread = 0x01u | 0x01u << 5 | 0x01u << 10 | 0x01u << 15 | 0x01u << 20 | 0x01u << 25;

// Rows count from 1: row 2 gives squares 5 to 9.
Bits RowMask(int row) { return Bits{0x1f} << ((row - 1) * kMaxBoardCols); }

// One row towards `side`'s home row.
Bits Behind(Bits b, int side, Bits board) {
  return (side == WHITE ? b >> kMaxBoardCols : b << kMaxBoardCols) & board;
}

// Takes the old piece out in full before the new one goes in, so a capture needs no separate
// removal.
void Put(Board& b, int sq, int code) {
  const int old = b.code[sq];
  const Bits bit = Bit(sq);
  // Empty squares have keys too, which Clear puts in at the start; writing a square's own code
  // again cancels out.
  b.boardKey ^= ZobristKey(sq, old) ^ ZobristKey(sq, code);
  b.psq += g_pieceSquares.of[code + kKindCount][sq] - g_pieceSquares.of[old + kKindCount][sq];
  if (old != EMPTY) {
    const int s = bits::SideOf(static_cast<PieceCode>(old));
    const int k = KindOf(old);
    b.side[s] &= ~bit;
    b.kind[s][k] &= ~bit;
    b.phase -= g_pieceSquares.phase[k];
    --b.count[s];
    // Tested by square because a move may write the king's new square before emptying the old one;
    // the new place must then survive.
    if (k == KING && b.king[s] == sq) b.king[s] = -1;
  }
  b.code[sq] = static_cast<std::int8_t>(code);
  if (code != EMPTY) {
    const int s = bits::SideOf(static_cast<PieceCode>(code));
    const int k = KindOf(code);
    b.side[s] |= bit;
    b.kind[s][k] |= bit;
    b.phase += g_pieceSquares.phase[k];
    ++b.count[s];
    if (k == KING) b.king[s] = static_cast<std::int8_t>(sq);
    b.occ |= bit;
  } else {
    b.occ &= ~bit;
  }
}

// The squares `now`'s side to move may take en passant onto, `before` being
// the position before the last move, by the game's test: the enemy pawn
// beside the capturer in the target's column, that square and the target
// empty before, and an enemy pawn on its start row in that column before.
Bits EnPassantTargets(const Board& before, const Board& now) {
  const int mover = now.Them();
  const Tables& t = *now.t;
  const Bits start = before.kind[mover][PAWN] & RowMask(t.startRow[mover]);
  if (!start) return 0;
  // Shifts the start row down to bits 0..4, then copies those column bits into all six rows. With
  // start row 2, a pawn on square 8 becomes bit 3, and the product is squares 3, 8, 13, 18, 23 and
  // 28.
  const Bits cols = (start >> ((t.startRow[mover] - 1) * kMaxBoardCols)) * kColumnSpread;
  // Only pawns on squares that were empty before, so just the one that has moved. After a double
  // step the square behind it was empty before too; after a single step it is the pawn's own start
  // square, which before.occ rules out below.
  const Bits pawnsNow = now.kind[mover][PAWN] & ~before.occ;
  Bits q = Behind(pawnsNow, mover, t.board) & cols & ~now.occ & ~before.occ;
  if (!q) return 0;
  // Only where a pawn of the side to move stands diagonally behind.
  const Bits capturers = now.kind[now.stm][PAWN];
  // Frozen or pinned capturers count here as well; Generate and Legal drop their moves later.
  Bits reach = 0;
  for (Bits m = capturers; m; m &= m - 1) reach |= t.aheadDiag[now.stm][First(m)];
  return q & reach;
}

// The kings start at -1 because 0 is a real square.
void Clear(Board& b, int rows) {
  std::memset(&b, 0, sizeof b);
  b.t = &bits::TablesFor(rows);
  b.king[1] = b.king[2] = -1;
  for (int sq = 0; sq < bits::kSquares; ++sq) b.boardKey ^= ZobristKey(sq, EMPTY);
}

void Fill(Board& b, const BoardArray& board) {
  for (int r = 1; r <= boardRows; ++r)
    for (int c = 1; c <= kMaxBoardCols; ++c)
      if (board[r][c] != EMPTY) Put(b, bits::Sq(r, c), board[r][c]);
}

// The targets of a piece of kind K and `side` on s by the movement rules.
template <int K>
[[gnu::always_inline]] inline Bits TargetsOf(const Board& b, int side, int s, bool inCheck) {
  // The kind is fixed at compile time, so only its own rules are compiled in. `moves` may land on
  // empty or enemy squares, `captures` on enemies only, `steps` on empty squares only.
  constexpr KindRow k = kKinds[K];
  const Tables& t = *b.t;
  Bits r = 0;
  if constexpr (k.moves != 0) r |= bits::Spread<k.moves>(t, side, s, b.occ) & t.board & ~b.side[side];
  if constexpr (k.captures != 0) r |= bits::Spread<k.captures>(t, side, s, b.occ) & b.side[3 - side];
  if constexpr (k.steps != 0) r |= bits::Spread<k.steps>(t, side, s, b.occ) & t.board & ~b.occ;
  if constexpr (k.pawnRules) {
    // The double step depends on this setting as well as the capture it allows.
    if (enPassantAllowed) {
      if (bits::RowOf(s) == t.startRow[side] && !(t.ahead1[side][s] & b.occ)) r |= t.ahead2[side][s] & ~b.occ;
      r |= t.aheadDiag[side][s] & b.ep;
    }
  }
  if constexpr (k.castles) {
    // Castling is written as the king moving onto its own rook's square, so a target of the
    // mover's own colour means castling, not a capture.
    if (castlingAllowed && !inCheck && bits::RowOf(s) == HomeRow(side)) {
      const CastlingCols cols = CastlingColsNow();
      const int row = bits::RowOf(s);
      if (CastlingOpen(side, inCheck, row, bits::ColOf(s), row, cols.rook,
                       [&b](int rr, int cc) { return static_cast<PieceCode>(b.code[bits::Sq(rr, cc)]); }))
        r |= Bit(bits::Sq(row, cols.rook));
    }
  }
  return r;
}

Bits TargetsOfPiece(const Board& b, int side, int s, bool inCheck) {
  return bits::WithKind(KindIndex(b.code[s]), [&]<int K>() {
    if constexpr (K == 0) {
      return Bits{0};
    } else {
      return TargetsOf<K>(b, side, s, inCheck);
    }
  });
}

// The pieces of `side` that may not move; the set is worked out only when the other side has a
// freezer at all.
Bits FrozenOf(const Board& b, int side) { return bits::AnyFreezer(b, 3 - side) ? bits::Frozen(b, side) : 0; }

// The moves from s onto `targets`, a promotion once per officer kind.
Move* Emit(Move* out, int s, Bits targets, Bits promoting) {
  for (Bits m = targets; m; m &= m - 1) {
    const int to = First(m);
    if (promoting & Bit(to)) {
      for (int slot = 1; slot <= 4; ++slot) *out++ = MakeMove(s, to, OfficerKinds[slot]);
    } else {
      *out++ = MakeMove(s, to);
    }
  }
  return out;
}

}  // namespace

std::uint64_t SideKey() { return kSideKey; }

// `before` is the position one move earlier; without it no en passant is possible on b.
void SetUp(Board& b, const BoardArray& board, int side, const BoardArray* before) {
  Clear(b, boardRows);
  Fill(b, board);
  b.stm = static_cast<std::int8_t>(side);
  if (enPassantAllowed && before != nullptr) {
    Board prev;
    Clear(prev, boardRows);
    Fill(prev, *before);
    prev.stm = static_cast<std::int8_t>(3 - side);
    b.ep = EnPassantTargets(prev, b);
  }
}

void ToArray(const Board& b, BoardArray& board) {
  std::memset(board, 0, sizeof board);
  for (int r = 1; r <= boardRows; ++r)
    for (int c = 1; c <= kMaxBoardCols; ++c) board[r][c] = b.code[bits::Sq(r, c)];
  // Row 0 of the game's array carries the two piece counts.
  board[0][WHITE] = b.count[WHITE];
  board[0][BLACK] = b.count[BLACK];
}

// Frozen pieces do not count as attackers.
Bits AttackersTo(const Board& b, int sq, int by) {
  Bits r = bits::Reaching<bits::AttackRole>(b, by, sq, b.occ) & b.side[by];
  if (r && bits::AnyFreezer(b, 3 - by)) r &= ~bits::FrozenBy(b, 3 - by);
  return r;
}

// c must be a different object from b, which is read again after c has changed. Legality is not
// tested.
void Make(const Board& b, Move m, Board& c) {
  c = b;
  const int mover = b.stm;
  const int from = From(m), to = To(m);
  const PieceCode piece = b.code[from];
  const PieceCode target = b.code[to];
  WriteMove(mover, piece, target, bits::RowOf(from), bits::ColOf(from), bits::RowOf(to), bits::ColOf(to),
            PromoOf(m), [&c](int r, int col, PieceCode code) { Put(c, bits::Sq(r, col), code); });
  c.stm = static_cast<std::int8_t>(3 - mover);
  c.ep = 0;
  // Castling lands on a piece of the mover's own, so it does not reset the count.
  const bool irreversible = target != EMPTY && bits::SideOf(target) != mover;
  c.reversible = (irreversible || IsPawnLike(piece)) ? 0 : static_cast<std::uint8_t>(b.reversible + 1);
  if (enPassantAllowed && KindOf(piece) == PAWN) c.ep = EnPassantTargets(b, c);
}

bool Legal(const Board& b, Move m, const Board& child, bool inCheck) {
  const int from = From(m);
  const int ks = b.king[b.stm];
  // Without a king there is nothing to leave in check.
  if (ks < 0) return true;
  // Out of check, a piece off every line through the king, moved without
  // taking en passant or letting go of a frozen enemy, opens no line onto
  // it (as in HasLegalMove).
  const int kind = KindOf(b.code[from]);
  if (!inCheck && kind != KING && !InSet(kFreezers, kind) && !(b.t->lines[ks] & Bit(from)) &&
      !(kind == PAWN && b.code[To(m)] == EMPTY && bits::ColOf(from) != bits::ColOf(To(m))))
    return true;
  // Judges every promotion by the usual officer kind, not the one chosen, so the four promotions
  // onto one square are all legal or all illegal.
  const int promo = PromoOf(m);
  const int usual = OfficerKinds[DefaultPromoSlot];
  if (promo == 0 || promo == usual) return MoverSafe(child);
  Board d;
  Make(b, MakeMove(From(m), To(m), usual), d);
  return MoverSafe(d);
}

int CapturedBy(const Board& b, Move m) {
  const int to = To(m);
  const int target = b.code[to];
  // An own piece on the target means castling, which takes nothing.
  if (target != EMPTY) return bits::SideOf(static_cast<PieceCode>(target)) == b.stm ? 0 : target;
  const int from = From(m);
  if (KindOf(b.code[from]) == PAWN && (b.ep & Bit(to)) && bits::ColOf(from) != bits::ColOf(to))
    return b.stm == WHITE ? PAWN : -PAWN;
  return 0;
}

bool IsPromotion(const Board& b, Move m) {
  return AnyInSet(kPromoters, KindOf(b.code[From(m)])) && bits::RowOf(To(m)) == PromoRow[b.stm];
}

// Lists pseudo-legal moves; `out` must have room for them all. kNoisy and kQuiet split the list in
// two with no overlap, so asking for one and then the other gives each move once. Castling counts
// as quiet.
int Generate(const Board& b, bool inCheck, Gen gen, Move* out) {
  Move* const begin = out;
  const int us = b.stm;
  const Bits frozen = FrozenOf(b, us);
  const Bits enemy = b.side[3 - us];
  const Bits promoRow = RowMask(PromoRow[us]);
  bits::ForEachKind([&]<int K>() {
    if constexpr (K != 0) {
      for (Bits pieces = b.kind[us][K] & ~frozen; pieces; pieces &= pieces - 1) {
        const int s = First(pieces);
        Bits targets = TargetsOf<K>(b, us, s, inCheck);
        const Bits promoting = kKinds[K].promotes ? targets & promoRow : 0;
        Bits noisy = (targets & enemy) | promoting;
        // An en passant target is empty, so the enemy set alone would miss it.
        if constexpr (kKinds[K].pawnRules) noisy |= targets & b.ep;
        if (gen == Gen::kNoisy) targets &= noisy;
        if (gen == Gen::kQuiet) targets &= ~noisy;
        out = Emit(out, s, targets, promoting);
      }
    }
  });
  return static_cast<int>(out - begin);
}

bool HasLegalMove(const Board& b, bool inCheck) {
  const int us = b.stm;
  const Bits frozen = FrozenOf(b, us);
  const int ks = b.king[us];
  // Moving a piece off every line through the king, without taking en
  // passant (which empties a second square) or letting go of a frozen
  // enemy, can open no line onto it.
  const Bits lines = ks >= 0 ? b.t->lines[ks] | Bit(ks) : 0;
  for (Bits pieces = b.side[us] & ~frozen; pieces; pieces &= pieces - 1) {
    const int s = First(pieces);
    const Bits targets = TargetsOfPiece(b, us, s, inCheck);
    if (!targets) continue;
    if (ks < 0) return true;
    const int kind = KindOf(b.code[s]);
    // En passant squares are left out for every kind of piece; if nothing else remains, the loop
    // below makes the moves and tests them.
    if (!inCheck && !(lines & Bit(s)) && !InSet(kFreezers, kind) && (targets & ~b.ep)) return true;
    for (Bits m = targets; m; m &= m - 1) {
      Board c;
      // One promotion kind is enough, since Legal judges all four by this same one.
      Make(b, MakeMove(s, First(m), OfficerKinds[DefaultPromoSlot]), c);
      if (MoverSafe(c)) return true;
    }
  }
  return false;
}

// For a move that was not generated on this very board. It accepts what Generate would list, and
// the king's safety is still left to Legal.
bool IsPseudoLegal(const Board& b, bool inCheck, Move m) {
  if (m == kNoMove) return false;
  const int from = From(m), to = To(m);
  // Must come before code[from] is read, since a packed square may lie past the last one.
  if (from >= bits::kSquares || to >= bits::kSquares) return false;
  const int code = b.code[from];
  if (code == EMPTY || bits::SideOf(static_cast<PieceCode>(code)) != b.stm) return false;
  if (FrozenOf(b, b.stm) & Bit(from)) return false;
  if (!(TargetsOfPiece(b, b.stm, from, inCheck) & Bit(to))) return false;
  const int promo = PromoOf(m);
  // A promotion kind on a move that does not promote is refused, as Generate never writes one.
  if (!IsPromotion(b, m)) return promo == 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (OfficerKinds[slot] == promo) return true;
  return false;
}

MoveRecord ToRecord(Move m) {
  MoveRecord r{};
  if (m == kNoMove) return r;
  r.MoveStatus = 1;
  r.FromRow = static_cast<std::int16_t>(bits::RowOf(From(m)));
  r.FromCol = static_cast<std::int16_t>(bits::ColOf(From(m)));
  r.ToRow = static_cast<std::int16_t>(bits::RowOf(To(m)));
  r.ToCol = static_cast<std::int16_t>(bits::ColOf(To(m)));
  r.PromoKind = static_cast<std::int16_t>(PromoOf(m));
  return r;
}

// The reverse of ToRecord. The kind is kept even where the move does not promote, and
// IsPseudoLegal then refuses the move.
Move FromRecord(const MoveRecord& r) {
  if (r.MoveStatus < 1) return kNoMove;
  return MakeMove(bits::Sq(r.FromRow, r.FromCol), bits::Sq(r.ToRow, r.ToCol),
                  r.PromoKind > 0 ? r.PromoKind : 0);
}

}  // namespace master
