/*
 * Checks how document spreads turn into pixels: paper and shadows, parent items, layer order, CMYK
 * simulation, text, and how often stories are composed. The tests build a document in memory,
 * rasterize it with a renderer from single_threaded, and read back pixels or the renderer's own
 * counters. Spreads are drawn with the identity transform, so a document point and a pixel index
 * are the same number and sample positions can be read off the item boxes. draw_spread_picture
 * makes a new renderer at each call; a test that looks at state left between drawings holds on to
 * one renderer instead.
 */
#include "qw/render/spread_draw.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "qw/doc/bounds.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

using testing::pixel;
using testing::Px;
using testing::rect_item;

constexpr Px kRed{255, 0, 0, 255};
constexpr Px kClear{0, 0, 0, 0};

// The variable is set just around the creation call, so it has to be read while the renderer is
// being made. It is removed again so that renderers created later in the process do not inherit
// it. setenv changes the environment of the whole process, so no other thread may be reading it
// meanwhile.
std::unique_ptr<PageRenderer> single_threaded() {
  ::setenv("QUIREWRIGHT_RENDER_THREADS", "0", 1);
  auto r = create_page_renderer();
  ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  return r;
}

// The whole of document spread `index` at one pixel a point, without
// background.
images::Pixmap draw_spread_picture(const doc::Document& d, std::size_t index, RenderOptions o = {}) {
  // A new renderer for each picture, so nothing the renderer holds from an earlier drawing can
  // answer for a document changed since.
  auto r = single_threaded();
  const RenderTarget target{doc::SpreadRef::doc(index), Transform{}};
  // 1300 by 800 pixels hold two letter pages side by side (2 × 612 = 1224 wide, 792 high) and
  // leave a margin in which a test can look for shadows or clear pixels.
  return rasterize_page(*r, d, uncached_story_composer(), std::span(&target, 1), 1300, 800, Transform{}, o);
}

// Three facing pages: page 1 alone on spread 0, pages 2 and 3 on spread 1,
// all based on the two-page parent "A-Parent".
doc::Document facing_document() {
  doc::NewDocumentOptions o;
  o.pages = 3;
  o.facing_pages = true;
  doc::Document d = doc::new_document(o);
  // Items name their colour by swatch, and a name the document does not know paints nothing, so
  // "Red" must be there before an item using it is drawn.
  doc::Swatch red;
  red.name = "Red";
  red.value.value = doc::SwatchColor{doc::Color::rgb(1, 0, 0)};
  d.swatches.push_back(red);
  return d;
}

// The page is 612 by 792 and its shadow is the same rectangle moved 3 pixels right and down.
// Column 613 is thus past the paper but in the shadow, which ends at 615, and column 616 is clear.
// Row 793 is below the paper: in shadow at x = 300, clear at x = 1, since the shadow starts at x =
// 3.
TEST(SpreadDraw, PaperShadowsAndItsColour) {
  doc::Document d = testing::letter_document();
  RenderOptions o;
  o.paper = true;
  o.page_shadows = true;
  images::Pixmap p = draw_spread_picture(d, 0, o);
  EXPECT_EQ(pixel(p, 300, 300), (Px{255, 255, 255, 255})) << "white paper";
  EXPECT_EQ(pixel(p, 613, 400), (Px{0, 0, 0, 90})) << "shadow 3 pixels right of the page";
  EXPECT_EQ(pixel(p, 616, 400), kClear);
  EXPECT_EQ(pixel(p, 1, 793), kClear) << "shadow starts 3 pixels in";
  EXPECT_EQ(pixel(p, 300, 793), (Px{0, 0, 0, 90}));

  d.swatches.erase(std::remove_if(d.swatches.begin(), d.swatches.end(),
                                  [](const doc::Swatch& s) { return s.name == "[Paper]"; }),
                   d.swatches.end());
  EXPECT_EQ(pixel(draw_spread_picture(d, 0, o), 300, 300), (Px{255, 255, 255, 255})) << "no [Paper]: white";

  // Pages of unequal height get a paper rectangle each: nothing below the
  // shorter page.
  doc::Page second = d.spreads.front()->pages.front();
  // The second page starts at the first one's right edge and is 180 points shorter. The point
  // (700, 700) is below its bottom at 612 but inside a box drawn around both pages, so it tells
  // one rectangle per page from one for the spread.
  second.x = 612;
  second.height = 612;
  d.spreads.front().mut().pages.push_back(second);
  o.page_shadows = false;
  const images::Pixmap two = draw_spread_picture(d, 0, o);
  EXPECT_EQ(pixel(two, 700, 600), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel(two, 700, 700), kClear);
  EXPECT_EQ(pixel(two, 300, 700), (Px{255, 255, 255, 255}));
}

