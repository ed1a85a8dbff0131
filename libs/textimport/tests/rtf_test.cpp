// RTF: escapes, group formatting, destinations, binary data, code pages,
// table cells and deep nesting.
#include <gtest/gtest.h>

#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

ImportedText read_rtf(std::string_view bytes) {
  auto r = import_rtf(as_bytes(bytes));
  EXPECT_TRUE(r.has_value());
  if (!r) return {};
  EXPECT_TRUE(doc::validate_story(r->story).has_value());
  return std::move(*r);
}

TEST(Rtf, TextAndEscapes) {
  struct Case {
    std::string source;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"{\\rtf1 one\\par}", {"one"}},
      {"{\\rtf1 A\\par\\par B}", {"A", "", "B"}},
      {"{\\rtf1 \\'e9\\'80\\'81\\'zz!}", {"\u00E9\u20AC\u0081!"}},
      {"{\\rtf1 \\u8364?x}", {"\u20ACx"}},
      {"{\\rtf1\\uc0 \\u8364?}", {"\u20AC?"}},
      {"{\\rtf1 \\u-10179?\\u-8704?}", {"\xF0\x9F\x98\x80"}},
      {"{\\rtf1 a\\line b\\tab c\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
       {"a\u2028b\tc\u2014\u2013\u2022\u2018\u2019\u201C\u201D"}},
      {"{\\rtf1 \\-\\_\\~\\\\\\{\\}}", {"\u00AD\u2011\u00A0\\{}"}},
      {"{\\rtf1 a\\\nb\nc}", {"a", "bc"}},
      {"{\\rtf1 x\\page y}", {"x\xEE\x80\x84", "y"}},
      {"{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\*\\generator x}{\\info{\\title t}}body}",
       {"body"}},
      {"  {\\rtf1 a}", {"  a"}},
      {"{\\rtf1 \xE9}", {"\uFFFD"}},
      // Private-use characters from the file: record markers become U+FFFD.
      {"{\\rtf1 \\u57354?a\\u57348?}", {"\uFFFDa\xEE\x80\x84", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(paragraphs(read_rtf(c.source).story), c.paragraphs);
  }
  EXPECT_EQ(import_rtf(as_bytes("\xEF\xBB\xBF{\\rtf1 a}")).error().message, "not an RTF file");
}

TEST(Rtf, GroupFormatting) {
  auto t = read_rtf("{\\rtf1 {\\b bold {\\b0 not}}{\\b\\i both\\fs24 big\\fs x}\\ul u\\ulnone n"
                    "\\strike s\\plain p\\fs-4 q\\fs0 r}");
  std::vector<std::pair<std::string, doc::CharAttrs>> runs;
  std::size_t at = 0;
  for (const auto& r : t.story.chars) {
    runs.push_back({t.story.text.substr(at, r.len), r.format->over});
    at += r.len;
  }
  ASSERT_GE(runs.size(), 8u);
  EXPECT_EQ(runs[0].first, "bold ");
  EXPECT_EQ(runs[0].second.font_style, "Bold");
  EXPECT_EQ(runs[1].first, "not");
  EXPECT_EQ(runs[1].second.font_style, std::nullopt);
  EXPECT_EQ(runs[2].second.font_style, "Bold Italic");
  EXPECT_EQ(runs[3].first, "big");
  EXPECT_EQ(runs[3].second.size, 12);
  EXPECT_EQ(runs[4].first, "x");
  EXPECT_EQ(runs[4].second.size, std::nullopt);
  EXPECT_EQ(runs[5].first, "u");
  EXPECT_EQ(runs[5].second.underline, true);
  EXPECT_EQ(runs[6].second.underline, std::nullopt);
  // Sizes that are not positive stay unset.
  EXPECT_EQ(t.story.chars.back().format->over.size, std::nullopt);
  EXPECT_EQ(t.story.text, "bold notbothbigxunspqr");
}

// Superscript, subscript, capitals and small capitals are the character
// attributes; hidden text comes in under a hidden condition, counted; a
// HYPERLINK field links
// its result to its whole address; a reference keeps its text, named.
TEST(Rtf, CharacterAttributesHiddenTextAndFields) {
  auto t = read_rtf(
      "{\\rtf1 E=mc{\\super 2} H{\\sub 2}O x\\super y\\nosupersub z {\\caps caps} {\\scaps small}"
      "{\\caps\\scaps both}\\sub sub\\plain plain{\\v hidden}{\\v\\v more \\v0 shown}\\par "
      "see {\\field{\\*\\fldinst{\\rtlch HYPERLINK \"https://example.org/r\" \\\\l \"sec\" }}"
      "{\\fldrslt{\\ul the part}}} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt inside}}, "
      "page {\\field{\\*\\fldinst PAGEREF _Ref1 \\\\h}{\\fldrslt 4}}{\\field{\\*\\fldinst HYPERLINK "
      "\"mailto:ed@example.org\"}{\\fldrslt mail\\page}}}");
  EXPECT_EQ(paragraphs(t.story), (std::vector<std::string>{"E=mc2 H2O xyz caps smallbothsubplainhiddenmore shown",
                                                          "see the part and inside, page 4mail\xEE\x80\x84", ""}));
  auto run_of = [&](std::string_view text) {
    auto attrs = attrs_of_run_holding(t.story, text);
    EXPECT_TRUE(attrs) << "no run holds " << text;
    return attrs.value_or(doc::CharAttrs{});
  };
  EXPECT_EQ(run_of("2").position, doc::Position::kSuperscript);
  EXPECT_EQ(run_of("y").position, doc::Position::kSuperscript);
  EXPECT_EQ(run_of("z ").position, std::nullopt);
  EXPECT_EQ(run_of("caps").capitalization, doc::Capitalization::kAllCaps);
  EXPECT_EQ(run_of("small").capitalization, doc::Capitalization::kSmallCaps);
  EXPECT_EQ(run_of("both").capitalization, doc::Capitalization::kAllCaps);
  EXPECT_EQ(run_of("sub").position, doc::Position::kSubscript);
  EXPECT_EQ(run_of("plain").position, std::nullopt);
  EXPECT_EQ(run_of("plain").capitalization, std::nullopt);
  EXPECT_EQ(run_of("plain").conditions, std::nullopt);
  EXPECT_EQ(run_of("hiddenmore ").conditions, doc::TextList{"Hidden"});
  EXPECT_EQ(run_of("shown").conditions, std::nullopt);
  ASSERT_EQ(t.conditions.size(), 1u);
  EXPECT_EQ(t.conditions[0].name, "Hidden");
  EXPECT_FALSE(t.conditions[0].visible);
  EXPECT_EQ(run_of("the part").underline, true);
  const auto& text = t.story.text;
  auto linked = [&](const ImportedLink& l) { return text.substr(l.start, l.end - l.start); };
  ASSERT_EQ(t.links.size(), 2u);
  EXPECT_EQ(linked(t.links[0]), "the part");
  EXPECT_EQ(t.links[0].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/r#sec"}}));
  // The page break's paragraph end came after the link's text.
  EXPECT_EQ(linked(t.links[1]), "mail\xEE\x80\x84");
  EXPECT_EQ(t.links[1].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Email{"ed@example.org"}}));
  EXPECT_EQ(t.warnings,
            (std::vector<std::string>{
                "Hidden text in the RTF file came in under the condition \"Hidden\", which hides it (2 passages in "
                "the file).",
                "Cross-references in the RTF file (REF, PAGEREF and NOTEREF fields) came in as the text the file "
                "last showed (1 in the file)."}));
  // Data kept beside the instruction is not its target: a link inside the
  // file stays text.
  auto inside = read_rtf("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"{\\*\\datafield 00d0c9ea}}"
                         "{\\fldrslt inside}}}");
  EXPECT_EQ(inside.story.text, "inside");
  EXPECT_TRUE(inside.links.empty());
}

