// Fairy-Stockfish as a player of ZORP, over UCI, with one thread.
//
// Its ZORP is chess on a board of 5 columns and 5 or 6 rows, with the game's
// rules where it can express them: a side without a legal move loses
// (stalemateValue = loss), no fifty-move rule (nMoveRule = 0), the pawns'
// single step only and no castling (the game's options that it cannot
// express stay off), promotion to the four officers. It is told the game's
// start and every move; the referee judges every end.
//
// Draws within the game's rules: it offers one as a computer above level 4
// does, when its best value is hopeless or the position came up three times
// before, with its score in the game's units (a pawn is 100 to it and 150 in
// the game's evaluation: units = 3/2 x centipawns; a mate for it 32767,
// against it -32767); and, since it scores a repeated position as a draw,
// whenever the position came up before (the computer offers only on the
// third time, which a cycle of two moves a side never reaches). It answers
// an offer as the computer answers one: by its side's evaluation in the game,
// and yes to a repeated position.
#pragma once

#include <string>

#include "player.h"
#include "players.h"
#include "uci_engine.h"

class FairyStockfishPlayer : public EntryPlayer {
 public:
  FairyStockfishPlayer(const PlayerEntry& entry, const PlayerSettings& settings)
      : EntryPlayer(entry, settings) {}
  ~FairyStockfishPlayer() override;
  bool StartGame(const GameRecord& game, std::string& failure) override;
  TurnChoice ChooseMove(const GameRecord& game) override;
  bool AcceptsDraw(int side) override;

 private:
  UciProcess engine_;
  std::string folder_;  // where its variant definition is written
  int lastValue_ = 0;   // its latest search's score, in the game's units
};

// Starts Fairy-Stockfish at the settings' path with one thread, the
// settings' table and the variant of their board, its definition written in
// `folder` (a new temporary folder, named there, when it is empty).
bool StartFairyStockfish(UciProcess& engine, const PlayerSettings& settings, std::string& folder,
                         std::string& why);
// Removes the folder StartFairyStockfish made.
void RemoveVariantFolder(const std::string& folder);
// One search: the position (the start and the moves) and the go command
// sent; then its best move and its last exact score (in the game's units)
// read, waiting up to `seconds` before telling it to stop. False, with why,
// when no move came.
void SendSearch(UciProcess& engine, const GameRecord& game, const std::string& go);
bool ReadSearch(UciProcess& engine, double seconds, RecordedMove& best, int& value, std::string& why);

// The level whose draw offers it makes.
constexpr int kFairyStockfishOfferLevel = 9;

// The variant's name and its definition for Fairy-Stockfish's VariantPath.
std::string FairyVariantName(int rows);
std::string FairyVariantDefinition(int rows);
// A position as FEN: rows from the top (Black's home row) down, capitals
// White, "w" or "b", no castling, no en passant square.
std::string UciFen(const BoardArray& board, int rows, int cols, int side);
// "b2b3", "a4a5q": files a.. are the columns, ranks the rows.
std::string UciMoveText(const RecordedMove& m);
// False when the text is not a move of a board of up to 9 x 9.
bool ParseUciMove(const std::string& text, RecordedMove& m);
// The score of an "info ... score cp N | mate N ..." line in the game's
// units; false when the line carries no exact score (no score, or a bound).
bool ScoreInGameUnits(const std::string& infoLine, int& value);
