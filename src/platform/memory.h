// The allocator's own figures, for the diagnostic display.
#pragma once

namespace plat {

// Free space the allocator holds, in bytes: the nearest thing to the old
// figure of free string space.
long FreeMemoryBytes();

}  // namespace plat
