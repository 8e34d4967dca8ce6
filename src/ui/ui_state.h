// Program-wide state of the board display and the move entry.
#pragma once

// Puts it back to its start values (the PreserveScreenState slot, ChosenMove,
// the entry's cursor, the computer's readouts), so that each test starts
// clean.
void ResetUiState();

// Parts of ResetUiState, one per source file.
void ResetBoardViewState();
void ResetEntryState();
void ResetComputerViewState();
