/*
 * Referees one game on the program-wide state, from set-up to the finished record block. Each turn
 * runs StartTurn, which counts and lists the moves, then finds the opening's or the player's move
 * in that list, plays it with PlayListedMove and tests for an end with AfterMove. OpeningIsLegal
 * takes the same steps without players or a record. Since board, counters and winner are shared,
 * only one game can be in progress in a process, and level 1 must hold the moves of sideToMove
 * whenever a move is looked up.
 */
#include "referee.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ai/computer.h"
#include "ai/repetition.h"
#include "platform/random.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/setup.h"
#include "shell/clocks.h"
#include "shell/outcome.h"
#include "shell/reset.h"
#include "state/state.h"
#include "ui/readouts.h"

const char* EndReasonText(EndReason reason) {
  switch (reason) {
    case EndReason::kNoLegalMove:
      return "no legal move";
    case EndReason::kKingCaptured:
      return "king captured";
    case EndReason::kNoPieces:
      return "no pieces left";
    case EndReason::kDrawAgreed:
      return "draw agreed";
    case EndReason::kCountdown:
      return "draw countdown";
    case EndReason::kCountdownRepetition:
      return "repetition in the countdown";
    case EndReason::kLengthCap:
      return "length cap";
    case EndReason::kForfeit:
      return "forfeit";
    case EndReason::kNotPlayed:
      return "not played";
  }
  return "?";
}

// Returns the move's index in level 1's list, which counts from 1, so 0 can mean that there is no
// such move.
int FindListedMove(int fromRow, int fromCol, int toRow, int toCol, int promoKind) {
  int defaultKind = 0;
  for (int i = 1; i <= MoveList[1].count; ++i) {
    const MoveRecord& m = MoveList[1].move[i];
    if (m.FromRow != fromRow || m.FromCol != fromCol || m.ToRow != toRow || m.ToCol != toCol) continue;
    // An exact match of the kind wins at once; the default promotion is only remembered, and is
    // used if the whole list has no exact match.
    if (m.PromoKind == promoKind) return i;
    // A promotion named without its kind takes the game's default one.
    if (promoKind == 0 && m.PromoKind == OfficerKinds[DefaultPromoSlot]) defaultKind = i;
  }
  return defaultKind;
}

bool SetUpMatchStart(const GameSetup& setup, std::string& why) {
  // The reset comes first, then the set-up, then the match's own values, each overwriting what the
  // one before left.
  ResetProgramState();
  SetUpGameWith({setup.zorper, setup.rows, false, false, false}, setup.opening.setupSeed);
  playerType[WHITE] = COMPUTER;
  playerType[BLACK] = COMPUTER;
  computerPause = 0;
  firstSide = WHITE;
  sideToMove = WHITE;
  roundNumber = 0;
  moveNumber = 0;
  drawPending = false;
  drawSide = 0;
  drawRound = 0;
  drawMaterial[WHITE] = drawMaterial[BLACK] = 0;
  gameTime = 0;
  gameNumber = setup.gameNumber;
  gameOver = false;
  winner = 0;
  if (setup.opening.position.empty()) return true;
  int side = 0;
  int round = 0;
  int move = 0;
  if (!ParsePositionText(setup.opening.position, boardRows, boardCols, GameBoard, side, round, move)) {
    why = "\"" + setup.opening.position + "\" is not a position of this board";
    return false;
  }
  // The first turn counts itself on to the position's counters.
  sideToMove = side;
  // For round 12, move 30 with firstSide to move, this stores 11 and 29 and StartTurn brings them
  // to 12 and 30. With the other side to move the round stays 12, since StartTurn counts a round
  // only on firstSide's turn.
  roundNumber = side == firstSide ? round - 1 : round;
  moveNumber = move - 1;
  return true;
}

namespace {

// The game's local date and time for the record (the search's console has a
// clock of its own).
void DateRecord(GameRecord& g) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::memcpy(g.date, text, sizeof g.date - 1);
  g.date[sizeof g.date - 1] = 0;
}

// What a turn led to. `reason` means something only when `over` is true, and the winner is not
// here but in the program-wide `winner`.
struct Turn {
  bool over = false;
  EndReason reason = EndReason::kLengthCap;
  std::string detail;
};

