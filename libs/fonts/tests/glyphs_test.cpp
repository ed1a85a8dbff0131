/*
 * Checks the glyph queries and export traits of faces against two sources: the built-in families,
 * and small fonts assembled in memory with just the tables a case needs. Assembled fonts pin exact
 * numbers and missing-table fallbacks, while the built-in ones show that the same functions cope
 * with real outlines and tables. Databases are built over temporary directories, so installed
 * files take part only where a test writes one first. The outline cache belongs to a database,
 * which is why tests that count its entries build their own instead of sharing one.
 */
#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/export_traits.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {
namespace {

using testing::TempDir;
using testing::TestFont;

// Finds a face in a database shared by all callers and built on the first call over an empty
// directory. The directory is declared first, so at exit it outlives the database built on it.
FontFaceRef builtin(const char* family, const char* style) {
  static TempDir dir;
  static auto db = build_font_database({dir.path().string()});
  return find_font_face(FontResolver{db.get(), nullptr}, family, style);
}

TEST(Glyphs, CharacterMapLookups) {
  auto ss = builtin("Source Sans 3", "Regular");
  auto a = lookup_glyph_for_char(*ss, U'A');
  EXPECT_NE(a, 0u);
  EXPECT_TRUE(face_has_char(*ss, U'A'));
  EXPECT_EQ(lookup_glyph_for_char(*ss, 0x4E2D), 0u);
  EXPECT_FALSE(face_has_char(*ss, 0x4E2D));
  EXPECT_GT(get_glyph_advance(*ss, a), 0);

  TestFont f;
  // Two characters share glyph 3, and both must come back from the collected mappings. The entry
  // for 0x43 points at glyph 0, so it counts as absent and is left out.
  f.cmap = {{0x41, 3}, {0x42, 3}, {0x43, 0}, {0x1F600, 5}};
  f.advances = {600, 700};
  auto face = testing::face_from(f.build());
  EXPECT_TRUE(face_has_char(*face, 0x1F600));  // above the bitmap: the character map answers
  EXPECT_FALSE(face_has_char(*face, 0x43));     // mapped to glyph 0
  EXPECT_EQ(collect_cmap_mappings(*face),
            (std::vector<CharMapping>{{0x41, 3}, {0x42, 3}, {0x1F600, 5}}));
  EXPECT_EQ(get_glyph_advance(*face, 1), 700);
  EXPECT_EQ(get_glyph_advance(*face, 5), 700);   // past the metrics: the last advance repeats
  EXPECT_EQ(get_glyph_advance(*face, 50), 500);  // past the glyph count
  TestFont no_metrics;
  auto bare = testing::face_from(no_metrics.build());
  // With no advances given, the width falls back to 500, the same value as for a glyph past the
  // count.
  EXPECT_EQ(get_glyph_advance(*bare, 1), 500);
  EXPECT_FALSE(face_has_char(*bare, U'A'));
  EXPECT_EQ(lookup_glyph_for_char(*bare, U'A'), 0u);
  EXPECT_TRUE(collect_cmap_mappings(*bare).empty());
}

TEST(Glyphs, MarkGlyphsFromGdef) {
  auto ss = builtin("Source Sans 3", "Regular");
  EXPECT_TRUE(is_mark_glyph(*ss, lookup_glyph_for_char(*ss, 0x0301)));
  EXPECT_FALSE(is_mark_glyph(*ss, lookup_glyph_for_char(*ss, U'A')));

  // Class definition format 1: glyphs 4.. classes {1, 3}; format 2: range 7-9 is class 3.
  testing::Bytes gdef1 = {0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 2, 0, 1, 0, 3};
  testing::Bytes gdef2 = {0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 7, 0, 9, 0, 3};
  TestFont f;
  f.extra = {{make_tag('G', 'D', 'E', 'F'), gdef1}};
  auto one = testing::face_from(f.build());
  // Glyph 4 takes the first class, 1, and glyph 5 the second, 3, which is the mark class. Glyph 6
  // lies just past the two entries and has no class.
  EXPECT_TRUE(is_mark_glyph(*one, 5));
  EXPECT_FALSE(is_mark_glyph(*one, 4));
  EXPECT_FALSE(is_mark_glyph(*one, 6));
  // Assigning replaces the earlier table, so the second font carries one GDEF only.
  f.extra = {{make_tag('G', 'D', 'E', 'F'), gdef2}};
  auto two = testing::face_from(f.build());
  EXPECT_TRUE(is_mark_glyph(*two, 8));
  // 6 and 10 are the direct neighbours of the range, so a bound that is off by one fails here.
  EXPECT_FALSE(is_mark_glyph(*two, 6));
  EXPECT_FALSE(is_mark_glyph(*two, 10));
}

TEST(Glyphs, EmbeddingRights) {
  struct Case {
    std::uint16_t fs_type;
    std::size_t length;
    bool restricted;
    bool bitmap_only;
  };
  // Bit 0x0002 restricts only while no milder right is set: 0x000A also holds 0x0008 and is not
  // restricted. Bit 0x0200 is independent, so 0x0202 gives both answers. At 77 bytes the table is
  // one short of the smallest OS/2 layout, and its 0x0002 is ignored.
  const Case cases[] = {{0x0002, 96, true, false}, {0x0000, 96, false, false}, {0x0004, 96, false, false},
                        {0x0008, 96, false, false}, {0x000A, 96, false, false}, {0x0200, 96, false, true},
                        {0x0202, 96, true, true},   {0x0002, 77, false, false}};
  for (const auto& c : cases) {
    TestFont f;
    f.os2->fs_type = c.fs_type;
    f.os2->length = c.length;
    auto face = testing::face_from(f.build());
    EXPECT_EQ(read_font_embedding_rights(*face), c.restricted) << c.fs_type << "/" << c.length;
    EXPECT_EQ(font_allows_bitmap_embedding_only(*face), c.bitmap_only) << c.fs_type << "/" << c.length;
  }
  TestFont none;
  none.os2.reset();
  EXPECT_FALSE(read_font_embedding_rights(*testing::face_from(none.build())));
}

TEST(Glyphs, MissingGlyphBox) {
  auto ss = builtin("Source Sans 3", "Regular");
  // This face draws its own glyph 0, so no substitute box is made.
  EXPECT_EQ(build_missing_glyph_box(*ss), std::nullopt);

  TestFont f;
  f.advances = {600};
  auto face = testing::face_from(f.build());
  auto box = build_missing_glyph_box(*face);
  ASSERT_TRUE(box);
  // Ten elements make two closed contours of five, the outer starting at 0 and the inner at 5.
  // With an advance of 600 the outer runs from x 60 to 540, and the inner starts 50 further in, at
  // 110. Heights are negative because y grows downwards.
  ASSERT_EQ(box->size(), 10u);
  const double h = face->cap_height > 0 ? face->cap_height : 700;
  EXPECT_EQ(box->at(0), (PathElement{PathVerb::move_to, {{{60, -h}}}}));
  EXPECT_EQ(box->at(2), (PathElement{PathVerb::line_to, {{{540, 0}}}}));
  EXPECT_EQ(box->at(5), (PathElement{PathVerb::move_to, {{{110, -h + 50}}}}));
  EXPECT_EQ(box->at(9).verb, PathVerb::close);

  TempDir dir;
  auto db = build_font_database({dir.path().string()});
  // The cache hands out the box in place of the empty glyph 0.
  EXPECT_EQ(*get_cached_glyph_outline(*db, *face, 0), *box);
  EXPECT_TRUE(get_cached_glyph_outline(*db, *face, 1)->empty());  // other empty glyphs stay empty
  auto zero = get_cached_glyph_outline(*db, *ss, 0);
  EXPECT_EQ(*zero, glyph_outline_path(*ss, 0));
  EXPECT_FALSE(zero->empty());
}

TEST(Glyphs, OutlineCacheIsEmptiedWholeAtItsLimit) {
  TempDir dir;
  auto db = build_font_database({dir.path().string()});
  auto face = testing::face_from(TestFont{}.build());
  auto ss = builtin("Source Sans 3", "Regular");
  auto first = get_cached_glyph_outline(*db, *ss, lookup_glyph_for_char(*ss, U'A'));
  EXPECT_FALSE(first->empty());
  EXPECT_EQ(get_cached_glyph_outline(*db, *ss, lookup_glyph_for_char(*ss, U'A')), first);  // shared
  // The loop ends by cache size, so it relies on empty outlines being stored too. The entry for
  // 'A' already counts as one.
  for (std::uint32_t g = 1; db->outlines.size() < kOutlineCacheLimit; ++g) (void)get_cached_glyph_outline(*db, *face, g);
  EXPECT_EQ(db->outlines.size(), kOutlineCacheLimit);
  (void)get_cached_glyph_outline(*db, *face, 60000);
  // A new glyph arriving at a full cache clears it first and is then stored, leaving one entry.
  EXPECT_EQ(db->outlines.size(), 1u);
  EXPECT_FALSE(first->empty());  // held outlines stay valid
}

TEST(ExportTraits, GenericFamilyRules) {
  using G = GenericFontClass;
  using Panose = std::array<std::uint8_t, 10>;
  struct Case {
    Panose panose;
    std::uint8_t ibm;
    bool fixed;
    const char* family;
    G want;
  };
  // Rows run from the strongest evidence to the weakest. A fixed pitch or a fourth panose byte of
  // 9 wins over serif data, and panose {2, 11} wins over both ibm class 1 and the name "Some
  // Serif". {2, 1} settles nothing, so ibm class 8 decides. Names count last, where "Sans Serif
  // Display" must match sans before serif. Panose bytes not listed are zero.
  const Case cases[] = {
      {{2, 2, 0, 3}, 1, true, "Times", G::monospace},
      {{2, 2, 0, 9}, 0, false, "Times", G::monospace},
      {{}, 0, false, "Source Code Pro", G::monospace},
      {{}, 0, false, "Courier New", G::monospace},
      {{2, 11, 0, 3}, 1, false, "Some Serif", G::sans_serif},
      {{2, 6}, 0, false, "X", G::slab_serif},
      {{2, 4}, 0, false, "X", G::serif},
      {{2, 1}, 8, false, "X", G::sans_serif},
      {{3}, 0, false, "X", G::script},
      {{4}, 0, false, "X", G::decorative},
      {{5}, 0, false, "X", G::symbol},
      {{}, 5, false, "X", G::slab_serif},
      {{}, 10, false, "X", G::script},
      {{}, 12, false, "X", G::symbol},
      {{}, 0, false, "Sans Serif Display", G::sans_serif},
      {{}, 0, false, "Roboto Slab", G::slab_serif},
      {{}, 0, false, "Brush Up", G::script},
      {{}, 0, false, "Noto Serif", G::serif},
      {{}, 0, false, "Plain", G::unclassified},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_generic_family(c.panose, c.ibm, c.fixed, c.family), c.want) << c.family;
}

TEST(ExportTraits, BuiltinFaces) {
  struct Case {
    const char* family;
    const char* style;
    OutlineKind kind;
    GenericFontClass generic;
  };
  const Case cases[] = {
      {"Source Sans 3", "Regular", OutlineKind::truetype, GenericFontClass::sans_serif},
      {"Source Serif 4", "Regular", OutlineKind::truetype, GenericFontClass::serif},
      {"Inter", "Regular", OutlineKind::cff, GenericFontClass::sans_serif},
      {"JetBrains Mono", "Regular", OutlineKind::truetype, GenericFontClass::monospace},
  };
  for (const auto& c : cases) {
    auto face = builtin(c.family, c.style);
    const auto& t = export_traits(*face);
    EXPECT_EQ(t.outline_kind, c.kind) << c.family;
    EXPECT_EQ(t.generic_class, c.generic) << c.family;
    // Equal addresses show that a repeated call returns the stored traits, not a fresh copy.
    EXPECT_EQ(&export_traits(*face), &t);
    EXPECT_EQ(font_file_time(*face), std::nullopt);
  }
  // The stem test on the real serif and sans faces.
  EXPECT_EQ(has_foot_serifs(*builtin("Source Serif 4", "Regular")), FootSerifs::serif);
  EXPECT_EQ(has_foot_serifs(*builtin("Source Sans 3", "Regular")), FootSerifs::no_serif);
  // A font without outlines has no stems to measure, so neither answer is given.
  EXPECT_EQ(has_foot_serifs(*testing::face_from(TestFont{}.build())), FootSerifs::undetermined);
}

TEST(ExportTraits, CatalogueFamiliesAreDescribedWithoutLoading) {
  TempDir dir;
  auto vf = testing::read_file(std::filesystem::path(QW_TEST_DATA_DIR) / "SourceSerif4Variable-Subset.ttf");
  // The file must be in place before the database is built, since that is when the directory is
  // catalogued.
  testing::write_file(dir.path() / "vf.ttf", vf);
  auto db = build_font_database({dir.path().string()});
  FontResolver r{db.get(), nullptr};
  auto family = enumerate_font_faces(vf).front().family;
  // Taken after the build and before the description, so a face loaded by describing would change
  // the count.
  auto loaded_before = db->loaded_faces()->size();
  auto info = describe_font_for_export(r, family);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->traits.outline_kind, OutlineKind::variable);
  EXPECT_EQ(info->traits.generic_class, GenericFontClass::serif);
  EXPECT_TRUE(info->file_time.has_value());
  EXPECT_EQ(db->loaded_faces()->size(), loaded_before);
  EXPECT_EQ(describe_font_for_export(r, "No Such Family"), std::nullopt);
  auto builtin_info = describe_font_for_export(r, "Inter");
  ASSERT_TRUE(builtin_info);
  EXPECT_EQ(builtin_info->file_time, std::nullopt);
}

}  // namespace
}  // namespace qw::fonts
