#include "help/help.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/textfile.h"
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

// The length of the UTF-8 sequence a lead byte starts, 0 for no lead byte.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One character of well-formed UTF-8 starting at text[at], which moves on
// past the bytes taken; -1 when they are not (no overlong forms, no
// surrogates, nothing past U+10FFFF). With `cut`, a character the end of
// text cuts short counts as well-formed.
long DecodeAt(std::string_view text, std::size_t& at, bool cut = false) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  const int n = SequenceLength(lead);
  if (n == 0) return -1;
  long c = n == 1 ? lead : lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if (at >= text.size()) return cut ? 0 : -1;
    const auto b = static_cast<unsigned char>(text[at]);
    if ((b & 0xC0) != 0x80) return -1;
    c = (c << 6) | (b & 0x3F);
    ++at;
  }
  static constexpr long kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  return c;
}

// The help text: at most kMaxHelpBytes of the file, read at once and shown a
// line at a time, as if the file ended there. A text that is valid UTF-8 is
// read as such, each character shown as the screen's own or as "?"; any
// other text shows its bytes as the screen's characters.
class HelpFile {
 public:
  bool Open(const char* path) {
    // Only a regular file, opened without waiting: a FIFO or a device under
    // that name would block or never end.
    if (!reader_.Open(path, kMaxHelpBytes)) return false;
    text_ = reader_.Text();
    pos_ = 0;
    utf8_ = true;
    for (std::size_t at = 0; at < text_.size() && utf8_;) utf8_ = DecodeAt(text_, at, reader_.Cut()) >= 0;
    // A byte-order mark is no text.
    if (utf8_ && text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    return true;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // One line without its end (CR LF, LF or CR), at most kHelpWidth characters.
  int ReadLine(char* out) {
    int n = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n' || c == '\r') {
        ++pos_;
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        break;
      }
      char shown = c;
      if (utf8_) {
        // A character the limit cuts short is "?".
        const long ch = DecodeAt(text_, pos_);
        shown = static_cast<char>(ch < 0 ? '?' : plat::UnicodeToCp437(static_cast<char32_t>(ch)));
      } else {
        ++pos_;
      }
      if (n < kHelpWidth) out[n++] = shown;
    }
    return n;
  }

 private:
  plat::TextReader reader_;
  std::string_view text_;
  std::size_t pos_ = 0;
  bool utf8_ = false;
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

// A help file the viewer can show: a regular file (through any links) with
// something in it that can be opened for reading. Anything else is passed
// over as a missing one is.
bool Showable(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec) || std::filesystem::file_size(p, ec) == 0 || ec) return false;
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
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

    for (;;) {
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
        std::memset(text + n, ' ', static_cast<std::size_t>(kHelpWidth - n));
        plat::Locate(kHelpTop + i, kHelpLeft);
        plat::Write(std::string_view(text, kHelpWidth));
      }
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

namespace {

// Whether `exe` lies inside the folder `tree`.
bool Inside(const std::filesystem::path& exe, const char* tree) {
  if (tree == nullptr || *tree == 0) return false;
  std::error_code ec;
  const std::filesystem::path t = std::filesystem::weakly_canonical(tree, ec);
  if (ec) return false;
  const std::filesystem::path e = std::filesystem::weakly_canonical(exe, ec);
  if (ec) return false;
  auto it = e.begin();
  for (const auto& part : t) {
    if (part.empty()) continue;  // a trailing separator
    if (it == e.end() || *it != part) return false;
    ++it;
  }
  return it != e.end();
}

}  // namespace

const char* HelpFilePathFor(const char* exePath, const char* buildDir, const char* sourceDir) {
  if (Showable(kHelpFileName)) return kHelpFileName;
  if (InstalledHelpPath(exePath, helpPath, sizeof helpPath) && Showable(helpPath)) return helpPath;
  // A program run from the tree it was built in reads the copy beside the
  // sources; an installed one never looks at the build machine's folders.
  if (exePath != nullptr && sourceDir != nullptr && Inside(exePath, buildDir) &&
      CopyPath(std::filesystem::path(sourceDir) / kHelpFileName, helpPath, sizeof helpPath) &&
      Showable(helpPath))
    return helpPath;
  return kHelpFileName;
}

// A build for other machines (the package) knows no folder of the one that
// built it.
#if defined(VELKRIS_BUILD_DIR) && defined(VELKRIS_SOURCE_DIR)
constexpr const char* kBuildDir = VELKRIS_BUILD_DIR;
constexpr const char* kSourceDir = VELKRIS_SOURCE_DIR;
#else
constexpr const char* kBuildDir = nullptr;
constexpr const char* kSourceDir = nullptr;
#endif

const char* HelpFilePath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return HelpFilePathFor(ec ? nullptr : exe.c_str(), kBuildDir, kSourceDir);
}
