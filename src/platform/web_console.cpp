// The browser's console. The page and the game share one block of memory:
// the page writes input events into a ring and bumps a count the game waits
// on; the game publishes the screen under a sequence count the page reads
// whole or not at all. Tones are handed to the page's thread as they are
// queued, since only it may touch WebAudio.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cmath>

#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/textfile.h"
#include "platform/web.h"

namespace plat {

namespace {

constexpr int kRing = 256;  // events; the page drops what does not fit
constexpr int kCells = kLines * kCols;
// The page is brought up to date at most this often at polling points inside
// long work.
constexpr double kMinPresentGap = 0.05;

struct Shared {
  std::atomic<std::int32_t> inputCount{0};
  std::int32_t events[kRing][4] = {};
  std::atomic<std::int32_t> closing{0};
  std::atomic<std::int32_t> screenSeq{0};
  std::uint32_t glyphs[kCells] = {};
  std::uint32_t looks[kCells] = {};
  std::atomic<std::int32_t> border{0};
  std::atomic<std::int32_t> runState{0};
  std::atomic<std::int32_t> status{0};
  std::atomic<std::int32_t> files{0};
  std::atomic<std::int32_t> pointerOn{0};
};
static_assert(sizeof(std::atomic<std::int32_t>) == 4 && std::atomic<std::int32_t>::is_always_lock_free);

Shared g_shared;
std::int32_t g_layout[kLayoutCount];

std::int32_t Address(const void* p) { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// PC colours as the page shows them: a colour screen as it is; a monochrome
// one in the mono adapter's tones (background 7 is reverse video, foreground
// 1 underlined, 8-15 bright, 0 black).
std::uint32_t LookOf(std::uint8_t attr, bool colour) {
  const std::uint32_t blink = (attr & 0x80) ? 1u << 8 : 0;
  int fg = attr & 15;
  int bg = AttrBackground(attr);
  bool underline = false;
  if (!colour) {
    const bool reverse = bg == 7;
    const bool bright = fg >= 8;
    underline = (fg & 7) == 1 && !reverse;
    if (reverse) {
      bg = bright ? 15 : 7;
      fg = 0;
    } else {
      bg = 0;
      fg = fg == 0 ? 0 : bright ? 15 : 7;
    }
  }
  return static_cast<std::uint32_t>(fg) | static_cast<std::uint32_t>(bg) << 4 | blink |
         (underline ? 1u << 9 : 0u);
}

}  // namespace

void WebProgramEnded(int status) {
  g_shared.status.store(status);
  g_shared.runState.store(static_cast<std::int32_t>(WebRun::kEnded));
}

void WebFilesChanged() { g_shared.files.fetch_add(1); }

Web::Web() : start_(SystemMonotonic()) {
  SetBackend(this);
  SetAudioOut(this);
  SetFileObserver(WebFilesChanged);
  taken_ = g_shared.inputCount.load();
  g_shared.runState.store(static_cast<std::int32_t>(WebRun::kRunning));
}

Web::~Web() {
  SetAudioOut(nullptr);
  SetFileObserver(nullptr);
}

double Web::Monotonic() { return SystemMonotonic() - start_; }

double Web::WallTimeOfDay() { return SystemTimeOfDay(); }

bool Web::InputMayBeWaiting() {
  return g_shared.inputCount.load(std::memory_order_acquire) != taken_ ||
         (!closingSeen_ && g_shared.closing.load(std::memory_order_relaxed) != 0);
}

void Web::PumpInput() {
  if (!closingSeen_ && g_shared.closing.load() != 0) {
    // The tab is closing: as a hang-up, the game keeps its place and ends.
    closingSeen_ = true;
    RaiseSignalFlag(Signal::kHangup);
  }
  const std::int32_t written = g_shared.inputCount.load(std::memory_order_acquire);
  for (; taken_ != written; ++taken_) {
    const std::int32_t* e = g_shared.events[static_cast<std::uint32_t>(taken_) % kRing];
    switch (static_cast<WebEvent>(e[0])) {
      case WebEvent::kKey:
        PushKey(e[1]);
        break;
      case WebEvent::kAlt:
        // As the terminal has it: Alt and a letter that stands in for a
        // function key is that key, any other is Esc and the letter.
        if (const int standIn = StandInFor(static_cast<std::uint8_t>(e[1])); standIn != 0) {
          PushStandIn(standIn, e[1]);
        } else {
          PushKey(key::kEsc);
          PushKey(e[1]);
        }
        break;
      case WebEvent::kPointer:
        if (pointerOn_) ReportPointer(e[1], e[2], e[3]);
        break;
    }
  }
}

void Web::WaitForInput(double seconds) {
  PumpInput();
  if (InputMayBeWaiting()) return;
  const double ms = seconds <= 0 ? 0 : std::ceil(seconds * 1000.0);
  // The page notifies the count after each event it writes.
  emscripten_futex_wait(&g_shared.inputCount, static_cast<std::uint32_t>(taken_), ms);
}

void Web::Present(const Screen& s, bool urgent) {
  const double now = Monotonic();
  if (!urgent && now - lastPresent_ < kMinPresentGap) return;
  const int border = s.colour ? s.border & 15 : 0;
  if (shownOnce_ && s.version == shownVersion_ && border == g_shared.border.load(std::memory_order_relaxed))
    return;
  lastPresent_ = now;
  shownVersion_ = s.version;
  shownOnce_ = true;
  // Odd while the cells change: the page reads them only between two equal
  // even counts.
  const std::int32_t seq = g_shared.screenSeq.load(std::memory_order_relaxed);
  g_shared.screenSeq.store(seq + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  for (int l = 1; l <= kLines; ++l) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = s.cell[l][c];
      const int i = (l - 1) * kCols + (c - 1);
      g_shared.glyphs[i] = static_cast<std::uint32_t>(Cp437ToUnicode(cell.ch));
      g_shared.looks[i] = LookOf(cell.attr, s.colour);
    }
  }
  g_shared.border.store(border, std::memory_order_relaxed);
  g_shared.screenSeq.store(seq + 2, std::memory_order_release);
}

void Web::SetPointerReporting(bool on) {
  pointerOn_ = on;
  g_shared.pointerOn.store(on ? 1 : 0);
  SetPointerAvailable(on);
  SetPointerTracksMotion(on);
}

void Web::Play(double start, const Note& n) {
  // The page places the note `start - now` seconds from now, or right after
  // the note before when the two meet.
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        if (Module.velkrisTone) Module.velkrisTone($0, $1, $2, $3, $4);
      },
      start, Elapsed(), n.hz, n.sound, n.silence);
}

void Web::Silence() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module.velkrisSilence) Module.velkrisSilence();
  });
}

}  // namespace plat

extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* VelkrisWebLayout() {
  using plat::Address;
  using plat::g_shared;
  std::int32_t* t = plat::g_layout;
  t[kLayoutEntries] = kLayoutCount;
  t[kLayoutInputCount] = Address(&g_shared.inputCount);
  t[kLayoutEvents] = Address(&g_shared.events);
  t[kLayoutRing] = plat::kRing;
  t[kLayoutClosing] = Address(&g_shared.closing);
  t[kLayoutScreenSeq] = Address(&g_shared.screenSeq);
  t[kLayoutGlyphs] = Address(&g_shared.glyphs);
  t[kLayoutLooks] = Address(&g_shared.looks);
  t[kLayoutBorder] = Address(&g_shared.border);
  t[kLayoutRunState] = Address(&g_shared.runState);
  t[kLayoutStatus] = Address(&g_shared.status);
  t[kLayoutFiles] = Address(&g_shared.files);
  t[kLayoutPointerOn] = Address(&g_shared.pointerOn);
  return t;
}
