// The record of every game. VELKRIS.REC in the files' folder gets one block
// appended per finished game; while a game is interrupted, its block so far
// waits in VELKRIS.MOV beside VELKRIS.TMP, so that a game quit and resumed
// keeps one record. Squares are board coordinates (row 1 is White's home
// row), as velkris-engine writes moves, so a record does not depend on how
// the board was shown. A block reads:
//
//   DATE 2026-12-21 14:30:05
//   VARIANT ZORP
//   BOARD 5 X 5
//   CASTLING NO                        (or QUEEN SIDE, KING SIDE)
//   EN PASSANT NO                      (or YES)
//   PLAYERS WHITE KBD BLACK CMP
//   LEVEL 2                            (1 to 9, or M for the master level)
//   START RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1
//   OFFICERS RBQN
//   1. 2,3->3,3 4,3->3,2
//   2. 1,5->2,4 3,2->2,3=6
//   RESULT BLACK WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: 9 SEC)
//
// and an empty line. START gives rows 1 to R, capitals White, small letters
// Black, a digit a run of empty squares; OFFICERS the kinds a pawn may become
// in the order the promotion question lists them; a move line the round and
// White's move then Black's ("..." for a move made before the record began);
// "=K" the kind a pawn became. Every move of the game is there, however long
// it was. VELKRIS.MOV ends with a SAVED line giving the position the saved
// game holds, in START's form, instead of RESULT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/moves.h"

// The most of a record file that is read: far beyond any record played, and
// still in memory at once.
constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

struct RecordedMove {
  std::int8_t fromRow, fromCol, toRow, toCol;
  std::int8_t promoKind;  // the kind a pawn became; 0 for every other move
};

struct GameRecord {
  char date[20];  // YYYY-MM-DD HH:MM:SS, local time at the first turn
  bool zorper;
  int rows, cols;
  bool castling, queenSide, enPassant;
  int players[3];  // [side]: KEYBOARD or COMPUTER at the first turn
  int level;
  BoardArray start;  // row 0 holds the piece counts
  int startSide, startRound, startMove;
  int officers[5];                  // slots 1..4
  std::vector<RecordedMove> moves;  // every move played, in order
  // A block of an older version, which kept 2000 moves, may end its list
  // with "CUT AFTER MOVE N": then N, and the game went on unrecorded.
  int cutAfter;

  int Plies() const { return static_cast<int>(moves.size()); }
};

// The record of the game being played.
extern GameRecord CurrentRecord;

// --- during a game -------------------------------------------------------------
// A new record from the game state as the game's first turn starts.
void BeginRecord();
// The interrupted game's record from VELKRIS.MOV when it belongs to the game
// just resumed (its SAVED position is the game's); a new record from the
// resumed position otherwise.
void ResumeRecord();
// The move just played by `side`, with the boards before and after it (the
// kind a pawn became is read from the board).
void RecordMove(int side, const MoveRecord& move, const BoardArray& before, const BoardArray& after);
// Forgets the moves after the first `plies` (they were taken back).
void TruncateRecord(int plies);
// Appends the finished game's block, with the result line, to VELKRIS.REC.
// These three note their outcome for the report of failed writes.
bool AppendRecord(const std::string& result);
bool SaveRecordProgress();
bool DeleteRecordProgress();

// --- text ----------------------------------------------------------------------
// "RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1" for a board of that size
// (the piece-kind table gives the letters).
std::string PositionText(const BoardArray& board, int rows, int cols, int side, int round, int move);
// A position of that form into board (row 0 the piece counts), the side to
// move and the counters; false when it is not one.
bool ParsePositionText(const std::string& text, int rows, int cols, BoardArray& board, int& side, int& round,
                       int& move);
// "2,3->1,3", with "=K" for a promotion.
std::string RecordedMoveText(const RecordedMove& m);
// The move of such a text; false when it is not one.
bool ParseRecordedMove(const std::string& word, RecordedMove& m);
// The block's lines (each ended by CR LF) up to the moves, then `lastLine`
// and, when `blankAfter`, an empty line.
std::string RecordBlockText(const GameRecord& g, const std::string& lastLine, bool blankAfter);

// --- reading -------------------------------------------------------------------
struct RecordBlock {
  std::vector<std::string> lines;
  std::vector<int> numbers;  // each line's 1-based line in the file
  void Add(const std::string& line, int number) {
    lines.push_back(line);
    numbers.push_back(number);
  }
};
// The blocks of a record file: each starts at a DATE line; blank lines are
// dropped; anything before the first DATE line is a block of its own, which
// does not parse.
std::vector<RecordBlock> SplitRecord(const std::string& text);
// One block into g; its last line (RESULT ... or SAVED ...) into `ending`.
// False, with the reason, when a line is missing, out of order or malformed.
bool ParseRecordBlock(const RecordBlock& block, GameRecord& g, std::string& ending, std::string& error);
// Sets the game state to the record's start and plays its first `plies` moves
// through the rules as the game plays them (legality, promotion kinds, the
// position history), the counters advancing as the turn loop advances them.
// False, with the ply, the move and why, at the first move that is not legal.
bool ReplayRecord(const GameRecord& g, int plies, std::string& error);

// Puts the record state back to its start values.
void ResetRecordState();
