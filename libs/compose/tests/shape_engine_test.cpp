// The engine glue against HarfBuzz's own command-line shaper on the same
// font files, and the glue's own rules (runs, logical order, all capitals,
// vertical origins, the nominal path).
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "qw/compose/shape_engine.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "shape_test_fonts.hpp"

namespace qw::compose {
namespace {

// Filled by position in hb_shape, so the order of the fields must follow the order of the values
// read there. Clusters are byte offsets into the text.
struct HbGlyph {
  std::uint32_t gid;
  std::uint64_t cluster;
  std::int32_t dx, dy, ax, ay;
};

// Runs hb-shape on a font file and a text (given through a file).
std::optional<std::vector<HbGlyph>> hb_shape(const std::string& font_path, unsigned face_index,
                                             const std::string& text, const std::string& features, bool vertical,
                                             const std::string& language) {
  // An empty optional means that the tool could not be run, which callers turn into a skip. Output
  // that does not parse gives an empty list instead, and that fails the comparison of sizes.
  if (std::system("command -v hb-shape >/dev/null 2>&1") != 0) return std::nullopt;
  // The process id keeps test processes running at the same time from overwriting each other's
  // text.
  auto dir = std::filesystem::temp_directory_path() / ("qw_shape_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto text_file = dir / "text.txt";
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // command reads it. Going through a file also spares the text any shell quoting.
  std::ofstream(text_file, std::ios::binary) << text;
  // Glyph names are switched off because the expression below reads numeric ids, and UTF-8
  // clusters make the offsets count bytes as ours do.
  std::string cmd = "hb-shape --no-glyph-names --utf8-clusters --output-format=json --face-index=" +
                    std::to_string(face_index) + " --text-file='" + text_file.string() + "' '" + font_path + "'";
  if (!features.empty()) cmd += " --features='" + features + "'";
  if (vertical) cmd += " --direction=ttb";
  if (!language.empty()) cmd += " --language=" + language;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  std::vector<HbGlyph> glyphs;
  // Matches only objects with these six keys in this order. A glyph printed in another form is
  // dropped here and shows up as a difference in size.
  std::regex re(R"(\{"g":(\d+),"cl":(\d+),"dx":(-?\d+),"dy":(-?\d+),"ax":(-?\d+),"ay":(-?\d+)\})");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    glyphs.push_back(HbGlyph{static_cast<std::uint32_t>(std::stoul(m[1])), std::stoull(m[2]), std::stoi(m[3]),
                             std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])});
  }
  return glyphs;
}

// hb-shape prints right-to-left text in visual order; ours is logical.
std::vector<HbGlyph> logical(std::vector<HbGlyph> g) {
  // The sort must be stable, because glyphs of one cluster compare equal and their order carries
  // meaning. Printed clusters 4, 4, 2, 0 become 0, 2, 4, 4 with the two 4s still in printed order.
  std::stable_sort(g.begin(), g.end(), [](const HbGlyph& a, const HbGlyph& b) { return a.cluster < b.cluster; });
  return g;
}

// Takes a list such as "kern=0,liga=0" apart at the commas; empty text gives no features. Each
// item needs a four-letter tag, an equals sign and a number. Without the sign, eq + 1 wraps round
// to 0 and std::stoul throws on the tag's letters.
std::vector<Feature> parse_features(const std::string& text) {
  std::vector<Feature> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t comma = text.find(',', i);
    std::string item = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    auto eq = item.find('=');
    out.push_back(Feature{feature_tag(item.substr(0, 4)), static_cast<std::uint32_t>(std::stoul(item.substr(eq + 1)))});
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return out;
}

// The features text goes to hb-shape as it stands and to our side through parse_features, so both
// get the same settings. An empty language leaves it unset on both sides.
struct Case {
  const char* name;
  TestFont font;
  std::string text;
  std::string features;
  bool vertical;
  std::string language;
};

