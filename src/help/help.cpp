#include "help/help.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "state/state.h"

namespace {

constexpr std::uint8_t kBlock = 219;
constexpr const char* kHelpFileName = "velkris.doc";
constexpr const char* kTitle = "INSTRUCTIONS";
constexpr const char* kFooter = "HIT SPACE BAR TO SCROLL, ESC TO EXIT";
constexpr std::size_t kPathBytes = 4096;

// Viewer settings, made on the first call.
int windowFg = 15;
int windowBg = 6;
int barFg = 4;
int barBg = 7;

// The cells under the window; kept program-wide so opening it allocates nothing.
std::uint8_t savedScreen[kHelpBufferBytes];

char helpPath[kPathBytes];

bool OnScreen(int top, int left, int height, int width) {
  return height >= 1 && width >= 1 && top >= 1 && left >= 1 && top + height - 1 <= plat::kLines &&
         left + width - 1 <= plat::kCols;
}

// The help text read a line at a time. Lines are cut to the window width as
// they are read, so a file with one enormous line costs no memory.
class HelpFile {
 public:
  bool Open(const char* path) {
    in_.close();
    in_.clear();
    std::error_code ec;
    // A FIFO or a device under that name would block or never end.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    in_.open(path, std::ios::binary);
    return in_.is_open();
  }
  bool AtEnd() { return in_.peek() == std::ifstream::traits_type::eof(); }
  bool Failed() const { return in_.bad(); }
  // One line without its end (CR LF, LF or CR), at most kHelpWidth bytes.
  int ReadLine(char* out) {
    int n = 0;
    for (;;) {
      const int c = in_.get();
      if (c == std::ifstream::traits_type::eof() || c == '\n') break;
      if (c == '\r') {
        if (in_.peek() == '\n') in_.get();
        break;
      }
      if (n < kHelpWidth) out[n++] = static_cast<char>(c);
    }
    return n;
  }

 private:
  std::ifstream in_;
};

void DrawBar(int line, std::string_view text) {
  plat::SetColour(barFg, barBg);
  plat::Locate(line, kHelpLeft);
  const int len = static_cast<int>(text.size());
  const int lead = (kHelpWidth - len) / 2;
  for (int i = 0; i < lead; ++i) plat::WriteChar(kBlock);
  plat::Write(text);
  for (int i = lead + len; i < kHelpWidth; ++i) plat::WriteChar(kBlock);
  plat::SetColour(7, 0);
}

// Waits for a key that is not an event key. A stop request from outside (the
// terminal went away) counts as Esc, so the viewer never outlives its screen.
int WaitForKey() {
  for (;;) {
    const int k = plat::ReadKey();
    if (k != 0 && !key::IsEventKey(k)) return k;
    if (plat::StopPending()) return key::kEsc;
    plat::Idle();
  }
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

bool CopyPath(const std::filesystem::path& p, char* out, std::size_t size) {
  const std::string s = p.string();
  if (s.size() + 1 > size) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

bool SaveRect(int top, int left, int height, int width, std::span<std::uint8_t> buffer) {
  if (!OnScreen(top, left, height, width) || buffer.size() < RectBufferBytes(height, width)) return false;
  buffer[0] = static_cast<std::uint8_t>(width - 1);
  buffer[1] = static_cast<std::uint8_t>(height - 1);
  std::size_t at = 2;
  for (int line = top; line < top + height; ++line)
    for (int col = left; col < left + width; ++col) {
      buffer[at++] = plat::ReadChar(line, col);
      buffer[at++] = plat::ReadAttr(line, col);
    }
  return true;
}

bool RestoreRect(int top, int left, std::span<const std::uint8_t> buffer) {
  if (buffer.size() < 2) return false;
  const int width = buffer[0] + 1;
  const int height = buffer[1] + 1;
  if (!OnScreen(top, left, height, width) || buffer.size() < RectBufferBytes(height, width)) return false;
  std::size_t at = 2;
  for (int line = top; line < top + height; ++line)
    for (int col = left; col < left + width; ++col, at += 2)
      plat::PutCell(line, col, buffer[at], buffer[at + 1]);
  return true;
}

bool OpenWindow(int top, int left, int height, int width, int fg, int bg, std::span<std::uint8_t> buffer) {
  if (!SaveRect(top, left, height, width, buffer)) return false;
  plat::SetColour(fg, bg);
  for (int line = top; line < top + height; ++line) {
    plat::Locate(line, left);
    for (int col = 0; col < width; ++col) plat::WriteChar(' ');
  }
  return true;
}

bool CloseWindow(int top, int left, std::span<const std::uint8_t> buffer) {
  return RestoreRect(top, left, buffer);
}

void ShowHelpFile(bool& helpInitialised, const char* path) {
  if (!helpInitialised) {
    windowFg = colourDisplay ? 15 : 0;
    windowBg = colourDisplay ? 6 : 7;
    barFg = colourDisplay ? 4 : 15;
    barBg = colourDisplay ? 7 : 0;
    helpInitialised = true;
  }

  HelpFile file;
  bool saved = false;
  // One pass; every failure breaks out to the exit below, where the screen is
  // put back whatever happened.
  do {
    if (!OpenWindow(kHelpTop, kHelpLeft, kHelpHeight, kHelpWidth, windowFg, windowBg, savedScreen)) break;
    saved = true;
    DrawBar(kHelpTop, kTitle);
    DrawBar(kHelpTop + kHelpHeight - 1, kFooter);

    if (!file.Open(path)) break;
    int pages = 0;
    if (soundOn) plat::Beep(2000, 0.5, 0.1);

    bool leave = false;
    while (!leave) {
      if (file.AtEnd()) {
        if (pages == 0) break;  // an empty file
        if (!file.Open(path)) break;
      }
      ++pages;
      plat::SetColour(windowFg, windowBg);
      for (int i = 1; i <= kHelpPageLines; ++i) {
        char text[kHelpWidth];
        int n = 0;
        if (!file.AtEnd()) n = file.ReadLine(text);
        if (file.Failed()) {
          leave = true;
          break;
        }
        std::memset(text + n, ' ', static_cast<std::size_t>(kHelpWidth - n));
        plat::Locate(kHelpTop + i, kHelpLeft);
        plat::Write(std::string_view(text, kHelpWidth));
      }
      if (leave) break;
      plat::SetColour(7, 0);
      plat::DiscardKeys();
      if (WaitForKey() == key::kEsc) break;
      if (soundOn) plat::Beep(55, 0.5, 0.1);
    }
  } while (false);

  if (!saved) return;
  CloseWindow(kHelpTop, kHelpLeft, savedScreen);
  if (soundOn) plat::Beep(2000, 0.5, 0.1);
}

void ShowHelp(bool& helpInitialised) { ShowHelpFile(helpInitialised, HelpFilePath()); }

bool InstalledHelpPath(const char* exePath, char* out, std::size_t size) {
  if (exePath == nullptr || *exePath == 0) return false;
  const std::filesystem::path bin = std::filesystem::path(exePath).parent_path();
  if (bin.empty()) return false;
  return CopyPath(bin.parent_path() / "share" / "velkris" / kHelpFileName, out, size);
}

const char* HelpFilePath() {
  if (Exists(kHelpFileName)) return kHelpFileName;

  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && InstalledHelpPath(exe.c_str(), helpPath, sizeof helpPath) && Exists(helpPath)) return helpPath;

  // Running from the build tree: the copy beside the sources.
  const std::filesystem::path source =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  if (source.is_absolute() && CopyPath(source / kHelpFileName, helpPath, sizeof helpPath) && Exists(helpPath))
    return helpPath;
  return kHelpFileName;
}
