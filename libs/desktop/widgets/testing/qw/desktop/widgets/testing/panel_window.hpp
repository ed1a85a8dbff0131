#pragma once
// A panel body in a window without a display, for tests: the body drawn in
// a full-window panel each frame, the interface's state with a recording
// command path, and clicks, drags and typing aimed at the named widgets'
// rectangles as a person's hand would (one step a frame).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {

class PanelWindow {
 public:
  using Body = std::function<void(AppState&, uikit::Window&)>;

  explicit PanelWindow(Body body, float width = 600, float height = 800) : body_(std::move(body)), width_(width), height_(height) {
    uikit::WindowOptions o;
    o.width = static_cast<int>(width);
    o.height = static_cast<int>(height);
    o.offscreen = true;
    auto w = uikit::Window::open(o);
    EXPECT_TRUE(w) << w.error().message;
    if (w) window = std::move(*w);
    state.command_record.emplace();
  }

  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});

  void frame() {
    window->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width_, height_));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      body_(state, w);
      ImGui::End();
    });
  }

  // The named widget after two frames; none when it was not drawn.
  std::optional<WidgetRect> widget(std::string_view name) {
    frame();
    frame();
    return find_widget_rect(window->widget_store(), name);
  }

  // A click in the middle of the named widget; false when it is not drawn.
  bool click(std::string_view name, uikit::MouseButton button = uikit::MouseButton::left) {
    std::optional<WidgetRect> r = widget(name);
    if (!r) return false;
    click_at((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2, button);
    return true;
  }
  void click_at(float x, float y, uikit::MouseButton button = uikit::MouseButton::left) {
    for (auto events : {std::vector{uikit::mouse_move(x, y)}, std::vector{uikit::mouse_press(x, y, button)},
                        std::vector{uikit::mouse_release(x, y, button)}}) {
      window->inject(events);
      frame();
    }
    frame();
  }
  // Text typed into whatever has the keyboard.
  void type(std::string text) {
    window->inject({uikit::typed_text(std::move(text))});
    frame();
  }

  // The commands run since the last call.
  std::vector<CommandCallRecord> sent() {
    std::vector<CommandCallRecord> out = std::move(*state.command_record);
    state.command_record.emplace();
    return out;
  }

  // Runs a command as the interface does; a failure fails the test.
  json::Value run(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run_command_from_gui(state, id, params);
    EXPECT_TRUE(r) << id << ": " << r.error();
    return r ? *r : json::Value();
  }
  // The same with the parameters as JSON text.
  json::Value run(std::string_view id, const char* params) { return run_text(id, params); }
  json::Value run(std::string_view id, const std::string& params) { return run_text(id, params); }

  // A new document with a text frame holding `text`, the caret at its end.
  void text_document(std::string_view text) {
    run("file.new");
    const json::Value frame = run("frame.create", R"({"rect": [72, 72, 300, 200]})");
    run("text.placeCaret", json::Value::object({{"frame", frame["id"]}, {"point", json::Value::array({80, 80})}}));
    run("text.insert", json::Value::object({{"text", std::string(text)}}));
  }
  // Selects characters `anchor` to `focus` of the story being typed in.
  void select_text(std::size_t anchor, std::size_t focus) {
    const engine::DocumentSlot* slot = engine::active_slot(state.engine);
    ASSERT_TRUE(slot && slot->selection.text);
    run("text.select", json::Value::object({{"story", slot->selection.text->story.value},
                                            {"anchor", anchor},
                                            {"focus", focus}}));
  }

 private:
  json::Value run_text(std::string_view id, std::string_view params) {
    auto parsed = json::parse(params);
    EXPECT_TRUE(parsed) << params;
    return run(id, parsed ? *parsed : json::Value::empty_object());
  }

  Body body_;
  float width_, height_;
};

}  // namespace qw::desktop::testing
