#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

// Runs a gesture on a fresh tool; each step's outcome as text.
std::vector<std::string> gesture(Fixture& f, std::string_view tool_id,
                                 const std::vector<std::pair<PointerPhase, Point>>& steps, engine::Mods mods = {}) {
  auto tool = make_tool(tool_id);
  std::vector<std::string> out;
  for (const auto& [phase, p] : steps) {
    Point c = f.canvas(p.x, p.y);
    out.push_back(outcome_text(tool->on_pointer(f.ctx(), ev(phase, c.x, c.y, mods))));
  }
  return out;
}

TEST(FrameTool, ClickDragAndModifiers) {
  Fixture f;
  using P = PointerPhase;
  struct Case {
    std::string_view tool;
    engine::Mods mods;
    double zoom;
    std::vector<std::pair<PointerPhase, Point>> steps;
    std::vector<std::string> expect;
  } cases[] = {
      // A click opens the frame size dialog at the press point, 72 × 72.
      {"rectangleFrame", {}, 1, {{P::Down, {100, 50}}, {P::Drag, {101, 51}}, {P::Up, {101, 51}}},
       {"", "", R"(Dialog(frameSize {"content":"graphic","height":72,"shape":"rectangle","spread":{"index":0,"kind":"doc"},"width":72,"x":100,"y":50}))"}},
      {"line", {}, 1, {{P::Down, {10, 20}}, {P::Up, {10, 20}}},
       {"", R"(Dialog(frameSize {"content":"unassigned","height":72,"shape":"line","spread":{"index":0,"kind":"doc"},"width":72,"x":10,"y":20}))"}},
      // Exactly 3 / zoom from the press begins the drag on that step.
      {"rectangle", {}, 2, {{P::Down, {100, 100}}, {P::Drag, {101.4, 100}}, {P::Drag, {101.5, 100}}, {P::Up, {0, 0}}},
       {"", "",
        R"(Begin(Create Rectangle); Update(frame.create {"content":"unassigned","rect":[100,100,101.5,100],"shape":"rectangle","spread":{"index":0,"kind":"doc"}}))",
        "Finish"}},
      // Shift straight below the start: the square grows to the right.
      {"ellipseFrame", shift(), 1, {{P::Down, {100, 100}}, {P::Drag, {100, 150}}},
       {"", R"(Begin(Create Ellipse Frame); Update(frame.create {"content":"graphic","rect":[100,100,150,150],"shape":"ellipse","spread":{"index":0,"kind":"doc"}}))"}},
      // Alt + Shift: a square centred on the press.
      {"polygon", engine::Mods{true, true, false, false, false}, 1, {{P::Down, {100, 100}}, {P::Drag, {110, 130}}},
       {"", R"(Begin(Create Polygon); Update(frame.create {"content":"unassigned","rect":[70,70,130,130],"shape":"polygon","spread":{"index":0,"kind":"doc"}}))"}},
  };
  for (const Case& c : cases) {
    f.view.zoom = c.zoom;
    EXPECT_EQ(gesture(f, c.tool, c.steps, c.mods), c.expect) << c.tool;
  }
}

