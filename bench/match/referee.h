// One game of a match with the game's rules as referee: the turn loop as the
// game runs it between two computers, with the players of player.h choosing
// the moves. Every move goes through the rules as a move of the game does,
// the record is the game's own, and the game ends as the game ends one: the
// side to move without a legal move loses, a king taken or a side without
// pieces loses, a draw offered and accepted, the refused-draw countdown.
// Beyond the game's rules: a cap on the game's length (a draw), and a player
// that has no move to give or gives one that is not legal forfeits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player.h"
#include "shell/record.h"

// The position a game starts from: the variant's set-up with its seed
// (ZORPER's drawn home rows), then the opening's moves, played through the
// rules before the players take over.
struct Opening {
  std::uint64_t setupSeed = 1;
  // A position of its own instead of the set-up, in the record's START form
  // ("K4/5/1q3/5/4k WHITE ROUND 1 MOVE 1"), the officers the variant's.
  std::string position;
  std::vector<RecordedMove> moves;
  std::string text;  // as the openings file writes it
};

struct GameSetup {
  bool zorper = false;
  int rows = 5;
  Opening opening;
  std::uint64_t searchSeed = 1;  // the game's random generator, which the search draws from
  int maxRounds = 200;           // a game still going after this many rounds is a draw
  int gameNumber = 1;            // for the record's result line
};

enum class EndReason {
  kNoLegalMove,          // the side to move had none: it lost
  kKingCaptured,         // the mover took the king (or its own went)
  kNoPieces,             // a side was left without pieces
  kDrawAgreed,           // an offer accepted
  kCountdown,            // a refused offer's countdown ran out
  kCountdownRepetition,  // the position repeated while it ran
  kLengthCap,            // maxRounds played without an end
  kForfeit,              // a player had no move, or gave one that is not legal
  kNotPlayed,            // the game could not start: its opening, or a player
};
const char* EndReasonText(EndReason reason);

struct GameResult {
  int winner = 0;  // 0 draw, WHITE or BLACK
  EndReason reason = EndReason::kLengthCap;
  std::string detail;  // the forfeit's cause, who offered the draw
  int plies = 0;       // moves played, the opening's included
  std::string block;   // the game's VELKRIS.REC block, ended by its empty line
};

// Plays one game in this process: all program state is set afresh, so a
// process may play several in turn (the tests do), but only one at a time.
GameResult PlayMatchGame(const GameSetup& setup, Player& white, Player& black);

// Sets the game state to the setup's start (no opening move played yet), as
// the referee does; false, with why, when its position is not one.
bool SetUpMatchStart(const GameSetup& setup, std::string& why);
// True when the opening's moves are legal from its start, one after the other;
// otherwise false with why.
bool OpeningIsLegal(bool zorper, int rows, const Opening& opening, std::string& why);
// The index in MoveList[1] of the listed move matching the squares and, for a
// promotion, the kind (0 when the move's kind is 0: the default promotion);
// 0 when none matches. MoveList[1] must hold sideToMove's moves of GameBoard.
int FindListedMove(int fromRow, int fromCol, int toRow, int toCol, int promoKind);
