#include <cmath>
#include <numbers>

#include "qw/doc/pages.hpp"
#include "tool_base.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

engine::SnapSwitches only_smart(bool edges, bool dimensions) {
  engine::SnapSwitches s{false, false, false, false, false, false, false, false};
  s.smart_guides = true;
  s.align_edges = edges;
  s.smart_dimensions = dimensions;
  return s;
}

// Shapes as short texts, canvas points rounded to 1e-6.
std::string shape_text(const OverlayShape& shape) {
  auto pt = [](Point p) {
    auto n = [](double v) { return std::fabs(v) < 5e-7 ? 0.0 : std::round(v * 1e6) / 1e6; };
    return fmt::format("({},{})", n(p.x), n(p.y));
  };
  return std::visit(
      [&](const auto& s) -> std::string {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, OverlayShape::GuideLine>) return "Guide" + pt(s.from) + pt(s.to);
        else if constexpr (std::is_same_v<T, OverlayShape::Label>) return "Label" + pt(s.at) + " " + s.text;
        else if constexpr (std::is_same_v<T, OverlayShape::Line>)
          return fmt::format("Line#{:02x}{:02x}{:02x}", s.color.r, s.color.g, s.color.b) + pt(s.from) + pt(s.to);
        else if constexpr (std::is_same_v<T, OverlayShape::MeasureLine>) return "Measure" + pt(s.from) + pt(s.to) + " " + s.text;
        else return "Other";
      },
      shape.shape);
}

std::vector<std::string> shapes_text(const std::vector<OverlayShape>& shapes) {
  std::vector<std::string> out;
  for (const OverlayShape& s : shapes) out.push_back(shape_text(s));
  return out;
}

