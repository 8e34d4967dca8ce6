#include "shell/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/folder.h"
#include "platform/format.h"
#include "platform/textfile.h"
#include "rules/board.h"
#include "rules/kinds.h"
#include "shell/game_state.h"
#include "state/state.h"

namespace {

std::string g_folder;         // set once at start-up, before any file is touched
int g_lockError = 0;          // why the run went without its lock; 0: it has it
bool g_scoreDamaged = false;  // VELKRIS.SCR could not be read; not yet kept aside
bool g_scoreKept = false;     // and it now is, as VELKRIS.SCR.BAD

// The latest outcome of each of the game's writes this run, in the order the
// report tells them.
struct Outcome {
  const char* name;
  bool failed;  // the latest save or delete failed
  FileWrite write;
  int error;
  int lost;         // appends that failed
  bool notResumed;  // what stood there may not be written, so it was not read
};
Outcome g_outcomes[] = {{kSavedGameFile, false, FileWrite::kSave, 0, 0, false},
                        {kRecordProgressFile, false, FileWrite::kSave, 0, 0, false},
                        {kScoreFile, false, FileWrite::kSave, 0, 0, false},
                        {kSettingsFile, false, FileWrite::kSave, 0, 0, false},
                        {kRecordFile, false, FileWrite::kAppend, 0, 0, false}};

Outcome* OutcomeOf(const char* name) {
  for (Outcome& o : g_outcomes)
    if (std::strcmp(o.name, name) == 0) return &o;
  return nullptr;
}

bool ValidSize(int rows, int cols) { return (rows == 5 || rows == 6) && cols == 5; }

bool ReadCode(plat::TextReader& in, PieceCode& out) {
  int v = 0;
  if (!in.ReadInt(v) || v < -kKindCount || v > kKindCount) return false;
  out = static_cast<PieceCode>(v);
  return true;
}

// Rows 0..rows, cols 0..cols of one board; the rest stays empty.
bool ReadBoard(plat::TextReader& in, BoardArray& b, int rows, int cols) {
  for (auto& row : b)
    for (PieceCode& cell : row) cell = EMPTY;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c)
      if (!ReadCode(in, b[r][c])) return false;
  return true;
}

void WriteBoard(plat::TextWriter& out, const BoardArray& b, int rows, int cols) {
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) out.WriteInt(b[r][c]);
}

double ClampedClock(double seconds, double limit) {
  return seconds < 0 ? 0 : seconds > limit ? limit : seconds;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

std::string PositionProblem(const BoardArray& board, int rows, int cols, const int officers[5]) {
  static const char* const kSideName[3] = {"", "White", "Black"};
  if (!ValidSize(rows, cols)) return "the board is not 5 x 5 or 6 x 5";
  for (int slot = 1; slot <= 4; ++slot) {
    const int kind = officers[slot];
    // A pawn becomes any kind but a pawn or a king (the readers take no
    // kind outside the table).
    if (kind == PAWN || kind == KING)
      return "promotion kind " + std::to_string(slot) + " is " + (kind == KING ? "a king" : "a pawn") +
             ", which no pawn may become";
  }
  int pieces[3] = {0, 0, 0};
  int kings[3] = {0, 0, 0};
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const PieceCode code = board[r][c];
      if (code == EMPTY) continue;
      const int side = code < 0 ? WHITE : BLACK;
      const int kind = KindOf(code);
      ++pieces[side];
      if (kind == KING) ++kings[side];
      // A piece that promotes stands on its last row only as what it became.
      const bool lastRow = r == (side == WHITE ? rows : 1);
      bool became = false;
      for (int slot = 1; slot <= 4; ++slot) became = became || officers[slot] == kind;
      if (IsPawnLike(code) && lastRow && !became)
        return std::string("a ") + kSideName[side] + " " + LowerCase(kKinds[kind].name) +
               " stands on its last row";
    }
  for (int side = WHITE; side <= BLACK; ++side) {
    if (kings[side] != 1)
      return std::string(kSideName[side]) + (kings[side] == 0 ? " has no king" : " has more than one king");
    // A bloc has room for ten pieces, and row 0 holds the counts.
    if (pieces[side] > kBlocSize)
      return std::string(kSideName[side]) + " has more than " + std::to_string(kBlocSize) + " pieces";
    if (board[0][side] != pieces[side])
      return std::string("the piece count of ") + kSideName[side] + " is not that of the board";
  }
  return {};
}