TEST(Rtf, PicturesAndFootnotesWarnOnceWithTheirCount) {
  auto t = read_rtf("{\\rtf1 a{\\pict 0102}b{\\*\\shppict{\\pict 03}}c}");
  EXPECT_EQ(t.story.text, "abc");
  EXPECT_EQ(t.warnings, std::vector<std::string>{"Pictures in the RTF file were not imported (2 in the file)."});
  // The picture written again for readers without shapes is one picture.
  auto twice = read_rtf("{\\rtf1 a{\\*\\shppict{\\pict 03}}{\\nonshppict{\\pict 04}}b}");
  EXPECT_EQ(twice.story.text, "ab");
  EXPECT_EQ(twice.warnings, std::vector<std::string>{"Pictures in the RTF file were not imported (1 in the file)."});
  // As a word processor writes them: the mark, then the note's group.
  auto notes = read_rtf(
      "{\\rtf1 one{\\super \\chftn{\\*\\footnote \\chftn\\pard note one}} two{\\*\\footnote b}{\\pict 01}}");
  EXPECT_EQ(notes.story.text, "one two");
  EXPECT_EQ(notes.warnings, (std::vector<std::string>{"Footnotes in the RTF file were not imported (2 in the file).",
                                                      "Pictures in the RTF file were not imported (1 in the file)."}));
}