// The end of the game on the board after sideToMove's move, as the turn
// loop tests it: material and the kings, then the countdown.
Turn AfterMove() {
  Turn t;
  winner = MaterialWinner();
  if (winner > 0) {
    t.over = true;
    // GameBoard[0] is read as each side's number of pieces; a win with pieces left on both sides
    // must be a king's capture.
    t.reason =
        GameBoard[0][WHITE] < 1 || GameBoard[0][BLACK] < 1 ? EndReason::kNoPieces : EndReason::kKingCaptured;
    return t;
  }
  // This only chooses between the two reasons; whether the game ends here is AgreedDrawDue's
  // decision.
  const bool repeated = drawPending && PositionRepeated(kHistorySlots, 1);
  if (AgreedDrawDue()) {
    t.over = true;
    winner = 0;
    t.reason = repeated ? EndReason::kCountdownRepetition : EndReason::kCountdown;
  }
  return t;
}

// Plays the listed move through the rules as the game plays a move, and
// records it.
void PlayListedMove(int index) {
  // The move is copied out of the list, so it does not depend on what the calls below do to level
  // 1.
  const MoveRecord m = MoveList[1].move[index];
  static BoardArray before;
  // MakeGameMove changes GameBoard in place, and RecordMove needs the board from both before and
  // after. It also takes sideToMove as the mover, so callers pass the turn on only afterwards.
  std::memcpy(before, GameBoard, sizeof before);
  ChosenMove = m;
  MakeGameMove(GameBoard, m);
  RecordPosition(GameBoard);
  RecordMove(sideToMove, m, before, GameBoard);
}

// The turn's first steps, as the turn loop takes them: the counters, the
// record begun at the first turn, both sides' moves counted. False when the
// side to move has none.
bool StartTurn(bool first) {
  moveNumber = CountedOn(moveNumber);
  if (sideToMove == firstSide) roundNumber = CountedOn(roundNumber);
  // The record begins after the counters have moved on, so that they already stand at the first
  // turn's numbers.
  if (first) BeginRecord();
  drawOfferedThisTurn = false;
  CountLegalMoves(GameBoard);
  // CountLegalMoves leaves level 1 with sideToMove's moves listed.
  return legalMoveCount[sideToMove] >= 1;
}

// A player's turn: its offer answered by the other, then its move.
Turn PlayerTurn(Player& mover, Player& other, const GameRecord& game) {
  Turn t;
  const int side = sideToMove;
  TurnChoice choice = mover.ChooseMove(game);
  // An offer made while a countdown is already running is ignored.
  if (choice.offersDraw && !drawPending) {
    // 3 - side is the opponent, the sides being 1 and 2. An accepted offer ends the game at once
    // and the chosen move is not played.
    if (other.AcceptsDraw(3 - side)) {
      t.over = true;
      winner = 0;
      t.reason = EndReason::kDrawAgreed;
      t.detail = std::string("offered by ") + (side == WHITE ? "white" : "black");
      return t;
    }
    // A refused offer starts the countdown, and the mover still plays the chosen move this turn.
    StartDrawCountdown(GameBoard, 3 - side);
  }
  // The player's search may have used level 1: list the moves again.
  LoadRootPosition(GameBoard);
  GenerateMoves(1);
  // Only the squares and the promotion kind are taken from the player; the move played is the
  // rules' own entry in the list.
  const int index = choice.move.MoveStatus > 0
                        ? FindListedMove(choice.move.FromRow, choice.move.FromCol, choice.move.ToRow,
                                         choice.move.ToCol, choice.move.PromoKind)
                        : 0;
  // A missing or illegal move loses the game for the mover. The player's own failure text comes
  // first as the explanation, then the illegal move, then the lack of any.
  if (index == 0) {
    t.over = true;
    winner = 3 - side;
    t.reason = EndReason::kForfeit;
    if (!choice.failure.empty()) {
      t.detail = choice.failure;
    } else if (choice.move.MoveStatus > 0) {
      RecordedMove r{static_cast<std::int8_t>(choice.move.FromRow),
                     static_cast<std::int8_t>(choice.move.FromCol),
                     static_cast<std::int8_t>(choice.move.ToRow), static_cast<std::int8_t>(choice.move.ToCol),
                     static_cast<std::int8_t>(choice.move.PromoKind)};
      t.detail = RecordedMoveText(r) + " is not a legal move";
    } else {
      t.detail = "no move given";
    }
    return t;
  }
  PlayListedMove(index);
  return AfterMove();
}

}  // namespace

