#include "platform/memory.h"

#include <malloc.h>

namespace plat {

long FreeMemoryBytes() {
#if defined(__GLIBC__)
  // glibc's older figures are ints, which overflow past 2 GB.
  const struct mallinfo2 info = mallinfo2();
#else
  const struct mallinfo info = mallinfo();
#endif
  return static_cast<long>(info.fordblks);
}

}  // namespace plat
