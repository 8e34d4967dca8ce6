/*
 * Defines the program-wide variables that the other modules read and write directly, and gives
 * them their start values. ResetShellState sets the settings, counters, clocks and tallies, then
 * calls FixPalette for the colours. Until it runs, everything but masterThinkSeconds and the name
 * table is zero or false, including level and computerPause.
 */
#include "state/state.h"

bool colourDisplay;
bool soundOn;
bool mouseDisabled;
int debugLevel;
float computerPause;
int playerType[3];
int level;
int maxLevel;
float masterThinkSeconds = kDefaultThinkSeconds;
bool variantZorper;
bool castlingAllowed;
bool queenSideCastling;
bool enPassantAllowed;
bool whiteAtBottom;
int boardRows;
int boardCols;

const char* const PlayerTypeName[3] = {"", "KBD", "CMP"};

int sideToMove;
int firstSide;
int moveNumber;
int roundNumber;
int gameNumber;
bool gameRunning;
bool gameOver;
int winner;
bool quitRequested;
bool resumedGame;
bool drawPending;
int drawSide;
int drawRound;
int drawMaterial[3];
bool drawOfferedThisTurn;
constinit thread_local int legalMoveCount[3] = {};
constinit thread_local bool searchInterrupted = false;
int interruptReason;

double gameTime;
double totalTime[3];
double moveTime[3];

int matchTally[3];

int clrBlack, clrBlue, clrGreen, clrCyan, clrRed, clrMagenta, clrBrown, clrWhite, clrBright, clrPrompt;

int whiteColour;
int blackColour;
int tieColour;
int lightSquareColour;
int panelBackground;
int borderColour;

// Overwrites the user colours too, so colours chosen by the user must be put in place after this
// call.
void FixPalette(bool colour) {
  clrBlack = 0;
  clrBlue = 1;
  clrGreen = colour ? 2 : 7;
  clrCyan = colour ? 3 : 7;
  clrRed = colour ? 4 : 7;
  clrMagenta = colour ? 5 : 7;
  clrBrown = colour ? 6 : 7;
  clrWhite = 7;
  clrBright = 8;
  // Needs clrBrown and clrBright set first: 8 + 6 = 14 in colour, 8 + 7 = 15 in monochrome.
  clrPrompt = clrBright + clrBrown;
  whiteColour = clrWhite;
  blackColour = clrRed;
  tieColour = clrGreen;
  lightSquareColour = clrCyan;
  panelBackground = colour ? 1 : 0;
  borderColour = colour ? 1 : 0;
}

void ResetShellState() {
  colourDisplay = true;
  soundOn = true;
  mouseDisabled = false;
  debugLevel = 0;
  computerPause = 1.0f;
  playerType[0] = 0;
  playerType[WHITE] = KEYBOARD;
  playerType[BLACK] = COMPUTER;
  level = 1;
  maxLevel = 9;
  masterThinkSeconds = kDefaultThinkSeconds;
  variantZorper = false;
  castlingAllowed = false;
  queenSideCastling = false;
  enPassantAllowed = false;
  whiteAtBottom = true;
  boardRows = 0;
  boardCols = 0;

  sideToMove = WHITE;
  firstSide = WHITE;
  moveNumber = 0;
  roundNumber = 0;
  gameNumber = 0;
  gameRunning = false;
  gameOver = false;
  winner = 0;
  quitRequested = false;
  resumedGame = false;
  drawPending = false;
  drawSide = 0;
  drawRound = 0;
  drawOfferedThisTurn = false;
  // Like legalMoveCount below, this resets the calling thread's copy only.
  searchInterrupted = false;
  interruptReason = 0;
  gameTime = 0;
  // Starts at 0 because matchTally[0] counts the draws.
  for (int s = 0; s < 3; ++s) {
    drawMaterial[s] = 0;
    legalMoveCount[s] = 0;
    totalTime[s] = 0;
    moveTime[s] = 0;
    matchTally[s] = 0;
  }
  // Matches colourDisplay = true above; changing that flag later does not change the palette until
  // FixPalette is called again.
  FixPalette(true);
}
