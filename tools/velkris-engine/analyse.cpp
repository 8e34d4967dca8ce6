// velkris-engine analyse: the computer's choice in a saved game's position.
#include "analyse.h"

#include <cstdio>
#include <string>

#include "ai/helpers.h"
#include "ai/master.h"
#include "ai/search.h"
#include "ai/split_points.h"
#include "platform/headless.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "rules/moves.h"
#include "state/state.h"
#include "ui/computer_view.h"

namespace {

// The search reads the keyboard and writes its readouts into the screen
// model; here nobody types and nothing is shown.
void RunSearch() {
  // Lives until the function returns or throws, so the search has its console for as long as it
  // runs. The results stay behind in bestLine, bestScore and evalCount, which the caller reads
  // afterwards.
  plat::Headless console;
  plat::SetTextMode(true);
  ResetAiState();
  ConnectComputerView();
  searchInterrupted = false;
  // A status of 0 means no move. With the whole line cleared first, a positive
  // bestLine[1].MoveStatus after the search can only come from this search.
  for (int L = 0; L <= kSearchLevels; ++L) bestLine[L].MoveStatus = 0;
  LoadGamePosition(GameBoard);
  SearchBestMove();
  // An interrupted search may hold just the best move so far, so it ends as an error and never
  // prints as an answer.
  if (searchInterrupted) throw UsageError("the search was interrupted");
}

// The chosen move is one of the root list, which the search leaves in place.
int RootIndexOfBestMove() {
  const MoveRecord& b = bestLine[1];
  // The list counts from 1, which leaves 0 free to mean not found.
  for (int i = 1; i <= MoveList[1].count; ++i) {
    const MoveRecord& m = MoveList[1].move[i];
    // The squares alone don't settle it: a pawn promoting to different kinds has several moves
    // with the same from and to, told apart by PromoKind.
    if (m.FromRow == b.FromRow && m.FromCol == b.FromCol && m.ToRow == b.ToRow && m.ToCol == b.ToCol &&
        m.PromoKind == b.PromoKind)
      return i;
  }
  return 0;
}

// How the threads spent the search, on stderr: the answer on stdout stays
// as it is. Positions evaluated count the work of each thread's own search;
// the one-thread search evaluates as many as the answer's count.
void PrintReport(const ThreadsReport& r, std::uint64_t evals) {
  // Keeps the division below defined when the clock measured no time. With 6 s of CPU over 2 s of
  // wall time the line shows 3.00 cores busy.
  const double wall = r.wallSeconds > 0 ? r.wallSeconds : 1e-9;
  const auto u = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
  const TaskCounts& a = r.all;
  // Three separate counts make up the work: the walk's own, the tasks' and the subtrees filled in
  // ahead. Against a search count of 1000, a sum of 1500 prints as 1.50 times.
  const std::uint64_t work = r.walkEvals + a.evals + r.aheadEvals;
  std::fprintf(stderr, "threads: %d (%d helpers)\n", r.helpers + 1, r.helpers);
  std::fprintf(stderr, "time: %.3f s, CPU %.3f s (%.2f cores busy); helpers asleep for want of work %.3f s\n",
               r.wallSeconds, r.cpuSeconds, r.cpuSeconds / wall, r.idleSeconds);
  const double awake = r.wallSeconds - r.blockedSeconds;
  std::fprintf(stderr, "against one thread: %.2fx (the game's thread had %.2f of a core while awake)\n",
               MeasuredSpeedup(r, static_cast<double>(evals)), awake > 0 ? r.mainCpuSeconds / awake : 0.0);
  std::fprintf(stderr, "evaluated: %llu by all threads, %.2f times the search's %llu; the walk's own %llu\n",
               u(work), evals > 0 ? static_cast<double>(work) / static_cast<double>(evals) : 0.0, u(evals),
               u(r.walkEvals));
  std::fprintf(stderr,
               "game thread at helpers' moves: %.3f s, of it %.3f s on side tasks (%llu polls there); "
               "taken back %llu, failed %llu\n",
               r.waitSeconds, r.sideSeconds, u(r.sidePolls), u(r.takenBack), u(r.failed));
  std::fprintf(stderr, "filled in ahead: %llu subtrees, %llu to the end, %llu positions evaluated\n",
               u(r.ahead), u(r.aheadDone), u(r.aheadEvals));
  std::fprintf(stderr,
               "tasks by levels above the leaves: count, searched to the end, taken; positions "
               "evaluated in all, taken, to the end but not taken; CPU s likewise\n");
  // One pass more than there are levels: d = 0 prints byDepth[1] as row 1, and the last pass, d ==
  // kSearchLevels, prints the totals as "all". Levels without tasks are skipped, the totals row
  // never is.
  for (int d = 0; d <= kSearchLevels; ++d) {
    const TaskCounts& t = d < kSearchLevels ? r.byDepth[d + 1] : a;
    if (d < kSearchLevels && t.tasks == 0) continue;
    // The third column of each later group is a difference: 500 positions in tasks searched to the
    // end, 300 of them in taken ones, leaves 200. The counts are unsigned, so this relies on taken
    // tasks being among the finished ones.
    std::fprintf(stderr, "  %-5s %8llu %8llu %8llu  %11llu %11llu %11llu  %7.2f %7.2f %7.2f\n",
                 d < kSearchLevels ? std::to_string(d + 1).c_str() : "all", u(t.tasks), u(t.done), u(t.taken),
                 u(t.evals), u(t.takenEvals), u(t.doneEvals - t.takenEvals), t.seconds, t.takenSeconds,
                 t.doneSeconds - t.takenSeconds);
  }
}

}  // namespace

