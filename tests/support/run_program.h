// Runs a program as a user runs it, from a shell line, and keeps what it
// printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// `command` with its standard output in `stdoutTo` (default: dir/out) and
// its error in dir/err; the outcome keeps dir/out and dir/err and the exit
// status, -1 when it did not exit.
inline Outcome RunProgram(const std::string& command, const std::string& dir,
                          const std::string& stdoutTo = "") {
  const std::string out = dir + "/out", err = dir + "/err";
  Outcome r;
  const int raw =
      std::system((command + " >'" + (stdoutTo.empty() ? out : stdoutTo) + "' 2>'" + err + "'").c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}
