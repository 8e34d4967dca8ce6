// velkris: the game in the terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "ai/helpers.h"
#include "ai/split_points.h"
#include "display/terminal_check.h"
#include "platform/audio_sdl.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/textfile.h"
#include "platform/workers.h"
#include "shell/files.h"
#include "shell/game.h"
#include "shell/usage.h"

namespace {

// Exit statuses besides 0 and those of the signals (128 + the number).
constexpr int kFailed = 1;    // not started, or the game in progress not kept
constexpr int kBadUsage = 2;  // an unknown option

// An argument as it may be echoed: a control sequence in it must not reach
// the terminal through the message.
std::string Printable(const char* text) { return PrintableText(text, 60); }

// --help and --version: the text, or status 1 when it could not be written
// (standard output on a full device, a closed pipe).
int PrintText(const std::string& text, const char* what) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "velkris: cannot write the %s: %s\n", what, std::strerror(errno != 0 ? errno : EIO));
  return kFailed;
}

// VELKRIS_THREADS=N: the search's threads, 1 to kMaxSearchThreads; unset or
// empty, every core the game may use.
bool UseThreadsFromEnvironment(std::string& problem) {
  const char* text = std::getenv("VELKRIS_THREADS");
  if (text == nullptr || *text == 0) return true;
  unsigned long long n = 0;
  if (!ParseDigits(text, kMaxSearchThreads, n) || n < 1) {
    problem = std::string("VELKRIS_THREADS=") + Printable(text) + ": not a number of threads from 1 to " +
              std::to_string(kMaxSearchThreads);
    return false;
  }
  SetSearchThreads(static_cast<int>(n));
  return true;
}

int RunGame(int argc, char** argv, bool check) {
  // Each refusal below is one line on stderr, said before the screen is taken
  // and before a file is left behind. The folder comes first: the lock lives
  // in it. The lock comes last, as the one of them that leaves a file.
  if (std::string problem; !check && !UseGameFolderFromEnvironment(problem)) {
    std::fprintf(stderr, "velkris: %s\n", problem.c_str());
    return kFailed;
  }
  if (std::string problem; !check && !UseThreadsFromEnvironment(problem)) {
    std::fprintf(stderr, "velkris: %s\n", problem.c_str());
    return kFailed;
  }
  if (const std::string problem = plat::TerminalProblem(); !problem.empty()) {
    std::fprintf(stderr, "velkris: %s\n", problem.c_str());
    return kFailed;
  }
  // A second copy on the same files would overwrite the score and the saved
  // game of the first.
  const std::string lock = GameFilePath(kLockFile);
  int lockError = 0;
  const plat::RunLock locked = check ? plat::RunLock::kTaken : plat::LockForThisRun(lock.c_str(), &lockError);
  if (locked == plat::RunLock::kHeldElsewhere) {
    std::fprintf(stderr, "velkris: another copy of the game is running with the files in %s (%s is locked)\n",
                 GameFolder().empty() ? "this folder" : ShownPath(GameFolder()).c_str(),
                 ShownPath(lock).c_str());
    return kFailed;
  }
  // A lock that locks nothing would let a second copy in unseen.
  if (locked == plat::RunLock::kRefused) {
    std::fprintf(stderr, "velkris: %s: cannot be locked: %s\n", ShownPath(lock).c_str(),
                 plat::FileErrorText(lockError).c_str());
    return kFailed;
  }
  // A file system without locks: the game runs, and says so at the end.
  if (locked == plat::RunLock::kUnavailable) NoteLockUnavailable(lockError);

  if (!check) plat::StartAudio();  // silent when no device can be had
  int status = kFailed;
  try {
    // The search's other cores, parked between searches and joined here.
    const plat::WorkerThreads workers;
    plat::Terminal terminal;
    if (check) {
      terminal.EnableMouse(true);
      status = RunTerminalCheck() ? 0 : kFailed;
    } else {
      status = VelkrisMain(argc, argv, terminal, terminal.ColourPalette() != plat::term::Palette::kMono);
    }
    terminal.Shutdown();
    // For measuring the front end: VELKRIS_STATS=FILE gets the flush figures.
    if (const char* path = std::getenv("VELKRIS_STATS")) {
      if (std::FILE* f = std::fopen(path, "w")) {
        const plat::TermStats st = plat::TerminalStats();
        std::fprintf(f, "frames %ld cells %ld flush_seconds %.3f run_seconds %.3f\n", st.presents,
                     st.cellsSent, st.presentSeconds, plat::Elapsed());
        std::fclose(f);
      }
    }
    if (plat::StopPending()) status = plat::ExitStatusFor(plat::PendingSignal());
  } catch (const FatalStop&) {
    std::fputs("STOP\n", stderr);
    status = kFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velkris: %s\n", e.what());
    status = kFailed;
  }
  plat::StopAudio();
  // The game screen stays free of file errors; now that the terminal is back
  // they can be told.
  std::fputs(FileFailureReport().c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Options are read before the switch letters ("--version" holds an S), and
  // before the screen or any file is touched; any other word is letters.
  bool help = false, version = false, check = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      version = true;
    } else if (std::strcmp(a, "--terminal-check") == 0) {
      check = true;
    } else if (std::strcmp(a, kThinkOption) == 0) {
      ++i;  // its value, read below
    } else if (std::strncmp(a, "--", 2) == 0) {
      std::fprintf(stderr, "velkris: unknown option \"%s\" (try velkris --help)\n", Printable(a).c_str());
      return kBadUsage;
    }
  }
  if (help) return PrintText(UsageText(), "help");
  if (version) return PrintText(VersionText(), "version");
  float seconds = 0;
  if (std::string problem; !ReadThinkOption(argc, argv, seconds, problem)) {
    std::fprintf(stderr, "velkris: %s (try velkris --help)\n", problem.c_str());
    return kBadUsage;
  }
  if (check && argc != 2) {
    std::fputs("velkris: --terminal-check takes no other arguments\n", stderr);
    return kBadUsage;
  }
  return RunGame(argc, argv, check);
}