// A facing-pages document of three pages (a single right page, then a
// left and right page) whose parent "A" holds one frame on each of its
// pages: 60 × 40 points, 100 points inside each page's left edge.
struct ParentFixture : Fixture {
  std::uint64_t left_item = 0, right_item = 0;
  ParentFixture() : Fixture(3, true) {
    const doc::Spread& parent = *doc().parents[0];
    EXPECT_EQ(parent.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const double x = parent.pages[i].x + 100;
      run("frame.create",
          fmt::format(R"({{"spread":{{"kind":"parent","index":0}},"rect":[{},300,{},340],"content":"graphic"}})", x,
                      x + 60));
      (i == 0 ? left_item : right_item) = doc().parents[0]->items.back()->id.value;
    }
  }
  // The point snapped on a document spread, as (dx, dy).
  Point snap_at(std::size_t spread, Point p) {
    SnapRequest req;
    req.spread = SpreadRef::doc(spread);
    req.box = Box{p.x, p.y, p.x, p.y};
    req.label_at = p;
    req.mode = SnapMode::SnapPoint;
    SnapResult r = snap_rect(ctx(), req);
    return {r.dx, r.dy};
  }
  template <class Edit>
  void edit_page(std::size_t spread, std::size_t page, Edit edit) {
    doc::Document d = engine::clone_document_snapshot(doc());
    doc::Spread s = *d.spreads[spread];
    edit(s.pages[page]);
    d.spreads[spread] = doc::SpreadHandle(std::move(s));
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
};

TEST(SmartGuides, ParentItemsAttractOnlyWhereTheirPageShowsThem) {
  ParentFixture f;
  f.view.snap = only_smart(true, false);
  const doc::Spread& spread1 = *f.doc().spreads[1];
  const double left_x = spread1.pages[0].x + 100, right_x = spread1.pages[1].x + 100;
  // Two points beside each frame's left edge, away from every page edge.
  EXPECT_EQ(f.snap_at(1, {left_x + 2, 500}).x, -2);
  EXPECT_EQ(f.snap_at(1, {right_x + 2, 500}).x, -2);
  // Page 1 is a right page: it shows the parent's right page only.
  const double page1_x = f.doc().spreads[0]->pages[0].x;
  EXPECT_EQ(f.snap_at(0, {page1_x + 102, 500}).x, -2);
  EXPECT_EQ(f.snap_at(0, {page1_x + 102 - (spread1.pages[1].x - spread1.pages[0].x), 500}).x, 0);

  // Overridden on the page, or the page hides parent items: no pull.
  f.edit_page(1, 1, [&](doc::Page& p) { p.overridden.push_back(ItemId{f.right_item}); });
  EXPECT_EQ(f.snap_at(1, {right_x + 2, 500}).x, 0);
  EXPECT_EQ(f.snap_at(1, {left_x + 2, 500}).x, -2);
  f.edit_page(1, 0, [](doc::Page& p) { p.show_parent_items = false; });
  EXPECT_EQ(f.snap_at(1, {left_x + 2, 500}).x, 0);

  // While the canvas shows the parent spreads no parent item attracts.
  ParentFixture shown;
  shown.view.snap = only_smart(true, false);
  shown.view.parents = true;
  EXPECT_EQ(shown.snap_at(1, {left_x + 2, 500}).x, 0);
}

TEST(SmartGuides, ParentChainStopsAtARepeatedParent) {
  ParentFixture f;
  f.view.snap = only_smart(true, false);
  // A second parent "B" based on "A", based on "B" again: a cycle. Its own
  // frame and A's both count; the walk ends when it meets B a second time.
  doc::Document d = engine::clone_document_snapshot(f.doc());
  const std::uint64_t a_id = d.parents[0]->id;
  const std::uint64_t b_id =
      doc::add_parent_spread(d, "B", "Parent", 1, 12, d.spreads[0]->pages[0].margins);
  doc::Spread a = *d.parents[0];
  a.parent->based_on = b_id;
  d.parents[0] = doc::SpreadHandle(std::move(a));
  doc::Spread b = *d.parents.back();
  b.parent->based_on = a_id;
  doc::Item extra = *d.parents[0]->items[1];
  extra.id = ItemId{++d.next_id};
  extra.xf = Transform::translate(0, 200).then(extra.xf);
  b.items.push_back(doc::ItemRef(std::move(extra)));
  d.parents.back() = doc::SpreadHandle(std::move(b));
  doc::Spread s = *d.spreads[1];
  s.pages[1].parent = b_id;
  d.spreads[1] = doc::SpreadHandle(std::move(s));
  f.slot().document = std::make_shared<doc::Document>(std::move(d));

  const doc::Spread& spread1 = *f.doc().spreads[1];
  const double right_x = spread1.pages[1].x + 100;
  // B's frame sits 200 lower (300 + 200) and A's at 300; both attract.
  EXPECT_EQ(f.snap_at(1, {right_x + 30, 502}).y, -2);
  EXPECT_EQ(f.snap_at(1, {right_x + 30, 302}).y, -2);
}

// Frames on the first page, and a request of a box to resize or draw.
struct SizeFixture : Fixture {
  SizeFixture() {
    run("frame.create", R"({"rect":[100,100,200,150],"content":"graphic"})");
    view.snap = only_smart(false, true);
  }
  SnapResult snap(Box box, std::array<bool, 6> edges, SnapMode mode = SnapMode::SnapResize) {
    SnapRequest req;
    req.spread = SpreadRef::doc(0);
    if (edges[0] || edges[2]) req.match_width = std::fabs(box.x1 - box.x0);
    if (edges[3] || edges[5]) req.match_height = std::fabs(box.y1 - box.y0);
    req.box = box;
    req.label_at = {box.x1, box.y1};
    req.edges = edges;
    req.mode = mode;
    return snap_rect(ctx(), req);
  }
};

TEST(SmartGuides, EqualSizeMatchesWidthsAndHeightsOfOtherObjects) {
  struct Case {
    const char* name;
    Box box;
    std::array<bool, 6> edges;
    double fix, delta;
  } cases[] = {
      // The right edge moves: the width 98 takes the other frame's 100.
      {"max edge", {300, 400, 398, 420}, {false, false, true, false, false, false}, 2, 2},
      // The left edge moves: it goes left by the correction.
      {"min edge", {302, 400, 400, 420}, {true, false, false, false, false, false}, 2, -2},
      // Both edges about the centre: each takes half.
      {"about the centre", {301, 400, 399, 420}, {true, false, true, false, false, false}, 2, 1},
      // A width matches the other frame's height of 50.
      {"width to height", {300, 400, 349, 420}, {false, false, true, false, false, false}, 1, 1},
  };
  for (const Case& c : cases) {
    SizeFixture f;
    SnapResult r = f.snap(c.box, c.edges);
    ASSERT_TRUE(r.width_fix) << c.name;
    EXPECT_NEAR(*r.width_fix, c.fix, 1e-9) << c.name;
    EXPECT_NEAR(r.dx, c.delta, 1e-9) << c.name;
    EXPECT_FALSE(r.height_fix) << c.name;
  }
  // The dimension line runs along the resized bottom edge; the label sits
  // at `label_at` (the canvas maps spread points by the placement).
  SizeFixture f;
  SnapResult r = f.snap({300, 400, 398, 420}, {false, false, true, false, false, false});
  const Point a = f.canvas(300, 420), b = f.canvas(400, 420), at = f.canvas(398, 420);
  EXPECT_EQ(shapes_text(r.shapes),
            (std::vector<std::string>{shape_text({OverlayShape::GuideLine{a, b}}),
                                      shape_text({OverlayShape::Label{at, "100 pt"}})}));
  // Equal size stays out of moves and needs smart dimensions.
  EXPECT_FALSE(f.snap({300, 400, 398, 420}, {false, false, true, false, false, false}, SnapMode::SnapMove).width_fix);
  f.view.snap.smart_dimensions = false;
  EXPECT_FALSE(f.snap({300, 400, 398, 420}, {false, false, true, false, false, false}).width_fix);
}

TEST(SmartGuides, EqualSizeCountsStrokesArrowheadsAndParentItems) {
  // An open line 100 long with a 1-point stroke and an arrowhead reaches
  // 5.5 − 1 = 4.5 points beyond its path on every side: 109 × 9.
  SizeFixture f;
  f.run("line.create", R"({"spread":{"kind":"doc","index":0},"a":[100,600],"b":[200,600]})");
  {
    doc::Document d = engine::clone_document_snapshot(f.doc());
    doc::Spread s = *d.spreads[0];
    doc::Item line = *s.items.back();
    line.stroke->swatch = "[Black]";
    line.stroke->weight = 1;
    line.stroke->end = doc::Arrowhead::kTriangle;
    s.items.back() = doc::ItemRef(std::move(line));
    d.spreads[0] = doc::SpreadHandle(std::move(s));
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  SnapResult r = f.snap({300, 400, 407, 420}, {false, false, true, false, false, false});
  ASSERT_TRUE(r.width_fix);
  EXPECT_NEAR(*r.width_fix, 2, 1e-9);  // 109
  r = f.snap({300, 400, 310, 411}, {false, false, false, false, false, true});
  ASSERT_TRUE(r.height_fix);
  EXPECT_NEAR(*r.height_fix, -2, 1e-9);  // 9

  // A parent item that a page shows offers its size too.
  ParentFixture p;
  p.view.snap = only_smart(false, true);
  SnapRequest req;
  req.spread = SpreadRef::doc(1);
  req.match_width = 59;
  req.box = Box{0, 600, 59, 610};
  req.edges = {false, false, true, false, false, false};
  req.mode = SnapMode::SnapDraw;
  r = snap_rect(p.ctx(), req);
  ASSERT_TRUE(r.width_fix);
  EXPECT_NEAR(*r.width_fix, 1, 1e-9);
}

TEST(SnapFeedback, SizeMatchLinesFollowTheCommittedBox) {
  const Transform t = Transform::translate(10, 20);
  const OverlayShape label{OverlayShape::Label{{0, 0}, "100 pt"}};
  struct Case {
    const char* name;
    std::vector<OverlayShape> shapes;
    Box before, after;
    std::optional<double> width_fix, height_fix;
    std::vector<std::string> expected;
  } cases[] = {
      // The line drawn for the requested box over its correction moves onto
      // the box that was committed.
      {"replaced",
       {{OverlayShape::GuideLine{{310, 440}, {410, 440}}}, label},
       {300, 400, 398, 420},
       {300, 400, 400, 430},
       2,
       std::nullopt,
       {"Guide(310,450)(410,450)", "Label(0,0) 100 pt"}},
      // Also when drawn the other way round.
      {"reversed",
       {{OverlayShape::GuideLine{{410, 440}, {310, 440}}}},
       {300, 400, 398, 420},
       {300, 400, 400, 430},
       2,
       std::nullopt,
       {"Guide(310,450)(410,450)"}},
      // No line for it: one is added along the committed box.
      {"appended", {label}, {300, 400, 398, 420}, {300, 400, 400, 430}, 2, std::nullopt,
       {"Label(0,0) 100 pt", "Guide(310,450)(410,450)"}},
      // A height: the line runs down the right edge.
      {"height", {}, {300, 400, 398, 420}, {300, 400, 398, 425}, std::nullopt, 5, {"Guide(408,420)(408,445)"}},
      {"no correction", {label}, {300, 400, 398, 420}, {300, 400, 400, 430}, std::nullopt, std::nullopt,
       {"Label(0,0) 100 pt"}},
      {"box not finite", {}, {300, 400, 398, 420}, {300, 400, std::nan(""), 430}, 2, std::nullopt, {}},
  };
  for (Case& c : cases) {
    update_size_match_lines(c.shapes, t, c.before, c.after, {false, false, true}, {false, false, true}, c.width_fix,
                            c.height_fix);
    EXPECT_EQ(shapes_text(c.shapes), c.expected) << c.name;
  }
}

TEST(SnapFeedback, MatchedLineLengthRedrawsItsDimensionLine) {
  const Transform t = Transform::translate(10, 20);
  std::vector<OverlayShape> shapes{{OverlayShape::GuideLine{{208, 520}, {210, 520}}}};
  replace_or_push_line_shape(shapes, t, {100, 500}, {198, 500}, {200, 500}, 2);
  EXPECT_EQ(shapes_text(shapes), (std::vector<std::string>{"Guide(110,520)(210,520)"}));
  shapes.clear();
  replace_or_push_line_shape(shapes, t, {100, 500}, {198, 500}, {200, 500}, 2);
  EXPECT_EQ(shapes_text(shapes), (std::vector<std::string>{"Guide(110,520)(210,520)"}));
  replace_or_push_line_shape(shapes, t, {100, 500}, {198, 500}, {200, 500}, std::nan(""));
  EXPECT_EQ(shapes.size(), 1u);

  // Drawn with the line tool: 98 long beside a frame 100 wide, the end
  // goes to 100 and the dimension line spans the whole line.
  SizeFixture f;
  auto tool = make_tool("line");
  const Point a = f.canvas(100, 500), b = f.canvas(198, 500);
  tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y));
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Drag, b.x, b.y))),
            R"(Begin(Create Line); Update(line.create {"a":[100,500],"b":[200,500],"spread":{"index":0,"kind":"doc"}}))");
  const Point end = f.canvas(200, 500);
  auto drawn = shapes_text(tool->overlay(f.ctx()));
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], shape_text({OverlayShape::GuideLine{a, end}}));
  EXPECT_EQ(drawn[1], shape_text({OverlayShape::Label{b, "100 pt"}}));
}

