/*
 * Checks the number and text helpers against expected text in which padding, sign position and the
 * overflow mark all count. The formatting calls return their text, whereas ParseDigits returns
 * success and writes its number through a reference, so its cases check both. The tests share no
 * state.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FormatUsing, TemplatesRoundAlignAndOverflow) {
  // Halves round away from zero (2.5 gives 3, -2.5 gives -3), and in the decimal sense: the double
  // nearest 9.95 lies just below it, yet becomes 10.0. That needs two places before the point
  // where "#.#" has one, so a % marks the overflow and the number is printed whole.
  struct Case {
    double v;
    const char* tmpl;
    const char* want;
  } cases[] = {
      {5, "##", " 5"},
      {-32767, "######", "-32767"},
      {10000, "####", "%10000"},
      {1.1000001, "#.#", "1.1"},
      {static_cast<double>(1.1000001f), "#.#", "1.1"},
      {9.95, "#.#", "%10.0"},
      {0.1, "#.#", "0.1"},
      {2.5, "###", "  3"},
      {-2.5, "###", " -3"},
      {0, "##", " 0"},
      {123, "L:## X", "L:%123 X"},
      {7, "  (##)", "  ( 7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.v, c.tmpl), c.want) << c.v << " in " << c.tmpl;
}

TEST(FormatUsing, SeveralFieldsTakeValuesInOrder) {
  EXPECT_EQ(FormatUsing("L:## Q:###### LO:######", {2, 12, -32767}), "L: 2 Q:    12 LO:-32767");
}

TEST(NumberText, ConsoleFormHasSignPositionAndNoSpareZeros) {
  EXPECT_EQ(NumberTextSingle(1.1000001f), " 1.1");
  EXPECT_EQ(NumberTextSingle(0.1f), " .1");
  EXPECT_EQ(NumberTextSingle(1.0f), " 1");
  EXPECT_EQ(NumberTextSingle(-0.25f), "-.25");
  EXPECT_EQ(NumberText(412), " 412");
  EXPECT_EQ(NumberText(-17), "-17");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(0.1), " .1");
  // Sign and fraction are dropped without rounding: -5.7 gives 5, not 6.
  EXPECT_EQ(NumText(-5.7), "5");
  EXPECT_EQ(DigitChar(7), '7');
  // The shortest form that reads back, never a long tail of rounding noise.
  EXPECT_EQ(NumberText(86399.99), " 86399.99");
  EXPECT_EQ(NumberText(1.0 / 3.0), " .3333333333333333");
  EXPECT_EQ(NumberTextSingle(1.0f / 3.0f), " .3333333");
  EXPECT_EQ(NumberTextSingle(12345678.0f), " 1.234568E+07");
}

TEST(NumberText, NonFiniteValuesDoNotCrash) {
  EXPECT_EQ(NumberText(std::nan("")), " NAN");
  EXPECT_EQ(NumberText(-HUGE_VAL), "-INF");
  EXPECT_FALSE(FormatNumber(std::nan(""), "###").empty());
}

// Numbers from outside are digits alone, up to a most: no sign, no blanks on
// either side, and nothing past the most, right up to the largest value held.
TEST(ParseDigits, DigitsAloneUpToTheMost) {
  struct Case {
    const char* text;
    unsigned long long most;
    bool ok;
    unsigned long long value;
  } cases[] = {
      {"4", 64, true, 4},
      {"64", 64, true, 64},
      {"007", 64, true, 7},
      {"0", 64, true, 0},
      {"65", 64, false, 0},
      {"7", 6, false, 0},
      {"640", 64, false, 0},
      {"", 64, false, 0},
      {"+4", 64, false, 0},
      {"-4", 64, false, 0},
      {" 4", 64, false, 0},
      {"4 ", 64, false, 0},
      {"4x", 64, false, 0},
      {"0x10", 64, false, 0},
      {"4.0", 64, false, 0},
      {"18446744073709551615", ~0ull, true, ~0ull},
      {"18446744073709551616", ~0ull, false, 0},
      {"99999999999999999999999", ~0ull, false, 0},
  };
  for (const Case& c : cases) {
    // A value no case expects, so the second check shows that a refused text leaves the caller's
    // variable alone.
    unsigned long long v = 12345;
    EXPECT_EQ(ParseDigits(c.text, c.most, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
}

TEST(PrintableText, ControlBytesShowAsQuestionMarksAndTheLengthIsCapped) {
  // Bytes are replaced one by one: the two bytes of the accented letter give two marks, and the
  // escape sequence loses only its Esc.
  EXPECT_EQ(PrintableText("dir\x1b[2J\x07\r\n\xc3\xa9", 60), "dir?[2J?????");
  EXPECT_EQ(PrintableText("abcdef", 4), "abcd");
  EXPECT_EQ(PrintableText("plain ~ text", 60), "plain ~ text");
}