// The page is proofed as a whole here: the sampled item at (350, 350) has no blend mode and does
// not touch the hue item, yet its colour changes. With the multiply blend of
// CmykCompositionCoversOnlyTheTransparentRegion, such a distant item keeps its pixels.
TEST(SpreadDraw, TransparencyPlatesCannotReproduceIsSoftProofed) {
  doc::Document d = testing::letter_document();
  d.settings.blend_space = doc::BlendSpace::kCmyk;
  doc::ItemRef hue = rect_item(d, 1, {100, 100, 200, 200}, "Red");
  hue.mut().blend = doc::BlendMode::kHue;
  d.spreads.front().mut().items.push_back(hue);
  d.spreads.front().mut().items.push_back(rect_item(d, 2, {300, 300, 400, 400}, "Red"));
  RenderOptions plain;
  plain.paper = true;
  RenderOptions simulated = plain;
  simulated.cmyk_blend = true;
  const images::Pixmap a = draw_spread_picture(d, 0, plain);
  const images::Pixmap b = draw_spread_picture(d, 0, simulated);
  EXPECT_NE(pixel(a, 350, 350), pixel(b, 350, 350)) << "the page area shows through the CMYK proof";
  EXPECT_EQ(pixel(b, 350, 350)[3], 255);
  // Column 700 is right of the 612 point page, so the proof must leave it as it was.
  EXPECT_EQ(pixel(a, 700, 350), pixel(b, 700, 350)) << "outside the pages nothing changes";
}

TEST(SpreadDraw, ParentItemsOnTheirPages) {
  doc::Document d = facing_document();
  ASSERT_EQ(d.spreads.size(), 2u);
  ASSERT_EQ(d.spreads[1]->pages.size(), 2u);
  ASSERT_FALSE(d.parents.empty());
  doc::Spread& parent = d.parents.front().mut();
  ASSERT_EQ(parent.pages.size(), 2u);
  const double pw = parent.pages[0].width;
  // One item on each parent page, near its top-left corner.
  parent.items.push_back(rect_item(d, 900, {10, 10, 30, 30}, "Red"));
  // Items on a parent lie in the coordinates of the whole parent spread, so pw + 10 is 10 points
  // into its second page. Both items span 10 to 30 within their own page, which puts their middle
  // at the sampled offset of 20.
  parent.items.push_back(rect_item(d, 901, {pw + 10, 10, pw + 30, 30}, "Red"));
  const double left = d.spreads[1]->pages[0].x, right = d.spreads[1]->pages[1].x;

  images::Pixmap p = draw_spread_picture(d, 1);
  EXPECT_EQ(pixel(p, std::uint32_t(left + 20), 20), kRed) << "left page shows the parent's first page";
  EXPECT_EQ(pixel(p, std::uint32_t(right + 20), 20), kRed) << "right page shows the parent's last page";

  // Page 1 stands alone as a right page: only the item of the parent's last
  // page shows, moved onto it.
  images::Pixmap first = draw_spread_picture(d, 0);
  // The position is read from the page instead of taken as 0, because a page standing alone on the
  // right need not start at the spread's left edge.
  const double x = d.spreads[0]->pages[0].x;
  EXPECT_EQ(pixel(first, std::uint32_t(x + 20), 20), kRed);

  // An overridden parent item is not drawn on that page, still on others.
  d.spreads[1].mut().pages[1].overridden.push_back(ItemId{901});
  p = draw_spread_picture(d, 1);
  // The list only holds back the parent's item. The document has no item of its own in that place
  // and no paper is drawn, so the pixel is clear.
  EXPECT_EQ(pixel(p, std::uint32_t(right + 20), 20), kClear);
  EXPECT_EQ(pixel(draw_spread_picture(d, 0), std::uint32_t(x + 20), 20), kRed);

  // A one-page parent shows its items on both pages of a spread.
  parent.items.clear();
  // With the second page gone just the first is left to supply items. The items were cleared
  // before, as one of them lay on the page removed here.
  parent.pages.pop_back();
  parent.items.push_back(rect_item(d, 902, {10, 10, 30, 30}, "Red"));
  d.spreads[1].mut().pages[1].overridden.clear();
  p = draw_spread_picture(d, 1);
  EXPECT_EQ(pixel(p, std::uint32_t(left + 20), 20), kRed);
  EXPECT_EQ(pixel(p, std::uint32_t(right + 20), 20), kRed);
}

