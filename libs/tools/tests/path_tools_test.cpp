#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// An open path (100, 100) → (300, 100) → (300, 300), its middle anchor
// with handles, and an empty frame.
struct PathFixture : Fixture {
  std::uint64_t path = 0;
  std::uint64_t frame = 0;
  PathFixture() {
    run("path.create",
        R"({"spread":{"kind":"doc","index":0},"closed":false,"anchors":[)"
        R"({"p":[100,100],"in":[100,100],"out":[100,100]},)"
        R"({"p":[300,100],"in":[260,100],"out":[340,100]},)"
        R"({"p":[300,300],"in":[300,300],"out":[300,300]}]})");
    run("frame.create", R"({"rect":[400,400,500,500],"content":"graphic"})");
    path = doc().spreads[0]->items.at(0)->id.value;
    frame = doc().spreads[0]->items.at(1)->id.value;
    run("selection.set", R"({"ids":[]})");
  }
  void select(std::uint64_t id) { run("selection.set", fmt::format(R"({{"ids":[{}]}})", id)); }
  std::string at(engine::Tool& tool, P phase, double x, double y, engine::Mods mods = {}) {
    Point c = canvas(x, y);
    return outcome_text(tool.on_pointer(ctx(), ev(phase, c.x, c.y, mods)));
  }
};

TEST(AnchorTools, ClicksOnOutlinesAndAnchors) {
  PathFixture f;
  auto add = make_tool("addAnchor");
  // Nothing selected: the path under the pointer.
  EXPECT_EQ(f.at(*add, P::Down, 200, 102), fmt::format(R"(Run(path.addAnchor {{"at":[200,102],"id":{},"tolerance":5}}))", f.path));
  f.view.zoom = 2;
  EXPECT_EQ(f.at(*add, P::Down, 200, 101), fmt::format(R"(Run(path.addAnchor {{"at":[200,101],"id":{},"tolerance":2.5}}))", f.path));
  f.view.zoom = 1;
  // With a selection only the selected items are tried.
  f.select(f.frame);
  EXPECT_EQ(f.at(*add, P::Down, 200, 102), "");
  f.select(f.path);
  auto scissors = make_tool("scissors");
  EXPECT_EQ(f.at(*scissors, P::Down, 150, 101), fmt::format(R"(Run(path.split {{"at":[150,101],"id":{}}}))", f.path));
  auto del = make_tool("deleteAnchor");
  EXPECT_EQ(f.at(*del, P::Down, 303, 103),
            fmt::format(R"(Run(path.deleteAnchor {{"anchor":1,"id":{},"subpath":0}}))", f.path));
  // A direction handle is not an anchor.
  EXPECT_EQ(f.at(*del, P::Down, 340, 100), "");
}

TEST(AnchorTools, ConvertClickToggleAndDragPullsHandles) {
  PathFixture f;
  f.select(f.path);
  auto tool = make_tool("convertDirection");
  const std::string target = fmt::format(R"("anchor":2,"id":{},"subpath":0)", f.path);
  // A click within 3 pixels toggles the point.
  EXPECT_EQ(f.at(*tool, P::Down, 300, 300), "");
  EXPECT_EQ(f.at(*tool, P::Drag, 301, 301), "");
  EXPECT_EQ(f.at(*tool, P::Up, 301, 301), "Run(path.convertAnchor {" + target + "})");
  // A drag: one Begin, an update per drag event, then Finish.
  EXPECT_EQ(f.at(*tool, P::Down, 300, 300), "");
  EXPECT_EQ(f.at(*tool, P::Drag, 320, 300),
            "Begin(Convert Direction Point); Update(path.convertAnchor {" + target + R"(,"to":[320,300]}))");
  EXPECT_TRUE(tool->is_busy());
  EXPECT_EQ(f.at(*tool, P::Drag, 330, 310), "Update(path.convertAnchor {" + target + R"(,"to":[330,310]}))");
  EXPECT_EQ(f.at(*tool, P::Up, 330, 310), "Finish");
  // Away from every anchor nothing starts.
  EXPECT_EQ(f.at(*tool, P::Down, 200, 250), "");
  EXPECT_EQ(f.at(*tool, P::Drag, 250, 250), "");
  EXPECT_FALSE(tool->is_busy());
  EXPECT_EQ(f.at(*tool, P::Up, 250, 250), "");
}

