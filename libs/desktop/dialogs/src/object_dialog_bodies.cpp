// The bodies of the object dialogs: Step and Repeat with its preview, the
// frame size, fitting, polygon, QR code and table grids.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "combo_width.hpp"
#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/live_preview.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

void label_and_field(DialogFrame& frame, std::string_view label, std::string_view key, float width) {
  edit_json_text_field(frame, key, dialog_label_cell(frame, label, "dialog_label_" + std::string(key)), width);
}

using Choices = std::span<const std::pair<std::string_view, std::string_view>>;

// The entries of a combo's list: each with its translated label, marked
// when the field holds its value exactly; a click stores the value.
void show_labelled_choices(DialogFrame& frame, std::string_view key, Choices choices) {
  const std::string current = json_field_text(frame.dialog.fields, key);
  for (const auto& [value, label] : choices)
    if (dialog_selectable(frame, "dialog_" + std::string(key) + "_" + std::string(value), tr(frame, label),
                          value == current, true))
      frame.dialog.fields.set(std::string(key), std::string(value));
}

// A combo over a field whose closed face shows the translated label of the
// stored value, else that of `otherwise`'s entry; open, it shows `list`.
void labelled_choice_combo(DialogFrame& frame, std::string_view id, std::string_view key,
                           const uikit::AccessibleName& heard, Choices choices, std::string_view otherwise, float width,
                           void (*list)(DialogFrame&)) {
  const std::string current = json_field_text(frame.dialog.fields, key);
  std::string_view face_label = otherwise;
  for (const auto& [value, label] : choices)
    if (value == current) face_label = label;
  // As wide as the caller asks, or as its face needs where a translation
  // runs longer: Italian's "Web Hyperlink" ran under the arrow.
  ImGui::SetNextItemWidth(std::max(width, combo_width_holding(frame, tr(frame, face_label))));
  const std::string combo_id = "##" + std::string(id);
  // Mirrored, the face is shaped and stands at the box's right end.
  const bool open = frame.mirrored
                        ? begin_dialog_combo(frame, combo_id, tr(frame, face_label), "dialog_" + std::string(key), heard)
                        : begin_face_combo(frame, {.name = "dialog_" + std::string(key)}, heard, combo_id,
                                           tr(frame, face_label));
  if (!open) return;
  list(frame);
  ImGui::EndCombo();
}

