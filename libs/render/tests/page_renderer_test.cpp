#include "qw/render/page_renderer.hpp"
#include "qw/render/scrolled_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "qw/base/log.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/blur_cache.hpp"
#include "qw/render/drawing_caches.hpp"
#include "qw/render/text_outlines.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

using testing::letter_document;
using testing::pixel;
using testing::Px;

// A renderer with the given worker count, as the environment variable
// sets it.
std::unique_ptr<PageRenderer> renderer_with_threads(const char* count) {
  ::setenv("QUIREWRIGHT_RENDER_THREADS", count, 1);
  auto r = create_page_renderer();
  ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  return r;
}

TEST(RenderThreads, ParsesTheVariableOrFallsBackToProcessors) {
  struct Case {
    const char* name;
    std::optional<std::string_view> value;
    unsigned processors;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"plus four", "+4", 16, 4},
      {"zero", "0", 16, 0},
      {"largest", "65535", 16, 65535},
      {"leading space", " 4", 16, 8},
      {"minus", "-1", 6, 5},
      {"trailing letters", "4x", 4, 3},
      {"above 16 bits", "70000", 16, 8},
      {"empty", "", 3, 2},
      {"lone plus", "+", 3, 2},
      {"unset", std::nullopt, 2, 1},
      {"one processor", std::nullopt, 1, 0},
      {"unknown processors", std::nullopt, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_render_thread_count(c.value, c.processors), c.expected) << c.name;
}

TEST(RenderPage, PictureSizeFollowsPageScaleAndBleed) {
  doc::Document d = letter_document();
  auto r = renderer_with_threads("0");
  const StoryComposer composer = uncached_story_composer();

  auto letter = render_page_to_pixmap(*r, d, composer, 0, false, 2, {});
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->width, 1224u);
  EXPECT_EQ(letter->height, 1584u);
  EXPECT_EQ(letter->pixels.size(), 1224u * 1584u * 4u);
  EXPECT_EQ(pixel(*letter, 600, 800), (Px{255, 255, 255, 255}));  // white under everything

  d.spreads.front().mut().pages.front().width = 595.28;
  d.spreads.front().mut().pages.front().height = 841.89;
  auto a4 = render_page_to_pixmap(*r, d, composer, 0, false, 1, {});
  ASSERT_TRUE(a4);
  EXPECT_EQ(a4->width, 595u);
  EXPECT_EQ(a4->height, 842u);

  d.settings.bleed = {9, 9, 9, 9};
  auto bled = render_page_to_pixmap(*r, d, composer, 0, true, 1, {});
  ASSERT_TRUE(bled);
  EXPECT_EQ(bled->width, 613u);
  EXPECT_EQ(bled->height, 860u);

  auto dot = render_page_to_pixmap(*r, d, composer, 0, false, 0, {});
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->width, 1u);
  EXPECT_EQ(dot->height, 1u);

  EXPECT_FALSE(render_page_to_pixmap(*r, d, composer, 1, false, 1, {})) << "past the last page";
  doc::Document empty = d;
  empty.spreads.clear();
  EXPECT_FALSE(render_page_to_pixmap(*r, empty, composer, 0, false, 1, {})) << "no spreads";
}

TEST(RenderPage, OversizedPicturesAreRefusedAndLogged) {
  doc::Document d = letter_document();
  d.spreads.front().mut().pages.front().width = 1000;
  d.spreads.front().mut().pages.front().height = 100;
  auto r = renderer_with_threads("0");
  std::vector<std::string> warnings;
  log::add_sink([&](log::Level level, std::string_view target, std::string_view message) {
    if (level == log::Level::warn && target == "quirewright_render") warnings.emplace_back(message);
  });
  const StoryComposer composer = uncached_story_composer();
  // 65025 pixels wide.
  EXPECT_FALSE(render_page_to_pixmap(*r, d, composer, 0, false, 65.025, {}));
  // 32768 × 16385 pixels: each side fits, the area does not.
  d.spreads.front().mut().pages.front().width = 32768;
  d.spreads.front().mut().pages.front().height = 16385;
  EXPECT_FALSE(render_page_to_pixmap(*r, d, composer, 0, false, 1, {}));
  log::clear_sinks();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "page 0 at 65.025 px/pt would be 65025×6503 pixels: too large to render");
  EXPECT_EQ(warnings[1], "page 0 at 1 px/pt would be 32768×16385 pixels: too large to render");
}

