/*
 * Puts the word on screen first, then unwinds by exception.
 */
#include "platform/halt.h"

#include "platform/screen.h"

void Stop() {
  plat::Write("STOP");
  throw FatalStop();
}
