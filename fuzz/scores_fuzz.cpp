// VELKRIS.SCR: any file loads the tallies read before the first bad field (a
// field that is no number; the rest stay 0), each brought within 0..32767,
// reports success only when all three were read, and what is loaded saves
// (a damaged file kept aside first) and loads back the same.
#include "fuzz_support.h"
#include "shell/files.h"
#include "state/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PutFile(kScoreFile, data, size);
  ResetShellState();
  const bool loaded = LoadScores();

  fuzz::Fields f(data, size);
  int want[3] = {0, 0, 0};
  int read = 0;
  for (double v = 0; read < 3 && f.Double(v); ++read)
    want[read] = static_cast<int>(std::fmin(std::fmax(std::round(v), 0.0), 32767.0));
  FUZZ_CHECK(loaded == (read == 3));
  for (int k = 0; k < 3; ++k) {
    FUZZ_CHECK(matchTally[k] == want[k]);
    FUZZ_CHECK(matchTally[k] >= 0 && matchTally[k] <= 32767);
  }

  const int kept[3] = {matchTally[0], matchTally[1], matchTally[2]};
  FUZZ_CHECK(SaveScores());
  const std::string first = fuzz::GetFile(kScoreFile);
  ResetShellState();
  FUZZ_CHECK(LoadScores());
  for (int k = 0; k < 3; ++k) FUZZ_CHECK(matchTally[k] == kept[k]);
  FUZZ_CHECK(SaveScores());
  FUZZ_CHECK(fuzz::GetFile(kScoreFile) == first);
  return 0;
}
