// The instructions viewer: a window over the upper 22 lines that pages through
// velkris.doc, and the saving and restoring of the screen cells beneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A saved rectangle: byte 0 holds its width less one, byte 1 its height less
// one, then character and attribute of every cell, row by row.
constexpr std::size_t RectBufferBytes(int height, int width) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2 + 4;
}

// The viewer's window: the whole width, lines 1 to 22; line 1 is the title bar,
// line 22 the footer bar, lines 2 to 21 the text.
constexpr int kHelpTop = 1;
constexpr int kHelpLeft = 1;
constexpr int kHelpHeight = 22;
constexpr int kHelpWidth = 80;
constexpr int kHelpPageLines = kHelpHeight - 2;
constexpr std::size_t kHelpBufferBytes = RectBufferBytes(kHelpHeight, kHelpWidth);
// The most of the help file that is read: far more than any instructions,
// and little enough to read at once, so that F5 answers at once on any file.
// The viewer pages through it as if the file ended there.
constexpr std::size_t kMaxHelpBytes = std::size_t{1} << 20;

// Copies the cells of a rectangle into buffer. False (buffer untouched) when
// the rectangle is not wholly on the screen or the buffer is too small.
bool SaveRect(int top, int left, int height, int width, std::span<std::uint8_t> buffer);
// Writes a saved rectangle back at (top, left). False, with nothing written,
// when the buffer is shorter than its header says or the rectangle would not
// fit on the screen there.
bool RestoreRect(int top, int left, std::span<const std::uint8_t> buffer);

// Saves the rectangle into buffer, then fills it with spaces in fg on bg.
// False, with the screen unchanged, when the rectangle cannot be saved.
bool OpenWindow(int top, int left, int height, int width, int fg, int bg, std::span<std::uint8_t> buffer);
// Puts the saved cells back at the same place.
bool CloseWindow(int top, int left, std::span<const std::uint8_t> buffer);

// Runs the viewer until Esc, an empty file or any error, then returns with
// lines 1 to 22 as they were. The caller's flag records that the viewer's
// settings were made (it sets them on the first call).
void ShowHelp(bool& helpInitialised);
// The same over a named file (ShowHelp finds velkris.doc, see below).
void ShowHelpFile(bool& helpInitialised, const char* path);

// Where the instructions are read from: velkris.doc in the current directory
// when there is one; otherwise the copy installed with the program
// (<dir of the program>/../share/velkris/velkris.doc: <prefix>/bin beside
// <prefix>/share, or /usr/games beside /usr/share); then, only for a program
// run from the build tree it was made in, the copy in its source tree. A
// file that cannot be shown (not a regular file, empty or unreadable: a FIFO,
// a folder, a link to a device) is passed over like a missing one. Falls
// back to "velkris.doc" when none is left, so the viewer fails as it would
// for a missing file.
const char* HelpFilePath();
// The same for a program at exePath built in buildDir from sourceDir.
const char* HelpFilePathFor(const char* exePath, const char* buildDir, const char* sourceDir);
// The installed copy that belongs to a program at exePath.
bool InstalledHelpPath(const char* exePath, char* out, std::size_t size);
