#pragma once
// Panels and dialogs in a window without a display: an interface state
// around the real engine (or a table of stand-in commands) that records
// every command the interface ran, clicks and keys aimed at a window's
// named widgets, and a driver that draws a panel body in a fixed window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/table.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::json {
inline void PrintTo(const Value& v, std::ostream* os) { *os << to_compact(v).value_or("?"); }
}  // namespace qw::json

namespace qw::desktop::testing {

inline json::Value parse(std::string_view text) { return json::parse(text).value(); }
inline std::string compact(const json::Value& v) { return json::to_compact(v).value_or("?"); }

// JSON values equal with numbers compared by value (612 and 612.0 alike).
inline bool same_json(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) return a.get_f64() == b.get_f64();
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_json(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const json::Member& m : *a.as_object())
      if (const json::Value* other = b.find(m.key); !other || !same_json(m.value, *other)) return false;
    return true;
  }
  return a == b;
}
#define EXPECT_SAME_JSON(a, b) \
  EXPECT_TRUE(::qw::desktop::testing::same_json((a), (b))) \
      << ::qw::json::to_compact(a).value_or("?") << " vs " << ::qw::json::to_compact(b).value_or("?")

// Vertices of text drawn by the interface's own layout (shaped, in reading
// order) clipped to the rectangle `r` of a field, in the last frame drawn:
// what the field itself shows, not a row drawn under the window it is in.
// With `clipped_inside` false, every such vertex inside `r` counts, as for a
// menu's row, whose text is clipped to the whole menu.
inline int laid_out_vertices_in(const uikit::Window& window, const WidgetRect& r, bool clipped_inside = true) {
  int n = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return 0;
  auto inside = [&](const ImVec4& clip) {
    return clip.x >= r.min.x - 0.5f && clip.y >= r.min.y - 0.5f && clip.z <= r.max.x + 0.5f &&
           clip.w <= r.max.y + 0.5f;
  };
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId != window.atlas_texture() || (clipped_inside && !inside(cmd.ClipRect)))
        continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 p = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
        if (p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y) ++n;
      }
    }
  }
  return n;
}

// The span of x (leftmost, rightmost) of the vertices of text drawn by the
// interface's own layout inside `r` in the last frame drawn, whatever their
// clip, of the draw list `only` when given; empty (first above second)
// when there are none.
inline std::pair<float, float> laid_out_span(const uikit::Window& window, const WidgetRect& r,
                                             const ImDrawList* only = nullptr) {
  std::pair<float, float> span{FLT_MAX, -FLT_MAX};
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (only && list != only) continue;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId != window.atlas_texture()) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 v = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
        if (v.x < r.min.x || v.x > r.max.x || v.y < r.min.y || v.y > r.max.y) continue;
        span.first = std::min(span.first, v.x);
        span.second = std::max(span.second, v.x);
      }
    }
  }
  return span;
}

// The text the toolkit is editing, in stored order.
inline std::string edited_text() {
  const ImGuiInputTextState* edit = ImGui::GetInputTextState(ImGui::GetActiveID());
  if (!edit) return {};
  std::string out(static_cast<std::size_t>(edit->CurLenW) * 4 + 1, '\0');
  out.resize(static_cast<std::size_t>(
      ImTextStrToUtf8(out.data(), static_cast<int>(out.size()), edit->TextW.Data, edit->TextW.Data + edit->CurLenW)));
  return out;
}

// The real engine, recording; with `pages` a document of that many pages.
inline AppState engine_state(std::optional<std::uint64_t> pages = std::nullopt) {
  AppState state = new_app_state(tools::make_engine(), {});
  if (pages) {
    doc::NewDocumentOptions o;
    o.pages = *pages;
    std::size_t index =
        engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt));
    engine::activate_document_slot(state.engine, index);
  }
  state.command_record.emplace();
  return state;
}

// An engine whose only commands are `rows` (kept alive by the caller).
inline AppState stub_state(const std::vector<engine::CommandDescriptor>& rows) {
  AppState state = new_app_state(engine::create_engine(engine::CommandTable(rows)), {});
  state.command_record.emplace();
  return state;
}
inline std::optional<std::string> always(const engine::Engine&) { return std::nullopt; }
inline engine::CommandResult echo(engine::Engine&, const engine::DeclaredView& params) { return params.call(); }

inline void run(AppState& state, std::string_view id, std::string_view params) {
  auto r = engine::execute_command(state.engine, id, parse(params));
  ASSERT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
}