TEST(RasterizePage, SizeIsClampedAndMissingTargetsDrawBackgroundOnly) {
  doc::Document d = letter_document();
  auto r = renderer_with_threads("0");
  RenderOptions o;
  o.background = std::array<std::uint8_t, 4>{10, 20, 30, 255};
  const RenderTarget targets[] = {{doc::SpreadRef::parent(99), Transform{}}};
  images::Pixmap p = rasterize_page(*r, d, uncached_story_composer(), targets, 0, 3, Transform{}, o);
  EXPECT_EQ(p.width, 1u);
  EXPECT_EQ(p.height, 3u);
  EXPECT_EQ(pixel(p, 0, 2), (Px{10, 20, 30, 255}));
  EXPECT_EQ(r->full_rasterisations, 1u);
}

// A page with a bit of everything that crosses tile edges: overlapping
// translucent shapes, a rotated group, a gradient and an open stroked path.
doc::Document busy_page() {
  doc::Document d = letter_document();
  using testing::add_to_first_spread;
  using testing::rect_item;
  for (int i = 0; i < 40; ++i) {
    doc::ItemRef item = rect_item(d, 100 + i, {10.0 + i * 13.3, 20.0 + i * 17.1, 140.0 + i * 11.7, 90.0 + i * 16.9},
                                  i % 3 == 0 ? "Red" : i % 3 == 1 ? "Green" : "Blue");
    item.mut().opacity = 0.6f;
    item.mut().stroke->swatch = "[Black]";
    item.mut().stroke->weight = 1.5;
    item.mut().xf = Transform::rotate(i * 0.07);
    add_to_first_spread(d, std::move(item));
  }
  doc::Swatch gradient;
  gradient.name = "Ramp";
  doc::Gradient g;
  g.kind = doc::GradientKind::kRadial;
  g.stops = {doc::GradientStop{0, doc::Color::rgb(1, 1, 0), 1, 0.5f},
             doc::GradientStop{1, doc::Color::rgb(0, 0, 1), 1, 0.5f}};
  gradient.value.value = doc::SwatchGradient{g};
  d.swatches.push_back(gradient);
  add_to_first_spread(d, rect_item(d, 500, {300, 500, 590, 780}, "Ramp"));
  // Effects computed on pixels of their own: a blurred drop shadow and a
  // feathered frame reaching across many tiles.
  doc::ItemRef shadowed = rect_item(d, 600, {320, 80, 560, 300}, "Green");
  shadowed.mut().extras.mut().effects->drop_shadow.on = true;
  shadowed.mut().extras.mut().effects->drop_shadow.size = 12;
  shadowed.mut().extras.mut().effects->feather = 6;
  add_to_first_spread(d, shadowed);
  doc::ItemRef glowing = rect_item(d, 601, {100, 600, 250, 700}, "Blue");
  glowing.mut().extras.mut().effects->outer_glow.on = true;
  glowing.mut().extras.mut().effects->inner_shadow.on = true;
  add_to_first_spread(d, glowing);
  return d;
}

