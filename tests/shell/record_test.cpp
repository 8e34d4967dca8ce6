// The record of every game: the block a finished game appends, a game quit
// and resumed keeping one record, promotions with their kind, and records
// played back through the rules to the positions the game had.
#include "shell/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/textfile.h"
#include "rules/setup.h"
#include "shell/files.h"
#include "shell/questions.h"
#include "shell_fixture.h"
#include "support/new_game.h"

namespace shelltest {
namespace {

using RecordTest = ShellRun;

constexpr int kWhiteLine = 21;  // the message lines of a 5 x 5 board, White at the bottom
constexpr int kBlackLine = 5;

std::string DateNow() {
  const plat::DateTime t = plat::LocalDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// The result as the screen shows it, and the final board, once the next game
// is asked for.
void AtNextGame(ScriptedConsole& c, std::vector<int> keys, std::string& result, BoardArray* board = nullptr) {
  ScriptedConsole::Rule& r = c.AnswerKeys("PRESS ANY KEY FOR NEXT GAME", std::move(keys), 21);
  r.contains = true;
  r.onSight = [&result, board] {
    const std::string line = Trimmed(Line(22));
    result = line.substr(line.find_first_not_of(' '));
    if (board != nullptr) std::memcpy(*board, GameBoard, sizeof(BoardArray));
  };
}

std::unique_ptr<GameRecord> ParseOnly(const std::string& text, std::string& ending) {
  auto g = std::make_unique<GameRecord>();
  const std::vector<RecordBlock> blocks = SplitRecord(text);
  std::string error;
  EXPECT_EQ(blocks.size(), 1u);
  if (blocks.empty() || !ParseRecordBlock(blocks[0], *g, ending, error)) {
    ADD_FAILURE() << "does not parse: " << error << "\n" << text;
    return nullptr;
  }
  return g;
}

// Two persons: a knight's check, a move taken back, a capture instead, then
// Black resigns; then a second game resigned at once. Each appends its block,
// the taken-back move nowhere in it.
TEST_F(RecordTest, EachFinishedGameAppendsItsBlockWithoutTheMovesTakenBack) {
  console().SetStartDate(2026, 12, 21);
  ScriptedConsole& c = console();
  AnswerNewGameQuestions(c, true, {key::F(4), '1'});
  std::string date, first, second;
  c.Answer("YOUR MOVE?", "5534", kWhiteLine).onSight = [&] { date = DateNow(); };
  c.Answer("YOUR MOVE?", "2131", kBlackLine);
  c.Answer("YOUR MOVE?", "U", kWhiteLine);
  c.Answer("YOUR MOVE?", "2334", kBlackLine);
  c.Answer("YOUR MOVE?", "4131", kWhiteLine);
  c.Answer("YOUR MOVE?", "R", kBlackLine);
  c.Answer("RESIGN (Y/N)?", "Y", kBlackLine);
  AtNextGame(c, {' '}, first);
  AnswerNewGameQuestions(c);
  c.Answer("YOUR MOVE?", "R", kWhiteLine);
  c.Answer("RESIGN (Y/N)?", "Y", kWhiteLine);
  AtNextGame(c, {key::F(1)}, second);
  c.AnswerContaining("QUIT?  ", "Y", 12);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  EXPECT_EQ(first.rfind("WHITE WINS GAME NUMBER 1 IN 2 ROUNDS", 0), 0u) << first;
  EXPECT_EQ(second.rfind("BLACK WINS GAME NUMBER 2 IN 1 ROUND ", 0), 0u) << second;

  const std::string header =
      "VARIANT ZORP\r\n"
      "BOARD 5 X 5\r\n"
      "CASTLING NO\r\n"
      "EN PASSANT NO\r\n";
  const std::string start =
      "LEVEL 1\r\n"
      "START RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\n"
      "OFFICERS RBQN\r\n";
  const std::string expected = "DATE " + date + "\r\n" + header + "PLAYERS WHITE KBD BLACK KBD\r\n" + start +
                               "1. 1,5->3,4 4,3->3,4\r\n"
                               "2. 2,1->3,1\r\n"
                               "RESULT " +
                               first + "\r\n\r\n";
  const std::string text = ReadFile(kRecordFile);
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  // The second game's players are those of its first turn; no move line.
  const std::string rest = text.substr(expected.size());
  EXPECT_EQ(rest.substr(rest.find("\r\n") + 2),
            header + "PLAYERS WHITE KBD BLACK KBD\r\n" + start + "RESULT " + second + "\r\n\r\n");
  EXPECT_EQ(SplitRecord(text).size(), 2u);
  EXPECT_FALSE(Exists(kRecordProgressFile));
}

// A game quit after White's first move and finished by the next run. With its
// record left beside the saved game the block starts at the game's start;
// without it, or with another game's, it starts at the resumed position with
// Black to move. Either way it plays back to the game's final position, and
// its first ply to the position the quit saved.
TEST_F(RecordTest, AGameQuitAndResumedKeepsOneRecord) {
  enum class Left { kItsRecord, kNone, kAnotherGames };
  for (Left left : {Left::kItsRecord, Left::kNone, Left::kAnotherGames}) {
    SCOPED_TRACE(static_cast<int>(left));
    for (const char* file : {kRecordFile, kSettingsFile, kScoreFile}) std::filesystem::remove(file);
    NewConsole();
    {
      ScriptedConsole& c = console();
      AnswerNewGameQuestions(c, true, {key::F(4), '1'});
      c.Answer("YOUR MOVE?", "5534", kWhiteLine);
      c.QuitAt("YOUR MOVE?", kBlackLine);
      ASSERT_EQ(Run(), 0);
    }
    const std::string saved = ReadFile(kSavedGameFile);
    std::string progress = ReadFile(kRecordProgressFile);
    ASSERT_NE(progress.find("\r\n1. 1,5->3,4\r\nSAVED "), std::string::npos) << progress;
    if (left == Left::kNone) std::filesystem::remove(kRecordProgressFile);
    if (left == Left::kAnotherGames) {
      progress.replace(progress.find("MOVE 2"), 6, "MOVE 4");
      WriteFile(kRecordProgressFile, progress);
    }

    NewConsole();
    ScriptedConsole& c = console();
    c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
    c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
    c.Answer("YOUR MOVE?", "2131", kBlackLine);
    c.Answer("YOUR MOVE?", "3413", kWhiteLine);
    std::string result;
    BoardArray final{};
    AtNextGame(c, {key::F(1)}, result, &final);
    c.AnswerContaining("QUIT?  ", "Y", 12);
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(c.AllAnswered());
    EXPECT_FALSE(Exists(kSavedGameFile));
    EXPECT_FALSE(Exists(kRecordProgressFile));

    std::string ending;
    auto g = ParseOnly(ReadFile(kRecordFile), ending);
    ASSERT_NE(g, nullptr);
    const std::string text = ReadFile(kRecordFile);
    if (left == Left::kItsRecord) {
      EXPECT_NE(text.find("\r\nSTART RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\nOFFICERS RBQN\r\n"
                          "1. 1,5->3,4 4,1->3,1\r\n2. 3,4->5,3\r\nRESULT "),
                std::string::npos)
          << text;
      EXPECT_EQ(g->Plies(), 3);
    } else {
      EXPECT_NE(text.find("\r\nSTART RBKQ1/PPPPP/3N1/ppppp/rbkqn BLACK ROUND 1 MOVE 2\r\nOFFICERS RBQN\r\n"
                          "1. ... 4,1->3,1\r\n2. 3,4->5,3\r\nRESULT "),
                std::string::npos)
          << text;
      EXPECT_EQ(g->Plies(), 2);
    }
    EXPECT_EQ(ending, "RESULT " + result);

    std::string error;
    ResetProgramState();
    ASSERT_TRUE(ReplayRecord(*g, g->Plies(), error)) << error;
    for (int r = 0; r <= boardRows; ++r)
      for (int col = 0; col <= boardCols; ++col)
        EXPECT_EQ(GameBoard[r][col], final[r][col]) << r << "," << col;
    if (left == Left::kItsRecord) {
      // The position after the first ply, saved as the game saves it.
      ASSERT_TRUE(ReplayRecord(*g, 1, error)) << error;
      ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, "replayed.tmp"));
      const std::string replayed = ReadFile("replayed.tmp");
      EXPECT_EQ(replayed.substr(replayed.find('\n')), saved.substr(saved.find('\n')));
    }
  }
}

// A pawn's promotion is recorded with the kind chosen (a knight here, not the
// default queen), and the record plays back to that knight.
TEST_F(RecordTest, APromotionIsRecordedWithTheKindChosen) {
  UseZorpBoard(5);
  const char* rows[] = {"..K..", ".....", ".....", "..P..", "....k"};
  for (int r = 1; r <= 5; ++r)
    for (int col = 1; col <= 5; ++col) {
      const char ch = rows[r - 1][col - 1];
      GameBoard[r][col] = ch == 'K' ? -KING : ch == 'P' ? -PAWN : ch == 'k' ? KING : EMPTY;
    }
  GameBoard[0][WHITE] = 2;
  GameBoard[0][BLACK] = 1;
  sideToMove = firstSide = WHITE;
  moveNumber = 7;
  roundNumber = 4;
  ASSERT_TRUE(TransferSavedGameFile(Transfer::kSave, kSavedGameFile));
  WriteFile(kSettingsFile, " 1             1             1             1 \r\n 0            -1 \r\n");
  NewConsole();
  ScriptedConsole& c = console();
  c.Answer("WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?", "1", 6);
  c.Answer("DIFFICULTY LEVEL (1,2,3,4,5,6,7,8,9)?", "1", 1);
  c.Answer("YOUR MOVE?", "2313", kWhiteLine);
  c.Answer("PROMOTE TO WHAT (R=1,B=2,Q=3,N=4)?", "4", kWhiteLine);
  c.Answer("YOUR MOVE?", "R", kBlackLine);
  c.Answer("RESIGN (Y/N)?", "Y", kBlackLine);
  std::string result;
  AtNextGame(c, {key::F(1)}, result);
  c.AnswerContaining("QUIT?  ", "Y", 12);
  ASSERT_EQ(Run(), 0);
  ASSERT_TRUE(c.AllAnswered());
  const std::string text = ReadFile(kRecordFile);
  EXPECT_NE(
      text.find("\r\nSTART 2K2/5/5/2P2/4k WHITE ROUND 4 MOVE 7\r\nOFFICERS RBQN\r\n4. 4,3->5,3=4\r\nRESULT "),
      std::string::npos)
      << text;
  std::string ending, error;
  auto g = ParseOnly(text, ending);
  ASSERT_NE(g, nullptr);
  ResetProgramState();
  ASSERT_TRUE(ReplayRecord(*g, g->Plies(), error)) << error;
  EXPECT_EQ(GameBoard[5][3], -KNIGHT);
  EXPECT_EQ(sideToMove, BLACK);
  EXPECT_EQ(moveNumber, 8);
}

// A good block with one thing spoiled: the parser names the line, the replay
// the ply, and nothing is taken on trust.
TEST(RecordText, DamagedBlocksAndIllegalMovesAreRefusedWithWhere) {
  ResetProgramState();
  const std::string good =
      "DATE 2026-12-21 12:00:05\r\n"
      "VARIANT ZORP\r\n"
      "BOARD 5 X 5\r\n"
      "CASTLING NO\r\n"
      "EN PASSANT NO\r\n"
      "PLAYERS WHITE KBD BLACK KBD\r\n"
      "LEVEL 1\r\n"
      "START RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\n"
      "OFFICERS RBQN\r\n"
      "1. 1,5->3,4 4,1->3,1\r\n"
      "2. 3,4->5,3\r\n"
      "RESULT WHITE WINS GAME NUMBER 1 IN 2 ROUNDS (TIME: 5 SEC)\r\n"
      "\r\n";
  struct Case {
    std::string from;
    std::string to;
    const char* error;  // what the message must say
  };
  const Case cases[] = {
      // A date the game would not write back whole.
      {"12:00:05", std::string("12:00:05").replace(5, 1, 1, '\0'), "line 1: expected DATE"},
      {"12:00:05", "12:00:5x", "line 1: expected DATE"},
      {"2026-12-21 ", "2026/12/21 ", "line 1: expected DATE"},
      {"BOARD 5 X 5", "BOARD 7 X 5", "line 3: expected BOARD"},
      // Blank lines inside a block are passed over, but counted.
      {"1. 1,5->3,4 4,1->3,1\r\n2. 3,4->5,3\r\nRESULT", "\r\n1. 1,5->3,4 4,1->3,1\r\n\n2. 3,4->5,3\r\nRESOLT",
       "line 14: expected a move line, RESULT or SAVED"},
      {"BOARD 5 X 5", "\r\n\r\nBOARD 7 X 5", "line 5: expected BOARD"},
      {"CASTLING NO", "CASTLING MAYBE", "line 4: expected CASTLING"},
      {"VARIANT ZORP\r\nBOARD 5 X 5\r\nCASTLING NO", "VARIANT ZORPER\r\nBOARD 5 X 5\r\nCASTLING KING SIDE",
       "line 4: castling is played only in ZORP"},
      {"PLAYERS WHITE KBD BLACK KBD", "PLAYERS WHITE KBD", "line 6: expected PLAYERS"},
      {"LEVEL 1", "LEVEL 0", "line 7: expected LEVEL"},
      {"LEVEL 1", "LEVEL 10", "line 7: expected LEVEL 1 to 9 or M"},  // the master is M, never 10
      {"LEVEL 1", "LEVEL MM", "line 7: expected LEVEL 1 to 9 or M"},
      {"ppppp/rbkqn", "rbkqn", "line 8: expected START"},
      {"/5/", "/6/", "line 8: expected START"},
      {"/5/", "/PPPPP/", "line 8: expected START"},  // eleven White pieces
      {"OFFICERS RBQN", "OFFICERS RBQ", "line 9: expected OFFICERS"},
      {"OFFICERS RBQN", "OFFICERS RBQX", "line 9: \"RBQX\" are not four piece letters"},
      // Starts no game reaches, judged as the game judges a saved game.
      {"OFFICERS RBQN", "OFFICERS KKKK",
       "line 9: the start is not a position the rules can reach: promotion kind 1 is a king"},
      {"OFFICERS RBQN", "OFFICERS RPQN",
       "line 9: the start is not a position the rules can reach: promotion kind 2 is a pawn"},
      {"ppppp/rbkqn", "ppppp/rbqqn",
       "line 9: the start is not a position the rules can reach: Black has no king"},
      {"START RBKQN", "START RKKQN", "White has more than one king"},
      {"PPPPP/5/ppppp/rbkqn", "PPPP1/5/ppppp/rbkqP", "a White pawn stands on its last row"},
      {"1. 1,5->3,4", "1. 1,5-3,4", "line 10: \"1,5-3,4\" is not a move"},
      {"1. 1,5->3,4", "1 1,5->3,4", "line 10: a move line must start with its round"},
      {"2. 3,4->5,3", "2. 3,4->5,3 4,2->3,2 2,2->3,2", "line 11: a move line holds one or two moves"},
      {"RESULT WHITE", "RESOLT WHITE", "line 12: expected a move line, RESULT or SAVED"},
      {"(TIME: 5 SEC)\r\n", "(TIME: 5 SEC)\r\nMORE\r\n", "line 13: unexpected \"MORE\""},
      {"1,5->3,4 ", "1,5->4,4 ", "ply 1 (round 1, White): 1,5->4,4 is not a legal move"},
      {"4,1->3,1", "2,1->3,1", "ply 2 (round 1, Black): 2,1->3,1 is not a legal move"},
      {"4,1->3,1", "4,1->3,1=6", "ply 2 (round 1, Black): 4,1->3,1=6 names a kind but is not a promotion"},
      {"2. 3,4->5,3", "2. 3,4->5,3 4,2->3,2",
       "ply 4 (round 2, Black): 4,2->3,2 comes after the end of the game"},
      {"START RBKQN/PPPPP/5/ppppp/rbkqn WHITE ROUND 1 MOVE 1\r\nOFFICERS RBQN\r\n1. 1,5->3,4 4,1->3,1\r\n2. "
       "3,4->5,3",
       "START 2K2/5/5/2P2/4k WHITE ROUND 1 MOVE 1\r\nOFFICERS RBQN\r\n1. 4,3->5,3=2",
       "ply 1 (round 1, White): 4,3->5,3=2 promotes without one of the game's four kinds"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.to);
    std::string text = good;
    ASSERT_NE(text.find(k.from), std::string::npos);
    text.replace(text.find(k.from), k.from.size(), k.to);
    const std::vector<RecordBlock> blocks = SplitRecord(text);
    ASSERT_EQ(blocks.size(), 1u);
    auto g = std::make_unique<GameRecord>();
    std::string ending, error;
    if (ParseRecordBlock(blocks[0], *g, ending, error)) {
      EXPECT_FALSE(ReplayRecord(*g, g->Plies(), error));
    }
    EXPECT_NE(error.find(k.error), std::string::npos) << error;
  }
  // The good block itself plays through, and so does it at the master level,
  // which it writes back as it read it.
  for (const char* level : {"LEVEL 1", "LEVEL M"}) {
    SCOPED_TRACE(level);
    std::string text = good;
    text.replace(text.find("LEVEL 1"), 7, level);
    auto g = std::make_unique<GameRecord>();
    std::string ending, error;
    ASSERT_TRUE(ParseRecordBlock(SplitRecord(text)[0], *g, ending, error)) << error;
    EXPECT_EQ(g->level, level[6] == 'M' ? kMasterLevel : 1);
    EXPECT_TRUE(ReplayRecord(*g, g->Plies(), error)) << error;
    EXPECT_EQ(RecordBlockText(*g, ending, true), text);
  }
}

// Every move of a long game is recorded, however many there are: two knights
// going to and fro for 2101 plies, the record written, read back and played
// through to the position the game stood in.
TEST_F(RecordTest, EveryMoveOfALongGameIsRecordedAndPlaysBack) {
  ResetRulesState();
  UseZorpBoard(5);
  std::memset(GameBoard, 0, sizeof GameBoard);
  GameBoard[1][3] = static_cast<PieceCode>(-KING);
  GameBoard[1][5] = static_cast<PieceCode>(-KNIGHT);
  GameBoard[5][3] = static_cast<PieceCode>(KING);
  GameBoard[5][5] = static_cast<PieceCode>(KNIGHT);
  GameBoard[0][WHITE] = GameBoard[0][BLACK] = 2;
  sideToMove = WHITE;
  roundNumber = moveNumber = 1;
  playerType[WHITE] = playerType[BLACK] = KEYBOARD;
  level = 1;
  BeginRecord();
  const MoveRecord cycle[4] = {
      {1, 1, 5, 2, 3, 0}, {1, 5, 5, 4, 3, 0}, {1, 2, 3, 1, 5, 0}, {1, 4, 3, 5, 5, 0}};
  constexpr int kPlies = 2101;
  for (int i = 0; i < kPlies; ++i) RecordMove(i % 2 == 0 ? WHITE : BLACK, cycle[i % 4], GameBoard, GameBoard);
  ASSERT_TRUE(AppendRecord("DRAW IN GAME NUMBER 1 IN 1051 ROUNDS (TIME: 99 SEC)"));
  const std::string text = ReadFile(kRecordFile);
  EXPECT_EQ(text.find("CUT"), std::string::npos);
  EXPECT_NE(text.find("\r\n1051. 1,5->2,3\r\nRESULT "), std::string::npos);
  std::string ending;
  auto g = ParseOnly(text, ending);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Plies(), kPlies);
  EXPECT_EQ(g->cutAfter, 0);
  std::string error;
  ASSERT_TRUE(ReplayRecord(*g, g->Plies(), error)) << error;
  EXPECT_EQ(PositionText(GameBoard, boardRows, boardCols, sideToMove, roundNumber, moveNumber),
            "2K2/2N2/5/5/2k1n BLACK ROUND 1051 MOVE 2102");
  // Taken back to any length, the record keeps exactly that many.
  TruncateRecord(2001);
  EXPECT_EQ(CurrentRecord.Plies(), 2001);
}

