// A locked layer is locked for every drawing tool, by real keys and drags
// in the program's own frames: with the only layer locked, M and a drag on
// the page drew "Create Rectangle" there. The drag now makes nothing, the
// status line says why and the pointer over the page says it first.
#include <gtest/gtest.h>

#include <string>

#include "program_window.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/tool.hpp"

namespace qw::desktop {
namespace {

std::size_t undo_steps(ProgramWindow& p) {
  auto history = engine::execute_command(p.state().engine, "document.history", json::Value::empty_object());
  return history && (*history)["undo"].is_array() ? (*history)["undo"].as_array()->size() : 0;
}

TEST(LockedLayerInput, NoToolDrawsOnTheLockedLayer) {
  ProgramWindow p;
  const std::uint64_t layer = engine::active_slot(p.state().engine)->active_layer;
  p.run("layer.set", R"({"id": )" + std::to_string(layer) + R"(, "locked": true})");
  const std::optional<ScreenRect> canvas = p.state().canvas_rect;
  ASSERT_TRUE(canvas);
  const ImVec2 from((canvas->x0 + canvas->x1) / 2 - 60, (canvas->y0 + canvas->y1) / 2 - 60);
  const ImVec2 to(from.x + 120, from.y + 90);
  // The rectangle, ellipse, pen, pencil and rectangle frame tools by their
  // keys.
  for (int key : {uikit::kKeyA + ('m' - 'a'), uikit::kKeyA + ('l' - 'a'), uikit::kKeyA + ('p' - 'a'),
                  uikit::kKeyA + ('n' - 'a'), uikit::kKeyA + ('f' - 'a')}) {
    SCOPED_TRACE(key);
    p.key(key);
    const std::string tool(p.state().engine.tool->id());
    const std::size_t before = undo_steps(p);
    p.move_to(from);
    EXPECT_EQ(p.window->current_cursor(), uikit::Cursor::not_allowed) << tool;
    p.drag(from, to);
    p.click_at(to);
    EXPECT_EQ(undo_steps(p), before) << tool << " drew on the locked layer";
    EXPECT_NE(p.state().status.find("locked"), std::string::npos) << tool << ": " << p.state().status;
    p.key(uikit::kKeyEscape);
  }
}

}  // namespace
}  // namespace qw::desktop