namespace {

bool LoadSavedGame(const char* path, int& openError, std::string* problem) {
  plat::TextReader in;
  openError = 0;
  if (!in.Open(path)) {
    openError = in.OpenError();
    return false;
  }
  // Read here first, so that nothing of a bad file reaches the game.
  GameState g;
  TurnState& t = g.turn;

  if (!in.ReadDouble(g.gameTime) || !in.ReadDouble(g.totalTime[WHITE]) || !in.ReadDouble(g.totalTime[BLACK]))
    return false;
  g.gameTime = ClampedClock(g.gameTime, kGameTimeLimit);
  for (int side = WHITE; side <= BLACK; ++side)
    g.totalTime[side] = ClampedClock(g.totalTime[side], kSideTimeLimit);

  if (!in.ReadInt(t.sideToMove) || !in.ReadInt(g.firstSide)) return false;
  if (t.sideToMove != WHITE && t.sideToMove != BLACK) t.sideToMove = WHITE;
  if (g.firstSide != WHITE && g.firstSide != BLACK) g.firstSide = WHITE;

  if (!in.ReadInt(t.moveNumber) || !in.ReadInt(t.roundNumber) || !in.ReadFlag(g.castlingAllowed) ||
      !in.ReadFlag(g.queenSideCastling) || !in.ReadFlag(g.enPassantAllowed))
    return false;
  if (t.moveNumber < 1) t.moveNumber = 1;
  if (t.roundNumber < 1) t.roundNumber = 1;

  // The size decides how many numbers follow, so it is checked first.
  if (!in.ReadInt(g.boardRows) || !in.ReadInt(g.boardCols) || !ValidSize(g.boardRows, g.boardCols))
    return false;
  const int rows = g.boardRows;
  const int cols = g.boardCols;

  if (!ReadBoard(in, t.board, rows, cols)) return false;

  if (!in.ReadInt(g.defaultPromoSlot) || g.defaultPromoSlot < 1 || g.defaultPromoSlot > 4) return false;
  for (int slot = 1; slot <= 4; ++slot)
    if (!in.ReadInt(g.officerKinds[slot]) || g.officerKinds[slot] < 1 || g.officerKinds[slot] > kKindCount)
      return false;

  if (!in.ReadInt(t.historySlot) || t.historySlot < 0 || t.historySlot > kHistorySlots) return false;
  for (int slot = 1; slot <= kHistorySlots; ++slot)
    if (!ReadBoard(in, g.history[slot], rows, cols)) return false;

  if (!in.ReadFlag(t.drawPending) || !in.ReadInt(t.drawSide) || !in.ReadInt(t.drawRound) ||
      !in.ReadInt(t.drawMaterial[WHITE]) || !in.ReadInt(t.drawMaterial[BLACK]))
    return false;
  if (t.drawSide < 0 || t.drawSide > 2) return false;
  // A running countdown indexes the refusing side's counts.
  if (t.drawPending && t.drawSide == 0) return false;
  // A running countdown shows the refusing side's lead in pieces, which were
  // piece counts at the refusal.
  for (int side = WHITE; side <= BLACK; ++side)
    if (t.drawPending && (t.drawMaterial[side] < 0 || t.drawMaterial[side] > kBlocSize)) return false;

  // Only a position the rules can reach: the engine relies on it.
  if (std::string why = PositionProblem(t.board, rows, cols, g.officerKinds); !why.empty()) {
    if (problem != nullptr) *problem = why;
    return false;
  }

  // The whole file is good: only now does the game see it.
  g.Put();
  resumedGame = true;
  return true;
}

}  // namespace

bool WriteSavedGame(plat::TextWriter& out) {
  GameState g;
  g.Take();
  const TurnState& t = g.turn;
  // Without a board of a playable size there is no game to save, and the
  // arrays would be read out of bounds.
  if (!ValidSize(g.boardRows, g.boardCols)) {
    out.Abandon();
    return false;
  }
  const int rows = g.boardRows;
  const int cols = g.boardCols;

  out.WriteDouble(g.gameTime);
  out.NextZone();
  out.WriteDouble(g.totalTime[WHITE]);
  out.NextZone();
  out.WriteDouble(g.totalTime[BLACK]);
  out.EndLine();

  out.WriteInt(t.sideToMove);
  out.NextZone();
  out.WriteInt(g.firstSide);
  out.EndLine();

  out.WriteInt(t.moveNumber);
  out.NextZone();
  out.WriteInt(t.roundNumber);
  out.NextZone();
  out.WriteFlag(g.castlingAllowed);
  out.NextZone();
  out.WriteFlag(g.queenSideCastling);
  out.NextZone();
  out.WriteFlag(g.enPassantAllowed);
  out.EndLine();

  out.WriteInt(rows);
  out.NextZone();
  out.WriteInt(cols);
  out.EndLine();

  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= cols; ++c) out.WriteInt(t.board[r][c]);
    out.EndLine();
  }

  out.WriteInt(g.defaultPromoSlot);
  for (int slot = 1; slot <= 4; ++slot) out.WriteInt(g.officerKinds[slot]);
  out.EndLine();

  out.WriteInt(t.historySlot);
  out.EndLine();

  for (int slot = 1; slot <= kHistorySlots; ++slot) {
    WriteBoard(out, g.history[slot], rows, cols);
    out.EndLine();
  }

  out.WriteFlag(t.drawPending);
  out.NextZone();
  out.WriteInt(t.drawSide);
  out.NextZone();
  out.WriteInt(t.drawRound);
  out.NextZone();
  out.WriteInt(t.drawMaterial[WHITE]);
  out.NextZone();
  out.WriteInt(t.drawMaterial[BLACK]);
  out.EndLine();

  return out.Close();
}

