#include "qw/desktop/panels/properties/text_sections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/properties/document_section.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

const std::vector<double> kSizePresets = {6, 7, 8, 9, 10, 11, 12, 14, 18, 21, 24, 30, 36, 48, 60, 72};
const std::vector<double> kTrackingPresets = {-100, -75, -50, -25, -10, -5, 0, 5, 10, 25, 50, 75, 100, 200};


SpinFieldSpec number_spec(std::string id, std::optional<double> value, std::string suffix, std::uint16_t decimals,
                          double min, double max, float width) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.id_source = std::move(id);
  spec.format = NumberFormat{std::move(suffix), decimals};
  spec.min = min;
  spec.max = max;
  spec.width = width;
  return spec;
}

void icon_at(uikit::Window& window, const char* icon, ImVec2 min, float side) {
  paint_icon(ImGui::GetWindowDrawList(), min, ImVec2(min.x + side, min.y + side), icon, bar_colors(window).at(11));
}

// The section's "more" row: three dots at its end (the left end in Arabic
// and Hebrew); true when clicked.
bool more_row(AppState& state, uikit::Window& window) {
  return overflow_menu_button(window, state.ui.language, rtl(state)).clicked;
}

// The languages, the one applied marked, in a list at most 320 points
// high, at least as wide as the face and wide enough for its longest name.
void language_popup(AppState& state, float width, const std::string& language) {
  ImGui::BeginChild("clanguage_list", ImVec2(language_list_width(state, std::max(width, 64.0f)), 320));
  show_language_list(state, language);
  ImGui::EndChild();
}

}  // namespace

