// Search values: the evaluation's difference between the two sides, held in
// 16 bits. Both tables and the search loop share them.
#pragma once

#include <cstdint>

constexpr int kWon = 32767;
constexpr int kLost = -32767;  // also "no value yet" for bestScore

// The scores are 16-bit; a value that wrapped would turn a winning side
// negative (and make it accept a draw), so it is held at the ends instead.
inline std::int16_t ClampScore(float e) {
  if (e < static_cast<float>(kLost)) return kLost;
  if (e > static_cast<float>(kWon)) return kWon;
  return static_cast<std::int16_t>(e);
}
