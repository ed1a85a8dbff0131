/*
 * Checks when a finished render may be reused instead of drawn again. Most tests build a memo from
 * a request without drawing anything, change one input and ask whether the memo still matches. The
 * last one drives a real page renderer and follows its counters and the frame it keeps between
 * calls. Colour settings live outside the request, so the test that changes them installs the
 * original ones again for those that follow.
 */
#include "qw/render/render_memo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "qw/color/engine.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

// Holds one spread, one parent spread and one story, so that the cases below which replace or copy
// a single record have one to work on.
doc::Document snapshot() {
  doc::Document d;
  d.spreads.push_back(doc::SpreadHandle(doc::Spread{}));
  d.parents.push_back(doc::SpreadHandle(doc::Spread{}));
  d.stories.emplace(StoryId{1}, doc::StoryRef(doc::Story{}));
  return d;
}

// The bytes follow from their index alone, so two pictures of one size are equal and can stand for
// the same render. Values wrap at 256: byte 37 is 259, stored as 3.
images::Pixmap picture(std::uint32_t w, std::uint32_t h) {
  images::Pixmap p{w, h, images::PixelBytes(std::size_t(w) * h * 4, 0)};
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return p;
}

// `Request{snapshot()}` sets the document alone and leaves the rest at these defaults, so two
// fresh requests differ only in what a test edits.
struct Request {
  doc::Document document;
  std::vector<RenderTarget> spreads{{doc::SpreadRef::doc(0), Transform::translate(10, 0)}};
  RenderOptions options;
  std::uint32_t width = 20, height = 10;
  Transform view = Transform::scale(2, 2);
  std::uint16_t threads = 3;

  bool matches(const RenderMemo& memo) const {
    return render_memo_matches(memo, document, spreads, options, width, height, view, threads);
  }
  // The requested size reaches the memo only through the picture, which is why both sides are
  // clamped here first, as a renderer's output would be.
  RenderMemo memo(const RenderStats& stats = {}) const {
    return build_render_memo(document, spreads, options, picture(clamp_render_side(width), clamp_render_side(height)),
                             view, stats, threads);
  }
};

TEST(RenderMemo, RepeatedRequestMatchesWithIdenticalPixels) {
  Request request{snapshot()};
  const RenderStats stats{12, 340, 5600};
  const RenderMemo memo = request.memo(stats);
  EXPECT_TRUE(request.matches(memo));
  EXPECT_EQ(memo.pixels, picture(20, 10));
  EXPECT_EQ(memo.stats, stats);
  // A copy of the snapshot shares its records: still the same document.
  Request copy = request;
  EXPECT_TRUE(copy.matches(memo));
}

TEST(RenderMemo, AnyDifferenceDrawsAgain) {
  using Edit = std::function<void(Request&)>;
  struct Case {
    const char* name;
    Edit edit;
  };
  // Several edits leave the content equal and only put a new record in place of the shared one.
  // They must count as differences too, because records are matched by identity and not by reading
  // through their content.
  const Case cases[] = {
      {"an option flag", [](Request& r) { r.options.output = true; }},
      {"an excluded item", [](Request& r) { r.options.excluded.push_back(ItemId{4}); }},
      {"the separation shown", [](Request& r) { r.options.plate_mode = true; }},
      {"the thread count", [](Request& r) { r.threads = 4; }},
      {"one number of the view", [](Request& r) { r.view.f = 0.5; }},
      {"a NaN in the view", [](Request& r) { r.view.e = std::nan(""); }},
      {"the width", [](Request& r) { r.width = 21; }},
      {"a spread's placement", [](Request& r) { r.spreads[0].placement.e = 11; }},
      {"another spread", [](Request& r) { r.spreads[0].spread = doc::SpreadRef::parent(0); }},
      {"one more spread", [](Request& r) { r.spreads.push_back(r.spreads[0]); }},
      {"a spread copied back to the same content",
       [](Request& r) { r.document.spreads[0] = doc::SpreadHandle(*r.document.spreads[0]); }},
      {"a parent spread copied", [](Request& r) { r.document.parents[0] = doc::SpreadHandle(*r.document.parents[0]); }},
      {"a story copied", [](Request& r) { r.document.stories[StoryId{1}].mut(); }},
      {"styles copied", [](Request& r) { r.document.styles = Shared<doc::Styles>(*r.document.styles); }},
      {"a story added", [](Request& r) { r.document.stories.emplace(StoryId{2}, doc::StoryRef(doc::Story{})); }},
      {"the title", [](Request& r) { r.document.title = "x"; }},
      {"a swatch", [](Request& r) { r.document.swatches.emplace_back(); }},
      {"the unsaved scratch value", [](Request& r) { r.document.scratch = 1; }},
      {"a NaN in the settings", [](Request& r) { r.document.settings.page_width = std::nan(""); }},
  };
  for (const auto& c : cases) {
    Request request{snapshot()};
    Edit edit = c.edit;
    // The edit has to come before the memo here. Made afterwards, it would set a NaN against an
    // ordinary number, which differs anyway and would show nothing about NaN against NaN.
    if (std::string_view(c.name) == "a NaN in the settings") {
      // NaN in the memo's own copy: equal records still never match.
      edit(request);
      EXPECT_FALSE(request.matches(request.memo())) << c.name;
      continue;
    }
    // The memo is taken before the edit and keeps the old state. Each case starts from a fresh
    // request, so a mismatch can come only from its own edit.
    const RenderMemo memo = request.memo();
    edit(request);
    EXPECT_FALSE(request.matches(memo)) << c.name;
  }
}

