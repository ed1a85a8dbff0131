// The pasteboard, spreads, pages' margins, columns, bleed, baseline grid
// and guides as the canvas draws them.
#include "qw/desktop/canvas/decorations.hpp"

#include "canvas_test_support.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/doc/lookup.hpp"
#include "recording_painter.hpp"

namespace qw::desktop::testing {
namespace {

// These tests call the decoration painters with a RecordingPainter and then count or inspect the
// recorded shapes by operation and colour. A Scene holds a document, the interface state and a
// zoom; a test changes them and calls paint(), which lays the spreads out again, builds the view
// and replaces the earlier recording, so its counts concern the latest pass alone. The tests of
// clipping, the screen box, the dragged guide and the pasteboard call their functions directly,
// with a view or painter they prepare themselves. The palette test needs no painter and compares
// colours.
constexpr ScreenRect kCanvas{0, 0, 1000, 800};
constexpr Rgba kMargin{255, 56, 255, 255};
constexpr Rgba kBleed{255, 72, 103, 255};

struct Scene {
  doc::Document d = document(1);
  UiState ui;
  double zoom = 1;
  RecordingPainter p;

  // Set explicitly because the preview modes leave out the margins, bleed and guides that most
  // scenes look for.
  Scene() { ui.screen_mode = ScreenMode::normal; }
  void paint() {
    std::vector<engine::SpreadPlacement> layout = tools::compute_spread_layout(d, false).placements;
    // The view starts 10 points above and left of the first spread, so at zoom 1 the spread's top
    // left lands at screen (10, 10). The baseline grid test subtracts that same 10 from its screen
    // positions.
    ViewTransform t = make_view_transform(CanvasView{{layout[0].bounds.x0 - 10, layout[0].bounds.y0 - 10}, zoom, 0, true}, kCanvas);
    p.drawn.clear();
    paint_page_decorations(p, t, d, layout, ui, kCanvas, false);
  }
  // An ordinary guide is recorded as "line" and a liquid one as "dashed", so both are needed for
  // the number of guides shown.
  std::size_t guide_lines() const { return p.count("line", kGuideColor) + p.count("dashed", kGuideColor); }
};

TEST(Decorations, PreviewModesShowOnlyTheSpreadOutlines) {
  for (ScreenMode mode : {ScreenMode::preview, ScreenMode::presentation}) {
    Scene s;
    // The bleed and the guide are there to be left out: without them a single recorded shape would
    // not show that the preview modes suppress them.
    s.d.settings.bleed.top = 9;
    doc::spread_mut(s.d, doc::SpreadRef::doc(0))->pages[0].guides.push_back({doc::Orientation::kVertical, 100});
    s.ui.screen_mode = mode;
    s.paint();
    ASSERT_EQ(s.p.drawn.size(), 1u);
    EXPECT_EQ(s.p.drawn[0].op, "stroke_rect");
    EXPECT_EQ(s.p.drawn[0].color, kSpreadOutline);
  }
  // The pasteboard is black in the presentation mode.
  RecordingPainter p;
  paint_pasteboard(p, kCanvas, ScreenMode::presentation, CanvasColors{});
  paint_pasteboard(p, kCanvas, ScreenMode::normal, CanvasColors{});
  ASSERT_EQ(p.drawn.size(), 2u);
  EXPECT_EQ(p.drawn[0].color, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(p.drawn[1].color, CanvasColors{}.pasteboard);
}

// Of a long document's spreads only those whose box can reach the
// painter's clip are outlined and filled: one inside it, one crossing its
// edge and one just past it (within a stroke's reach) are, one further out
// is not.
TEST(Decorations, SpreadsOutsideTheClipAreLeftOut) {
  Scene s;
  s.d = document(4);
  s.ui.screen_mode = ScreenMode::preview;
  std::vector<engine::SpreadPlacement> layout = tools::compute_spread_layout(s.d, false).placements;
  ASSERT_EQ(layout.size(), 4u);
  const ViewTransform t =
      make_view_transform(CanvasView{{layout[0].bounds.x0 - 10, layout[0].bounds.y0 - 10}, 1, 0, true}, kCanvas);
  const ScreenRect second = spread_screen_box(t, layout[1]), third = spread_screen_box(t, layout[2]);
  // The gap must exceed 8 points for the cases below to differ. A clip ending at second.y1 + 1 is
  // then more than 7 points short of the third spread, while one at third.y0 - 2 is only 2 points
  // short and still within reach of its outline.
  ASSERT_LT(second.y1 + 8, third.y0);
  struct Case {
    const char* what;
    // Only the clip's bottom edge varies; the other three lie a million points out, so the
    // vertical position alone decides which spreads are drawn.
    float clip_y1;
    std::size_t spreads;
  };
  const Case cases[] = {
      {"the first spread and into the second", (second.y0 + second.y1) / 2, 2},
      {"just short of the third", third.y0 - 2, 3},
      {"well short of the third", second.y1 + 1, 2},
      {"all", 1e6f, 4},
  };
  for (const Case& c : cases) {
    s.p.clip_rect = {-1e6f, -1e6f, 1e6f, c.clip_y1};
    s.p.drawn.clear();
    paint_page_decorations(s.p, t, s.d, layout, s.ui, kCanvas, false);
    EXPECT_EQ(s.p.count("stroke_rect", kSpreadOutline), c.spreads) << c.what;
    // Cleared so that the next count covers the filled boxes alone. The outlines and the fills are
    // held to the same number, as both have to skip the same spreads.
    s.p.drawn.clear();
    paint_spread_boxes(s.p, t, layout);
    EXPECT_EQ(s.p.count("fill_rect", Rgba{0, 0, 0, 255}), c.spreads) << c.what;
  }
}

// A spread's box on screen is the tightest one holding its four corners,
// at every turn of the view and at zooms below and above one.
TEST(Decorations, ASpreadsScreenBoxHoldsItsCornersAtEveryTurn) {
  engine::SpreadPlacement placement;
  // The box is 612.5 by 792 and starts at a negative x, so swapped axes or a lost sign after a
  // turn would change the result.
  placement.bounds = Box{-40, 25, 572.5, 817};
  for (std::uint8_t rotation = 0; rotation < 4; ++rotation)
    for (double zoom : {0.37, 1.0, 4.2}) {
      const ViewTransform t = make_view_transform(CanvasView{{-80, 10}, zoom, rotation, true}, kCanvas);
      const Box& b = placement.bounds;
      const ScreenPoint corners[4] = {canvas_to_screen_point(t, {b.x0, b.y0}), canvas_to_screen_point(t, {b.x1, b.y0}),
                                      canvas_to_screen_point(t, {b.x1, b.y1}), canvas_to_screen_point(t, {b.x0, b.y1})};
      // The expected box starts as a point at the first corner and grows over all four, because a
      // turn changes which corner ends up at the top left.
      ScreenRect want{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
      for (const ScreenPoint& c : corners) {
        want.x0 = std::min(want.x0, c.x);
        want.y0 = std::min(want.y0, c.y);
        want.x1 = std::max(want.x1, c.x);
        want.y1 = std::max(want.y1, c.y);
      }
      const ScreenRect got = spread_screen_box(t, placement);
      // The rotation is cast to int because a std::uint8_t would be streamed as a character.
      EXPECT_FLOAT_EQ(got.x0, want.x0) << "turn " << int(rotation) << " zoom " << zoom;
      EXPECT_FLOAT_EQ(got.y0, want.y0) << "turn " << int(rotation) << " zoom " << zoom;
      EXPECT_FLOAT_EQ(got.x1, want.x1) << "turn " << int(rotation) << " zoom " << zoom;
      EXPECT_FLOAT_EQ(got.y1, want.y1) << "turn " << int(rotation) << " zoom " << zoom;
    }
}

TEST(Decorations, MarginsBleedAndGuidesFollowTheGuidesSwitch) {
  Scene s;
  s.paint();
  EXPECT_EQ(s.p.count("polyline", kMargin), 1u);
  EXPECT_EQ(s.p.count("polyline", kBleed), 0u);  // no bleed, no bleed box
  // One side with a bleed is enough for the bleed box to be drawn; the other sides are not
  // touched.
  s.d.settings.bleed.outside = 9;
  s.paint();
  EXPECT_EQ(s.p.count("polyline", kBleed), 1u);
  // The guides switch governs the page's margin and bleed boxes too, not just the ruler guides.
  s.ui.guides = false;
  s.paint();
  EXPECT_EQ(s.p.count("polyline", kBleed), 0u);
  EXPECT_EQ(s.p.count("polyline", kMargin), 0u);
}

TEST(Decorations, GuidesOnHiddenLayersStayHiddenAndSpreadGuidesRunPastTheSpread) {
  Scene s;
  s.d.layers.push_back(doc::Layer{LayerId{2}, "Hidden", {}, false});
  auto& guides = doc::spread_mut(s.d, doc::SpreadRef::doc(0))->pages[0].guides;
  // The three guides differ in what decides their drawing: this one sits on the invisible layer 2,
  // the next is a spread guide and the last is liquid. Two remain on screen, the spread guide
  // solid and the liquid one dashed.
  guides.push_back({doc::Orientation::kVertical, 100, false, false, LayerId{2}});
  guides.push_back({doc::Orientation::kHorizontal, 50, true});
  guides.push_back({doc::Orientation::kVertical, 200, false, false, std::nullopt, true});  // liquid
  s.paint();
  ASSERT_EQ(s.guide_lines(), 2u);
  EXPECT_EQ(s.p.count("dashed", kGuideColor), 1u);
  const Drawn* spread_guide = nullptr;
  // The liquid guide is recorded as "dashed" and the hidden one not at all, so the solid line
  // found here can only be the spread guide.
  for (const Drawn& d : s.p.drawn)
    if (d.op == "line" && d.color == kGuideColor) spread_guide = &d;
  ASSERT_NE(spread_guide, nullptr);
  const doc::Page& page = s.d.spreads[0]->pages[0];
  // 36 points past each end at zoom 1.
  EXPECT_NEAR(spread_guide->points[1].x - spread_guide->points[0].x, page.width + 72, 1e-3);
}

TEST(Decorations, TheBaselineGridStartsAtItsStartAndHidesBelowItsThreshold) {
  Scene s;
  s.ui.baseline_grid = true;
  Rgba grid{112, 164, 184, 204};  // (140, 205, 230) × 0.8
  // Gives the page position of the first grid line in drawing order, or -1 when there is none. It
  // takes off the view's offset of 10 but does not divide by the zoom, so it holds at zoom 1 only.
  auto first_line = [&]() -> double {
    for (const Drawn& d : s.p.drawn)
      if (d.op == "line" && d.color == grid) return d.points[0].y - 10;
    return -1;
  };
  // Start 36, every 12 points: nothing above 36 (there were lines at 0, 12
  // and 24), 36 … 780 on the 792-point page.
  s.d.settings.baseline_grid.start = 36;
  s.d.settings.baseline_grid.increment = 12;
  s.paint();
  EXPECT_NEAR(first_line(), 36, 1e-3);
  // From 36 to 780 in steps of 12 is 744 / 12 = 62 steps, hence 63 lines.
  EXPECT_EQ(s.p.count("line", grid), 63u);
  // A Start above the page: its first line on the page, −5 + 100 = 95.
  s.d.settings.baseline_grid.start = -5;
  s.d.settings.baseline_grid.increment = 100;
  s.paint();
  // 95 to 695 in steps of 100 makes 7 lines; the next, at 795, would be past the 792-point page.
  EXPECT_EQ(s.p.count("line", grid), 7u);  // 95 … 695
  EXPECT_NEAR(first_line(), 95, 1e-3);
  s.d.settings.baseline_grid.increment = 0.25;  // taken as 1
  s.paint();
  // One line a point gives 792 on a 792-point page, so the two page edges do not both carry a
  // line. An increment really used as 0.25 would give about four times as many.
  EXPECT_EQ(s.p.count("line", grid), 792u);
  s.zoom = 0.5;  // below the threshold of 0.75
  s.paint();
  EXPECT_EQ(s.p.count("line", grid), 0u);
}

TEST(Decorations, TheDraggedGuideCrossesTheCanvasDashedForALiquidOne) {
  RecordingPainter p;
  GuideDrag drag{GuideDrag::kNewGuide, 0, 0, 0, ScreenPoint{300, 200}, true};
  paint_dragged_guide(p, kCanvas, drag, false);
  paint_dragged_guide(p, kCanvas, drag, true);
  drag.vertical = false;
  drag.target = GuideDrag::kDocGuide;
  paint_dragged_guide(p, kCanvas, drag, true);  // an existing guide stays as it is
  // The painter is not cleared between the calls, so the three guides are found in the order they
  // were painted.
  ASSERT_EQ(p.drawn.size(), 3u);
  EXPECT_EQ(p.drawn[0].op, "line");
  // A vertical guide takes only its x from the pointer, here 300, and spans the canvas from 0 to
  // 800. The horizontal one below takes only the y of 200 and spans 0 to 1000.
  EXPECT_EQ(p.drawn[0].points, (std::vector<ScreenPoint>{{300, 0}, {300, 800}}));
  EXPECT_EQ(p.drawn[1].op, "dashed");
  EXPECT_EQ(p.drawn[2].op, "line");
  EXPECT_EQ(p.drawn[2].points, (std::vector<ScreenPoint>{{0, 200}, {1000, 200}}));
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

TEST(CanvasColours, TakenFromThePaletteWithTheBuiltInOnesWithout) {
  // Without a palette the built-in colours are used, so a caller may pass null.
  EXPECT_EQ(canvas_colors(nullptr), CanvasColors{});
  // The dark scheme is the one the built-in colours come from.
  UiPalette dark = build_ui_palette(Brightness::Dark);
  EXPECT_EQ(canvas_colors(&dark), CanvasColors{});
  // The comparison with the dark palette would also hold if the argument were ignored, so the
  // light one is checked against literal values.
  UiPalette light = build_ui_palette(Brightness::Light);
  CanvasColors c = canvas_colors(&light);
  EXPECT_EQ(c.pasteboard, (Rgba{0xD4, 0xD4, 0xD4, 255}));
  EXPECT_EQ(c.ruler_background, (Rgba{0xF2, 0xF2, 0xF2, 255}));
  EXPECT_EQ(c.ruler_numbers, (Rgba{0x1E, 0x1E, 0x1E, 255}));
  EXPECT_EQ(c.overlay_guides, (Rgba{0x00, 0xC8, 0x53, 255}));
  EXPECT_EQ(c.badge_background, (Rgba{0x3F, 0x3F, 0x3F, 0xE6}));
}

}  // namespace
}  // namespace qw::desktop::testing