TEST(SnapFeedback, ResizeWithShiftKeepsTheDimensionLineOnTheProportionalBox) {
  // A 98 × 49 frame at (300, 400), selected; its right handle dragged
  // with Shift: the width takes the other frame's 100 and the height
  // follows (50); the dimension line lies along the committed box.
  SizeFixture f;
  f.run("frame.create", R"({"rect":[300,400,398,449],"content":"graphic"})");
  const std::uint64_t id = f.doc().spreads[0]->items.back()->id.value;
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", id));
  auto tool = make_tool("selection");
  const Point handle = f.canvas(398, 424.5), to = f.canvas(398.5, 424.5);
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Down, handle.x, handle.y))), "Begin(Resize)");
  auto out = tool->on_pointer(f.ctx(), ev(P::Drag, to.x, to.y, shift()));
  ASSERT_EQ(out.size(), 1u);
  const json::Value& params = std::get<ToolAction::UpdateInteraction>(out[0].action).params;
  EXPECT_EQ(compact(params["to"]), "[300,399.5,400,449.5]");
  auto shapes = shapes_text(tool->overlay(f.ctx()));
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], shape_text({OverlayShape::GuideLine{f.canvas(300, 449.5), f.canvas(400, 449.5)}}));
  EXPECT_EQ(shapes[1], shape_text({OverlayShape::Label{to, "100 pt"}}));
}

