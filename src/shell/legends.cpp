#include "shell/legends.h"

#include <cstdint>
#include <string>

#include "platform/format.h"
#include "platform/screen.h"
#include "shell/clocks.h"
#include "state/state.h"
#include "ui/screen_map.h"

namespace {

void ResetMonochromeColours() {
  blackColour = clrRed;
  whiteColour = clrCyan;
  tieColour = clrGreen;
}

// One cell of the panel: its field of the screen's map and the key it names
// (and the key of its right half, when it names two). A fixed legend is its
// text in clrWhite on panelBackground; a changing one has a writer that puts
// it at its place, in its own colours where it has them.
struct LegendCell {
  Field field;
  const char* text;
  void (*write)(const LegendCell&);
  key::Event key;
  key::Event rightHalf = key::kNoEvent;
};

void Legend(const LegendCell& c, const char* text) {
  plat::SetColour(clrWhite, panelBackground);
  LocateField(c.field);
  plat::Write(text);
}

void WriteSound(const LegendCell& c) {
  Legend(c, "F2=");
  plat::Write(soundOn ? "MUTE " : "SOUND");
}

void WritePlayerTypes(const LegendCell& c) {
  LocateField(c.field);
  plat::SetColour(whiteColour, panelBackground);
  plat::Write("F3:WHITE=");
  plat::Write(PlayerTypeName[playerType[WHITE]]);
  plat::SetColour(blackColour, panelBackground);
  plat::Write(" F4:BLACK=");
  plat::Write(PlayerTypeName[playerType[BLACK]]);
  plat::SetColour(clrWhite, panelBackground);
}

void WritePause(const LegendCell& c) { Legend(c, FormatNumber(computerPause, "#.#").c_str()); }

// The clamp lives with the legend so that the whole panel's drawing clamps too.
void WriteLevel(const LegendCell& c) {
  if (level < 1) {
    level = 1;
  } else if (level > kMasterLevel) {
    level = kMasterLevel;  // the master level is past the highest
  }
  Legend(c, (std::string("F7/F8=LEVEL (") + LevelMark(level) + ")").c_str());
}

void SideColourLegend(const LegendCell& c, const char* label, std::uint8_t face, int colour) {
  Legend(c, label);
  plat::SetColour(colour, colour == panelBackground ? clrBlack : panelBackground);
  plat::WriteChar(face);
  plat::SetColour(clrWhite, panelBackground);
}

// Only a colour display shows the side colours; a monochrome one resets them.
void WriteWhiteColour(const LegendCell& c) {
  if (!colourDisplay) return ResetMonochromeColours();
  SideColourLegend(c, "F6=", 2, whiteColour);
}

void WriteBlackColour(const LegendCell& c) {
  if (!colourDisplay) return ResetMonochromeColours();
  SideColourLegend(c, "F9=", 1, blackColour);
}

// The panel's cells in the order DrawPanel writes them. The pause readout
// names no key: the cursor keys change it. The F5 legend's last blank lies
// under the level legend, which is written after it.
constexpr LegendCell kPanel[] = {
    {Field::kQuitLegend, "F1=QUIT ", nullptr, key::kF1},
    {Field::kSoundLegend, nullptr, WriteSound, key::kF2},
    {Field::kPlayerKeysLegend, "F3/F4=WHITE/BLACK", nullptr, key::kF3, key::kF4},
    {Field::kPlayerTypes, nullptr, WritePlayerTypes, key::kF3, key::kF4},
    {Field::kHelpLegend, "  F5=HELP  ", nullptr, key::kF5},
    {Field::kPauseReadout, nullptr, WritePause, key::kNoEvent},
    {Field::kLevelLegend, nullptr, WriteLevel, key::kF7, key::kF8},
    {Field::kWhiteColourLegend, nullptr, WriteWhiteColour, key::kF6},
    {Field::kBlackColourLegend, nullptr, WriteBlackColour, key::kF9},
};

// A fixed text that did not fill its cell (only blanks may reach past it)
// would send a click to the wrong key. (That no two cells overlap, nor a cell
// and another field of the panel, the screen's map checks.)
constexpr bool CellsFitTheirLegends() {
  for (const LegendCell& c : kPanel) {
    if ((c.text == nullptr) == (c.write == nullptr)) return false;
    if (c.text != nullptr) {
      const int width = FieldAt(c.field).width;
      const int length = static_cast<int>(std::char_traits<char>::length(c.text));
      if (length < width) return false;
      for (int i = width; i < length; ++i)
        if (c.text[i] != ' ') return false;
    }
  }
  return true;
}
static_assert(CellsFitTheirLegends(), "a legend cell's fixed text is not the size of its field");

void Draw(const LegendCell& c) {
  if (c.write != nullptr) {
    c.write(c);
  } else {
    Legend(c, c.text);
  }
}

// A changing legend redrawn alone: the cell that has this writer.
void Redraw(void (*write)(const LegendCell&)) {
  for (const LegendCell& c : kPanel)
    if (c.write == write) Draw(c);
}

}  // namespace

void DrawPanel() {
  plat::SetColour(clrWhite, panelBackground);
  plat::SetBorder(borderColour);
  plat::ClearScreen();
  for (const LegendCell& c : kPanel) Draw(c);
  ShowMatchLine();
}

void ShowSoundLegend() { Redraw(WriteSound); }
void ShowPlayerTypes() { Redraw(WritePlayerTypes); }
void ShowPause() { Redraw(WritePause); }
void ShowLevel() { Redraw(WriteLevel); }
void ShowWhiteColourLegend() { Redraw(WriteWhiteColour); }
void ShowBlackColourLegend() { Redraw(WriteBlackColour); }

key::Event LegendKeyAt(int line, int col) {
  for (const LegendCell& c : kPanel) {
    const ScreenField& f = FieldAt(c.field);
    if (line != f.line || col < f.col || col >= f.col + f.width) continue;
    if (c.rightHalf != key::kNoEvent && col >= f.col + f.width / 2) return c.rightHalf;
    return c.key;
  }
  return key::kNoEvent;
}

int LegendClickKey(int line, int col) {
  // With the D switch no pointer report is acted on, even one from a
  // terminal another program left reporting.
  if (mouseDisabled) return key::kNone;
  const key::Event e = LegendKeyAt(line, col);
  return e == key::kNoEvent ? key::kNone : key::CodeOf(e);
}
