// The instruction text and the --help text must tell the player every key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/usage.h"

namespace {

// Gives an empty string when the variable is unset or the file cannot be opened, so callers assert
// that the text is not empty before they look into it. Binary mode keeps the bytes as they are in
// the file.
std::string SourceDoc() {
  const char* src = std::getenv("VELKRIS_SOURCE_DIR");
  if (src == nullptr) return {};
  std::ifstream in(std::string(src) + "/velkris.doc", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  // Splits at line feeds alone: a carriage return stays at the end of its line and counts as a
  // character there.
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

// A line that names function key n, and its Alt stand-in when it has one
// (F1 Alt-Q, F10 Alt-C); no line offers an Alt-digit for a function key,
// since Esc then a digit is ordinary typing.
bool NamesKeyWithAlternative(const std::vector<std::string>& lines, int n) {
  const std::string standIn = n == 1 ? ".*\\bAlt-Q\\b" : n == 10 ? ".*\\bAlt-C\\b" : "";
  const std::regex pattern("\\bF" + std::to_string(n) + "\\b" + standIn);
  const std::regex altDigit("\\bF[0-9]+\\b.*\\bAlt-[0-9]\\b");
  bool named = false;
  for (const std::string& l : lines) {
    // One such line fails the whole text, even if key n was named properly before it.
    if (std::regex_search(l, altDigit)) return false;
    named = named || std::regex_search(l, pattern);
  }
  return named;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

void ExpectListsEveryKey(const std::string& text) {
  const auto lines = SplitLines(text);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(NamesKeyWithAlternative(lines, n)) << "F" << n;
  for (const char* k : {"Up", "Down", "Esc", "--help", "--version"}) EXPECT_TRUE(Has(text, k)) << k;
  // The blanks around the letter keep it from being found inside a word.
  for (const char* letter : {"  M ", "  C ", "  S ", "  D "}) EXPECT_TRUE(Has(text, letter)) << letter;
  for (const char* file : {"VELKRIS.SET", "VELKRIS.SCR", "VELKRIS.TMP", "VELKRIS.LCK"})
    EXPECT_TRUE(Has(text, file)) << file;
}

TEST(HelpText, ListsEveryKeyWithItsAlternativeTheSwitchesAndTheFiles) {
  const std::string doc = SourceDoc();
  ASSERT_FALSE(doc.empty()) << "velkris.doc not found through VELKRIS_SOURCE_DIR";
  ExpectListsEveryKey(doc);
  for (const char* entry : {"Esc or 0", "D          offer a draw", "R or F", "\"!\""})
    EXPECT_TRUE(Has(doc, entry)) << entry;
}

TEST(HelpText, DescribesEveryKindAndBothVariants) {
  const std::string doc = SourceDoc();
  ASSERT_FALSE(doc.empty());
  // The line feed in front means the name must begin a line, so a mention in running text does not
  // count.
  for (const char* kind : {"\nPAWN ", "\nKING ", "\nBISHOP ", "\nKNIGHT ", "\nROOK ", "\nQUEEN ", "\nEARL ",
                           "\nWIZARD ", "\nJOKER ", "\nARCHER ", "\nDUKE ", "\nMOTHER "})
    EXPECT_TRUE(Has(doc, kind)) << kind;
  for (const char* topic : {"ZORP uses", "ZORPER draws", "Castling (ZORP only)", "En passant.", "freezes"})
    EXPECT_TRUE(Has(doc, topic)) << topic;
}

TEST(HelpText, FitsTheWindowAsPlainText) {
  const std::string doc = SourceDoc();
  ASSERT_FALSE(doc.empty());
  int n = 0;
  for (const std::string& l : SplitLines(doc)) {
    ++n;
    EXPECT_LE(l.size(), 79u) << "line " << n;
    // Read as unsigned, bytes from 128 up fail the upper bound instead of turning negative. Tabs
    // and carriage returns fail the lower one.
    for (unsigned char c : l) EXPECT_TRUE(c >= 32 && c < 127) << "line " << n << " byte " << int(c);
  }
}

TEST(UsageText, ListsTheSwitchesAndEveryKeyWithItsAlternative) {
  const std::string usage = UsageText();
  ExpectListsEveryKey(usage);
  for (const std::string& l : SplitLines(usage)) EXPECT_LE(l.size(), 79u) << l;
}

TEST(VersionText, NamesTheProgramAndAVersion) {
  // The line feed ends the pattern right after the third number, so a suffix there fails, while
  // further lines may follow.
  EXPECT_TRUE(std::regex_search(VersionText(), std::regex("^velkris [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << VersionText();
}

}  // namespace