TEST(FrameTool, ShiftLineSnapsToMultiplesOf45Degrees) {
  Fixture f;
  struct Case {
    double degrees;
    double expect;
  } cases[] = {{30, 45}, {22.5, 45}, {-22.5, -45}, {10, 0}, {100, 90}};
  for (const Case& c : cases) {
    auto tool = make_tool("line");
    Point s = f.canvas(100, 100);
    double r = c.degrees * M_PI / 180;
    tool->on_pointer(f.ctx(), ev(PointerPhase::Down, s.x, s.y));
    auto out = tool->on_pointer(f.ctx(), ev(PointerPhase::Drag, s.x + 100 * std::cos(r), s.y + 100 * std::sin(r), shift()));
    ASSERT_EQ(out.size(), 2u);
    const auto& up = std::get<ToolAction::UpdateInteraction>(out[1].action);
    double bx = up.params["b"][0].get_f64().value() - 100, by = up.params["b"][1].get_f64().value() - 100;
    EXPECT_NEAR(std::atan2(by, bx) * 180 / M_PI, c.expect, 1e-9) << c.degrees;
    EXPECT_NEAR(std::hypot(bx, by), 100, 1e-9);
  }
  // A Shift line brought back to zero length keeps the pointer.
  auto tool = make_tool("line");
  Point s = f.canvas(100, 100);
  tool->on_pointer(f.ctx(), ev(PointerPhase::Down, s.x, s.y));
  tool->on_pointer(f.ctx(), ev(PointerPhase::Drag, s.x + 50, s.y, shift()));
  auto out = tool->on_pointer(f.ctx(), ev(PointerPhase::Drag, s.x, s.y, shift()));
  EXPECT_EQ(outcome_text(out), R"(Update(line.create {"a":[100,100],"b":[100,100],"spread":{"index":0,"kind":"doc"}}))");
}

TEST(FrameTool, ArrowKeysMakeAGrid) {
  Fixture f;
  auto tool = make_tool("rectangleFrame");
  auto ctx = f.ctx();
  // Before the first drag step the keys are not consumed.
  Point s = f.canvas(0, 0), e = f.canvas(200, 100);
  tool->on_pointer(ctx, ev(PointerPhase::Down, s.x, s.y));
  EXPECT_TRUE(tool->on_key(ctx, ToolKey::ArrowUp, {}).empty());
  tool->on_pointer(ctx, ev(PointerPhase::Down, s.x, s.y));
  tool->on_pointer(ctx, ev(PointerPhase::Drag, e.x, e.y));
  EXPECT_EQ(outcome_text(tool->on_key(ctx, ToolKey::ArrowDown, {})),
            R"(Update(frame.create {"content":"graphic","rect":[0,0,200,100],"shape":"rectangle","spread":{"index":0,"kind":"doc"}}))");
  EXPECT_EQ(outcome_text(tool->on_key(ctx, ToolKey::ArrowUp, {})),
            R"(Update(frame.grid {"cols":1,"content":"graphic","rect":[0,0,200,100],"rows":2,"shape":"rectangle","spread":{"index":0,"kind":"doc"}}))");
  EXPECT_NE(outcome_text(tool->on_key(ctx, ToolKey::ArrowDown, {})).find("frame.create"), std::string::npos);
  EXPECT_TRUE(tool->on_key(ctx, ToolKey::Tab, {}).empty());
  // The line tool takes no grid keys.
  auto line = make_tool("line");
  line->on_pointer(ctx, ev(PointerPhase::Down, s.x, s.y));
  line->on_pointer(ctx, ev(PointerPhase::Drag, e.x, e.y));
  EXPECT_TRUE(line->on_key(ctx, ToolKey::ArrowUp, {}).empty());
  // The overlay label shows the raw drag extent.
  auto shapes = tool->overlay(ctx);
  ASSERT_FALSE(shapes.empty());
  EXPECT_EQ(std::get<OverlayShape::Label>(shapes.back().shape).text, "W: 200 pt  H: 100 pt");
}