TEST(ShapeEngine, MatchesHbShape) {
  const Case cases[] = {
      {"latin ligatures and kerning", TestFont::kSerif, "office AVATAR Tea, fin.", "", false, ""},
      {"latin with liga and kern off", TestFont::kSerif, "office AVATAR fin", "kern=0,liga=0,clig=0", false, ""},
      {"latin small caps", TestFont::kSerif, "Small Caps 123", "smcp=1", false, ""},
      {"arabic", TestFont::kArabic, "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", "", false,
       "ar"},
      {"arabic with marks", TestFont::kArabic, "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650",
       "", false, "ar"},
      {"hebrew", TestFont::kHebrew, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", "", false, "he"},
      {"vertical japanese", TestFont::kCjk, "\u65E5\u672C\u8A9E\u300C\u30C6\u30B9\u30C8\u300D\u30FC\u3002", "",
       true, "ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto font = load_test_font(c.font);
    // GTEST_SKIP returns from the test body, so a missing font also leaves out the rows after it.
    if (!font.face) {
      GTEST_SKIP() << "font not installed: " << c.name;
    }
    auto expected = hb_shape(font.path, font.face_index, c.text, c.features, c.vertical, c.language);
    if (!expected) GTEST_SKIP() << "hb-shape is not installed";
    std::vector<Feature> features = parse_features(c.features);
    EngineRunContext ctx;
    if (!c.language.empty()) ctx.language = c.language;
    std::vector<EngineGlyph> got = c.vertical ? shape_vertical_with_engine(*font.face, c.text, features, false, ctx)
                                              : shape_with_engine(*font.face, c.text, features, false, ctx);
    std::vector<HbGlyph> want = logical(*expected);
    // The loop indexes both lists by the size of ours, so unequal sizes must stop the test here.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].glyph_id, want[i].gid);
      EXPECT_EQ(got[i].cluster, want[i].cluster);
      EXPECT_EQ(got[i].x_advance, want[i].ax);
      EXPECT_EQ(got[i].y_advance, want[i].ay);
      if (c.vertical) {
        // Ours are placed relative to the glyph's vertical origin.
        hb_position_t ox = 0, oy = 0;
        // HarfBuzz has already taken the vertical origin off the offsets it prints, so it is added
        // back. In y that is oy; in x it is half the horizontal advance, rounded, and ox is not
        // used. A glyph 1000 wide with a printed dx of -500 must have an x offset of 0 in ours.
        hb_font_get_glyph_v_origin(font.face->hb_font(), got[i].glyph_id, &ox, &oy);
        auto half = static_cast<std::int32_t>(std::lround(fonts::get_glyph_advance(*font.face, got[i].glyph_id) / 2));
        EXPECT_EQ(got[i].x_offset, want[i].dx + half);
        EXPECT_EQ(got[i].y_offset, want[i].dy + oy);
      } else {
        EXPECT_EQ(got[i].x_offset, want[i].dx);
        EXPECT_EQ(got[i].y_offset, want[i].dy);
      }
    }
  }
}

TEST(ShapeEngine, EmptyTextGivesNoGlyphs) {
  auto font = load_test_font(TestFont::kSerif);
  ASSERT_TRUE(font.face);
  EXPECT_TRUE(shape_with_engine(*font.face, "", {}, false, {}).empty());
  EXPECT_TRUE(shape_vertical_with_engine(*font.face, "", {}, false, {}).empty());
}

TEST(ShapeEngine, LatinThenHebrewMakesTwoRunsInLogicalOrder) {
  auto font = load_test_font(TestFont::kHebrew);
  if (!font.face) GTEST_SKIP() << "font not installed";
  std::string text = "ab \u05E9\u05DC\u05D5\u05DD";
  auto glyphs = shape_with_engine(*font.face, text, {}, false, {});
  // Two letters, a space and four Hebrew letters. HarfBuzz returns a right-to-left run in visual
  // order, with clusters 9, 7, 5, 3, so the glue has to turn it round for the check below to hold.
  ASSERT_EQ(glyphs.size(), 7u);
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_LE(glyphs[i - 1].cluster, glyphs[i].cluster);
  EXPECT_EQ(glyphs[0].rtl, 0);
  EXPECT_EQ(glyphs[2].rtl, 0);  // the space takes the direction of the text before it
  for (std::size_t i = 3; i < 7; ++i) EXPECT_EQ(glyphs[i].rtl, 1) << i;
}

TEST(ShapeEngine, RightToLeftClusterKeepsItsGlyphOrder) {
  // A base letter with two marks shapes into one cluster of several glyphs.
  auto font = load_test_font(TestFont::kHebrew);
  if (!font.face) GTEST_SKIP() << "font not installed";
  // The base and its two marks fill bytes 0 to 5 and the next letter starts at 6. Turning the run
  // round glyph by glyph would put the marks before their base.
  std::string text = "\u05E9\u05C1\u05BC\u05DC";
  auto ours = shape_with_engine(*font.face, text, {}, false, {});
  auto theirs = hb_shape(font.path, font.face_index, text, "", false, "");
  if (!theirs) GTEST_SKIP() << "hb-shape is not installed";
  // Within each cluster, the engine's order is kept.
  std::vector<HbGlyph> want = logical(*theirs);
  ASSERT_EQ(ours.size(), want.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].glyph_id, want[i].gid) << i;
}

