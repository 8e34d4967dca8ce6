// The record reader, over VELKRIS.MOV on resume and every record replay
// reads: any text splits into blocks that hold every line but the empty
// ones; a block that parses holds only values the game can play, its text as
// the game writes it parses back to the same record and the same text, and
// its moves play through the rules to the end or stop at a named ply, after
// which the position is one the game saves and resumes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rules/board.h"
#include "shell/files.h"
#include "shell/record.h"
#include "shell/reset.h"
#include "state/state.h"

namespace {

// Blocks parsed and replayed per input.
constexpr std::size_t kBlocksChecked = 4;

// The input's lines as the splitter sees them: cut at LF, one CR dropped
// from the end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// Every line but the empty ones is in a block, in order, under its number.
void CheckSplit(const std::string& text, const std::vector<RecordBlock>& blocks) {
  const std::vector<std::string> lines = Lines(text);
  std::size_t next = 0;  // the input's next line to be found in a block
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const RecordBlock& block = blocks[b];
    FUZZ_CHECK(!block.lines.empty() && block.numbers.size() == block.lines.size());
    if (b > 0) FUZZ_CHECK(block.lines[0].compare(0, 5, "DATE ") == 0);
    for (std::size_t k = 0; k < block.lines.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(block.numbers[k]) - 1;
      FUZZ_CHECK(at >= next && at < lines.size() && lines[at] == block.lines[k]);
      for (; next < at; ++next) FUZZ_CHECK(lines[next].empty());
      ++next;
    }
  }
  for (; next < lines.size(); ++next) FUZZ_CHECK(lines[next].empty());
}

bool Kind(int k) { return k >= 1 && k <= kKindCount; }

// The board of `rows` rows: codes of the piece-kind table, nothing outside
// the board, at most a bloc's pieces a side, counted in row 0.
void CheckBoard(const BoardArray& board, int rows, int cols) {
  int pieces[3] = {0, 0, 0};
  for (int r = 0; r <= kMaxBoardRows; ++r)
    for (int c = 0; c <= kMaxBoardCols; ++c) {
      if (r == 0) continue;
      const int code = board[r][c];
      FUZZ_CHECK(code >= -kKindCount && code <= kKindCount);
      if (r > rows || c == 0 || c > cols) FUZZ_CHECK(code == EMPTY);
      if (code != EMPTY) ++pieces[code < 0 ? WHITE : BLACK];
    }
  for (int side = WHITE; side <= BLACK; ++side)
    FUZZ_CHECK(pieces[side] <= kBlocSize && board[0][side] == pieces[side]);
}

void CheckRanges(const GameRecord& g, const std::string& ending) {
  FUZZ_CHECK(std::strlen(g.date) == 19);
  FUZZ_CHECK((g.rows == 5 || g.rows == 6) && g.cols == 5);
  FUZZ_CHECK(!g.zorper || !g.castling);
  FUZZ_CHECK(g.castling || !g.queenSide);
  for (int side = WHITE; side <= BLACK; ++side)
    FUZZ_CHECK(g.players[side] == KEYBOARD || g.players[side] == COMPUTER);
  FUZZ_CHECK(g.level >= 1 && g.level <= 9);
  CheckBoard(g.start, g.rows, g.cols);
  FUZZ_CHECK(g.startSide == WHITE || g.startSide == BLACK);
  FUZZ_CHECK(g.startRound >= 1 && g.startRound <= kCounterLimit && g.startMove >= 1 &&
             g.startMove <= kCounterLimit);
  for (int slot = 1; slot <= 4; ++slot) FUZZ_CHECK(Kind(g.officers[slot]));
  FUZZ_CHECK(g.cutAfter == 0 || g.cutAfter == g.Plies());
  for (const RecordedMove& m : g.moves) {
    for (int v : {m.fromRow, m.fromCol, m.toRow, m.toCol}) FUZZ_CHECK(v >= 1 && v <= 9);
    FUZZ_CHECK(m.promoKind == 0 || Kind(m.promoKind));
  }
  FUZZ_CHECK(ending.compare(0, 7, "RESULT ") == 0 || ending.compare(0, 6, "SAVED ") == 0);
}