// The commands run, as "id {params}".
inline std::vector<std::string> calls(const AppState& state) {
  std::vector<std::string> out;
  for (const CommandCallRecord& r : *state.command_record) out.push_back(r.id + " " + compact(r.params));
  return out;
}
// The ids and parameters of the commands run, in order.
inline std::vector<std::pair<std::string, json::Value>> command_calls(const AppState& state) {
  std::vector<std::pair<std::string, json::Value>> out;
  for (const CommandCallRecord& r : *state.command_record) out.emplace_back(r.id, r.params);
  return out;
}

// The middle of the widget `name` as the window's last frame recorded it;
// (-1, -1) and a failure when it was not drawn.
inline ImVec2 widget_centre(const uikit::Window& window, std::string_view name) {
  std::optional<WidgetRect> r = find_widget_rect(window.widget_store(), name);
  EXPECT_TRUE(r) << name << " is not drawn";
  return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
}
// A press and release at `at`, for the next frame to see.
inline void inject_click(uikit::Window& window, ImVec2 at) {
  window.inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
}
inline void inject_key(uikit::Window& window, int scancode) {
  window.inject({uikit::key_press(scancode), uikit::key_release(scancode)});
}

struct PanelDriver {
  using Body = std::function<void(AppState&, uikit::Window&)>;
  AppState& state;
  Body body;
  std::unique_ptr<uikit::Window> window;

  PanelDriver(AppState& s, Body b, int width = 420, int height = 900) : state(s), body(std::move(b)) {
    auto w = uikit::Window::open_offscreen(width, height);
    EXPECT_TRUE(w) << (w ? "" : w.error().message);
    if (w) window = std::move(*w);
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& w) {
        // As the program's frame does before the panels are drawn.
        w.set_right_to_left(right_to_left_language(state.ui.language));
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w.width_points()), static_cast<float>(w.height_points())));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        body(state, w);
        ImGui::End();
      });
  }
  bool shown(std::string_view name) const { return find_widget_rect(window->widget_store(), name).has_value(); }
  // The named widget as the last frames drew it (after two more frames).
  std::optional<WidgetRect> widget(std::string_view name) {
    frames(2);
    return find_widget_rect(window->widget_store(), name);
  }
  ImVec2 centre(std::string_view name) { return widget_centre(*window, name); }
  void click_at(ImVec2 at) {
    inject_click(*window, at);
    frames();
  }
  void click(std::string_view name) { click_at(centre(name)); }
  void hover(ImVec2 at) {
    window->inject({uikit::mouse_move(at.x, at.y)});
    frames();
  }
  void key(int scancode) {
    inject_key(*window, scancode);
    frames(2);
  }
  // Clicks a field in its middle, as a person does, replaces the text and
  // presses Enter.
  void retype(std::string_view name, std::string_view text) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name << " is not drawn";
    click_at(ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2));
    key(uikit::kKeyEnd);
    for (int i = 0; i < 16; ++i) key(uikit::kKeyBackspace);
    window->inject({uikit::typed_text(std::string(text))});
    frames();
    key(uikit::kKeyReturn);
  }
};

// A panel with a state of its own: the real engine, recording, driven as
// a person would and run through the interface's command path.
struct PanelWindow {
  AppState state = engine_state();
  PanelDriver driver;
  std::unique_ptr<uikit::Window>& window = driver.window;

  explicit PanelWindow(PanelDriver::Body body, int width = 600, int height = 800)
      : driver(state, std::move(body), width, height) {}

  void frame() { driver.frames(1); }
  std::optional<WidgetRect> widget(std::string_view name) { return driver.widget(name); }
  // A click in the middle of the named widget; false when it is not drawn.
  bool click(std::string_view name, uikit::MouseButton button = uikit::MouseButton::left) {
    const std::optional<WidgetRect> r = widget(name);
    if (!r) return false;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    for (auto events : {std::vector{uikit::mouse_move(x, y)}, std::vector{uikit::mouse_press(x, y, button)},
                        std::vector{uikit::mouse_release(x, y, button)}}) {
      window->inject(events);
      frame();
    }
    frame();
    return true;
  }
  // The commands run since the last call.
  std::vector<CommandCallRecord> sent() {
    std::vector<CommandCallRecord> out = std::move(*state.command_record);
    state.command_record.emplace();
    return out;
  }
  // A command as the interface runs it; a failure fails the test.
  json::Value run(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run_command_from_gui(state, id, params);
    EXPECT_TRUE(r) << id << ": " << r.error();
    return r ? *r : json::Value();
  }
  json::Value run(std::string_view id, const char* params) { return run(id, parse(params)); }
  json::Value run(std::string_view id, const std::string& params) { return run(id, parse(params)); }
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
};

}  // namespace qw::desktop::testing
