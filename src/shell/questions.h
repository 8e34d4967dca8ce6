// The set-up questions asked before a game, the indicator and title lines
// that reflect their answers, and the settings file VELKRIS.SET.
#pragma once

constexpr const char* kSettingsFile = "VELKRIS.SET";

// The defaults, then the settings file loaded over them.
void ApplyDefaults();
// 1 loads VELKRIS.SET, 2 writes it. Every file error ends the transfer
// silently; the clamps and colour checks apply to whatever was transferred.
void TransferSettings(int mode);

// Asks on `line` and returns '1' or '2'; the question is erased afterwards.
char AskOneOrTwo(int line, const char* prompt);
void AskVariant();
void AskCastling();
void AskEnPassant();
void AskBoardSize();
void AskHomeRow();
void AskDifficultyLevel();

// Line 2: the variant's name with the notice. Line 1: the option indicators.
void ShowTitleLine();
void ShowOptions();
