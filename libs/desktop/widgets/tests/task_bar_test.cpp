// The contextual task bar: where it goes, what pinning asks and answers,
// and dragging its grip in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/canvas_windows.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/task_bar.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

TEST(TaskBar, Placement) {
  const ImRect canvas(ImVec2(100, 50), ImVec2(1100, 850));
  struct Case {
    const char* name;
    ImRect canvas, selection;
    float width;
    std::optional<std::array<float, 2>> pin;
    ImVec2 expected;
  };
  const Case cases[] = {
      {"below, centred", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300, std::nullopt, ImVec2(350, 314)},
      {"above near the bottom", canvas, ImRect(ImVec2(400, 780), ImVec2(600, 840)), 300, std::nullopt,
       ImVec2(350, 780 - 14 - 36)},
      {"narrow canvas", ImRect(ImVec2(0, 0), ImVec2(200, 600)), ImRect(ImVec2(50, 50), ImVec2(60, 60)), 420,
       std::nullopt, ImVec2(8, 74)},
      {"short canvas", ImRect(ImVec2(0, 0), ImVec2(600, 40)), ImRect(ImVec2(50, 5), ImVec2(60, 30)), 200,
       std::nullopt, ImVec2(8, -4)},
      {"pinned", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300, std::array<float, 2>{20, 30},
       ImVec2(120, 80)},
      {"pinned outside the canvas", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300,
       std::array<float, 2>{5000, -50}, ImVec2(1100 - 300 - 8, 58)},
  };
  for (const Case& c : cases) {
    const ImVec2 p = task_bar_position(c.selection, c.canvas, c.width, c.pin);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
  }
  // A drag is kept 8 inside and given from the canvas's corner.
  const std::array<float, 2> pin = task_bar_drag_pin(ImVec2(350, 314), ImVec2(-1000, 5), 300, canvas);
  EXPECT_FLOAT_EQ(pin[0], 8);
  EXPECT_FLOAT_EQ(pin[1], 269);
}

TEST(TaskBar, TheSelectionOnScreen) {
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  EXPECT_FALSE(selection_screen_rect(state));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({100, 100, 200, 150})}})));
  state.canvas_rect = ScreenRect{50, 40, 1050, 840};
  *active_view_mut(state) = CanvasView{{0, 0}, 2.0, 0, true};
  // A new document's first spread is one right page at the spine: its page
  // points are canvas points.
  std::optional<ImRect> r = selection_screen_rect(state);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->Min.x, 50 + 200);
  EXPECT_FLOAT_EQ(r->Min.y, 40 + 200);
  EXPECT_FLOAT_EQ(r->Max.x, 50 + 400);
  EXPECT_FLOAT_EQ(r->Max.y, 40 + 300);
}

// With the caret in a text frame and no object selected, the bar stands by
// the frame that holds the caret, with the text controls.
TEST(TaskBar, ShowsByTheFrameHoldingTheCaret) {
  auto w = uikit::Window::open_offscreen(1000, 800);
  ASSERT_TRUE(w) << w.error().message;
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({100, 100, 300, 200})},
                                                                       {"content", "text"},
                                                                       {"text", "Hello"}})));
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  ASSERT_TRUE(slot.selection.text);
  slot.selection.items.clear();
  state.ui.screen_mode = ScreenMode::normal;
  state.canvas_rect = ScreenRect{0, 0, 1000, 800};
  *active_view_mut(state) = CanvasView{{0, 0}, 1.0, 0, true};
  auto frames = [&] {
    for (int i = 0; i < 3; ++i) (*w)->frame([&](uikit::Window& win) { show_task_bar_over_canvas(state, win); });
  };
  // No frame drawn with the caret: nothing to stand by.
  frames();
  EXPECT_FALSE(find_widget_rect((*w)->widget_store(), "tb_grip"));
  state.caret_frame_rect = ScreenRect{100, 100, 300, 200};
  const std::optional<ImRect> by = selection_screen_rect(state);
  ASSERT_TRUE(by);
  EXPECT_FLOAT_EQ(by->Max.y, 200);
  frames();
  const std::optional<WidgetRect> grip = find_widget_rect((*w)->widget_store(), "tb_grip");
  ASSERT_TRUE(grip);
  EXPECT_GT(grip->min.y, 200 + 14 - 1) << "under the frame";
  EXPECT_TRUE(find_widget_rect((*w)->widget_store(), "tb_size")) << "the text controls";
  EXPECT_FALSE(find_widget_rect((*w)->widget_store(), "split")) << "editing: no Fit Text";
}

