#include "qw/render/changed_regions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "qw/doc/anchored.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::render {

void PrintTo(const ChangedRegion& r, std::ostream* os) {
  *os << (r.kind == doc::SpreadRef::Kind::kDoc ? "spread " : "parent ") << r.index << " (" << r.x0 << ", " << r.y0
      << ", " << r.x1 << ", " << r.y1 << ")";
}

namespace {

using Regions = std::optional<std::vector<ChangedRegion>>;
constexpr auto kDoc = doc::SpreadRef::Kind::kDoc;

doc::Item rect(std::uint64_t id, double x0, double y0, double x1, double y1) {
  doc::Item item = doc::new_item(ItemId{id}, LayerId{1}, doc::Shape::kRectangle, geom::make_rect_path({x0, y0}, {x1, y1}));
  item.stroke->weight = 0;
  return item;
}

doc::Item text_frame(std::uint64_t id, std::uint64_t story, double x0, double y0, double x1, double y1) {
  doc::Item item = rect(id, x0, y0, x1, y1);
  item.content.value = doc::TextFrame{StoryId{story}, doc::default_text_frame_options()};
  return item;
}

doc::SpreadHandle spread_of(std::vector<doc::Item> items) {
  doc::Spread spread;
  doc::Page page;
  page.width = 300;
  page.height = 300;
  spread.pages.push_back(page);
  for (auto& item : items) spread.items.push_back(doc::ItemRef(std::move(item)));
  return doc::SpreadHandle(std::move(spread));
}

// Spread 0 holds the text frame 30 of story 1; spread 1 the frame 31 of the
// same story; spread 2 two rectangles; the parent spread the frame 40 of
// story 2.
doc::Document base_document() {
  doc::Document d;
  doc::Layer layer;
  layer.id = LayerId{1};
  d.layers.push_back(layer);
  d.spreads.push_back(spread_of({text_frame(30, 1, 0, 0, 200, 100)}));
  d.spreads.push_back(spread_of({text_frame(31, 1, 0, 0, 100, 100)}));
  d.spreads.push_back(spread_of({rect(20, 0, 0, 100, 50), rect(21, 50, 50, 150, 150)}));
  d.parents.push_back(spread_of({text_frame(40, 2, 10, 10, 20, 20)}));
  for (std::uint64_t id : {1, 2}) {
    doc::Story story;
    story.id = id;
    story.text = "Hello";
    story.frames = id == 1 ? std::vector<std::uint64_t>{30, 31} : std::vector<std::uint64_t>{40};
    d.stories.emplace(StoryId{id}, doc::StoryRef(std::move(story)));
  }
  return d;
}

doc::Item& item_in(doc::Document& d, std::size_t spread, std::size_t k) {
  return doc::item_make_mut(d.spreads[spread].mut().items[k]);
}

void move_by(doc::Item& item, double dx) { item.xf = Transform::translate(dx, 0).then(item.xf); }

ChangedRegion region(std::uint64_t spread, Box box) { return {kDoc, spread, box.x0, box.y0, box.x1, box.y1}; }

Regions sorted(Regions r) {
  if (r)
    std::sort(r->begin(), r->end(), [](const ChangedRegion& a, const ChangedRegion& b) {
      return std::tie(a.index, a.x0, a.y0, a.x1, a.y1) < std::tie(b.index, b.x0, b.y0, b.x1, b.y1);
    });
  return r;
}

// The frame box of a 200 × 100 frame at the origin: a tenth of 200 plus 24
// sideways, 24 up and down.
const ChangedRegion kFrame30 = region(0, {-44, -24, 244, 124});
const ChangedRegion kFrame31 = region(1, {-34, -24, 134, 124});

TEST(ChangedRegions, Cases) {
  using Edit = std::function<void(doc::Document&)>;
  struct Case {
    const char* name;
    Edit edit;
    Regions expected;
  };
  const Regions everything = std::nullopt;
  const auto text_edit = [](doc::Document& d) { d.stories[StoryId{1}].mut().text = "Hello world"; };
  // Story 1 given a figure with a jump-object wrap.
  const auto add_wrapped_figure = [](doc::Document& d, doc::AnchorPosition position) {
    doc::AnchoredObject figure;
    figure.item = rect(50, 0, 0, 40, 40);
    figure.item.extras.mut().wrap->mode = doc::WrapMode::kJumpObject;
    figure.position = position;
    d.stories[StoryId{1}].mut().extras.mut().objects.mut().push_back(Shared<doc::AnchoredObject>(figure));
  };
  const Case cases[] = {
      {"a fresh copy of an unchanged spread", [](doc::Document& d) { d.spreads[2] = doc::SpreadHandle(*d.spreads[2]); },
       std::vector<ChangedRegion>{}},
      {"a rectangle moved",
       [](doc::Document& d) { move_by(item_in(d, 2, 0), 10); },
       std::vector{region(2, {-2, -2, 102, 52}), region(2, {8, -2, 112, 52})}},
      {"a 4-point stroke with an end arrowhead",
       [](doc::Document& d) {
         auto& item = item_in(d, 2, 0);
         item.stroke->weight = 4;
         item.stroke->end = doc::Arrowhead::kSimple;
       },
       std::vector{region(2, {-2, -2, 102, 52}), region(2, {-24, -24, 124, 74})}},
      {"a 0.2-point stroke with a start arrowhead",
       [](doc::Document& d) {
         auto& item = item_in(d, 2, 0);
         item.stroke->weight = 0.2;
         item.stroke->start = doc::Arrowhead::kSimple;
       },
       std::vector{region(2, {-2, -2, 102, 52}), region(2, {-4.75, -4.75, 104.75, 54.75})}},
      {"an item added and one removed",
       [](doc::Document& d) {
         auto& items = d.spreads[2].mut().items;
         items.erase(items.begin() + 1);
         items.push_back(doc::ItemRef(rect(22, 200, 200, 210, 210)));
       },
       std::vector{region(2, {48, 48, 152, 152}), region(2, {198, 198, 212, 212})}},
      {"items restacked",
       [](doc::Document& d) {
         auto& items = d.spreads[2].mut().items;
         std::swap(items[0], items[1]);
       },
       std::vector{region(2, {-2, -2, 102, 52}), region(2, {48, 48, 152, 152})}},
      {"items restacked beside a drop shadow",
       [](doc::Document& d) {
         auto& items = d.spreads[2].mut().items;
         items.push_back(d.spreads[2]->items[0]);
         doc::item_make_mut(items.back()).extras.mut().effects->drop_shadow.on = true;
         items.erase(items.begin());
       },
       everything},
      {"a shadowed item moved",
       [](doc::Document& d) { item_in(d, 2, 0).extras.mut().effects->drop_shadow.on = true; }, everything},
      {"an item given text wrap",
       [](doc::Document& d) { item_in(d, 2, 0).extras.mut().wrap->mode = doc::WrapMode::kBoundingBox; }, everything},
      {"a swatch changed", [](doc::Document& d) { d.swatches.push_back(doc::Swatch{}); }, everything},
      {"a layer hidden", [](doc::Document& d) { d.layers[0].visible = !d.layers[0].visible; }, everything},
      {"a document setting", [](doc::Document& d) { d.settings.page_width += 1; }, everything},
      {"a parent page item", [](doc::Document& d) { move_by(doc::item_make_mut(d.parents[0].mut().items[0]), 1); },
       everything},
      {"a page resized", [](doc::Document& d) { d.spreads[2].mut().pages[0].width = 10; }, everything},
      {"text edited, nothing cached", text_edit, std::vector{kFrame30, kFrame30, kFrame31, kFrame31}},
      {"a text frame moved",
       [](doc::Document& d) { move_by(item_in(d, 1, 0), 10); },
       std::vector{region(1, {-26, -26, 126, 126}), region(1, {-16, -26, 136, 126}), kFrame30,
                   region(1, {-34, -24, 134, 124}), kFrame30, region(1, {-24, -24, 144, 124})}},
      {"text edited with a table of contents",
       [&](doc::Document& d) {
         d.toc = doc::Toc{};
         d.toc->story = 2;
         text_edit(d);
       },
       everything},
      {"a graphic moved with a table of contents",
       [](doc::Document& d) {
         d.toc = doc::Toc{};
         d.toc->story = 2;
         move_by(item_in(d, 2, 0), 10);
       },
       std::vector{region(2, {-2, -2, 102, 52}), region(2, {8, -2, 112, 52})}},
      {"text edited beside a text variable",
       [&](doc::Document& d) {
         d.stories[StoryId{2}].mut().text = "\xEE\x84\x80";
         text_edit(d);
       },
       everything},
      {"text edited beside a jump line",
       [&](doc::Document& d) {
         d.stories[StoryId{2}].mut().text = "Continued on page \xEE\x80\x87";
         text_edit(d);
       },
       everything},
      {"text edited beside a cross-reference",
       [&](doc::Document& d) {
         d.stories[StoryId{2}].mut().extras.mut().xrefs.mut().push_back(Shared<doc::CrossRef>(doc::CrossRef{}));
         text_edit(d);
       },
       everything},
      {"a figure anchored at a custom place with a text wrap added",
       [&](doc::Document& d) { add_wrapped_figure(d, doc::CustomPosition{}); }, everything},
      {"an inline figure with a text wrap added",
       [&](doc::Document& d) { add_wrapped_figure(d, doc::InlinePosition{}); },
       std::vector{kFrame30, kFrame30, kFrame31, kFrame31}},
      {"a footnote added", [](doc::Document& d) { d.stories[StoryId{1}].mut().extras.mut().notes.mut().emplace_back(doc::Footnote{}); },
       everything},
      {"a story added without frames",
       [](doc::Document& d) { d.stories.emplace(StoryId{5}, doc::StoryRef(doc::Story{})); },
       std::vector<ChangedRegion>{}},
      {"text of a frame on a parent page", [](doc::Document& d) { d.stories[StoryId{2}].mut().text = "x"; },
       everything},
      {"a story naming a frame that is gone",
       [](doc::Document& d) { d.stories[StoryId{1}].mut().frames.push_back(99); }, everything},
  };
  const doc::Document before = base_document();
  for (const auto& c : cases) {
    doc::Document now = before;
    c.edit(now);
    EXPECT_EQ(sorted(compute_changed_regions(before, now, nullptr)), sorted(c.expected)) << c.name;
  }
  EXPECT_EQ(compute_changed_regions(before, before, nullptr), Regions(std::vector<ChangedRegion>{}));
}

// Two stories numbered in one list that goes on from story to story: a
// change of the first story's numbering changes the numbers the second
// draws, and so redraws it too; typing that numbers nothing anew redraws
// the first story's frames alone.
TEST(ChangedRegions, NumbersGoingOnFromAStoryRedrawTheStoriesAfterIt) {
  doc::Document before = base_document();
  before.settings.lists.push_back(doc::NumberedList{"Figures", true});
  auto number = [](doc::Document& d, std::uint64_t story) {
    doc::ParaAttrs& para = d.stories[StoryId{story}].mut().paras.edit(0).para;
    para.list_type = doc::ListType::kNumbers;
    para.list_name = "Figures";
  };
  number(before, 2);
  doc::Document numbered = before;
  number(numbered, 1);
  EXPECT_EQ(compute_changed_regions(before, numbered, nullptr), std::nullopt);
  doc::Document typed = numbered;
  typed.stories[StoryId{1}].mut().text = "Hello world";
  EXPECT_EQ(sorted(compute_changed_regions(numbered, typed, nullptr)),
            sorted(std::vector{kFrame30, kFrame30, kFrame31, kFrame31}));
  doc::Document emptied = numbered;
  emptied.stories[StoryId{1}].mut().text.clear();
  EXPECT_EQ(compute_changed_regions(numbered, emptied, nullptr), std::nullopt);
}

// Typing in a frame on a parent spread redraws everything, as without a
// view: the parent and the pages showing it are drawn from that story, and
// a view's boxes, which name document spreads, never hold its frame.
TEST(ChangedRegions, TextOnAParentIsRedrawnWhateverTheViewShows) {
  doc::Document before = base_document();
  before.parents[0].mut().items[0] = doc::ItemRef(text_frame(40, 2, 10, 10, 200, 60));
  doc::Document now = before;
  now.stories[StoryId{2}].mut().text = "Hello x";
  const ShownRegion everywhere = [](const ChangedRegion&) { return true; };
  const ShownRegion first_spread = [](const ChangedRegion& r) { return r.kind == kDoc && r.index == 0; };
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  compose::compose_story_cached(*cache, before, StoryId{2});
  for (const ShownRegion* shown : {&everywhere, &first_spread}) {
    EXPECT_EQ(compute_changed_regions(before, now, nullptr, shown), std::nullopt);
    EXPECT_EQ(compute_changed_regions(before, now, cache.get(), shown), std::nullopt);
  }
}

// A story threaded through a frame on each of six spreads, typed into in
// its first frame so that every later line moves: with a view, the story is
// composed through its last frame in view and no further (the drawing reads
// the rest when it shows it); a view that shows none of its frames composes
// nothing; a second keystroke with the same view does as the first.
TEST(ChangedRegions, AStoryIsComposedThroughItsLastFrameInView) {
  doc::Document before;
  doc::Layer layer;
  layer.id = LayerId{1};
  before.layers.push_back(layer);
  std::vector<std::uint64_t> frames;
  for (std::uint64_t i = 0; i < 6; ++i) {
    before.spreads.push_back(spread_of({text_frame(30 + i, 1, 0, 0, 200, 100)}));
    frames.push_back(30 + i);
  }
  std::string text;
  for (int line = 1; line <= 36; ++line) text += "Line " + std::to_string(line) + (line < 36 ? "\n" : "");
  doc::Story story = doc::new_story_with_text(1, text, doc::default_para_format());
  story.frames = frames;
  before.stories[StoryId{1}] = doc::StoryRef(std::move(story));
  auto typed = [](const doc::Document& d) {
    doc::Document now = d;
    doc::Story& s = now.stories[StoryId{1}].mut();
    doc::insert_text_at(s, 0, "x\n");
    s.rev += 1;
    return now;
  };
  auto holds = [](const compose::ComposedStory& c, std::uint64_t frame) {
    return std::ranges::any_of(c.frames, [&](const compose::ComposedFrame& f) { return f.frame_id == frame; });
  };
  struct Case {
    const char* name;
    std::optional<std::size_t> spread;  // the one spread in view; none: no spread
    std::uint64_t last_in_view;
  };
  for (const Case& c : {Case{"spread 2", 2, 32}, Case{"spread 4", 4, 34}, Case{"nothing of the story", {}, 0}}) {
    compose::CompositionCacheRef cache = compose::make_composition_cache();
    ASSERT_FALSE(compose::compose_story_cached(*cache, before, StoryId{1})->overset);
    const ShownRegion shown = [&](const ChangedRegion& r) { return c.spread && r.index == *c.spread; };
    doc::Document was = before;
    for (int key = 0; key < 2; ++key) {
      const doc::Document now = typed(was);
      ASSERT_TRUE(compute_changed_regions(was, now, cache.get(), &shown)) << c.name;
      const std::optional<compose::ComposedStoryRef> composed = compose::peek_composed_story(*cache, now, StoryId{1});
      if (!c.spread) {
        EXPECT_FALSE(composed) << c.name;
        break;
      }
      ASSERT_TRUE(composed) << c.name;
      EXPECT_TRUE((*composed)->partial) << c.name << ", keystroke " << key;
      EXPECT_TRUE(holds(**composed, c.last_in_view)) << c.name << ", keystroke " << key;
      EXPECT_FALSE(holds(**composed, 35)) << c.name << ", keystroke " << key;
      was = now;
    }
  }
}

TEST(ChangedRegions, CachedCompositionNarrowsTextEdits) {
  const doc::Document before = base_document();
  doc::Document now = before;
  now.stories[StoryId{1}].mut().text = "Hello again";

  // The story fits its first frame: only that frame's text changes, and of
  // it only the band of its one line, as wide as the frame's box.
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  compose::compose_story_cached(*cache, before, StoryId{1});
  const Regions narrowed = compute_changed_regions(before, now, cache.get());
  ASSERT_TRUE(narrowed);
  ASSERT_EQ(narrowed->size(), 1u);
  const ChangedRegion& band = narrowed->front();
  EXPECT_EQ(std::tie(band.index, band.x0, band.x1), std::tie(kFrame30.index, kFrame30.x0, kFrame30.x1));
  EXPECT_GE(band.y0, kFrame30.y0);
  EXPECT_LT(band.y1, kFrame30.y1);
  // The new snapshot's composition is left in the cache for the render.
  EXPECT_TRUE(compose::peek_composed_story(*cache, now, StoryId{1}));

  // Nothing held for the old snapshot: every frame of the story.
  compose::CompositionCacheRef empty = compose::make_composition_cache();
  EXPECT_EQ(sorted(compute_changed_regions(before, now, empty.get())),
            sorted(std::vector{kFrame30, kFrame30, kFrame31, kFrame31}));
}

// A keystroke in a frame redraws the band of the lines it changed: the
// lines above it and, when the paragraph keeps its line count, those below
// it stay as they were drawn. A frame that is not the same item in both
// snapshots, and the story's last frame (whose overset mark may change),
// are redrawn whole.
TEST(ChangedRegions, TextEditsRedrawTheChangedLines) {
  doc::Document before = base_document();
  before.spreads[0].mut().items[0] = doc::ItemRef(text_frame(30, 1, 0, 0, 200, 300));
  doc::Story lines_story = doc::new_story_with_text(1, "One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight",
                                                   doc::default_para_format());
  lines_story.frames = {30, 31};
  before.stories[StoryId{1}] = doc::StoryRef(std::move(lines_story));
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  const compose::ComposedStoryRef composed = compose::compose_story_cached(*cache, before, StoryId{1});
  ASSERT_EQ(composed->frames.front().lines.size(), 8u);
  const auto& lines = composed->frames.front().lines;
  auto typed_in_fifth_line = [](doc::Document& d) {
    doc::Story& story = d.stories[StoryId{1}].mut();
    const std::size_t at = story.text.find("Five") + 4;
    doc::insert_text_at(story, at, "x");
    story.rev += 1;
  };
  doc::Document now = before;
  typed_in_fifth_line(now);
  const Regions regions = compute_changed_regions(before, now, cache.get());
  ASSERT_TRUE(regions);
  ASSERT_EQ(regions->size(), 1u);
  const ChangedRegion& band = regions->front();
  EXPECT_EQ(band.index, 0u);
  EXPECT_LT(band.y0, lines[4].baseline - lines[4].ascent);
  EXPECT_GT(band.y1, lines[4].baseline + lines[4].descent);
  EXPECT_GT(band.y0, lines[0].baseline + lines[0].descent);
  EXPECT_LT(band.y1, lines[7].baseline - lines[7].ascent);
  EXPECT_LT(band.y1 - band.y0, 100);

  // The frame itself moved in the same step: the whole frame, before and after.
  doc::Document moved = before;
  typed_in_fifth_line(moved);
  move_by(item_in(moved, 0, 0), 5);
  compose::CompositionCacheRef again = compose::make_composition_cache();
  compose::compose_story_cached(*again, before, StoryId{1});
  const Regions whole = compute_changed_regions(before, moved, again.get());
  ASSERT_TRUE(whole);
  for (const ChangedRegion& r : *whole) EXPECT_GE(r.y1 - r.y0, 300) << r.y0 << " " << r.y1;

  // The story in its last frame alone: that frame is redrawn whole.
  doc::Document single = before;
  single.stories[StoryId{1}].mut().frames = {30};
  single.spreads[1].mut().items.clear();
  doc::Document single_now = single;
  typed_in_fifth_line(single_now);
  compose::CompositionCacheRef last = compose::make_composition_cache();
  compose::compose_story_cached(*last, single, StoryId{1});
  const Regions last_regions = compute_changed_regions(single, single_now, last.get());
  ASSERT_TRUE(last_regions);
  ASSERT_FALSE(last_regions->empty());
  for (const ChangedRegion& r : *last_regions) EXPECT_GE(r.y1 - r.y0, 300);
}

TEST(ChangedRegions, RedrawBoxes) {
  doc::Item group = doc::new_item(ItemId{50}, LayerId{1}, doc::Shape::kGroup, {});
  doc::Content::Group content;
  content.items.push_back(doc::ItemRef(text_frame(51, 7, 0, 0, 10, 10)));
  content.items.push_back(doc::ItemRef(text_frame(52, 8, 20, 0, 30, 10)));
  group.content.value = content;
  group.xf = Transform::translate(100, 0);
  group.stroke->weight = 0;
  EXPECT_EQ(collect_text_frame_story_ids(group), (std::vector<StoryId>{StoryId{7}, StoryId{8}}));
  EXPECT_EQ(item_repaint_bounds(group), (Box{100, 0, 130, 10}));
  EXPECT_EQ(item_redraw_box(group), (Box{98, -2, 132, 12}));
  // A text frame pads by 24 more; a NaN weight counts as none.
  doc::Item frame = text_frame(53, 9, 0, 0, 10, 10);
  frame.stroke->weight = std::nan("");
  EXPECT_EQ(item_redraw_box(frame), (Box{-26, -26, 36, 36}));
  // An effect deep in a group spills.
  doc::Item shadowed = group;
  doc::item_make_mut(shadowed.content.group()->items[1]).extras.mut().effects->outer_glow.on = true;
  EXPECT_TRUE(item_spills_beyond_bounds(shadowed));
  EXPECT_FALSE(item_redraw_box(shadowed));

  // A frame inside a group on a spread is found through the group.
  doc::Document d = base_document();
  d.spreads[2].mut().items.push_back(doc::ItemRef(group));
  EXPECT_EQ(frame_redraw_box(d, ItemId{52}), region(2, {95, -24, 155, 34}));
  auto parent = frame_redraw_box(d, ItemId{40});
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->kind, doc::SpreadRef::Kind::kParent);
  EXPECT_FALSE(frame_redraw_box(d, ItemId{999}));
}

