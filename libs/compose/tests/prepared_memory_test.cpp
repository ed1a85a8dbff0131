// A paragraph's prepared characters packed for the next composition and
// unpacked where the paragraph now starts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "prepared_memory.hpp"

namespace qw::compose {
namespace {

// A paragraph of `text_at` bytes into the story: two letters alike but for
// a glyph offset of -0 and +0, a cluster of two glyphs, an inserted hyphen
// record and a right-to-left pair in reversed bidi order.
PreparedParagraph awkward_paragraph(std::uint64_t text_at) {
  PreparedParagraph p;
  auto add = [&](std::uint64_t offset, std::uint64_t length, char32_t c, std::uint64_t bidi_start,
                 std::uint64_t bidi_end) {
    ShapedGlyph s;
    s.cluster_start = text_at + offset;
    s.cluster_len = length;
    s.source_char = s.display_char = c;
    s.glyph_id = static_cast<std::uint32_t>(c);
    s.advance = 5.5;
    s.bidi_start = bidi_start;
    s.bidi_end = bidi_end;
    p.chars.push_back(s);
    p.points.push_back(0);
  };
  add(0, 1, U'a', 0, 1);
  add(1, 1, U'a', 1, 2);
  add(2, 2, U'\u00e9', 2, 3);  // the cluster's first glyph
  add(2, 0, U'\u00e9', 2, 3);  // and its second
  add(4, 0, U'-', 3, 3);       // an inserted record
  add(6, 2, U'\u05d1', 5, 6);  // right to left: the later character first
  add(4, 2, U'\u05d0', 4, 5);
  add(8, 1, U'a', 6, 7);
  p.chars[0].x_offset = -0.0;
  p.chars[1].x_offset = 0.0;
  p.chars[5].rtl = p.chars[6].rtl = true;
  p.chars[5].bidi_level = p.chars[6].bidi_level = 1;
  p.points[1] = 1;
  p.end_leading = 12;
  p.first_style = 0;
  p.last_style = 1;
  return p;
}

bool same_chars(const std::vector<ShapedGlyph>& a, const std::vector<ShapedGlyph>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]) || std::bit_cast<std::uint64_t>(a[i].x_offset) != std::bit_cast<std::uint64_t>(b[i].x_offset))
      return false;
  return true;
}

// Packed at one start and unpacked at another, every record is the one the
// paragraph prepared there has: positions, clusters, inserted records and
// bidi ranges in any order, the sign of a zero.
TEST(PreparedMemory, UnpackedAtAnotherStartEqualsThePreparedParagraphThere) {
  const std::vector<GlyphStyle> styles(2);
  const PreparedParagraph was = awkward_paragraph(1000);
  const ListCounts counts{};
  const PackedParagraphRef packed = pack_paragraph(was, 1000, 9, counts, counts, styles);
  ASSERT_TRUE(packed);
  for (std::uint64_t start : {std::uint64_t{1000}, std::uint64_t{17}, std::uint64_t{250000}}) {
    SCOPED_TRACE(start);
    const PreparedParagraph now = unpack_paragraph(*packed, start, {});
    const PreparedParagraph want = awkward_paragraph(start);
    EXPECT_TRUE(same_chars(now.chars, want.chars));
    EXPECT_EQ(now.points, want.points);
    EXPECT_EQ(now.end_leading, 12);
    EXPECT_EQ(now.last_style, 1u);
  }
}

// A run of letters keeps its metrics once, whatever its letters; runs that
// differ in them (more of them than are compared, met again after others)
// unpack to their own records.
TEST(PreparedMemory, ARunKeepsItsMetricsOnceAndRunsUnpackToTheirOwn) {
  const std::vector<GlyphStyle> styles(1);
  auto paragraph = [](std::size_t runs) {
    PreparedParagraph p;
    for (std::size_t i = 0; i < 26 * 24; ++i) {
      ShapedGlyph s;
      s.cluster_start = i;
      s.cluster_len = 1;
      s.source_char = s.display_char = static_cast<char32_t>(U'a' + i % 26);
      s.glyph_id = static_cast<std::uint32_t>(s.source_char) + 3;
      s.advance = 4 + static_cast<double>(i % 26) / 8;
      s.size = 10 + static_cast<double>(i / 26 % runs);
      s.ascent = s.size * 0.8;
      s.language = i / 26 % runs == 1 ? "de" : "en-GB";
      s.break_after = i % 26 == 25 ? BreakAfter::kAlways : BreakAfter::kByRules;
      s.bidi_start = i;
      s.bidi_end = i + 1;
      p.chars.push_back(s);
      p.points.push_back(static_cast<std::uint8_t>(i % 3 == 0));
    }
    return p;
  };
  for (std::size_t runs : {std::size_t{1}, std::size_t{12}}) {
    SCOPED_TRACE(runs);
    const PreparedParagraph was = paragraph(runs);
    const PackedParagraphRef packed = pack_paragraph(was, 0, was.chars.size(), {}, {}, styles);
    ASSERT_TRUE(packed);
    if (runs == 1) {
      EXPECT_EQ(packed->bases.size(), 1u);
      EXPECT_EQ(packed->kinds.size(), 26u);
    }
    EXPECT_TRUE(same_chars(unpack_paragraph(*packed, 0, {}).chars, was.chars));
  }
}

// The glyph styles the characters name are checked against the table of the
// composition that takes them: a style changed or missing there refuses.
TEST(PreparedMemory, GlyphStylesMustBeThoseOfTheTakingComposition) {
  std::vector<GlyphStyle> styles(2);
  const PreparedParagraph was = awkward_paragraph(0);
  const PackedParagraphRef packed = pack_paragraph(was, 0, 9, {}, {}, styles);
  ASSERT_TRUE(packed);
  EXPECT_TRUE(same_styles(*packed, styles));
  std::vector<GlyphStyle> changed = styles;
  changed[1].underline = true;
  EXPECT_FALSE(same_styles(*packed, changed));
  EXPECT_FALSE(same_styles(*packed, std::vector<GlyphStyle>(1)));
}

}  // namespace
}  // namespace qw::compose
