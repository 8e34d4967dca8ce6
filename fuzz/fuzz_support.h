// Shared by the fuzz targets: a private working folder, whole-file put and
// get, a hard failure that libFuzzer reports with the input, and a reader of
// number fields written apart from the game's own, so that the targets can
// say which fields a file really holds.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {

// Aborts with a message: libFuzzer saves the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
#define FUZZ_CHECK(cond)                                \
  do {                                                  \
    if (!(cond)) ::fuzz::Fail(#cond " (" __FILE__ ")"); \
  } while (0)

// Every process works in a folder of its own, on a memory file system when
// there is one: saves flush to disk, and parallel jobs must not share files.
inline void EnterWorkDir() {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
  if (base == nullptr) base = std::getenv("TMPDIR");
  if (base == nullptr) base = "/tmp";
  std::string tmpl = std::string(base) + "/velkris-fuzz-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr || ::chdir(tmpl.c_str()) != 0) Fail("no working folder");
  // Removed again at exit; a crash leaves it for a look.
  static std::string dir = tmpl;
  std::atexit([] {
    for (const char* name : {"VELKRIS.SET", "VELKRIS.SCR", "VELKRIS.SCR.BAD", "VELKRIS.TMP"}) ::unlink(name);
    ::rmdir(dir.c_str());
  });
}

inline void PutFile(const char* path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) Fail("cannot write the input file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = ::write(fd, data + done, size - done);
    if (w <= 0) Fail("cannot write the input file");
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
}

inline std::string GetFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t r; (r = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(r));
  ::close(fd);
  return text;
}

// The number fields of a file as the documentation describes them: tokens
// between runs of spaces, commas, CRs and LFs; a token is a number when it
// has a sign, digits with at most one point, an optional E or D exponent, and
// at most 40 characters. The first bad field ends the file.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : p_(reinterpret_cast<const char*>(data)), n_(size) {}

  bool Double(double& out) {
    std::string tok;
    if (!Token(tok)) return false;
    std::string c;
    std::size_t i = 0;
    if (tok[i] == '+' || tok[i] == '-') c += tok[i++];
    int digits = 0, points = 0;
    for (; i < tok.size() && (std::isdigit(static_cast<unsigned char>(tok[i])) || tok[i] == '.'); ++i) {
      if (tok[i] == '.') {
        ++points;
      } else {
        ++digits;
      }
      c += tok[i];
    }
    if (digits == 0 || points > 1) return Bad();
    bool negExp = false;
    if (i < tok.size()) {
      const char e = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[i])));
      if (e != 'E' && e != 'D') return Bad();
      c += 'e';
      ++i;
      if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) negExp = tok[i] == '-', c += tok[i++];
      int expDigits = 0;
      for (; i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i])); ++i)
        c += tok[i], ++expDigits;
      if (expDigits == 0 || i != tok.size()) return Bad();
    }
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(c.c_str(), &end);
    if (end != c.c_str() + c.size()) return Bad();
    if (std::isinf(v)) return Bad();                                // too large for a double
    if (errno == ERANGE && negExp && std::fabs(v) < 1e-300) v = 0;  // too small is zero
    out = v;
    return true;
  }
  bool Int(int& out) {
    double v = 0;
    if (!Double(v)) return false;
    v = std::round(v);
    if (v < -32768 || v > 32767) return Bad();
    out = static_cast<int>(v);
    return true;
  }
  bool Single(float& out) {
    double v = 0;
    if (!Double(v)) return false;
    if (std::fabs(v) > 3.4028234663852886e38) return Bad();
    out = static_cast<float>(v);
    return true;
  }
  bool ok() const { return ok_; }

 private:
  static bool Sep(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }
  bool Bad() { return ok_ = false; }
  bool Token(std::string& tok) {
    if (!ok_) return false;
    while (i_ < n_ && Sep(p_[i_])) ++i_;
    const std::size_t start = i_;
    while (i_ < n_ && !Sep(p_[i_])) ++i_;
    if (i_ == start || i_ - start > 40) return Bad();
    tok.assign(p_ + start, i_ - start);
    return true;
  }
  const char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

// Equal, or both so close to zero that the two number readers may disagree
// on a subnormal.
inline bool SameNumber(double a, double b) {
  if (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300) return true;
  return a == b;
}

}  // namespace fuzz
