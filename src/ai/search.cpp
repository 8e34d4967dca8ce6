#include "ai/search.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/evaluate.h"
#include "ai/leaf.h"
#include "ai/trace.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "rules/diag.h"
#include "state/state.h"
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
std::uint64_t playedBackLeaves;

namespace {

// Where this search writes its best-move text: the computer's message line,
// fixed when the search starts.
int bestMoveLine;
int bestMoveCol;

// The readout as last written: while no cell of the screen has changed
// since, the next count only needs the digits that differ.
struct EvalReadout {
  bool valid = false;
  std::uint64_t version = 0;
  int line = 0;
  std::uint8_t attr = 0;
  std::uint32_t count = 0;
  // What placed it: the side it was shown for and the settings the message
  // line and the colours follow.
  int side = 0;
  int rows = 0;
  bool bottom = false;
  int panel = 0;
  char text[16] = {};
};
EvalReadout g_readout;

// What Write does for cells first..14 of the readout, which never reach the
// line's end, leaving the cursor after it.
void PutReadoutCells(plat::Screen& screen, const EvalReadout& r, int first) {
  plat::Cell* cells = &screen.cell[screen.line][1];
  for (int j = first; j < 15; ++j) {
    const plat::Cell next{static_cast<std::uint8_t>(r.text[j]), r.attr};
    if (!(cells[j] == next)) {
      cells[j] = next;
      ++screen.version;
    }
  }
  screen.col = 16;
}

// Written at every leaf, so it is built in place instead of through the
// number templates (which give the same text for a count below 10^9).
void ShowEvalCount() {
  plat::Screen& screen = plat::TheScreen();
  EvalReadout& r = g_readout;
  // A larger count than the readout shown, nothing drawn since and nothing
  // changed that places it: only the last digits change, and the cursor and
  // colours end as the full write leaves them.
  if (r.valid && r.version == screen.version && r.side == sideToMove && r.rows == boardRows &&
      r.bottom == whiteAtBottom && r.panel == panelBackground && evalCount > static_cast<double>(r.count) &&
      evalCount < 1e9) {
    const auto n = static_cast<std::uint32_t>(evalCount);
    // The difference (one, or a run of leaf values played back) added
    // digit by digit: a blank before the number counts as a zero.
    int first = 14;
    std::uint32_t add = n - r.count;
    for (int i = 14; add != 0; --i) {
      int digit = (r.text[i] == ' ' ? 0 : r.text[i] - '0') + static_cast<int>(add % 10);
      add /= 10;
      if (digit >= 10) {
        digit -= 10;
        ++add;
      }
      const auto c = static_cast<char>('0' + digit);
      if (r.text[i] != c) {
        r.text[i] = c;
        first = i;
      }
    }
    plat::SetColour(7, panelBackground);
    screen.line = r.line;
    PutReadoutCells(screen, r, first);
    r.version = screen.version;
    r.count = n;
    return;
  }
  int line = 0;
  int col = 0;
  MessageLinePos(sideToMove, line, col);
  plat::SetColour(7, panelBackground);
  plat::Locate(line, 1);
  if (!(evalCount >= 0 && evalCount < 1e9)) {
    r.valid = false;
    plat::Write(FormatNumber(evalCount, "EVALS:#########"));
    return;
  }
  const auto n = static_cast<std::uint32_t>(evalCount);
  std::memcpy(r.text, "EVALS:         ", 16);
  auto m = n;
  int i = 14;
  do {
    r.text[i--] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  r.attr = plat::MakeAttr(screen.fg, screen.bg);
  PutReadoutCells(screen, r, 0);
  r.valid = true;
  r.version = screen.version;
  r.line = screen.line;
  r.count = n;
  r.side = sideToMove;
  r.rows = boardRows;
  r.bottom = whiteAtBottom;
  r.panel = panelBackground;
}

void WriteSpacesToLineEnd() {
  const int n = plat::kCols - plat::CursorCol() + 1;
  if (n > 0) plat::Write(std::string(static_cast<std::size_t>(n), ' '));
}

}  // namespace

std::int16_t ClampScore(float e) {
  if (e < static_cast<float>(kLost)) return kLost;
  if (e > static_cast<float>(kWon)) return kWon;
  return static_cast<std::int16_t>(e);
}

bool IsBetterValue(int v, int b) {
  const bool coin = plat::Rnd() < 0.5;
  return v > b || (v == b && coin);
}

void ScoreLeaf(int L) {
  const float e1 = EvaluateSide(L, LevelSide[L]);
  const float e2 = EvaluateSide(L, 3 - LevelSide[L]);
  levelScore[L] = ClampScore(e1 - e2);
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
      if (soundOn) plat::Beep(1666, 0.5, 0.1, plat::Wait::kLater);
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

namespace {

// Level L's best so far against the value v of its next move; the coin is
// drawn for every move compared, needed or not. True when v is the new best.
inline bool CompareValue(int L, int v) {
  const bool better = IsBetterValue(v, bestScore[L]);
  if (bestScore[L] != kLost && !better) return false;
  bestScore[L] = static_cast<std::int16_t>(v);
  return true;
}

// After a move is compared: true when the best reaches the window's top, the
// rest of the level's moves then being cut off; otherwise the window narrows.
inline bool CutOff(int L) {
  if (bestScore[L] >= windowHigh[L]) return true;
  if (bestScore[L] > windowLow[L]) windowLow[L] = bestScore[L];
  return false;
}

// What RunNode's loop does for moves of level L whose leaf values are kept,
// from the move after moveIndex[L] on, up to the next one before which the
// keyboard is polled (the loop itself tries that one): the same coin draws,
// windows and counts, with the readout written once at the end instead of at
// every leaf, since nothing else draws in between. True when the node is
// done: cut off or out of moves.
bool PlayBackKept(int L, const KeptValues& kept, int count) {
  if (searchInterrupted) return false;
  const int n = kept.known < count ? kept.known : count;
  int i = moveIndex[L];
  int v = 0;
  int played = 0;
  bool done = false;
  while (i < n && pollCountdown > 0) {
    --pollCountdown;
    v = kept.value[i++];
    ++played;
    CompareValue(L, v);
    if (CutOff(L)) {
      done = true;
      break;
    }
  }
  if (played > 0) {
    TraceLevel = debugLevel;
    levelScore[L + 1] = static_cast<std::int16_t>(-v);
    levelScore[L] = static_cast<std::int16_t>(v);
    playedBackLeaves += static_cast<std::uint64_t>(played);
    evalCount += played;
    ShowEvalCount();
  }
  if (!done && i >= count) {
    done = true;
    i = count + 1;  // where the loop's count ends
  }
  moveIndex[L] = i;
  return done;
}

// One node of the search at level L, from CopyLevel on. `moved` is the level
// above the leaves as made on square sets (see leaf.h), or null when the
// level arrays hold the node's position.
void RunNode(int L, MovedParent* moved) {
  const bool leaf = L > searchDepth;
  const bool onSets = moved != nullptr;  // the level arrays are made only when needed
  // The level above the leaves may have been met before in this search: its
  // leaf values are then played back (see leaf.h). Below the root, the best
  // move a level records is never read, so it needs no list while it does.
  bool found = false;
  KeptValues* kept = nullptr;
  if (L == searchDepth && L >= 2 && TraceLevel <= 0 && debugLevel <= 0)
    kept = onSets ? KeptValuesOn(moved->p, moved->bloc, moved->at, moved->boardHash, LevelSide[L], found)
                  : KeptValuesFor(L, found);
  bool listed = !found;
  static LeafParent parent;  // only one level has leaves below it
  static LeafMove leafMoves[2];
  bool leafParent = false;
  int readAhead = 0;  // the move read ahead into leafMoves
  // The level's moves, and what its leaves need of it.
  const auto list = [&] {
    if (onSets) {
      FollowMovedSets(*moved);
      GenerateMovesFrom(moved->p, moved->at, moved->bloc[LevelSide[L]], L, LevelSide[L]);
      leafParent = L == searchDepth && PrepareLeafParentOn(moved->p, moved->at, moved->boardHash, L, parent);
    } else {
      GenerateMoves(L);
      leafParent = L == searchDepth && PrepareLeafParent(L, parent);
    }
  };
  if (listed) list();
  const int count = listed ? MoveList[L].count : kept->count;
  if (kept != nullptr && !found) kept->count = static_cast<std::uint8_t>(count);
  legalMoveCount[LevelSide[L]] = count;

  if (leaf) {
    // The mobility term needs both sides' counts in this position.
    const int side = LevelSide[L];
    LevelSide[L] = 3 - side;
    GenerateMoves(L);
    legalMoveCount[3 - side] = MoveList[L].count;
    LevelSide[L] = side;
    ScoreLeaf(L);
    evalCount += 1;
    ShowEvalCount();
    return;
  }
  if (count < 1) {
    levelScore[L] = kLost;
    return;
  }
  windowHigh[L] = static_cast<std::int16_t>(-windowLow[L - 1]);
  windowLow[L] = static_cast<std::int16_t>(-windowHigh[L - 1]);
  bestScore[L] = kLost;
  moveIndex[L] = 0;
  bool stopped = false;
  // Two and three levels above the leaves, the moves are made on square
  // sets; the level above the leaves has its kept values fetched before each
  // move that leads to it is made. One copy of each such level serves.
  static AboveParent aboveAt[2];
  static MovedParent belowAt[2];
  const int fromLeaves = searchDepth - L;  // 1: the level below has the leaves
  const bool keptBelow = fromLeaves == 1;
  AboveParent& above = aboveAt[keptBelow ? 0 : 1];
  MovedParent& below = belowAt[keptBelow ? 0 : 1];
  bool aboveParent = false;
  if ((fromLeaves == 1 || fromLeaves == 2) && TraceLevel <= 0) {
    aboveParent = onSets ? PrepareAboveParentOn(*moved, above) : PrepareAboveParent(L, above);
  }
  while (!(found && TraceLevel <= 0 && debugLevel <= 0 && PlayBackKept(L, *kept, count)) &&
         ++moveIndex[L] <= count) {
    if (--pollCountdown < 0) {
      pollCountdown = kPollInterval;
      PollSearchKeys();
    }
    if (searchInterrupted) {
      stopped = true;
      break;
    }
    const int i = moveIndex[L];
    const bool playedBack = kept != nullptr && i <= kept->known && TraceLevel <= 0 && debugLevel <= 0;
    if (!playedBack && !listed) {
      // Past the values kept: the rest as if nothing had been played back.
      list();
      listed = true;
      if (MoveList[L].count != count) Stop();
    }
    // The kept values of the next move's level are fetched while this move's
    // is searched (the first move's just before).
    if (keptBelow && aboveParent) {
      if (i == 1) PrefetchKeptValues(above.p, above.boardHash, L, MoveList[L].move[1]);
      if (i < count) PrefetchKeptValues(above.p, above.boardHash, L, MoveList[L].move[i + 1]);
    }
    std::int16_t leafScore = 0;
    if (leafParent) {
      // Each leaf's move is read one move ahead, so that its table entry is
      // fetched by the time it is scored.
      if (readAhead != i) ReadLeafMove(parent, L, MoveList[L].move[i], leafMoves[i & 1]);
      if (i < count) {
        ReadLeafMove(parent, L, MoveList[L].move[i + 1], leafMoves[(i + 1) & 1]);
        readAhead = i + 1;
      }
    }
    const bool scored =
        playedBack || (leafParent && TraceLevel <= 0 && debugLevel <= 0 &&
                       ScoreMovedLeaf(parent, L, MoveList[L].move[i], leafMoves[i & 1], leafScore));
    if (playedBack) {
      leafScore = static_cast<std::int16_t>(-kept->value[i - 1]);
      ++playedBackLeaves;
    }
    bool made = false;  // the move was made on the level arrays, to be taken back
    if (scored) {
      // What the leaf's own node would have done besides.
      TraceLevel = debugLevel;
      levelScore[L + 1] = leafScore;
      evalCount += 1;
      ShowEvalCount();
    } else {
      if (aboveParent && TraceLevel <= 0 && debugLevel <= 0 && MoveOnSets(above, L, i, below)) {
        // What TryMove and SearchNode would do, on square sets.
        TraceLevel = debugLevel;
        ++currentLevel;
        RunNode(L + 1, &below);
        --currentLevel;
        if (TraceLevel > 0) ShowLevelBoard(currentLevel);
        made = below.made;
      } else {
        if (onSets) MakeMovedParent(L, *moved);
        TryMove(1, L, moveIndex[L]);
        if (TraceLevel > 0) ShowWindowField(L);
        SearchNode();
        made = true;
      }
      if (searchInterrupted) {
        // The value of a move cut short is not used.
        if (made) UndoTriedMove(L, moveIndex[L]);
        stopped = true;
        break;
      }
    }
    const int v = -levelScore[L + 1];
    levelScore[L] = static_cast<std::int16_t>(v);
    if (made) UndoTriedMove(L, moveIndex[L]);
    if (kept != nullptr) KeepValue(*kept, i, scored, v);
    if (CompareValue(L, v) && listed) RecordBestMove(L, moveIndex[L]);
    if (TraceLevel > 0) ShowValueLines(L, v);
    if (CutOff(L)) break;
  }
  if (!stopped) levelScore[L] = bestScore[L];
}

}  // namespace

void SearchNode() {
  if (searchInterrupted) return;
  TraceLevel = debugLevel;
  ++currentLevel;
  const int L = currentLevel;

  CopyLevel(L);
  if (TraceLevel > 0) ShowLevelBoard(L);
  RunNode(L, nullptr);

  --currentLevel;
  if (TraceLevel > 0) ShowLevelBoard(currentLevel);
}

void SearchBestMove() {
  searchDepth = level;
  // Nothing kept by an earlier search is used: settings may have changed.
  ForgetLeaves(searchDepth);
  g_readout.valid = false;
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
  g_readout.valid = false;
}
