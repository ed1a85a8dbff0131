/*
 * Checks what a face derives from its tables, its style name and its variation coordinates, and
 * how those traits then steer the choice between styles. The first tests build single faces and
 * read their weight, slant and metrics, with expected numbers that follow from the table values
 * set just before. The StyleVariants tests gather synthetic faces into a document set and query it
 * through a resolver.
 */
#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::fonts {
namespace {

using testing::TempDir;
using testing::TestFont;

constexpr Tag kWght = make_tag('w', 'g', 'h', 't');
constexpr Tag kItal = make_tag('i', 't', 'a', 'l');
constexpr Tag kSlnt = make_tag('s', 'l', 'n', 't');

TEST(FaceTraits, CoordinatesDecideWeightAndItalic) {
  auto bytes = testing::read_file(std::filesystem::path(QW_TEST_DATA_DIR) / "SourceSerif4Variable-Subset.ttf");
  auto data = FontData::buffer(bytes);
  struct Case {
    const char* style;
    std::vector<AxisValue> coords;
    float weight;
    bool italic;
  };
  // An axis value beats the name: Light at wght 650 weighs 650, and Italic at ital 0.4 is upright.
  // Coordinates without wght, as with opsz, leave the weight to the name. A slnt of -12 makes even
  // Regular italic.
  const std::vector<Case> cases = {
      {"Light", {{kWght, 650}}, 650, false},
      {"Semibold Condensed", {{make_tag('o', 'p', 's', 'z'), 12}}, 600, false},
      {"Italic", {{kItal, 0.4f}}, 400, false},
      {"Regular", {{kItal, 1}}, 400, true},
      {"Regular", {{kSlnt, -12}}, 400, true},
      {"Bold Italic", {}, 400, true},  // no coordinates: the face's own weight, the name's slant
  };
  for (const auto& c : cases) {
    auto face = build_font_face(data, 0, "Fixture", c.style, c.coords, {});
    ASSERT_TRUE(face) << c.style;
    EXPECT_EQ(face->weight, c.weight) << c.style;
    EXPECT_EQ(face->italic, c.italic) << c.style;
  }
  // Index 1 lies past the only font in the file, so no face is built.
  EXPECT_EQ(build_font_face(data, 1, "Fixture", "Regular", {}, {}), nullptr);
}

TEST(FaceMetrics, FallBackWhenTablesSayNothing) {
  TestFont f;
  // Zero is taken as not given. The x-height and cap height are 0 by default, so all three values
  // must be worked out from metrics_ascent. The descender is stored as a positive distance, 200
  // for a table value of -200.
  f.os2->typo_ascender = 0;
  auto face = testing::face_from(f.build());
  EXPECT_EQ(face->ascender, face->metrics_ascent);
  EXPECT_EQ(face->x_height, 0.5 * face->metrics_ascent);
  EXPECT_EQ(face->cap_height, 0.72 * face->metrics_ascent);
  EXPECT_EQ(face->descender, 200);

  f.os2->typo_ascender = 750;
  f.os2->x_height = 480;
  f.os2->cap_height = 690;
  auto with_values = testing::face_from(f.build());
  EXPECT_EQ(with_values->ascender, 750);
  EXPECT_EQ(with_values->x_height, 480);
  EXPECT_EQ(with_values->cap_height, 690);

  auto em = ideographic_em_box(*with_values);
  // The em of 1000 is centred on the capitals: (1000 - 690) / 2 = 155 is left below the baseline,
  // and the top is 1000 - 155 = 845.
  EXPECT_EQ(em, (IdeographicEmBox{845, -155, true}));  // from the cap height
  TestFont cjk;
  cjk.os2->typo_ascender = 880;
  cjk.os2->typo_descender = -120;
  // Bit 17 declares the Japanese code page. The box then comes straight from the typographic
  // ascender and descender, which here span exactly one em: 880 + 120 = 1000.
  cjk.os2->code_pages1 = 1u << 17;
  EXPECT_EQ(ideographic_em_box(*testing::face_from(cjk.build())), (IdeographicEmBox{880, -120, true}));
}

TEST(FaceMetrics, BuiltinFacesProbeRealGlyphs) {
  auto ss = last_resort_face();
  EXPECT_GT(ss->ascender, ss->cap_height);
  EXPECT_GT(ss->descender, 0);
  auto box = ideographic_em_box(*ss);
  EXPECT_DOUBLE_EQ(box.top - box.bottom, ss->units_per_em);
  EXPECT_EQ(postscript_name(*ss), "SourceSans3-Regular");
  EXPECT_EQ(cjk_info(*ss).language_class, CjkLanguageClass::none);
}

class StyleVariants : public ::testing::Test {
 protected:
  void add(const std::string& family, const std::string& style, std::uint16_t weight, bool italic = false) {
    TestFont f;
    f.names = {{1, family}, {2, style}};
    f.os2->weight = weight;
    // Bit 0 of the selection flags marks an italic face.
    f.os2->fs_selection = italic ? 1 : 0;
    faces_.push_back(testing::face_from(f.build(), family, style));
  }
  // Copies the faces collected so far, so add must be called before this; faces added later do not
  // reach a resolver already made.
  FontResolver resolver() { return {db_.get(), std::make_shared<const DocumentFontSet>(faces_)}; }
  TempDir dir_;
  // Must stay declared after dir_, because members are initialised in that order and this one
  // reads the folder's path.
  std::unique_ptr<FontDatabase> db_ = build_font_database({dir_.path().string()});
  DocumentFontSet faces_;
};

TEST_F(StyleVariants, BoldAndItalicCounterparts) {
  add("Fam", "Light", 300);
  add("Fam", "Regular", 400);
  add("Fam", "Semibold", 600);
  add("Fam", "Bold", 700);
  add("Fam", "Italic", 400, true);
  add("Cond", "Condensed Light", 300);
  add("Cond", "Bold", 700);
  add("Cond", "Bold Condensed", 700);
  add("Light Only", "Regular", 400);
  add("Light Only", "Medium", 500);
  auto r = resolver();
  using T = TraitChoice;
  struct Case {
    const char* family;
    const char* style;
    StyleRequest request;
    std::optional<std::string> want;
  };
  // In a request the first choice is bold and the second italic. Width words count as well:
  // Condensed Light turns into Bold Condensed although a plain Bold exists. Fam has no Bold
  // Italic, so Bold made italic gives Italic. Medium at 500 is not bold enough, which leaves Light
  // Only without an answer.
  const std::vector<Case> cases = {
      {"Fam", "Light", {T::set, T::unchanged}, "Bold"},
      {"Fam", "Bold", {T::clear, T::unchanged}, "Regular"},
      {"Fam", "Regular", {T::unchanged, T::set}, "Italic"},
      {"Fam", "Bold", {T::unchanged, T::set}, "Italic"},
      {"Fam", "Semibold{wght:600}", {T::set, T::unchanged}, "Bold"},
      {"Cond", "Condensed Light", {T::set, T::unchanged}, "Bold Condensed"},
      {"Light Only", "Regular", {T::set, T::unchanged}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_bold_italic_variant(r, c.family, c.style, c.request), c.want) << c.family << " " << c.style;

  // The setting in braces is ignored here, so the weight is Semibold's 600 and not 650. Fam has no
  // Black, and the traits then come from the name alone instead of from the nearest face.
  EXPECT_EQ(lookup_style_traits(r, "Fam", "Semibold {wght:650}"), (WeightItalic{600, false}));
  EXPECT_EQ(lookup_style_traits(r, "Fam", "Black"), (WeightItalic{900, false}));
  // Exact style first; otherwise the nearest weight, the first on a tie.
  EXPECT_EQ(find_font_face(r, "Fam", "Heavy")->style, "Bold");
  EXPECT_EQ(find_font_face(r, "fam", "semibold")->style, "Semibold");
}

TEST_F(StyleVariants, FamilyListsPutDocumentFacesFirst) {
  add("Doc Family", "Regular", 400);
  auto r = resolver();
  auto families = list_font_families(r);
  // One document family plus the four compiled-in families.
  ASSERT_GE(families.size(), 5u);
  EXPECT_EQ(families[0].family, "Doc Family");
  EXPECT_EQ(families[1].family, "Source Sans 3");
  EXPECT_TRUE(has_font_family(r, "DOC FAMILY"));
  // The same database without the document set must not know the family, so document faces do not
  // leak into it.
  EXPECT_FALSE(has_font_family(get_font_resolver(*db_, 0), "Doc Family"));
}

}  // namespace
}  // namespace qw::fonts
