#include "platform/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/format.h"

namespace plat {

namespace {

long g_write_fault = -1;
FileObserver g_observer = nullptr;

void Changed() {
  if (g_observer != nullptr) g_observer();
}

// Temporaries written before this moment belong to an earlier run.
const std::time_t g_run_start = std::time(nullptr);

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses one whole token in the console's number syntax: sign, digits with an
// optional point, an optional E or D exponent. Anything else is not a number.
bool ParseNumber(const char* tok, std::size_t len, double& out) {
  char buf[kMaxNumberChars + 1];
  std::size_t n = 0;
  std::size_t i = 0;
  if (i < len && (tok[i] == '+' || tok[i] == '-')) {
    if (tok[i] == '-') buf[n++] = '-';
    ++i;
  }
  int digits = 0;
  while (i < len && IsDigit(tok[i])) buf[n++] = tok[i++], ++digits;
  if (i < len && tok[i] == '.') {
    buf[n++] = tok[i++];
    while (i < len && IsDigit(tok[i])) buf[n++] = tok[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < len && (tok[i] == 'E' || tok[i] == 'e' || tok[i] == 'D' || tok[i] == 'd')) {
    buf[n++] = 'e';
    ++i;
    if (i < len && (tok[i] == '+' || tok[i] == '-')) buf[n++] = tok[i++];
    int exp_digits = 0;
    while (i < len && IsDigit(tok[i])) buf[n++] = tok[i++], ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != len) return false;
  buf[n] = 0;
  // The token is plain digits by now, so strtod reads all of it (numbers are
  // written and read in the C locale's form, as everywhere in the game).
  // Too small for a double is zero, with its sign; too large is an error.
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  if (end != buf + n || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Writes all of [data, data + len) to fd, stopping early where a fault is
// injected.
bool WriteAll(int fd, const char* data, std::size_t len) {
  std::size_t limit = len;
  if (g_write_fault >= 0 && static_cast<std::size_t>(g_write_fault) < len)
    limit = static_cast<std::size_t>(g_write_fault);
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t w = ::write(fd, data + done, limit - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  if (limit < len) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// The folder part of a path, for flushing the rename to disk.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The six characters mkstemp puts in place of XXXXXX.
bool IsTempChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A save killed between mkstemp and rename leaves "<target>.XXXXXX" behind.
// Removes those of the target that are regular files of ours written before
// this run began; a temporary of this run may be another copy of the game
// saving right now, and anything else is not ours to touch.
void RemoveStaleTemporaries(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(FolderOf(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
      continue;
    bool pattern = true;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i) pattern = pattern && IsTempChar(name[i]);
    struct stat st {};
    if (!pattern || ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < g_run_start)
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace

std::string FileErrorText(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  if (error == 0) return "a value has no written form";
  return std::strerror(error);
}

// --- reading -------------------------------------------------------------------

bool TextReader::Open(const char* path, std::size_t max_bytes) {
  text_.clear();
  pos_ = 0;
  ok_ = false;
  cut_ = false;
  openError_ = 0;
  // Only a regular file is opened at all: opening a device may do something,
  // and a FIFO would wait for a writer. Non-blocking, and checked again once
  // open, in case the name changed in between.
  struct stat st {};
  if (::stat(path, &st) != 0) {
    openError_ = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    openError_ = kNotRegularFile;
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    openError_ = kNotRegularFile;
    ::close(fd);
    return false;
  }
  char chunk[4096];
  bool good = true;
  for (;;) {
    const ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      good = false;
      break;
    }
    if (r == 0) break;
    text_.append(chunk, static_cast<std::size_t>(r));
    if (text_.size() > max_bytes) {
      // Only the first max_bytes are read; whatever reaches past them fails.
      text_.resize(max_bytes);
      cut_ = true;
      break;
    }
  }
  const int readError = errno;
  ::close(fd);
  if (!good) {
    text_.clear();
    openError_ = readError;
    return false;
  }
  ok_ = true;
  return true;
}

bool TextReader::ReadNumber(double& out) {
  if (!ok_) return false;
  while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
  const std::size_t len = pos_ - start;
  // A token running up to the cut may go on beyond it.
  const bool cut = cut_ && pos_ == text_.size();
  if (len == 0 || cut || len > kMaxNumberChars || !ParseNumber(text_.data() + start, len, out)) {
    ok_ = false;
    return false;
  }
  return true;
}

bool TextReader::ReadInt(int& out) {
  double v = 0;
  if (!ReadNumber(v)) return false;
  const double r = std::round(v);  // half away from zero
  if (r < -32768.0 || r > 32767.0) {
    ok_ = false;
    return false;
  }
  out = static_cast<int>(r);
  return true;
}

bool TextReader::ReadFlag(bool& out) {
  int v = 0;
  if (!ReadInt(v)) return false;
  out = v != 0;
  return true;
}

bool TextReader::ReadDouble(double& out) { return ReadNumber(out); }

bool TextReader::ReadSingle(float& out) {
  double v = 0;
  if (!ReadNumber(v)) return false;
  if (std::fabs(v) > static_cast<double>(FLT_MAX)) {
    ok_ = false;
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

bool TextReader::ReadLine(std::string& out) {
  if (!ok_ || AtEnd()) {
    ok_ = false;
    return false;
  }
  const std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
  if (cut_ && pos_ == text_.size()) {
    ok_ = false;
    return false;
  }
  out.assign(text_, start, pos_ - start);
  // CR LF, a lone LF or a lone CR ends the line.
  if (pos_ < text_.size() && text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (pos_ < text_.size()) {
    ++pos_;
  }
  return true;
}

// --- writing -------------------------------------------------------------------

namespace {

// A name the game may write: a regular file that is not read-only, or
// nothing yet. Sets error.
bool MayWrite(const char* path, struct stat& st, bool& exists, int& error) {
  exists = ::lstat(path, &st) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = kNotRegularFile;
    return false;
  }
  // A file the user made read-only stays as it is, as on a write-protected
  // disk, even for the superuser, whom access() lets write anything.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(path, W_OK) != 0)) {
    error = (st.st_mode & 0222) == 0 ? EACCES : errno;
    return false;
  }
  return true;
}

}  // namespace

bool MayWriteName(const char* path, int* error) {
  struct stat st {};
  bool exists = false;
  int why = 0;
  if (MayWrite(path, st, exists, why)) return true;
  if (error != nullptr) *error = why;
  return false;
}

bool TextWriter::Fail(int error) {
  Abandon();
  error_ = error;
  return false;
}

bool TextWriter::Open(const char* path) {
  Abandon();
  text_.clear();
  line_start_ = 0;
  target_ = path;
  toStdout_ = false;
  error_ = 0;
  struct stat st {};
  bool exists = false;
  int error = 0;
  // A read-only file too: the rename below would replace it regardless.
  if (!MayWrite(path, st, exists, error)) return Fail(error);
  RemoveStaleTemporaries(target_);
  // Same folder as the target, so the rename never crosses file systems.
  std::string name = target_ + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Fail(errno);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // mkstemp makes the file private; give it the permissions the old file had,
  // or those of any newly created file.
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  fd_ = fd;
  temp_ = name;
  ok_ = true;
  return true;
}

void TextWriter::OpenStandardOutput() {
  Abandon();
  text_.clear();
  line_start_ = 0;
  target_.clear();
  toStdout_ = true;
  error_ = 0;
  ok_ = true;
}

void TextWriter::WriteInt(int value) {
  if (!ok_) return;
  text_ += NumberText(value);
  text_ += ' ';
}

void TextWriter::WriteDouble(double value) {
  if (!ok_) return;
  if (!std::isfinite(value)) {  // no console form; a later load could not read it
    ok_ = false;
    return;
  }
  text_ += NumberText(value);
  text_ += ' ';
}

void TextWriter::WriteSingle(float value) {
  if (!ok_) return;
  if (!std::isfinite(value)) {
    ok_ = false;
    return;
  }
  text_ += NumberTextSingle(value);
  text_ += ' ';
}

void TextWriter::NextZone() {
  if (!ok_) return;
  while ((text_.size() - line_start_) % kPrintZone != 0) text_ += ' ';
}

void TextWriter::WriteText(const char* text) {
  if (!ok_) return;
  text_ += text;
}

void TextWriter::EndLine() {
  if (!ok_) return;
  text_ += "\r\n";
  line_start_ = text_.size();
}

bool TextWriter::Close() {
  if (ok_ && toStdout_) {
    ok_ = false;
    if (WriteAll(STDOUT_FILENO, text_.data(), text_.size())) return true;
    error_ = errno;
    return false;
  }
  if (!ok_ || fd_ < 0) {
    Abandon();
    return false;
  }
  int error = 0;
  bool good = WriteAll(fd_, text_.data(), text_.size());
  if (!good) error = errno;
  // The data must be on disk before the rename makes it the file.
  if (good && ::fsync(fd_) != 0) {
    good = false;
    error = errno;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && good) {
    good = false;
    error = errno;
  }
  // Something else may have been put under the name since Open.
  struct stat st {};
  bool exists = false;
  if (good && !MayWrite(target_.c_str(), st, exists, error)) good = false;
  if (good && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    good = false;
    error = errno;
  }
  if (!good) return Fail(error);
  temp_.clear();
  ok_ = false;
  Changed();
  // Best effort: make the rename itself durable.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void TextWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  ok_ = false;
}

bool DeleteTextFile(const char* path, int* error) {
  // A deleted file's leftovers go with it.
  RemoveStaleTemporaries(path);
  int why = 0;
  struct stat st {};
  bool exists = false;
  // What may not be written is not deleted either: a link, a folder, FIFO or
  // device, a read-only file.
  if (!MayWrite(path, st, exists, why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  if (!exists) return true;
  if (::unlink(path) == 0 || errno == ENOENT) {
    Changed();
    return true;
  }
  if (error != nullptr) *error = errno;
  return false;
}

RunLock LockForThisRun(const char* path, int* error) {
  auto result = [error](RunLock lock, int why) {
    if (error != nullptr) *error = why;
    return lock;
  };
  // Anything but a regular file under the name is not even opened: a lock
  // taken on a folder, a FIFO or a device would keep nobody out.
  struct stat st {};
  if (::lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) return result(RunLock::kRefused, kNotRegularFile);
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path, O_RDWR | O_CREAT | flags, 0666);
  int why = errno;
  if (fd < 0 && why == EACCES) {
    fd = ::open(path, O_RDONLY | flags);  // another user's lock file
    if (fd < 0 && errno != ENOENT) why = errno;
  }
  // A link or folder put there since the look above.
  if (fd < 0) return result(RunLock::kRefused, why == ELOOP || why == EISDIR ? kNotRegularFile : why);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return result(RunLock::kRefused, kNotRegularFile);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return result(RunLock::kTaken, 0);  // fd stays open: the lock with it
  why = errno;
  ::close(fd);
  return why == EWOULDBLOCK ? result(RunLock::kHeldElsewhere, 0) : result(RunLock::kUnavailable, why);
}

bool AppendToTextFile(const char* path, const std::string& text, int* error) {
  int why = 0;
  auto failed = [&](int reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  // The writer's rule: a device or FIFO under the name is not even opened,
  // and no link is followed (a planted one must not redirect the append).
  struct stat st {};
  bool exists = false;
  if (!MayWrite(path, st, exists, why)) return failed(why);
  const int fd = ::open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return failed(errno == ELOOP ? kNotRegularFile : errno);
  // Checked again once open, in case the name changed in between.
  bool good = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!good) why = kNotRegularFile;
  const off_t size = good ? st.st_size : 0;
  std::string block;
  if (good && size > 0) {
    // A file cut short inside a line gets that line ended first, so the new
    // text starts on a line of its own.
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1) {
      good = false;
      why = errno;
    }
    if (last != '\n') block = "\r\n";
  }
  block += text;
  if (good && !(WriteAll(fd, block.data(), block.size()) && ::fsync(fd) == 0)) {
    good = false;
    why = errno;
  }
  // A failed append takes back what it wrote: the file stays as it was, and
  // one it made is no more (an empty record is no record).
  if (!good && S_ISREG(st.st_mode)) {
    struct stat now {};
    if (!exists && ::lstat(path, &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
      ::unlink(path);
    } else if (::ftruncate(fd, size) == 0) {
      ::fsync(fd);
    }
  }
  if (::close(fd) != 0 && good) {
    good = false;
    why = errno;
  }
  Changed();
  return good || failed(why);
}

void InjectWriteFault(long bytes) { g_write_fault = bytes; }

void SetFileObserver(FileObserver observer) { g_observer = observer; }

}  // namespace plat
