// Whether the terminal type can run the game at all. Kept apart from the back
// end: term.h defines macros (lines, columns, ...) that clash with its names.
#include <string>

#include "platform/format.h"
#include "platform/terminal.h"
// Last: term.h's macros would rename fields of the headers above.
#include <curses.h>
#include <term.h>

namespace plat::term {

namespace {

// TERM's value as it may be printed.
std::string Printable(const char* name) { return PrintableText(name, 40); }

}  // namespace

std::string TerminalTypeProblem(const char* termName) {
  if (termName == nullptr || *termName == 0) return "TERM is not set; set it to the terminal's type";
  int err = 0;
  if (setupterm(termName, 1, &err) != OK)
    return "the terminal type \"" + Printable(termName) + "\" is not known; check TERM";
  const char* cup = tigetstr("cup");
  const bool placesCursor = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!placesCursor)
    return "the terminal type \"" + Printable(termName) +
           "\" cannot place the cursor; set TERM to the terminal's type";
  return {};
}

}  // namespace plat::term
