// Which of the fourteen event keys act as commands. The lists hold event
// numbers, written by name (key::kF1 ... key::kCursorDown).
#pragma once

#include <initializer_list>

void EnableKeys(std::initializer_list<int> keys);
void DisableKeys(std::initializer_list<int> keys);
void EnableAllKeys();
void DisableAllKeys();
