// Playing and announcing every game move, the "DRAW IN" countdown, elapsed
// times as hh:mm:ss, and the timed pause.
#pragma once

#include <string>

#include "rules/board.h"
#include "rules/moves.h"

// The move the current turn plays (board coordinates), filled by the move
// entry for a person and by the computer player for the computer.
extern MoveRecord ChosenMove;

// Writes ChosenMove on the mover's message line, plays it for sideToMove,
// copies the result into board, redraws it and records the new position.
void AnnounceAndMakeMove(BoardArray& board);
// Plays the move for sideToMove at the engine's root level and copies the
// result into board: the game's own road, shown or not.
void MakeGameMove(BoardArray& board, const MoveRecord& move);
// Stores board in the next slot of the position history (10 wraps to 1).
void RecordPosition(const BoardArray& board);
// Writes, or erases, the countdown to an agreed draw beside the board.
void ShowDrawCountdown();
// hh:mm:ss for a number of seconds (hours have as many digits as they need).
std::string FormatDuration(double seconds);
// Waits the given seconds of the time of day, as a polling point that reads
// no keys: events are handled and typed keys stay queued. A wait across
// midnight ends early.
void Pause(double seconds);