// A game resumed at the top of the 16-bit counters: its move lines stay at
// the top round, as the turn loop's counter does, so the block reads back.
TEST_F(RecordTest, MoveLinesAtTheTopRoundStayThereAndReadBack) {
  ResetRulesState();
  StartZorp(5);
  roundNumber = moveNumber = kCounterLimit;
  BeginRecord();
  const RecordedMove moves[] = {{2, 1, 3, 1, 0}, {4, 1, 3, 2, 0}, {2, 2, 3, 2, 0}};
  for (const RecordedMove& m : moves) CurrentRecord.moves.push_back(m);
  const std::string text = RecordBlockText(CurrentRecord, "RESULT DRAW", true);
  EXPECT_NE(text.find("\r\n32767. 2,1->3,1 4,1->3,2\r\n32767. 2,2->3,2\r\nRESULT"), std::string::npos)
      << text;
  std::string ending;
  auto g = ParseOnly(text, ending);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Plies(), 3);
}

// An append the disk cannot take leaves the record as it was; a record cut
// short inside a line gets that line ended before the next block.
TEST_F(RecordTest, AFailedAppendLeavesTheRecordAsItWas) {
  ResetRulesState();
  StartZorp(5);
  roundNumber = moveNumber = 1;
  playerType[WHITE] = KEYBOARD;
  playerType[BLACK] = COMPUTER;
  level = 2;
  BeginRecord();
  // Where there was no record, a failed append leaves none, not an empty one.
  plat::InjectWriteFault(10);
  EXPECT_FALSE(AppendRecord("DRAW IN GAME NUMBER 1 IN 1 ROUND (TIME: 3 SEC)"));
  plat::InjectWriteFault(-1);
  EXPECT_FALSE(Exists(kRecordFile));
  ASSERT_TRUE(AppendRecord("DRAW IN GAME NUMBER 1 IN 1 ROUND (TIME: 3 SEC)"));
  const std::string one = ReadFile(kRecordFile);
  for (long fault : {0L, 1L, 100L}) {
    plat::InjectWriteFault(fault);
    EXPECT_FALSE(AppendRecord("DRAW IN GAME NUMBER 2 IN 1 ROUND (TIME: 3 SEC)"));
    plat::InjectWriteFault(-1);
    EXPECT_EQ(ReadFile(kRecordFile), one) << "fault after " << fault << " bytes";
  }
  // Each lost game is told at the end, and a later append brings none back.
  const std::string lost = "velkris: VELKRIS.REC: 4 games not recorded: No space left on device\n";
  EXPECT_EQ(FileFailureReport(), lost);
  WriteFile(kRecordFile, one + "DATE 2026-12");
  ASSERT_TRUE(AppendRecord("DRAW IN GAME NUMBER 3 IN 1 ROUND (TIME: 3 SEC)"));
  EXPECT_EQ(FileFailureReport(), lost);
  const std::vector<RecordBlock> blocks = SplitRecord(ReadFile(kRecordFile));
  ASSERT_EQ(blocks.size(), 3u);
  auto g = std::make_unique<GameRecord>();
  std::string ending, error;
  EXPECT_FALSE(ParseRecordBlock(blocks[1], *g, ending, error));
  EXPECT_TRUE(ParseRecordBlock(blocks[2], *g, ending, error)) << error;
  EXPECT_EQ(ending, "RESULT DRAW IN GAME NUMBER 3 IN 1 ROUND (TIME: 3 SEC)");
}

}  // namespace
}  // namespace shelltest
