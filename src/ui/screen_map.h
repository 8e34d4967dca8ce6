// The screen's fixed fields: every text that stands at one place whatever the
// board, one row each, by which its writer places it. Lines and columns count
// from 1 on the 80 x 25 screen. What moves with the board (the squares, the
// message lines and the readouts beside the board, the trace's lines) is
// placed by ui/geometry.h instead. Two fields that can stand on the screen at
// the same time share no cell: checked when this is compiled.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/screen.h"

// When a field stands on the screen.
enum Shown : unsigned {
  kSettingUp = 1,    // the questions before a game's first turn, up to the level's
  kAskingLevel = 2,  // the level's question, the last of them
  kPlaying = 4,      // from the first turn on
  kGameOver = 8,     // the result and the wait for the next game
  kAlways = kSettingUp | kAskingLevel | kPlaying | kGameOver,
  // Written over whatever stands there: the diagnostics, the quit box and
  // the notice of a confirmed quit. They share no cell with each other.
  kOverlay = 16,
};

// The fields, in the order of their rows in kScreenMap.
enum class Field {
  // line 1
  kTurnHeader,
  kCastlingNote,
  kEnPassantNote,
  kLevelQuestion,
  kQuitNotice,
  // line 2
  kTitleLine,
  kTraceStatus,
  // lines 3 to 6: the set-up questions, each erased once answered, and the
  // level question's second line
  kVariantQuestion,
  kMasterLevelNote,
  kMemoryFigure,
  kCastlingQuestion,
  kEnPassantOrSizeQuestion,
  kHomeRowQuestion,
  // over the board
  kQuitBox,
  // lines 21 and 22, under the board
  kNextGamePrompt,
  kResultLine,
  // the panel: lines 23 to 25
  kMoveTime,
  kSideTimes,
  kPauseReadout,
  kMatchLine,
  kWhiteColourLegend,
  kBlackColourLegend,
  kPlayerTypes,
  kQuitLegend,
  kSoundLegend,
  kPlayerKeysLegend,
  kHelpLegend,
  kLevelLegend,
  kGameClock,
  kTimeOfDay,
  kCount  // the number of fields
};

struct ScreenField {
  Field field;
  int line, col, width;
  unsigned shown;  // Shown
  const char* shows;
  int lines = 1;
};

