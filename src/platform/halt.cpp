/*
 * Raises the fatal stop as an exception, its message gated per thread.
 */
#include "platform/halt.h"

#include "platform/screen.h"

namespace {
// Each thread starts unsilenced and sets only its own copy.
constinit thread_local bool g_silent = false;
}  // namespace

void Stop() {
  if (!g_silent) plat::Write("STOP");
  throw FatalStop();
}

namespace plat {
void SetSilentThread(bool on) { g_silent = on; }
bool SilentThread() { return g_silent; }
}  // namespace plat
