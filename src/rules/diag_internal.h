// Inside the rules engine: handing diagnostics to the display hooks.
#pragma once

#include <string>

void RulesMessage(const std::string& text);
void RulesWaitForKey();
void RulesShowLevelBoard(int level);
void RulesShowTryLine(int mode, int level, int side, int moveIndex, int fromRow, int fromCol, int toRow,
                      int toCol, bool legal);
