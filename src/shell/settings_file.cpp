#include "shell/settings_file.h"

#include "platform/textfile.h"
#include "shell/files.h"
#include "state/state.h"

namespace {

constexpr float kPauseLow = 0.1f;
constexpr float kPauseHigh = 9.9f;

// An unknown value read from a file falls back to the default.
int ValidPlayerType(int value, int fallback) {
  return value == KEYBOARD || value == COMPUTER ? value : fallback;
}
bool ValidFlag(int value, bool fallback) {
  // A stored true is -1, so 1 counts as unknown: it gives false for variantZorper but true for
  // whiteAtBottom, the fallbacks LoadSettingFields passes.
  if (value == -1) return true;
  if (value == 0) return false;
  return fallback;
}

void ClampPauseAndLevel() {
  if (!(computerPause >= kPauseLow)) computerPause = kPauseLow;  // NaN too
  if (computerPause > kPauseHigh) computerPause = kPauseHigh;
  if (level < 1) level = 1;
  // The master level keeps its number, which a copy of the game without it
  // reads as the highest level; any other number past them is the highest.
  if (level > maxLevel && level != kMasterLevel) level = maxLevel;
}

void ClampThinkTime() {
  if (!(masterThinkSeconds >= kThinkSecondsLow)) masterThinkSeconds = kThinkSecondsLow;  // NaN too
  if (masterThinkSeconds > kThinkSecondsHigh) masterThinkSeconds = kThinkSecondsHigh;
}

void CheckColours() {
  if (!colourDisplay) {
    whiteColour = clrCyan;
    blackColour = clrRed;
    tieColour = clrGreen;
    lightSquareColour = clrWhite;
    return;
  }
  if (blackColour < 2 || blackColour > 7) blackColour = clrRed;
  if (whiteColour < 2 || whiteColour > 7) whiteColour = clrCyan;
  if (tieColour < 2 || tieColour > 7) tieColour = clrGreen;
  if (lightSquareColour != clrCyan && lightSquareColour != clrWhite) lightSquareColour = clrWhite;
  // The light squares must differ from White's colour. On the colour palette, White 3 with light
  // squares 3 moves the squares to 7; they can only be cyan or white, so one swap is enough.
  if (lightSquareColour == whiteColour)
    lightSquareColour = lightSquareColour == clrWhite ? clrCyan : clrWhite;
}

// Each field is taken as soon as it is read; the first failure ends the
// transfer with the rest left as they were.
void LoadSettingFields() {
  plat::TextReader in;
  int value = 0;
  if (!in.Open(GameFilePath(kSettingsFile).c_str()) || !in.ReadInt(value)) return;
  playerType[WHITE] = ValidPlayerType(value, KEYBOARD);
  if (!in.ReadInt(value)) return;
  playerType[BLACK] = ValidPlayerType(value, COMPUTER);
  if (!in.ReadSingle(computerPause) || !in.ReadInt(level) || !in.ReadInt(value)) return;
  variantZorper = ValidFlag(value, false);
  if (!in.ReadInt(value)) return;
  whiteAtBottom = ValidFlag(value, true);
  if (!in.ReadInt(whiteColour) || !in.ReadInt(blackColour) || !in.ReadInt(tieColour) ||
      !in.ReadInt(lightSquareColour))
    return;
  // A fourth line, the master level's think time, when it is not the default.
  in.ReadSingle(masterThinkSeconds);
}

void LoadSettings() {
  LoadSettingFields();
  ClampPauseAndLevel();
  CheckColours();
  ClampThinkTime();
}

void SaveSettings() {
  plat::TextWriter out;
  const bool open = out.Open(GameFilePath(kSettingsFile).c_str());
  if (open) {
    out.WriteInt(playerType[WHITE]);
    out.NextZone();
    out.WriteInt(playerType[BLACK]);
    out.NextZone();
    out.WriteSingle(computerPause);
    out.NextZone();
    out.WriteInt(level);
    out.EndLine();
  }
  ClampPauseAndLevel();
  if (open) {
    out.WriteFlag(variantZorper);
    out.NextZone();
    out.WriteFlag(whiteAtBottom);
    out.EndLine();
  }
  CheckColours();
  if (!open) return NoteFileOutcome(kSettingsFile, FileWrite::kSave, false, out.Error());
  out.WriteInt(whiteColour);
  out.NextZone();
  out.WriteInt(blackColour);
  out.NextZone();
  out.WriteInt(tieColour);
  out.NextZone();
  out.WriteInt(lightSquareColour);
  out.EndLine();
  // Only a think time of the player's own adds a line, so that a file stays
  // as it was for those who never set one; a copy without the master level
  // stops reading before it.
  ClampThinkTime();
  if (masterThinkSeconds != kDefaultThinkSeconds) {
    out.WriteSingle(masterThinkSeconds);
    out.EndLine();
  }
  const bool saved = out.Close();
  NoteFileOutcome(kSettingsFile, FileWrite::kSave, saved, out.Error());
}

}  // namespace

void TransferSettings(int mode) {
  if (mode == 1) LoadSettings();
  if (mode == 2) SaveSettings();
}