TEST(RasterizePage, ThreadedAndSingleThreadedPicturesAreIdentical) {
  const doc::Document d = busy_page();
  auto single = renderer_with_threads("0");
  auto threaded = renderer_with_threads("7");
  ASSERT_EQ(single->worker_count, 0);
  ASSERT_EQ(threaded->worker_count, 7);
  const StoryComposer composer = uncached_story_composer();
  RenderOptions o;
  o.paper = true;
  o.page_shadows = true;
  for (double scale : {1.0, 2.0, 1.37}) {
    auto a = render_page_to_pixmap(*single, d, composer, 0, false, scale, o);
    auto b = render_page_to_pixmap(*threaded, d, composer, 0, false, scale, o);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->pixels == b->pixels) << "scale " << scale;
    // Drawing again on the same renderer gives the same picture.
    auto again = render_page_to_pixmap(*threaded, d, composer, 0, false, scale, o);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->pixels == b->pixels) << "scale " << scale;
  }
  EXPECT_GT(single->items_drawn, 10u);
  EXPECT_EQ(single->items_drawn, threaded->items_drawn);
  if (const char* dump = std::getenv("QW_RENDER_TEST_DUMP")) {
    auto a = render_page_to_pixmap(*single, d, composer, 0, false, 1, o);
    auto png = images::encode_pixmap_png(*a);
    FILE* f = std::fopen(dump, "wb");
    std::fwrite(png->data(), 1, png->size(), f);
    std::fclose(f);
  }
}

// A scrolled picture made from the one before is the picture drawn whole
// at the new place, pixel for pixel, at several scales and whichever way
// the view moved up or down (shapes crossing the rows drawn again, blurred
// shadows and glows reaching into them); a move sideways, of a fraction of
// a pixel or past the picture draws it whole (the rasteriser's spans are
// not the same pixels moved sideways).
TEST(ScrolledPictures, AreThePicturesDrawnWhole) {
  const doc::Document d = busy_page();
  const StoryComposer composer = uncached_story_composer();
  const std::vector<RenderTarget> spread{{doc::SpreadRef::doc(0), Transform{}}};
  RenderOptions options;
  options.background = std::array<std::uint8_t, 4>{230, 230, 230, 255};
  options.paper = options.page_shadows = true;
  struct Move {
    double x, y;
    bool moved;  // the pixels moved, a band drawn
  };
  for (double scale : {1.0, 1.37, 2.0})
    for (const Move& m : {Move{0, 50, true}, Move{0, -73, true}, Move{0, 1, true}, Move{0, 379, true},
                          Move{31, 0, false}, Move{-17, 29, false}, Move{0, 0.5, false}, Move{0, 380, false}}) {
      const Transform before = Transform::translate(-40, -60).then(Transform::scale(scale, scale));
      const Transform after = before.then(Transform::translate(m.x, m.y));
      auto renderer = create_page_renderer(3);
      images::Pixmap previous = rasterize_page(*renderer, d, composer, spread, 300, 380, before, options);
      const std::uint8_t* storage = previous.pixels.data();
      const std::uint64_t whole_before = renderer->full_rasterisations;
      std::int64_t moved_rows = -1;
      const images::Pixmap scrolled = rasterize_page_scrolled(*renderer, d, composer, spread, 300, 380, after, options,
                                                              std::move(previous), before, &moved_rows);
      EXPECT_EQ(moved_rows, m.moved ? static_cast<std::int64_t>(m.y) : 0) << "scale " << scale << ", moved " << m.x << ", " << m.y;
      auto fresh = create_page_renderer(3);
      const images::Pixmap expected = rasterize_page(*fresh, d, composer, spread, 300, 380, after, options);
      EXPECT_TRUE(scrolled == expected) << "scale " << scale << ", moved " << m.x << ", " << m.y;
      // One picture drawn: the band uncovered, or the whole.
      EXPECT_EQ(renderer->full_rasterisations - whole_before, 1u);
      if (m.moved) {
        EXPECT_EQ(scrolled.pixels.data(), storage) << "scale " << scale << ", moved " << m.x << ", " << m.y;
      }
    }
}

// Adds a 300 × 400 point text frame (item 900) showing story 1.
void add_text_frame(doc::Document& d) {
  doc::Item item = doc::new_item(ItemId{900}, testing::first_layer(d), doc::Shape::kRectangle,
                                 geom::make_rect_path({72, 72}, {372, 472}));
  doc::TextFrame frame;
  frame.story = StoryId(1);
  frame.options = doc::default_text_frame_options();
  item.content.value = frame;
  testing::add_to_first_spread(d, doc::ItemRef(std::move(item)));
}

