#include "shell/game.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/computer.h"
#include "ai/repetition.h"
#include "ai/trace.h"
#include "display/display.h"
#include "mouse/mouse.h"
#include "platform/backend.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/clocks.h"
#include "shell/event_keys.h"
#include "shell/files.h"
#include "shell/legends.h"
#include "shell/outcome.h"
#include "shell/panel.h"
#include "shell/questions.h"
#include "shell/record.h"
#include "shell/shutdown.h"
#include "shell/takeback.h"
#include "shell/usage.h"
#include "state/state.h"
#include "ui/board_view.h"
#include "ui/computer_view.h"
#include "ui/move_entry.h"
#include "ui/readouts.h"

namespace {

constexpr int kArrowRound = 21;  // from this round the thinking note is two arrowheads

bool g_turnTakenBack = false;  // the turn ended by going back to an earlier one

// A person's U: against the computer its move and the person's before it,
// between two persons the last move. True when the state is back at that
// turn, with the board drawn again.
bool TakeBackForPerson() {
  if (!TakeBackTurns(IsComputer(3 - sideToMove) ? 2 : 1)) return false;
  // The moves on the message lines are no longer on the board, nor the
  // searches that found them.
  for (int side = WHITE; side <= BLACK; ++side) {
    ClearMessageLine(side);
    ClearEvalCount(side);
  }
  DrawBoard(GameBoard);
  return true;
}

void RunProgram(int argc, char** argv, bool terminalHasColour) {
  LoadPieceKindTable();
  plat::SetTextMode(true);
  plat::SetColour(7, 0);
  plat::SetBorder(0);
  plat::SeedRandomFromClock();
  debugLevel = 0;
  gameRunning = false;
  quitRequested = false;
  maxLevel = 9;
  // The letters are every word but --think and its value.
  std::vector<char*> letters;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], kThinkOption) == 0) {
      ++i;
      continue;
    }
    letters.push_back(argv[i]);
  }
  const std::string commandLine = CommandLineText(static_cast<int>(letters.size()), letters.data());
  float thinkSeconds = 0;
  std::string thinkProblem;  // told by main before the screen was taken
  ReadThinkOption(argc, argv, thinkSeconds, thinkProblem);
  mouseDisabled = CommandLineHas(commandLine, 'D');
  DetectDisplay(commandLine, terminalHasColour, colourDisplay, soundOn);
  plat::SetSoundEnabled(soundOn);  // the speaker itself stays silent too
  ShowTitleScreen(soundOn, colourDisplay, kTitleText);
  FixPalette(colourDisplay);
  MouseStart();
  InstallTraceHooks();
  ConnectComputerView();
  InstallEventHandlers();
  ApplyDefaults();
  // The option wins over the file, and is kept in it.
  if (thinkSeconds > 0) masterThinkSeconds = thinkSeconds;
  resumedGame = false;
  TransferSavedGame(Transfer::kLoad);
  for (int& tally : matchTally) tally = 0;
  LoadScores();
  gameNumber = 0;
  // Each pass is one game; the end of a game returns here instead of calling
  // the next one, so a night of games never deepens the stack.
  for (;;) StartGame();
}

}  // namespace

TurnHook afterTurnHook = nullptr;

