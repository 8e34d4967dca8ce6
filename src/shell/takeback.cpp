#include "shell/takeback.h"

#include <cstring>

#include "shell/record.h"
#include "state/state.h"

namespace {

// The position history changes by one slot per move, so a turn keeps only
// the slot its move will overwrite, as it was: going back restores those
// slots newest first.
struct TurnState {
  BoardArray board;
  BoardArray nextSlot;  // PositionHistory[the slot after historySlot] before the move
  int historySlot;
  int sideToMove, moveNumber, roundNumber;
  bool drawPending;
  int drawSide, drawRound;
  int drawMaterial[3];
  int recordedPlies;
};

// A ring: g_count turns end at g_newest, the current turn's.
TurnState g_turns[kTakeBackTurns];
int g_newest = -1;
int g_count = 0;

// The slot RecordPosition fills after this one.
int SlotAfter(int slot) { return slot >= kHistorySlots || slot < 0 ? 1 : slot + 1; }

int Older(int index, int by) { return (index - by + kTakeBackTurns) % kTakeBackTurns; }

void Keep(TurnState& t) {
  std::memcpy(t.board, GameBoard, sizeof t.board);
  std::memcpy(t.nextSlot, PositionHistory[SlotAfter(HistorySlot)], sizeof t.nextSlot);
  t.historySlot = HistorySlot;
  t.sideToMove = sideToMove;
  t.moveNumber = moveNumber;
  t.roundNumber = roundNumber;
  t.drawPending = drawPending;
  t.drawSide = drawSide;
  t.drawRound = drawRound;
  t.drawMaterial[WHITE] = drawMaterial[WHITE];
  t.drawMaterial[BLACK] = drawMaterial[BLACK];
  t.recordedPlies = CurrentRecord.Plies();
}

void Restore(const TurnState& t) {
  std::memcpy(GameBoard, t.board, sizeof t.board);
  HistorySlot = t.historySlot;
  sideToMove = t.sideToMove;
  moveNumber = t.moveNumber;
  roundNumber = t.roundNumber;
  drawPending = t.drawPending;
  drawSide = t.drawSide;
  drawRound = t.drawRound;
  drawMaterial[WHITE] = t.drawMaterial[WHITE];
  drawMaterial[BLACK] = t.drawMaterial[BLACK];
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

const BoardArray& TurnStartBoard() { return g_turns[g_newest < 0 ? 0 : g_newest].board; }

bool TakeBackTurns(int turns) {
  if (turns < 1 || turns >= g_count) return false;
  for (int back = 1; back <= turns; ++back) {
    const TurnState& t = g_turns[Older(g_newest, back)];
    std::memcpy(PositionHistory[SlotAfter(t.historySlot)], t.nextSlot, sizeof t.nextSlot);
  }
  g_newest = Older(g_newest, turns);
  g_count -= turns;
  Restore(g_turns[g_newest]);
  return true;
}

int TurnStartHistorySlot() { return g_turns[g_newest < 0 ? 0 : g_newest].historySlot; }

int TurnsKept() { return g_count; }
