// velkris-engine analyse and the search half of velkris-engine bench.
#pragma once

#include <cstdint>
#include <string>

#include "command.h"

// analyse --position FILE --level N [--seed N]: the computer's search for the
// side to move, as its turn runs it; with --master [--time S | --depth D]
// instead, the master search's move, score, depth, nodes and line.
int AnalyseCommand(const Args& args);

// Searches at a few levels from fixed positions, with evaluations per second;
// returns the total of evaluated positions.
std::uint64_t BenchSearches();

// The master search to `depth` from the same positions on `threads` threads,
// with empty tables each: its nodes, time and nodes per second; returns the
// total nodes (the same every time on one thread).
std::uint64_t BenchMasterSearches(int depth, int threads);

// Writes the positions the bench searches from as saved games into `dir`
// (one NAME.tmp each), so that other tools can time the same searches.
void WriteBenchPositions(const std::string& dir);
