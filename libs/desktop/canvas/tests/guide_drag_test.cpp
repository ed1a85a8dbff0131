// Guides dragged out of the rulers, moved and deleted, frame by frame.
#include "qw/desktop/canvas/guide_drag.hpp"

#include "canvas_test_support.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/interaction.hpp"

namespace qw::desktop::testing {
namespace {

// The widget with its rulers at (0, 0); the drawing area 15 points in.
// The parameters as the command reads them.
std::string as_sent(const json::Value& v) { return json::to_compact(v).value(); }

constexpr ScreenRect kWidget{0, 0, 1015, 815};
constexpr ScreenRect kCanvas{15, 15, 1015, 815};

struct Fixture {
  AppState state;
  ViewTransform t;
  std::vector<engine::SpreadPlacement> layout;

  // Two single pages side by side on the first spread, a second spread
  // below; zoom 0.5 with the first spread's top left at screen (65, 65).
  Fixture() : state(make()) {
    layout = active_spread_layout(state)->placements;
    show(state, kCanvas, CanvasView{{layout[0].bounds.x0 - 100, layout[0].bounds.y0 - 100}, 0.5, 0, true});
    t = make_view_transform(*active_view(state), kCanvas);
    engine::activate_tool(state.engine, "selection");
  }
  static AppState make() {
    doc::Document d = document(2);
    doc::Spread& s = *doc::spread_mut(d, doc::SpreadRef::doc(0));
    doc::Page second = s.pages[0];
    second.x = s.pages[0].x + s.pages[0].width + 100;  // a gap between the pages
    s.pages.push_back(second);
    s.pages[0].guides.push_back({doc::Orientation::kHorizontal, 200});
    return state_with(std::move(d));
  }
  ScreenPoint screen(std::size_t spread, Point p) const {
    return canvas_to_screen_point(t, layout[spread].transform.apply(p));
  }
  const doc::Page& page(std::size_t spread, std::size_t i) const {
    return active_document(state)->spreads[spread]->pages[i];
  }

