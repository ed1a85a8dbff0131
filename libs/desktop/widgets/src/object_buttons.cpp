/*
 * Holds the tables of buttons for fitting, turning and text wrap, and draws any such table as a
 * row of icon buttons. A table entry carries its command and the parameters as JSON text, which is
 * parsed at the moment it is needed. A click therefore needs no code of its own: action_button_row
 * sends what the entry says.
 */
#include "qw/desktop/widgets/object_buttons.hpp"

#include <string>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::desktop {

namespace {

constexpr ActionButton kFitting[] = {
    {"fit-fill", "Fill Frame Proportionally", "object.fit", R"({"mode": "fillProportionally"})"},
    {"fit-prop", "Fit Content Proportionally", "object.fit", R"({"mode": "fitProportionally"})"},
    {"fit-content", "Fit Content to Frame", "object.fit", R"({"mode": "fitContentToFrame"})"},
    {"fit-frame", "Fit Frame to Content", "object.fit", R"({"mode": "fitFrameToContent"})"},
    {"fit-center", "Center Content", "object.fit", R"({"mode": "centerContent"})"},
};
// Positive angles turn counterclockwise, so the clockwise button sends -90.
constexpr ActionButton kRotateFlip[] = {
    {"rotate-cw", "Rotate 90\u00B0 Clockwise", "transform.rotate", R"({"angle": -90})"},
    {"rotate-ccw", "Rotate 90\u00B0 Counterclockwise", "transform.rotate", R"({"angle": 90})"},
    {"flip-h", "Flip Horizontal", "transform.flip", R"({"axis": "horizontal"})"},
    {"flip-v", "Flip Vertical", "transform.flip", R"({"axis": "vertical"})"},
};
// text_wrap_action_index returns positions in this table, so they match the buttons only when a
// row is drawn from this same order.
constexpr ActionButton kWrap[] = {
    {"wrap-none", "No Text Wrap", "object.textWrap", R"({"mode": "none"})"},
    {"wrap-bbox", "Wrap Around Bounding Box", "object.textWrap", R"({"mode": "boundingBox"})"},
    {"wrap-contour", "Wrap Around Object Shape", "object.textWrap", R"({"mode": "contour"})"},
    {"wrap-jump", "Jump Object", "object.textWrap", R"({"mode": "jumpObject"})"},
    {"wrap-next", "Jump to Next Column", "object.textWrap", R"({"mode": "jumpToNextColumn"})"},
};

// Text that does not parse gives an empty object, so the caller always has an object to read or
// send.
json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  return v ? std::move(*v) : json::Value::empty_object();
}

}  // namespace

std::span<const ActionButton> frame_fitting_actions() { return kFitting; }
std::span<const ActionButton> rotate_flip_actions() { return kRotateFlip; }
std::span<const ActionButton> text_wrap_actions() { return kWrap; }

// Compares the mode with the one in each entry's parameters: "contour" gives 2. An unknown mode
// gives -1, which as `selected` marks no button.
int text_wrap_action_index(std::string_view mode) {
  for (std::size_t i = 0; i < std::size(kWrap); ++i)
    if (parsed(kWrap[i].params)["mode"].get_string() == std::optional<std::string_view>(mode))
      return static_cast<int>(i);
  return -1;
}

void action_button_row(AppState& state, uikit::Window& window, std::string_view id,
                       std::span<const ActionButton> buttons, float gap, int selected, float width,
                       float height) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, gap);
    const ActionButton& b = buttons[i];
    // Names come from the position, such as "wrap0" and "wrap1" for the id "wrap", so reordering a
    // table changes which button a name refers to.
    const std::string name = std::string(id) + std::to_string(i);
    const std::string_view tooltip = tr(state, b.tooltip);
    if (icon_toggle_button(window, name, b.icon, static_cast<int>(i) == selected, tooltip, width, height).clicked)
      (void)run_command_from_gui(state, b.command, parsed(b.params));
  }
}

}  // namespace qw::desktop
