// Cross-reference formats and index generation.
#include <gtest/gtest.h>

#include "qw/doc/index_gen.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/xref.hpp"

namespace qw::doc {

// gtest finds this by argument-dependent lookup, so it must sit in the namespace of IndexParagraph
// and not in the unnamed one below. Failed comparisons then show style and text in readable form.
void PrintTo(const IndexParagraph& p, std::ostream* os) { *os << p.style << ": " << p.text; }

namespace {

// Definitions are written with straight quotes and rendered with these curly ones, so expected
// strings are put together from the pair.
const char* kOpen = "\u201C";
const char* kClose = "\u201D";

TEST(XrefFormats, BuiltInFormatsRenderTheirTarget) {
  const auto formats = default_xref_formats();
  ASSERT_EQ(formats.size(), 11u);
  EXPECT_EQ(formats[0].name, "Full Paragraph & Page Number");
  // The stored definition keeps its straight quotes; they change only when the format is rendered.
  EXPECT_EQ(formats[0].definition, "\"<fullPara />\" on page <pageNum />");

  XrefSourceValues v;
  v.paragraph_text = "Introduction";
  v.page_number = "12";
  EXPECT_EQ(render_xref_format(formats[0].definition, v),
            std::string(kOpen) + "Introduction" + kClose + " on page 12");
  // The paragraph number was empty above, and the text came out alone. Once set, it goes before
  // the text with one space: "3. Introduction".
  v.paragraph_number = "3.";
  EXPECT_EQ(render_xref_format("<fullPara/>", v), "3. Introduction");
  v.anchor_name = "intro";
  // The format at index 7 shows the anchor name in quotes, so the order of the built-in list
  // matters to this test.
  EXPECT_EQ(render_xref_format(formats[7].definition, v), std::string(kOpen) + "intro" + kClose);
}

TEST(XrefFormats, Blocks) {
  XrefSourceValues v;
  v.paragraph_text = "Chapter 2: Methods";
  v.page_number = "7";
  v.chapter_number = "4";
  v.file_name = "Book";
  struct Case {
    const char* definition;
    std::string text;
  };
  // partialPara cuts at the delimiter, and falls back to the whole paragraph when the delimiter is
  // absent from the text or from the tag. Loose spacing and a missing slash are accepted, but tag
  // names are case-sensitive, and unknown or closing tags are copied as they stand. A quote opens
  // at the start or after a bracket and closes after text; an empty pair gives one of each.
  const Case cases[] = {
      {"<partialPara delim=\":\" includeDelim=\"false\" />", "Chapter 2"},
      {"<partialPara delim=\":\" includeDelim=\"true\" />", "Chapter 2:"},
      {"<partialPara delim=\";\" />", "Chapter 2: Methods"},
      {"<partialPara />", "Chapter 2: Methods"},
      {"<pageNum>", "7"},
      {"< pageNum / >", "7"},
      {"<PageNum />", "<PageNum />"},
      {"</pageNum>", "</pageNum>"},
      {"a <unknown /> b", "a <unknown /> b"},
      {"<chapNum /> of <fileName />", "4 of Book"},
      {"\"x\" <paraText", "\"x\" <paraText"},  // unterminated: quotes stay straight
      {"(\"a\")", std::string("(") + kOpen + "a" + kClose + ")"},
      {"\"\"", std::string(kOpen) + kClose},
      {"<>", "<>"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_xref_format(c.definition, v), c.text) << c.definition;
  EXPECT_EQ(xref_attr("partialPara delim=\":\"", "delim"), ":");
  // The value's closing quote is missing, so there is no value, rather than the rest of the
  // string.
  EXPECT_EQ(xref_attr("partialPara delim=\":", "delim"), std::nullopt);
}

TEST(XrefFormats, CleanReferenceText) {
  EXPECT_EQ(clean_reference_text("\tA\uE00AB\tC"), "AB C");
  EXPECT_EQ(clean_reference_text(" a\u2028b "), "a b");
}

TEST(XrefFormats, ParagraphNumberCount) {
  Styles styles = default_styles();
  ParaFormat numbered;
  numbered.para.list_type = ListType::kNumbers;
  ParaFormat plain;
  Story story;
  story.text = "x\nA\n\nB";
  story.paras = {plain, numbered, numbered, numbered};
  // Offsets of the four paragraphs in "x\nA\n\nB", newlines left out. The third is empty, so its
  // range is {4, 4}.
  const std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, 1}, {2, 3}, {4, 4}, {5, 6}};
  std::uint32_t count = 0;
  // Walks backwards from the last paragraph, passing the running count in and taking it back from
  // the step. B and A are counted, the empty paragraph is not although it is formatted as
  // numbered, and the plain one adds nothing: 2. Testing i before the decrement lets the body see
  // 3 down to 0.
  for (std::size_t i = 4; i-- > 0;) {
    const NumberStep step = count_numbered_paragraph(styles, story, ranges, count, i);
    count = step.count;
    if (step.stop) break;
  }
  EXPECT_EQ(count, 2u);
}

// Turns a page into its printed label; generate_index receives it as a callback.
std::string label(std::size_t page) { return std::to_string(page); }

// A nullopt for pages makes a marker without a page, as used for pure cross-references. The
// default range is an ordinary page entry.
IndexMarker marker(std::vector<std::string> topics, std::optional<PageRange> pages,
                   IndexRange range = {}) {
  IndexMarker m;
  m.ref.topics = std::move(topics);
  m.ref.range = std::move(range);
  m.pages = pages;
  return m;
}

TEST(IndexGeneration, PageRangesMergeAsShown) {
  const IndexSpec spec = default_index_spec();
  const auto out = generate_index(
      spec,
      {marker({"Cats"}, PageRange{3, 3}), marker({"Cats"}, PageRange{4, 4}),
       marker({"Cats"}, PageRange{7, 7}), marker({"Cats"}, PageRange{3, 5}),
       marker({"Cats"}, PageRange{7, 7})},
      label);
  // 3, 4 and 3 to 5 touch or overlap and join as 3 to 5. The two 7s collapse into one, and 7 stays
  // apart because page 6 is missing.
  const std::vector<IndexParagraph> expected = {
      {"Index Title", "Index"},
      {"Index Section Head", "C"},
      {"Index Level 1", "Cats  3\u20135, 7"},
  };
  EXPECT_EQ(out, expected);
}

TEST(IndexGeneration, SortingAndGroups) {
  IndexSpec spec = default_index_spec();
  // An empty title leaves out the title paragraph, so the output starts with a section heading.
  spec.title = "";
  IndexMarker zebra = marker({"Aardvark"}, PageRange{1, 1});
  // The sort text replaces the topic for both order and heading but is not printed: "Aardvark"
  // appears under Z.
  zebra.ref.sort = {"zebra"};
  const auto out = generate_index(
      spec,
      {marker({"apple"}, PageRange{1, 1}), marker({"Apple"}, PageRange{2, 2}),
       marker({"Banana"}, PageRange{3, 3}), marker({"#hashtag"}, PageRange{4, 4}),
       marker({"123"}, PageRange{5, 5}), marker({"!!!"}, PageRange{6, 6}),
       marker({"\u00C9t\u00E9"}, PageRange{7, 7}), zebra, marker({"  ", ""}, PageRange{8, 8})},
      label);
  // "!!!" and "123" go under Symbols, but "#hashtag" sorts by its first letter and lands under H.
  // Apple comes before apple although the markers arrive the other way round. The accented capital
  // gets its own section after Z, and the marker with only blank topics leaves no entry, so page 8
  // does not appear.
  const std::vector<IndexParagraph> expected = {
      {"Index Section Head", "Symbols"},   {"Index Level 1", "!!!  6"},
      {"Index Level 1", "123  5"},         {"Index Section Head", "A"},
      {"Index Level 1", "Apple  2"},       {"Index Level 1", "apple  1"},
      {"Index Section Head", "B"},         {"Index Level 1", "Banana  3"},
      {"Index Section Head", "H"},         {"Index Level 1", "#hashtag  4"},
      {"Index Section Head", "Z"},         {"Index Level 1", "Aardvark  1"},
      {"Index Section Head", "\u00C9"},    {"Index Level 1", "\u00C9t\u00E9  7"},
  };
  EXPECT_EQ(out, expected);
}

TEST(IndexGeneration, LevelsCrossReferencesAndRunIn) {
  IndexSpec spec = default_index_spec();
  spec.title = "";
  spec.section_headings = false;
  const auto levels = generate_index(
      spec, {marker({"a", " ", "b", "c", "d", "e", "f"}, PageRange{1, 1})}, label);
  // The blank topic is skipped and the rest is cut to four levels: a, b, c, d. The page goes to
  // the deepest level kept, d, and the levels above print without a page.
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[3], (IndexParagraph{"Index Level 4", "d  1"}));
  EXPECT_EQ(levels[0], (IndexParagraph{"Index Level 1", "a"}));

