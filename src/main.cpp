// velkris: the game in the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "display/terminal_check.h"
#include "platform/audio_sdl.h"
#include "platform/halt.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "shell/files.h"
#include "shell/game.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
  // These print and leave before the switch letters are read ("--version"
  // holds an S) and before the screen or any file is touched.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    }
  }

  const bool check = argc == 2 && std::strcmp(argv[1], "--terminal-check") == 0;
  // Said before the screen is taken, where it can still be read.
  std::string problem;
  if (!check && !UseFilesFolderFromEnvironment(problem)) {
    std::fprintf(stderr, "velkris: %s\n", problem.c_str());
    return 1;
  }
  if (!check) plat::StartAudio();  // silent when no device can be had  // silent when no device can be had
  int status = 1;
  try {
    plat::Terminal terminal;
    if (check) {
      terminal.EnableMouse(true);
      status = RunTerminalCheck() ? 0 : 1;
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
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velkris: %s\n", e.what());
    status = 1;
  }
  plat::StopAudio();
  return status;
}
