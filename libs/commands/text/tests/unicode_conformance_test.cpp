// Word boundaries and case mappings against the Unicode data files the
// system's unicode-data package ships (WordBreakTest.txt, SpecialCasing.txt);
// skipped where the package is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qw/base/utf8.hpp"
#include "qw/commands/text/text_commands.hpp"

namespace qw::commands {
namespace {

constexpr const char* kWordBreakTest = "/usr/share/unicode/auxiliary/WordBreakTest.txt";
constexpr const char* kSpecialCasing = "/usr/share/unicode/SpecialCasing.txt";

std::string before_comment(const std::string& line) { return line.substr(0, line.find('#')); }

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Each line: "÷ 0041 × 0308 ÷ ..." — ÷ a boundary, × none, between code
// points given in hexadecimal. Compared in UTF-8 byte offsets.
TEST(UnicodeConformance, WordBoundariesMatchWordBreakTest) {
  std::ifstream in(kWordBreakTest);
  if (!in) GTEST_SKIP() << kWordBreakTest << " is missing (package unicode-data)";
  std::size_t cases = 0;
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(before_comment(line));
    std::string text;
    std::vector<std::size_t> want;
    bool usable = true;
    for (std::string token; fields >> token;) {
      if (token == "\u00F7") {
        want.push_back(text.size());
      } else if (token != "\u00D7") {
        const char32_t c = static_cast<char32_t>(std::stoul(token, nullptr, 16));
        usable = usable && !is_surrogate(c);
        utf8::append(text, c);
      }
    }
    if (text.empty() || !usable) continue;
    ++cases;
    EXPECT_EQ(word_boundaries(text), want) << "WordBreakTest.txt line " << number << ": " << line;
  }
  EXPECT_GT(cases, 1000u);
}

// The unconditional mappings: "code; lower; title; upper; # name". Lines
// with a condition (a fifth field) depend on context or language and are
// left out, as the root locale without context does.
TEST(UnicodeConformance, UpperAndLowerCaseMatchSpecialCasing) {
  std::ifstream in(kSpecialCasing);
  if (!in) GTEST_SKIP() << kSpecialCasing << " is missing (package unicode-data)";
  auto code_points = [](const std::string& field) {
    std::istringstream hex(field);
    std::string out;
    for (std::string cp; hex >> cp;) utf8::append(out, static_cast<char32_t>(std::stoul(cp, nullptr, 16)));
    return out;
  };
  std::size_t cases = 0;
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    std::vector<std::string> fields;
    std::istringstream split(before_comment(line));
    for (std::string f; std::getline(split, f, ';');) fields.push_back(f);
    if (fields.size() < 4 || (fields.size() > 4 && fields[4].find_first_not_of(' ') != std::string::npos)) continue;
    const std::string source = code_points(fields[0]);
    if (source.empty()) continue;
    ++cases;
    for (auto [text_case, want] : {std::pair{TextCase::kLower, code_points(fields[1])},
                                   std::pair{TextCase::kUpper, code_points(fields[3])}}) {
      const std::vector<CaseReplacement> got = case_replacements(source, text_case);
      ASSERT_EQ(got.size(), 1u) << "line " << number;
      EXPECT_EQ(got.front().text, want) << "SpecialCasing.txt line " << number << ": " << line;
    }
  }
  EXPECT_GT(cases, 50u);
}

}  // namespace
}  // namespace qw::commands
