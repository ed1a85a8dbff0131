// The composition's face table and the packing of a line's glyphs.
#include <gtest/gtest.h>

#include "face_table.hpp"
#include "qw/base/fault.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {
namespace {

// An entry is found in two steps: face_id numbers the face, then entry numbers that id together
// with both scales. Repeating either request must return the same number.
TEST(FaceTable, OneEntryPerFaceAndScale) {
  const FaceRef face = fonts::last_resort_face();
  FaceTable table;
  const std::uint32_t id = table.face_id(face);
  EXPECT_EQ(table.face_id(face), id);
  EXPECT_NE(table.face_id(nullptr), id);  // glyphs without a face have an id of their own
  EXPECT_EQ(table.face(id), face);

  const std::uint32_t a = table.entry(id, 0.01, 0.01);
  const std::uint32_t b = table.entry(id, 0.02, 0.01);
  EXPECT_NE(a, b);
  EXPECT_EQ(table.entry(id, 0.01, 0.01), a);  // found again after another entry
  EXPECT_EQ(table.entry(id, 0.02, 0.01), b);
  // Four requests named two different scale pairs, so there are two entries. Asking for the id of
  // the null face added none.
  ASSERT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(table.entries()[b], (GlyphFace{face, 0.02, 0.01}));
}

TEST(FaceTable, ContinuedTableKeepsItsNumbers) {
  const FaceRef face = fonts::last_resort_face();
  // An earlier table, even one naming an entry twice, keeps every index.
  const std::vector<GlyphFace> earlier{{face, 0.01, 0.01}, {nullptr, 0, 0}, {face, 0.01, 0.01}, {face, 0.03, 0.03}};
  FaceTable table(earlier);
  const std::uint32_t id = table.face_id(face);
  // The table continues from four entries. Scale 0.01 stands at both 0 and 2 and is found at 0,
  // the lower index, while the unknown scale 0.05 is appended as 4.
  EXPECT_EQ(table.entry(id, 0.03, 0.03), 3u);
  EXPECT_EQ(table.entry(id, 0.01, 0.01), 0u);
  EXPECT_EQ(table.entry(id, 0.05, 0.05), 4u);
  const std::vector<GlyphFace> taken = table.take();
  // Stops the test here on a wrong size, because the comparison below reads as many elements of
  // taken as earlier has.
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), taken.begin()));
}

TEST(FaceTable, PackedGlyphsKeepEveryField) {
  const FaceRef face = fonts::last_resort_face();
  FaceTable table;
  SetGlyph a;
  a.face = table.face_id(face);
  // These values are sums of powers of two, exact in float as well as double, so the round trip
  // can be compared without a tolerance.
  a.x = 1.25;
  a.y = -2.5;
  a.advance = 6.125;
  a.scale_x = 0.012;
  a.scale_y = 0.01;
  // Offsets are counted from the line's start, 100 below, so this glyph sits exactly at the
  // largest offset. The length and style are at their limits too.
  a.text_start = 100 + static_cast<std::uint64_t>(kMaxGlyphTextOffset);
  a.text_length = kMaxGlyphTextLength;
  a.glyph_id = 0xFFFF;
  a.style = static_cast<std::uint32_t>(kMaxGlyphStyle);
  a.drawn = false;
  a.sideways = true;
  a.rtl = true;
  SetGlyph b = a;
  // The only glyph with a group. Its different horizontal scale also gives it a face entry of its
  // own.
  b.group = TateChuYoko{3, 12, 10};
  b.scale_x = 0.024;
  SetGlyph c = a;  // as far before the line's start as a glyph can be
  // Unsigned arithmetic, which wraps if the limit is above 100. The start read back has to equal
  // the same wrapped value.
  c.text_start = 100 - static_cast<std::uint64_t>(kMaxGlyphTextOffset);
  c.y = 0;
  const std::vector<SetGlyph> work{a, b, a, c};

  ComposedLine line;
  line.start = 100;
  pack_glyphs(work, table, line);
  ASSERT_EQ(line.glyphs.size(), 4u);
  const std::vector<GlyphFace> faces(table.entries().begin(), table.entries().end());
  const UnpackedGlyphs glyphs = line.glyphs.unpack();
  for (std::size_t i = 0; i < work.size(); ++i) {
    const PlacedGlyph& g = glyphs[i];
    const SetGlyph& s = work[i];
    EXPECT_EQ(g.x, s.x) << i;
    // The vertical position and the group are looked up through the line by index, unlike the
    // fields read straight from the unpacked glyph.
    EXPECT_EQ(glyph_y(line, i), s.y) << i;
    EXPECT_EQ(g.advance, s.advance) << i;
    EXPECT_EQ(glyph_text_start(line, g), s.text_start) << i;
    EXPECT_EQ(g.text_length, s.text_length) << i;
    EXPECT_EQ(g.glyph_id, s.glyph_id) << i;
    EXPECT_EQ(g.style, s.style) << i;
    EXPECT_EQ(glyph_face(faces, g), (GlyphFace{face, s.scale_x, s.scale_y})) << i;
    EXPECT_EQ(g.drawn, s.drawn) << i;
    EXPECT_EQ(g.sideways, s.sideways) << i;
    EXPECT_EQ(g.rtl, s.rtl) << i;
    EXPECT_EQ(glyph_group(line, i) != nullptr, s.group.has_value()) << i;
  }
  EXPECT_EQ(*glyph_group(line, 1), (TateChuYoko{3, 12, 10}));
  // Glyphs 0 and 2 are equal, with another scale between them, and must share one entry.
  EXPECT_EQ(line.glyphs.unpack()[0].face, line.glyphs.unpack()[2].face);
  EXPECT_EQ(glyph_face(faces, PlacedGlyph{.face = 7}), GlyphFace{});  // beyond the table: no face
}

TEST(FaceTable, FieldsPastTheirLimitsAreRefused) {
  // Each case moves one field of a default glyph a single step past its limit. With the line
  // starting at 100, a start of 101 plus the limit is one too far ahead, and 99 minus the limit is
  // one too far back.
  struct Case {
    const char* name;
    void (*spoil)(SetGlyph&);
  } cases[] = {
      {"text offset after the line", [](SetGlyph& g) { g.text_start = 101 + static_cast<std::uint64_t>(kMaxGlyphTextOffset); }},
      {"text offset before the line", [](SetGlyph& g) { g.text_start = 99 - static_cast<std::uint64_t>(kMaxGlyphTextOffset); }},
      {"text length", [](SetGlyph& g) { g.text_length = kMaxGlyphTextLength + 1; }},
      {"glyph id", [](SetGlyph& g) { g.glyph_id = 0x10000; }},
      {"style", [](SetGlyph& g) { g.style = static_cast<std::uint32_t>(kMaxGlyphStyle + 1); }},
  };
  for (const Case& c : cases) {
    FaceTable table;
    SetGlyph g;
    c.spoil(g);
    ComposedLine line;
    line.start = 100;
    // The table and line are new for each case, so a refusal cannot come from what an earlier case
    // left behind.
    EXPECT_THROW(pack_glyphs(std::vector<SetGlyph>{g}, table, line), InternalFault) << c.name;
  }
}

}  // namespace
}  // namespace qw::compose