bool OpeningIsLegal(bool zorper, int rows, const Opening& opening, std::string& why) {
  GameSetup setup;
  setup.zorper = zorper;
  setup.rows = rows;
  setup.opening = opening;
  // The check plays on the program-wide board, so it wipes out any game in progress.
  if (!SetUpMatchStart(setup, why)) return false;
  for (std::size_t i = 0; i < opening.moves.size(); ++i) {
    const RecordedMove& r = opening.moves[i];
    // No record is begun: it would want the clock of a back end.
    if (!StartTurn(false) || FindListedMove(r.fromRow, r.fromCol, r.toRow, r.toCol, r.promoKind) == 0) {
      why = "move " + std::to_string(i + 1) + ", " + RecordedMoveText(r) + ", is not legal there";
      return false;
    }
    // The list StartTurn made is still in place, so the lookup finds the same move again.
    PlayListedMove(FindListedMove(r.fromRow, r.fromCol, r.toRow, r.toCol, r.promoKind));
    // This holds for the last move too: an opening must leave a game to play.
    if (AfterMove().over) {
      why = "the game is over after move " + std::to_string(i + 1);
      return false;
    }
    sideToMove = 3 - sideToMove;
  }
  return true;
}

GameResult PlayMatchGame(const GameSetup& setup, Player& white, Player& black) {
  const auto started = std::chrono::steady_clock::now();
  GameResult result;
  if (!SetUpMatchStart(setup, result.detail)) {
    result.reason = EndReason::kNotPlayed;
    return result;
  }
  // Seeding after the set-up makes the later random draws start from searchSeed, whatever the
  // set-up drew.
  plat::SeedRandom(setup.searchSeed);
  Player* players[3] = {nullptr, &white, &black};
  // White's level goes first, then Black's; when neither player has one, `level` is 9.
  int recordLevel = white.RecordLevel() > 0 ? white.RecordLevel() : black.RecordLevel();
  level = recordLevel > 0 ? recordLevel : 9;

  Turn end;
  bool first = true;
  std::size_t openingPly = 0;
  bool playersStarted = false;
  // With maxRounds 200 the cap takes effect when firstSide is to move and 200 rounds have been
  // counted, before StartTurn would count the next.
  for (;;) {
    // The cap falls between rounds, so the record's count is the cap's.
    if (sideToMove == firstSide && roundNumber >= setup.maxRounds) {
      end.over = true;
      end.reason = EndReason::kLengthCap;
      winner = 0;
      break;
    }
    const bool canMove = StartTurn(first);
    if (first) {
      // The date can be set only now, as StartTurn has just begun the record.
      DateRecord(CurrentRecord);
      first = false;
    }
    if (!canMove) {
      end.over = true;
      end.reason = EndReason::kNoLegalMove;
      winner = 3 - sideToMove;
      break;
    }
    if (openingPly < setup.opening.moves.size()) {
      const RecordedMove& r = setup.opening.moves[openingPly++];
      const int index = FindListedMove(r.fromRow, r.fromCol, r.toRow, r.toCol, r.promoKind);
      if (index == 0) {
        end.over = true;
        end.reason = EndReason::kNotPlayed;
        end.detail = "the opening's " + RecordedMoveText(r) + " is not legal";
        winner = 0;
        break;
      }
      PlayListedMove(index);
      end = AfterMove();
    } else {
      // The players start only once the opening is over, so the record they are given already
      // holds its moves. If one cannot start, the game ends as kNotPlayed without a winner and the
      // other may not be started at all.
      if (!playersStarted) {
        playersStarted = true;
        std::string why;
        for (int side = WHITE; side <= BLACK && !end.over; ++side) {
          if (players[side]->StartGame(CurrentRecord, why)) continue;
          end.over = true;
          end.reason = EndReason::kNotPlayed;
          end.detail = why;
          winner = 0;
        }
        if (end.over) break;
      }
      end = PlayerTurn(*players[sideToMove], *players[3 - sideToMove], CurrentRecord);
    }
    if (end.over) break;
    // The turn passes only when the game goes on; every ending leaves the loop before this.
    sideToMove = 3 - sideToMove;
  }

  // ResultText is passed nothing, so the program-wide result must be final before the block is
  // made.
  gameOver = true;
  gameTime = std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  result.winner = winner;
  result.reason = end.reason;
  result.detail = end.detail;
  result.plies = CurrentRecord.Plies();
  result.block = RecordBlockText(CurrentRecord, "RESULT " + ResultText(), true);
  return result;
}
