// The conditional text panel: the document's conditions with their eye,
// applied mark, name and colour; a click applies or removes a condition at
// the text selection, the eye shows or hides it.
#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

namespace {

// The names of the conditions applied at the text selection.
std::vector<std::string> applied_condition_names(const AppState& state) {
  // A missing step on the way to chars.conditions, or one of the wrong type, gives an empty list,
  // so the rows then show no condition as applied. Entries that are not strings are skipped.
  std::vector<std::string> names;
  // r has to stay in scope to the end: chars and list are bare pointers into the value it holds.
  const std::shared_ptr<const json::Value> r = selection_type_attrs(state);
  if (!r || !r->is_object()) return names;
  const json::Value* chars = r->find("chars");
  const json::Value* list = chars && chars->is_object() ? chars->find("conditions") : nullptr;
  if (!list || !list->is_array()) return names;
  for (const json::Value& v : *list->as_array())
    if (const std::string* s = v.as_string()) names.push_back(*s);
  return names;
}


// The eye at the row's start: shows or hides the condition's text.
void condition_eye(AppState& state, uikit::Window& window, const doc::Condition& c, const uikit::MirroredBlock& row,
                   float y) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // 16 square and centred in the row's height of 22, with 3 above and 3 below.
  const ImVec2 eye0(row.x(2, 16), y + 3), eye1(eye0.x + 16, y + 19);
  // A hidden condition leaves this place blank, but the button below is laid either way, so a
  // click there can show the text again.
  if (c.visible) paint_icon(dl, eye0, eye1, "eye", weak_text(window));
  ImGui::SetCursorScreenPos(eye0);
  // Named by its tooltip, selected while the condition's text shows.
  const bool eye_clicked = uikit::invisible_button(
      {.name = "cond_eye:" + c.name,
       .states = static_cast<std::uint16_t>(uikit::access_state::selectable |
                                            (c.visible ? uikit::access_state::selected : 0))},
      uikit::AccessibleName::shown(tr(state, "Show / hide text with this condition")), "cond_eye", ImVec2(16, 16));
  // Asks about the last item submitted, so this must stay directly after the eye's button.
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    bidi_label(window, tr(state, "Show / hide text with this condition"),
               text_format(11, palette_color(window, kPaletteText, 0xD8D8D8)));
    ImGui::EndTooltip();
  }
  if (eye_clicked)
    (void)run_command_from_gui(state, "condition.options",
                               json::Value::object({{"name", c.name}, {"visible", !c.visible}}));
}

// The box ticked while the condition is applied at the text selection.
void condition_applied_box(uikit::Window& window, const uikit::MirroredBlock& row, float y, bool is_applied) {
  // Only drawn, with no button of its own: the click that applies the condition is taken by the
  // name beside it.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float x = row.x(24, 12);
  dl->AddRect(ImVec2(x, y + 5), ImVec2(x + 12, y + 17), weak_text(window), 2.0f, 0, 1.0f);
  if (is_applied) {
    const ImU32 strong = palette_color(window, kPaletteStrongText, 0xF2F2F2);
    // Two strokes meeting at (6, 14) make the tick. Their offsets run from the box's left edge in
    // both reading directions, so the tick itself is not mirrored.
    dl->AddLine(ImVec2(x + 2, y + 11), ImVec2(x + 6, y + 14), strong, 1.5f);
    dl->AddLine(ImVec2(x + 6, y + 14), ImVec2(x + 10, y + 8), strong, 1.5f);
  }
}