// No tool draws on a locked or hidden layer: the rectangle, ellipse,
// polygon and line tools, the frame tools, the pen, the pencil and the type
// tool drew there (the type tool drew a text frame on the locked fold-mark
// layer and put the caret in it). The pointer says so where a press would
// draw, and the press is answered with the reason. An unlocked, shown layer
// takes what each draws.
TEST(DrawingTools, DrawNothingOnALockedOrHiddenLayer) {
  struct Layer {
    const char* name;
    const char* set;
    bool takes;
  } layers[] = {
      {"locked", R"("locked": true)", false},
      {"hidden", R"("visible": false)", false},
      {"unlocked", R"("locked": false)", true},
  };
  for (const char* tool : {"rectangleFrame", "ellipseFrame", "polygonFrame", "rectangle", "ellipse", "polygon", "line",
                           "pen", "pencil", "type"})
    for (const Layer& layer : layers) {
      SCOPED_TRACE(fmt::format("{} on a {} layer", tool, layer.name));
      Fixture f;
      ASSERT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, {}}})", f.slot().active_layer, layer.set)), "null");
      ASSERT_EQ(f.run("tool.select", fmt::format(R"({{"tool":"{}"}})", tool)), fmt::format(R"({{"tool":"{}"}})", tool));
      const engine::CursorKind cursor = engine::query_tool_cursor(f.engine, f.canvas(72, 72), {}, f.view);
      EXPECT_EQ(cursor == engine::CursorKind::NotAllowed, !layer.takes);
      EXPECT_EQ(f.pointer(PointerPhase::Down, 72, 72), layer.takes ? "" : "the active layer is locked or hidden");
      for (int i = 1; i <= 5; ++i) EXPECT_EQ(f.pointer(PointerPhase::Drag, 72 + 40 * i, 72 + 20 * i), "");
      EXPECT_EQ(f.pointer(PointerPhase::Up, 272, 172), "");
      // The pen's drag pulled out the first anchor's handles; a click adds
      // the second.
      if (std::string_view(tool) == "pen") {
        EXPECT_EQ(f.pointer(PointerPhase::Down, 300, 300), layer.takes ? "" : "the active layer is locked or hidden");
        EXPECT_EQ(f.pointer(PointerPhase::Up, 300, 300), "");
      }
      EXPECT_EQ(f.doc().spreads[0]->items.size(), layer.takes ? 1u : 0u);
      EXPECT_EQ(f.slot().selection.text.has_value(), layer.takes && std::string_view(tool) == "type");
      EXPECT_FALSE(f.slot().interaction);
    }
}

// The type tool pressed where it would draw a frame, over a group of an
// open layer among them, is refused with the reason when the active layer
// is locked: its drag drew nothing there and nothing said why. A press on
// a text frame still places the caret.
TEST(DrawingTools, TheTypeToolSaysWhyWhereverItWouldDrawAFrame) {
  Fixture f;
  const std::uint64_t a = parse(f.run("frame.create", R"({"rect": [50, 50, 120, 120]})"))["id"].get_u64().value_or(0);
  const std::uint64_t b = parse(f.run("frame.create", R"({"rect": [130, 130, 200, 200]})"))["id"].get_u64().value_or(0);
  ASSERT_NE(f.run("object.group", fmt::format(R"({{"ids": [{}, {}]}})", a, b)).find("id"), std::string::npos);
  ASSERT_NE(f.run("frame.create", R"({"rect": [300, 50, 450, 200], "content": "text"})"), "");
  ASSERT_EQ(f.run("layer.new", "{}").find("error"), std::string::npos);
  ASSERT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "locked": true}})", f.slot().active_layer)), "null");
  ASSERT_EQ(f.run("tool.select", R"({"tool":"type"})"), R"({"tool":"type"})");
  struct Case {
    const char* what;
    Point at;
    const char* answer;
  } cases[] = {
      {"over the group of an open layer", {100, 100}, "the active layer is locked or hidden"},
      {"over the empty page", {100, 400}, "the active layer is locked or hidden"},
      {"in the text frame", {350, 100}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::query_tool_cursor(f.engine, f.canvas(c.at.x, c.at.y), {}, f.view) == engine::CursorKind::NotAllowed,
              *c.answer != 0);
    EXPECT_EQ(f.pointer(PointerPhase::Down, c.at.x, c.at.y), c.answer);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.pointer(PointerPhase::Drag, c.at.x + 30 * i, c.at.y + 20 * i), "");
    EXPECT_EQ(f.pointer(PointerPhase::Up, c.at.x + 90, c.at.y + 60), "");
    EXPECT_EQ(f.doc().spreads[0]->items.size(), 2u);
  }
}

