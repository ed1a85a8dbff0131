// Pointer gestures by real presses, drags and wheel turns in the program's
// own frames: what the canvas makes of them, and what it must never see.
#include <gtest/gtest.h>

#include <cmath>

#include "program_window.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/tool.hpp"
#include "qw/desktop/shell/views.hpp"

namespace qw::desktop {
namespace {

ImVec2 canvas_centre(ProgramWindow& p) {
  const ScreenRect& c = *p.state().canvas_rect;
  return ImVec2((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
}

// Click, click, press and drag 40 points, click, and a click on the first
// point: the dragged anchor has symmetric handles, the path is closed. It
// came out with four corners.
TEST(CanvasGestures, ThePensDraggedAnchorKeepsItsHandles) {
  ProgramWindow p({.sample = false});
  p.run("file.new", "{}");
  p.key(uikit::kKeyA + ('p' - 'a'));
  ASSERT_EQ(p.state().engine.tool->id(), "pen");
  const ImVec2 c = canvas_centre(p);
  const ImVec2 a(c.x - 100, c.y - 80), b(c.x + 100, c.y - 80), d(c.x + 100, c.y + 80), e(c.x - 100, c.y + 80);
  p.click_at(a);
  p.click_at(b);
  p.drag(d, ImVec2(d.x + 40, d.y), 1);
  p.click_at(e);
  p.click_at(a);
  const engine::DocumentSlot& slot = *engine::active_slot(p.state().engine);
  ASSERT_EQ(slot.document->spreads[0]->items.size(), 1u);
  const doc::Item& path = *slot.document->spreads[0]->items.front();
  ASSERT_EQ(path.path.subpaths.size(), 1u);
  const auto& sub = path.path.subpaths.front();
  EXPECT_TRUE(sub.closed);
  ASSERT_EQ(sub.anchors.size(), 4u);
  const auto& dragged = sub.anchors[2];
  EXPECT_GT(std::hypot(dragged.out.x - dragged.p.x, dragged.out.y - dragged.p.y), 10) << "no handles: a corner";
  EXPECT_NEAR(dragged.in.x - dragged.p.x, -(dragged.out.x - dragged.p.x), 1e-6);
  EXPECT_NEAR(dragged.in.y - dragged.p.y, -(dragged.out.y - dragged.p.y), 1e-6);
  for (std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(sub.anchors[i].in, sub.anchors[i].p) << "anchor " << i;
}

}  // namespace
}  // namespace qw::desktop

namespace qw::desktop {
namespace {

// The wheel over the Swatches list scrolls the list, floating, in the
// icon column's flyout or docked, and never the canvas beneath.
TEST(CanvasGestures, TheWheelOverAPanelsListScrollsTheList) {
  struct Place {
    const char* name;
    const char* command;
    const char* params;
  } places[] = {
      {"floating", "window.panel.float", R"({"panel": "swatches", "x": 400, "y": 200})"},
      {"in the flyout", "window.panel", R"({"panel": "swatches"})"},
      {"docked", "window.panel.dock", R"({"panel": "swatches"})"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    ProgramWindow p;
    // Enough swatches that the list scrolls wherever it stands.
    for (int i = 1; i <= 16; ++i)
      p.run("swatch.create", "{\"name\": \"Extra " + std::to_string(i) + "\", \"color\": {\"c\": " +
                                 std::to_string(i * 5) + ", \"m\": 50, \"y\": 0, \"k\": 0}}");
    p.run(place.command, place.params);
    p.frames(4);
    const std::string chip = "swatch_chip:[Paper]";
    const std::optional<WidgetRect> before = p.rect(chip);
    ASSERT_TRUE(before);
    const CanvasView view = *active_view(p.state());
    p.wheel(ImVec2(before->max.x + 60, before->max.y + 40), -2);
    const std::optional<WidgetRect> after = p.rect(chip);
    EXPECT_TRUE(!after || after->min.y < before->min.y) << "the list did not scroll";
    EXPECT_EQ(active_view(p.state())->origin.y, view.origin.y) << "the canvas scrolled";
  }
}

}  // namespace
// A press on a floating panel's edge, a point or three outside it, is the
// panel's: with the rectangle tool a drag down from the bottom edge drew a
// thin rectangle, and with the selection tool the press deselected. The
// canvas a little further out is the canvas's.
TEST(CanvasGestures, APressOnAFloatingPanelsEdgeNeverReachesTheCanvas) {
  ProgramWindow p;
  p.run("window.panel.float", R"({"panel": "swatches", "x": 400, "y": 200, "width": 300, "height": 400})");
  p.frames(4);
  const std::optional<WidgetRect> body = p.rect("dock.body.swatches");
  ASSERT_TRUE(body);
  const float x0 = 400, y0 = 200, x1 = 700, y1 = 600;
  ASSERT_FLOAT_EQ(body->max.y, y1);
  struct Edge {
    const char* name;
    ImVec2 at, away;
  } edges[] = {
      {"bottom", {550, y1 + 1}, {0, 40}}, {"bottom, 3 points out", {550, y1 + 3}, {0, 40}},
      {"right", {x1 + 1, 400}, {40, 0}},  {"left", {x0 - 2, 400}, {-40, 0}},
      {"top", {550, y0 - 1}, {0, -40}},
  };
  p.key(uikit::kKeyA + ('m' - 'a'));
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    const std::size_t items = engine::active_slot(p.state().engine)->document->spreads[0]->items.size();
    p.drag(e.at, ImVec2(e.at.x + e.away.x, e.at.y + e.away.y));
    EXPECT_EQ(engine::active_slot(p.state().engine)->document->spreads[0]->items.size(), items) << "a rectangle drawn";
  }
  // Further out, the rectangle tool draws.
  const std::size_t items = engine::active_slot(p.state().engine)->document->spreads[0]->items.size();
  p.drag(ImVec2(550, y1 + 12), ImVec2(590, y1 + 60));
  EXPECT_EQ(engine::active_slot(p.state().engine)->document->spreads[0]->items.size(), items + 1);

  p.key(uikit::kKeyA + ('v' - 'a'));
  ASSERT_FALSE(engine::active_slot(p.state().engine)->selection.items.empty());
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    p.click_at(e.at);
    EXPECT_FALSE(engine::active_slot(p.state().engine)->selection.items.empty()) << "the press deselected";
  }
}

}  // namespace qw::desktop