TEST(PenTool, EditsSelectedPathsAndContinuesOpenEnds) {
  PathFixture f;
  f.select(f.path);
  auto pen = make_tool("pen");
  const Mods none{};
  // The open end: within 5 pixels a press deletes the anchor, between 5
  // and 6 it picks the path up; the cursor shows the pick-up up to 6.
  EXPECT_EQ(pen->cursor_at(f.ctx(), f.canvas(305.5, 300), none), engine::CursorKind::PenContinue);
  EXPECT_EQ(f.at(*pen, P::Down, 304, 300), fmt::format(R"(Run(path.deleteAnchor {{"anchor":2,"id":{},"subpath":0}}))", f.path));
  EXPECT_EQ(f.at(*pen, P::Down, 200, 103), fmt::format(R"(Run(path.addAnchor {{"at":[200,103],"id":{},"tolerance":5}}))", f.path));
  // Picking up the end sends nothing; dragging pulls out its handles.
  EXPECT_EQ(f.at(*pen, P::Down, 305.5, 300), "");
  EXPECT_EQ(f.at(*pen, P::Drag, 305.5, 330), "");
  EXPECT_EQ(f.at(*pen, P::Up, 305.5, 330),
            fmt::format(R"(Run(path.setAnchor {{"anchor":"last","id":{},"in":[294.5,270],"out":[305.5,330],"subpath":0}}))", f.path));
  // The next anchor is appended to that subpath; the other end closes it.
  EXPECT_EQ(f.at(*pen, P::Down, 100, 300), "");
  EXPECT_EQ(f.at(*pen, P::Up, 100, 300),
            fmt::format(R"(Run(path.appendAnchor {{"anchor":{{"in":[100,300],"out":[100,300],"p":[100,300]}},"id":{},"subpath":0}}))", f.path));
  EXPECT_EQ(f.at(*pen, P::Down, 102, 102), fmt::format(R"(Run(path.close {{"id":{},"subpath":0}}))", f.path));
  EXPECT_FALSE(pen->is_busy());

  // The start of an unselected path under the pointer: reversed first.
  f.run("selection.set", R"({"ids":[]})");
  auto again = make_tool("pen");
  EXPECT_EQ(f.at(*again, P::Down, 100, 100), fmt::format(R"(Run(path.reverse {{"ids":[{}],"subpath":0}}))", f.path));
  EXPECT_EQ(f.at(*again, P::Up, 100, 100), "");
  // Frames are never picked up.
  auto third = make_tool("pen");
  EXPECT_EQ(f.at(*third, P::Down, 400, 400), "");
  EXPECT_EQ(f.at(*third, P::Up, 400, 400), "");
  EXPECT_TRUE(third->is_busy());  // a new path's first anchor instead
}

