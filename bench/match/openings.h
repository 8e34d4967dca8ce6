// Sets of openings for a match, one a line:
//
//   [seed N] [MOVE ...]   # a comment
//
// MOVE as the record writes one (2,3->3,3; =K for a promotion), played from
// the variant's start; "seed N" seeds the set-up's draws (ZORPER's home rows;
// 1 when not given). The committed sets are in bench/openings/.
#pragma once

#include <string>
#include <vector>

#include "referee.h"

// The openings of a file's text; false, with the line and why, when a line
// is neither blank nor an opening.
bool ParseOpenings(const std::string& text, std::vector<Opening>& openings, std::string& why);
// The committed set's file name for a variant and board: "zorp-5x5.txt".
std::string DefaultOpeningsName(bool zorper, int rows);
// The text of an opening as its file line writes it.
std::string OpeningText(const Opening& o);
