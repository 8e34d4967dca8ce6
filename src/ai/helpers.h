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
// kMaxSearchThreads, or 0 for the default: as many as the cores this
// process may run on at most, and as many as they measurably pay for
// (LearnFromSearch).
void SetSearchThreads(int n);
int SearchThreads();
// The helpers the next search starts with.
int SearchHelpers();

struct ThreadsReport;
// What a search's helpers bought, as its speed against one thread's: the
// CPU time of the work one thread would have done too (all of it, in the
// share of positions evaluated that the walk counts), over its time at the
// share of a core the game's thread got while it was not asleep. Below 1
// the search was slower than one thread would have been.
double MeasuredSpeedup(const ThreadsReport& r, double evals);
// With the default, the helpers follow what they buy: after a search of
// kLearnSeconds or more, half as many when it ran slower than one thread
// would have, twice as many (up to every core) when it ran well faster
// (kPaysWell), and after kAloneSearches searches run alone so, one helper
// again, to see whether it pays now.
constexpr double kLearnSeconds = 0.25;
constexpr double kPaysWell = 1.25;
constexpr int kAloneSearches = 4;
struct HelperCount {
  int helpers;  // for the next search
  int alone;    // searches run alone since the helpers were dropped
};
HelperCount NextHelperCount(HelperCount now, int most, const ThreadsReport& last, double evals);
void LearnFromSearch(const ThreadsReport& last, double evals);
// The cores this process may run on (its affinity), at least 1.
int AvailableCores();

// One piece of a helper's work: claims a task and searches it; false when
// none was to be had.
using HelperWork = bool (*)(SearchContext& ctx);

// A search that wants helpers: SearchHelpers() of them (fewer when the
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
// Counts NewWork's calls: it moves on whenever new work may be had.
unsigned WorkCount();
// Helpers are to look for work (their tasks end when this turns false).
bool Helping();
// The search must go on alone (the diagnostics came on): returns once every
// helper has left; what escaped one is dropped, as the search goes on.
void StopHelping();