namespace {

// Turns distance from kMate into a count of moves, two steps to a move. A score of kMate - 3 gives
// (3 + 1) / 2, "mate 2"; -kMate + 4 gives 4 / 2, "mate -2". Scores within kMateBound either way
// print as plain numbers.
std::string ScoreText(int score) {
  if (score > master::kMateBound) return "mate " + std::to_string((master::kMate - score + 1) / 2);
  if (score < -master::kMateBound) return "mate -" + std::to_string((master::kMate + score) / 2);
  return std::to_string(score);
}

// The master search of the side to move, within the time or to the depth.
void PrintMasterAnalysis(const master::Limits& limits) {
  // Comes before the search so that it starts from empty tables and owes nothing to an earlier
  // one.
  master::NewGame();
  const master::Report r = master::Search(limits);
  std::string out;
  if (r.best.MoveStatus > 0) {
    out += "move: " + RecordText(r.best) + "\n";
    out += "score: " + ScoreText(r.score) + "\n";
  } else {
    out += "move: none\nscore: lost\n";
  }
  out += "depth: " + std::to_string(r.depth) + "\n";
  out += "nodes: " + std::to_string(r.nodes) + "\n";
  out += "pv:";
  // The line's moves count from 0, unlike the root list in MoveList.
  for (int i = 0; i < r.pv.length; ++i) out += " " + RecordText(r.pv.move[i]);
  out += "\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

// Reads all options before judging their combinations, so their order doesn't matter and a
// repeated one takes its last value. The position is loaded after those checks. --threads is the
// exception: it takes effect as soon as it is read.
int AnalyseCommand(const Args& args) {
  std::string path;
  int searchLevel = 0;
  bool seeded = false;
  bool useMaster = false;
  master::Limits limits;
  std::uint64_t seed = 1;
  bool report = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--master") {
      useMaster = true;
      continue;
    }
    if (a == "--report") {
      report = true;
      continue;
    }
    // Unknown names are refused before a value is looked for, so a mistyped last option is
    // reported as unexpected, not as lacking a value. It also means the final else below can only
    // be --seed.
    if (a != "--position" && a != "--level" && a != "--seed" && a != "--threads" && a != "--time" &&
        a != "--depth" && a != "--nodes")
      throw UsageError("unexpected argument \"" + a + "\"");
    if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
    // Steps past the value, so the loop doesn't take it for an option.
    const std::string& value = args[++i];
    if (a == "--position") {
      path = value;
    } else if (a == "--level") {
      searchLevel = static_cast<int>(ParseNumber(value, 1, 9, "--level"));
    } else if (a == "--threads") {
      SetSearchThreads(static_cast<int>(ParseNumber(value, 1, kMaxSearchThreads, "--threads")));
    } else if (a == "--time") {
      limits.seconds = ParseSeconds(value, 86400, "--time");
    } else if (a == "--depth") {
      limits.depth = static_cast<int>(ParseNumber(value, 1, master::kMaxDepth, "--depth"));
    } else if (a == "--nodes") {
      limits.nodes = static_cast<std::uint64_t>(ParseNumber(value, 1, 2000000000L, "--nodes"));
    } else {
      seed = static_cast<std::uint64_t>(ParseNumber(value, 0, 2147483647L, "--seed"));
      // The default seed is itself a valid value, so a separate flag records that --seed was
      // given; --master refuses it even when it equals the default.
      seeded = true;
    }
  }
  if (path.empty()) throw UsageError("missing --position FILE");
  if (useMaster) {
    if (searchLevel != 0) throw UsageError("--level is for the game's levels, not --master");
    if (seeded) throw UsageError("--seed is for the game's levels, not --master");
    if (report) throw UsageError("--report is for the game's levels, not --master");
    // A limit of 0 counts as not set. Each comparison adds 0 or 1, so --time 5 with --depth 8
    // gives 2 and is refused.
    const int given = (limits.seconds > 0) + (limits.depth > 0) + (limits.nodes > 0);
    if (given > 1) throw UsageError("--time, --depth and --nodes exclude each other");
    // As long as the game's master level thinks by default.
    if (given == 0) limits.seconds = kDefaultThinkSeconds;
    LoadPositionFile(path);
    PrintMasterAnalysis(limits);
    return 0;
  }
  if (limits.seconds > 0 || limits.depth > 0 || limits.nodes > 0)
    throw UsageError("--time, --depth and --nodes need --master");
  // 0 lies outside the accepted 1..9, so it can stand for a level not given.
  if (searchLevel == 0) throw UsageError("missing --level N (1..9)");

  LoadPositionFile(path);
  level = searchLevel;
  // No answer depends on the draws: the values and counts never did, and the
  // root keeps the first move worth the best value.
  plat::SeedRandom(seeded ? seed : 1);
  // Set before the search, since the report printed at the end is gathered while it runs.
  TimeTasks(report);
  RunSearch();

  // The answer is collected first and written in one go, so the internal error below leaves
  // nothing half printed on stdout.
  std::string out;
  if (bestLine[1].MoveStatus > 0) {
    // MoveText names a move by its place in the root list, while bestLine holds a copy of the
    // move, hence the lookup.
    const int i = RootIndexOfBestMove();
    if (i == 0) throw UsageError("internal error: the chosen move is not in the root list");
    out += "move: " + MoveText(1, i) + "\n";
    out += "score: " + std::to_string(bestScore[1]) + "\n";
  } else {
    out += "move: none\nscore: -32767\n";
  }
  out += "evals: " + std::to_string(static_cast<std::uint64_t>(evalCount)) + "\n";
  std::fputs(out.c_str(), stdout);
  if (report) {
    // Sends the buffered answer out before the report goes to stderr, which keeps the two in order
    // when both end up in the same terminal or file.
    std::fflush(stdout);
    PrintReport(LastThreadsReport(), static_cast<std::uint64_t>(evalCount));
  }
  return 0;
}