bool SameMove(const RecordedMove& a, const RecordedMove& b) {
  return a.fromRow == b.fromRow && a.fromCol == b.fromCol && a.toRow == b.toRow && a.toCol == b.toCol &&
         a.promoKind == b.promoKind;
}

// Equal in every field.
bool SameRecord(const GameRecord& a, const GameRecord& b) {
  bool same = std::strcmp(a.date, b.date) == 0 && a.zorper == b.zorper && a.rows == b.rows &&
              a.cols == b.cols && a.castling == b.castling && a.queenSide == b.queenSide &&
              a.enPassant == b.enPassant && a.players[WHITE] == b.players[WHITE] &&
              a.players[BLACK] == b.players[BLACK] && a.level == b.level &&
              std::memcmp(a.start, b.start, sizeof a.start) == 0 && a.startSide == b.startSide &&
              a.startRound == b.startRound && a.startMove == b.startMove && a.cutAfter == b.cutAfter &&
              a.moves.size() == b.moves.size();
  for (int slot = 1; slot <= 4; ++slot) same = same && a.officers[slot] == b.officers[slot];
  for (std::size_t i = 0; same && i < a.moves.size(); ++i) same = SameMove(a.moves[i], b.moves[i]);
  return same;
}

// The block as the game writes it reads back to the same record, and
// writing that gives the same text again.
void CheckRewrite(const GameRecord& g, const std::string& ending) {
  const std::string text = RecordBlockText(g, ending, false);
  const std::vector<RecordBlock> blocks = SplitRecord(text);
  FUZZ_CHECK(blocks.size() == 1);
  static GameRecord again;
  std::string ending2, error;
  if (!ParseRecordBlock(blocks[0], again, ending2, error)) {
    std::fprintf(stderr, "rewritten block refused: %s\n%s", error.c_str(), text.c_str());
    fuzz::Fail("a block as the game writes it does not read back");
  }
  FUZZ_CHECK(ending2 == ending);
  FUZZ_CHECK(SameRecord(again, g));
  FUZZ_CHECK(RecordBlockText(again, ending2, false) == text);
}

// The moves through the rules: all of them, or a refusal naming its ply;
// then the position is one the game keeps and resumes (replay -o writes it).
void CheckReplay(const GameRecord& g) {
  ResetProgramState();
  std::string error;
  if (!ReplayRecord(g, g.Plies(), error)) {
    FUZZ_CHECK(error.compare(0, 4, "ply ") == 0);
    return;
  }
  FUZZ_CHECK(boardRows == g.rows && boardCols == g.cols && (sideToMove == WHITE || sideToMove == BLACK));
  CheckBoard(GameBoard, boardRows, boardCols);
  BoardArray played;
  std::memcpy(played, GameBoard, sizeof played);
  FUZZ_CHECK(TransferSavedGame(Transfer::kSave));
  std::memset(GameBoard, 0, sizeof GameBoard);
  FUZZ_CHECK(TransferSavedGame(Transfer::kLoad));
  FUZZ_CHECK(std::memcmp(played, GameBoard, sizeof played) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkDir();
  // The piece letters the reader knows kinds by.
  ResetProgramState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<RecordBlock> blocks = SplitRecord(text);
  CheckSplit(text, blocks);
  static GameRecord g;
  for (std::size_t b = 0; b < blocks.size() && b < kBlocksChecked; ++b) {
    std::string ending = "unchanged", error;
    if (!ParseRecordBlock(blocks[b], g, ending, error)) {
      FUZZ_CHECK(error.compare(0, 5, "line ") == 0);
      continue;
    }
    CheckRanges(g, ending);
    CheckRewrite(g, ending);
    CheckReplay(g);
  }
  return 0;
}
