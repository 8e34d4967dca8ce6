// What `velkris --help` and `velkris --version` print. Neither touches the
// screen or the files.
#pragma once

#include <string>

// The command-line letters and the keys, with the Alt-digit alternatives of
// the function keys.
std::string UsageText();
// The program's name and version, with the licence line.
std::string VersionText();