TEST(FreehandTools, PencilSmoothAndErase) {
  PathFixture f;
  // A pencil click makes nothing; a stroke makes one path, closed by Alt at
  // the release only.
  auto pencil = make_tool("pencil");
  EXPECT_EQ(f.at(*pencil, P::Down, 50, 500), "");
  EXPECT_EQ(f.at(*pencil, P::Up, 50, 500), "");
  for (bool alt_at_release : {false, true}) {
    EXPECT_EQ(f.at(*pencil, P::Down, 50, 500), "");
    for (int i = 1; i <= 20; ++i) f.at(*pencil, P::Drag, 50 + 10 * i, 500 + 40 * std::sin(i / 3.0), alt());
    ASSERT_EQ(pencil->overlay(f.ctx()).size(), 1u);
    std::string out = f.at(*pencil, P::Up, 250, 520, alt_at_release ? alt() : engine::Mods{});
    EXPECT_TRUE(out.starts_with("Run(path.create {\"anchors\":[{")) << out;
    EXPECT_NE(out.find(alt_at_release ? "\"closed\":true" : "\"closed\":false"), std::string::npos) << out;
    EXPECT_FALSE(pencil->is_busy());
  }
  // Smooth acts on the selected path wherever the drag starts; erase on
  // the path under the press when nothing is selected.
  f.view.zoom = 2;
  f.select(f.path);
  auto smooth = make_tool("smooth");
  EXPECT_EQ(f.at(*smooth, P::Down, 10, 10), "");
  EXPECT_EQ(f.at(*smooth, P::Drag, 20, 10), "");
  auto shapes = smooth->overlay(f.ctx());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(std::get<OverlayShape::Path>(shapes[0].shape).color, (engine::Rgb{60, 120, 220}));
  EXPECT_EQ(f.at(*smooth, P::Up, 30, 10),
            fmt::format(R"(Run(path.smooth {{"id":{},"points":[[10,10],[20,10],[30,10]],"tolerance":3}}))", f.path));
  f.run("selection.set", R"({"ids":[]})");
  auto erase = make_tool("erase");
  EXPECT_EQ(f.at(*erase, P::Down, 10, 10), "");  // nothing there
  EXPECT_FALSE(erase->is_busy());
  EXPECT_EQ(f.at(*erase, P::Down, 150, 100), "");
  EXPECT_EQ(f.at(*erase, P::Up, 250, 100),
            fmt::format(R"(Run(path.erase {{"id":{},"points":[[150,100],[250,100]],"tolerance":3}}))", f.path));
}

TEST(GapAndTypeOnPathTools, DragThresholdAndConversion) {
  PathFixture f;
  auto gap = make_tool("gap");
  EXPECT_EQ(f.at(*gap, P::Down, 350, 450), "");
  EXPECT_EQ(f.at(*gap, P::Drag, 351, 450), "");  // under 2 pixels
  EXPECT_EQ(f.at(*gap, P::Drag, 360, 450),
            R"(Begin(Move Gap); Update(gap.move {"at":[350,450],"dx":10,"dy":0,"spread":{"index":0,"kind":"doc"}}))");
  EXPECT_TRUE(gap->is_busy());
  EXPECT_EQ(f.at(*gap, P::Drag, 370, 455), R"(Update(gap.move {"at":[350,450],"dx":20,"dy":5,"spread":{"index":0,"kind":"doc"}}))");
  EXPECT_EQ(f.at(*gap, P::Up, 370, 455), "Finish");
  EXPECT_EQ(f.at(*gap, P::Down, 350, 450), "");
  EXPECT_EQ(f.at(*gap, P::Drag, 351, 451), "");
  EXPECT_EQ(f.at(*gap, P::Up, 351, 451), "");  // a click moves nothing

  auto type_path = make_tool("typeOnPath");
  EXPECT_EQ(f.at(*type_path, P::Down, 200, 100), "");
  EXPECT_EQ(f.at(*type_path, P::Up, 200, 100), fmt::format(R"(Run(type.onPath {{"id":{}}}); Activate(type))", f.path));
  f.run("frame.create", R"({"rect":[100,600,300,700],"content":"text","text":"Words"})");
  EXPECT_EQ(f.at(*type_path, P::Up, 200, 650), "");  // a text frame
}

