/*
 * Pins down number formatting: first templates whose # marks reserve places, then free-form text
 * with a leading sign position. Both parts lean on rounding and width limits, where a plain printf
 * would give other results.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FormatUsing, TemplatesRoundAlignAndOverflow) {
  // Halves round away from zero. 9.95 is stored slightly below its decimal value yet must round up
  // to 10.0, which needs four places where #.# has three, hence the %.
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
  // A minus sign uses up a place, so -32767 exactly fills six.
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
  // NumText drops the sign and cuts the fraction: 5, not 6.
  EXPECT_EQ(NumText(-5.7), "5");
  EXPECT_EQ(DigitChar(7), '7');
  // The shortest form that reads back, never a long tail of rounding noise.
  EXPECT_EQ(NumberText(86399.99), " 86399.99");
  EXPECT_EQ(NumberText(1.0 / 3.0), " .3333333333333333");
  EXPECT_EQ(NumberTextSingle(1.0f / 3.0f), " .3333333");
  // Singles keep seven digits, so eight before the point force the exponent form.
  EXPECT_EQ(NumberTextSingle(12345678.0f), " 1.234568E+07");
}

TEST(NumberText, NonFiniteValuesDoNotCrash) {
  EXPECT_EQ(NumberText(std::nan("")), " NAN");
  EXPECT_EQ(NumberText(-HUGE_VAL), "-INF");
  EXPECT_FALSE(FormatNumber(std::nan(""), "###").empty());
}