// Over the canvas the bar shows in the normal, bleed and slug modes; the
// preview and presentation modes show the pages alone.
TEST(TaskBar, NotOverThePagesInPreviewAndPresentation) {
  auto w = uikit::Window::open_offscreen(1000, 800);
  ASSERT_TRUE(w) << w.error().message;
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({100, 100, 200, 150})}})));
  state.canvas_rect = ScreenRect{0, 0, 1000, 800};
  *active_view_mut(state) = CanvasView{{0, 0}, 1.0, 0, true};
  const std::pair<ScreenMode, bool> modes[] = {{ScreenMode::normal, true},
                                               {ScreenMode::bleed, true},
                                               {ScreenMode::slug, true},
                                               {ScreenMode::preview, false},
                                               {ScreenMode::presentation, false}};
  for (const auto& [mode, shown] : modes) {
    state.ui.screen_mode = mode;
    // Three frames, so a bar of the mode before is no longer among the
    // widgets of the last two.
    for (int i = 0; i < 3; ++i) (*w)->frame([&](uikit::Window& win) { show_task_bar_over_canvas(state, win); });
    EXPECT_EQ(find_widget_rect((*w)->widget_store(), "tb_grip").has_value(), shown) << static_cast<int>(mode);
    EXPECT_EQ(state.transients.task_bar_last_offset.has_value(), shown) << static_cast<int>(mode);
  }
}

TEST(TaskBar, DraggingTheGripPinsTheBar) {
  auto w = uikit::Window::open_offscreen(1000, 800);
  ASSERT_TRUE(w) << w.error().message;
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  const ImRect canvas(ImVec2(0, 0), ImVec2(1000, 800)), selection(ImVec2(300, 300), ImVec2(400, 400));
  auto frame = [&] { (*w)->frame([&](uikit::Window& win) { show_task_bar(state, win, selection, canvas); }); };
  // The bar is placed with last frame's width, so it settles in a few.
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(state.transients.task_bar_last_offset);
  const float followed_y = (*state.transients.task_bar_last_offset)[1];
  state.command_record.emplace();
  auto grip = find_widget_rect((*w)->widget_store(), "tb_grip");
  ASSERT_TRUE(grip);
  const float x = (grip->min.x + grip->max.x) / 2, y = (grip->min.y + grip->max.y) / 2;
  // Each step in a frame of its own, as a hand would move.
  for (auto events : {std::vector{uikit::mouse_move(x, y), uikit::mouse_press(x, y)},
                      std::vector{uikit::mouse_move(x + 30, y + 40)}, std::vector{uikit::mouse_move(x + 60, y + 80)},
                      std::vector{uikit::mouse_release(x + 60, y + 80)}}) {
    (*w)->inject(events);
    frame();
    frame();
  }
  // Every frame of the drag asks for the pin at the bar's place moved by
  // that frame's pointer movement (the pin itself is the action's; here
  // nothing answers it, so the bar stays and each step starts from it).
  ASSERT_FALSE(state.command_record->empty());
  float furthest = 0;
  for (const CommandCallRecord& c : *state.command_record) {
    EXPECT_EQ(c.id, "window.taskBarPin");
    ASSERT_TRUE(c.params["at"].is_array());
    furthest = std::max(furthest, static_cast<float>(*c.params["at"].at_index(1).get_f64()));
  }
  EXPECT_FLOAT_EQ(furthest, followed_y + 40);
}