namespace {

bool SaveSavedGame(const char* path, int& error) {
  plat::TextWriter out;
  error = 0;
  // Nothing is created for a game that could not be written anyway.
  const bool saved = ValidSize(boardRows, boardCols) && out.Open(path) && WriteSavedGame(out);
  if (!saved) error = out.Error();
  return saved;
}

// How a score file read: all three tallies, nothing (no such regular file,
// or an empty one), or a file damaged past what could be read.
enum class ScoreRead { kWhole, kNone, kDamaged };

ScoreRead ReadScores(const char* path) {
  plat::TextReader in;
  if (!in.Open(path)) return ScoreRead::kNone;
  for (int k = 0; k <= 2; ++k) {
    double v = 0;
    if (!in.ReadDouble(v)) return k == 0 && in.Empty() ? ScoreRead::kNone : ScoreRead::kDamaged;
    // A tally outside what the game counts is brought inside, and the
    // tallies after it are still read.
    matchTally[k] = static_cast<int>(std::clamp(std::round(v), 0.0, static_cast<double>(kTallyLimit)));
  }
  return ScoreRead::kWhole;
}

// The damaged score file is kept as VELKRIS.SCR.BAD (replacing one of an
// earlier run), so that the save after it loses nothing: linked, so that the
// file stays under its own name until the save replaces it, or moved where
// the file system has no links. Nothing is kept of what the save would not
// replace anyway (a link, a read-only file): that save fails.
bool KeepDamagedScores(const std::string& path, int& error) {
  if (!plat::MayWriteName(path.c_str(), &error)) return false;
  const std::string bad = path + kDamagedSuffix;
  bool kept = ::link(path.c_str(), bad.c_str()) == 0;
  if (!kept && errno == EEXIST) kept = ::unlink(bad.c_str()) == 0 && ::link(path.c_str(), bad.c_str()) == 0;
  if (!kept) kept = ::rename(path.c_str(), bad.c_str()) == 0;
  if (!kept) {
    error = errno;
    return false;
  }
  g_scoreDamaged = false;
  g_scoreKept = true;
  return true;
}

bool SaveScoresTo(const char* path, int& error) {
  plat::TextWriter out;
  error = 0;
  if (!out.Open(path)) {
    error = out.Error();
    return false;
  }
  for (int k = 0; k <= 2; ++k) {
    if (k > 0) out.NextZone();
    out.WriteInt(matchTally[k]);
  }
  out.EndLine();
  if (out.Close()) return true;
  error = out.Error();
  return false;
}

}  // namespace

void SetGameFolder(const std::string& folder) { g_folder = folder; }

const std::string& GameFolder() { return g_folder; }

std::string GameFilePath(const char* name) {
  if (g_folder.empty()) return name;
  return g_folder + (g_folder.back() == '/' ? "" : "/") + name;  // the root keeps its one slash
}

std::string ShownPath(const std::string& path) { return PrintableText(path, kShownPathChars); }

bool UseGameFolderFromEnvironment(std::string& problem) {
  const char* dir = std::getenv("VELKRIS_DIR");
  std::string why;
  if (dir == nullptr || *dir == 0) {
    // Found out now, not after a whole session that nothing was kept.
    if (!plat::FolderWritable(".", why)) {
      std::error_code ec;
      const std::string here = std::filesystem::current_path(ec).string();
      problem = "the folder the game starts in" + (ec ? std::string() : " (" + ShownPath(here) + ")") + " " +
                why + "; start it in one it can write, or name one with VELKRIS_DIR";
      return false;
    }
    g_folder.clear();
    return true;
  }
  if (!plat::FolderWritable(dir, why)) {
    problem = "VELKRIS_DIR=" + ShownPath(dir) + ": " + why;
    return false;
  }
  g_folder = dir;
  while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
  return true;
}

