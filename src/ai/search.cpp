#include "ai/search.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/evaluate.h"
#include "ai/trace.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "rules/diag.h"
#include "shell/state.h"
#include "ui/board_view.h"

int searchDepth;
int currentLevel;
std::int16_t levelScore[kTopLevel + 1];
std::int16_t bestScore[kSearchLevels + 1];
std::int16_t windowLow[kSearchLevels + 1];
std::int16_t windowHigh[kSearchLevels + 1];
int moveIndex[kSearchLevels + 1];
MoveRecord bestLine[kSearchLevels + 1];
double evalCount;
int pollCountdown;

namespace {

// Where this search writes its best-move text: the computer's message line,
// fixed when the search starts.
int bestMoveLine;
int bestMoveCol;

std::int16_t Clamp16(float d) {
  if (d < static_cast<float>(kLost)) d = static_cast<float>(kLost);
  if (d > static_cast<float>(kWon)) d = static_cast<float>(kWon);
  return static_cast<std::int16_t>(d);
}

// Written at every leaf, so it is built in place instead of through the
// number templates (which give the same text for a count below 10^9).
void ShowEvalCount() {
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  plat::SetColour(7, panelBackground);
  plat::Locate(line, 1);
  if (!(evalCount >= 0 && evalCount < 1e9)) {
    plat::Write(FormatNumber(evalCount, "EVALS:#########"));
    return;
  }
  char text[] = "EVALS:         ";
  auto n = static_cast<std::uint32_t>(evalCount);
  int i = static_cast<int>(sizeof text) - 2;
  do {
    text[i--] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  // What Write does for these fifteen cells, which never reach the line's end.
  plat::Screen& screen = plat::TheScreen();
  const std::uint8_t attr = plat::MakeAttr(screen.fg, screen.bg);
  plat::Cell* cells = &screen.cell[screen.line][screen.col];
  for (std::size_t j = 0; j + 1 < sizeof text; ++j) {
    const plat::Cell next{static_cast<std::uint8_t>(text[j]), attr};
    if (!(cells[j] == next)) {
      cells[j] = next;
      ++screen.version;
    }
  }
  screen.col += static_cast<int>(sizeof text - 1);
}

// Leaves repeat: different move orders reach the same position, and a leaf's
// outcome (both sides' move counts, the move list it leaves behind and its
// value) depends on nothing but the level's position and the game's settings,
// which stay fixed for one search. So it is kept, exactly, in a small table.
struct LeafKey {
  std::int8_t board[kMaxBoardRows * kMaxBoardCols];
  std::int8_t bloc[2][kBlocSize][2];  // entries 1..count as (row, col), the rest zero
  std::int8_t count[2];
  std::int8_t side;
  std::int8_t flags;  // InCheck and KingPresent of both sides
};

constexpr int kLeafListMax = 40;
struct LeafMemo {
  LeafKey key;
  std::uint32_t search;  // the search that stored it; 0: empty
  std::int16_t score;
  std::int16_t moves[3];
  std::int16_t listCount;
  std::int16_t listLength;  // entries kept, with what the first list left beyond the count
  MoveRecord list[kLeafListMax];
};

constexpr std::size_t kLeafMemos = 4096;
LeafMemo g_leafMemo[kLeafMemos];
std::uint8_t g_leafVictim[kLeafMemos / 2];  // per set: the way the next new leaf replaces
std::uint32_t g_search = 0;
LeafKey g_leafKey;
std::size_t g_leafSlot = 0;
bool g_leafKeyed = false;

// Fills g_leafKey for level L; false when the leaf must not be kept (the
// diagnostics are on, or en passant could look at a differing level above).
bool MakeLeafKey(int L) {
  if (TraceLevel > 0 || boardRows < 1 || boardRows > kMaxBoardRows) return false;
  const std::size_t rowBytes = sizeof(LevelBoard[L][0]) * static_cast<std::size_t>(boardRows);
  if (enPassantAllowed && std::memcmp(&LevelBoard[L][1][0], &LevelBoard[L - 1][1][0], rowBytes) != 0)
    return false;
  LeafKey& k = g_leafKey;
  std::memset(&k, 0, sizeof k);
  int i = 0;
  for (int r = 1; r <= boardRows; ++r) {
    for (int c = 1; c <= kMaxBoardCols; ++c) {
      const PieceCode code = LevelBoard[L][r][c];
      if (code < -kKindCount || code > kKindCount) return false;
      k.board[i++] = static_cast<std::int8_t>(code);
    }
  }
  for (int s = 1; s <= 2; ++s) {
    const BlocList& b = Bloc[L][s];
    if (b.count < 0 || b.count > kBlocSize) return false;
    k.count[s - 1] = static_cast<std::int8_t>(b.count);
    for (int e = 1; e <= b.count; ++e) {
      const BlocEntry be = b.entry[e];
      if (be.row < 0 || be.row > kMaxBoardRows || be.col < 0 || be.col > kMaxBoardCols) return false;
      k.bloc[s - 1][e - 1][0] = static_cast<std::int8_t>(be.row);
      k.bloc[s - 1][e - 1][1] = static_cast<std::int8_t>(be.col);
    }
  }
  k.side = static_cast<std::int8_t>(LevelSide[L]);
  k.flags = static_cast<std::int8_t>(InCheck[L][1] | InCheck[L][2] << 1 | KingPresent[L][1] << 2 |
                                     KingPresent[L][2] << 3);
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  const auto* w = reinterpret_cast<const unsigned char*>(&k);
  std::size_t j = 0;
  for (; j + 8 <= sizeof k; j += 8) {
    std::uint64_t x;
    std::memcpy(&x, w + j, 8);
    h = (h ^ x) * 0xff51afd7ed558ccdull;
  }
  for (; j < sizeof k; ++j) h = (h ^ w[j]) * 0x100000001b3ull;
  h ^= h >> 29;
  // Two ways per set: a leaf may sit in either, so two positions whose
  // hashes meet do not keep pushing each other out.
  g_leafSlot = static_cast<std::size_t>(h) & (kLeafMemos - 2);
  return true;
}

// A kept outcome for this leaf, put back as the leaf would have left it.
bool RecallLeaf(int L) {
  g_leafKeyed = MakeLeafKey(L);
  if (!g_leafKeyed) return false;
  const LeafMemo* hit = nullptr;
  for (std::size_t way = 0; way < 2; ++way) {
    const LeafMemo& c = g_leafMemo[g_leafSlot + way];
    if (c.search == g_search && std::memcmp(&c.key, &g_leafKey, sizeof g_leafKey) == 0) hit = &c;
  }
  if (hit == nullptr) return false;
  const LeafMemo& m = *hit;
  // The way used last is kept; the other one takes the next newcomer.
  g_leafVictim[g_leafSlot / 2] = static_cast<std::uint8_t>(1 - (&m - &g_leafMemo[g_leafSlot]));
  legalMoveCount[1] = m.moves[1];
  legalMoveCount[2] = m.moves[2];
  MoveList[L].count = m.listCount;
  std::memcpy(&MoveList[L].move[1], m.list, sizeof(MoveRecord) * static_cast<std::size_t>(m.listLength));
  levelScore[L] = m.score;
  return true;
}

void KeepLeaf(int L, int firstCount) {
  if (!g_leafKeyed) return;
  const int length = firstCount > MoveList[L].count ? firstCount : MoveList[L].count;
  if (length > kLeafListMax) return;
  std::uint8_t& victim = g_leafVictim[g_leafSlot / 2];
  LeafMemo& m = g_leafMemo[g_leafSlot + victim];
  victim = static_cast<std::uint8_t>(1 - victim);
  m.key = g_leafKey;
  m.search = g_search;
  m.score = levelScore[L];
  m.moves[1] = static_cast<std::int16_t>(legalMoveCount[1]);
  m.moves[2] = static_cast<std::int16_t>(legalMoveCount[2]);
  m.listCount = static_cast<std::int16_t>(MoveList[L].count);
  m.listLength = static_cast<std::int16_t>(length);
  std::memcpy(m.list, &MoveList[L].move[1], sizeof(MoveRecord) * static_cast<std::size_t>(length));
}

void WriteSpacesToLineEnd() {
  const int n = plat::kCols - plat::CursorCol() + 1;
  if (n > 0) plat::Write(std::string(static_cast<std::size_t>(n), ' '));
}

}  // namespace

bool IsBetterValue(int v, int b) {
  const bool coin = plat::Rnd() < 0.5;
  return v > b || (v == b && coin);
}

void ScoreLeaf(int L) {
  const float e1 = EvaluateSide(L, LevelSide[L]);
  const float e2 = EvaluateSide(L, 3 - LevelSide[L]);
  levelScore[L] = Clamp16(e1 - e2);
}

void RecordBestMove(int L, int i) {
  if (L == 1 && i < 1) {
    MessageLinePos(sideToMove, bestMoveLine, bestMoveCol);
    plat::SetColour(7, panelBackground);
    plat::Locate(bestMoveLine, bestMoveCol);
    WriteSpacesToLineEnd();
    return;
  }
  if (L == 1) {
    SetSideColour(sideToMove, 1);
    plat::Locate(bestMoveLine, bestMoveCol);
    plat::Write(FormatNumber(::level, "BEST MOVE (#): "));
  }
  bestLine[L] = MoveList[L].move[i];
  if (L != 1) return;

  const MoveRecord& m = bestLine[1];
  std::string text = std::to_string(DisplayRow(m.FromRow)) + "," + std::to_string(DisplayCol(m.FromCol)) +
                     "->" + std::to_string(DisplayRow(m.ToRow)) + "," + std::to_string(DisplayCol(m.ToCol));
  if (TraceLevel > 0) text += " (" + std::to_string(std::abs(static_cast<int>(bestScore[1]))) + ")";

  const int length = static_cast<int>(text.size());
  if (plat::kCols - length + 1 < plat::CursorCol()) WriteSpacesToLineEnd();
  const int line = plat::CursorLine();
  plat::Write(text);
  plat::SetColour(7, panelBackground);
  if (plat::CursorLine() == line) WriteSpacesToLineEnd();
}

void UndoTriedMove(int L, int i) {
  if (MoveList[L].move[i].MoveStatus < 1) Stop();
  if (TraceLevel > 0) DimTraceLine(0, L);
  if (i < 1 || i > MoveList[L].count) Stop();
  const MoveRecord& m = MoveList[L].move[i];
  UndoMove(1, L, LevelSide[L], m.FromRow, m.FromCol, m.ToRow, m.ToCol);
}

void PollSearchKeys() {
  plat::Poll();  // function keys and the clock tick run here
  // A hang-up or stop signal is a confirmed quit, noticed here at once rather
  // than at the next clock tick.
  if (plat::StopPending()) quitRequested = true;
  if (quitRequested) {
    interruptReason = 3;
    searchInterrupted = true;
    return;
  }
  const int k = plat::ReadKey();
  if (k == key::kNone) return;
  if (k == key::kEsc) {
    // Only once there is a root move to play.
    if (bestLine[1].MoveStatus > 0) {
      if (soundOn) {
        plat::Tone(1666, 0.5);
        plat::Tone(0, 0.1);
      }
      plat::WaitMusicDone();
      interruptReason = 1;
      searchInterrupted = true;
    }
    return;
  }
  if (k == '!') {
    if (soundOn) plat::PlayTune("MBMLT255L64O3G#GF#FEDC");
    plat::WaitMusicDone();
    interruptReason = 2;
    searchInterrupted = true;
    gameOver = true;
    winner = 0;
  }
}

void SearchNode() {
  if (searchInterrupted) return;
  TraceLevel = debugLevel;
  ++currentLevel;
  const int L = currentLevel;

  CopyLevel(L);
  if (TraceLevel > 0) ShowLevelBoard(L);
  const bool leaf = L > searchDepth;
  const bool recalled = leaf && RecallLeaf(L);
  if (!recalled) {
    GenerateMoves(L);
    legalMoveCount[LevelSide[L]] = MoveList[L].count;
  }

  if (leaf) {
    if (!recalled) {
      // The mobility term needs both sides' counts in this position.
      const int firstCount = MoveList[L].count;
      const int side = LevelSide[L];
      LevelSide[L] = 3 - side;
      GenerateMoves(L);
      legalMoveCount[3 - side] = MoveList[L].count;
      LevelSide[L] = side;
      ScoreLeaf(L);
      KeepLeaf(L, firstCount);
    }
    evalCount += 1;
    ShowEvalCount();
  } else if (MoveList[L].count < 1) {
    levelScore[L] = kLost;
  } else {
    windowHigh[L] = static_cast<std::int16_t>(-windowLow[L - 1]);
    windowLow[L] = static_cast<std::int16_t>(-windowHigh[L - 1]);
    bestScore[L] = kLost;
    moveIndex[L] = 0;
    bool stopped = false;
    while (++moveIndex[L] <= MoveList[L].count) {
      if (--pollCountdown < 0) {
        pollCountdown = kPollInterval;
        PollSearchKeys();
      }
      if (searchInterrupted) {
        stopped = true;
        break;
      }
      TryMove(1, L, moveIndex[L]);
      if (TraceLevel > 0) ShowWindowField(L);
      SearchNode();
      if (searchInterrupted) {
        // The value of a move cut short is not used.
        UndoTriedMove(L, moveIndex[L]);
        stopped = true;
        break;
      }
      const int v = -levelScore[L + 1];
      levelScore[L] = static_cast<std::int16_t>(v);
      UndoTriedMove(L, moveIndex[L]);
      // The coin is drawn for every move compared, needed or not.
      const bool better = IsBetterValue(v, bestScore[L]);
      if (bestScore[L] == kLost || better) {
        bestScore[L] = static_cast<std::int16_t>(v);
        RecordBestMove(L, moveIndex[L]);
      }
      if (TraceLevel > 0) ShowValueLines(L, v);
      if (bestScore[L] >= windowHigh[L]) break;
      if (bestScore[L] > windowLow[L]) windowLow[L] = bestScore[L];
    }
    if (!stopped) levelScore[L] = bestScore[L];
  }

  --currentLevel;
  if (TraceLevel > 0) ShowLevelBoard(currentLevel);
}

void SearchBestMove() {
  searchDepth = level;
  // Nothing kept by an earlier search is used: settings may have changed.
  if (++g_search == 0) {
    for (LeafMemo& m : g_leafMemo) m.search = 0;
    g_search = 1;
  }
  RecordBestMove(1, 0);
  evalCount = 0;
  pollCountdown = 0;
  plat::DiscardKeys();
  for (int L = 0; L <= kSearchLevels; ++L) {
    bestLine[L].MoveStatus = 0;
    windowLow[L] = kLost;
    windowHigh[L] = kWon;
  }
  currentLevel = 0;
  SearchNode();
  if (currentLevel != 0) Stop();
}

void ResetAiState() {
  searchDepth = 0;
  currentLevel = 0;
  for (auto& s : levelScore) s = 0;
  for (int L = 0; L <= kSearchLevels; ++L) {
    bestScore[L] = 0;
    windowLow[L] = 0;
    windowHigh[L] = 0;
    moveIndex[L] = 0;
    bestLine[L] = MoveRecord{};
  }
  evalCount = 0;
  pollCountdown = 0;
  bestMoveLine = 0;
  bestMoveCol = 0;
}