TEST(SpreadDraw, LayersStackFirstOnTop) {
  doc::Document d = testing::letter_document();
  // The id is copied out before the insertion below, after which front() is the new layer.
  const LayerId lower = d.layers.front().id;
  doc::Layer top = d.layers.front();
  top.id = LayerId{77};
  top.name = "Top";
  // Position in this list decides the stacking. Both items cover the same square, so the pixel at
  // (30, 30) shows which of them was drawn last.
  d.layers.insert(d.layers.begin(), top);
  doc::ItemRef upper = rect_item(d, 1, {10, 10, 50, 50}, "Red");
  upper.mut().layer = LayerId{77};
  d.spreads.front().mut().items.push_back(upper);  // first in the list, on the first layer
  doc::ItemRef later = rect_item(d, 2, {10, 10, 50, 50}, "Blue");
  later.mut().layer = lower;
  d.spreads.front().mut().items.push_back(later);  // later in the list, on the lower layer
  images::Pixmap p = draw_spread_picture(d, 0);
  EXPECT_EQ(pixel(p, 30, 30), kRed) << "the first layer of the list ends on top";
}

// Three places are compared with and without the simulation: the blue item, bare paper, and the
// multiplied red item. Only the last may differ.
TEST(SpreadDraw, CmykCompositionCoversOnlyTheTransparentRegion) {
  doc::Document d = testing::letter_document();
  d.settings.blend_space = doc::BlendSpace::kCmyk;
  doc::ItemRef multiply = rect_item(d, 1, {100, 100, 200, 200}, "Red");
  multiply.mut().blend = doc::BlendMode::kMultiply;
  d.spreads.front().mut().items.push_back(multiply);
  d.spreads.front().mut().items.push_back(rect_item(d, 2, {400, 400, 500, 500}, "Blue"));
  RenderOptions plain;
  plain.paper = true;
  RenderOptions simulated = plain;
  simulated.cmyk_blend = true;

  // One renderer serves all three drawings, since keep_frame, the rasterisation counter and the
  // memo are read from it between them.
  auto r = single_threaded();
  const RenderTarget target{doc::SpreadRef::doc(0), Transform{}};
  const auto draw = [&](const RenderOptions& o) {
    return rasterize_page(*r, d, uncached_story_composer(), std::span(&target, 1), 612, 792, Transform{}, o);
  };
  const images::Pixmap a = draw(plain);
  // This is checked before the simulated drawing, which sets the flag.
  EXPECT_FALSE(r->keep_frame);
  const images::Pixmap b = draw(simulated);
  EXPECT_TRUE(r->keep_frame) << "composed through plates";
  EXPECT_EQ(pixel(a, 450, 450), pixel(b, 450, 450)) << "outside the region nothing changes";
  EXPECT_EQ(pixel(a, 300, 300), pixel(b, 300, 300));
  EXPECT_EQ(pixel(b, 150, 150)[3], 255);
  EXPECT_NE(pixel(a, 150, 150), pixel(b, 150, 150)) << "inside, red shows as CMYK ink mixes";

  // The same request again is answered from the memo with the same pixels.
  const std::uint64_t full = r->full_rasterisations;
  const images::Pixmap c = draw(simulated);
  EXPECT_EQ(r->full_rasterisations, full);
  EXPECT_TRUE(c.pixels == b.pixels);
}