// The name: a click applies or removes the condition at the text
// selection; its context menu deletes the condition.
void condition_name(AppState& state, uikit::Window& window, const doc::Condition& c, const WidgetResponse& row,
                    const uikit::MirroredBlock& across, bool is_applied, bool caret) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float y = row.min.y;
  // The 66 is the 42 before the name and 24 kept after it for the colour chip. In a row 200 wide
  // the name gets 134 and ends at 176, and the chip starts at 180. The floor of 1 keeps the
  // button's width positive in a very narrow panel.
  const float name_width = std::max(1.0f, row.max.x - row.min.x - 66);
  const ImVec2 name0(across.x(42, name_width), y), name1(name0.x + name_width, row.max.y);
  ImGui::SetCursorScreenPos(name0);
  const bool name_clicked = uikit::invisible_button(
      {.name = "cond_name:" + c.name}, uikit::AccessibleName::shown(c.name), "cond_name", ImVec2(name_width, 22));
  const bool name_hovered = ImGui::IsItemHovered();
  // Added to the draw list before the text, which would otherwise be covered by the fill.
  if (name_hovered) dl->AddRectFilled(name0, name1, palette_color(window, kPaletteHover, 0x424242));
  uikit::BidiTextRef laid = uikit::layout_bidi_text(
      window, c.name, text_format(12.5f, palette_color(window, kPaletteText, 0xD8D8D8)));
  // The text starts 4 inside the button's edge. Its top is rounded to a whole pixel: at y = 100 a
  // height of 15 gives 103.5, drawn at 104.
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(across.x(46, laid->width), std::round(y + (22 - laid->height) / 2)));
  if (name_clicked) {
    // Without a text caret no command is sent and only the message is set. With one, the click
    // sends the opposite of the applied state read at the start of the frame.
    if (!caret) {
      state.last_command_error = "Select text to apply a condition";
    } else {
      status_on_failure(state,
                        run_command_from_gui(state, "condition.apply",
                                             json::Value::object({{"name", c.name}, {"on", !is_applied}})),
                        "Conditional Text: ");
    }
  }
  // Attaches to the last item, still the name's button because only drawing came between. The
  // menu's fixed id is kept apart from the other rows' by the id condition_row pushes.
  ImGui::OpenPopupOnItemClick("cond_menu", ImGuiPopupFlags_MouseButtonRight);
  if (uikit::begin_context_menu(window, "cond_menu")) {
    if (context_menu_action(window, "cond_menu.delete", tr(state, "Delete Condition"),
                            right_to_left_language(state.ui.language))) {
      (void)run_command_from_gui(state, "condition.delete", json::Value::object({{"name", c.name}}));
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

// One condition's row, 22 high: the eye, the applied box, the name and
// the colour chip at the far end; from the right in Arabic and Hebrew.
void condition_row(AppState& state, uikit::Window& window, const doc::Condition& c, bool is_applied, bool caret) {
  // The whole row is reserved first; the parts are then placed inside it by absolute position.
  const WidgetResponse row = allocate_space(ImGui::GetContentRegionAvail().x, 22);
  const uikit::MirroredBlock across{row.min.x, row.max.x - row.min.x, right_to_left_language(state.ui.language)};
  uikit::push_id(c.name);
  condition_eye(state, window, c, across, row.min.y);
  condition_applied_box(window, across, row.min.y, is_applied);
  condition_name(state, window, c, row, across, is_applied, caret);
  ImGui::PopID();
  const float chip = across.x(across.width - 20, 14);
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(chip, row.min.y + 5), ImVec2(chip + 14, row.min.y + 17),
                                            IM_COL32(c.color.r, c.color.g, c.color.b, 0xff), 2.0f);
  // The eye and the name moved the cursor, so it is put back under the row for the next one. The
  // empty item makes ImGui count that position as content, which setting the cursor alone does
  // not.
  ImGui::SetCursorScreenPos(ImVec2(row.min.x, row.max.y));
  ImGui::Dummy(ImVec2(0, 0));
}

// A name field and New, which makes a condition of the trimmed name; from
// the reading edge.
void new_condition_row(AppState& state, uikit::Window& window) {
  std::string& name = kept_text(window, "new_condition_name");
  const std::string_view caption = tr(state, "New");
  // Set inside the button's callback and acted on once the row is laid out, so the command does
  // not run in the middle of the layout.
  bool clicked = false;
  const std::array<RowItem, 2> row = {
      RowItem{150, [&] { text_field(window, "new_condition_name", uikit::AccessibleName(tr(state, "New condition name")), name, 150,
                                    tr(state, "New condition name")); }},
      RowItem{push_button_width(window, caption),
              [&] { clicked = push_button(window, "conditions_new", caption).clicked; }}};
  wrapping_row(state, row);
  if (clicked) {
    const std::string trimmed(utf8::trim_white_space(name));
    // A name of nothing but white space sends no command and leaves the field as typed.
    if (!trimmed.empty()) {
      CommandOutcome r = run_command_from_gui(state, "condition.new", json::Value::object({{"name", trimmed}}));
      status_on_failure(state, r, "Conditional Text: ");
      // Cleared only on success, so a refused name stays in the field to be corrected.
      if (r) kept_text(window, "new_condition_name").clear();
    }
  }
}

}  // namespace

void show_conditions_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  // A copy, because the eye, the name and the delete menu run commands inside the loop below that
  // can change the document's own list. For the same reason slot is not read again after this
  // line.
  const std::vector<doc::Condition> conditions = slot->document->conditions;
  // Read once before the rows, together with the caret, so that every row and the remove button
  // work from the same selection state even if a click changes it during the frame.
  const std::vector<std::string> applied = applied_condition_names(state);
  const bool caret = has_text_caret(state);
  for (const doc::Condition& c : conditions)
    condition_row(state, window, c, std::find(applied.begin(), applied.end(), c.name) != applied.end(), caret);
  if (conditions.empty())
    // Wrapped at the panel's width: a docked panel cut it off.
    show_mixed_direction_label(window, {}, tr(state, "No conditions. Create one, then select text and click it to apply."),
               text_format(11, weak_text(window)), reading_start(right_to_left_language(state.ui.language)));
  ImGui::Dummy(ImVec2(0, 6));
  new_condition_row(state, window);
  // Offered only when there is something to remove. It uses the same command as a click on a name,
  // but with a null name and "only" in place of "on".
  if (caret && !applied.empty())
    if (push_button(window, "conditions_remove", tr(state, "Remove Conditions from Selection")).clicked)
      (void)run_command_from_gui(state, "condition.apply", json::Value::object({{"name", nullptr}, {"only", true}}));
}

}  // namespace qw::desktop::interactive
