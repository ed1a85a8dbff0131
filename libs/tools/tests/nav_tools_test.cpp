// The hand and zoom tools: what each pointer event asks of the view, the
// cursor they show and when they hold the pointer. Neither edits the
// document.
#include <cmath>
#include <vector>

#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

struct Event {
  PointerPhase phase;
  double x, y;
  bool alt = false;
  double zoom = 1;  // the view's zoom at this event
};

// The outcome of each event, one text per event, sent to a fresh tool.
std::vector<std::string> play(std::string_view tool_id, const std::vector<Event>& events) {
  Fixture f;
  auto tool = make_tool(tool_id);
  std::vector<std::string> out;
  for (const Event& e : events) {
    f.view.zoom = e.zoom;
    engine::Mods mods;
    mods.alt = e.alt;
    out.push_back(outcome_text(tool->on_pointer(f.ctx(), ev(e.phase, e.x, e.y, mods))));
  }
  return out;
}

TEST(HandTool, PansByTheMovementInScreenPixelsAndPowerZooms) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> outcomes;
  };
  const Case cases[] = {
      // 10 pixels right at zoom 2 is 5 canvas points: the request is in
      // pixels, from the press point (the canvas scrolls it back under
      // the pointer).
      {"a drag pans",
       {{P::Down, 100, 100, false, 2}, {P::Drag, 105, 100, false, 2}, {P::Up, 105, 100, false, 2}},
       {"", R"(View({"pan":[10,0]}))", ""}},
      {"each drag from the press point",
       {{P::Down, 0, 0}, {P::Drag, 3, -4}, {P::Drag, 1, 2}},
       {"", R"(View({"pan":[3,-4]}))", R"(View({"pan":[1,2]}))"}},
      {"alt at the press: power zoom",
       {{P::Down, 10, 20, true}, {P::Drag, 30, 40, true}, {P::Drag, 35, 45, false}, {P::Up, 50, 60, false}},
       {R"(View({"at":[10,20],"powerZoom":"start"}))", R"(View({"at":[30,40],"powerZoom":"move"}))",
        R"(View({"at":[35,45],"powerZoom":"move"}))", R"(View({"at":[50,60],"powerZoom":"end"}))"}},
      {"alt only after the press: the drag pans",
       {{P::Down, 0, 0}, {P::Drag, 4, 0, true}, {P::Up, 4, 0, true}}, {"", R"(View({"pan":[4,0]}))", ""}},
      {"nothing pressed: moves and drags ask nothing",
       {{P::Move, 5, 5}, {P::Drag, 9, 9}, {P::Up, 9, 9}, {P::Drag, 12, 12}}, {"", "", "", ""}},
      {"a power zoom ends with its release; the next press pans",
       {{P::Down, 0, 0, true}, {P::Up, 0, 0, true}, {P::Down, 0, 0}, {P::Drag, 2, 0}},
       {R"(View({"at":[0,0],"powerZoom":"start"}))", R"(View({"at":[0,0],"powerZoom":"end"}))", "",
        R"(View({"pan":[2,0]}))"}},
  };
  for (const Case& c : cases) EXPECT_EQ(play("hand", c.events), c.outcomes) << c.what;
}

TEST(HandTool, GrabsWhilePressed) {
  Fixture f;
  auto tool = make_tool("hand");
  EXPECT_EQ(tool->cursor_at(f.ctx(), {0, 0}, {}), engine::CursorKind::Grab);
  EXPECT_FALSE(tool->is_busy());
  (void)tool->on_pointer(f.ctx(), ev(P::Down, 0, 0));  // a press asks nothing of the view
  EXPECT_EQ(tool->cursor_at(f.ctx(), {0, 0}, {}), engine::CursorKind::Grabbing);
  EXPECT_TRUE(tool->is_busy());
  EXPECT_FALSE(tool->takes_keyboard(f.ctx()));
  (void)tool->on_pointer(f.ctx(), ev(P::Up, 0, 0));
  EXPECT_FALSE(tool->is_busy());
}

// The zoom asked for as the factor of a "zoomAt" request.
double factor_of(const std::string& outcome) {
  const std::size_t at = outcome.find("\"factor\":");
  if (at == std::string::npos) return std::nan("");
  return std::stod(outcome.substr(at + 9));
}

