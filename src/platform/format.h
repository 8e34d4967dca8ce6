// Number templates and the console number form shared by every screen and file.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Formats values into a template: each run of "#" (optionally "#.#" with
// decimals) is one right-aligned, blank-filled, rounded field that takes the
// next value; a minus sign takes one digit position; a value too wide for its
// field is written in full after "%". Other characters stand as they are.
std::string FormatUsing(std::string_view tmpl, std::initializer_list<double> values);
inline std::string FormatNumber(double value, std::string_view tmpl) { return FormatUsing(tmpl, {value}); }

// The console form without the trailing space: " " or "-", then the digits,
// rounded to 7 significant digits (single precision) or 16 (double), without
// trailing zeros or a leading zero (0.1 -> " .1", 1.1000001f -> " 1.1").
std::string NumberText(double value);       // double precision
std::string NumberTextSingle(float value);  // single precision
// The digits of the integer part without the sign position.
std::string NumText(double value);
inline char DigitChar(int n) { return static_cast<char>(n + 48); }

// Outside text (an argument, a variable's value, a path) as it may be echoed
// to a terminal: at most `most` characters, each one outside printable ASCII
// shown as "?", so that a control sequence planted in it never reaches the
// terminal.
std::string PrintableText(std::string_view text, std::size_t most);
// Paths so shown are cut only past this many characters.
constexpr std::size_t kShownPathChars = 1024;

// A whole number from outside (an environment variable, a command's word):
// digits alone, no sign and no blanks, at most `most`. False for anything
// else, with `out` left as it was.
bool ParseDigits(std::string_view text, unsigned long long most, unsigned long long& out);
// A number of the same kind with a fraction: digits with at most one point
// among or after them ("2", "0.25", ".5", "3."), no sign, exponent or blanks.
// False for anything else, with `out` left as it was.
bool ParseDecimal(std::string_view text, double& out);
