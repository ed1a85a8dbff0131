/*
 * Draws the switch between paragraph and character styles, a drop-down face with the applied
 * style, its popup list and a row of buttons. Each frame reads the selection's text attributes,
 * and text_style_face turns them into a raw style name and the caption to paint. The raw name
 * marks the row in the list and goes to the buttons, while the caption is only shown. A pick
 * becomes a command through apply_style_command and is sent, whereas the panel buttons just set
 * state.ui.open_panel. The chosen tab lives in state.ui.text_style_tab and decides which styles,
 * commands and panel the rest uses.
 */
#include "qw/desktop/panels/properties/text_style_section.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// The cursor `gap` points below `bottom` (the last item's bottom edge by
// default), at the row's start.
void below_last_item(float gap, float bottom = ImGui::GetItemRectMax().y) {
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, bottom + gap));
}

// A missing key, a value that does not read as an unsigned number and attributes that are no
// object all count as 0, so bad data never marks a style as overridden.
std::uint64_t count_at(const json::Value& attrs, std::string_view key) {
  if (!attrs.is_object()) return 0;
  const json::Value* v = attrs.find(key);
  return v ? v->get_u64().value_or(0) : 0;
}

// The face's popup: the styles in a list at most 320 high; the name picked.
std::optional<std::string> show_style_name_options(uikit::Window& window, const std::vector<StyleChoice>& styles,
                                                   std::string_view current, float width) {
  std::optional<std::string> picked;
  // The height follows the rows up to the cap: with rows 20 points high, 3 styles ask for 68
  // points, while 20 styles would ask for 408 and scroll within 320.
  ImGui::BeginChild("style_list", ImVec2(width, std::min(320.0f, styles.size() * ImGui::GetFrameHeight() + 8)));
  for (const StyleChoice& s : styles) {
    const std::string name = "textstyle:" + s.name;
    if (uikit::selectable({.name = name}, uikit::AccessibleName::shown(s.shown), uikit::Caption{s.shown, name},
                          s.name == current))
      picked = s.name;
  }
  // ImGui wants EndChild after each BeginChild, whatever that returned, so there is no condition
  // here.
  ImGui::EndChild();
  return picked;
}

// "Create new style", "Clear overrides" and "Styles panel", `gap` after
// the buttons of `row`.
void style_row_buttons(AppState& state, uikit::Window& window, bool character, std::string_view current,
                       RowCursor& row, float gap) {
  row.next(23, gap);
  if (icon_action_button(window, "tstyle_new", "style-new", tr(state, "Create new style"), 23, 21).clicked)
    send(state, character ? "style.character.create" : "style.paragraph.create",
         json::Value::object({{"name", new_object_name(state, character ? "Character Style 1" : "Paragraph Style 1")}}));
  // Clearing applies the current paragraph style again with clearOverrides set. On the character
  // tab, or with no style name to apply, the click sends nothing.
  row.next(23, 12);
  if (icon_action_button(window, "tstyle_clear", "style-clear", tr(state, "Clear overrides"), 23, 21).clicked &&
      !character && !current.empty())
    send(state, "style.paragraph.apply",
         json::Value::object({{"name", std::string(current)}, {"clearOverrides", true}}));
  row.next(23, 12);
  if (icon_action_button(window, "tstyle_load", "style-load", tr(state, "Styles panel"), 23, 21).clicked)
    state.ui.open_panel = character ? "characterStyles" : "paragraphStyles";
}

// The styles panel button, then the style buttons.
void text_style_panel_row(AppState& state, uikit::Window& window, std::uint8_t tab, std::string_view current) {
  // The wide spacing needs 4 * 23 + 2 * 12 + 12 = 128 points. At 127 the first gap drops from 12
  // to 4 and the other two stay at 12.
  const bool character = tab == 1;
  // The style buttons stand the row's spacing of 8 and 4 of their own
  // after the panel button; a panel too narrow for that keeps 4.
  const float gap = ImGui::GetContentRegionAvail().x >= 4 * 23 + 2 * 12 + 8 + 4 ? 8 + 4 : 4;
  RowCursor row(state);
  row.next(23);
  if (icon_action_button(window, "tstyle_panel", "pilcrow-menu",
                         tr(state, character ? "Character Styles panel" : "Paragraph Styles panel"), 23, 21)
          .clicked)
    state.ui.open_panel = character ? "characterStyles" : "paragraphStyles";
  // The cursor is passed by reference, so these buttons continue the row begun above, and the row
  // is ended once, after them.
  style_row_buttons(state, window, character, current, row, gap);
  row.end(21);
}

}  // namespace

// The character tab falls back to "[None]" and never shows the override mark. The paragraph tab
// falls back to an empty name and adds both counts, so "Body" with 0 paragraph and 2 character
// overrides reads "Body+".
TextStyleFace text_style_face(std::string_view language, std::uint8_t tab, const json::Value& selection_attrs) {
  if (tab == 1) {
    std::string name = string_at(selection_attrs, "characterStyle").value_or("[None]");
    return {name, paragraph_style_face(language, name, false)};
  }
  std::string name = string_at(selection_attrs, "paragraphStyle").value_or("");
  const std::uint64_t overrides = count_at(selection_attrs, "paraOverrides") + count_at(selection_attrs, "charOverrides");
  return {name, paragraph_style_face(language, name, overrides > 0)};
}

