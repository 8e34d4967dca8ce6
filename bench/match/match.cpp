/*
 * Plays a match by forking a process for each game and gathering the results over pipes.
 * ScheduleMatch fixes openings, colours and seeds beforehand; RunMatch then keeps up to
 * config.jobs children going, each of which runs PlayScheduledGame and sends back the text of
 * EncodeResult. The parent collects a child's bytes until its pipe ends, reaps it and reads the
 * text with DecodeResult. Results are kept by game index, so games may finish in any order while
 * their blocks are still appended in schedule order. MatchSummary works on those arrays once no
 * process is left.
 */
#include "match.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <sstream>

#include "ai/helpers.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/textfile.h"
#include "state/state.h"
#include "stats.h"

namespace {

// A reason crosses the pipe as its index here, so kDrawAgreed travels as 3. EncodeResult searches
// without a bound, so each reason a game can end with must be in this table.
constexpr EndReason kReasons[] = {
    EndReason::kNoLegalMove, EndReason::kKingCaptured, EndReason::kNoPieces,
    EndReason::kDrawAgreed,  EndReason::kCountdown,    EndReason::kCountdownRepetition,
    EndReason::kLengthCap,   EndReason::kForfeit,      EndReason::kNotPlayed};

// The clock is steady, so a change of the system's time does not distort a game's duration; only
// differences between two calls mean anything.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* ResultMark(int side) { return side == WHITE ? "1-0" : side == BLACK ? "0-1" : "1/2-1/2"; }

// The first player's score in a game: 1, 0.5 or 0.
double FirstScore(const ScheduledGame& g, const GameResult& r) {
  // A draw must be taken out first, since the comparison below would read winner 0 as a win for
  // Black. If Black wins and the first player had Black, both sides of that comparison are false,
  // which gives 1.
  if (r.winner == 0) return 0.5;
  return (r.winner == WHITE) == g.firstIsWhite ? 1 : 0;
}

// A game that was not played has no score: RunMatch marks it failed and MatchSummary leaves it
// out.
bool Counted(const GameResult& r) { return r.reason != EndReason::kNotPlayed; }

// Scores move in halves, so one decimal is enough: 3 prints as "3" and 3.5 as "3.5".
std::string Points(double p) {
  char text[32];
  std::snprintf(text, sizeof text, p == std::floor(p) ? "%.0f" : "%.1f", p);
  return text;
}

std::string TallyText(const Tally& t) {
  return Points(t.Points()) + " of " + std::to_string(t.Games()) + ": +" + std::to_string(t.wins) + " =" +
         std::to_string(t.draws) + " -" + std::to_string(t.losses);
}

// One game in a process of its own, which ends with it.
[[noreturn]] void RunGameProcess(const MatchConfig& config, const ScheduledGame& game, int fd) {
  // An engine that dies must not take the game's process with it.
  signal(SIGPIPE, SIG_IGN);
  std::string text;
  int status = 0;
  // An exception becomes "ERROR " and its message, with exit status 1; RunMatch looks for that
  // prefix to print the reason.
  try {
    text = EncodeResult(PlayScheduledGame(config, game));
  } catch (const std::exception& e) {
    text = std::string("ERROR ") + e.what() + "\n";
    status = 1;
  }
  // A write may take only part of the text, so the loop goes on from `done`; an interrupted write
  // is tried again.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  // _exit skips the exit handlers and the flushing of stdio, so nothing inherited from the
  // parent's buffers is printed a second time.
  _exit(status);
}

// A child not yet reaped. The parent owns `fd`, the read end of its pipe, until that reaches its
// end; `index` is the game's place in the schedule, and `output` grows with each read.
struct Running {
  pid_t pid;
  int fd;
  std::size_t index;
  double started;
  std::string output;
};

}  // namespace