TEST(RenderPage, FootnoteSeparatorRulesAreDrawn) {
  doc::Document d = letter_document();
  add_text_frame(d);
  doc::Story s = doc::new_story_with_text(1, "Text with a footnote.", {});
  doc::insert_footnote(s, 9, "The note.", {});
  s.frames = {900};
  d.stories[StoryId(1)] = doc::StoryRef(std::move(s));
  d.footnote_options.rule.color = "Red";
  d.footnote_options.rule.weight = 3;
  d.footnote_options.rule.width = 100;

  const compose::ComposedStory composed = compose::compose_story(d, StoryId(1), {});
  ASSERT_EQ(composed.frames.size(), 1u);
  ASSERT_EQ(composed.frames[0].note_rules.size(), 1u);
  const Box rule = composed.frames[0].note_rules[0].rect;

  auto r = renderer_with_threads("0");
  auto page = render_page_to_pixmap(*r, d, uncached_story_composer(), 0, false, 1, {});
  ASSERT_TRUE(page);
  const auto y = static_cast<std::uint32_t>((rule.y0 + rule.y1) / 2);
  for (auto x = static_cast<std::uint32_t>(rule.x0 + 1); x + 1 < rule.x1; ++x)
    EXPECT_EQ(pixel(*page, x, y), (Px{255, 0, 0, 255})) << x;
  EXPECT_EQ(pixel(*page, static_cast<std::uint32_t>(rule.x1 + 4), y), (Px{255, 255, 255, 255}));
}

// Renderers alive at once share the outlines of text: a second one finds
// what the first outlined, and draws the same picture.
// A letter page showing `text` in frame 900.
doc::Document text_page(const char* text) {
  doc::Document d = letter_document();
  add_text_frame(d);
  doc::Story s = doc::new_story_with_text(1, text, {});
  s.frames = {900};
  d.stories[StoryId(1)] = doc::StoryRef(std::move(s));
  return d;
}

TEST(RenderPage, RenderersAliveTogetherShareTextOutlines) {
  const doc::Document d = text_page("Outlined once, drawn by both renderers.");
  const compose::CompositionCacheRef compositions = compose::make_composition_cache();
  const StoryComposer composer = cached_story_composer(*compositions);

  auto first = renderer_with_threads("2");
  const auto a = render_page_to_pixmap(*first, d, composer, 0, false, 1, {});
  ASSERT_TRUE(a);
  const std::size_t outlined = first->text_lines->size();
  ASSERT_GT(outlined, 0u);
  {
    auto second = renderer_with_threads("0");
    EXPECT_EQ(second->text_lines, first->text_lines);
    const auto b = render_page_to_pixmap(*second, d, composer, 0, false, 1, {});
    ASSERT_TRUE(b);
    EXPECT_TRUE(a->pixels == b->pixels);
    EXPECT_EQ(second->text_lines->size(), outlined);
  }
  first.reset();
  // With none alive, a new renderer starts with nothing kept.
  EXPECT_EQ(renderer_with_threads("0")->text_lines->size(), 0u);
}

// A page of text in frame 900 with a shadowed box and a glowing one.
doc::Document shadowed_text_page(const char* text) {
  doc::Document d = text_page(text);
  doc::ItemRef shadowed = testing::rect_item(d, 600, {320, 80, 560, 300}, "Green");
  shadowed.mut().extras.mut().effects->drop_shadow.on = true;
  shadowed.mut().extras.mut().effects->drop_shadow.size = 12;
  testing::add_to_first_spread(d, shadowed);
  doc::ItemRef glowing = testing::rect_item(d, 601, {100, 600, 250, 700}, "Blue");
  glowing.mut().extras.mut().effects->outer_glow.on = true;
  testing::add_to_first_spread(d, glowing);
  return d;
}

