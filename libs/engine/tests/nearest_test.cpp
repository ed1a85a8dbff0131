/*
 * Checks the text flattening, nearest-object searches and copy filters on hand-made data, without
 * an engine. The searches compare centres or horizontal extents and must settle ties and NaN
 * predictably. The filters shrink a map in place, so the tests copy it when they need the full set
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc_fixture.hpp"
#include "qw/engine/nearest.hpp"
#include "qw/engine/queries_records.hpp"

namespace qw::engine {
namespace {
using namespace testing;

TEST(PlainText, MarkersDroppedLineBreaksAndTabs) {
  // The literal is split because a hex escape takes in following hex digits, and both b and c are
  // such digits.
  const std::string text = "a\xEE\x80\x89" "b\xE2\x80\xA8" "c\td\xEE\x88\x80";  // a U+E009 b U+2028 c tab d U+E200
  // The leading ">" shows that the text is appended and the existing content stays.
  std::string plain = ">";
  append_plain_text(text, plain);
  EXPECT_EQ(plain, ">ab\nc\td\xEE\x88\x80");
  std::string line;
  append_single_line_text(text, line);
  EXPECT_EQ(line, "ab c d\xEE\x88\x80");
}

TEST(Nearest, ItemToPointTiesAndNaN) {
  EXPECT_FALSE(nearest_item_to_point({}, {0, 0}));
  std::vector<doc::ItemRef> items = {doc::ItemRef(rect_item(1, -20, -10, 0, 10)),
                                     doc::ItemRef(rect_item(2, 0, -10, 20, 10)),
                                     doc::ItemRef(rect_item(3, 40, 0, 42, 2))};
  // Centres at (-10, 0) and (10, 0) are equally far from the origin: the first wins.
  auto best = nearest_item_to_point(items, {0, 0});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->index, 0u);
  EXPECT_EQ(best->centre, (Point{-10, 0}));
  EXPECT_EQ(nearest_item_to_point(items, {40, 1})->index, 2u);

  // Comparisons with NaN are false, so a NaN distance taken as the first best could never be
  // beaten. The second box must win although it comes later.
  std::vector<Box> boxes = {{NAN, 0, NAN, 0}, {100, 100, 102, 102}};
  EXPECT_EQ(nearest_box_to_point(boxes, {0, 0})->index, 1u);
}

TEST(Nearest, PageOfItem) {
  // A facing spread: pages 10 (0..100) and 11 (100..200); page 20 on another spread.
  const std::vector<PageExtent> pages = {{1, 10, 0, 100}, {1, 11, 100, 200}, {2, 20, 0, 100}};
  struct Case {
    double x;
    std::uint64_t page;
  } cases[] = {{50, 10}, {150, 11}, {-30, 10}, {260, 11}, {100, 10}};
  for (const Case& c : cases) {
    for (const PageExtent& p : pages) {
      const bool expected = p.page == c.page;
      if (p.spread == 1) {
        EXPECT_EQ(is_nearest_page_x(c.x, pages, p), expected) << c.x << " page " << p.page;
      }
    }
  }
  // An item whose centre lies inside page 11.
  const doc::Item item = rect_item(5, 120, 0, 180, 10);
  // The item spans 120 to 180, so its centre is at 150.
  EXPECT_TRUE(is_nearest_page(item, pages, pages[1]));
  EXPECT_FALSE(is_nearest_page(item, pages, pages[0]));
  // The only page of its spread.
  EXPECT_TRUE(is_nearest_page(item, pages, pages[2]));
  // A page that is not in the list is not nearest, even when nothing competes with it.
  EXPECT_FALSE(is_nearest_page_x(0, {}, pages[0]));
}

TEST(CopyFilters, KeepEntriesAndStories) {
  std::map<std::uint64_t, int> plain = {{1, 1}, {2, 2}, {3, 3}};
  keep_entries_with_ids(plain, {2, 9});
  EXPECT_EQ(plain, (std::map<std::uint64_t, int>{{2, 2}}));
  keep_entries_with_ids(plain, {});
  EXPECT_TRUE(plain.empty());

  std::map<StoryId, doc::StoryRef> stories;
  stories[StoryId(1)] = doc::StoryRef(story_with_frames(1, {10, 11}));  // threaded
  stories[StoryId(2)] = doc::StoryRef(story_with_frames(2, {12}));
  stories[StoryId(3)] = doc::StoryRef(story_with_frames(3, {}));
  auto kept = stories;
  keep_stories_shown_in(kept, {11});
  // Frame 11 alone is enough to keep the threaded story, though its other frame 10 is not in the
  // set.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.contains(StoryId(1)));
  kept = stories;
  keep_stories_shown_in(kept, {});
  EXPECT_TRUE(kept.empty());
  // This filter looks at keys alone, so story 3 stays although it has no frames.
  keep_entries_with_ids(stories, {2, 3});
  EXPECT_EQ(stories.size(), 2u);
}

}  // namespace
}  // namespace qw::engine
