// What `velkris --help` and `velkris --version` print, and the one option
// with a value, --think. None of them touches the screen or the files.
#pragma once

#include <string>

// The command-line letters, the options and the keys, with the Alt-letter
// stand-ins of F1 and F10, the files and the exit statuses.
std::string UsageText();
// The program's name and version, with the licence line.
std::string VersionText();

constexpr const char* kThinkOption = "--think";
// --think SECONDS among the arguments (the last one counts): the master
// level's think time, 0 when the option is not given. False, with the
// problem in one line, when its value is missing or not a number of seconds
// from kThinkSecondsLow to kThinkSecondsHigh.
bool ReadThinkOption(int argc, char** argv, float& seconds, std::string& problem);