// What the drawing caches let go of when the view stands still is what no
// drawing since the mark used: the text outlines and blurs of a page
// scrolled past go, those of the page in view stay and serve it again, and
// both pages draw the same pixels after as before.
TEST(DrawingCaches, AReleaseKeepsWhatTheViewDrewSinceTheMark) {
  const doc::Document passed = shadowed_text_page("A page scrolled past, its text outlined.");
  doc::Document shown = shadowed_text_page("The page in view, drawn after the mark.");
  // Its shadow is not the other page's, so it has a blur of its own.
  shown.spreads.front().mut().items.back().mut().extras.mut().effects->outer_glow.size = 9;
  const compose::CompositionCacheRef compositions = compose::make_composition_cache();
  const StoryComposer composer = cached_story_composer(*compositions);
  auto renderer = renderer_with_threads("3");
  const auto passed_before = render_page_to_pixmap(*renderer, passed, composer, 0, false, 1, {});
  ASSERT_TRUE(passed_before);
  const std::size_t passed_frames = renderer->text_lines->size();
  ASSERT_GT(passed_frames, 0u);

  const DrawingCachesMark mark = mark_drawing_caches();
  const auto shown_before = render_page_to_pixmap(*renderer, shown, composer, 0, false, 1, {});
  ASSERT_TRUE(shown_before);
  const std::size_t both_frames = renderer->text_lines->size();
  const std::size_t both_cost = renderer->text_lines->total_cost();
  const std::size_t both_blurs = blurred_coverage_cache().size();
  const DrawingCachesReleased released = release_drawing_caches_unused_since(mark);
  EXPECT_GT(released.text_outline_elements, 0u);
  EXPECT_GT(released.blurs, 0u);
  EXPECT_EQ(renderer->text_lines->size(), both_frames - passed_frames) << "the shown page's frames alone";
  EXPECT_EQ(renderer->text_lines->total_cost(), both_cost - released.text_outline_elements);
  EXPECT_LT(blurred_coverage_cache().size(), both_blurs);
  EXPECT_GT(blurred_coverage_cache().size(), 0u) << "the shown page's blurs stay";

  const std::uint64_t hits = blurred_coverage_cache().hits();
  const auto shown_again = render_page_to_pixmap(*renderer, shown, composer, 0, false, 1, {});
  ASSERT_TRUE(shown_again);
  EXPECT_TRUE(shown_again->pixels == shown_before->pixels);
  EXPECT_GT(blurred_coverage_cache().hits(), hits) << "the shown page's blurs were kept";
  const auto passed_again = render_page_to_pixmap(*renderer, passed, composer, 0, false, 1, {});
  ASSERT_TRUE(passed_again);
  EXPECT_TRUE(passed_again->pixels == passed_before->pixels);

  // Nothing drawn since a mark: everything goes.
  release_drawing_caches_unused_since(mark_drawing_caches());
  EXPECT_EQ(renderer->text_lines->size(), 0u);
  EXPECT_EQ(blurred_coverage_cache().total_bytes(), 0u);
}

}  // namespace
}  // namespace qw::render