void show_character_section(AppState& state, uikit::Window& window) {
  const std::shared_ptr<const json::Value> result = selection_type_attrs(state);
  if (!result) return;
  const json::Value& chars = (*result)["chars"];
  const json::Value& para = (*result)["para"];
  const float w = std::max(ImGui::GetContentRegionAvail().x - 8, 60.0f);
  ImGui::PushID("char_section");

  const std::optional<std::string> family = string_at(chars, "fontFamily");
  RowBlock(state).at(0, 0, w);
  if (std::optional<std::string> picked = font_family_picker_combo(state, window, "cfamily", family.value_or(""), w, FontFace::search))
    apply_font_family_to_selection(state, *picked);
  ImGui::Dummy(ImVec2(1, 1));
  RowBlock(state).at(0, 0, w);
  const std::optional<std::string> style = string_at(chars, "fontStyle");
  const std::vector<std::string> styles = family ? font_family_styles(state, *family) : std::vector<std::string>{};
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (style && styles[i] == *style) marked = i;
  if (auto pick = dropdown_select(window, "cstyle", uikit::AccessibleName(tr(state, "Font Style")),
                                  style.value_or("\u2014"), styles, marked, w))
    send(state, "type.char", attrs("fontStyle", styles[*pick]));
  ImGui::Dummy(ImVec2(1, 1));

  const std::optional<double> size_value = number_at(chars, "size");
  const LeadingShown lead = leading_shown(chars, para);
  SpinFieldSpec size = number_spec("csize", size_value, " pt", 2, 0.1, 1296, 0);
  SpinFieldSpec leading = number_spec(lead.automatic ? "cleadauto" : "clead", lead.value, " pt", 2, 0, 5000, 0);
  leading.derived = lead.automatic;
  SpinFieldSpec tracking = number_spec("ctrack", number_at(chars, "tracking"), "", 0, -1000, 10000, 0);
  size.presets = leading.presets = kSizePresets;
  tracking.presets = kTrackingPresets;
  // Two columns of fields where each shows its value whole beside its
  // arrows and presets; a narrower panel (a split of the dock, or an
  // automatic leading such as "(14.4 pt)" in the panel column) stands the
  // four in one column, and so does a kerning kind too long for a half
  // ("メトリクス" in Japanese ended in "…").
  const RowBlock grid(state);
  const float two_columns_field = (w - 10) / 2 - 24;
  // The form a new value asks for waits for the pointer to leave the
  // panel: set at 20 pt, the fields moved under it, and a click aimed at the
  // size landed on the leading's icon.
  const bool one_column = kit::steady_form(
      "char_one_column", kerning_field_width(state, window) > two_columns_field ||
                             std::ranges::any_of(std::array{&size, &leading, &tracking}, [&](const SpinFieldSpec* s) {
                               return spin_field_width_for(*s) > two_columns_field;
                             }));
  const float column = one_column ? w : (w - 10) / 2, field = column - 24;
  size.width = leading.width = tracking.width = field;
  // Where even the one column leaves a value too little room (an automatic
  // leading at the panel column's narrowest), its arrows give way: the
  // Up and Down keys still step it and the presets stay.
  for (SpinFieldSpec* s : {&size, &leading, &tracking})
    if (spin_field_width_for(*s) > field) s->spin_buttons = false;
  auto cell = [&](int line, int col, const char* icon) {
    const float x = col == 0 || one_column ? 0 : column + 10;
    const float y = static_cast<float>(one_column ? line * 2 + col : line) * 26.0f;
    icon_at(window, icon, grid.point(x, y + 1, 19), 19);
    grid.at(x + 24, y, field);
  };
  cell(0, 0, "font-size");
  size.name = tr(state, "Font Size");
  // Heard as what they set: the icons beside them say it to the eye.
  if (auto v = committed(spin_field(window, size, uikit::AccessibleName(size.name)))) send(state, "type.char", attrs("size", finite_or_null(*v)));
  cell(0, 1, "leading");
  if (auto v = committed(spin_field(window, leading, uikit::AccessibleName(tr(state, "Leading")))))
    send(state, "type.char",
         attrs("leading", json::Value::object({{"kind", "points"}, {"value", finite_or_null(*v)}})));
  cell(1, 0, "kerning");
  kerning_field(state, window, "ckern", chars.is_object() && chars.find("kerning") ? chars["kerning"] : json::Value(),
                field);
  cell(1, 1, "tracking");
  tracking.step = 5;
  if (auto v = committed(spin_field(window, tracking, uikit::AccessibleName(tr(state, "Tracking"))))) send(state, "type.char", attrs("tracking", finite_or_null(*v)));
  grid.end(one_column ? 99 : 47, w);
  ImGui::Dummy(ImVec2(1, 1));

  const std::string language = string_at(chars, "language").value_or("English: USA");
  RowBlock(state).at(0, 0, w);
  WidgetResponse face =
      combo_button_face(window, "clanguage", uikit::AccessibleName(tr(state, "Language")), tr(state, language), w, 21);
  // The language cut short is named whole in place of the field's name.
  if (face.hovered && !face.elided) show_tooltip(window, tr(state, "Language"));
  if (face.clicked) ImGui::OpenPopup("clanguage_popup");
  ImGui::SetNextWindowPos(ImVec2(face.min.x, face.max.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(10000, 10000));
  if (uikit::begin_menu_popup("clanguage_popup")) {
    language_popup(state, w, language);
    ImGui::EndPopup();
  }
  if (more_row(state, window)) open_panel(state, "character");
  ImGui::PopID();
}

namespace {

// The nine alignment buttons, `current` selected, sharing the row.
void paragraph_alignment_buttons(AppState& state, uikit::Window& window, std::uint8_t current) {
  const float row_width = std::max(ImGui::GetContentRegionAvail().x - 8, 60.0f);
  // The nine buttons share the row, narrowing below 23 points while each
  // still holds its 17-point icon whole; in a panel too narrow for that they
  // keep 23 points and go on two or more lines, as many to a line as fit
  // with 2 between them, where nine would cover each other.
  constexpr std::uint8_t kAlignments = 9;
  constexpr float kIconSide = 17;
  const std::uint8_t per_line =
      row_width / kAlignments >= kIconSide
          ? kAlignments
          : static_cast<std::uint8_t>(std::clamp(std::floor((row_width + 2) / (23 + 2)), 1.0f, 9.0f));
  const float slot = row_width / per_line;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
  for (std::uint8_t first = 0; first < kAlignments; first += per_line) {
    const std::uint8_t end = std::min<std::uint8_t>(first + per_line, kAlignments);
    // The alignments are one group: they keep their order in either
    // direction.
    RowBlock(state).at(0, 0, slot * static_cast<float>(end - first));
    for (std::uint8_t i = first; i < end; ++i) {
      if (i > first) ImGui::SameLine();
      const std::string id = "palign" + std::to_string(i);
      if (icon_toggle_button(window, id, alignment_faces()[i].icon, i == current, tr(state, alignment_faces()[i].tip),
                             std::min(slot, 23.0f), 21)
              .clicked)
        send(state, "type.para", attrs("align", std::string(align_to_json_string(i))));
      if (slot > 23) {
        ImGui::SameLine();
        ImGui::Dummy(ImVec2(std::round((slot - 23) * 32) / 32, 1));
      }
    }
  }
  ImGui::PopStyleVar();
}

}  // namespace

void show_paragraph_section(AppState& state, uikit::Window& window) {
  const std::shared_ptr<const json::Value> result = selection_type_attrs(state);
  if (!result) return;
  const json::Value& para = (*result)["para"];
  const std::uint8_t current =
      para.is_object() && para.find("align") ? align_from_json_value(para["align"]).value_or(0) : 0;
  paragraph_alignment_buttons(state, window, current);
  if (more_row(state, window)) open_panel(state, "paragraph");
}

namespace {

// "Options", after the buttons of `row`, opens the Paragraph panel. It
// narrows (down to 48 points) and closes up to the buttons in a narrow
// panel; it is 66 wide, or as wide as a longer caption asks.
void paragraph_options_button(AppState& state, uikit::Window& window, RowCursor& row) {
  const float room = ImGui::GetContentRegionAvail().x - row.advanced();
  const std::string_view caption = tr(state, "Options");
  const float widest = std::max(66.0f, std::ceil(uikit::layout_bidi_text(window, caption, text_format(11, 0))->width) + 12);
  const float options = std::clamp(room - 18, 48.0f, widest);
  row.next(options, std::clamp(room - options, 6.0f, 18.0f));
  if (flat_text_button(window, "list_options", uikit::AccessibleName(caption), caption, options).clicked) open_panel(state, "paragraph");
}

}  // namespace

void bullets_and_numbering_buttons(AppState& state, uikit::Window& window, std::string_view list_type) {
  static constexpr std::array<std::array<const char*, 3>, 2> kButtons = {
      {{"bullets", "bullets", "Bulleted List"}, {"numbering", "numbers", "Numbered List"}}};
  RowCursor row(state);
  float gap = 0;
  for (const auto& [icon, type, tip] : kButtons) {
    const bool selected = list_type == type;
    row.next(23, gap);
    gap = 10;
    if (icon_toggle_button(window, std::string("list_") + type, icon, selected, tr(state, tip), 23, 21).clicked)
      send(state, "type.para", attrs("listType", selected ? "none" : type));
  }
  paragraph_options_button(state, window, row);
  row.end(21);
}

}  // namespace qw::desktop::properties
