#include <cmath>

#include "qw/doc/lookup.hpp"
#include "qw/tools/thread_ports.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// Text on a straight path from (200, 300) down to (200, 500), 200 points
// long, selected, its text running from `start` to `end`. (Upright, so
// that the text frame's thread ports stay clear of the path's ends.)
struct BracketFixture : Fixture {
  std::uint64_t path = 0;
  explicit BracketFixture(double start = 0, std::optional<double> end = std::nullopt, bool locked = false,
                          Point from = {200, 300}, Point to = {200, 500}) {
    run("path.create", fmt::format(R"({{"spread":{{"kind":"doc","index":0}},"closed":false,"anchors":[)"
                                   R"({{"p":[{0},{1}],"in":[{0},{1}],"out":[{0},{1}]}},)"
                                   R"({{"p":[{2},{3}],"in":[{2},{3}],"out":[{2},{3}]}}]}})",
                                   from.x, from.y, to.x, to.y));
    path = doc().spreads[0]->items.back()->id.value;
    EXPECT_EQ(run("type.onPath", fmt::format(R"({{"id":{},"text":"Hi"}})", path)).find("error"), std::string::npos);
    edit_item([&](doc::Item& item) {
      item.content.text()->options->path->start = start;
      item.content.text()->options->path->end = end;
      item.locked = locked;
    });
    run("selection.set", fmt::format(R"({{"ids":[{}]}})", path));
  }
  template <class Edit>
  void edit_item(Edit edit) {
    doc::Document d = engine::clone_document_snapshot(doc());
    edit(*doc::item_by_id_mut(d, ItemId{path}));
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  std::string at(engine::Tool& tool, P phase, double x, double y, engine::Mods mods = {}) {
    const Point c = canvas(x, y);
    return outcome_text(tool.on_pointer(ctx(), ev(phase, c.x, c.y, mods)));
  }
};

TEST(TypeOnPathBrackets, PressPicksABracketAndDragsSendTheOffset) {
  struct Case {
    const char* name;
    double start;
    std::optional<double> end;
    Point press, to;
    const char* tool;
    std::string update;  // with {} for the item id
  } cases[] = {
      {"end at the path's end", 0, std::nullopt, {200, 500}, {220, 450}, "selection", R"({{"end":150,"id":{}}})"},
      {"start", 50, std::nullopt, {205, 352}, {190, 320}, "selection", R"({{"id":{},"start":20}})"},
      // A set end beyond the path is drawn (and picked) at its end.
      {"end beyond the path", 0, 500, {200, 500}, {200, 480}, "selection", R"({{"end":180,"id":{}}})"},
      // Brackets on one spot: the end is picked.
      {"coinciding", 100, 100, {200, 400}, {200, 430}, "selection", R"({{"end":130,"id":{}}})"},
      // Before the direct selection's anchors (the path's end is one).
      {"direct selection", 0, std::nullopt, {200, 500}, {200, 460}, "directSelection", R"({{"end":160,"id":{}}})"},
      // Past the path's end the nearest offset is its length.
      {"beyond the end", 0, 150, {200, 450}, {180, 600}, "selection", R"({{"end":200,"id":{}}})"},
  };
  for (const Case& c : cases) {
    BracketFixture f(c.start, c.end);
    auto tool = make_tool(c.tool);
    EXPECT_EQ(f.at(*tool, P::Down, c.press.x, c.press.y), "Begin(Move Bracket)") << c.name;
    EXPECT_EQ(tool->cursor_at(f.ctx(), f.canvas(c.to.x, c.to.y), {}), engine::CursorKind::ResizeColumn) << c.name;
    EXPECT_EQ(f.at(*tool, P::Drag, c.to.x, c.to.y), "Update(type.pathOptions " + fmt::format(fmt::runtime(c.update), f.path) + ")")
        << c.name;
    EXPECT_EQ(f.at(*tool, P::Up, c.to.x, c.to.y), "Finish") << c.name;
    EXPECT_FALSE(tool->is_busy()) << c.name;
  }
}

TEST(TypeOnPathBrackets, ShiftLockedAndLostTextDoNotDragBrackets) {
  // Shift goes on to the other press rules: a drag on the selected item
  // moves it.
  BracketFixture f(50);
  auto tool = make_tool("selection");
  EXPECT_EQ(f.at(*tool, P::Down, 200, 350, shift()), "");
  EXPECT_EQ(f.at(*tool, P::Drag, 200, 370, shift()).rfind("Begin(Move); Update(transform.move", 0), 0u);
  f.at(*tool, P::Up, 200, 370);
  EXPECT_EQ(f.at(*tool, P::Down, 200, 350), "Begin(Move Bracket)");
  f.at(*tool, P::Up, 200, 350);

  // A locked item shows its brackets but they cannot be picked.
  BracketFixture locked(0, std::nullopt, true);
  auto other = make_tool("selection");
  EXPECT_EQ(other->overlay(locked.ctx()).size(), 4u);
  EXPECT_NE(other->cursor_at(locked.ctx(), locked.canvas(200, 500), {}), engine::CursorKind::ResizeColumn);
  EXPECT_NE(locked.at(*other, P::Down, 200, 500), "Begin(Move Bracket)");

  // An item that loses its path text mid-drag: empty steps, and the
  // release still finishes.
  BracketFixture lost;
  auto drag = make_tool("selection");
  EXPECT_EQ(lost.at(*drag, P::Down, 200, 300), "Begin(Move Bracket)");
  lost.edit_item([](doc::Item& item) { item.content = doc::Content{}; });
  EXPECT_EQ(lost.at(*drag, P::Drag, 200, 350), "");
  EXPECT_EQ(lost.at(*drag, P::Up, 200, 350), "Finish");
  // A degenerate item transform gives empty steps as well.
  BracketFixture flat;
  EXPECT_EQ(flat.at(*drag, P::Down, 200, 300), "Begin(Move Bracket)");
  flat.edit_item([](doc::Item& item) { item.xf = Transform{0, 0, 0, 1, 0, 0}; });
  EXPECT_EQ(flat.at(*drag, P::Drag, 200, 350), "");
  EXPECT_EQ(flat.at(*drag, P::Up, 200, 350), "Finish");
}

// Text on a path that starts at its bounds' top-left corner, where a text
// frame's in port stands, and ends near the bottom-right, where its out
// port stands: a press on either bracket takes the bracket, and the ports,
// just before the start and after the end along the path, load the thread.
TEST(TypeOnPathBrackets, BracketsAndThreadPortsAreEachPressable) {
  struct Case {
    const char* name;
    Point from, to;
  } paths[] = {
      {"nearly level", {100, 300}, {400, 301}},
      {"rising", {100, 600}, {400, 450}},
      {"falling", {100, 300}, {300, 500}},
  };
  for (const Case& c : paths) {
    for (double zoom : {1.0, 2.0}) {
      const std::string where = fmt::format("{} at zoom {}", c.name, zoom);
      BracketFixture f(0, std::nullopt, false, c.from, c.to);
      f.view.zoom = zoom;
      for (const Point& bracket : {c.from, c.to}) {
        auto tool = make_tool("selection");
        EXPECT_EQ(f.at(*tool, P::Down, bracket.x, bracket.y), "Begin(Move Bracket)") << where;
        EXPECT_EQ(f.at(*tool, P::Up, bracket.x, bracket.y), "Finish") << where;
      }
      // The ports stand 16.25 screen pixels past the brackets along the path.
      const double length = std::hypot(c.to.x - c.from.x, c.to.y - c.from.y);
      const Point along{(c.to.x - c.from.x) / length, (c.to.y - c.from.y) / length};
      const double past = 16.25 / zoom;
      for (auto [side, port] : {std::pair{ThreadSide::In, Point{c.from.x - along.x * past, c.from.y - along.y * past}},
                                std::pair{ThreadSide::Out, Point{c.to.x + along.x * past, c.to.y + along.y * past}}}) {
        const std::optional<Point> drawn = thread_port_position(f.doc(), f.ctx().layout, f.path, side, zoom);
        ASSERT_TRUE(drawn) << where;
        const Point expected = f.canvas(port.x, port.y);
        EXPECT_NEAR(drawn->x, expected.x, 1e-6) << where;
        EXPECT_NEAR(drawn->y, expected.y, 1e-6) << where;
        auto tool = make_tool("selection");
        EXPECT_EQ(f.at(*tool, P::Down, port.x, port.y), "") << where;
        // A thread is loaded: the pointer over empty page shows it.
        EXPECT_EQ(tool->cursor_at(f.ctx(), f.canvas(500, 700), {}), engine::CursorKind::ThreadLoaded) << where;
      }
    }
  }
}

TEST(TypeOnPathBrackets, OverlayDrawsBothBracketsInTheLayerColour) {
  BracketFixture f(20, 180);
  f.view.zoom = 2;  // bars of 9 and ticks of 5.4 screen pixels: half in points
  auto tool = make_tool("selection");
  const doc::Rgb8 c = f.doc().layers.front().color;
  auto line = [&](Point a, Point b) {
    const Point ca = f.canvas(a.x, a.y), cb = f.canvas(b.x, b.y);
    return fmt::format("Line#{:02x}{:02x}{:02x}({:.3f},{:.3f})({:.3f},{:.3f})", c.r, c.g, c.b, ca.x, ca.y, cb.x, cb.y);
  };
  std::vector<std::string> got;
  for (const OverlayShape& s : tool->overlay(f.ctx())) {
    const auto& l = std::get<OverlayShape::Line>(s.shape);
    EXPECT_FALSE(l.dashed);
    got.push_back(fmt::format("Line#{:02x}{:02x}{:02x}({:.3f},{:.3f})({:.3f},{:.3f})", l.color.r, l.color.g, l.color.b,
                              l.from.x, l.from.y, l.to.x, l.to.y));
  }
  // Each bar crosses the path; each tick points towards the other bracket.
  EXPECT_EQ(got, (std::vector<std::string>{line({204.5, 320}, {195.5, 320}), line({200, 320}, {200, 322.7}),
                                           line({204.5, 480}, {195.5, 480}), line({200, 480}, {200, 477.3})}));

  // Through the engine: a start bracket dragged along the path is stored.
  ASSERT_EQ(f.pointer(P::Down, 200, 320), "");
  ASSERT_EQ(f.pointer(P::Drag, 190, 360), "");
  ASSERT_EQ(f.pointer(P::Up, 190, 360), "");
  auto item = doc::item_by_id(f.doc(), ItemId{f.path});
  ASSERT_TRUE(item);
  EXPECT_NEAR((*item)->content.text()->options->path->start, 60, 1e-6);
  EXPECT_EQ(*(*item)->content.text()->options->path->end, 180);
}

}  // namespace
}  // namespace qw::tools::testing
