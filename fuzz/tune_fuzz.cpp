// The music-macro interpreter: any text decodes without fault into notes of
// finite, non-negative length and audible or zero pitch, and a faulty one
// names its fault.
#include <cmath>
#include <string_view>

#include "fuzz_support.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plat::Tune t = plat::ParseTune(text);
  // Every note takes at least one character of the text.
  FUZZ_CHECK(t.notes.size() <= size);
  for (const plat::Note& n : t.notes) {
    FUZZ_CHECK(std::isfinite(n.hz) && n.hz >= 0 && n.hz < 20000);
    FUZZ_CHECK(std::isfinite(n.sound) && n.sound >= 0);
    FUZZ_CHECK(std::isfinite(n.silence) && n.silence >= 0);
    // A game waits for its tunes to end: a note of a day or more, from a
    // text of a few kilobytes, could only be a hang.
    FUZZ_CHECK(n.sound + n.silence < 86400);
  }
  if (!t.error.empty()) FUZZ_CHECK(t.error.find(" at ") != std::string::npos);
  // The same text decodes the same way every time.
  const plat::Tune again = plat::ParseTune(text);
  FUZZ_CHECK(again.notes.size() == t.notes.size() && again.error == t.error &&
             again.background == t.background);
  return 0;
}
