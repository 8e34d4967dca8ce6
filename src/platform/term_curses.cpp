// The ncursesw back end. ncurses draws; the bytes the terminal sends are read
// here directly and decoded by KeyDecoder, so Esc, the function keys and mouse
// reports behave the same in every terminal. Signals only set flags, which the
// polling path acts on; fatal ones write a prepared reset and re-raise.
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace plat {

namespace {

// Brings the terminal up to date at most this often at polling points inside
// long work.
constexpr double kMinPresentGap = 0.05;
// While nothing has said input is ready, a polling point looks at the
// terminal no more often than this; the search polls far more often.
constexpr double kInputCheckGap = 0.005;

constexpr const char kMouseOn[] = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
constexpr const char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

// Everything a signal handler touches.
volatile sig_atomic_t g_quitSignal = 0;
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_suspended = 0;
struct termios g_shellModes;
struct termios g_progModes;
bool g_haveModes = false;
// Leaving: mouse off, colours reset, cursor shown, normal screen.
char g_leave[512];
std::size_t g_leaveLen = 0;
// Coming back after Ctrl-Z: alternate screen, cursor hidden.
char g_enter[256];
std::size_t g_enterLen = 0;

Terminal* g_active = nullptr;
SCREEN* g_screen = nullptr;
TermStats g_stats;

// Ctrl-\ is a keyboard signal like Ctrl-C: it ends the game the same way.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void WriteAll(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // a dead terminal: nothing more to do
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Appends a terminfo string without its padding marks ($<5>).
void AppendCap(char* buf, std::size_t& len, std::size_t size, const char* cap) {
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = cap; *p != 0 && len + 1 < size; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    buf[len++] = *p;
  }
}

void AppendText(char* buf, std::size_t& len, std::size_t size, const char* text) {
  for (const char* p = text; *p != 0 && len + 1 < size; ++p) buf[len++] = *p;
}

const char* Cap(const char* name) { return tigetstr(const_cast<char*>(name)); }

void OnQuitSignal(int sig) { g_quitSignal = sig; }
void OnWinch(int) { g_winch = 1; }
void OnCont(int) { g_resumed = 1; }

// Ctrl-Z: give the terminal back, stop, and on `fg` take it again; the
// polling path then redraws everything.
void OnStop(int) {
  const int savedErrno = errno;
  WriteAll(g_leave, g_leaveLen);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t only, before;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_progModes);
  g_suspended = 1;
  g_resumed = 1;
  errno = savedErrno;
}

