// The committed ZORP openings are chosen this way: every sequence of a few
// moves from the start, each position after them (the same position reached
// twice kept once) valued by Fairy-Stockfish, first briefly, then the four
// times the count nearest to even at the full time, and the nearest of those
// kept.
#pragma once

#include <cstdio>
#include <string>

#include "players.h"

// Writes `count` openings of `plies` moves in the openings file's form on
// `out`, each with its value as a comment; the full time is the settings'
// time a move, the brief one a tenth of it; `jobs` positions are searched at
// once. False, with why, when Fairy-Stockfish fails.
bool ChooseOpenings(const PlayerSettings& settings, int count, int plies, int jobs, std::FILE* out,
                    std::string& why);
