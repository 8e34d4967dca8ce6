// The helper threads: the search's other cores. They are started once, at
// the first search that wants them, each with a search context of its own
// (and its own copies of the levels and the search arrays, which are per
// thread), and sleep on a condition variable whenever no search wants them,
// so that they take no time while a person thinks. During a search each
// takes moves of the split points (split_points.h) and searches them; it
// never writes the screen, the game's state or a file.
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

// A search starts that wants helpers: SearchThreads() - 1 of them look for
// work, calling `work` until it finds none and then sleeping until NewWork.
void StartHelping(HelperWork work);
// A split point has opened: sleeping helpers wake.
void NewWork();
// Helpers are to look for work (their tasks end when this turns false).
bool Helping();
// The search is over, or must go on alone: returns once every helper has
// left its task and is asleep.
void StopHelping();

// Stops helping when it goes out of scope, also when the search unwinds.
struct HelpingScope {
  explicit HelpingScope(bool on, HelperWork work) : on_(on) {
    if (on_) StartHelping(work);
  }
  ~HelpingScope() {
    if (on_) StopHelping();
  }
  HelpingScope(const HelpingScope&) = delete;
  HelpingScope& operator=(const HelpingScope&) = delete;

 private:
  bool on_;
};