void OnFatal(int sig) {
  WriteAll(g_leave, g_leaveLen);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
  signal(sig, SIG_DFL);
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Installed before ncurses starts, so that it keeps its own handlers out.
void InstallHandlers() {
  for (int s : kQuitSignals) Install(s, OnQuitSignal, 0);  // no SA_RESTART: waits end at once
  Install(SIGWINCH, OnWinch, 0);
  Install(SIGCONT, OnCont, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  for (int s : kFatalSignals) Install(s, OnFatal, SA_RESETHAND | SA_NODEFER);
}

void RemoveHandlers() {
  for (int s : kQuitSignals) Install(s, SIG_DFL, 0);
  for (int s : kFatalSignals) Install(s, SIG_DFL, 0);
  Install(SIGWINCH, SIG_DFL, 0);
  Install(SIGCONT, SIG_DFL, 0);
  Install(SIGTSTP, SIG_DFL, 0);
}

bool IsUtf8(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

void PutGlyph(int y, int x, wchar_t glyph, attr_t attrs, int pair) {
  const wchar_t text[2] = {glyph, 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
  // The bottom-right cell of the window reports ERR although it is drawn.
  mvadd_wch(y, x, &cc);
}

}  // namespace

TermStats TerminalStats() { return g_stats; }

int ExitStatusFor(Signal s) {
  switch (s) {
    case Signal::kInterrupt:
      return 128 + SIGINT;
    case Signal::kTerminate:
      return 128 + SIGTERM;
    case Signal::kHangup:
      return 128 + SIGHUP;
    case Signal::kQuit:
      return 128 + SIGQUIT;
    case Signal::kNone:
      break;
  }
  return 0;
}

std::string TerminalProblem() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "velkris must be run in a terminal";
  // A terminal of unknown type, or one that cannot place the cursor
  // (TERM=dumb), would get an unusable stream.
  return term::TerminalTypeProblem(std::getenv("TERM"));
}

Terminal::Terminal() : decoder_(EscDelayFrom(std::getenv("ESCDELAY"))) {
  if (g_active != nullptr) throw std::runtime_error("the terminal is already in use");
  if (const std::string problem = TerminalProblem(); !problem.empty()) throw std::runtime_error(problem);
  std::setlocale(LC_ALL, "");
  // Numbers are written with a decimal point whatever the user's language.
  std::setlocale(LC_NUMERIC, "C");
  utf8_ = IsUtf8(nl_langinfo(CODESET));

  g_haveModes = tcgetattr(STDIN_FILENO, &g_shellModes) == 0;
  g_quitSignal = 0;
  g_winch = 0;
  g_resumed = 0;
  g_suspended = 0;
  InstallHandlers();
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (scr == nullptr) {
    RemoveHandlers();
    throw std::runtime_error("the terminal could not be started; check TERM");
  }
  g_screen = scr;
  set_term(scr);
  cbreak();  // Ctrl-C and Ctrl-Z still raise their signals
  noecho();
  nonl();
  meta(stdscr, TRUE);  // 8-bit bytes come through (UTF-8, X10 coordinates)
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  if (g_haveModes) {
    // Ctrl-S and Ctrl-Q are not flow control here: a stray Ctrl-S would
    // freeze the screen.
    struct termios t;
    tcgetattr(STDIN_FILENO, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    def_prog_mode();
    g_progModes = t;
  }

  if (has_colors() && start_color() == OK) {
    palette_ = term::ChoosePalette(true, COLORS, COLOR_PAIRS);
    if (palette_ != term::Palette::kMono) {
      const int nFg = palette_ == term::Palette::kSixteen ? 16 : 8;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < nFg; ++fg) {
          const int pair = term::PairNumber(fg, bg, palette_);
          if (pair != 0)
            init_pair(static_cast<short>(pair), static_cast<short>(term::CursesColour(fg, palette_)),
                      static_cast<short>(term::CursesColour(bg, palette_)));
        }
      if (palette_ == term::Palette::kSixteen)
        for (int b = 0; b < 16; ++b)
          init_pair(static_cast<short>(term::MarginPair(b, palette_)), COLOR_WHITE,
                    static_cast<short>(term::CursesColour(b, palette_)));
    }
  } else {
    palette_ = term::Palette::kMono;
  }

  g_leaveLen = 0;
  AppendText(g_leave, g_leaveLen, sizeof g_leave, kMouseOff);
  AppendCap(g_leave, g_leaveLen, sizeof g_leave, Cap("sgr0"));
  AppendCap(g_leave, g_leaveLen, sizeof g_leave, Cap("cnorm"));
  AppendCap(g_leave, g_leaveLen, sizeof g_leave, Cap("rmcup"));
  g_enterLen = 0;
  AppendCap(g_enter, g_enterLen, sizeof g_enter, Cap("smcup"));
  AppendCap(g_enter, g_enterLen, sizeof g_enter, Cap("civis"));

  const char* kmous = Cap("kmous");
  const char* termName = std::getenv("TERM");
  mouseSupported_ = (kmous != nullptr && kmous != reinterpret_cast<const char*>(-1)) ||
                    (termName != nullptr && std::strstr(termName, "xterm") != nullptr);

  start_ = SystemMonotonic();
  running_ = true;
  g_active = this;
  NewSize();
  SetBackend(this);
}

Terminal::~Terminal() { Shutdown(); }

void Terminal::Shutdown() {
  if (!running_) return;
  running_ = false;
  if (mouseOn_) {
    WriteAll(kMouseOff, sizeof kMouseOff - 1);
    mouseOn_ = false;
    SetPointerTracksMotion(false);
    SetPointerAvailable(false);
  }
  curs_set(1);
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
  RemoveHandlers();
  g_active = nullptr;
}

void Terminal::EnableMouse(bool on) {
  if (!running_ || on == mouseOn_) return;
  mouseOn_ = on;
  if (on) {
    WriteAll(kMouseOn, sizeof kMouseOn - 1);
  } else {
    WriteAll(kMouseOff, sizeof kMouseOff - 1);
  }
  SetPointerAvailable(on && mouseSupported_);
  SetPointerTracksMotion(on && mouseSupported_);
}

double Terminal::Monotonic() { return SystemMonotonic() - start_; }

double Terminal::WallTimeOfDay() { return SystemTimeOfDay(); }

void Terminal::NewSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  layout_ = term::Centre(rows, cols);
  full_ = true;
}

void Terminal::ServiceFlags() {
  if (g_quitSignal != 0) {
    const int sig = g_quitSignal;
    g_quitSignal = 0;
    RaiseSignalFlag(sig == SIGINT    ? Signal::kInterrupt
                    : sig == SIGTERM ? Signal::kTerminate
                    : sig == SIGQUIT ? Signal::kQuit
                                     : Signal::kHangup);
  }
  if (g_resumed != 0) {
    g_resumed = 0;
    if (g_suspended != 0) {
      g_suspended = 0;
      WriteAll(g_enter, g_enterLen);
      if (mouseOn_) WriteAll(kMouseOn, sizeof kMouseOn - 1);
    }
    g_winch = 1;  // the window may have changed while we were stopped
  }
  if (g_winch != 0) {
    g_winch = 0;
    NewSize();
  }
}

bool Terminal::InputMayBeWaiting() {
  if (g_quitSignal != 0 || g_winch != 0 || g_resumed != 0 || inputReady_ || decoder_.Pending()) return true;
  return Monotonic() - lastCheck_ >= kInputCheckGap;
}

void Terminal::PumpInput() {
  if (!running_) return;
  ServiceFlags();
  if (full_) Present(TheScreen(), true);
  const double now = Monotonic();
  lastCheck_ = now;
  inputReady_ = false;
  for (int reads = 0; reads < 16 && !inputDead_; ++reads) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    std::uint8_t buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(buf, static_cast<std::size_t>(n), now);
      Drain();
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    // End of input or a dead terminal: the window was closed.
    inputDead_ = true;
    RaiseSignalFlag(Signal::kHangup);
  }
  decoder_.Tick(now);
  Drain();
}