std::vector<ScheduledGame> ScheduleMatch(const MatchConfig& config) {
  std::vector<ScheduledGame> games;
  // Without openings the modulo below would divide by zero.
  if (config.openings.empty()) return games;
  const int count = config.games > 0 ? config.games : 2 * static_cast<int>(config.openings.size());
  for (int i = 0; i < count; ++i) {
    ScheduledGame g;
    g.number = i + 1;
    // With 3 openings, i = 7 gives 7 / 2 = 3 and 3 % 3 = 0: game 8 plays the first opening again,
    // the first player Black.
    g.opening = (i / 2) % static_cast<int>(config.openings.size());
    g.firstIsWhite = i % 2 == 0;
    g.setup.zorper = config.settings.zorper;
    g.setup.rows = config.settings.rows;
    g.setup.opening = config.openings[static_cast<std::size_t>(g.opening)];
    // The seed depends only on the match's seed and the game's index, not on which process runs
    // when: from seed 1, i = 4 gets 5.
    g.setup.searchSeed = config.seed + static_cast<std::uint64_t>(i);
    g.setup.maxRounds = config.maxRounds;
    g.setup.gameNumber = g.number;
    games.push_back(g);
  }
  return games;
}

GameResult PlayScheduledGame(const MatchConfig& config, const ScheduledGame& game) {
  // Games are played side by side: one thread each.
  SetSearchThreads(1);
  // Declared before the players, so it is destroyed after them.
  plat::Headless console;
  plat::SetTextMode(true);
  std::unique_ptr<Player> first = MakePlayer(config.first, config.settings);
  std::unique_ptr<Player> second = MakePlayer(config.second, config.settings);
  // PlayMatchGame takes White first, so the order of the arguments is what gives the colours; both
  // players stay owned here.
  return game.firstIsWhite ? PlayMatchGame(game.setup, *first, *second)
                           : PlayMatchGame(game.setup, *second, *first);
}

std::string EncodeResult(const GameResult& r) {
  std::string detail = r.detail;
  // DecodeResult takes the first "\nBLOCK\n" as the end of the detail, so the detail must stay on
  // one line. The block needs no such care, as it comes last and takes all the rest.
  for (char& c : detail)
    if (c == '\n' || c == '\r') c = ' ';
  int reason = 0;
  while (kReasons[reason] != r.reason) ++reason;
  return "OUTCOME " + std::to_string(r.winner) + " " + std::to_string(reason) + " " +
         std::to_string(r.plies) + "\nDETAIL " + detail + "\nBLOCK\n" + r.block;
}

bool DecodeResult(const std::string& text, GameResult& r) {
  const std::size_t detailAt = text.find("\nDETAIL ");
  const std::size_t blockAt = text.find("\nBLOCK\n");
  if (text.compare(0, 8, "OUTCOME ") != 0 || detailAt == std::string::npos || blockAt == std::string::npos ||
      blockAt < detailAt)
    return false;
  // In "OUTCOME 0 3 40\nDETAIL x\nBLOCK\n" detailAt is 14, so the numbers are the 6 characters
  // from position 8.
  std::istringstream head(text.substr(8, detailAt - 8));
  int won = -1;
  int reason = -1;
  int plies = -1;
  // The reason is checked against the table's size because it indexes kReasons below; up to here r
  // has not been touched.
  if (!(head >> won >> reason >> plies) || won < 0 || won > 2 || reason < 0 ||
      reason >= static_cast<int>(std::size(kReasons)) || plies < 0)
    return false;
  r.winner = won;
  r.reason = kReasons[reason];
  r.plies = plies;
  // The markers are 8 and 7 characters long. With detailAt 14 and blockAt 23 the detail starts at
  // 22 and has 23 - 14 - 8 = 1 character.
  r.detail = text.substr(detailAt + 8, blockAt - detailAt - 8);
  r.block = text.substr(blockAt + 7);
  return !r.block.empty();
}

