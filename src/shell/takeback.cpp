#include "shell/takeback.h"

#include <cstring>

#include "shell/game_state.h"
#include "shell/record.h"
#include "state/state.h"

namespace {

// The position history changes by one slot per move, so a turn keeps only
// the slot its move will overwrite, as it was: going back restores those
// slots newest first.
struct KeptTurn {
  TurnState state;
  BoardArray nextSlot;  // PositionHistory[the slot after historySlot] before the move
  int recordedPlies;
};

// A ring: g_count turns end at g_newest, the current turn's.
KeptTurn g_turns[kTakeBackTurns];
int g_newest = -1;
int g_count = 0;

// The slot RecordPosition fills after this one.
int SlotAfter(int slot) { return slot >= kHistorySlots || slot < 0 ? 1 : slot + 1; }

int Older(int index, int by) { return (index - by + kTakeBackTurns) % kTakeBackTurns; }

void Keep(KeptTurn& t) {
  t.state.Take();
  std::memcpy(t.nextSlot, PositionHistory[SlotAfter(HistorySlot)], sizeof t.nextSlot);
  t.recordedPlies = CurrentRecord.Plies();
}

void Restore(const KeptTurn& t) {
  t.state.Put();
  TruncateRecord(t.recordedPlies);
}

}  // namespace

void ClearTakeBacks() {
  g_newest = -1;
  g_count = 0;
}

void NoteTurnStart() {
  g_newest = (g_newest + 1) % kTakeBackTurns;
  if (g_count < kTakeBackTurns) ++g_count;
  Keep(g_turns[g_newest]);
}

const BoardArray& TurnStartBoard() { return g_turns[g_newest < 0 ? 0 : g_newest].state.board; }

bool TakeBackTurns(int turns) {
  if (turns < 1 || turns >= g_count) return false;
  for (int back = 1; back <= turns; ++back) {
    const KeptTurn& t = g_turns[Older(g_newest, back)];
    std::memcpy(PositionHistory[SlotAfter(t.state.historySlot)], t.nextSlot, sizeof t.nextSlot);
  }
  g_newest = Older(g_newest, turns);
  g_count -= turns;
  Restore(g_turns[g_newest]);
  return true;
}

int TurnStartHistorySlot() { return g_turns[g_newest < 0 ? 0 : g_newest].state.historySlot; }

int TurnsKept() { return g_count; }