// Nine 14-point cells, row by row from the top left, 2 points apart: the
// current one a filled square inset 2 points, the others outlined squares
// inset 3, in the text colour; a click stores the cell's index.
void show_align_from_grid(DialogFrame& frame, std::string_view key, std::uint64_t current) {
  constexpr float kCell = 14, kGap = 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, kGap));
  for (std::uint64_t i = 0; i < 9; ++i) {
    if (i % 3 != 0) ImGui::SameLine(0, kGap);
    const std::string id = "##ff_align" + std::to_string(i);
    // One of nine, the chosen one checked.
    if (uikit::invisible_button(uikit::made_as({.name = "dialog_" + std::string(key) + "_" + std::to_string(i)},
                                               uikit::kind::radio(i == current)),
                                uikit::AccessibleName::shown(tr(frame, reference_point_name(i))), id.c_str(),
                                ImVec2(kCell, kCell)))
      frame.dialog.fields.set(std::string(key), i);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    if (i == current) dl->AddRectFilled(ImVec2(min.x + 2, min.y + 2), ImVec2(max.x - 2, max.y - 2), text);
    else dl->AddRect(ImVec2(min.x + 3, min.y + 3), ImVec2(max.x - 3, max.y - 3), text, 0, 0, 1);
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFittings = {{
    {"none", "None"},
    {"fillProportionally", "Fill Frame Proportionally"},
    {"fitProportionally", "Fit Content Proportionally"},
    {"fitContentToFrame", "Fit Content to Frame"},
    {"centerContent", "Center Content"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kQrTypes = {{
    {"url", "Web Hyperlink"},
    {"text", "Plain Text"},
    {"sms", "Text Message"},
    {"email", "Email"},
    {"vcard", "Business Card"},
}};

struct QrField {
  std::string_view key, label;
};

std::vector<QrField> qr_fields(std::string_view type) {
  if (type == "text") return {{"content", "Text:"}};
  if (type == "sms") return {{"number", "Cell Number:"}, {"message", "Message:"}};
  if (type == "email") return {{"to", "Email Address:"}, {"subject", "Subject:"}, {"body", "Message:"}};
  if (type == "vcard")
    return {{"name", "Name:"}, {"org", "Organization:"}, {"phone", "Phone:"}, {"email", "Email:"}, {"url", "URL:"}};
  return {{"content", "URL:"}};
}

// Vertical and horizontal offsets, each a label and its field.
void show_step_offset_row(DialogFrame& frame) {
  dialog_label_pairs(
      frame, "sr_offsets", "Vertical:", [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, "vertical", heard, 80); },
      "Horizontal:", [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, "horizontal", heard, 80); }, 12);
}

// The repeat's rows: a count, or rows and columns while "Create as a
// grid" is ticked; then that box.
void show_repeat_fields(DialogFrame& frame) {
  if (get_json_field_as_bool(frame.dialog.fields, "grid")) {
    dialog_grid_row();
    label_and_field(frame, "Rows:", "rows", 70);
    dialog_grid_row();
    label_and_field(frame, "Columns:", "columns", 70);
  } else {
    dialog_grid_row();
    label_and_field(frame, "Count:", "count", 70);
  }
  dialog_grid_row();
  dialog_grid_cell();
  dialog_grid_cell();
  edit_json_bool_checkbox(frame, "grid", tr(frame, "Create as a grid"));
}

// The repeat (a count, or rows and columns as a grid) and the offsets.
void show_step_and_repeat_body(DialogFrame& frame) {
  begin_dialog_block(frame, "sr");
  dialog_heading(frame, "Repeat");
  if (begin_fitted_grid(frame, "sr_repeat", 2)) {
    show_repeat_fields(frame);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 10));
  dialog_heading(frame, "Offset");
  show_step_offset_row(frame);
  end_dialog_block(frame);
}

// The fields' block, then 32 points on, the "Preview" box.
void step_and_repeat_main_row(DialogFrame& frame) {
  const std::array<std::function<void()>, 2> body = {
      [&] { show_step_and_repeat_body(frame); },
      [&] { edit_json_bool_checkbox(frame, "preview", tr(frame, "Preview")); }};
  dialog_line(frame, "sr_body", body, 32);
}

}  // namespace

void show_step_and_repeat_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const engine::DocumentSlot* slot = active_document_slot(frame.state);
  const geom::Unit horizontal = slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
  const geom::Unit vertical = slot && slot->document ? slot->document->settings.vertical_units : geom::Unit::kPicas;
  for (std::string_view key : {"count", "rows", "columns"})
    if (!fields.find(key)) fields.set(std::string(key), "1");
  if (!fields.find("horizontal")) fields.set("horizontal", geom::format_length(horizontal, 3, 12));
  if (!fields.find("vertical")) fields.set("vertical", geom::format_length(vertical, 3, 12));

  step_and_repeat_main_row(frame);

  run_layout_preview(frame.state, frame.dialog, "edit.stepAndRepeat", "Step and Repeat",
                   build_step_and_repeat_params(frame.state, fields));
}