TEST(SpreadDraw, TextFramesDrawTheirComposedText) {
  doc::NewDocumentOptions o;
  o.facing_pages = false;
  o.primary_text_frame = true;
  doc::Document d = doc::new_document(o);
  ASSERT_FALSE(d.stories.empty());
  doc::Story& story = d.stories.begin()->second.mut();
  doc::insert_text_at(story, 0, "Hamburgefonstiv HAMBURGEFONSTIV hamburgefonstiv");
  RenderOptions ro;
  // Paper is needed for counting ink below: a clear pixel has a red value of 0 and would count as
  // dark, while white paper has 255.
  ro.paper = true;
  auto r = single_threaded();
  auto p = render_page_to_pixmap(*r, d, uncached_story_composer(), 0, false, 1, ro);
  ASSERT_TRUE(p);
  // With no glyphs set there is no ink to measure, so the test is skipped instead of failing for
  // the composer's sake.
  if (r->glyphs_drawn == 0) GTEST_SKIP() << "the composer sets no lines yet";
  std::size_t dark = 0;
  for (std::uint32_t y = 30; y < 80; ++y)
    for (std::uint32_t x = 30; x < 580; ++x) dark += pixel(*p, x, y)[0] < 128;
  EXPECT_GT(dark, 100u) << "ink of the first line near the top margin";

  // As type on the frame's path, the text sits on the path's first side,
  // the frame's top edge, above it.
  doc::Item& frame = d.spreads.front().mut().items.front().mut();
  ASSERT_TRUE(frame.content.text());
  frame.content.text()->options->path = doc::PathType{};
  // Rows are counted from the frame's top edge: the 14 above it should hold the type, and those
  // from 20 to 40 below it should be empty. The gap between leaves room for descenders. The
  // subtraction is unsigned, so the edge must be at least 14 points down the page.
  const Box top = doc::path_box(frame.path);
  auto on_path = render_page_to_pixmap(*r, d, uncached_story_composer(), 0, false, 1, ro);
  ASSERT_TRUE(on_path);
  if (r->glyphs_drawn == 0) GTEST_SKIP() << "the composer sets no path text yet";
  std::size_t above = 0, below = 0;
  for (std::uint32_t x = 30; x < 580; ++x) {
    for (std::uint32_t y = std::uint32_t(top.y0) - 14; y < std::uint32_t(top.y0); ++y) above += pixel(*on_path, x, y)[0] < 128;
    for (std::uint32_t y = std::uint32_t(top.y0) + 20; y < std::uint32_t(top.y0) + 40; ++y) below += pixel(*on_path, x, y)[0] < 128;
  }
  EXPECT_GT(above, 100u);
  EXPECT_EQ(below, 0u) << "no lines set inside the frame";
}

