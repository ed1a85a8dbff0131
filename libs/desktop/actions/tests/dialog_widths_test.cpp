// The content width of every dialog kind the program registers, the
// interface's own lists (Menu Customization, Keyboard Shortcuts) included,
// read from the body area each kind drew in a window without a display.
#include <gtest/gtest.h>

#include "dialog_window_fixture.hpp"

#include <imgui.h>

#include <map>
#include <string>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

float body_width(uikit::Window& window) {
  const std::optional<WidgetRect> body = find_widget_rect(window.widget_store(), "dialog_body");
  EXPECT_TRUE(body);
  return body ? body->max.x - body->min.x : 0;
}

// 640 for every kind but the alert (440), the two short questions (380)
// and New Document in Arabic (380).
TEST(DialogWidths, EachKindsContentStandsAtItsWidth) {
  DialogWindowFixture f;
  ASSERT_TRUE(f.window);
  ASSERT_TRUE(run_command_from_gui(f.state, "file.new", json::Value::object({{"pages", 2}})));
  struct Case {
    std::string kind;
    std::string language;
    float width;
  };
  std::vector<Case> cases = {{"alert", "en", 440},      {"updateLink", "en", 380}, {"closeDocument", "en", 380},
                             {"newDocument", "ar", 380}, {"documentSetup", "ar", 640}, {"alert", "ar", 440}};
  for (std::string kind : dialog_kind_names(f.state)) {
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
    if (kind != "alert" && kind != "updateLink" && kind != "closeDocument") cases.push_back({kind, "en", 640});
  }
  for (const Case& c : cases) {
    f.state.ui.language = c.language;
    open_dialog(f.state, c.kind, json::Value::empty_object());
    f.frames(4);
    EXPECT_FLOAT_EQ(body_width(*f.window), c.width) << c.kind << " in " << c.language;
    cancel_dialog(f.state);
  }
}

// On a screen narrower than the content the body shrinks to the screen,
// kept clear of its edges: 520 less the window's padding and stroke on
// both sides and 16 of margin leaves the wide kinds about 486, while the
// alert still fits at 440.
TEST(DialogWidths, ANarrowScreenNarrowsTheWideKindsOnly) {
  DialogWindowFixture f;
  auto narrow = uikit::Window::open_offscreen(520, 800);
  ASSERT_TRUE(narrow);
  f.window = std::move(*narrow);
  ASSERT_TRUE(run_command_from_gui(f.state, "file.new", json::Value::empty_object()));
  for (std::string_view kind : {"preferences", "menus", "alert"}) {
    open_dialog(f.state, std::string(kind), json::Value::empty_object());
    f.frames(4);
    const std::optional<WidgetRect> body = find_widget_rect(f.window->widget_store(), "dialog_body");
    ASSERT_TRUE(body) << kind;
    const float width = body->max.x - body->min.x;
    if (kind == "alert") EXPECT_FLOAT_EQ(width, 440);
    else EXPECT_TRUE(width > 460 && width < 500) << kind << " " << width;
    EXPECT_GE(body->min.x, 8) << kind;
    EXPECT_LE(body->max.x, 512) << kind;
    cancel_dialog(f.state);
  }
}

// Every drop-down and field of every dialog kind is drawn wide enough to
// show the value it shows whole: its text and the frame's padding (a
// drop-down also its arrow). "Default View:" was 3 points wide and
// "Relative To:" showed "Top o".
TEST(DialogWidths, EveryFieldAndDropDownShowsItsValueWhole) {
  DialogWindowFixture f;
  ASSERT_TRUE(f.window);
  ASSERT_TRUE(run_command_from_gui(f.state, "file.new", json::Value::object({{"pages", 2}})));
  std::vector<std::string> kinds = dialog_kind_names(f.state);
  for (std::string& kind : kinds)
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
  for (const std::string& kind : kinds) {
    open_dialog(f.state, kind, json::Value::empty_object());
    f.frames(4);
    const std::map<std::string, WidgetRect> drawn = recent_widget_rects(f.window->widget_store());
    const std::optional<WidgetRect> body = find_widget_rect(f.window->widget_store(), "dialog_body");
    f.window->frame([&](uikit::Window&) {
      const float pad = ImGui::GetStyle().FramePadding.x;
      for (const auto& [name, r] : drawn) {
        if (!name.starts_with("dialog_") || !r.value || r.value->empty() || *r.value == "true" || *r.value == "false")
          continue;
        // Labels and wrapped messages are as wide as their text, not fields:
        // a text is no toolkit item.
        if (name.ends_with("_label") || name.ends_with("_message") || !r.item) continue;
        // Cut by the body's scrolling: what shows of it is not its width.
        if (body && (r.min.y < body->min.y || r.max.y > body->max.y || r.max.x >= body->max.x)) continue;
        const float width = r.max.x - r.min.x, text = ImGui::CalcTextSize(r.value->c_str()).x;
        if (width <= 1 || r.max.y - r.min.y > 40) continue;  // a label, a list or a multi-line box
        EXPECT_GE(width + 0.5f, text + 2 * pad) << kind << ": " << name << " shows \"" << *r.value << "\" in " << width;
      }
    });
    cancel_dialog(f.state);
  }
}

}  // namespace
}  // namespace qw::desktop