// Every option counts, the plate too when plate mode is off.
TEST(RenderMemo, PlateCountsInAndOutOfPlateMode) {
  for (bool plate_mode : {false, true}) {
    Request request{snapshot()};
    request.options.plate_mode = plate_mode;
    const RenderMemo memo = request.memo();
    EXPECT_TRUE(request.matches(memo)) << plate_mode;
    // Only the plate number changes after the memo is built; the mode stays as it was, so the
    // mismatch is due to the plate alone.
    request.options.plate = 3;
    EXPECT_FALSE(request.matches(memo)) << plate_mode;
  }
}

TEST(RenderMemo, ColourSettingsAreChecked) {
  Request request{snapshot()};
  const RenderMemo memo = request.memo();
  const color::ColorSettings original = color::get_color_settings();
  color::ColorSettings changed = original;
  changed.bpc = !changed.bpc;
  ASSERT_TRUE(color::install_color_settings(changed));
  // Nothing in the request has changed: the match also compares the colour settings in force now
  // with those the memo was built under.
  EXPECT_FALSE(request.matches(memo));
  ASSERT_TRUE(color::install_color_settings(original));
  // The same memo is good again once equal settings are back, so changing them does not spoil it
  // for good.
  EXPECT_TRUE(request.matches(memo));
}

TEST(RenderMemo, SizesAreClampedBeforeComparing) {
  Request zero{snapshot()};
  zero.width = zero.height = 0;
  Request one = zero;
  one.width = one.height = 1;
  // A side of 0 is drawn as 1, so both requests ask for the same picture, and the match holds
  // whichever of them built the memo.
  EXPECT_TRUE(one.matches(zero.memo()));
  EXPECT_TRUE(zero.matches(one.memo()));
  EXPECT_EQ(clamp_render_side(70000), 65024u);

  // A picture of 4096 × 4096 is still kept, while one more column is too much. With the last
  // argument false even a 10 × 10 picture is not kept.
  EXPECT_TRUE(render_memo_worth_keeping(4096, 4096, true));
  EXPECT_FALSE(render_memo_worth_keeping(4097, 4096, true));
  EXPECT_FALSE(render_memo_worth_keeping(10, 10, false));
  EXPECT_TRUE(render_memo_worth_keeping(0, 0, true));
}

// A Letter page in the CMYK blend space with a translucent red square: its
// transparency is composited through CMYK, the costly path.
doc::Document cmyk_blended_page() {
  doc::Document d = testing::letter_document();
  d.settings.blend_space = doc::BlendSpace::kCmyk;
  doc::ItemRef square = testing::rect_item(d, 100, {50, 50, 300, 300}, "Red");
  square.mut().opacity = 0.5f;
  testing::add_to_first_spread(d, std::move(square));
  return d;
}

TEST(RenderMemo, RendererAnswersARepeatedCostlyRenderWithoutDrawing) {
  const doc::Document d = cmyk_blended_page();
  auto renderer = create_page_renderer();
  RenderOptions costly;
  costly.cmyk_blend = true;
  costly.background = std::array<std::uint8_t, 4>{255, 255, 255, 255};
  const RenderTarget targets[] = {{doc::SpreadRef::doc(0), Transform{}}};
  const StoryComposer composer = uncached_story_composer();
  auto render = [&](const RenderOptions& options) {
    // A Letter page is 612 × 792 points, so at a scale of 0.5 it fills the 306 × 396 picture
    // exactly.
    return rasterize_page(*renderer, d, composer, targets, 306, 396, Transform::scale(0.5, 0.5), options);
  };

  const images::Pixmap first = render(costly);
  ASSERT_EQ(renderer->full_rasterisations, 1u);
  ASSERT_TRUE(renderer->last_frame);
  const std::uint64_t items = renderer->items_drawn;
  // Cleared so that the check after the second render means something: the count can return to its
  // earlier value only if the memo's statistics are put back.
  renderer->items_drawn = 0;
  const images::Pixmap second = render(costly);
  EXPECT_EQ(renderer->full_rasterisations, 1u);  // nothing drawn
  EXPECT_EQ(second, first);
  EXPECT_EQ(renderer->items_drawn, items);  // the memo's statistics

  // Another option draws again; a render that composites nothing in CMYK
  // drops the memo and keeps none.
  RenderOptions output = costly;
  output.output = true;
  render(output);
  EXPECT_EQ(renderer->full_rasterisations, 2u);
  // The changed option forced a drawing, but the page was still composited in CMYK, so a new frame
  // is kept in place of the old one.
  ASSERT_TRUE(renderer->last_frame);
  RenderOptions plain = costly;
  plain.cmyk_blend = false;
  render(plain);
  EXPECT_EQ(renderer->full_rasterisations, 3u);
  EXPECT_FALSE(renderer->last_frame);
  render(plain);
  // This request repeats the one before it exactly and is still drawn, since no frame was kept to
  // answer it.
  EXPECT_EQ(renderer->full_rasterisations, 4u);
}

}  // namespace
}  // namespace qw::render