// A list label's private-use bullet (a symbol font's) becomes a bullet; the
// same character in the text stays as written.
TEST(Rtf, ListLabelBulletsFromSymbolFonts) {
  auto t = read_rtf("{\\rtf1 {\\listtext\\pard\\plain \\u61589\\'3f\\tab}item\\par "
                    "{\\pntext \\u61623\\'3f\\tab}next \\u61589\\'3f\\par}");
  EXPECT_EQ(t.story.text, "\u2022\titem\n\u2022\tnext \uF095");
}

TEST(Rtf, BinaryDataIsSkipped) {
  // The bytes after \binN are data: a brace or a backslash among them is
  // neither a group nor a control.
  auto t = read_rtf("{\\rtf1 {\\pict\\bin1 }hidden}shown\\bin2 xyz}");
  EXPECT_EQ(t.story.text, "shownz");
  auto u = read_rtf("{\\rtf1 {\\pict\\bin3 }}}}ok\\bin99999999999 }");
  EXPECT_EQ(u.story.text, "ok");
}

TEST(Rtf, CodePages) {
  struct Case {
    std::string source, text;
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "\u0410\u0431"},
      {"{\\rtf1\\ansi\\ansicpg1253 \\'e1}", "\u03B1"},
      {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", "\u3042"},
      {"{\\rtf1\\ansi\\ansicpg99999 \\'80}", "\u20AC"},
      {"{\\rtf1\\ansi\\ansicpg1252 \\'81}", "\u0081"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(read_rtf(c.source).story.text, c.text);
  }
}

TEST(Rtf, TableCellsAndRows) {
  auto t = read_rtf(
      "{\\rtf1 \\trowd\\cellx100\\cellx200 \\intbl a\\cell b\\cell\\row"
      "\\trowd \\intbl {c\\cell}{d\\cell}\\row after}");
  EXPECT_EQ(paragraphs(t.story), (std::vector<std::string>{"a\tb", "c\td", "after"}));
}

// Nested tables: their cells are separated as the outer cells are, each of
// their rows ends a line of the outer cell, and the text written for
// readers without nested tables is dropped.
TEST(Rtf, NestedTableCellsAndRows) {
  const std::string nested_row = "{\\*\\nesttableprops\\trowd\\cellx50\\cellx100\\nestrow}";
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"one nested row",
       "{\\rtf1 \\trowd\\cellx200\\cellx400 \\intbl Outer\\cell \\intbl\\itap2 Deep A\\nestcell Deep B\\nestcell" +
           nested_row + "{\\nonesttables\\par Deep A Deep B}\\intbl\\itap1 \\cell\\row after}",
       {"Outer\tDeep A\tDeep B", "after"}},
      {"two nested rows, text after them in the cell",
       "{\\rtf1 \\trowd\\cellx200 \\intbl A\\nestcell B\\nestcell" + nested_row + "C\\nestcell D\\nestcell" +
           nested_row + "{\\*\\nonesttables A B C D}tail\\cell\\row}",
       {"A\tB\u2028C\tD\u2028tail"}},
      {"a nested row in a skipped group is not read",
       "{\\rtf1 x{\\header A\\nestcell B\\nestcell" + nested_row + "}y}", {"xy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paragraphs(read_rtf(c.source).story), c.paragraphs);
  }
}

// The fallback characters still to skip after a \u end with its group:
// the letter after the group is kept.
TEST(Rtf, UnicodeFallbackEndsWithItsGroup) {
  const struct {
    std::string source, text;
  } cases[] = {
      {"{\\rtf1\\ansi {\\u8226 \\tab}First\\par}", "\u2022\tFirst"},
      {"{\\rtf1 {\\uc2 \\u8226}AB}", "\u2022AB"},
      {"{\\rtf1 {\\u8226}?x}", "\u2022?x"},
      {"{\\rtf1 \\u8226?x}", "\u2022x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(read_rtf(c.source).story.text, c.text);
  }
}

// What the story keeps differently from the file is said, counted: tables
// as tab-parted text, lists as plain paragraphs, paragraph styles dropped,
// tracked changes accepted (the deleted text left out).
TEST(Rtf, FlattenedPartsAndAcceptedChangesAreSaid) {
  const std::string nested_row = "{\\*\\nesttableprops\\trowd\\cellx50\\nestrow}";
  const struct {
    const char* name;
    std::string source;
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a nested table", "{\\rtf1 \\trowd\\cellx200 \\intbl A\\nestcell" + nested_row + "tail\\cell\\row}",
       "A\u2028tail",
       {"Tables in the RTF file were placed as text, their cells parted by tabs (2 rows in the file)."}},
      {"list items, by label or by list",
       "{\\rtf1 {\\listtext 1.\\tab}one\\par \\ls1 two\\par\\pard plain\\par\\ls0 not}",
       "1.\tone\ntwo\nplain\nnot",
       {"Lists in the RTF file were placed as plain paragraphs, their numbers and bullets as text (2 items in the "
        "file)."}},
      {"styled paragraphs; Normal and the style sheet are not counted",
       "{\\rtf1{\\stylesheet{\\s1 heading 1;}}\\pard\\s1 Title\\par\\pard\\s0 Body\\par\\s2 Quote}",
       "Title\nBody\nQuote",
       {"Paragraph styles in the RTF file were not imported (2 paragraphs in the file)."}},
      {"tracked changes",
       "{\\rtf1 keep {\\deleted gone\\tab}{\\revised new} and \\deleted x\\deleted0 y}",
       "keep new and y",
       {"Tracked changes in the RTF file were accepted (3 in the file)."}},
      {"plain text says nothing", "{\\rtf1 a\\par b}", "a\nb", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportedText t = read_rtf(c.source);
    EXPECT_EQ(t.story.text, c.text);
    EXPECT_EQ(t.warnings, c.warnings);
  }
}

TEST(Rtf, DeepGroupsAreCountedNotCopied) {
  std::string deep = "{\\rtf1 a";
  for (int i = 0; i < 5000; ++i) deep += "{";
  deep += "{\\*\\hidden gone}in";
  for (int i = 0; i < 5000; ++i) deep += "}";
  deep += "{\\b out}";
  deep += "}";
  auto t = read_rtf(deep);
  EXPECT_EQ(t.story.text, "ainout");
  EXPECT_EQ(t.story.chars.back().format->over.font_style, "Bold");
  // Unbalanced braces are tolerated.
  EXPECT_EQ(read_rtf("{\\rtf1 a}}}b").story.text, "ab");
}

}  // namespace
}  // namespace qw::textimport::test