  // A press at `from`, a frame of dragging to the middle and a release at
  // `to`: the command the release runs, after checking every frame of the
  // drag ended the pass.
  std::optional<GuideCommand> drag(ScreenPoint from, ScreenPoint to) {
    GuideDragInput in{true, false, true, from, from, kWidget, kCanvas};
    GuideDragStep step = step_guide_drag(state, t, std::nullopt, in);
    if (!step.drag) return std::nullopt;
    EXPECT_TRUE(step.ends_pass);
    in.pressed = false;
    in.pointer = ScreenPoint{(from.x + to.x) / 2, (from.y + to.y) / 2};
    step = step_guide_drag(state, t, step.drag, in);
    EXPECT_TRUE(step.ends_pass);
    EXPECT_EQ(step.cursor, step.drag->vertical ? GuideCursor::kResizeHorizontal : GuideCursor::kResizeVertical);
    in.released = true;
    in.pointer = to;
    step = step_guide_drag(state, t, step.drag, in);
    EXPECT_TRUE(step.ends_pass);
    EXPECT_FALSE(step.drag);
    return step.command;
  }
  bool starts(ScreenPoint at) {
    GuideDragInput in{true, false, true, at, at, kWidget, kCanvas};
    return step_guide_drag(state, t, std::nullopt, in).drag.has_value();
  }
};

TEST(GuideDrag, NewGuidesComeOutOfTheRulers) {
  Fixture f;
  const doc::Page& p0 = f.page(0, 0);
  const doc::Page& p1 = f.page(0, 1);
  ScreenPoint top_ruler{400, 7}, left_ruler{7, 400};
  EXPECT_FALSE(f.starts({7, 7}));  // the corner where the rulers meet

  // From the top ruler onto the first page: a horizontal page guide.
  std::optional<GuideCommand> c = f.drag(top_ruler, f.screen(0, {p0.x + 100, 300}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, "guide.add");
  EXPECT_EQ(as_sent(c->params), as_sent(parse(R"({"spread": {"kind": "doc", "index": 0}, "orientation": "horizontal",
      "position": 300.0, "at": )" + std::to_string(int(p0.x + 100)) +
                                  R"(.0, "spreadGuide": false, "liquid": false, "page": 0})")));

  // From the left ruler into the gap between the pages: a spread guide.
  c = f.drag(left_ruler, f.screen(0, {p0.x + p0.width + 50, 300}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->params["orientation"], json::Value("vertical"));
  EXPECT_EQ(c->params["position"], json::Value(p0.x + p0.width + 50));
  EXPECT_EQ(c->params["spreadGuide"], json::Value(true));
  EXPECT_EQ(c->params["liquid"], json::Value(false));
  EXPECT_EQ(c->params.find("page"), nullptr);

  // With the page tool onto the second page: a liquid guide.
  engine::activate_tool(f.state.engine, "page");
  c = f.drag(left_ruler, f.screen(0, {p1.x + 10, 300}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->params["liquid"], json::Value(true));
  EXPECT_EQ(c->params["page"], json::Value(1));

  // Released back on the ruler strip: nothing is made.
  EXPECT_FALSE(f.drag(top_ruler, {400, 10}));
}

TEST(GuideDrag, ExistingGuidesAreMovedOnTheirSpreadAndDeletedOffTheCanvas) {
  Fixture f;
  const doc::Page& p0 = f.page(0, 0);
  ScreenPoint on_guide = f.screen(0, {p0.x + 100, 200});
  std::optional<GuideCommand> c = f.drag(on_guide, f.screen(0, {p0.x + 100, 260}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, "guide.move");
  EXPECT_EQ(as_sent(c->params), as_sent(parse(R"({"spread": {"kind": "doc", "index": 0}, "page": 0, "index": 0, "position": 260.0})")));
  // Over another spread: nothing.
  EXPECT_FALSE(f.drag(on_guide, f.screen(1, {100, 100})));
  // Onto the ruler strip: deleted.
  c = f.drag(on_guide, {400, 5});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, "guide.delete");
  EXPECT_EQ(as_sent(c->params), as_sent(parse(R"({"spread": {"kind": "doc", "index": 0}, "page": 0, "index": 0})")));

  // The commands do what they say.
  for (const char* step : {"add", "move", "delete"}) {
    std::optional<GuideCommand> cmd;
    if (std::string_view(step) == "add") cmd = f.drag({400, 7}, f.screen(0, {p0.x + 100, 400}));
    if (std::string_view(step) == "move") cmd = f.drag(f.screen(0, {p0.x + 100, 400}), f.screen(0, {p0.x + 100, 500}));
    if (std::string_view(step) == "delete") cmd = f.drag(f.screen(0, {p0.x + 100, 500}), {5, 400});
    ASSERT_TRUE(cmd) << step;
    ASSERT_TRUE(run_command_from_gui(f.state, cmd->id, cmd->params)) << step;
  }
  EXPECT_EQ(f.page(0, 0).guides.size(), 1u);  // the first guide alone, as it was
  EXPECT_EQ(f.page(0, 0).guides[0].position, 200);
}

TEST(GuideDrag, PressesThatStartNoDrag) {
  Fixture f;
  const doc::Page& p0 = f.page(0, 0);
  ScreenPoint on_guide = f.screen(0, {p0.x + 100, 200});
  ASSERT_TRUE(f.starts(on_guide));
  ASSERT_TRUE(f.starts({400, 7}));

  f.state.ui.guides = false;  // hidden guides
  EXPECT_FALSE(f.starts(on_guide));
  EXPECT_FALSE(f.starts({400, 7}));
  f.state.ui.guides = true;
  f.state.ui.guides_locked = true;
  EXPECT_FALSE(f.starts(on_guide));
  EXPECT_FALSE(f.starts({400, 7}));
  f.state.ui.guides_locked = false;

  // Tools other than the selection tools take presses on guides.
  engine::activate_tool(f.state.engine, "rectangleFrame");
  EXPECT_FALSE(f.starts(on_guide));
  EXPECT_TRUE(f.starts({400, 7}));
  engine::activate_tool(f.state.engine, "directSelection");
  EXPECT_TRUE(f.starts(on_guide));

  // An item over the guide wins.
  doc::Document d = *active_document(f.state);
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(rect_item(5, {p0.x + 50, 150, p0.x + 150, 250}));
  f.state.engine.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  EXPECT_FALSE(f.starts(on_guide));

  // Neither a press that is not over the widget nor one outside it.
  GuideDragInput in{true, false, false, ScreenPoint{400, 7}, ScreenPoint{400, 7}, kWidget, kCanvas};
  EXPECT_FALSE(step_guide_drag(f.state, f.t, std::nullopt, in).drag);
  in.hovered = true;
  in.press_origin = ScreenPoint{2000, 7};
  EXPECT_FALSE(step_guide_drag(f.state, f.t, std::nullopt, in).drag);
}

TEST(GuideDrag, AReleaseWithoutAPointerUsesTheLastPlace) {
  Fixture f;
  const doc::Page& p0 = f.page(0, 0);
  GuideDragInput in{true, false, true, ScreenPoint{400, 7}, ScreenPoint{400, 7}, kWidget, kCanvas};
  GuideDragStep step = step_guide_drag(f.state, f.t, std::nullopt, in);
  in.pressed = false;
  in.pointer = f.screen(0, {p0.x + 10, 321});
  step = step_guide_drag(f.state, f.t, step.drag, in);
  in.released = true;
  in.pointer.reset();
  step = step_guide_drag(f.state, f.t, step.drag, in);
  ASSERT_TRUE(step.command);
  EXPECT_NEAR(*step.command->params["position"].get_f64(), 321, 1e-3);
}

}  // namespace
}  // namespace qw::desktop::testing