// Every command that makes an item on the active layer refuses a locked
// or hidden one and keeps the document as it was: the shapes and frames,
// lines, paths, a paste (copies or the clipboard's text) and a placed
// picture.
TEST(DrawingCommands, RefuseALockedOrHiddenActiveLayer) {
  const char* kRefusal = "the active layer is locked or hidden";
  const std::string png_path = (std::filesystem::temp_directory_path() / ("locked-layer-place-" + std::to_string(::getpid()) + ".png")).string();
  {
    // A 1 × 1 picture to place.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
        0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::ofstream(png_path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  }
  struct Case {
    const char* id;
    std::string params;
  } cases[] = {
      {"frame.create", R"({"rect": [10, 10, 100, 100], "shape": "ellipse", "content": "unassigned"})"},
      {"frame.create", R"({"rect": [10, 10, 100, 100], "content": "text"})"},
      {"line.create", R"({"a": [10, 10], "b": [100, 100]})"},
      {"path.create", R"({"anchors": [{"p": [10, 10]}, {"p": [100, 10]}, {"p": [50, 90]}], "closed": true})"},
      {"frame.grid", R"({"rect": [10, 10, 300, 300], "cols": 2, "rows": 2})"},
      {"edit.paste", R"({})"},
      {"edit.pasteInPlace", R"({})"},
      {"edit.paste", R"({"text": "Pasted words"})"},
      {"file.place", fmt::format(R"({{"path": "{}"}})", png_path)},
  };
  for (const char* layer : {R"("locked": true)", R"("visible": false)"})
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} {} with {}", c.id, c.params, layer));
      Fixture f;
      // Something on the clipboard, copied from another, open layer.
      ASSERT_NE(f.run("frame.create", R"({"rect": [0, 0, 50, 50]})"), "");
      ASSERT_EQ(f.run("edit.copy", "{}").find("error"), std::string::npos);
      ASSERT_EQ(f.run("edit.deselectAll", "{}"), "null");
      ASSERT_EQ(f.run("layer.new", "{}").find("error"), std::string::npos);
      ASSERT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, {}}})", f.slot().active_layer, layer)), "null");
      const std::size_t before = f.doc().spreads[0]->items.size();
      EXPECT_NE(f.run(c.id, c.params).find(kRefusal), std::string::npos);
      EXPECT_EQ(f.doc().spreads[0]->items.size(), before);
    }
  std::filesystem::remove(png_path);
}

TEST(FrameTool, DrawnFrameIsOneUndoStep) {
  Fixture f;
  ASSERT_EQ(f.run("tool.select", R"({"tool":"rectangleFrame"})"), R"({"tool":"rectangleFrame"})");
  const std::size_t undo_before = f.slot().undo_list.size();
  EXPECT_EQ(f.pointer(PointerPhase::Down, 72, 72), "");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(f.pointer(PointerPhase::Drag, 72 + 22.8 * i, 72 + 12.8 * i), "");
  EXPECT_EQ(f.pointer(PointerPhase::Up, 300, 200), "");
  ASSERT_EQ(f.slot().undo_list.size(), undo_before + 1);
  EXPECT_EQ(f.slot().undo_list.back().label, "Create Rectangle Frame");
  const auto& items = f.doc().spreads[0]->items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(f.slot().interaction);
}

}  // namespace
}  // namespace qw::tools::testing

