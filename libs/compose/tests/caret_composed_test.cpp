// Carets and hit tests over stories the composer really set, and the
// composition cache naming the frames an edit changed.
#include <gtest/gtest.h>

#include "qw/compose/caret.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/sample_text.hpp"
#include "story_pages.hpp"

namespace qw::compose {
namespace {

struct Doc : StoryPages {
  Doc() : StoryPages(2) {}
};

// Every glyph boundary and line end: its caret, hit at the caret's point,
// gives the offset back.
void expect_caret_round_trip(const ComposedStory& c) {
  std::size_t checked = 0;
  for (const ComposedFrame& f : c.frames)
    for (const ComposedLine& l : f.lines)
      for (const CaretStop& stop : line_caret_stops(l)) {
        // The search covers the whole story, so the caret may land in a later frame than f: an
        // offset ending one frame's last line can also start the next frame. The hit test
        // therefore uses the caret's own frame.
        std::optional<CaretLocation> caret = locate_caret_in_layout(c, stop.offset);
        // This leaves only the helper, not the calling test, and keeps the lines below from
        // reading an empty optional.
        ASSERT_TRUE(caret) << stop.offset;
        std::optional<std::uint64_t> back = text_offset_at_point(c, caret->frame, caret->x, caret->baseline);
        EXPECT_EQ(back, stop.offset) << "caret at frame " << caret->frame << ", x " << caret->x << ", baseline "
                                     << caret->baseline;
        ++checked;
      }
  // Without a minimum count, a composition with no lines would pass with nothing tested.
  EXPECT_GT(checked, 100u);
}

TEST(ComposedCaret, CaretThenHitTestGivesTheOffsetBack) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, doc::kSampleBodyText, {f});
  ComposedStory c = compose_story(doc.d, StoryId(1), {});
  // The helper visits only lines that were set, so text that did not fit would go unchecked.
  ASSERT_FALSE(c.overset);
  expect_caret_round_trip(c);
}

TEST(ComposedCaret, RoundTripAcrossColumnsAndFrames) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 576, 300}, 2);
  const std::uint64_t b = doc.frame(1, {36, 36, 576, 756});
  doc.story(1, doc::kSampleBodyText, {a, b});
  ComposedStory c = compose_story(doc.d, StoryId(1), {});
  ASSERT_EQ(c.frames.size(), 2u);
  // If all the text fitted in the first frame, no caret would be tried in the second.
  ASSERT_FALSE(c.frames[1].lines.empty());
  expect_caret_round_trip(c);
}

TEST(ComposedCaret, AnEditNamesOnlyTheFramesItChanged) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
  const std::uint64_t b = doc.frame(1, {36, 36, 576, 756});
  doc.story(1, doc::kSampleBodyText, {a, b});
  CompositionCacheRef cache = make_composition_cache();
  ComposedStoryRef before = compose_story_cached(*cache, doc.d, StoryId(1));
  ASSERT_EQ(before->frames.size(), 2u);
  ASSERT_FALSE(before->frames[1].lines.empty());
  // An unchanged document must give back the very same object, hence the comparison of pointers.
  EXPECT_EQ(compose_story_cached(*cache, doc.d, StoryId(1)).get(), before.get());

  // Type at the end of the story, which the second frame holds.
  doc::Document snapshot = doc.d;
  doc::Story& s = doc::story_make_mut(doc.d.stories[StoryId(1)]);
  s.text += " More";
  // The added text is 5 bytes long, so the last entry of chars grows by 5 to cover it.
  s.chars.back().len += 5;
  ++s.rev;
  ComposedStoryRef after = compose_story_cached(*cache, doc.d, StoryId(1));
  EXPECT_NE(after.get(), before.get());

  // The snapshot still holds the story as it was before the edit, so this lookup must find the
  // earlier composition even though a newer one has been made since.
  auto old = peek_composed_story(*cache, snapshot, StoryId(1));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->get(), before.get());
  // The result names frames by id, not by position. Frame a is absent because text added at the
  // story's end leaves its lines as they were.
  EXPECT_EQ(changed_frames(**old, *after), (std::vector<std::uint64_t>{b}));
}

}  // namespace
}  // namespace qw::compose