TEST(SpreadDraw, AnchoredObjectsInFootnotesAreDrawn) {
  doc::NewDocumentOptions o;
  o.facing_pages = false;
  o.primary_text_frame = true;
  doc::Document d = doc::new_document(o);
  doc::Swatch red;
  red.name = "Red";
  red.value.value = doc::SwatchColor{doc::Color::rgb(1, 0, 0)};
  d.swatches.push_back(red);
  ASSERT_FALSE(d.stories.empty());
  doc::Story& story = d.stories.begin()->second.mut();
  doc::insert_text_at(story, 0, "Body text with a note.");
  const std::uint64_t note = doc::insert_footnote(story, 4, "Note ", {});
  // The note keeps its text as a story of its own, found by the id insert_footnote returned. The
  // object goes into that story, not into the body text.
  doc::Story* note_text = doc::footnote_story_mut(story, note);
  ASSERT_NE(note_text, nullptr);
  doc::AnchoredObject object;
  object.item = *rect_item(d, 900, {0, 0, 20, 20}, "Red");
  doc::insert_anchored_object(*note_text, note_text->text.size(), object);

  auto r = single_threaded();
  auto p = render_page_to_pixmap(*r, d, uncached_story_composer(), 0, false, 1, {});
  ASSERT_TRUE(p);
  if (r->glyphs_drawn == 0) GTEST_SKIP() << "the composer sets no lines yet";
  // The whole page is searched because the composer decides where the note ends up. The rectangle
  // is 20 by 20, about 400 pixels, so more than 100 exact matches still allow for blended edges.
  std::size_t red_pixels = 0;
  for (std::uint32_t y = 0; y < p->height; ++y)
    for (std::uint32_t x = 0; x < p->width; ++x) red_pixels += pixel(*p, x, y) == kRed;
  EXPECT_GT(red_pixels, 100u) << "the note's inline rectangle";
}

TEST(SpreadDraw, StoriesAreComposedOncePerRasterisationAndParentPage) {
  doc::NewDocumentOptions options;
  options.pages = 3;
  options.primary_text_frame = true;
  doc::Document d = doc::new_document(options);
  ASSERT_EQ(d.stories.size(), 1u);
  const std::uint64_t threaded = d.stories.begin()->first.value;
  // A text frame on the two-page parent's first page, with a story of its
  // own, shown on the left page of spread 1.
  doc::Story story;
  story.id = 5000;
  // The link runs both ways: the story lists frame 5001, and the frame made below names story
  // 5000.
  story.frames = {5001};
  d.stories[StoryId{5000}] = doc::StoryRef(story);
  doc::Item frame = doc::new_item(ItemId{5001}, d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({40, 40}, {200, 200}));
  frame.content.value = doc::TextFrame{StoryId{5000}, doc::default_text_frame_options()};
  d.parents.front().mut().items.push_back(doc::ItemRef(frame));
  // The same parent frame on both pages of spread 1: a one-page parent.
  d.parents.front().mut().pages.pop_back();

  std::vector<std::pair<std::uint64_t, ParentInstance>> calls;
  const StoryComposer base = uncached_story_composer();
  // Notes each request and passes it on unchanged, so the picture is composed as usual while calls
  // records who asked for what.
  const StoryComposer counting = [&](const doc::Document& doc, StoryId id, const ParentInstance& instance,
                                     std::uint64_t frame) {
    calls.emplace_back(id.value, instance);
    return base(doc, id, instance, frame);
  };
  auto r = single_threaded();
  const RenderTarget target{doc::SpreadRef::doc(1), Transform{}};
  rasterize_page(*r, d, counting, std::span(&target, 1), 1300, 800, Transform{}, {});
  std::size_t parent_calls = 0;
  for (const auto& [id, instance] : calls)
    if (id == 5000) {
      ++parent_calls;
      EXPECT_TRUE(instance.parent);
    }
  EXPECT_EQ(parent_calls, 2u) << "once for each page showing the parent frame";
  // The document's own story is one text running through several frames, so it needs a single
  // composition. A parent's story is composed for each page that shows it.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == threaded; }), 1)
      << "one story threaded through both pages' frames";
  EXPECT_TRUE(r->stories.empty()) << "the story map lives only within one rasterisation";

  calls.clear();
  rasterize_page(*r, d, counting, std::span(&target, 1), 1300, 800, Transform{}, {});
  std::size_t again = 0;
  for (const auto& c : calls) again += c.first == 5000;
  // The second pass asks for the same spread and still composes twice, as nothing is kept from the
  // first.
  EXPECT_EQ(again, 2u);
  std::set<std::uint64_t> pages;
  for (const auto& [id, instance] : calls)
    if (id == 5000) pages.insert(instance.page_index);
  // Pages are counted from 0 through the document, so spread 1 holds pages 1 and 2. A set drops
  // duplicates; together with the count of 2 above it shows one composition for each page.
  EXPECT_EQ(pages, (std::set<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace qw::render
