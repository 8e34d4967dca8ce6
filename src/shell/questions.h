// The set-up questions asked before a game, the defaults they start from, and
// the indicator and title lines that reflect their answers.
#pragma once

#include "shell/settings_file.h"  // the file the defaults are loaded over

// The defaults, then the settings file loaded over them.
void ApplyDefaults();

// Asks on `line` and returns '1' or '2'; the question is erased afterwards.
char AskOneOrTwo(int line, const char* prompt);
void AskVariant();
void AskCastling();
void AskEnPassant();
void AskBoardSize();
void AskHomeRow();
// The level on line 1 (1 to maxLevel), with the master level (M) offered
// on the line below the title.
void AskDifficultyLevel();

// Line 2: the variant's name with the notice. Line 1: the option indicators.
void ShowTitleLine();
void ShowOptions();
