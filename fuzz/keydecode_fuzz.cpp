// The terminal key and mouse-report decoder: any byte stream, cut into reads
// at any points and times, gives only key codes the game knows and pointer
// reports on the screen grid with sane buttons; a stream read in one piece
// decodes as it does byte by byte at the same moment; and once the Esc delay
// has passed nothing is left pending.
#include <vector>

#include "fuzz_support.h"
#include "platform/keydecode.h"
#include "platform/keys.h"
#include "platform/pointer.h"

namespace {

bool KnownKey(int code) {
  return (code >= 1 && code <= 126) || key::IsEventKey(code) || key::IsKeyWithoutMeaning(code);
}

void Check(const plat::InputEvent& e) {
  if (e.kind == plat::InputEvent::kKey) {
    FUZZ_CHECK(KnownKey(e.key));
    // Only F1 and F10 have stand-ins, typed as Alt and a letter.
    if (e.letter != 0) FUZZ_CHECK(e.key == key::F(1) || e.key == key::F(10));
    return;
  }
  FUZZ_CHECK(e.kind == plat::InputEvent::kPointer);
  FUZZ_CHECK(e.x >= 1 && e.y >= 1);
  FUZZ_CHECK((e.buttons & ~(plat::kButtonLeft | plat::kButtonRight | plat::kButtonMiddle)) == 0);
  FUZZ_CHECK(!(e.press && e.motion));
  if (e.press) FUZZ_CHECK(e.buttons != 0);
}

std::vector<plat::InputEvent> Drain(plat::KeyDecoder& d) {
  std::vector<plat::InputEvent> out;
  plat::InputEvent e;
  while (d.Next(e)) {
    Check(e);
    out.push_back(e);
  }
  return out;
}

bool Same(const std::vector<plat::InputEvent>& a, const std::vector<plat::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].letter != b[i].letter || a[i].x != b[i].x ||
        a[i].y != b[i].y || a[i].buttons != b[i].buttons || a[i].press != b[i].press ||
        a[i].motion != b[i].motion)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte steers the cutting: reads of 1..8 bytes, and a gap of
  // 0..63 ms before each read, taken from the stream itself.
  const unsigned steer = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t n = size - 1;
  const double delay = plat::kDefaultEscDelay;

  plat::KeyDecoder cut(delay);
  double now = 0;
  std::size_t at = 0;
  std::size_t events = 0;
  while (at < n) {
    const std::size_t len = std::min<std::size_t>(n - at, 1 + ((steer + at) % 8));
    now += (bytes[at] % 64) / 1000.0;
    if ((steer & 1) && cut.Pending() && now >= cut.Deadline()) cut.Tick(now);
    cut.Feed(bytes + at, len, now);
    at += len;
    if (cut.Pending()) FUZZ_CHECK(cut.Deadline() >= now);
    events += Drain(cut).size();
  }
  cut.Tick(now + delay + 1);
  FUZZ_CHECK(!cut.Pending() && cut.Deadline() < 0);
  events += Drain(cut).size();
  FUZZ_CHECK(events <= n + 1);

  // At one moment, one read or many make no difference.
  plat::KeyDecoder whole(delay), single(delay);
  whole.Feed(bytes, n, 1.0);
  for (std::size_t i = 0; i < n; ++i) single.Feed(bytes + i, 1, 1.0);
  FUZZ_CHECK(whole.Pending() == single.Pending());
  whole.Tick(3.0);
  single.Tick(3.0);
  FUZZ_CHECK(Same(Drain(whole), Drain(single)));
  FUZZ_CHECK((whole.Buttons() & ~(plat::kButtonLeft | plat::kButtonRight | plat::kButtonMiddle)) == 0);
  return 0;
}