// clang-format off
inline constexpr ScreenField kScreenMap[] = {
    {Field::kTurnHeader,        1,  1, 50, kPlaying | kGameOver, "GAME:, ROUND:, MOVE: and PLAYER: the side to move"},
    {Field::kCastlingNote,      1, 60,  8, kPlaying | kGameOver, "CASTLING while castling is allowed"},
    {Field::kEnPassantNote,     1, 70, 10, kPlaying | kGameOver, "EN PASSANT while en passant is allowed"},
    {Field::kLevelQuestion,     1,  1, 80, kAskingLevel, "DIFFICULTY LEVEL (1,...)?"},
    {Field::kQuitNotice,        1, 77,  4, kOverlay, "QUIT, blinking, once a quit is confirmed during a game"},
    {Field::kTitleLine,         2,  1, 80, kAlways, "the variant's name and the notice, centred"},
    {Field::kTraceStatus,       2,  1, 80, kOverlay, "the search trace's value lines and the engine's messages"},
    {Field::kVariantQuestion,   3,  1, 80, kSettingUp, "ZORP (1) OR ZORPER (2) CHESS?"},
    {Field::kMasterLevelNote,   3,  1, 48, kAskingLevel, "OR M FOR THE MASTER LEVEL (12.25 SECONDS A MOVE)"},
    {Field::kMemoryFigure,      3, 72,  7, kOverlay, "free memory, at debug levels 1 and 2"},
    {Field::kCastlingQuestion,  4,  1, 80, kSettingUp, "CASTLING PERMITTED (Y/N)?, then QUEEN SIDE (1) OR KING SIDE (2)?"},
    {Field::kEnPassantOrSizeQuestion, 5, 1, 80, kSettingUp, "EN PASSANT ALLOWED (1=NO, 2=YES)?, then BOARD SIZE ...?"},
    {Field::kHomeRowQuestion,   6,  1, 80, kSettingUp, "WHITE HOME ROW AT BOTTOM (1) OR TOP (2) OF SCREEN?"},
    {Field::kQuitBox,          11, 35, 11, kOverlay, "QUIT? in its box of shade", 3},
    {Field::kNextGamePrompt,   21,  1, 80, kGameOver, "PRESS ANY KEY FOR NEXT GAME, centred, with the seconds left"},
    {Field::kResultLine,       22,  1, 80, kGameOver, "the result of the game, centred"},
    {Field::kMoveTime,         23,  1, 34, kAlways, "CURRENT MOVE: the side to move's seconds"},
    {Field::kSideTimes,        23, 35, 36, kAlways, "WHITE: and BLACK: each side's seconds"},
    {Field::kPauseReadout,     23, 77,  3, kAlways, "the computer's pause, #.#"},
    {Field::kMatchLine,        24,  1, 43, kAlways, "MATCHES: the tallies of draws and wins"},
    {Field::kWhiteColourLegend, 24, 45, 4, kAlways, "F6= and White's face (colour screens)"},
    {Field::kBlackColourLegend, 24, 50, 4, kAlways, "F9= and Black's face (colour screens)"},
    {Field::kPlayerTypes,      24, 55, 25, kAlways, "F3:WHITE= and F4:BLACK= each side's player"},
    {Field::kQuitLegend,       25,  1,  8, kAlways, "F1=QUIT"},
    {Field::kSoundLegend,      25,  9,  8, kAlways, "F2=MUTE or F2=SOUND"},
    {Field::kPlayerKeysLegend, 25, 18, 17, kAlways, "F3/F4=WHITE/BLACK"},
    {Field::kHelpLegend,       25, 36, 10, kAlways, "F5=HELP"},
    {Field::kLevelLegend,      25, 46, 15, kAlways, "F7/F8=LEVEL (#)"},
    {Field::kGameClock,        25, 63,  8, kAlways, "the game's time, hh:mm:ss"},
    {Field::kTimeOfDay,        25, 72,  8, kAlways, "the time of day, hh:mm:ss"},
};
// clang-format on

constexpr const ScreenField& FieldAt(Field f) { return kScreenMap[static_cast<std::size_t>(f)]; }
// The cursor to the field's first cell.
inline void LocateField(Field f) { plat::Locate(FieldAt(f).line, FieldAt(f).col); }

namespace screen_map {

constexpr bool RowsInFieldOrder() {
  if (std::size(kScreenMap) != static_cast<std::size_t>(Field::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kScreenMap); ++i)
    if (kScreenMap[i].field != static_cast<Field>(i)) return false;
  return true;
}

constexpr bool OnTheScreen(const ScreenField& f) {
  return f.line >= 1 && f.lines >= 1 && f.line + f.lines - 1 <= plat::kLines && f.col >= 1 && f.width >= 1 &&
         f.col + f.width - 1 <= plat::kCols;
}

constexpr bool ShareACell(const ScreenField& a, const ScreenField& b) {
  return a.line < b.line + b.lines && b.line < a.line + a.lines && a.col < b.col + b.width &&
         b.col < a.col + a.width;
}

constexpr bool FieldsApart() {
  for (const ScreenField& a : kScreenMap) {
    if (!OnTheScreen(a)) return false;
    for (const ScreenField& b : kScreenMap)
      if (&a != &b && (a.shown & b.shown) != 0 && ShareACell(a, b)) return false;
  }
  return true;
}

}  // namespace screen_map

static_assert(screen_map::RowsInFieldOrder(), "kScreenMap has one row per Field, in the order of Field");
static_assert(screen_map::FieldsApart(),
              "a field reaches off the screen, or shares a cell with one that stands beside it");