void Terminal::Drain() {
  InputEvent e;
  while (decoder_.Next(e)) {
    if (!layout_.fits) {
      // The notice covers the game: what is typed or clicked at it is not
      // meant for the game. Reports without a button still go through, so a
      // button let go meanwhile never sticks.
      if (e.kind == InputEvent::kKey || e.buttons != 0) continue;
      const PointerState p = Pointer();
      ReportPointer(p.line, p.col, 0);
      continue;
    }
    if (e.kind == InputEvent::kKey) {
      if (e.letter != 0) {
        PushStandIn(e.key, e.letter);
      } else {
        PushKey(e.key);
      }
      continue;
    }
    int line = 1, col = 1;
    const bool inside = term::ToScreen(layout_, e.x, e.y, line, col);
    // A click in the margin is no click on the screen; moves and releases
    // still count, so a held button never sticks.
    if (!inside && e.press) continue;
    ReportPointer(line, col, e.buttons);
  }
}

void Terminal::WaitForInput(double seconds) {
  if (!running_) return;
  ServiceFlags();
  const double now = Monotonic();
  double wait = seconds;
  if (decoder_.Pending()) wait = std::fmin(wait, decoder_.Deadline() - now);
  if (blinkCells_ > 0) wait = std::fmin(wait, term::NextBlinkChange(now) - now);
  const int ms = wait <= 0 ? 0 : static_cast<int>(std::ceil(wait * 1000.0));
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int n = inputDead_ ? poll(nullptr, 0, ms) : poll(&p, 1, ms);
  if (n > 0) inputReady_ = true;
}

void Terminal::Present(const Screen& s, bool urgent) {
  if (!running_) return;
  const double t0 = Monotonic();
  if (!urgent && t0 - lastPresent_ < kMinPresentGap) return;
  const bool hidden = term::BlinkHiddenAt(t0);
  if (!full_ && s.version == shownVersion_ && s.border == shownBorder_ && s.colour == shownColour_ &&
      (blinkCells_ == 0 || hidden == shownHidden_))
    return;
  Draw(s, hidden);
  wnoutrefresh(stdscr);
  doupdate();
  const double t1 = Monotonic();
  lastPresent_ = t1;
  g_stats.presentSeconds += t1 - t0;
  ++g_stats.presents;
}

