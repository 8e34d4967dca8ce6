#include "shell/questions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "mouse/mouse.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/clocks.h"
#include "shell/shutdown.h"
#include "state/state.h"
#include "ui/move_entry.h"
#include "ui/readouts.h"
#include "ui/screen_map.h"

namespace {

void Blank(int line, int count) {
  plat::Locate(line, 1);
  plat::Write(std::string(static_cast<std::size_t>(count), ' '));
}

char UpperKey(int code) {
  if (code <= 0 || code > 255) return 0;
  return static_cast<char>(std::toupper(code));
}

// A letter on the screen that a click answers a question with, as it does
// with the question's digits.
struct ClickMark {
  int line = 0;
  int col = 0;
  char letter = 0;
};

// Waits for a key or a click on a digit lo..hi of the question whose cursor
// stood at (line, col), or on the mark. Returns the key (or picked digit or
// letter); a stop request shuts down, as no game runs while the questions
// are asked.
char ReadAnswerKey(int line, int col, int lo, int hi, const ClickMark& mark = {}) {
  for (;;) {
    char answer = UpperKey(plat::ReadKey());
    MouseShow();
    MousePoll();
    if (mouseButtons != 0) {
      MouseWaitRelease();
      MouseHide();
      MousePickDigit(answer, line, col, lo, hi);
      if (answer == 0 && mark.letter != 0 && mousePresent && mouseRow == mark.line && mouseCol == mark.col &&
          plat::ReadChar(mark.line, mark.col) == static_cast<std::uint8_t>(mark.letter))
        answer = mark.letter;
    }
    if (answer != 0) return answer;
    NoticeStopRequest();
    plat::Idle();
  }
}

char ReadOneOrTwo(int line, int col) {
  char answer = 0;
  while (answer != '1' && answer != '2') answer = ReadAnswerKey(line, col, 1, 2);
  return answer;
}

// The board-size and home-row questions: the answer stays visible for half a
// second before the line is erased.
char AskSizeOrSide(int line, const char* prompt) {
  plat::SetColour(clrCyan + clrBright, panelBackground);
  Blank(line, 80);
  plat::Locate(line, 1);
  plat::Write(prompt);
  const int l = plat::CursorLine(), c = plat::CursorCol();
  plat::DiscardKeys();
  const char answer = ReadOneOrTwo(l, c);
  plat::Locate(l, c);
  plat::SetColour(clrPrompt, panelBackground);
  plat::WriteChar(static_cast<std::uint8_t>(answer));
  MouseHide();
  Pause(0.5);
  plat::SetColour(7, panelBackground);
  Blank(line, 80);
  return answer;
}

}  // namespace

void ApplyDefaults() {
  level = 0;
  borderColour = colourDisplay ? 1 : 0;
  panelBackground = colourDisplay ? 1 : 0;
  computerPause = 1.0f;
  masterThinkSeconds = kDefaultThinkSeconds;
  playerType[WHITE] = KEYBOARD;
  playerType[BLACK] = COMPUTER;
  blackColour = clrRed;
  whiteColour = clrWhite;
  tieColour = clrGreen;
  lightSquareColour = clrCyan;
  variantZorper = false;
  whiteAtBottom = true;
  castlingAllowed = false;
  queenSideCastling = false;
  enPassantAllowed = false;
  TransferSettings(1);
}

char AskOneOrTwo(int line, const char* prompt) {
  plat::SetColour(7, panelBackground);
  Blank(line, 30);
  plat::SetColour(clrPrompt, panelBackground);
  plat::Locate(line, 1);
  plat::Write(prompt);
  const int l = plat::CursorLine(), c = plat::CursorCol();
  plat::DiscardKeys();
  const char answer = ReadOneOrTwo(l, c);
  plat::Locate(l, c);
  plat::SetColour(clrPrompt, panelBackground);
  plat::WriteChar(static_cast<std::uint8_t>(answer));
  MouseHide();
  plat::SetColour(7, panelBackground);
  Blank(line, 80);
  return answer;
}

void AskVariant() {
  variantZorper = AskOneOrTwo(FieldAt(Field::kVariantQuestion).line, "ZORP (1) OR ZORPER (2) CHESS? ") == '2';
  castlingAllowed = false;
  if (!variantZorper) AskCastling();
  AskEnPassant();
}

