#include "qw/render/cmyk_display.hpp"

#include <gtest/gtest.h>

#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"

namespace qw::render {
namespace {

// A table whose entries are their own grid coordinates, so interpolation
// results can be read off directly.
CmykDisplayTable coordinate_table() {
  CmykDisplayTable t;
  t.entries.resize(kCmykTableEntries);
  for (std::size_t e = 0; e < kCmykTableEntries; ++e)
    t.entries[e] = {static_cast<float>(e), static_cast<float>(e / 729), static_cast<float>(e % 9)};
  return t;
}

TEST(CmykDisplay, LookupOfGridPointsAndClampedInputs) {
  const CmykDisplayTable t = coordinate_table();
  struct Case {
    float c, m, y, k;
    float index;
  };
  const Case cases[] = {
      {0.5f, 0.25f, 1.0f, 0.0f, 3150},  // 4·729 + 2·81 + 8·9 + 0
      {0, 0, 0, 0, 0},
      {1, 1, 1, 1, 6560},
      {-1, 2, 0.5f, 0.5f, 0 * 729 + 8 * 81 + 4 * 9 + 4},
  };
  for (const Case& c : cases) {
    const color::Rgb rgb = cmyk_table_lookup(t, c.c, c.m, c.y, c.k);
    EXPECT_EQ(rgb.r, c.index) << c.c << " " << c.m << " " << c.y << " " << c.k;
  }
}

TEST(CmykDisplay, LookupInterpolatesBetweenNeighbours) {
  const CmykDisplayTable t = coordinate_table();
  // Halfway between K = 0 and K = 1/8: the mean of entries 0 and 1.
  EXPECT_FLOAT_EQ(cmyk_table_lookup(t, 0, 0, 0, 0.0625f).r, 0.5f);
  // A quarter of the way along every channel: linear in each, so the
  // coordinate table gives the weighted index.
  const float q = 0.125f / 4;
  EXPECT_NEAR(cmyk_table_lookup(t, q, q, q, q).r, 0.25f * (729 + 81 + 9 + 1), 1e-3);
}

TEST(CmykDisplay, TableFollowsTheEngineAndIsReusedUntilSettingsChange) {
  const color::ColorSettings original = color::get_color_settings();
  CmykDisplayTableRef first = cmyk_display_table();
  ASSERT_EQ(first->entries.size(), kCmykTableEntries);
  EXPECT_EQ(cmyk_display_table(), first);

  const color::ColorEngineRef engine = color::get_color_engine();
  const color::Rgb expected = color::convert_cmyk_to_rgb(engine->cmyk, {0.5f, 0.25f, 1.0f, 0.0f}, false);
  EXPECT_EQ(first->entries[3150], expected);
  const color::Rgb paper = cmyk_table_lookup(*first, 0, 0, 0, 0);
  EXPECT_EQ(paper, first->entries[0]);

  color::ColorSettings changed = original;
  changed.bpc = !changed.bpc;
  ASSERT_TRUE(color::install_color_settings(changed));
  CmykDisplayTableRef second = cmyk_display_table();
  EXPECT_NE(second, first);
  EXPECT_EQ(first->entries.size(), kCmykTableEntries);  // still valid for its holder

  changed.intent = color::RenderingIntent::Perceptual;
  ASSERT_TRUE(color::install_color_settings(changed));
  EXPECT_NE(cmyk_display_table(), second);

  ASSERT_TRUE(color::install_color_settings(original));
}

}  // namespace
}  // namespace qw::render