namespace qw::render {
namespace {

// A picture drawn into the storage of one given back is the same as one
// drawn into fresh memory, whatever that storage held (a transparent view
// clears it, an opaque background covers it, and the paper what the
// background leaves out under it), and takes that storage when it fits; a
// larger one gets fresh memory and leaves the spare kept.
// A story threaded from frame 900 (72..272 down the page) into frame 901
// (400..600). After a new paragraph early in its text, a composition that
// stopped after the first frame draws a picture of the first frame's foot:
// the second frame lies within the margin its glyphs are allowed but not
// within its redraw box, and is not composed on for (the composition the
// cache holds still ends after the first frame); the picture is the one a
// whole composition gives.
TEST(RasterizePage, AFrameOutOfReachIsNotComposedFor) {
  doc::Document d = letter_document();
  for (const auto& [id, y0, y1] : {std::tuple{900, 72.0, 272.0}, {901, 400.0, 600.0}}) {
    doc::Item item = doc::new_item(ItemId{static_cast<std::uint64_t>(id)}, testing::first_layer(d),
                                   doc::Shape::kRectangle, geom::make_rect_path({72, y0}, {372, y1}));
    item.content.value = doc::TextFrame{StoryId(1), doc::default_text_frame_options()};
    testing::add_to_first_spread(d, doc::ItemRef(std::move(item)));
  }
  std::string text;
  for (int i = 0; i < 10; ++i) text += "A paragraph of a few words that fills a line or two of the frame.\n";
  doc::Story s = doc::new_story_with_text(1, text, {});
  s.frames = {900, 901};
  d.stories[StoryId(1)] = doc::StoryRef(std::move(s));
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  ASSERT_EQ(compose::compose_story_cached(*cache, d, StoryId(1))->frames.size(), 2u);

  doc::Story& story = d.stories[StoryId(1)].mut();
  doc::insert_text_at(story, 0, "A new paragraph\n");
  story.rev += 1;
  auto holds_second = [](const compose::ComposedStory& c) {
    return std::any_of(c.frames.begin(), c.frames.end(), [](const auto& f) { return f.frame_id == 901; });
  };
  const compose::ComposedStoryRef through = compose::compose_story_through(*cache, d, StoryId(1), 900);
  ASSERT_TRUE(through->partial);
  ASSERT_FALSE(holds_second(*through));

  // Spread points 250..300 down the page at one pixel a point.
  const std::vector<RenderTarget> spread{{doc::SpreadRef::doc(0), Transform{}}};
  const Transform view = Transform::translate(0, -250);
  RenderOptions options;
  options.background = std::array<std::uint8_t, 4>{255, 255, 255, 255};
  auto r = create_page_renderer(0);
  const images::Pixmap drawn = rasterize_page(*r, d, cached_story_composer(*cache), spread, 612, 50, view, options);
  EXPECT_FALSE(holds_second(*compose::compose_story_through(*cache, d, StoryId(1), 900)));
  auto whole = create_page_renderer(0);
  EXPECT_TRUE(drawn == rasterize_page(*whole, d, uncached_story_composer(), spread, 612, 50, view, options));
}

TEST(RecycledPictures, DrawTheSamePixelsIntoTheStorageGivenBack) {
  doc::Document d = testing::letter_document();
  testing::add_to_first_spread(d, testing::rect_item(d, 500, {100, 120, 400, 300}, "Red"));
  const StoryComposer composer = uncached_story_composer();
  const std::vector<RenderTarget> spread{{doc::SpreadRef::doc(0), Transform{}}};
  const Transform view = Transform::scale(0.5, 0.5);
  for (const auto& [opaque, paper] : {std::pair{false, false}, {true, false}, {true, true}}) {
    RenderOptions options;
    if (opaque) options.background = std::array<std::uint8_t, 4>{40, 40, 40, 255};
    options.paper = options.page_shadows = paper;
    auto fresh = create_page_renderer(0);
    const images::Pixmap expected = rasterize_page(*fresh, d, composer, spread, 320, 400, view, options);

    auto recycling = create_page_renderer(0);
    images::Pixmap used{400, 400, images::PixelBytes(400 * 400 * 4, 0xAB)};
    const std::uint8_t* storage = used.pixels.data();
    recycle_picture(*recycling, std::move(used));
    images::Pixmap again = rasterize_page(*recycling, d, composer, spread, 320, 400, view, options);
    EXPECT_EQ(again.pixels.data(), storage) << "opaque " << opaque << ", paper " << paper;
    EXPECT_TRUE(again == expected) << "opaque " << opaque << ", paper " << paper;

    // The larger of two buffers given back is kept.
    recycle_picture(*recycling, std::move(again));
    recycle_picture(*recycling, images::Pixmap{10, 10, images::PixelBytes(10 * 10 * 4, 0xAB)});
    EXPECT_EQ(recycling->spare_pixels.data(), storage);

    // Larger than the spare: fresh memory, the spare stays for later.
    recycling->spare_pixels = images::PixelBytes(10 * 10 * 4, 0xAB);
    const images::Pixmap larger = rasterize_page(*recycling, d, composer, spread, 320, 400, view, options);
    EXPECT_EQ(recycling->spare_pixels.size(), 400u);
    EXPECT_TRUE(larger == expected) << "opaque " << opaque << ", paper " << paper;
  }
}

}  // namespace
}  // namespace qw::render
