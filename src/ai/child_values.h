// Stored child values: a transposition table for the level whose moves lead
// to leaves. Such a level lists the same moves, and they lead to the same
// leaf values, wherever its position comes again in one search (from level 4
// on, one side's moves in another order), and a leaf's value does not depend
// on the search window. So the level's child values are stored in list
// order, and when the position comes again the search loop reuses them, with
// every coin draw, count and readout it would make, instead of listing the
// moves and scoring the leaves again.
//
// The list depends on the board, both blocs' on-board order, whether a bloc's
// first entry (the king's slot, which the list visits out of turn) is on the
// board, the side to move and which en passant captures the level before
// allows: that is the key. Sets of two ways, found by the board's Zobrist
// hash and the side, replaced as two_way_table.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ai/two_way_table.h"
#include "rules/bits.h"
#include "rules/board.h"
#include "rules/moves.h"

struct ChildValuesKey {
  std::int8_t code[bits::kSquares];
  std::int8_t order[2][kBlocSize];  // zero past the count
  std::int8_t count[2];
  std::uint8_t side;
  std::uint8_t firstListed;  // bit s - 1: side s's first bloc entry is on the board
  std::uint8_t unused[2];    // zero: the keys are compared byte by byte
  std::uint32_t enPassant;   // squares the side to move may take en passant on
  std::uint32_t check;       // bits of the hash
};
static_assert(sizeof(ChildValuesKey) == 64 && std::has_unique_object_representations_v<ChildValuesKey>);

constexpr int kStoredChildValues = 60;
struct alignas(64) ChildValues {
  static constexpr int kStampWord = 8;
  ChildValuesKey key;
  std::uint32_t stamp;  // the search that stored it (0: empty), and its writes
  std::uint8_t count;   // moves in the level's list
  std::uint8_t known;   // child values stored, from the first move on
  bool open;            // the next one may still be added
  std::uint8_t unused;
  std::int16_t value[kStoredChildValues];  // as the level sees them: minus the leaf's score
};
static_assert(sizeof(ChildValues) == 192);

// A search thread's copy of one level's entry: read when the level's node
// opens, kept while its loop runs, written back when it is done if it
// learnt something.
struct StoredChildValues {
  ChildValues entry;
  std::size_t set;
  int way;
  bool found;  // met before in this search: its count and known values hold
  int knownAtRead;
  bool openAtRead;
};

// Levels above leaves are about a tenth as many as leaves. At level 9, 96 MB
// reused a tenth more leaf values than 24 MB, in a tenth fewer cycles; up to
// level 8 a search on one thread uses 24 MB. On several threads, from level
// 8 on, all 192 MB (see LeafTable).
class ChildValueTable {
 public:
  static constexpr std::size_t kEntries = std::size_t{1} << 20;

  void StartSearch(int depth, bool threads) {
    table_.StartSearch(threads && depth >= 8 ? kEntries : depth >= 9 ? kEntries / 2 : kEntries / 8);
  }

  // The entry for the position given as square sets, its blocs ([1] and [2]),
  // their on-board entries in order (`order` and `listedCount` of `orders`)
  // and its board hash, with `side` to move, read into `into`: `found` when
  // it was met before in this search (its count and known values hold);
  // otherwise a fresh entry, with no values, for the caller to fill. False
  // when the position is not one the table takes (blocs that do not match
  // the board, unusual promotion kinds).
  bool Find(const bits::Pos& p, const BlocList* blocs, const bits::Attacks& orders, std::uint64_t boardHash,
            int side, StoredChildValues& into);
  // The same for level L's position on the level arrays.
  bool FindForLevel(int L, int side, StoredChildValues& into);
  // Writes the entry back, if it is new or learnt something since it was
  // read.
  void Keep(const StoredChildValues& stored);

  // Starts fetching the entry of the level after move m of `side` from the
  // position `above` (board hash aboveHash), where `childSide` is to move.
  void Prefetch(const bits::Pos& above, std::uint64_t aboveHash, int side, int childSide,
                const MoveRecord& m);

 private:
  static std::uint64_t HashOf(std::uint64_t boardHash, int side) {
    return boardHash ^ static_cast<std::uint64_t>(side) * 0x9e3779b97f4a7c15ull;
  }
  std::size_t SetOf(std::uint64_t hash) const { return table_.SetOf(hash >> 7); }

  TwoWayTable<ChildValues, kEntries> table_;
};

// Adds the value of the level's next move to its entry, or closes the entry
// when that move's value was not worked out on square sets (it may then
// differ from one visit to the next only in ways the key does not hold).
inline void StoreChildValue(ChildValues& stored, int i, bool onSets, int value) {
  if (!stored.open || i != stored.known + 1) return;
  if (!onSets || i > kStoredChildValues) {
    stored.open = false;
    return;
  }
  stored.value[i - 1] = static_cast<std::int16_t>(value);
  stored.known = static_cast<std::uint8_t>(i);
}

// The one table of the program (192 MB, untouched until a search uses it).
extern ChildValueTable childValueTable;