// Picking a paragraph style leaves local overrides alone; the clear button sends the same command
// with the flag true. The character command has no such flag.
StyleCommand apply_style_command(std::uint8_t tab, const std::string& name) {
  if (tab == 1) return {"style.character.apply", json::Value::object({{"name", name}})};
  return {"style.paragraph.apply", json::Value::object({{"name", name}, {"clearOverrides", false}})};
}

void show_text_style_section(AppState& state, uikit::Window& window) {
  // The heading comes before the check for attributes, so it stays in place when there is nothing
  // to show below it.
  section_heading(window, tr(state, "Text Style"), rtl(state));
  const std::shared_ptr<const json::Value> attrs_result = selection_type_attrs(state);
  if (!attrs_result) return;
  const float width = std::max(ImGui::GetContentRegionAvail().x - 8, 60.0f);
  // Held to 1 because there are two segments; a larger stored value shows the character tab.
  const std::uint8_t tab = std::min<std::uint8_t>(state.ui.text_style_tab, 1);
  const std::array<std::string, 2> segments{std::string(tr(state, "Paragraph Styles")),
                                            std::string(tr(state, "Character Styles"))};
  RowBlock(state).at(0, 0, width);
  if (SegmentClick click = segmented_control(window, segments, tab, width, rtl(state)); click.clicked)
    state.ui.text_style_tab = static_cast<std::uint8_t>(click.index);
  // 5 points below the switch, 4 below the face: set here, as the panel's
  // item spacing would add its own.
  below_last_item(5);
  // Without a document the section ends after the switch, before any style list is asked for.
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return;

  const TextStyleFace face = text_style_face(state.ui.language, tab, *attrs_result);
  const std::vector<StyleChoice> styles = tab == 1 ? character_style_choices(state) : paragraph_style_choices(state);
  RowBlock(state).at(0, 0, width);
  WidgetResponse r = combo_button_face(window, "textstyle_face",
                                       uikit::AccessibleName(tr(state, tab == 1 ? "Character Style" : "Paragraph Style")),
                                       {}, width, 34, std::nullopt, face.shown);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The sample tile and the name read from the face's start, away from its
  // chevron: mirrored across the face in Arabic and Hebrew.
  const uikit::MirroredBlock inside{r.min.x, r.max.x - r.min.x, face_mirrored(window)};
  const ImVec2 tile(inside.x(6, 22), r.min.y + 6);
  dl->AddRectFilled(tile, ImVec2(tile.x + 22, tile.y + 22), IM_COL32(0xFF, 0xFF, 0xFF, 0xFF), 1.0f);
  // Laid out before it is drawn, since its measured width and height centre it in the 22-point
  // tile.
  uikit::BidiTextRef ag = uikit::layout_bidi_text(window, "Ag", text_format(13, IM_COL32(0, 0, 0, 0xFF)));
  uikit::draw_bidi_text(window, dl, *ag,
                        ImVec2(std::round(tile.x + (22 - ag->width) / 2), std::round(tile.y + (22 - ag->height) / 2)));
  // The name from 36 points in to the chevron's 20; a longer one ends with
  // "…" and is given whole by the face's tooltip.
  uikit::BidiTextRef name = uikit::layout_truncated_label(window, face.shown, text_format(11.5f, bar_colors(window).at(7)),
                                                           r.max.x - r.min.x - 56);
  if (name->elided && r.hovered) show_tooltip(window, face.shown);
  // The clip takes 20 points off both ends, so the chevron's end is kept clear in either reading
  // direction.
  dl->PushClipRect(ImVec2(r.min.x + 20, r.min.y), ImVec2(r.max.x - 20, r.max.y), true);
  uikit::draw_bidi_text(window, dl, *name,
                        ImVec2(inside.x(36, name->width), std::round((r.min.y + r.max.y - name->height) / 2)));
  dl->PopClipRect();
  if (r.clicked) {
    if (ImGui::IsPopupOpen("textstyle_popup"))
      ImGui::CloseCurrentPopup();
    else
      ImGui::OpenPopup("textstyle_popup");
  }
  hang_popup_below(r, inside.right_to_left);
  if (uikit::begin_menu_popup("textstyle_popup")) {
    // The list marks its row by face.name, not by the caption, which may carry the override mark
    // and would then match no style.
    if (auto picked = show_style_name_options(window, styles, face.name, width)) {
      const StyleCommand command = apply_style_command(tab, *picked);
      send(state, command.id, command.params);
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  // The face's own bottom edge is passed in, so the button row stands in the same place whether or
  // not the popup was drawn in between.
  below_last_item(4, r.max.y);
  text_style_panel_row(state, window, tab, face.name);
}

}  // namespace qw::desktop::properties
