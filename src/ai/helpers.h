// The helper threads: the search's other cores. A search that wants them
// hires workers of the program (platform/workers.h) for its length: each
// helper searches with a search context of its own (and its own copies of
// the levels and the search arrays, which are per thread), takes moves of
// the split points (split_points.h) and sleeps whenever none has work, so
// that an idle helper takes no time. A helper never writes the screen, the
// game's state or a file, and reads no key.
#pragma once

struct SearchContext;

// The threads a search uses, the game's own included: SetSearchThreads(n)
// with n from 1 (no helpers: the search as it always was) up to
// kMaxSearchThreads, or 0 for as many as the cores this process may run on.
void SetSearchThreads(int n);
int SearchThreads();
// The cores this process may run on (its affinity), at least 1.
int AvailableCores();

// One piece of a helper's work: claims a task and searches it; false when
// none was to be had.
using HelperWork = bool (*)(SearchContext& ctx);

// A search that wants helpers: SearchThreads() - 1 of them (fewer when the
// system starts no more threads) call `work` until it finds nothing, then
// sleep until NewWork, until the scope ends. End() stops them and throws
// here whatever escaped one of them; the destructor stops them too (when
// the search unwinds), throwing nothing.
class HelpingScope {
 public:
  HelpingScope(bool on, HelperWork work);
  ~HelpingScope();
  HelpingScope(const HelpingScope&) = delete;
  HelpingScope& operator=(const HelpingScope&) = delete;
  // How many helpers came.
  int Helpers() const { return helpers_; }
  void End();

 private:
  int helpers_ = 0;
};

// A split point has opened: sleeping helpers wake.
void NewWork();
// Helpers are to look for work (their tasks end when this turns false).
bool Helping();
// The search must go on alone (the diagnostics came on): returns once every
// helper has left; what escaped one is dropped, as the search goes on.
void StopHelping();
