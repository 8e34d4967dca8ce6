/*
 * Reads an openings file's text line by line into Opening values and writes an opening back in the
 * same notation. ParseOpenings stores OpeningText's form in each opening, so spacing and comments
 * do not reach the match's output.
 */
#include "openings.h"

#include <sstream>

#include "shell/record.h"

bool ParseOpenings(const std::string& text, std::vector<Opening>& openings, std::string& why) {
  openings.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    Opening o;
    bool any = false;
    bool seeded = false;
    while (words >> word) {
      auto fail = [&](const std::string& what) {
        why = "line " + std::to_string(number) + ": " + what;
        return false;
      };
      if (word == "seed") {
        std::string n;
        // At most 18 digits always fit 64 bits, so stoull cannot throw.
        if (any || seeded || !(words >> n) || n.empty() || n.size() > 18 ||
            n.find_first_not_of("0123456789") != std::string::npos)
          return fail("\"seed N\" comes first, once, with a whole number");
        o.setupSeed = std::stoull(n);
        seeded = true;
        any = true;
        continue;
      }
      RecordedMove m{};
      if (!ParseRecordedMove(word, m)) return fail("\"" + word + "\" is not a move such as 2,3->3,3");
      o.moves.push_back(m);
      any = true;
    }
    // Blank and comment lines are skipped, while "seed 5" alone is an opening without moves.
    if (!any) continue;
    o.text = OpeningText(o);
    openings.push_back(o);
  }
  return true;
}

std::string DefaultOpeningsName(bool zorper, int rows) {
  return std::string(zorper ? "zorper" : "zorp") + "-" + std::to_string(rows) + "x5.txt";
}

std::string OpeningText(const Opening& o) {
  std::string text;
  // The default seed 1 is left out unless there are no moves, where the text would otherwise be
  // empty.
  if (o.setupSeed != 1 || o.moves.empty()) text = "seed " + std::to_string(o.setupSeed);
  for (const RecordedMove& m : o.moves) {
    if (!text.empty()) text += ' ';
    text += RecordedMoveText(m);
  }
  return text;
}