// A frame's box is asked again after each edit: it follows the frame's
// record, moved or reshaped in place where nothing else shares it, and a
// record seen before gives its box again.
TEST(ChangedRegions, RedrawBoxesFollowEditsOfTheFrame) {
  doc::Document d = base_document();
  EXPECT_EQ(frame_redraw_box(d, ItemId{30}), kFrame30);
  const doc::ItemRef seen = d.spreads[0]->items[0];
  move_by(item_in(d, 0, 0), 50);
  EXPECT_EQ(frame_redraw_box(d, ItemId{30}), region(0, {6, -24, 294, 124}));
  move_by(item_in(d, 0, 0), -50);
  item_in(d, 0, 0).path = geom::make_rect_path({0, 0}, {100, 50});
  EXPECT_EQ(frame_redraw_box(d, ItemId{30}), region(0, {-34, -24, 134, 74}));
  d.spreads[0].mut().items[0] = seen;
  EXPECT_EQ(frame_redraw_box(d, ItemId{30}), kFrame30);
  // In place: the only holder of the record edits it.
  doc::Document alone = base_document();
  EXPECT_EQ(frame_redraw_box(alone, ItemId{31}), kFrame31);
  doc::ItemRef& frame = alone.spreads[1].mut().items[0];
  move_by(doc::item_make_mut(frame), 10);
  EXPECT_EQ(frame_redraw_box(alone, ItemId{31}), region(1, {-24, -24, 144, 124}));
}

}  // namespace
}  // namespace qw::render