std::string MatchSummary(const MatchConfig& config, const std::vector<ScheduledGame>& games,
                         const std::vector<GameResult>& results, const std::vector<bool>& done) {
  const std::string first = PlayerName(config.first, config.settings);
  const std::string second = PlayerName(config.second, config.settings);
  Tally all;
  // Indexed by WHITE and BLACK, the first player's colour; slot 0 stays unused.
  Tally colour[3];
  std::vector<Tally> perOpening(config.openings.size());
  std::map<EndReason, int> ends;
  std::vector<double> scores;
  // Each entry is the sum of two games, from 0 to 2: a win and a draw give 1.5. If one game of a
  // pair is missing, the other still counts in `scores` but adds nothing here.
  std::vector<double> pairs;
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (!done[i] || !Counted(results[i])) continue;
    const double s = FirstScore(games[i], results[i]);
    all.Add(s);
    colour[games[i].firstIsWhite ? WHITE : BLACK].Add(s);
    perOpening[static_cast<std::size_t>(games[i].opening)].Add(s);
    ++ends[results[i].reason];
    scores.push_back(s);
    // A pair: the two colours of one opening, games 2k and 2k + 1.
    if (i % 2 == 1 && done[i - 1] && Counted(results[i - 1]))
      pairs.push_back(s + FirstScore(games[i - 1], results[i - 1]));
  }

  std::string t = first + " against " + second + ", " + (config.settings.zorper ? "zorper " : "zorp ") +
                  std::to_string(config.settings.rows) + " x 5: " + std::to_string(all.Games()) + " of " +
                  std::to_string(games.size()) + " games, " + std::to_string(config.openings.size()) +
                  " openings (" + config.openingsSource + "), both colours, " + std::to_string(config.jobs) +
                  " at once\n";
  // The percentage is of the games counted, not of those scheduled: 7.5 points in 12 games is
  // 62.5%. With none counted it is 0.0 instead of a division by zero.
  char pct[32];
  std::snprintf(pct, sizeof pct, " (%.1f%%)", all.Games() > 0 ? 100 * all.Points() / all.Games() : 0.0);
  t += "  score     " + TallyText(all) + pct + "\n";
  t += "  as white  " + TallyText(colour[WHITE]) + "\n";
  t += "  as black  " + TallyText(colour[BLACK]) + "\n";
  // The map yields the reasons in the order of the enum, not by how often they came up.
  std::string endText;
  for (const auto& [why, n] : ends)
    endText += (endText.empty() ? "" : ", ") + std::string(EndReasonText(why)) + " " + std::to_string(n);
  t += "  ends      " + (endText.empty() ? std::string("none") : endText) + "\n";
  for (std::size_t o = 0; o < perOpening.size(); ++o) {
    if (perOpening[o].Games() == 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  opening %2zu  %-36s %s\n", o + 1, config.openings[o].text.c_str(),
                  TallyText(perOpening[o]).c_str());
    t += line;
  }
  t += "  elo       " + EloText(EstimateElo(scores)) + "\n";
  if (!pairs.empty()) t += "  elo       " + EloText(EstimateEloOfPairs(pairs)) + "\n";
  return t;
}