void Terminal::DrawTooSmall() {
  erase();
  char need[64], now[64];
  std::snprintf(need, sizeof need, "VELKRIS NEEDS %d x %d", kCols, kLines);
  std::snprintf(now, sizeof now, "THIS WINDOW IS %d x %d", layout_.cols, layout_.rows);
  const char* lines[] = {"WINDOW TOO SMALL",
                         need,
                         now,
                         "PLEASE ENLARGE IT",
                         "(KEYS ARE IGNORED UNTIL THEN)",
                         "",
                         "CTRL-C LEAVES, KEEPING THE GAME"};
  const int n = 7;
  const int top = layout_.rows > n ? (layout_.rows - n) / 2 : 0;
  attrset(A_BOLD);
  for (int i = 0; i < n && top + i < layout_.rows; ++i) {
    const int len = static_cast<int>(std::strlen(lines[i]));
    const int x = layout_.cols > len ? (layout_.cols - len) / 2 : 0;
    mvaddnstr(top + i, x, lines[i], layout_.cols - x);
  }
  attrset(A_NORMAL);
}

void Terminal::DrawMargin(const Screen& s) {
  // A monochrome screen has a black margin.
  const bool colour = s.colour && palette_ != term::Palette::kMono;
  const int pair = colour ? term::MarginPair(s.border, palette_) : term::PairNumber(7, 0, palette_);
  for (int y = 0; y < layout_.rows; ++y) {
    const bool inside = y >= layout_.top && y < layout_.top + kLines;
    for (int x = 0; x < layout_.cols; ++x) {
      if (inside && x == layout_.left) x += kCols;
      if (x >= layout_.cols) break;
      PutGlyph(y, x, L' ', A_NORMAL, pair);
    }
  }
}

void Terminal::Draw(const Screen& s, bool hidden) {
  if (!layout_.fits) {
    if (full_) DrawTooSmall();
    full_ = false;
    blinkCells_ = 0;
    shownVersion_ = s.version;
    shownBorder_ = s.border;
    shownColour_ = s.colour;
    // The margin and every cell go out again once it fits (NewSize sets full_).
    for (auto& row : shown_)
      for (Shown& c : row) c.valid = false;
    return;
  }
  if (full_) {
    erase();
    clearok(curscr, TRUE);  // the terminal's contents are unknown: repaint it all
    for (auto& row : shown_)
      for (Shown& c : row) c.valid = false;
  }
  if (full_ || s.border != shownBorder_ || s.colour != shownColour_) DrawMargin(s);
  if (s.colour != shownColour_)
    for (auto& row : shown_)
      for (Shown& c : row) c.valid = false;
  const bool colour = s.colour && palette_ != term::Palette::kMono;
  int blinking = 0;
  for (int l = 1; l <= kLines; ++l) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = s.cell[l][c];
      const bool hide = hidden && (cell.attr & 0x80);
      blinking += (cell.attr & 0x80) != 0;
      Shown& was = shown_[l][c];
      if (was.valid && was.ch == cell.ch && was.attr == cell.attr && was.hidden == hide) continue;
      was = Shown{cell.ch, cell.attr, hide, true};
      const term::Look look = term::CellLook(cell.attr, colour, hide, palette_);
      attr_t a = A_NORMAL;
      if (look.bold) a |= A_BOLD;
      if (look.underline) a |= A_UNDERLINE;
      if (look.reverse) a |= A_REVERSE;
      if (look.dim) a |= A_DIM;
      const wchar_t glyph = look.blank ? L' '
                            : utf8_    ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                                       : static_cast<wchar_t>(Cp437ToAscii(cell.ch));
      PutGlyph(layout_.top + l - 1, layout_.left + c - 1, glyph, a, look.pair);
      ++g_stats.cellsSent;
    }
  }
  blinkCells_ = blinking;
  full_ = false;
  shownVersion_ = s.version;
  shownBorder_ = s.border;
  shownColour_ = s.colour;
  shownHidden_ = hidden;
}

}  // namespace plat