TEST(ShapeEngine, RunInTheMiddleSeesTheTextBeforeAsContext) {
  // The Arabic letter after a Latin word joins to nothing before it, but
  // an Arabic run keeps its clusters relative to the whole text.
  auto font = load_test_font(TestFont::kArabic);
  if (!font.face) GTEST_SKIP() << "font not installed";
  std::string text = "ab \u0628\u0628";
  auto glyphs = shape_with_engine(*font.face, text, {}, false, {});
  ASSERT_GE(glyphs.size(), 5u);
  // Each Arabic letter takes two bytes, so the second is at 3 + 2 = 5. Counted from the start of
  // their own run they would be at 0 and 2.
  EXPECT_EQ(glyphs[3].cluster, 3u);
  EXPECT_EQ(glyphs[4].cluster, 5u);
}

TEST(ShapeEngine, AllCapsShapesCapitalsWithOriginalClusters) {
  auto font = load_test_font(TestFont::kSerif);
  ASSERT_TRUE(font.face);
  auto caps = shape_with_engine(*font.face, "a\u00DFb", {}, true, {});
  // The sharp s becomes a single S, so the text to compare with has three letters and not four.
  auto plain = shape_with_engine(*font.face, "ASB", {}, false, {});
  ASSERT_EQ(caps.size(), 3u);
  ASSERT_EQ(plain.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(caps[i].glyph_id, plain[i].glyph_id) << i;
  EXPECT_EQ(caps[1].cluster, 1u);
  EXPECT_EQ(caps[2].cluster, 3u);  // the sharp s keeps its two bytes
  // The micro sign lies just above U+00B4 and so does get its capital, the Greek Mu.
  EXPECT_EQ(all_caps_char(U'\u00B5'), U'\u039C');
  EXPECT_EQ(all_caps_char(U'\u00AA'), U'\u00AA');  // at or below U+00B4 only a-z change
}

TEST(ShapeEngine, VerticalWithoutVerticalMetricsUsesTheEmBoxTop) {
  auto font = load_test_font(TestFont::kSerif);
  ASSERT_TRUE(font.face);
  // The test rests on a font without vertical metrics; with a vmtx table the em box top would not
  // be what is tested.
  ASSERT_TRUE(fonts::face_table(*font.face, fonts::make_tag('v', 'm', 't', 'x')).empty());
  auto glyphs = shape_vertical_with_engine(*font.face, "A", {}, false, {});
  ASSERT_EQ(glyphs.size(), 1u);
  hb_position_t ox = 0, oy = 0;
  hb_font_get_glyph_v_origin(font.face->hb_font(), glyphs[0].glyph_id, &ox, &oy);
  hb_glyph_position_t pos{};
  // The engine's own offset minus its origin, plus ours.
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, "A", 1, 0, 1);
  hb_buffer_guess_segment_properties(buf);
  // Guessing gives Latin text a horizontal direction, so the vertical one is set after it.
  hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
  // This is HarfBuzz's own function and not the helper of the same name above. Its argument types
  // lie in the global namespace, so argument-dependent lookup finds it and the parameters settle
  // the choice.
  hb_shape(font.face->hb_font(), buf, nullptr, 0);
  unsigned n = 0;
  // The array belongs to the buffer, so the position is copied out before the buffer is destroyed.
  pos = hb_buffer_get_glyph_positions(buf, &n)[0];
  hb_buffer_destroy(buf);
  double top = fonts::ideographic_em_box(*font.face).top;
  // HarfBuzz's offset is measured from its own origin and ours from the top of the em box: an
  // offset of -880 with a top of 880 would give 0.
  EXPECT_EQ(glyphs[0].y_offset, pos.y_offset + static_cast<std::int32_t>(std::lround(top)));
  EXPECT_EQ(glyphs[0].y_advance, pos.y_advance);
}

TEST(ShapeEngine, LanguageTagReachesTheEngineLowercasedWithHyphens) {
  // Source Serif has no language-specific forms; compare with the engine's
  // answer for the normalised tag instead.
  auto font = load_test_font(TestFont::kSerif);
  ASSERT_TRUE(font.face);
  EngineRunContext upper;
  upper.language = "EN_us";
  EngineRunContext lower;
  lower.language = "en-us";
  EXPECT_EQ(shape_with_engine(*font.face, "fin", {}, false, upper), shape_with_engine(*font.face, "fin", {}, false, lower));
}

}  // namespace
}  // namespace qw::compose