// A parent item turned to the angle, on the page of a one-page document.
struct ParentAngleFixture : Fixture {
  std::uint64_t frame = 0;
  explicit ParentAngleFixture(double angle) {
    view.snap = engine::SnapSwitches{};
    run("frame.create", R"({"spread":{"kind":"parent","index":0},"rect":[100,100,140,150],"content":"graphic"})");
    doc::Document d = engine::clone_document_snapshot(doc());
    doc::Spread s = *d.parents[0];
    doc::Item item = *s.items.back();
    item.xf = Transform::rotate(-angle * std::numbers::pi / 180).then(item.xf);
    s.items.back() = doc::ItemRef(std::move(item));
    d.parents[0] = doc::SpreadHandle(std::move(s));
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  std::optional<double> snap(double angle) {
    SnapRequest req;
    req.spread = SpreadRef::doc(0);
    req.angle = angle;
    req.radius = 100;
    req.box = Box{0, 0, 1, 1};
    req.edges = {false, false, false, false, false, false};
    req.mode = SnapMode::SnapRotate;
    return snap_rect(ctx(), req).angle;
  }
};

TEST(RotationSnapping, ParentItemsShownOnThePageAttract) {
  ParentAngleFixture f(30);
  auto a = f.snap(29);
  ASSERT_TRUE(a);
  EXPECT_NEAR(*a, 30, 1e-9);
  ParentAngleFixture hidden(30);
  doc::Document d = engine::clone_document_snapshot(hidden.doc());
  doc::Spread s = *d.spreads[0];
  s.pages[0].show_parent_items = false;
  d.spreads[0] = doc::SpreadHandle(std::move(s));
  hidden.slot().document = std::make_shared<doc::Document>(std::move(d));
  EXPECT_FALSE(hidden.snap(29));
  ParentAngleFixture shown(30);
  shown.view.parents = true;
  EXPECT_FALSE(shown.snap(29));
}

// A moved box that takes the gap of two neighbours measures its own gaps
// only to the nearest object on each side: a frame further on at the same
// distance, with another frame in between, is not measured.
TEST(SmartGuides, EqualSpacingMeasuresOnlyTheNearestNeighbours) {
  Fixture f;
  for (const char* rect : {"[100,100,150,150]", "[200,100,250,150]", "[360,100,380,150]", "[400,100,450,150]"})
    f.run("frame.create", fmt::format(R"({{"rect":{},"content":"graphic"}})", rect));
  f.view.snap = only_smart(false, false);
  f.view.snap.smart_spacing = true;
  SnapRequest req;
  req.spread = SpreadRef::doc(0);
  req.box = Box{302, 100, 352, 150};
  req.mode = SnapMode::SnapMove;
  SnapResult r = snap_rect(f.ctx(), req);
  // The box keeps the 50 points between the first two frames.
  EXPECT_EQ(r.dx, -2);
  auto measure = [&](double from, double to) {
    return shape_text({OverlayShape::MeasureLine{f.canvas(from, 125), f.canvas(to, 125), "50 pt"}});
  };
  EXPECT_EQ(shapes_text(r.shapes), (std::vector<std::string>{measure(250, 300), measure(150, 200)}));
}

}  // namespace
}  // namespace qw::tools::testing