void AskCastling() {
  const ScreenField& field = FieldAt(Field::kCastlingQuestion);
  plat::SetColour(clrMagenta + clrBright, panelBackground);
  Blank(field.line, 30);
  LocateField(field.field);
  plat::Write("CASTLING PERMITTED (Y/N)? ");
  sideToMove = WHITE;  // the echo comes in White's colour
  castlingAllowed = ReadYesNo() == 'Y';
  NoticeStopRequest();
  if (castlingAllowed)
    queenSideCastling = AskOneOrTwo(field.line, "QUEEN SIDE (1) OR KING SIDE (2)? ") == '1';
  plat::SetColour(7, panelBackground);
  Blank(field.line, field.width);
}

void AskEnPassant() {
  enPassantAllowed =
      AskOneOrTwo(FieldAt(Field::kEnPassantOrSizeQuestion).line, "EN PASSANT ALLOWED (1=NO, 2=YES)? ") == '2';
}

void AskBoardSize() {
  if (BothComputer()) {
    if (boardRows < 1 || boardCols < 1) {
      boardRows = Random(2) + 4;
      boardCols = 5;
    }
    return;
  }
  const char answer = AskSizeOrSide(FieldAt(Field::kEnPassantOrSizeQuestion).line,
                                    "BOARD SIZE (TYPE 1 FOR 5 X 5, 2 FOR 6 X 5)? ");
  boardRows = answer == '1' ? 5 : 6;
  boardCols = 5;
}

void AskHomeRow() {
  whiteAtBottom = AskSizeOrSide(FieldAt(Field::kHomeRowQuestion).line,
                                "WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN? ") == '1';
}

void ShowTitleLine() {
  const ScreenField& field = FieldAt(Field::kTitleLine);
  plat::SetColour(7, panelBackground);
  Blank(field.line, field.width);
  std::string title = variantZorper ? "ZORPER" : "ZORP";
  title += "(TM) CHESS VARIANT. (C) THE VELKRIS DEVELOPERS, ALL RIGHTS RESERVED.";
  plat::SetColour(0, panelBackground);
  plat::Locate(field.line, Centre(title));
  plat::Write(title);
}

void ShowOptions() {
  plat::SetColour(clrRed, panelBackground);
  LocateField(Field::kCastlingNote);
  plat::Write(castlingAllowed ? "CASTLING" : "        ");
  plat::SetColour(clrMagenta, panelBackground);
  LocateField(Field::kEnPassantNote);
  plat::Write(enPassantAllowed ? "EN PASSANT" : "          ");
}

// The master level's offer under the difficulty question, with its think
// time: "2.0", "2.5", "0.25".
std::string MasterLevelNote() {
  char seconds[16];
  std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(masterThinkSeconds));
  std::string text = seconds;
  if (text.size() > 3 && text.back() == '0') text.pop_back();
  return "OR M FOR THE MASTER LEVEL (" + text + " SECONDS A MOVE)";
}

void AskDifficultyLevel() {
  const ScreenField& field = FieldAt(Field::kLevelQuestion);
  const ScreenField& noteField = FieldAt(Field::kMasterLevelNote);
  const std::string note = MasterLevelNote();
  const ClickMark mark{noteField.line, noteField.col + 3, 'M'};  // the M of "OR M FOR"
  for (;;) {
    plat::SetColour(clrPrompt, panelBackground);
    Blank(field.line, field.width);
    if (soundOn) plat::Beep(432, 0.5, 0.1);
    plat::SetColour(clrPrompt, panelBackground);
    LocateField(field.field);
    std::string prompt = "DIFFICULTY LEVEL (";
    for (int n = 1; n <= maxLevel; ++n) {
      if (n > 1) prompt += ',';
      prompt += std::to_string(n);
    }
    prompt += ")? ";
    plat::Write(prompt);
    const int l = plat::CursorLine(), c = plat::CursorCol();
    LocateField(noteField.field);
    plat::Write(note);
    plat::Locate(l, c);
    plat::WaitMusicDone();
    plat::DiscardKeys();
    const char key = ReadAnswerKey(l, c, 1, maxLevel, mark);
    MouseHide();
    plat::Locate(l, c);
    const bool master = key == 'M';
    const std::string highest = std::to_string(maxLevel);
    const std::string typed(1, key);
    if (!master && (typed < "1" || typed > highest)) continue;
    plat::SetColour(clrPrompt, panelBackground);
    plat::WriteChar(static_cast<std::uint8_t>(key));
    Pause(0.25);
    level = master ? kMasterLevel : key - '0';
    if (!master && (level < 1 || level > maxLevel)) continue;
    break;
  }
  plat::SetColour(7, panelBackground);
  Blank(field.line, field.width);
  LocateField(noteField.field);
  plat::Write(std::string(note.size(), ' '));
}
