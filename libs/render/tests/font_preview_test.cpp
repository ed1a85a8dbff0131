#include "qw/render/font_preview.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::render {
namespace {

// The compiled-in faces only, so that the pictures do not depend on the
// fonts installed.
fonts::FontDatabase& builtin_fonts() {
  static std::unique_ptr<fonts::FontDatabase> db = fonts::build_font_database({});
  return *db;
}

constexpr std::uint32_t kOpaqueRed = 0xFF0000FFu;

// The number of pixels with any coverage in columns [x0, x1).
int inked(const PreviewImage& image, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0 = 0,
          std::uint32_t y1 = UINT32_MAX) {
  int n = 0;
  for (std::uint32_t y = y0; y < std::min(y1, image.height); ++y)
    for (std::uint32_t x = x0; x < std::min(x1, image.width); ++x)
      n += image.pixels[(std::size_t(y) * image.width + x) * 4 + 3] != 0;
  return n;
}

TEST(FontPreview, PictureSizes) {
  struct Case {
    const char* name;
    std::string sample;
    std::uint32_t height;
    std::uint32_t expected_height;
  };
  const Case cases[] = {
      {"a sample at 18", "Sample", 18, 18},
      {"height 0", "Sample", 0, 1},
      {"height 600", "Sample", 600, 512},
  };
  for (const auto& c : cases) {
    const PreviewImage image = font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", c.sample, c.height, kOpaqueRed);
    EXPECT_EQ(image.height, c.expected_height) << c.name;
    EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * image.height * 4) << c.name;
  }
  // The glyphs keep the scale of the height asked for, beyond the clamp.
  const PreviewImage at300 = font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", "Sample", 300, kOpaqueRed);
  const PreviewImage at600 = font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", "Sample", 600, kOpaqueRed);
  EXPECT_NEAR(double(at600.width - 2), 2.0 * (at300.width - 2), 2.0);

  const PreviewImage empty = font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", "", 18, kOpaqueRed);
  EXPECT_EQ(empty.width, 2u);
  EXPECT_EQ(empty.height, 18u);
  EXPECT_EQ(inked(empty, 0, 2), 0);

  const PreviewImage wide =
      font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", std::string(400, 'W'), 100, kOpaqueRed);
  EXPECT_EQ(wide.width, 2048u);
}

TEST(FontPreview, SampleIsDrawnInTheColour) {
  const PreviewImage image = font_preview_picture(builtin_fonts(), "Source Sans 3", "Regular", "I", 40, 0x80FF0000u);
  ASSERT_GT(inked(image, 0, image.width), 0);
  // Fully covered pixels carry blue at half alpha, premultiplied.
  bool found = false;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    if (image.pixels[i + 3] != 128) continue;
    found = true;
    EXPECT_EQ(image.pixels[i], 0);
    EXPECT_EQ(image.pixels[i + 1], 0);
    EXPECT_EQ(image.pixels[i + 2], 128);
  }
  EXPECT_TRUE(found);
  // The glyph sits inside the picture, above and below its middle.
  EXPECT_GT(inked(image, 0, image.width, 0, 20), 0);
  EXPECT_GT(inked(image, 0, image.width, 20, 40), 0);
  // An unknown family still draws, in the fallback faces.
  const PreviewImage fallback = font_preview_picture(builtin_fonts(), "No Such Family", "Regular", "I", 40, kOpaqueRed);
  EXPECT_GT(inked(fallback, 0, fallback.width), 0);
}

TEST(FontPreview, MissingCharactersLeaveAGapOrTheFontsOwnBox) {
  // U+E000 is not in the built-in faces. Where the face has no outline for
  // its missing glyph (a box would be made up), its advance stays empty;
  // where the face draws one itself, that is shown.
  for (const char* family : {"Source Sans 3", "Source Serif 4", "JetBrains Mono", "Inter"}) {
    const fonts::FontFaceRef face = fonts::resolve_font_face({&builtin_fonts(), nullptr}, family, "Regular");
    const PreviewImage alone = font_preview_picture(builtin_fonts(), family, "Regular", "\xEE\x80\x80", 40, kOpaqueRed);
    EXPECT_GT(alone.width, 2u) << family;
    EXPECT_EQ(inked(alone, 0, alone.width) == 0, fonts::build_missing_glyph_box(*face).has_value()) << family;
  }
}

TEST(GlyphGrid, Layout) {
  struct Case {
    const char* name;
    std::size_t count;
    std::uint32_t columns;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {"no code points: one empty row", 0, 4, 80, 20},
      {"10 in 4 columns: 3 rows", 10, 4, 80, 60},
      {"columns 0 count as 1", 3, 0, 20, 60},
  };
  for (const auto& c : cases) {
    const std::vector<char32_t> code_points(c.count, U'A');
    const PreviewImage grid = glyph_grid_picture(builtin_fonts(), "Source Sans 3", "Regular", code_points, c.columns, 20, kOpaqueRed);
    EXPECT_EQ(grid.width, c.width) << c.name;
    EXPECT_EQ(grid.height, c.height) << c.name;
  }
  const PreviewImage none = glyph_grid_picture(builtin_fonts(), "Source Sans 3", "Regular", {}, 4, 20, kOpaqueRed);
  EXPECT_EQ(inked(none, 0, none.width), 0);
}

TEST(GlyphGrid, UnmappedCodePointKeepsItsCellEmpty) {
  const PreviewImage grid =
      glyph_grid_picture(builtin_fonts(), "Source Sans 3", "Regular", {U'H', 0xE000, U'H'}, 3, 30, kOpaqueRed);
  ASSERT_EQ(grid.width, 90u);
  const int first = inked(grid, 0, 30), second = inked(grid, 30, 60), third = inked(grid, 60, 90);
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(first, third);  // the same glyph in each cell
  // Centred in its cell by its advance: as much room left as right.
  int left = 0, right = 0;
  for (std::uint32_t x = 0; x < 30 && inked(grid, x, x + 1) == 0; ++x) ++left;
  for (std::uint32_t x = 30; x > 0 && inked(grid, x - 1, x) == 0; --x) ++right;
  EXPECT_LE(std::abs(left - right), 2);
}

}  // namespace
}  // namespace qw::render
