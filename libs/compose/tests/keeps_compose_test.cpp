// Keep options through the composer core: stories of one-line paragraphs
// fill a column up to a chosen line, then the paragraph under test meets
// the column's foot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer_core.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::compose {
namespace {

// U+2028 ends a line inside a paragraph.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";

struct KeepStory {
  doc::Document d = doc::new_document({});
  std::vector<FrameSlot> slots;

  explicit KeepStory(std::size_t frames = 1) {
    FrameSlot s;
    s.options = doc::default_text_frame_options();
    s.options.columns = 2;
    s.options.gutter = 12;
    s.content_min = {0, 0};
    s.content_max = {212, 150};
    for (std::size_t i = 0; i < frames; ++i) {
      s.frame_id = 100 + i;
      slots.push_back(s);
    }
  }

  ComposedStory compose(const doc::Story& story) {
    return compose_into_slots(d, story, slots, ComposeOptions{}, fonts::font_database());
  }
};

// `fillers` one-line paragraphs, then paragraphs of the given line counts.
doc::Story story_of(std::size_t fillers, std::vector<std::size_t> line_counts) {
  std::string text;
  for (std::size_t i = 0; i < fillers; ++i) text += "Filler\n";
  for (std::size_t p = 0; p < line_counts.size(); ++p) {
    for (std::size_t l = 0; l < line_counts[p]; ++l) {
      if (l > 0) text += kLineSeparator;
      text += "Line";
    }
    if (p + 1 < line_counts.size()) text += "\n";
  }
  return doc::new_story_with_text(1, text, {});
}

// Lines of one column of the first frame.
std::size_t column_capacity(KeepStory& ks) {
  ComposedStory c = ks.compose(story_of(200, {1}));
  std::size_t n = 0;
  for (const ComposedLine& l : c.frames.at(0).lines) n += l.column == 0;
  return n;
}

// (frame, column) of each line of paragraph p, in order.
std::vector<std::pair<std::size_t, std::uint32_t>> places_of(const ComposedStory& c, std::uint64_t p) {
  std::vector<std::pair<std::size_t, std::uint32_t>> out;
  for (std::size_t f = 0; f < c.frames.size(); ++f)
    for (const ComposedLine& l : c.frames[f].lines)
      if (l.paragraph == p) out.emplace_back(f, l.column);
  return out;
}

std::vector<std::uint32_t> columns_of(const ComposedStory& c, std::uint64_t p) {
  std::vector<std::uint32_t> out;
  for (const auto& [frame, column] : places_of(c, p)) out.push_back(column);
  return out;
}

bool any_violation(const ComposedStory& c) {
  for (const ComposedFrame& f : c.frames)
    for (const ComposedLine& l : f.lines)
      if (l.keep_violation) return true;
  return false;
}

TEST(KeepsInComposition, KeepLinesTogether) {
  KeepStory ks;
  const std::size_t cap = column_capacity(ks);
  ASSERT_GE(cap, 6u);
  struct Case {
    std::string name;
    std::size_t room;  // lines left in column 0 for the paragraph
    std::size_t lines;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {"two lines, one fits: moves whole", 1, 2, {1, 1}},
      {"five lines, three fit: 3/2", 3, 5, {0, 0, 0, 1, 1}},
      {"five lines, one fits: moves whole", 1, 5, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    doc::Story s = story_of(cap - c.room, {c.lines});
    doc::ParaAttrs& a = s.paras.edit(s.paras.size() - 1).para;
    a.keep_lines_together = true;
    a.keep_first = 2u;
    a.keep_last = 2u;
    const ComposedStory out = ks.compose(s);
    EXPECT_EQ(columns_of(out, cap - c.room), c.expected) << c.name;
    EXPECT_FALSE(out.overset) << c.name;
    EXPECT_FALSE(any_violation(out)) << c.name;
  }
}

TEST(KeepsInComposition, EarlierBreakContinuesInTheNextColumn) {
  KeepStory ks;
  const std::size_t cap = column_capacity(ks);
  // Four lines of room, five lines of text: keeping two lines at the foot
  // of the paragraph breaks it one line earlier, and the rest follows in
  // the next column instead of being refused there as well.
  doc::Story last = story_of(cap - 4, {5});
  last.paras.edit(last.paras.size() - 1).para.keep_lines_together = true;
  last.paras.edit(last.paras.size() - 1).para.keep_first = 2u;
  last.paras.edit(last.paras.size() - 1).para.keep_last = 2u;
  const ComposedStory out = ks.compose(last);
  EXPECT_EQ(columns_of(out, cap - 4), (std::vector<std::uint32_t>{0, 0, 0, 1, 1}));
  EXPECT_FALSE(out.overset);
  EXPECT_FALSE(any_violation(out));

  // A paragraph that gives up its last line to keep with the next one.
  doc::Story with_next = story_of(cap - 3, {3, 2});
  with_next.paras.edit(cap - 3).para.keep_with_next = 1u;
  with_next.paras.edit(cap - 2).para.keep_lines_together = true;
  with_next.paras.edit(cap - 2).para.keep_all_lines = true;
  const ComposedStory out2 = ks.compose(with_next);
  EXPECT_FALSE(out2.overset);
  EXPECT_EQ(columns_of(out2, cap - 2), (std::vector<std::uint32_t>{1, 1}));
}

TEST(KeepsInComposition, HeadingKeepsWithTheNextParagraph) {
  KeepStory ks;
  const std::size_t cap = column_capacity(ks);
  // Heading on the column's second-last line, one line of the body under it.
  doc::Story s = story_of(cap - 2, {1, 4});
  s.paras.edit(cap - 2).para.keep_with_next = 2u;
  const ComposedStory out = ks.compose(s);
  EXPECT_EQ(columns_of(out, cap - 2), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(columns_of(out, cap - 1), (std::vector<std::uint32_t>{1, 1, 1, 1}));
  EXPECT_FALSE(any_violation(out));

  // A heading that already starts a column is not moved again; the keep
  // that cannot be met is reported on its lines.
  doc::Story top = story_of(0, {1, 4 * cap});
  top.paras.edit(0).para.keep_with_next = 2u;
  top.paras.edit(1).para.keep_lines_together = true;
  top.paras.edit(1).para.keep_all_lines = true;
  const ComposedStory crowded = ks.compose(top);
  EXPECT_EQ(columns_of(crowded, 0), (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(any_violation(crowded));
}

TEST(KeepsInComposition, ShadedHeadingMovedByItsKeepLeavesNoShadingBehind) {
  KeepStory ks;
  const std::size_t cap = column_capacity(ks);
  doc::Story s = story_of(cap - 2, {1, 4});
  s.paras.edit(cap - 3).para.rule_below = doc::Rule{true};
  s.paras.edit(cap - 2).para.keep_with_next = 2u;
  s.paras.edit(cap - 2).para.shading_on = true;
  const ComposedStory out = ks.compose(s);
  ASSERT_EQ(columns_of(out, cap - 2), (std::vector<std::uint32_t>{1}));
  const std::vector<ColorRect>& rects = out.frames.at(0).rects;
  ASSERT_EQ(rects.size(), 2u);
  // The heading's shading, in the second column, painted first; then the
  // rule below the paragraph before it, in the first column.
  EXPECT_TRUE(rects[0].behind);
  EXPECT_GT(rects[0].rect.x0, 100);
  EXPECT_FALSE(rects[1].behind);
  EXPECT_LT(rects[1].rect.x1, 101);
  EXPECT_DOUBLE_EQ(rects[1].rect.y1 - rects[1].rect.y0, 1);
}

TEST(KeepsInComposition, ContradictoryKeepsStillFinish) {
  KeepStory ks(2);
  const std::size_t cap = column_capacity(ks);
  // Every paragraph keeps all its lines and keeps with the next, and each
  // is longer than a column.
  doc::Story s = story_of(0, {cap + 2, cap + 2, cap + 2});
  s.paras.edit_each([](doc::ParaFormat& f) {
    f.para.keep_lines_together = true;
    f.para.keep_all_lines = true;
    f.para.keep_with_next = 3u;
  });
  const ComposedStory out = ks.compose(s);
  EXPECT_TRUE(any_violation(out));
  std::size_t lines = 0;
  for (const ComposedFrame& f : out.frames) lines += f.lines.size();
  EXPECT_GT(lines, 0u);
}

}  // namespace
}  // namespace qw::compose
