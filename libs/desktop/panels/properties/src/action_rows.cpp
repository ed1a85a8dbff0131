#include "qw/desktop/panels/properties/action_rows.hpp"

#include <string>

#include <imgui.h>

#include "panel_common.hpp"
#include "qw/desktop/panels/properties/document_section.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {

namespace {

constexpr ActionButton kAlign[] = {
    {"objalign-left", "Align left edges", "object.align", "left"},
    {"objalign-hcenter", "Align horizontal centers", "object.align", "hcenter"},
    {"objalign-right", "Align right edges", "object.align", "right"},
    {"objalign-top", "Align top edges", "object.align", "top"},
    {"objalign-vcenter", "Align vertical centers", "object.align", "vcenter"},
    {"objalign-bottom", "Align bottom edges", "object.align", "bottom"},
};
constexpr ActionButton kPathfinder[] = {
    {"pf-add", "Add", "object.pathfinder", R"({"op": "add"})"},
    {"pf-subtract", "Subtract", "object.pathfinder", R"({"op": "subtract"})"},
    {"pf-intersect", "Intersect", "object.pathfinder", R"({"op": "intersect"})"},
    {"pf-exclude", "Exclude Overlap", "object.pathfinder", R"({"op": "exclude"})"},
    {"pf-minus-back", "Minus Back", "object.pathfinder", R"({"op": "minusBack"})"},
};
constexpr ActionButton kFitting[] = {
    {"fit-fill", "Fill Frame Proportionally", "object.fit", R"({"mode": "fillProportionally"})"},
    {"fit-prop", "Fit Content Proportionally", "object.fit", R"({"mode": "fitProportionally"})"},
    {"fit-content", "Fit Content to Frame", "object.fit", R"({"mode": "fitContentToFrame"})"},
    {"fit-frame", "Fit Frame to Content", "object.fit", R"({"mode": "fitFrameToContent"})"},
    {"fit-center", "Center Content", "object.fit", R"({"mode": "centerContent"})"},
};
constexpr ActionButton kRotateFlip[] = {
    {"rotate-cw", "Rotate 90\u00B0 Clockwise", "transform.rotate", R"({"angle": -90})"},
    {"rotate-ccw", "Rotate 90\u00B0 Counterclockwise", "transform.rotate", R"({"angle": 90})"},
    {"flip-h", "Flip Horizontal", "transform.flip", R"({"axis": "horizontal"})"},
    {"flip-v", "Flip Vertical", "transform.flip", R"({"axis": "vertical"})"},
};
constexpr ActionButton kWrap[] = {
    {"wrap-none", "No Text Wrap", "object.textWrap", R"({"mode": "none"})"},
    {"wrap-bbox", "Wrap Around Bounding Box", "object.textWrap", R"({"mode": "boundingBox"})"},
    {"wrap-contour", "Wrap Around Object Shape", "object.textWrap", R"({"mode": "contour"})"},
    {"wrap-jump", "Jump Object", "object.textWrap", R"({"mode": "jumpObject"})"},
    {"wrap-next", "Jump to Next Column", "object.textWrap", R"({"mode": "jumpToNextColumn"})"},
};

json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  return v ? std::move(*v) : json::Value::empty_object();
}

void menu_entries(AppState& state, std::span<const std::pair<const char*, const char*>> entries,
                  std::string_view command, std::string_view key) {
  for (const auto& [label, value] : entries) {
    if (!ImGui::Selectable(std::string(tr(state, label)).c_str())) continue;
    if (key.empty()) {
      send(state, value, json::Value::empty_object());
    } else {
      auto r = run_command_from_gui(state, command, one_key(key, std::string(value)));
      if (!r) state.status = "Convert Shape: " + r.error();
    }
    ImGui::CloseCurrentPopup();
  }
}

constexpr std::pair<const char*, const char*> kArrange[] = {
    {"Bring to Front", "object.bringToFront"},
    {"Bring Forward", "object.bringForward"},
    {"Send Backward", "object.sendBackward"},
    {"Send to Back", "object.sendToBack"},
};
constexpr std::pair<const char*, const char*> kShapes[] = {
    {"Rectangle", "rectangle"},
    {"Rounded Rectangle", "roundedRectangle"},
    {"Beveled Rectangle", "beveledRectangle"},
    {"Inverse Rounded Rectangle", "inverseRoundedRectangle"},
    {"Ellipse", "ellipse"},
    {"Triangle", "triangle"},
    {"Polygon", "polygon"},
    {"Line", "line"},
    {"Orthogonal Line", "orthogonalLine"},
};
constexpr std::pair<const char*, const char*> kCases[] = {
    {"UPPERCASE", "allCaps"}, {"Small Caps", "smallCaps"}, {"Normal", "normal"}};

// A text button that opens a popup menu below itself.
template <class Body>
void menu_button(AppState& state, uikit::Window& window, const char* id, const char* label, float width, Body body) {
  WidgetResponse r = flat_text_button(window, id, tr(state, label), width);
  const std::string popup = std::string(id) + "_menu";
  if (r.clicked) ImGui::OpenPopup(popup.c_str());
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
  if (ImGui::BeginPopup(popup.c_str())) {
    body();
    ImGui::EndPopup();
  }
}

float button_width() { return std::max((ImGui::GetContentRegionAvail().x - 18) / 2, 60.0f); }

}  // namespace