namespace qw::tools::testing {
namespace {

// A command from outside a gesture under way (an agent's frame.create
// between a drag and its release) ends the gesture first, keeping what it
// showed, so that nothing the command answered is thrown away later; the
// rest of the gesture starts nothing. Commands that change nothing leave
// the gesture live.
TEST(FrameTool, ACommandFromOutsideEndsTheGestureUnderWay) {
  Fixture f;
  ASSERT_EQ(f.run("tool.select", R"({"tool":"rectangleFrame"})"), R"({"tool":"rectangleFrame"})");
  const std::size_t undo_before = f.slot().undo_list.size();
  EXPECT_EQ(f.pointer(PointerPhase::Down, 72, 72), "");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.pointer(PointerPhase::Drag, 72 + 30 * i, 72 + 20 * i), "");
  ASSERT_TRUE(f.slot().interaction);
  EXPECT_NE(f.run("document.inspect", "{}").find("\"pages\""), std::string::npos);
  EXPECT_TRUE(f.slot().interaction);  // a query leaves the gesture alone
  const std::string made = f.run("frame.create", R"({"rect":[300,300,350,350]})");
  ASSERT_EQ(made.substr(0, 6), R"({"id":)") << made;
  EXPECT_FALSE(f.slot().interaction);
  ASSERT_EQ(f.slot().undo_list.size(), undo_before + 2);
  EXPECT_EQ(f.slot().undo_list[undo_before].label, "Create Rectangle Frame");
  // The rest of the gesture: nothing started, nothing taken back.
  EXPECT_EQ(f.pointer(PointerPhase::Drag, 200, 160), "");
  EXPECT_EQ(f.pointer(PointerPhase::Up, 200, 160), "");
  EXPECT_EQ(f.doc().spreads[0]->items.size(), 2u);
  EXPECT_EQ(f.slot().undo_list.size(), undo_before + 2);
  EXPECT_FALSE(f.slot().interaction);
  // A refused command ends it too, and the refusal keeps it ended.
  EXPECT_EQ(f.pointer(PointerPhase::Down, 72, 400), "");
  EXPECT_EQ(f.pointer(PointerPhase::Drag, 140, 460), "");
  EXPECT_NE(f.run("frame.create", R"({"rect":"nowhere"})").find("invalid parameters"), std::string::npos);
  EXPECT_FALSE(f.slot().interaction);
  EXPECT_EQ(f.pointer(PointerPhase::Up, 140, 460), "");
  EXPECT_EQ(f.doc().spreads[0]->items.size(), 3u);
}

TEST(FrameTool, LineEndSnapsFreeAndAlongItsDirection) {
  Fixture f;
  f.run("frame.create", R"({"rect":[200,300,300,400],"content":"graphic"})");
  f.run("selection.set", R"({"ids":[]})");
  f.view.snap = engine::SnapSwitches{};
  struct Case {
    Point to;
    engine::Mods mods;
    Point end;
  } cases[] = {
      // Free: x onto the frame's left edge, y as dragged (6 points from the
      // baseline grid lines).
      {{198, 126}, {}, {200, 126}},
      // Shift: the end slides along 45° until x meets the edge (the start
      // sits on the grid line at 60).
      {{198, 208}, shift(), {200, 210}},
  };
  for (const Case& c : cases) {
    auto tool = make_tool("line");
    Point a = f.canvas(50, 60), b = f.canvas(c.to.x, c.to.y);
    tool->on_pointer(f.ctx(), ev(PointerPhase::Down, a.x, a.y));
    ToolOutcome out = tool->on_pointer(f.ctx(), ev(PointerPhase::Drag, b.x, b.y, c.mods));
    ASSERT_EQ(out.size(), 2u);
    const json::Value& params = std::get<ToolAction::UpdateInteraction>(out[1].action).params;
    EXPECT_NEAR(params["a"][1].get_f64().value_or(0), 60, 1e-9);
    EXPECT_NEAR(params["b"][0].get_f64().value_or(0), c.end.x, 1e-9) << outcome_text(out);
    EXPECT_NEAR(params["b"][1].get_f64().value_or(0), c.end.y, 1e-9) << outcome_text(out);
  }
}

}  // namespace
}  // namespace qw::tools::testing
