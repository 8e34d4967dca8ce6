// The table of stored child values: a level's entry found by its exact key,
// and fetched ahead of the move that leads to it.
#include "ai/child_values.h"

#include <cstring>

#include "ai/moves_on_sets.h"
#include "ai/zobrist.h"
#include "state/state.h"

using bits::Bit;
using bits::Bits;

ChildValueTable childValueTable;

bool ChildValueTable::FindForLevel(int L, int side, StoredChildValues& into) {
  if (L < 1 || L >= kTopLevel) return false;
  const bits::Pos& p = bits::Current(L);
  if (p.bad) return false;
  bits::Attacks orders;
  for (int s = 1; s <= 2; ++s) orders.listedCount[s] = bits::BlocOrder(Bloc[L][s], orders.order[s]);
  return Find(p, Bloc[L], orders, BoardHash(p), side, into);
}

bool ChildValueTable::Find(const bits::Pos& p, const BlocList* blocs, const bits::Attacks& orders,
                           std::uint64_t boardHash, int side, StoredChildValues& into) {
  if (!UsualPromotion()) return false;
  if (p.bad || !p.clean[1] || !p.clean[2]) return false;
  ChildValuesKey key{};
  for (int sq = 0; sq < bits::kSquares; ++sq) key.code[sq] = static_cast<std::int8_t>(p.code[sq]);
  for (int s = 1; s <= 2; ++s) {
    const BlocList& bloc = blocs[s];
    if (bloc.count > kBlocSize) return false;
    // Only the listed entries: past them an order may hold anything.
    const int n = orders.listedCount[s];
    key.count[s - 1] = static_cast<std::int8_t>(n);
    std::memcpy(key.order[s - 1], orders.order[s], static_cast<std::size_t>(n));
    if (bloc.count >= 1 && OnBoard(bloc.entry[1].row, bloc.entry[1].col))
      key.firstListed |= static_cast<std::uint8_t>(1 << (s - 1));
  }
  key.side = static_cast<std::uint8_t>(side);
  if (enPassantAllowed) key.enPassant = bits::EnPassantSquares(p, side);
  const std::uint64_t hash = HashOf(boardHash, side);
  key.check = static_cast<std::uint32_t>(hash >> 32);
  into.set = SetOf(hash);
  ChildValues& e = into.entry;
  e.key = key;
  into.found = table_.Find(into.set, key, e, into.way);
  if (!into.found) {
    into.way = table_.Replace(into.set);
    e.count = 0;
    e.known = 0;
    e.open = true;
  }
  into.knownAtRead = e.known;
  into.openAtRead = e.open;
  return true;
}

void ChildValueTable::Keep(const StoredChildValues& stored) {
  const ChildValues& e = stored.entry;
  if (stored.found && e.known == stored.knownAtRead && e.open == stored.openAtRead) return;
  table_.Store(stored.set, stored.way, e);
}

void ChildValueTable::Prefetch(const bits::Pos& above, std::uint64_t aboveHash, int side, int childSide,
                               const MoveRecord& m) {
  int from = 0;
  int to = 0;
  if (!MoveSquares(m, from, to)) return;
  const bits::MoveEffect e = bits::EffectOf(above, side, from, to, m.PromoKind);
  if (WritesTableCodes(e)) table_.Prefetch(SetOf(HashOf(MovedHash(above, aboveHash, e), childSide)));
}
