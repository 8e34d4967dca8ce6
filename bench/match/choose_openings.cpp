#include "choose_openings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "fsf_player.h"
#include "openings.h"
#include "referee.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/state.h"
#include "ui/readouts.h"

namespace {

struct Candidate {
  Opening opening;
  int value = 0;  // for the side to move after the opening's moves
};

RecordedMove Recorded(const MoveRecord& m) {
  return RecordedMove{static_cast<std::int8_t>(m.FromRow), static_cast<std::int8_t>(m.FromCol),
                      static_cast<std::int8_t>(m.ToRow), static_cast<std::int8_t>(m.ToCol),
                      static_cast<std::int8_t>(m.PromoKind)};
}

// Every sequence of `plies` moves from GameBoard with sideToMove to move,
// one for each position it leads to where the side to move has a move.
void Sequences(int plies, std::vector<RecordedMove>& line, std::set<std::string>& seen,
               std::vector<Candidate>& out) {
  LoadRootPosition(GameBoard);
  GenerateMoves(1);
  if (MoveList[1].count == 0) return;  // the game is over there
  if (static_cast<int>(line.size()) == plies) {
    if (!seen.insert(UciFen(GameBoard, boardRows, boardCols, sideToMove)).second) return;
    Candidate c;
    c.opening.moves = line;
    c.opening.text = OpeningText(c.opening);
    out.push_back(c);
    return;
  }
  const MoveListTable moves = MoveList[1];
  static BoardArray saved[8];
  const std::size_t depth = line.size();
  for (int i = 1; i <= moves.count; ++i) {
    std::memcpy(saved[depth], GameBoard, sizeof GameBoard);
    MakeGameMove(GameBoard, moves.move[i]);
    sideToMove = 3 - sideToMove;
    line.push_back(Recorded(moves.move[i]));
    Sequences(plies, line, seen, out);
    line.pop_back();
    sideToMove = 3 - sideToMove;
    std::memcpy(GameBoard, saved[depth], sizeof GameBoard);
  }
}

// Values every candidate with `engines`, `ms` milliseconds each.
bool Score(std::vector<std::unique_ptr<UciProcess>>& engines, GameRecord& game, std::vector<Candidate>& all,
           int ms, std::string& why) {
  const double limit = ms / 1000.0 + 10;
  for (std::size_t first = 0; first < all.size(); first += engines.size()) {
    const std::size_t last = std::min(all.size(), first + engines.size());
    for (std::size_t k = first; k < last; ++k) {
      UciProcess& engine = *engines[k - first];
      engine.Send("ucinewgame");
      game.moves = all[k].opening.moves;
      SendSearch(engine, game, "go movetime " + std::to_string(ms));
    }
    for (std::size_t k = first; k < last; ++k) {
      RecordedMove best{};
      if (!ReadSearch(*engines[k - first], limit, best, all[k].value, why)) return false;
    }
  }
  return true;
}

// Fairy-Stockfish values a position it sees drawn (by repetition, or an
// ending it scales to a draw) at 0 plus its tempo, 13 centipawns for the side
// to move: 19 in the game's units. The game has no such draws, and a line
// that trades down to one tells little, so those come last.
constexpr int kSeenDrawn = 19;
int Distance(const Candidate& c) { return std::abs(c.value) <= kSeenDrawn ? 1 << 20 : std::abs(c.value); }

void NearestToEven(std::vector<Candidate>& all, std::size_t keep) {
  std::stable_sort(all.begin(), all.end(),
                   [](const Candidate& a, const Candidate& b) { return Distance(a) < Distance(b); });
  if (all.size() > keep) all.resize(keep);
}

}  // namespace

bool ChooseOpenings(const PlayerSettings& settings, int count, int plies, int jobs, std::FILE* out,
                    std::string& why) {
  GameSetup setup;
  setup.rows = settings.rows;
  if (!SetUpMatchStart(setup, why)) return false;
  auto game = std::make_unique<GameRecord>();
  game->rows = settings.rows;
  game->cols = boardCols;
  game->startSide = WHITE;
  std::memcpy(game->start, GameBoard, sizeof game->start);
  std::vector<Candidate> all;
  std::vector<RecordedMove> line;
  std::set<std::string> seen;
  Sequences(plies, line, seen, all);
  const std::size_t candidates = all.size();

  jobs = std::max(1, std::min<int>(jobs, static_cast<int>(all.size())));
  std::vector<std::unique_ptr<UciProcess>> engines;
  std::string folder;
  bool ok = true;
  for (int e = 0; e < jobs && ok; ++e) {
    engines.push_back(std::make_unique<UciProcess>());
    ok = StartFairyStockfish(*engines.back(), settings, folder, why);
    // Without contempt, a line it sees drawn is valued as one.
    if (ok) engines.back()->Send("setoption name Contempt value 0");
  }
  const int brief = std::max(1, settings.movetimeMs / 10);
  const std::size_t keep = static_cast<std::size_t>(count);
  if (ok && all.size() > 4 * keep) {
    ok = Score(engines, *game, all, brief, why);
    NearestToEven(all, 4 * keep);
  }
  const std::size_t finalists = all.size();
  if (ok) ok = Score(engines, *game, all, settings.movetimeMs, why);
  engines.clear();
  RemoveVariantFolder(folder);
  if (!ok) return false;
  NearestToEven(all, keep);

  std::string how = "at " + std::to_string(settings.movetimeMs) + " ms";
  if (finalists < candidates)
    how = "all at " + std::to_string(brief) + " ms, the " + std::to_string(finalists) +
          " nearest to even of them again at " + std::to_string(settings.movetimeMs) + " ms";
  std::fprintf(out,
               "# ZORP %d x 5: of the %zu positions %d moves from the start, the %zu that\n"
               "# Fairy-Stockfish (one thread, %d MB, no contempt) valued nearest to even:\n"
               "# %s\n"
               "# (a value of 19 or less, a line it sees drawn, counting as furthest).\n"
               "# Made by velkris-match --rows %d --choose-openings %d --plies %d --movetime %d.\n"
               "# The comment is the value for the side to move after the opening, in the\n"
               "# game's units (a pawn 150).\n",
               settings.rows, candidates, plies, all.size(), settings.fsfHashMb, how.c_str(), settings.rows,
               count, plies, settings.movetimeMs);
  for (const Candidate& c : all) std::fprintf(out, "%-36s # %+d\n", c.opening.text.c_str(), c.value);
  return true;
}