TEST(ZoomTool, ClicksZoomByTwoAndAltClicksByAHalf) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> outcomes;
  };
  const Case cases[] = {
      {"a click zooms in about the release point",
       {{P::Down, 10, 10}, {P::Up, 12, 14}}, {"", R"(View({"factor":2,"zoomAt":[12,14]}))"}},
      {"alt at the release zooms out", {{P::Down, 10, 10}, {P::Up, 10, 10, true}},
       {"", R"(View({"factor":0.5,"zoomAt":[10,10]}))"}},
      // Under 3 screen pixels across (2.9 here), however far down: a click.
      {"a drag mostly down is a click",
       {{P::Down, 0, 0}, {P::Drag, 2.9, 500}, {P::Up, 2.9, 500}},
       {"", "", R"(View({"factor":2,"zoomAt":[2.9,500]}))"}},
      {"a release with no press zooms like a click", {{P::Up, 7, 8}}, {R"(View({"factor":2,"zoomAt":[7,8]}))"}},
      {"a drag with no press asks nothing", {{P::Drag, 50, 0}, {P::Move, 60, 0}}, {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(play("zoom", c.events), c.outcomes) << c.what;
}

// Scrubbing: the zoom at the press times e^(d / 150), d the pixels across
// at the zoom in force, kept within 0.05 … 40; the factor is that over the
// zoom in force, about the press point.
TEST(ZoomTool, ScrubbingZoomsFromTheZoomAtThePress) {
  struct Case {
    const char* what;
    double press_zoom;
    double drag_x, drag_zoom;
    double factor;
  };
  const Case cases[] = {
      {"150 pixels right multiplies by e", 1, 150, 1, std::exp(1.0)},
      {"150 pixels left divides by e", 1, -150, 1, std::exp(-1.0)},
      // One point across at zoom 4 is 4 pixels.
      {"pixels at the zoom in force", 4, 4, 4, std::exp(4.0 / 150)},
      // The view zoomed to 2 by the scrub so far; back at the press point
      // the factor returns to the press zoom.
      {"back at the press point", 1, 0, 2, 0.5},
      // At 40 already, further right asks for no change.
      {"at the upper bound", 40, 10, 40, 1},
      {"at the lower bound", 0.05, -100, 0.05, 1},
      {"the bound is kept from below", 1, -1000, 1, 0.05},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got =
        play("zoom", {{P::Down, 0, 0, false, c.press_zoom},
                      {P::Drag, 3 / c.press_zoom, 0, false, c.press_zoom},  // 3 pixels: the scrub starts
                      {P::Drag, c.drag_x / c.drag_zoom, 0, false, c.drag_zoom},
                      {P::Up, 0, 0, false, c.drag_zoom}});
    ASSERT_EQ(got.size(), 4u) << c.what;
    EXPECT_TRUE(got[2].ends_with(R"("zoomAt":[0,0]}))")) << c.what << ": " << got[2];
    EXPECT_NEAR(factor_of(got[2]), c.factor, 1e-9 * c.factor) << c.what << ": " << got[2];
    EXPECT_EQ(got[3], "") << c.what;
  }
}

TEST(ZoomTool, CursorFollowsAltAndBusyOnlyWhileScrubbing) {
  Fixture f;
  auto tool = make_tool("zoom");
  engine::Mods with_alt;
  with_alt.alt = true;
  EXPECT_EQ(tool->cursor_at(f.ctx(), {0, 0}, {}), engine::CursorKind::ZoomIn);
  EXPECT_EQ(tool->cursor_at(f.ctx(), {0, 0}, with_alt), engine::CursorKind::ZoomOut);
  (void)tool->on_pointer(f.ctx(), ev(P::Down, 0, 0));
  EXPECT_FALSE(tool->is_busy());  // pressed, not yet scrubbing
  (void)tool->on_pointer(f.ctx(), ev(P::Drag, 10, 0));
  EXPECT_TRUE(tool->is_busy());
  (void)tool->on_pointer(f.ctx(), ev(P::Up, 10, 0));
  EXPECT_FALSE(tool->is_busy());
  EXPECT_FALSE(tool->takes_keyboard(f.ctx()));
}

}  // namespace
}  // namespace qw::tools::testing
