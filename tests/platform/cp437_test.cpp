/*
 * Checks the conversions between one-byte screen codes and Unicode, ASCII and UTF-8. Single codes
 * are tested first against a hand-written table, then by sweeping the whole byte range for
 * properties no table could cover. The reverse mapping and the UTF-8 encoder follow, and the last
 * test joins them by turning a filled screen into text.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/screen.h"

namespace {

TEST(Cp437Test, GlyphsTheGameDraws) {
  const struct {
    int code;
    char32_t glyph;
    char ascii;
  } cases[] = {
      {1, 0x263A, 'o'},   {2, 0x263B, 'O'},   {4, 0x2666, '*'},   {16, 0x25BA, '>'},  {17, 0x25C4, '<'},
      {177, 0x2592, '#'}, {179, 0x2502, '|'}, {196, 0x2500, '-'}, {219, 0x2588, '#'}, {240, 0x2261, '='},
      {127, 0x2302, '^'}, {27, 0x2190, '<'},  {201, 0x2554, '+'}, {205, 0x2550, '='}, {130, 0x00E9, 'e'},
      {0, 0x0020, ' '},   {255, 0x0020, ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(plat::Cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.glyph);
    EXPECT_EQ(plat::Cp437ToAscii(static_cast<std::uint8_t>(c.code)), c.ascii);
  }
}

// The loop counts in an int because an 8-bit counter would wrap from 255 to 0 and never end.
TEST(Cp437Test, EveryCodeIsAPrintableGlyphAndAsciiMapsToItself) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t u = plat::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    const char a = plat::Cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_GE(u, 0x20u);
    EXPECT_FALSE(u >= 0x7F && u <= 0x9F);  // no C1 or DEL
    EXPECT_GE(a, 0x20);
    EXPECT_LE(a, 0x7E);
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(u, static_cast<char32_t>(code));
      EXPECT_EQ(a, static_cast<char>(code));
    }
    // Apart from the blanks, no two codes share a glyph.
    if (code != 0 && code != 255) {
      // insert() gives false for a glyph already seen. Codes 0, 32 and 255 all draw a space, so
      // skipping 0 and 255 leaves 32 as its one owner.
      EXPECT_TRUE(seen.insert(u).second);
    }
  }
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsCodeAndOthersToAQuestionMark) {
  // Codes 0 and 255 stay out because their space leads back to 32, not to them.
  for (int code = 1; code < 255; ++code)
    EXPECT_EQ(plat::UnicodeToCp437(plat::Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  // Tab, Esc and the no-break space are not glyphs of any code, so the round trip above never
  // reaches them.
  const struct {
    char32_t c;
    int code;
  } cases[] = {{U'\t', 9},    {U'\x1b', 27}, {0x00A0, 255}, {0x00E9, 130},
               {0x20AC, '?'}, {0x0151, '?'}, {0x1F600, '?'}};
  for (const auto& c : cases) EXPECT_EQ(plat::UnicodeToCp437(c.c), c.code) << static_cast<long>(c.c);
}

TEST(Cp437Test, Utf8Encoding) {
  char buf[4];
  EXPECT_EQ(plat::EncodeUtf8(U'A', buf), 1);
  EXPECT_EQ(buf[0], 'A');
  // The length is asserted first because buf has no terminator and the string is built from that
  // many bytes.
  ASSERT_EQ(plat::EncodeUtf8(0x00E9, buf), 2);
  EXPECT_EQ(std::string(buf, 2), "\xc3\xa9");
  ASSERT_EQ(plat::EncodeUtf8(0x263A, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\xe2\x98\xba");
  ASSERT_EQ(plat::EncodeUtf8(0x1F600, buf), 4);
  EXPECT_EQ(std::string(buf, 4), "\xf0\x9f\x98\x80");
}

TEST(Cp437Test, ScreenAsUtf8Lines) {
  plat::Screen s;
  s.cell[1][1].ch = 1;
  s.cell[1][2].ch = 'K';
  s.cell[1][80].ch = 219;
  s.cell[25][80].ch = 27;  // drawn as its arrow, never sent as Esc
  // Cells count from 1, and untouched ones come out as spaces: columns 3 to 79 give the 77 below.
  const std::string first = plat::ScreenLineUtf8(s, 1);
  EXPECT_EQ(first,
            "\xe2\x98\xba"
            "K" +
                std::string(77, ' ') + "\xe2\x96\x88");
  const std::string all = plat::ScreenTextUtf8(s);
  EXPECT_EQ(all.substr(0, first.size() + 1), first + "\n");
  EXPECT_EQ(all.find('\x1b'), std::string::npos);
  // The arrow takes three bytes and the newline one, so the last line ends in a newline too.
  EXPECT_EQ(all.substr(all.size() - 4), "\xe2\x86\x90\n");
  std::size_t lines = 0;
  for (char c : all) lines += c == '\n';
  EXPECT_EQ(lines, 25u);
  EXPECT_TRUE(plat::ScreenLineUtf8(s, 26).empty());
}

}  // namespace
