#include "display/closing.h"

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sound.h"

namespace {

// Frame of the notice: lines 6 to 18, columns 8 to 73.
constexpr int kTop = 6;
constexpr int kBottom = 18;
constexpr int kLeft = 8;
constexpr int kRight = 73;

// Code page 437 double-line frame.
constexpr std::uint8_t kCornerTL = 201, kCornerTR = 187, kCornerBL = 200, kCornerBR = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

// A rising arpeggio and its answer, quick enough to end with the notice.
constexpr std::string_view kTune = "MBMST150L16O3GB>DG8P16D8G4";

struct Line {
  int line;
  bool heading;
  std::string_view text;
};

constexpr Line kText[] = {
    {8, true, "V E L K R I S"},
    {10, false, "Thank you for playing. The board will be here for a rematch."},
    {12, false, "Copyright (c) the Velkris developers."},
    {13, false, "Free software under the MIT licence: you may use, copy,"},
    {14, false, "change and share it. It comes with no warranty of any kind;"},
    {15, false, "the LICENSE file installed with it has the full terms."},
    {17, false, "Press any key."},
};

void WriteCentred(int line, std::string_view text) {
  plat::Locate(line, (plat::kCols - static_cast<int>(text.size())) / 2 + 1);
  plat::Write(text);
}

void DrawFrame() {
  plat::Locate(kTop, kLeft);
  plat::WriteChar(kCornerTL);
  for (int c = kLeft + 1; c < kRight; ++c) plat::WriteChar(kHorizontal);
  plat::WriteChar(kCornerTR);
  for (int l = kTop + 1; l < kBottom; ++l) {
    plat::Locate(l, kLeft);
    plat::WriteChar(kVertical);
    plat::Locate(l, kRight);
    plat::WriteChar(kVertical);
  }
  plat::Locate(kBottom, kLeft);
  plat::WriteChar(kCornerBL);
  for (int c = kLeft + 1; c < kRight; ++c) plat::WriteChar(kHorizontal);
  plat::WriteChar(kCornerBR);
}

}  // namespace

void ShowClosingScreen(bool colour, bool sound) {
  const int bg = colour ? 1 : 0;
  const int text = colour ? 15 : 7;
  const int heading = colour ? 14 : 15;
  const int frame = colour ? 11 : 7;

  plat::SetBorder(bg);
  plat::SetColour(text, bg);
  plat::ClearScreen();
  plat::SetColour(frame, bg);
  DrawFrame();
  for (const Line& l : kText) {
    plat::SetColour(l.heading ? heading : text, bg);
    WriteCentred(l.line, l.text);
  }
  // The cursor stays after "Press any key.", the last text written.

  if (sound) plat::PlayTune(kTune);

  // Keys typed before the notice appeared should not cut it short.
  plat::DiscardKeys();
  const double start = plat::Elapsed();
  while (plat::Elapsed() - start < kClosingSeconds) {
    if (plat::StopPending()) break;
    if (plat::ReadKey() != 0) break;
    plat::Idle();
  }
}
