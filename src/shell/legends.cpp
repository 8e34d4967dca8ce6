#include "shell/legends.h"

#include <cstdint>
#include <string>

#include "platform/format.h"
#include "platform/screen.h"
#include "shell/clocks.h"
#include "state/state.h"

namespace {

void ResetMonochromeColours() {
  blackColour = clrRed;
  whiteColour = clrCyan;
  tieColour = clrGreen;
}

// One cell of the panel: where it stands, the columns it covers and the key it
// names (and the key of its right half, when it names two). A fixed legend is
// its text in clrWhite on panelBackground; a changing one has a writer that
// puts it at its place, in its own colours where it has them.
struct LegendCell {
  int line, col, width;
  const char* text;
  void (*write)(const LegendCell&);
  key::Event key;
  key::Event rightHalf = key::kNoEvent;
};

void Legend(const LegendCell& c, const char* text) {
  plat::SetColour(clrWhite, panelBackground);
  plat::Locate(c.line, c.col);
  plat::Write(text);
}

void WriteSound(const LegendCell& c) {
  Legend(c, "F2=");
  plat::Write(soundOn ? "MUTE " : "SOUND");
}

void WritePlayerTypes(const LegendCell& c) {
  plat::Locate(c.line, c.col);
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
  } else if (level > maxLevel) {
    level = maxLevel;
  }
  Legend(c, FormatNumber(level, "F7/F8=LEVEL (#)").c_str());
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
    {25, 1, 8, "F1=QUIT ", nullptr, key::kF1},
    {25, 9, 8, nullptr, WriteSound, key::kF2},
    {25, 18, 17, "F3/F4=WHITE/BLACK", nullptr, key::kF3, key::kF4},
    {24, 55, 25, nullptr, WritePlayerTypes, key::kF3, key::kF4},
    {25, 36, 10, "  F5=HELP  ", nullptr, key::kF5},
    {23, 77, 3, nullptr, WritePause, key::kNoEvent},
    {25, 46, 15, nullptr, WriteLevel, key::kF7, key::kF8},
    {24, 45, 4, nullptr, WriteWhiteColour, key::kF6},
    {24, 50, 4, nullptr, WriteBlackColour, key::kF9},
};

// A fixed text that did not fill its cell (only blanks may reach past it), or
// two cells on one place, would send a click to the wrong key.
constexpr bool CellsFitTheirLegends() {
  for (const LegendCell& c : kPanel) {
    if ((c.text == nullptr) == (c.write == nullptr)) return false;
    if (c.text != nullptr) {
      const int length = static_cast<int>(std::char_traits<char>::length(c.text));
      if (length < c.width) return false;
      for (int i = c.width; i < length; ++i)
        if (c.text[i] != ' ') return false;
    }
    for (const LegendCell& d : kPanel)
      if (&c != &d && c.line == d.line && c.col < d.col + d.width && d.col < c.col + c.width) return false;
  }
  return true;
}
static_assert(CellsFitTheirLegends(), "a legend cell is not the size of its text, or overlaps another");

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
    if (line != c.line || col < c.col || col >= c.col + c.width) continue;
    if (c.rightHalf != key::kNoEvent && col >= c.col + c.width / 2) return c.rightHalf;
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
