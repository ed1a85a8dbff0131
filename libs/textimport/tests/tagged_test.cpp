// Tagged text: detection, paragraphs, character tags, escapes and codes.
#include <gtest/gtest.h>

#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// Imports short tagged-text sources and compares the resulting paragraphs, styles, character runs
// and warnings with expected values. Detection is tested on raw bytes alone; the paragraph cases
// go through the file entry with a header put in front, and the character tags go straight to the
// tagged-text importer without one. The helpers flatten a story's runs and style lists so that
// order and text can be compared directly.
struct RunText {
  std::string text;
  doc::CharFormat format;
};

// A run stores only its length, so its start is the sum of the lengths before it: after a one-byte
// run "x", the next text starts at byte 1.
std::vector<RunText> runs(const doc::Story& s) {
  std::vector<RunText> out;
  std::size_t at = 0;
  for (const auto& r : s.chars) {
    out.push_back({s.text.substr(at, r.len), doc::char_format_of(r)});
    at += r.len;
  }
  return out;
}

std::vector<std::string> names(const std::vector<ImportedStyle>& styles) {
  std::vector<std::string> out;
  for (const auto& s : styles) out.push_back(s.name);
  return out;
}

TEST(TaggedText, Detection) {
  EXPECT_TRUE(is_tagged_text(as_bytes("<ASCII-WIN>")));
  EXPECT_TRUE(is_tagged_text(as_bytes("\r\n\n  <UNICODE-MAC>")));
  EXPECT_TRUE(is_tagged_text(as_bytes("\xEF\xBB\xBF<ANSI-WIN>")));
  // The length is explicit because the text holds null bytes: 2 for the byte order mark and 2 for
  // each of 13 characters make 28.
  EXPECT_TRUE(is_tagged_text(as_bytes(std::string("\xFF\xFE<\0U\0N\0I\0C\0O\0D\0E\0-\0W\0I\0N\0>\0", 28))));
  EXPECT_FALSE(is_tagged_text(as_bytes(std::string("<\0U\0N\0I\0C\0O\0D\0E\0-\0", 18))));
  EXPECT_FALSE(is_tagged_text(as_bytes("<ascii-win>")));
  EXPECT_FALSE(is_tagged_text(as_bytes("hello")));
}

TEST(TaggedText, ParagraphsAndStyles) {
  // An empty styles list means the styles go unchecked. In "a\nb\r\rc\r\n" each lone break ends a
  // paragraph, CR LF counts once, and the final break leaves an empty fifth paragraph.
  struct Case {
    std::string source;
    std::vector<std::string> paragraphs, styles;
  } cases[] = {
      {"", {""}, {"[Basic Paragraph]"}},
      {"<ASCII-WIN>\r\n<Version:7>\r\n", {""}, {"[Basic Paragraph]"}},
      {"<ParaStyle:A>\r\n<ParaStyle:B>x", {"", "x"}, {"A", "B"}},
      {"a\nb\r\rc\r\n", {"a", "b", "", "c", ""}, {}},
      {"<ParaStyle:Head>Title\r\nText", {"Title", "Text"}, {"Head", "Head"}},
      {"\\<b\\>\\\\c\\", {"<b>\\c\\"}, {}},
      {"<0x2014><0xD83D><0xDE00><0xDE00><0x110000><0x+41><0X2014>", {"\u2014\xF0\x9F\x98\x80" "A"}, {}},
      {"text<ParaStyle:Body", {"text"}, {"Body"}},
      {"  <ASCII-MAC>\r\nx", {"  ", "x"}, {}},
      // Record markers given by code or as text become U+FFFD.
      {"<0xE00A>a\xEE\x80\x89", {"\uFFFD" "a\uFFFD"}, {}},
  };
  // In the row of codes, D83D and DE00 join into one character; the second DE00, 110000 and the
  // code with a capital X add nothing, while "0x+41" still gives "A".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto r = import_string("t.txt", "<ASCII-WIN>" + c.source);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(paragraphs(r->story), c.paragraphs);
    if (!c.styles.empty()) {
      std::vector<std::string> got;
      for (const auto& p : r->story.paras) got.push_back(p.style);
      EXPECT_EQ(got, c.styles);
    }
    EXPECT_TRUE(doc::validate_story(r->story).has_value());
  }
}

TEST(TaggedText, CharacterTags) {
  // The tags after "f" have no text behind them, so they add styles or warnings but no sixth run.
  auto t = import_tagged_text(as_bytes("x<cSize:12>y<cSize:>z<cSize:12pt>a<cSize:nan>b<cSize:-3>c"
                                       "<cSize:inf>d<cFont: Arial><CharStyle: Emphasis >e"
                                       "<cTypeface:Bold><CharStyle:>f"
                                       "<DefineParaStyle:Body=<Nextstyle:Body><cFont:Times>>"
                                       "<DefineCharStyle:Em>"
                                       "<ParaStyle:[Basic Paragraph]><pstyle:Body><ct:Bold>"));
  ASSERT_TRUE(t.has_value());
  auto r = runs(t->story);
  // This must stop the test on a mismatch, since the lines below index all five runs.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].text, "x");
  EXPECT_EQ(r[0].format.over.size, std::nullopt);
  EXPECT_EQ(r[1].text, "y");
  EXPECT_EQ(r[1].format.over.size, 12);
  // Sizes that are not positive finite numbers leave the size unset.
  EXPECT_EQ(r[2].text, "zabcd");
  EXPECT_EQ(r[2].format.over.size, std::nullopt);
  EXPECT_EQ(r[3].text, "e");
  // The font name keeps its leading space, while the character style name is trimmed on both
  // sides.
  EXPECT_EQ(r[3].format.over.font_family, " Arial");
  EXPECT_EQ(r[3].format.style, "Emphasis");
  EXPECT_EQ(r[4].format.style, "[None]");
  EXPECT_EQ(r[4].format.over.font_style, "Bold");
  // Styles are listed in order of first mention, whether used or defined: Emphasis is only used,
  // yet comes before the defined Em.
  EXPECT_EQ(names(t->paragraph_styles), (std::vector<std::string>{"Body", "[Basic Paragraph]"}));
  EXPECT_EQ(names(t->character_styles), (std::vector<std::string>{"Emphasis", "Em"}));
  EXPECT_EQ(t->warnings, std::vector<std::string>{"2 formatting tag(s) not kept"});
}

}  // namespace
}  // namespace qw::textimport::test
