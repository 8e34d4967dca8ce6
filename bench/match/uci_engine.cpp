#include "uci_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

UciProcess::~UciProcess() { Stop(); }

bool UciProcess::Start(const std::string& path, std::string& why) {
  Stop();
  if (access(path.c_str(), X_OK) != 0) {
    why = "cannot run \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    why = std::string("no pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (error != 0) {
    close(in[1]);
    close(out[0]);
    why = "cannot run \"" + path + "\": " + std::strerror(error);
    return false;
  }
  pid_ = pid;
  toEngine_ = in[1];
  fromEngine_ = out[0];
  pending_.clear();
  return true;
}

bool UciProcess::Send(const std::string& line) {
  if (toEngine_ < 0) return false;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    // An engine gone raises SIGPIPE, which the match's game processes ignore.
    const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

UciProcess::Read UciProcess::ReadLine(std::string& line, double seconds) {
  const double deadline = Now() + seconds;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending_.erase(0, end + 1);
      return Read::kLine;
    }
    if (fromEngine_ < 0) return Read::kClosed;
    const double left = deadline - Now();
    if (left <= 0) return Read::kTimeout;
    pollfd p{fromEngine_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      CloseFd(fromEngine_);
      continue;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

UciProcess::Read UciProcess::WaitFor(const std::string& word, std::string& line, double seconds) {
  const double deadline = Now() + seconds;
  for (;;) {
    const Read r = ReadLine(line, deadline - Now());
    if (r != Read::kLine) return r;
    if (line.compare(0, word.size(), word) == 0 && (line.size() == word.size() || line[word.size()] == ' '))
      return r;
  }
}

void UciProcess::Stop() {
  if (pid_ <= 0) return;
  Send("quit");
  CloseFd(toEngine_);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = waitpid(pid_, &status, WNOHANG) == pid_;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  CloseFd(fromEngine_);
  pid_ = -1;
  pending_.clear();
}
