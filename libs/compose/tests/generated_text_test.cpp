/*
 * Checks that shape_generated_text puts a bullet and tab before an already shaped paragraph, hands
 * that text to the shaper as a story, and returns the number of glyphs added.
 */
#include <gtest/gtest.h>

#include "generated_text.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

TEST(GeneratedText, BulletStandsAtTheParagraphStart) {
  test::FixedShaper shaper;
  std::string seen;
  GeneratedTextShaper shape = [&](const doc::Styles&, const doc::Story& story, const doc::CharProps&) {
    seen = story.text;
    return shaper.shape(story.text);
  };
  std::vector<ShapedGlyph> paragraph = shaper.shape("Text");
  for (auto& c : paragraph) c.cluster_start += 120;
  EXPECT_EQ(shape_generated_text(shape, paragraph, "\u2022\t", 120, doc::CharProps{}), 2u);
  EXPECT_EQ(seen, "\u2022\t");
  ASSERT_EQ(paragraph.size(), 6u);
  EXPECT_EQ(paragraph[0].source_char, 0x2022u);
  // Generated glyphs own no story bytes: both sit at offset 120 with length 0, while T keeps its
  // one byte.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(paragraph[i].cluster_start, 120u);
    EXPECT_EQ(paragraph[i].cluster_len, 0u);
  }
  EXPECT_EQ(paragraph[2].source_char, U'T');
  EXPECT_EQ(paragraph[2].cluster_len, 1u);
}

}  // namespace
}  // namespace qw::compose
