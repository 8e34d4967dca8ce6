// The settings file VELKRIS.SET in the game's folder.
#pragma once

// 1 loads VELKRIS.SET, 2 writes it. Every file error ends the transfer
// silently; the clamps and colour checks apply to whatever was transferred.
void TransferSettings(int mode);