bool LoadSavedGameFile(const char* path, int& openError, std::string* problem) {
  return LoadSavedGame(path, openError, problem);
}

bool TransferSavedGameFile(Transfer mode, const char* path) {
  int error = 0;
  return mode == Transfer::kLoad ? LoadSavedGame(path, error, nullptr) : SaveSavedGame(path, error);
}

bool TransferSavedGame(Transfer mode) {
  const std::string path = GameFilePath(kSavedGameFile);
  int error = 0;
  if (mode == Transfer::kLoad)
    return MayResumeFrom(kSavedGameFile) && LoadSavedGame(path.c_str(), error, nullptr);
  const bool saved = SaveSavedGame(path.c_str(), error);
  NoteFileOutcome(kSavedGameFile, FileWrite::kSave, saved, error);
  return saved;
}

bool LoadScoresFile(const char* path) { return ReadScores(path) == ScoreRead::kWhole; }

bool SaveScoresFile(const char* path) {
  int error = 0;
  return SaveScoresTo(path, error);
}

bool LoadScores() {
  const ScoreRead read = ReadScores(GameFilePath(kScoreFile).c_str());
  g_scoreDamaged = read == ScoreRead::kDamaged;
  return read == ScoreRead::kWhole;
}

bool SaveScores() {
  const std::string path = GameFilePath(kScoreFile);
  int error = 0;
  // A file that could not be read is not overwritten: it goes aside first.
  bool saved = !g_scoreDamaged || KeepDamagedScores(path, error);
  if (saved) saved = SaveScoresTo(path.c_str(), error);
  NoteFileOutcome(kScoreFile, FileWrite::kSave, saved, error);
  return saved;
}

bool DeleteSavedGameFile(const char* path) { return plat::DeleteTextFile(path); }

bool DeleteSavedGame() {
  int error = 0;
  const bool gone = plat::DeleteTextFile(GameFilePath(kSavedGameFile).c_str(), &error);
  NoteFileOutcome(kSavedGameFile, FileWrite::kDelete, gone, error);
  return gone;
}

void NoteFileOutcome(const char* name, FileWrite write, bool done, int error) {
  Outcome* o = OutcomeOf(name);
  if (o == nullptr) return;
  if (write == FileWrite::kAppend) {
    // Each failed append is a game missing from the record for good.
    if (!done) {
      ++o->lost;
      o->error = error;
    }
    return;
  }
  o->failed = !done;
  o->write = write;
  if (!done || !o->notResumed) o->error = error;
}

int GamesNotRecorded() { return OutcomeOf(kRecordFile)->lost; }

bool MayResumeFrom(const char* name) {
  int error = 0;
  if (plat::MayWriteName(GameFilePath(name).c_str(), &error)) return true;
  Outcome* o = OutcomeOf(name);
  if (o != nullptr) {
    o->notResumed = true;
    o->error = error;
  }
  return false;
}

void NoteLockUnavailable(int error) { g_lockError = error; }

std::string FileFailureReport() {
  std::string report;
  if (g_scoreKept)
    report += "velkris: " + ShownPath(GameFilePath(kScoreFile)) + ": could not be read, kept as " +
              ShownPath(GameFilePath(kScoreFile)) + kDamagedSuffix + "\n";
  if (g_lockError != 0)
    report += "velkris: " + ShownPath(GameFilePath(kLockFile)) +
              ": not locked: " + plat::FileErrorText(g_lockError) +
              " (another copy could have played on the same files)\n";
  for (const Outcome& o : g_outcomes) {
    // One line a file: what became of it this run, and the latest reason.
    std::string what = o.notResumed ? "not resumed" : "";
    std::string write;
    if (o.lost > 0) {
      write = std::to_string(o.lost) + (o.lost == 1 ? " game" : " games") + " not recorded";
    } else if (o.failed) {
      write = o.write == FileWrite::kDelete ? "not deleted" : "not saved";
    }
    if (!write.empty()) what += (what.empty() ? "" : ", ") + write;
    if (what.empty()) continue;
    report += "velkris: " + ShownPath(GameFilePath(o.name)) + ": " + what + ": " +
              plat::FileErrorText(o.error) + "\n";
  }
  return report;
}

void ResetFilesState() {
  g_lockError = 0;
  g_scoreDamaged = false;
  g_scoreKept = false;
  for (Outcome& o : g_outcomes) {
    o.failed = false;
    o.write = FileWrite::kSave;
    o.error = 0;
    o.lost = 0;
    o.notResumed = false;
  }
}