int VelkrisMain(int argc, char** argv, plat::Backend& console, bool terminalHasColour) {
  plat::SetBackend(&console);
  try {
    RunProgram(argc, argv, terminalHasColour);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

void StartGame() {
  plat::SetTickOn(false);
  DisableAllKeys();
  plat::WaitMusicDone();
  NoticeStopRequest();
  gameNumber = CountedOn(gameNumber);
  gameRunning = false;
  DrawPanel();
  EnableAllKeys();
  ShowClock();
  plat::SetTickOn(true);
  if (!resumedGame) AskVariant();
  ShowTitleLine();
  if (!resumedGame) AskBoardSize();
  PromoRow[WHITE] = boardRows;
  PromoRow[BLACK] = 1;
  if (!resumedGame) {
    PrepareNewGame();
    SetUpPosition();
  }
  AskHomeRow();
  ShowOptions();
  DrawBoard(GameBoard);
  DisableKeys({key::kF7, key::kF8});
  AskDifficultyLevel();
  ShowLevel();
  EnableKeys({key::kF8, key::kF7});
  if (!resumedGame) {
    firstSide = WHITE;
    sideToMove = firstSide;
    roundNumber = 0;
    moveNumber = 0;
    PrepareNewGame();  // the history is cleared for a new game
    drawPending = false;
    drawSide = 0;
    drawRound = 0;
    gameTime = 0;
  }
  totalTime[WHITE] = 0;
  totalTime[BLACK] = 0;
  ShowGameClock();
  ShowSideTimes();
  gameRunning = true;
  gameOver = false;
  PlayGame();
}

void PlayGame() {
  bool firstTurn = true;
  bool takenBack = false;  // this turn starts again from a state taken back
  for (;;) {
    if (!resumedGame && !takenBack) {
      moveNumber = CountedOn(moveNumber);
      if (sideToMove == firstSide) roundNumber = CountedOn(roundNumber);
    }
    if (firstTurn) {
      // The record and the take-backs start from the first turn this run plays.
      if (resumedGame) {
        ResumeRecord();
      } else {
        BeginRecord();
      }
      ClearTakeBacks();
      firstTurn = false;
    }
    if (!takenBack) NoteTurnStart();
    takenBack = false;
    NoticeStopRequest();
    if (quitRequested) ShutDown();
    ShowTurnHeader();
    ShowOptions();
    ShowDrawCountdown();
    resumedGame = false;
    if (soundOn) plat::Beep(100 + std::round(10 * plat::Rnd()), 0.5, 0.1, plat::Wait::kLater);
    plat::WaitMusicDone();  // whether or not the tone sounded

    CountLegalMoves(GameBoard);
    if (legalMoveCount[sideToMove] < 1) {
      gameOver = true;
      winner = 3 - sideToMove;
    }
    if (gameOver) return FinishGame();

    moveTime[sideToMove] = 0;
    drawOfferedThisTurn = false;
    g_turnTakenBack = false;
    const bool turnQuit = PlayTurn();
    if (g_turnTakenBack) {
      takenBack = true;
      continue;
    }
    // Every move made goes through the position history, whose slot moves on.
    const BoardArray& before = TurnStartBoard();
    if (HistorySlot != TurnStartHistorySlot()) RecordMove(sideToMove, ChosenMove, before, GameBoard);
    if (afterTurnHook != nullptr) afterTurnHook();
    if (gameOver) return FinishGame();
    if (turnQuit) ShutDown();

    winner = MaterialWinner();
    if (winner > 0) {
      gameOver = true;
      return FinishGame();
    }
    if (AgreedDrawDue()) {
      gameOver = true;
      winner = 0;
      return FinishGame();
    }
    sideToMove = 3 - sideToMove;
  }
}

bool PlayTurn() {
  bool moved = false;
  if (playerType[sideToMove] == KEYBOARD) {
    for (;;) {
      moved = ReadHumanMove(GameBoard);
      // A hint's EVALS figure goes with the hint: its search played nothing.
      if (hintSearched) ClearEvalCount(sideToMove);
      // A move made as the quit came is finished first: the game is saved at
      // the next turn boundary with the other side to move.
      if (quitRequested && !moved) return true;
      if (!takeBackRequested) break;
      if (TakeBackForPerson()) {
        g_turnTakenBack = true;
        return false;
      }
      // Nothing to take back: the entry starts again with its prompt tone.
    }
  }
  if (!moved) {
    const std::string note = roundNumber < kArrowRound ? "THINKING" : std::string("\x10\x11      ");
    ShowMessage(sideToMove, note, 2);
    ComputerMove(GameBoard);
    if (searchInterrupted && interruptReason == 2) ClearMessageLine(sideToMove);
    if (searchInterrupted && interruptReason == 3) return true;
  }
  return false;
}