int RunMatch(const MatchConfig& config, std::FILE* out) {
  const std::vector<ScheduledGame> games = ScheduleMatch(config);
  std::vector<GameResult> results(games.size());
  std::vector<bool> done(games.size(), false);
  std::vector<bool> failed(games.size(), false);
  // `next` is the first game not yet started and `written` the first not yet dealt with for the
  // record. A game that ends is marked in exactly one of `done` and `failed`, which is what lets
  // `written` move past it.
  std::vector<Running> running;
  std::size_t next = 0;
  std::size_t written = 0;
  int recorded = 0;
  bool recordFailed = false;
  const std::string first = PlayerName(config.first, config.settings);
  const std::string second = PlayerName(config.second, config.settings);

  while (next < games.size() || !running.empty()) {
    while (running.size() < static_cast<std::size_t>(config.jobs) && next < games.size()) {
      int fds[2];
      // O_CLOEXEC keeps the pipe out of any program a game's process executes; one that outlived
      // the game would otherwise hold the write end open and the parent would see no end of file.
      if (pipe2(fds, O_CLOEXEC) != 0) {
        std::fprintf(out, "game %d: no pipe: %s\n", games[next].number, std::strerror(errno));
        failed[next++] = true;
        continue;
      }
      // Text still buffered at the fork would be copied into the child, so it is written out
      // first.
      std::fflush(out);
      std::fflush(stdout);
      std::fflush(stderr);
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // These are the parent's read ends of the other games. If the child kept them, those
        // games' writes would not fail once the parent was gone.
        for (const Running& r : running) close(r.fd);
        RunGameProcess(config, games[next], fds[1]);
      }
      // RunGameProcess does not return, so only the parent gets here. It must give up its write
      // end, or the read below would never report the end of the child's text.
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        std::fprintf(out, "game %d: no process: %s\n", games[next].number, std::strerror(errno));
        failed[next++] = true;
        continue;
      }
      running.push_back(Running{pid, fds[0], next, Seconds(), {}});
      ++next;
    }
    // On an empty list, poll without a timeout would wait for ever.
    if (running.empty()) break;

    // wait[k] belongs to running[k]; the list is built anew each round because `running` changes.
    std::vector<pollfd> wait;
    for (const Running& r : running) wait.push_back(pollfd{r.fd, POLLIN, 0});
    // After an interruption every revents is still 0, so the loop below passes over all the
    // entries and poll is called again.
    if (poll(wait.data(), wait.size(), -1) < 0 && errno != EINTR) {
      std::fprintf(out, "velkris-match: poll failed: %s\n", std::strerror(errno));
      return 1;
    }
    // Going backwards, erasing entry k moves only entries already visited, so wait[k] and
    // running[k] stay in step.
    for (std::size_t k = running.size(); k-- > 0;) {
      if ((wait[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Running& r = running[k];
      char buffer[65536];
      // One read for each ready pipe in a round; a longer result arrives over several rounds while
      // the other games are served in between.
      const ssize_t n = read(r.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        r.output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // The child is waited for only after its pipe has ended: one still blocked on a full pipe
      // would not exit, and waitpid would hang.
      close(r.fd);
      int status = 0;
      waitpid(r.pid, &status, 0);
      const ScheduledGame& g = games[r.index];
      GameResult result;
      // Text that decodes is not enough: the process must also have exited with status 0 and the
      // game have been played.
      const bool ok =
          WIFEXITED(status) && WEXITSTATUS(status) == 0 && DecodeResult(r.output, result) && Counted(result);
      const std::string white = g.firstIsWhite ? first : second;
      const std::string black = g.firstIsWhite ? second : first;
      char head[256];
      std::snprintf(head, sizeof head, "game %d of %zu: %s (white) - %s (black), opening %d: ", g.number,
                    games.size(), white.c_str(), black.c_str(), g.opening + 1);
      if (ok) {
        results[r.index] = result;
        done[r.index] = true;
        std::fprintf(out, "%s%s %s%s%s, %d plies, %.0f s\n", head, ResultMark(result.winner),
                     EndReasonText(result.reason), result.detail.empty() ? "" : ": ", result.detail.c_str(),
                     result.plies, Seconds() - r.started);
      } else {
        failed[r.index] = true;
        std::string why = r.output.compare(0, 6, "ERROR ") == 0 ? r.output.substr(6) : "";
        while (!why.empty() && why.back() == '\n') why.pop_back();
        if (why.empty() && !ok && DecodeResult(r.output, result)) why = result.detail;
        if (why.empty())
          why = WIFSIGNALED(status) ? "its process died of signal " + std::to_string(WTERMSIG(status))
                                    : "its process gave no result";
        std::fprintf(out, "%snot played: %s\n", head, why.c_str());
      }
      std::fflush(out);
      // `r` refers into `running` and must not be used after this.
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }

    // The record in the games' order.
    while (written < games.size() && (done[written] || failed[written])) {
      // After one failed append no further block is tried, so the record has no gap in the middle;
      // `written` still advances and the match goes on.
      if (done[written] && !recordFailed) {
        int error = 0;
        if (plat::AppendToTextFile(config.recordPath.c_str(), results[written].block, &error)) {
          ++recorded;
        } else {
          recordFailed = true;
          std::fprintf(out, "velkris-match: cannot add to the record \"%s\": %s\n", config.recordPath.c_str(),
                       plat::FileErrorText(error).c_str());
        }
      }
      ++written;
    }
  }

  std::fputs(MatchSummary(config, games, results, done).c_str(), out);
  std::fprintf(out, "record: %s, %d games in the match's order (velkris-engine replay %s --game K)\n",
               config.recordPath.c_str(), recorded, config.recordPath.c_str());
  std::size_t played = 0;
  for (bool d : done) played += d ? 1 : 0;
  // A record that could not be written also gives 1, even if every game was played.
  return played == games.size() && !recordFailed ? 0 : 1;
}