// Right to left, each control's own parts trade sides: every part's span
// is its left-to-right span reflected about the control's centre.
TEST(TaskBar, RightToLeftMirrorsEachControlsParts) {
  using Span = std::pair<float, float>;
  auto reflected = [](Span s, float x0, float x1) { return Span{x0 + x1 - s.second, x0 + x1 - s.first}; };
  auto expect_mirrored = [&](const char* what, Span ltr, Span rtl, float x0, float x1) {
    const Span want = reflected(ltr, x0, x1);
    EXPECT_FLOAT_EQ(rtl.first, want.first) << what;
    EXPECT_FLOAT_EQ(rtl.second, want.second) << what;
  };
  for (float label : {0.0f, 37.5f, 120.0f}) {
    const ImVec2 at(100, 10);
    const FitTextButtonLayout l = fit_text_button_layout(at, label, false);
    const FitTextButtonLayout r = fit_text_button_layout(at, label, true);
    EXPECT_FLOAT_EQ(l.max.x - l.min.x, label + 52);
    EXPECT_FLOAT_EQ(r.max.x, l.max.x);
    const float x0 = l.min.x, x1 = l.max.x;
    EXPECT_LT(l.main_x0, l.segment_x0) << "the menu segment at the end";
    expect_mirrored("main part", {l.main_x0, l.main_x1}, {r.main_x0, r.main_x1}, x0, x1);
    expect_mirrored("segment", {l.segment_x0, l.segment_x1}, {r.segment_x0, r.segment_x1}, x0, x1);
    expect_mirrored("icon", {l.icon_min.x, l.icon_min.x + 16}, {r.icon_min.x, r.icon_min.x + 16}, x0, x1);
    expect_mirrored("label", {l.label_x, l.label_x + label}, {r.label_x, r.label_x + label}, x0, x1);
    EXPECT_GT(r.icon_min.x, r.label_x + label) << "the icon right of the label";
  }
  for (float text : {10.0f, 60.0f}) {
    const ImVec2 min(20, 0), max(170, 21);
    const ComboFaceLayout l = combo_face_layout(min, max, text, false);
    const ComboFaceLayout r = combo_face_layout(min, max, text, true);
    EXPECT_GT(l.chevron_x, l.text_x + text) << "the chevron after the text";
    expect_mirrored("chevron", {l.chevron_x, l.chevron_x}, {r.chevron_x, r.chevron_x}, min.x, max.x);
    expect_mirrored("divider", {l.divider_x, l.divider_x}, {r.divider_x, r.divider_x}, min.x, max.x);
    expect_mirrored("text", {l.text_x, l.text_x + text}, {r.text_x, r.text_x + text}, min.x, max.x);
    expect_mirrored("text clip", {l.clip_x0, l.clip_x1}, {r.clip_x0, r.clip_x1}, min.x, max.x);
  }
  struct FieldCase {
    const char* name;
    bool arrows, presets;
  };
  for (const FieldCase& c : {FieldCase{"arrows and presets", true, true}, FieldCase{"presets only", false, true},
                             FieldCase{"arrows only", true, false}}) {
    SpinFieldSpec spec;
    spec.width = 64;
    spec.spin_buttons = c.arrows;
    if (c.presets) spec.presets = {1, 2};
    const SpinFieldParts l = spin_field_parts(spec, 200);
    spec.mirrored = true;
    const SpinFieldParts r = spin_field_parts(spec, 200);
    EXPECT_FLOAT_EQ(l.text_x1 - l.text_x0, 64 - 18 * (c.arrows + c.presets)) << c.name;
    expect_mirrored(c.name, {l.text_x0, l.text_x1}, {r.text_x0, r.text_x1}, 200, 264);
    if (c.arrows) expect_mirrored(c.name, {l.arrows_x0, l.arrows_x1}, {r.arrows_x0, r.arrows_x1}, 200, 264);
    if (c.presets) expect_mirrored(c.name, {l.presets_x0, l.presets_x1}, {r.presets_x0, r.presets_x1}, 200, 264);
  }
}

// The bar drawn for objects and for a text frame, in English and in Arabic:
// pairs of controls that stand left to right in English stand the other
// way in Arabic, and a click on a mirrored control sends its command.
struct TaskBarInWindow : ::testing::Test {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});
  const ImRect canvas{ImVec2(0, 0), ImVec2(1000, 800)};
  const ImRect selection{ImVec2(300, 300), ImVec2(400, 400)};

  void SetUp() override {
    auto w = uikit::Window::open_offscreen(1000, 800);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) { show_task_bar(state, win, selection, canvas); });
  }
  WidgetRect rect(std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  }
  void click(std::string_view name) {
    const WidgetRect r = rect(name);
    const float x = (r.min.x + r.max.x) / 2, y = (r.min.y + r.max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y)});
    frame();
    window->inject({uikit::mouse_release(x, y)});
    frame(2);
  }
  void expect_swapped(std::span<const std::pair<const char*, const char*>> pairs) {
    for (const char* language : {"", "ar", "he"}) {
      state.ui.language = language;
      frame(4);
      const bool rtl = *language != 0;
      for (const auto& [first, second] : pairs)
        EXPECT_EQ(rect(first).min.x > rect(second).min.x, rtl) << first << " and " << second << " in " << language;
    }
  }
};