std::span<const ActionButton> object_align_buttons() { return kAlign; }
std::span<const ActionButton> pathfinder_buttons() { return kPathfinder; }
std::span<const ActionButton> frame_fitting_buttons() { return kFitting; }
std::span<const ActionButton> rotate_flip_buttons() { return kRotateFlip; }
std::span<const ActionButton> text_wrap_buttons() { return kWrap; }

void action_button_row(AppState& state, uikit::Window& window, std::string_view id,
                       std::span<const ActionButton> buttons, float gap, int selected) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, gap);
    const ActionButton& b = buttons[i];
    const std::string name = std::string(id) + std::to_string(i);
    if (icon_toggle_button(window, name, b.icon, static_cast<int>(i) == selected, tr(state, b.tooltip), 23, 21).clicked)
      send(state, b.command, parsed(b.params));
  }
}

void align_buttons_row(AppState& state, uikit::Window& window) {
  const std::string target = state.ui.align_to.empty() ? "selection" : state.ui.align_to;
  WidgetResponse to = icon_toggle_button(window, "align_to", "align-to", false, "Align To: " + target, 23, 21);
  if (to.clicked) ImGui::OpenPopup("align_to_menu");
  ImGui::SetNextWindowPos(ImVec2(to.min.x, to.max.y));
  if (ImGui::BeginPopup("align_to_menu")) {
    static constexpr std::pair<const char*, const char*> kTargets[] = {
        {"Align to Selection", "selection"}, {"Align to Key Object", "keyObject"}, {"Align to Margins", "margins"},
        {"Align to Page", "page"},           {"Align to Spread", "spread"}};
    for (const auto& [label, value] : kTargets)
      if (ImGui::Selectable(std::string(tr(state, label)).c_str(), target == value)) {
        state.ui.align_to = value;
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
  ImGui::SameLine(0, 8);
  WidgetResponse divider = allocate({}, 1, 21);
  ImGui::GetWindowDrawList()->AddLine(ImVec2(divider.min.x + 0.5f, divider.min.y),
                                      ImVec2(divider.min.x + 0.5f, divider.max.y), bar_colors(window).at(23));
  for (std::size_t i = 0; i < std::size(kAlign); ++i) {
    ImGui::SameLine(0, 8);
    const ActionButton& b = kAlign[i];
    if (icon_toggle_button(window, "objalign" + std::to_string(i), b.icon, false, tr(state, b.tooltip), 23, 21).clicked)
      send(state, "object.align", json::Value::object({{"edge", std::string(b.params)}, {"to", target}}));
  }
}

void text_wrap_buttons_row(AppState& state, uikit::Window& window, std::string_view mode, bool invert) {
  int selected = -1;
  for (std::size_t i = 0; i < std::size(kWrap); ++i)
    if (parsed(kWrap[i].params)["mode"].get_string() == std::optional<std::string_view>(mode))
      selected = static_cast<int>(i);
  action_button_row(state, window, "wrapmode", kWrap, 7, selected);
  ImGui::SameLine(0, 2);
  const bool enabled = mode != "none";
  ImGui::BeginDisabled(!enabled);
  bool flag = invert;
  if (check_box(window, "wrap_invert", flag, tr(state, "Invert")).changed && enabled)
    send(state, "object.textWrap", json::Value::object({{"mode", std::string(mode)}, {"invert", flag}}));
  ImGui::EndDisabled();
}

void appearance_buttons_row(AppState& state, uikit::Window& window, bool shadow_on) {
  if (icon_toggle_button(window, "appearance_fitting", "frame-dashed", false, tr(state, "Frame Fitting"), 23, 21)
          .clicked)
    open_panel(state, "textWrap");
  ImGui::SameLine(0, 10);
  if (icon_toggle_button(window, "appearance_fx", "fx", shadow_on, tr(state, "Effects: Drop Shadow"), 23, 21).clicked)
    send(state, "object.dropShadow", json::Value::object({{"on", !shadow_on}}));
}

void object_quick_actions_row(AppState& state, uikit::Window& window, std::size_t count, bool first_is_group) {
  const float w = button_width();
  menu_button(state, window, "quick_arrange", "Arrange", w, [&] { menu_entries(state, kArrange, {}, {}); });
  ImGui::SameLine(0, 10);
  if (first_is_group) {
    if (flat_text_button(window, "quick_ungroup", tr(state, "Ungroup"), w).clicked)
      send(state, "object.ungroup", json::Value::empty_object());
  } else if (count >= 2) {
    if (flat_text_button(window, "quick_group", tr(state, "Group"), w).clicked)
      send(state, "object.group", json::Value::empty_object());
  } else {
    if (flat_text_button(window, "quick_lock", tr(state, "Lock"), w).clicked)
      send(state, "object.lock", json::Value::empty_object());
  }
  menu_button(state, window, "quick_convert", "Convert Shape", w,
              [&] { menu_entries(state, kShapes, "object.convertShape", "to"); });
}

void text_quick_actions_row(AppState& state, uikit::Window& window) {
  const float w = button_width();
  menu_button(state, window, "quick_case", "Change Case", w, [&] {
    for (const auto& [label, value] : kCases)
      if (ImGui::Selectable(std::string(tr(state, label)).c_str())) {
        send(state, "type.char", attrs("capitalization", std::string(value)));
        ImGui::CloseCurrentPopup();
      }
  });
  ImGui::SameLine(0, 10);
  if (flat_text_button(window, "quick_story_editor", tr(state, "Story Editor"), w).clicked)
    send(state, "app.storyEditor", json::Value::empty_object());
}

}  // namespace qw::desktop::properties
