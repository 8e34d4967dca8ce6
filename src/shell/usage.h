// What `velkris --help` and `velkris --version` print. Neither touches the
// screen or the files.
#pragma once

#include <string>

// The command-line letters, the options and the keys, with the Alt-letter
// stand-ins of F1 and F10, the files and the exit statuses.
std::string UsageText();
// The program's name and version, with the licence line.
std::string VersionText();