TEST(GradientTools, DragsAVectorAndAClickCancels) {
  PathFixture f;
  f.select(f.frame);
  auto tool = make_tool("gradientSwatch");
  EXPECT_EQ(f.at(*tool, P::Down, 400, 450), "Begin(Gradient)");
  EXPECT_EQ(f.at(*tool, P::Drag, 401, 450), "");
  EXPECT_EQ(f.at(*tool, P::Up, 401, 450), "Cancel");
  // Shift turns a 30° drag to 45° and keeps its length.
  EXPECT_EQ(f.at(*tool, P::Down, 400, 400), "Begin(Gradient)");
  std::string out = f.at(*tool, P::Drag, 400 + 100 * std::cos(std::numbers::pi / 6), 400 + 100 * std::sin(std::numbers::pi / 6), shift());
  const double d = 100 / std::sqrt(2.0);
  EXPECT_EQ(out, fmt::format(R"(Update(object.gradient {{"from":[400,400],"ids":[{}],"to":[{},{}]}}))", f.frame,
                             json::to_compact(json::Value(400 + d)).value(), json::to_compact(json::Value(400 + d)).value()));
  EXPECT_EQ(tool->overlay(f.ctx()).size(), 1u);
  EXPECT_EQ(f.at(*tool, P::Up, 470, 470), "Finish");
  // Nothing selected and nothing under the press: nothing begins.
  f.run("selection.set", R"({"ids":[]})");
  auto feather = make_tool("gradientFeather");
  EXPECT_EQ(f.at(*feather, P::Down, 10, 600), "");
  EXPECT_EQ(f.at(*feather, P::Down, 450, 450), "Begin(Gradient Feather)");
  EXPECT_EQ(f.at(*feather, P::Drag, 480, 450),
            fmt::format(R"(Update(object.gradientFeather {{"from":[450,450],"ids":[{}],"to":[480,450]}}))", f.frame));
}

TEST(Eyedropper, SelectsSamplesOrCopiesAttributes) {
  PathFixture f;
  auto tool = make_tool("eyedropper");
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450), fmt::format(R"(Run(selection.set {{"ids":[{}]}}))", f.frame));
  EXPECT_EQ(f.at(*tool, P::Down, 10, 600), "");
  f.select(f.path);
  // An empty frame: its attributes are copied.
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450), fmt::format(R"(Run(object.matchAttributes {{"from":{}}}))", f.frame));
  // A placed JPEG is sampled, through an unfilled frame lying over it but
  // not through a filled one; a placed PDF is copied from.
  auto place = [&](std::string mime) {
    doc::Document d = engine::clone_document_snapshot(f.doc());
    doc::Asset asset;
    asset.id = 99;
    asset.mime = std::move(mime);
    d.assets[99] = doc::AssetRef(std::move(asset));
    doc::Spread s = *d.spreads[0];
    doc::Item frame = *s.items[1];
    doc::Graphic graphic;
    graphic.asset = 99;
    frame.content.value = graphic;
    s.items[1] = doc::ItemRef(std::move(frame));
    d.spreads[0] = doc::SpreadHandle(std::move(s));
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  };
  place("image/jpeg");
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450), R"(Run(color.sample {"at":[450,450],"spread":{"index":0,"kind":"doc"}}))");
  f.view.stroke_front = true;
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450),
            R"(Run(color.sample {"at":[450,450],"spread":{"index":0,"kind":"doc"},"target":"stroke"}))");
  f.view.stroke_front = false;
  f.run("frame.create", R"({"rect":[420,420,480,480]})");
  const std::uint64_t cover = f.doc().spreads[0]->items.back()->id.value;
  f.select(f.path);
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450), R"(Run(color.sample {"at":[450,450],"spread":{"index":0,"kind":"doc"}}))");
  ASSERT_EQ(f.run("object.fill", fmt::format(R"({{"ids":[{}],"swatch":"[Black]"}})", cover)).find("error"), std::string::npos);
  f.select(f.path);
  EXPECT_EQ(f.at(*tool, P::Down, 450, 450), fmt::format(R"(Run(object.matchAttributes {{"from":{}}}))", cover));
  place("application/pdf");
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", f.path));
  EXPECT_EQ(f.at(*tool, P::Down, 405, 405), fmt::format(R"(Run(object.matchAttributes {{"from":{}}}))", f.frame));
  EXPECT_EQ(f.at(*tool, P::DoubleClick, 450, 450), "");
  EXPECT_EQ(tool->cursor_at(f.ctx(), f.canvas(0, 0), {}), engine::CursorKind::Eyedropper);
}

}  // namespace
}  // namespace qw::tools::testing
