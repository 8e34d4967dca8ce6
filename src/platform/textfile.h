// Small text files: a reader over a whole file and a writer that replaces its
// target only when everything was written. Numbers use the console form: sign
// position, digits, one trailing space; readers take numbers separated by any
// run of spaces or commas or by line ends. Every failure is reported to the
// caller, which stops its transfer silently.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Only this much of a file is read: a field reaching past it is a read error.
constexpr std::size_t kMaxTextFileBytes = 64 * 1024;
// A longer number token is garbage, whatever it says.
constexpr std::size_t kMaxNumberChars = 40;
// Fields are separated into print zones of this many columns.
constexpr int kPrintZone = 14;

// Why a file could not be opened, read, written or deleted: an errno value, or
// this for a name that is not a regular file (a folder, FIFO, device, or for
// writing a symbolic link).
constexpr int kNotRegularFile = -1;
// The reason as text ("No space left on device", "not a regular file").
std::string FileErrorText(int error);

// Reads a whole regular file into memory at Open and hands it out field by
// field. After the first failure every later read fails too, so a transfer can
// read on and check once, or stop at the first false.
class TextReader {
 public:
  // False when the file is missing, not a regular file or unreadable; it is
  // opened without waiting, so a FIFO under the name never blocks. Of a
  // larger file only the first max_bytes are read, and a field or line that
  // reaches their end fails, as any bad field does.
  bool Open(const char* path, std::size_t max_bytes = kMaxTextFileBytes);
  // Why the last Open failed (see kNotRegularFile).
  int OpenError() const { return openError_; }

  // The next number, after any run of separators. A 16-bit integer field
  // (a fraction is rounded, half away from zero), a flag (any non-zero value
  // is true), a double or a single-precision value. On failure the output is
  // left as it was.
  bool ReadInt(int& out);
  bool ReadFlag(bool& out);
  bool ReadDouble(double& out);
  bool ReadSingle(float& out);
  // The rest of the current line without its line end (CR LF, LF or CR); fails
  // at the end of the file.
  bool ReadLine(std::string& out);

  // True when every byte has been consumed.
  bool AtEnd() const { return pos_ >= text_.size() && !cut_; }
  // True for a file of no bytes at all.
  bool Empty() const { return text_.empty() && !cut_; }
  // The bytes read, and whether the file goes on past them.
  std::string_view Text() const { return text_; }
  bool Cut() const { return cut_; }
  bool ok() const { return ok_; }

 private:
  bool ReadNumber(double& out);
  std::string text_;
  std::size_t pos_ = 0;
  bool ok_ = false;
  bool cut_ = false;  // the file goes on past text_
  int openError_ = 0;
};

// Collects a file's text and, at Close, writes it to a fresh temporary file
// (mkstemp) in the target's folder, flushes it to disk and renames it over the
// target. Until that rename succeeds the old file stays as it was; on any
// failure the temporary is removed. Destroying an unclosed writer abandons it.
// Only a name MayWriteName allows is ever written: a device, FIFO, folder,
// symbolic link or read-only file under the name is left alone and the save
// fails.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { Abandon(); }

  // Creates the temporary file; false when the folder does not allow it, the
  // target exists and is read-only, or the name is not a regular file's.
  // Removes the target's temporaries left by saves of earlier runs that were
  // killed before their rename.
  bool Open(const char* path);
  // The text goes to standard output at Close instead of to a file.
  void OpenStandardOutput();

  // One field in console form with its trailing space.
  void WriteInt(int value);
  void WriteFlag(bool value) { WriteInt(value ? -1 : 0); }
  void WriteDouble(double value);  // up to 16 significant digits
  void WriteSingle(float value);   // up to 7 significant digits
  // Pads the line with spaces to the next print zone (nothing when the line
  // already ends on a zone boundary).
  void NextZone();
  void WriteText(const char* text);  // within one line: no line ends
  void EndLine();                    // CR LF

  // Writes, flushes and renames; true only when the target now holds exactly
  // the text written. Every write above is checked here.
  bool Close();
  // Drops the temporary file; the target is untouched.
  void Abandon();
  // Why Open or Close failed (see kNotRegularFile); 0 for a value that has no
  // console form.
  int Error() const { return error_; }

 private:
  bool Fail(int error);
  std::string text_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::size_t line_start_ = 0;
  bool ok_ = false;
  bool toStdout_ = false;
  int error_ = 0;
};

// Whether the writer may write `path`: a regular file that is not read-only
// (no write permission for anyone, or none for this process), or a new name.
// A link, folder, FIFO or device under the name is not written. *error (when
// given) says why not.
bool MayWriteName(const char* path, int* error = nullptr);

// Removes a file and, as a save does, its temporaries of earlier runs. True
// when the file is gone afterwards (also when there was none). Only what may
// be written is removed: a link (and what it points to), a folder, FIFO,
// device or read-only file is left alone. On failure *error (when given) says
// why.
bool DeleteTextFile(const char* path, int* error = nullptr);

// An advisory lock on `path` (created when missing, never through a link),
// held until the process ends. kTaken: this process has it; kHeldElsewhere:
// another process does; kRefused: it cannot be had because of what stands at
// the name (anything but a regular file: a folder, FIFO, device or link) or
// because the file cannot be made or opened there (a folder that cannot be
// written); kUnavailable: the file system has no locks, where the caller may
// go on without. For the last two *error (when given) says why.
enum class RunLock { kTaken, kHeldElsewhere, kRefused, kUnavailable };
RunLock LockForThisRun(const char* path, int* error = nullptr);

// Adds text at the end of a regular file, creating it when missing. As for
// the writer, anything else under the name (a link, device, FIFO or folder)
// is left alone and the append fails. False when the text could not be added
// completely, and the file is then cut back to what it held before (one the
// append made is removed again); *error (when given) says why. Every later
// save's fault (below) applies here too.
bool AppendToTextFile(const char* path, const std::string& text, int* error = nullptr);

// Told after every save, append or delete that may have changed a file (the
// web page then keeps the game's folder in the browser's storage); null for
// none.
using FileObserver = void (*)();
void SetFileObserver(FileObserver observer);

// Fault injection for tests: every later save fails, as on a full disk, once
// it has written this many bytes of its file. A negative count switches the
// fault off.
void InjectWriteFault(long bytes);

}  // namespace plat