  IndexRange see{IndexRange::Kind::kSee, 0, "Felines"};
  IndexRange also{IndexRange::Kind::kSeeAlso, 0, "Pets"};
  const auto refs = generate_index(
      spec,
      {marker({"Cats"}, std::nullopt, see), marker({"Dogs"}, PageRange{2, 2}, see),
       marker({"Dogs"}, PageRange{2, 2}),
       marker({"Mice"}, std::nullopt, also), marker({"Rats"}, PageRange{9, 9}, also),
       marker({"Owls"}, PageRange{4, 4}, IndexRange{IndexRange::Kind::kSuppressPageRange})},
      label);
  // After page numbers a reference is joined with a full stop. Without pages, "See" follows two
  // spaces while "See also" still takes the full stop. A see-also marker does add its page, as
  // Rats shows with 9, and the suppressing range leaves Owls with no page despite its marker's 4.
  const std::vector<IndexParagraph> expected = {
      {"Index Level 1", "Cats  See Felines"},
      {"Index Level 1", "Dogs  2. See Felines"},  // the see marker adds no page
      {"Index Level 1", "Mice. See also Pets"},
      {"Index Level 1", "Owls"},
      {"Index Level 1", "Rats  9. See also Pets"},
  };
  EXPECT_EQ(refs, expected);

