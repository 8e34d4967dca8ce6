// Program-wide settings and game state. Every room reads and writes these
// directly; this header depends on nothing so rules/, ai/ and ui/ may include it.
#pragma once

#include <cstdint>

constexpr int WHITE = 1;
constexpr int BLACK = 2;

// Signed 16-bit: 0 empty, -kind a White piece, +kind a Black piece.
using PieceCode = std::int16_t;
constexpr PieceCode EMPTY = 0;

// --- settings ---------------------------------------------------------------
extern bool colourDisplay;
extern bool soundOn;
extern bool mouseDisabled;
extern int debugLevel;       // 0..2
extern float computerPause;  // seconds, 0.1..9.9 (single precision on purpose)
extern int playerType[3];    // [side]: 1 keyboard, 2 computer
extern int level;            // 1..maxLevel, or kMasterLevel
extern int maxLevel;
// The level past the fixed-depth ones: the master search, which thinks
// masterThinkSeconds a move. Shown as "M" where the others show their digit.
constexpr int kMasterLevel = 10;
constexpr float kDefaultThinkSeconds = 2.0f;
constexpr float kThinkSecondsLow = 0.1f;
constexpr float kThinkSecondsHigh = 60.0f;
extern float masterThinkSeconds;  // kThinkSecondsLow..kThinkSecondsHigh
extern bool variantZorper;
extern bool castlingAllowed;
extern bool queenSideCastling;
extern bool enPassantAllowed;
extern bool whiteAtBottom;
extern int boardRows;  // 5 or 6; 0 until first chosen
extern int boardCols;  // always 5 once chosen

constexpr int KEYBOARD = 1;
constexpr int COMPUTER = 2;
extern const char* const PlayerTypeName[3];  // [1] "KBD", [2] "CMP"

// --- game state -------------------------------------------------------------
// The counters are 16-bit values: they stop at the top instead of wrapping.
constexpr int kCounterLimit = 32767;
constexpr int CountedOn(int counter, int step = 1) {
  return counter > kCounterLimit - step ? kCounterLimit : counter + step;
}
extern int sideToMove;
extern int firstSide;
extern int moveNumber;
extern int roundNumber;
extern int gameNumber;
extern bool gameRunning;
extern bool gameOver;
extern int winner;  // 0 draw, 1 White, 2 Black
extern bool quitRequested;
extern bool resumedGame;
extern bool drawPending;
extern int drawSide;
extern int drawRound;
extern int drawMaterial[3];  // [side]
extern bool drawOfferedThisTurn;
// Per thread, as the search's levels: the main thread's are the game's.
extern constinit thread_local int legalMoveCount[3];  // [side]
extern constinit thread_local bool searchInterrupted;
extern int interruptReason;  // 1 move now, 2 drawn from the keyboard, 3 quit

// --- clocks (seconds) -------------------------------------------------------
extern double gameTime;
extern double totalTime[3];  // [side]
extern double moveTime[3];   // [side]
// The largest clock values their screen fields hold: the game clock's eight
// characters before the time of day (99:59:59), a side's or the move's seven
// digits. The clocks stop there.
constexpr double kGameTimeLimit = 99 * 3600.0 + 59 * 60 + 59;
constexpr double kSideTimeLimit = 9999999;

// --- match score ------------------------------------------------------------
extern int matchTally[3];           // [0] draws, [1] White wins, [2] Black wins
constexpr int kTallyLimit = 32767;  // tallies are 16-bit; they stop here

// --- palette, fixed at start-up from colourDisplay --------------------------
extern int clrBlack, clrBlue, clrGreen, clrCyan, clrRed, clrMagenta, clrBrown, clrWhite, clrBright, clrPrompt;

// --- user colours -----------------------------------------------------------
extern int whiteColour;
extern int blackColour;
extern int tieColour;
extern int lightSquareColour;
extern int panelBackground;
extern int borderColour;

// Fills the palette and the default user colours for a colour or monochrome
// display.
void FixPalette(bool colour);

// Puts the shell's program-wide state back to its start values.
void ResetShellState();

inline bool IsMasterLevel() { return level == kMasterLevel; }
// The level as the legends and the record show it: its digit, or M.
inline char LevelMark(int lv) { return lv == kMasterLevel ? 'M' : static_cast<char>('0' + lv); }

inline bool IsComputer(int side) { return playerType[side] == COMPUTER; }
inline bool BothComputer() { return IsComputer(1) && IsComputer(2); }