namespace {

// The rows of each small grid, between its begin and end.
void show_frame_size_section(DialogFrame& frame) {
  dialog_grid_row();
  label_and_field(frame, "Width", "width", 90);
  dialog_grid_row();
  label_and_field(frame, "Height", "height", 90);
}

void show_crop_amount_section(DialogFrame& frame) {
  dialog_grid_row();
  label_and_field(frame, "Top:", "cropTop", 70);
  label_and_field(frame, "Left:", "cropLeft", 70);
  dialog_grid_row();
  label_and_field(frame, "Bottom:", "cropBottom", 70);
  label_and_field(frame, "Right:", "cropRight", 70);
}

void show_polygon_settings_section(DialogFrame& frame) {
  dialog_grid_row();
  label_and_field(frame, "Number of Sides:", "sides", 60);
  dialog_grid_row();
  const uikit::AccessibleName heard = dialog_label_cell(frame, "Star Inset:");
  // The percent sign follows the number in the reading direction.
  const std::array<std::function<void()>, 2> inset = {[&] { edit_json_text_field(frame, "starInset", heard, 60); },
                                                      [] { uikit::text("%"); }};
  dialog_line(frame, "poly_inset", inset);
}

// A row for each field of the code's type, then its colour.
void show_qr_code_fields_section(DialogFrame& frame, std::span<const QrField> fields) {
  for (const QrField& f : fields) {
    dialog_grid_row();
    label_and_field(frame, f.label, f.key, 260);
  }
  dialog_grid_row();
  edit_json_name_field(frame, "color", dialog_label_cell(frame, "Color:", "dialog_label_color"), 160,
                       NameList::kSwatches);
}

void show_insert_table_rows_section(DialogFrame& frame) {
  dialog_grid_row();
  label_and_field(frame, "Body Rows", "bodyRows", 60);
  // A table's columns, which some languages name with another word than
  // the columns of a page.
  const std::string columns = translate_ui_text_in_context(frame.state.ui.language, "Columns", "table");
  dialog_grid_cell();
  dialog_label_text(frame, columns);
  dialog_grid_cell();
  edit_json_text_field(frame, "columns", uikit::AccessibleName(columns), 60);
  dialog_grid_row();
  label_and_field(frame, "Header Rows", "headerRows", 60);
  label_and_field(frame, "Footer Rows", "footerRows", 60);
}

void show_fitting_choices(DialogFrame& frame) { show_labelled_choices(frame, "fitting", kFittings); }

// "Fitting:" and its list, the face "None" for a value it does not hold.
void show_fitting_row(DialogFrame& frame) {
  dialog_label_line(frame, "ff_fitting", "Fitting:", [&](const uikit::AccessibleName& heard) {
    labelled_choice_combo(frame, "ff_fit", "fitting", heard, kFittings, "None", 200, show_fitting_choices);
  });
}

// "Align From:" and the nine points; "align" read as a whole number from 0
// to 255, the centre while it is missing.
void show_reference_point_row(DialogFrame& frame) {
  std::optional<double> align = json_field_number(frame.dialog.fields, "align");
  const std::uint64_t index = !align ? 4 : std::isnan(*align) || *align < 0 ? 0 : std::min(saturating_count(*align), std::uint64_t{255});
  const std::array<std::function<void()>, 2> align_from = {[&] { dialog_label(frame, "Align From:"); },
                                                           [&] { show_align_from_grid(frame, "align", index); }};
  dialog_line(frame, "ff_align", align_from);
}

void show_qr_type_choices(DialogFrame& frame) { show_labelled_choices(frame, "type", kQrTypes); }

// "Type:" and its list, the face "Web Hyperlink" for a type it does not hold.
void show_qr_type_row(DialogFrame& frame) {
  dialog_label_line(frame, "qr_type_line", "Type:", [&](const uikit::AccessibleName& heard) {
    labelled_choice_combo(frame, "qr_type", "type", heard, kQrTypes, "Web Hyperlink", 160, show_qr_type_choices);
  });
}

}  // namespace

void show_frame_size_body(DialogFrame& frame) {
  if (!begin_fitted_grid(frame, "fs", 2)) return;
  show_frame_size_section(frame);
  end_dialog_grid();
}

void show_fitting_options_body(DialogFrame& frame) {
  edit_json_bool_checkbox(frame, "autoFit", tr(frame, "Auto-Fit"));
  ImGui::Dummy(ImVec2(0, 4));
  dialog_heading(frame, "Content Fitting");
  show_fitting_row(frame);
  show_reference_point_row(frame);
  dialog_heading(frame, "Crop Amount");
  if (!begin_fitted_grid(frame, "ff_crop", 4)) return;
  show_crop_amount_section(frame);
  end_dialog_grid();
}

void show_polygon_settings_body(DialogFrame& frame) {
  if (!begin_fitted_grid(frame, "poly", 2)) return;
  show_polygon_settings_section(frame);
  end_dialog_grid();
}

void show_qr_code_body(DialogFrame& frame) {
  show_qr_type_row(frame);
  if (!begin_fitted_grid(frame, "qr_fields", 2)) return;
  show_qr_code_fields_section(frame, qr_fields(json_field_text(frame.dialog.fields, "type")));
  end_dialog_grid();
}

void show_insert_table_body(DialogFrame& frame) {
  dialog_heading(frame, "Table Dimensions");
  if (!begin_fitted_grid(frame, "ins_table", 4)) return;
  show_insert_table_rows_section(frame);
  end_dialog_grid();
}

}  // namespace qw::desktop