  spec.run_in = true;
  const auto run_in = generate_index(
      spec,
      {marker({"A"}, PageRange{1, 1}), marker({"A", "B"}, PageRange{2, 2}),
       marker({"A", "B", "C"}, PageRange{3, 3}), marker({"A", "D"}, PageRange{4, 4})},
      label);
  ASSERT_EQ(run_in.size(), 1u);
  // One paragraph holds the whole entry. The first subentry follows a colon and the later ones a
  // semicolon whatever their depth, so C, a child of B, reads like D, a child of A.
  EXPECT_EQ(run_in[0].text, "A  1: B  2; C  3; D  4");
}

TEST(IndexGeneration, SortKeys) {
  // Leading spaces and symbols are removed and the rest is lowercased. A topic made only of
  // symbols is kept whole, as it would otherwise have an empty key.
  EXPECT_EQ(index_sort_key("  #Hash"), "hash");
  EXPECT_EQ(index_sort_key("!!!"), "!!!");
  EXPECT_EQ(index_sort_key(" !A"), "a");
  // An accented letter counts as alphanumeric, so stripping stops in front of it and does not cut
  // into its UTF-8 bytes. Unlike the sort key, this keeps the case.
  EXPECT_EQ(strip_leading_non_alphanumeric("--\u00C9t\u00E9"), "\u00C9t\u00E9");
}

}  // namespace
}  // namespace qw::doc
