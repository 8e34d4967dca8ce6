// velkris-engine analyse and the search half of velkris-engine bench.
#pragma once

#include <cstdint>

#include "command.h"

// analyse --position FILE --level N [--seed N]: the computer's search for the
// side to move, as its turn runs it.
int AnalyseCommand(const Args& args);

// Searches at a few levels from fixed positions, with evaluations per second;
// returns the total of evaluated positions.
std::uint64_t BenchSearches();
