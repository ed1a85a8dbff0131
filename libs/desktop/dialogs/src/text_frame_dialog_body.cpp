// The Text Frame Options body: the columns, inset, vertical justification
// and column rule grids. The rule's fields stay shown and editable whether
// or not the rule is on.
#include <imgui.h>

#include <algorithm>
#include <array>

#include "dialog_sections.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/text_frame_dialog.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

struct Row {
  std::string_view label, key;
  float width;
};

void text_rows(DialogFrame& frame, std::span<const Row> rows) {
  for (const Row& row : rows) {
    dialog_grid_row();
    edit_json_text_field(frame, row.key, dialog_label_cell(frame, row.label), row.width);
  }
}

// The rows of the four grids, between each grid's begin and end.
void show_text_frame_columns_section(DialogFrame& frame) {
  static constexpr std::array<Row, 2> kColumns = {{{"Number of columns", "columns", 80}, {"Gutter", "gutter", 80}}};
  text_rows(frame, kColumns);
}

void show_text_frame_inset_section(DialogFrame& frame) {
  static constexpr std::array<Row, 4> kInsets = {
      {{"Top", "insetTop", 80}, {"Bottom", "insetBottom", 80}, {"Left", "insetLeft", 80}, {"Right", "insetRight", 80}}};
  text_rows(frame, kInsets);
}

// The four settings, shown as their own words (translated), as the stored
// setting is.
constexpr std::array<std::string_view, 4> kVerticalJustifications = {"top", "center", "bottom", "justify"};

// The stored word on the face (a word outside the four as stored, with no
// entry selected), as wide as its longest entry.
void vertical_justification_combo(DialogFrame& frame, const uikit::AccessibleName& heard) {
  const std::string current = json_field_text(frame.dialog.fields, "verticalJustification");
  const std::string face = current.empty() ? std::string() : tr(frame, current);
  float widest = 0;
  for (std::string_view word : kVerticalJustifications)
    widest = std::max(widest, ImGui::CalcTextSize(tr(frame, word).c_str()).x);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::SetNextItemWidth(widest + ImGui::GetFrameHeight() + 2 * style.FramePadding.x + style.ItemInnerSpacing.x);
  const bool open = begin_face_combo(frame, {.name = "dialog_verticalJustification"}, heard, "##vj", face);
  if (!open) return;
  for (std::string_view word : kVerticalJustifications) {
    const std::string name = "dialog_verticalJustification_" + std::string(word);
    if (dialog_selectable(frame, name, tr(frame, word), current == word, true))
      frame.dialog.fields.set("verticalJustification", std::string(word));
  }
  ImGui::EndCombo();
}

// The swatches of the active document a rule can be drawn in, by name:
// every one but the gradients.
std::vector<DialogChoice> swatch_choices(const AppState& state) {
  std::vector<DialogChoice> choices;
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return choices;
  for (const color::Swatch& s : slot->document->swatches)
    if (s.value.kind() != color::SwatchKind::kGradient)
      choices.push_back({s.name, std::string(shown_name(state.ui.language, s.name, NameList::kSwatches))});
  return choices;
}

void show_vertical_justification_section(DialogFrame& frame) {
  dialog_grid_row();
  vertical_justification_combo(frame, dialog_label_cell(frame, "Vertical justification"));
}

// The rule's weight, colour (one of `swatches`), tint, insets and offset.
void show_column_rule_section(DialogFrame& frame, const std::vector<DialogChoice>& swatches) {
  dialog_grid_row();
  edit_json_text_field(frame, "columnRuleWeight", dialog_label_cell(frame, "Weight"), 70);
  dialog_grid_row();
  edit_json_choice_combo(frame, "columnRuleColor", dialog_label_cell(frame, "Color"), swatches);
  static constexpr std::array<Row, 4> kRule = {{{"Tint %", "columnRuleTint", 70},
                                                {"Top Inset", "columnRuleTopInset", 70},
                                                {"Bottom Inset", "columnRuleBottomInset", 70},
                                                {"Horizontal Offset", "columnRuleOffset", 70}}};
  text_rows(frame, kRule);
}

}  // namespace

void show_text_frame_inset_and_rules_sections(DialogFrame& frame) {
  // Dialogs made without the registry's opener are filled on their first
  // frame.
  show_text_frame_options_body(frame.state, frame.dialog);
  if (begin_dialog_grid(frame, "tfo", 2)) {
    show_text_frame_columns_section(frame);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 6));
  dialog_heading(frame, "Inset spacing");
  if (begin_dialog_grid(frame, "tfo_inset", 2)) {
    show_text_frame_inset_section(frame);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 6));
  if (begin_dialog_grid(frame, "tfo_vj", 2)) {
    show_vertical_justification_section(frame);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 6));
  dialog_heading(frame, "Column Rules");
  edit_json_bool_checkbox(frame, "columnRule", tr(frame, "Insert Column Rule"));
  const std::vector<DialogChoice> swatches = swatch_choices(frame.state);
  if (begin_dialog_grid(frame, "tfo_rule", 2)) {
    show_column_rule_section(frame, swatches);
    end_dialog_grid();
  }
}

}  // namespace qw::desktop
