// An engine in a process of its own, spoken to in lines on its standard
// input and output (UCI). The engine gets this process's standard error.
#pragma once

#include <sys/types.h>

#include <string>

class UciProcess {
 public:
  UciProcess() = default;
  UciProcess(const UciProcess&) = delete;
  UciProcess& operator=(const UciProcess&) = delete;
  // Asks the engine to quit, and ends it if it has not within a second.
  ~UciProcess();

  // Starts the program at `path` (no shell: the path is run as it is).
  bool Start(const std::string& path, std::string& why);
  bool Running() const { return pid_ > 0; }
  // False when the engine is gone.
  bool Send(const std::string& line);

  enum class Read { kLine, kTimeout, kClosed };
  // The next line, without its end, waiting at most `seconds`.
  Read ReadLine(std::string& line, double seconds);
  // Reads until a line that starts with `word` (and a space or its end), at
  // most `seconds` in all; the lines before it are dropped.
  Read WaitFor(const std::string& word, std::string& line, double seconds);

  void Stop();

 private:
  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  std::string pending_;  // read but not yet returned
};
