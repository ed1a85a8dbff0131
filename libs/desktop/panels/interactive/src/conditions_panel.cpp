// The conditional text panel: the document's conditions with their eye,
// applied mark, name and colour; a click applies or removes a condition at
// the text selection, the eye shows or hides it.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

namespace {

// The names of the conditions applied at the text selection.
std::vector<std::string> applied_condition_names(const AppState& state) {
  std::vector<std::string> names;
  const std::optional<json::Value> r = query_selection_type_attrs(state);
  if (!r || !r->is_object()) return names;
  const json::Value* chars = r->find("chars");
  const json::Value* list = chars && chars->is_object() ? chars->find("conditions") : nullptr;
  if (!list || !list->is_array()) return names;
  for (const json::Value& v : *list->as_array())
    if (const std::string* s = v.as_string()) names.push_back(*s);
  return names;
}


}  // namespace

void show_conditions_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const ImU32 strong = palette_color(window, kPaletteStrongText, 0xF2F2F2);
  const ImU32 weak = weak_text(window);
  const ImU32 hover = palette_color(window, kPaletteHover, 0x424242);
  const std::vector<doc::Condition> conditions = slot->document->conditions;
  const std::vector<std::string> applied = applied_condition_names(state);
  const bool caret = has_text_caret(state);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (const doc::Condition& c : conditions) {
    const WidgetResponse row = allocate({}, ImGui::GetContentRegionAvail().x, 22);
    const float x = row.min.x, y = row.min.y, right = row.max.x, bottom = row.max.y;
    const bool is_applied = std::find(applied.begin(), applied.end(), c.name) != applied.end();

    // The eye: shows or hides the condition's text.
    const ImVec2 eye0(x + 2, y + 3), eye1(x + 18, y + 19);
    if (c.visible) paint_icon(dl, eye0, eye1, "eye", weak);
    ImGui::SetCursorScreenPos(eye0);
    ImGui::PushID(c.name.c_str());
    const bool eye_clicked = ImGui::InvisibleButton("cond_eye", ImVec2(16, 16));
    record_widget_rect(window.widget_store(), "cond_eye:" + c.name, eye0, eye1);
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      bidi_label(window, tr(state, "Show / hide text with this condition"), text_format(11, text));
      ImGui::EndTooltip();
    }
    if (eye_clicked)
      (void)run_command_from_gui(state, "condition.options",
                                 json::Value::object({{"name", c.name}, {"visible", !c.visible}}));

    // The applied box.
    dl->AddRect(ImVec2(x + 24, y + 5), ImVec2(x + 36, y + 17), weak, 2.0f, 0, 1.0f);
    if (is_applied) {
      dl->AddLine(ImVec2(x + 26, y + 11), ImVec2(x + 30, y + 14), strong, 1.5f);
      dl->AddLine(ImVec2(x + 30, y + 14), ImVec2(x + 34, y + 8), strong, 1.5f);
    }

    // The name: applies or removes the condition at the text selection.
    const ImVec2 name0(x + 42, y), name1(std::max(x + 42, right - 24), bottom);
    ImGui::SetCursorScreenPos(name0);
    const bool name_clicked = ImGui::InvisibleButton("cond_name", ImVec2(std::max(1.0f, name1.x - name0.x), 22));
    const bool name_hovered = ImGui::IsItemHovered();
    record_widget_rect(window.widget_store(), "cond_name:" + c.name, name0, name1);
    if (name_hovered) dl->AddRectFilled(name0, name1, hover);
    uikit::BidiTextRef laid = uikit::layout_bidi_text(window, c.name, text_format(12.5f, text));
    uikit::draw_bidi_text(window, dl, *laid, ImVec2(x + 46, std::round(y + (22 - laid->height) / 2)));
    if (name_clicked) {
      if (!caret) {
        state.status = "Select text to apply a condition";
      } else {
        status_on_failure(state,
                          run_command_from_gui(state, "condition.apply",
                                               json::Value::object({{"name", c.name}, {"on", !is_applied}})),
                          "Conditional Text: ");
      }
    }
    ImGui::OpenPopupOnItemClick("cond_menu", ImGuiPopupFlags_MouseButtonRight);
    if (uikit::begin_context_menu(window, "cond_menu")) {
      if (context_menu_action(window, "cond_menu.delete", tr(state, "Delete Condition"),
                              right_to_left_language(state.ui.language))) {
        (void)run_command_from_gui(state, "condition.delete", json::Value::object({{"name", c.name}}));
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
    ImGui::PopID();

    // The colour chip.
    dl->AddRectFilled(ImVec2(right - 20, y + 5), ImVec2(right - 6, y + 17),
                      IM_COL32(c.color.r, c.color.g, c.color.b, 0xff), 2.0f);
    ImGui::SetCursorScreenPos(ImVec2(x, bottom));
    ImGui::Dummy(ImVec2(0, 0));
  }
  if (conditions.empty())
    caption_label(window, tr(state, "No conditions. Create one, then select text and click it to apply."), 11, weak);
  ImGui::Dummy(ImVec2(0, 6));

  std::string& name = kept_text(window, "new_condition_name");
  text_field(window, "new_condition_name", name, 150, tr(state, "New condition name"));
  ImGui::SameLine();
  if (push_button(window, "conditions_new", tr(state, "New")).clicked) {
    const std::string trimmed(utf8::trim_white_space(name));
    if (!trimmed.empty()) {
      CommandOutcome r = run_command_from_gui(state, "condition.new", json::Value::object({{"name", trimmed}}));
      status_on_failure(state, r, "Conditional Text: ");
      if (r) kept_text(window, "new_condition_name").clear();
    }
  }
  if (caret && !applied.empty())
    if (push_button(window, "conditions_remove", tr(state, "Remove Conditions from Selection")).clicked)
      (void)run_command_from_gui(state, "condition.apply", json::Value::object({{"name", nullptr}, {"only", true}}));
}

}  // namespace qw::desktop::interactive
