// velkris in a web page: the game on the browser's console, with its files in
// the folder the page keeps in the browser's storage. Its arguments are the
// game's letters, after "--threads=N" when the page gives one (?threads=N:
// the search's threads, as VELKRIS_THREADS gives them in the terminal). With
// "--engine" first, the page runs velkris-engine commands instead (";"
// between two), each followed by the seconds it took, as the bench and the
// speed checks do.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ai/helpers.h"
#include "ai/split_points.h"
#include "command.h"
#include "platform/format.h"
#include "platform/halt.h"
#include "platform/web.h"
#include "shell/files.h"
#include "shell/game.h"

namespace {

// The page mounts the game's folder here before the program starts.
constexpr const char* kGameFolder = "/velkris";

int RunEngineCommands(int argc, char** argv) {
  int status = 0;
  for (int i = 0; i < argc;) {
    std::vector<char*> words{const_cast<char*>("velkris-engine")};
    for (; i < argc && std::strcmp(argv[i], ";") != 0; ++i) words.push_back(argv[i]);
    ++i;
    const auto t0 = std::chrono::steady_clock::now();
    const int done = EngineMain(static_cast<int>(words.size()), words.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("seconds: %.3f\n", seconds);
    std::fflush(stdout);
    if (done != 0) status = done;
  }
  return status;
}

int RunGame(int argc, char** argv) {
  SetGameFolder(kGameFolder);
  constexpr const char* kThreads = "--threads=";
  if (argc >= 2 && std::strncmp(argv[1], kThreads, std::strlen(kThreads)) == 0) {
    unsigned long long n = 0;
    if (ParseDigits(argv[1] + std::strlen(kThreads), kMaxSearchThreads, n) && n >= 1)
      SetSearchThreads(static_cast<int>(n));
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  int status = 1;
  try {
    plat::Web console;
    status = VelkrisMain(argc, argv, console);
  } catch (const FatalStop&) {
    std::fputs("STOP\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velkris: %s\n", e.what());
  }
  std::fputs(FileFailureReport().c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The browser's file system starts with every permission masked, which
  // would leave the game's saved files unreadable.
  umask(022);
  const int status = argc >= 2 && std::strcmp(argv[1], "--engine") == 0
                         ? RunEngineCommands(argc - 2, argv + 2)
                         : RunGame(argc, argv);
  plat::WebProgramEnded(status);
  return status;
}