// While a button is held on the bare canvas, either view's, or over no
// window at all, the bar is hidden, and it comes back at the release; held
// over a panel, or on the bar's grip, it stays.
TEST_F(TaskBarInWindow, AButtonHeldOnTheCanvasHidesTheBarUntilItsRelease) {
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  // Stand-ins for the two views' canvases side by side and a panel over the
  // top of the strip right of them; nothing under the rest of the strip.
  auto stand_in = [](const char* name, ImVec2 min, ImVec2 max, ImGuiWindowFlags flags) {
    ImGui::SetNextWindowPos(min);
    ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | flags);
    ImGui::End();
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) {
        stand_in(canvas_window_name(0), ImVec2(0, 0), ImVec2(500, 800), ImGuiWindowFlags_NoBringToFrontOnFocus);
        stand_in(canvas_window_name(1), ImVec2(500, 0), ImVec2(800, 800), ImGuiWindowFlags_NoBringToFrontOnFocus);
        stand_in("panel", ImVec2(800, 0), ImVec2(1000, 400), 0);
        show_task_bar(state, win, selection, canvas);
      });
  };
  auto shown = [&] { return find_widget_rect(window->widget_store(), "tb_grip").has_value(); };
  frames(4);
  const WidgetRect grip = rect("tb_grip");
  const ImVec2 on_grip((grip.min.x + grip.max.x) / 2, (grip.min.y + grip.max.y) / 2);
  ASSERT_FALSE(ImRect(ImVec2(0, 0), ImVec2(800, 800)).Contains(ImVec2(900, 700))) << "the bare strip";
  struct Case {
    const char* where;
    ImVec2 at;
    bool shown_while_held;
  };
  for (const Case& c : {Case{"the main view's canvas", ImVec2(100, 700), false},
                        Case{"the second view's canvas", ImVec2(650, 700), false},
                        Case{"no window", ImVec2(900, 700), false}, Case{"a panel", ImVec2(900, 200), true},
                        Case{"the bar's grip", on_grip, true}}) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(shown());
    window->inject({uikit::mouse_move(c.at.x, c.at.y), uikit::mouse_press(c.at.x, c.at.y)});
    frames(3);
    EXPECT_EQ(shown(), c.shown_while_held);
    window->inject({uikit::mouse_release(c.at.x, c.at.y)});
    frames(3);
    EXPECT_TRUE(shown()) << "back at the release";
  }
}

// Assistive technology hears the swatch chips as "Task Bar fill" and
// "Task Bar stroke", their value the swatch's name.
TEST_F(TaskBarInWindow, TheSwatchChipsAreNamedByTheBar) {
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  frame(4);
  EXPECT_EQ(rect("tb_fill").label, std::optional<std::string>("Task Bar fill"));
  EXPECT_EQ(rect("tb_stroke").label, std::optional<std::string>("Task Bar stroke"));
  EXPECT_TRUE(rect("tb_stroke").value.has_value());
}

TEST_F(TaskBarInWindow, ObjectControlsRunFromTheRightInArabic) {
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({20, 20, 80, 80})}})));
  ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
  const std::pair<const char*, const char*> pairs[] = {
      {"tb_grip", "tb_fill"}, {"tb_fill", "tb_stroke"},  {"tb_stroke", "tb_sw"},
      {"tb_sw", "tb_front"},  {"tb_front", "tb_back"},   {"tb_back", "tb_group"},
      {"tb_group", "tb_more"},
  };
  expect_swapped(pairs);
  // Arabic now: the grip at the right end of the bar, More Options at the left.
  EXPECT_GT(rect("tb_grip").min.x, rect("tb_group").max.x);
  state.command_record.emplace();
  click("tb_back");
  click("tb_group");
  std::vector<std::string> ids;
  for (const CommandCallRecord& c : *state.command_record)
    if (c.id.starts_with("object.")) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"object.sendToBack", "object.group"}));
}

TEST_F(TaskBarInWindow, TextControlsAndTheirPartsRunFromTheRightInArabic) {
  ASSERT_TRUE(run_command_from_gui(state, "frame.create",
                                   Value::object({{"rect", Value::array({0, 0, 200, 100})},
                                                  {"content", "text"},
                                                  {"text", "Hello"},
                                                  {"caret", false}})));
  const std::pair<const char*, const char*> pairs[] = {
      {"tb_grip", "split"},  {"split", "splitseg"}, {"splitseg", "tb_family"},
      {"tb_family", "tb_style"},   {"tb_style", "tb_size_icon"},   {"tb_size_icon", "tb_size"},
      {"tb_size", "tb_fill"},      {"tb_fill", "tb_align"},        {"tb_align", "tb_frame_options"},
      {"tb_frame_options", "tb_more"},
  };
  expect_swapped(pairs);
  // The main part fits the height; the segment's menu offers the others.
  auto sent_after = [&](std::initializer_list<std::string_view> clicks) {
    state.command_record.emplace();
    for (std::string_view name : clicks) click(name);
    std::vector<std::string> sent;
    for (const CommandCallRecord& c : *state.command_record)
      if (c.id != "type.selectionAttrs")
        sent.push_back(c.id + " " + std::string(c.params["autoSize"].get_string().value_or("")));
    return sent;
  };
  EXPECT_EQ(sent_after({"split"}), std::vector<std::string>{"object.textFrameOptions heightOnly"});
  EXPECT_EQ(sent_after({"splitseg", "autosize_menu_widthOnly"}),
            std::vector<std::string>{"object.textFrameOptions widthOnly"});
}

}  // namespace
}  // namespace qw::desktop
