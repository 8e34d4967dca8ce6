// Common start for tests: a fresh headless console and program state.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/workers.h"
#include "state/state.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetPlatformState();
    plat::ResetSoundState();
    plat::ResetPointerState();
    ResetShellState();
    console.reset();  // the old console unhooks itself before the new one hooks in
    console = std::make_unique<plat::Headless>();
    console->SetTimeLimit(24 * 3600.0);
    plat::SetTextMode(true);
    plat::SeedRandom(12345);
  }
  void TearDown() override { console.reset(); }

  std::unique_ptr<plat::Headless> console;
  // A search on several threads gets its helpers, as in the game.
  plat::WorkerThreads workers;
};
