// A locked layer is locked for every drawing tool, by real keys and drags
// in the program's own frames: with the only layer locked, M and a drag on
// the page drew "Create Rectangle" there. The drag now makes nothing, the
// status line says why and the pointer over the page says it first.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "program_window.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/tool.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop {
namespace {

std::size_t undo_steps(ProgramWindow& p) {
  auto history = engine::execute_command(p.state().engine, "document.history", json::Value::empty_object());
  return history && (*history)["undo"].is_array() ? (*history)["undo"].as_array()->size() : 0;
}

// The active layer locked (or unlocked), and a drag across the middle of
// the canvas.
struct LockedLayer {
  std::uint64_t layer = 0;
  ImVec2 from, to;
};

void lock_layer(ProgramWindow& p, std::uint64_t layer, bool locked) {
  p.run("layer.set", fmt::format(R"({{"id": {}, "locked": {}}})", layer, locked));
}

LockedLayer lock_active_layer(ProgramWindow& p) {
  LockedLayer l;
  l.layer = engine::active_slot(p.state().engine)->active_layer;
  lock_layer(p, l.layer, true);
  const std::optional<ScreenRect> canvas = p.state().canvas_rect;
  EXPECT_TRUE(canvas);
  if (!canvas) return l;
  l.from = ImVec2((canvas->x0 + canvas->x1) / 2 - 60, (canvas->y0 + canvas->y1) / 2 - 60);
  l.to = ImVec2(l.from.x + 120, l.from.y + 90);
  return l;
}

TEST(LockedLayerInput, NoToolDrawsOnTheLockedLayer) {
  ProgramWindow p;
  const auto [layer, from, to] = lock_active_layer(p);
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
    EXPECT_NE(p.state().last_command_error.find("locked"), std::string::npos) << tool << ": " << p.state().last_command_error;
    p.key(uikit::kKeyEscape);
  }
}

// What the status bar says, as it is drawn (and read out).
std::string status_shown(ProgramWindow& p) {
  const uikit::AccessTree tree = uikit::build_access_tree(
      p.window->widget_store(), p.window->title(),
      ImVec2(static_cast<float>(p.window->width_points()), static_cast<float>(p.window->height_points())));
  for (const uikit::AccessNode& n : tree.nodes)
    if (n.role == uikit::AccessRole::status_bar) return n.name;
  return "(no status bar)";
}

// The refusal is shown in the interface's language, and a drag that draws
// once the layer is unlocked takes it away: in Arabic it stood in English,
// and it stayed on after the rectangle was drawn.
TEST(LockedLayerInput, TheRefusalIsShownInTheLanguageAndGoesWithTheNextDrawing) {
  ProgramWindow p({.language = "ar"});
  p.frames();
  const auto [layer, from, to] = lock_active_layer(p);
  p.key(uikit::kKeyA + ('m' - 'a'));
  p.drag(from, to);
  EXPECT_EQ(status_shown(p), "الطبقة النشطة مقفلة أو مخفية");
  lock_layer(p, layer, false);
  const std::size_t before = undo_steps(p);
  p.drag(from, to);
  ASSERT_EQ(undo_steps(p), before + 1) << "the rectangle was not drawn";
  EXPECT_EQ(p.state().last_command_error, "");
  EXPECT_EQ(status_shown(p), translate_ui_text("ar", "Status Bar"));
}

// A refused command's reason stays while queries run, and goes with the
// next command that changes something; another message is left alone.
TEST(LockedLayerInput, ARefusalStaysUntilAStepSucceeds) {
  ProgramWindow p;
  const std::uint64_t layer = engine::active_slot(p.state().engine)->active_layer;
  lock_layer(p, layer, true);
  EXPECT_FALSE(run_command_from_gui(p.state(), "frame.create", json::parse(R"({"rect": [72, 72, 144, 144]})").value()));
  const std::string refusal = p.state().last_command_error;
  EXPECT_NE(refusal.find("locked or hidden"), std::string::npos) << refusal;
  ASSERT_TRUE(run_command_from_gui(p.state(), "document.inspect", json::Value::empty_object()));
  EXPECT_EQ(p.state().last_command_error, refusal) << "a query took the reason away";
  ASSERT_TRUE(run_command_from_gui(p.state(), "layer.set",
                                   json::parse(R"({"id": )" + std::to_string(layer) + R"(, "locked": false})").value()));
  EXPECT_EQ(p.state().last_command_error, "");
  p.state().last_command_error = "Saved";
  ASSERT_TRUE(run_command_from_gui(p.state(), "frame.create", json::parse(R"({"rect": [72, 72, 144, 144]})").value()));
  EXPECT_EQ(p.state().last_command_error, "Saved");
}

}  // namespace
}  // namespace qw::desktop
