// The New Document and Document Setup bodies.
#include <imgui.h>

#include <array>
#include <functional>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/document_dialogs.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// A label and its field: a check box, or a number (a length unless said),
// named as file.new's parameter where its field has one of its own.
struct Pair {
  std::string_view label, key;
  bool checkbox = false;
  FieldNumber number = FieldNumber::length;
  std::string_view parameter = {};
};

// A label and its field, each in a cell; in a mirrored grid the label
// stands right of its field. A number takes the range file.new declares.
void pair_cells(DialogFrame& frame, const Pair& p) {
  dialog_grid_cell();
  // Shown as the field's name too.
  if (!p.checkbox) dialog_label(frame, p.label, "dialog_label_" + std::string(p.key));
  dialog_grid_cell();
  if (p.checkbox) edit_json_bool_checkbox(frame, p.key, tr(frame, p.label));
  else
    edit_json_number_field(frame, p.key, dialog_heard(frame, p.label), 80, p.number,
                           p.parameter.empty() ? std::nullopt
                                               : declared_range(frame.state.engine, "file.new", p.parameter));
}

constexpr std::array<std::array<Pair, 2>, 6> kNewDocumentRows = {{
    {{{"Width", "width", false, FieldNumber::length, "width"}, {"Height", "height", false, FieldNumber::length, "height"}}},
    {{{"Pages", "pages", false, FieldNumber::count, "pages"}, {"Facing Pages", "facingPages", true}}},
    {{{"Columns", "columns", false, FieldNumber::count, "columns"}, {"Gutter", "gutter", false, FieldNumber::length, "gutter"}}},
    {{{"Top", "marginTop"}, {"Bottom", "marginBottom"}}},
    {{{"Inside", "marginInside"}, {"Outside", "marginOutside"}}},
    {{{"Bleed", "bleed", false, FieldNumber::length, "bleed"}, {"Primary Text Frame", "primaryTextFrame", true}}},
}};

// The entries of a size list, one per page preset, the one named `face`
// marked; a pick writes its size (New Document's also its name and facing
// pages).
void page_preset_entries(DialogFrame& frame, std::string_view id, std::string_view face, bool new_document) {
  for (std::size_t i = 0; i < page_presets().size(); ++i) {
    const PagePreset& p = page_presets()[i];
    if (dialog_selectable(frame, std::string(id) + "_" + std::to_string(i), tr(frame, p.name), p.name == face, true))
      apply_page_preset(frame.dialog.fields, p, new_document);
  }
}

void new_document_preset_list(DialogFrame& frame, std::string_view id, std::string_view face) {
  page_preset_entries(frame, id, face, true);
}

void document_setup_preset_list(DialogFrame& frame, std::string_view id, std::string_view face) {
  page_preset_entries(frame, id, face, false);
}

// New Document's list is wider than Document Setup's, beside which the
// orientation buttons stand.
void preset_combo(DialogFrame& frame, std::string_view id, const uikit::AccessibleName& heard, std::string_view face,
                  bool new_document) {
  ImGui::SetNextItemWidth(new_document ? 180 : 140);
  const std::string combo_id = "##" + std::string(id);
  const bool open = begin_face_combo(frame, {.name = id}, heard, combo_id, tr(frame, face));
  if (!open) return;
  if (new_document)
    new_document_preset_list(frame, id, face);
  else
    document_setup_preset_list(frame, id, face);
  ImGui::EndCombo();
}

// The six rows of the "nd" grid, two labelled fields each.
void show_new_document_fields_section(DialogFrame& frame) {
  for (const auto& row : kNewDocumentRows) {
    dialog_grid_row();
    pair_cells(frame, row[0]);
    pair_cells(frame, row[1]);
  }
}

// "Preset" and the list of page sizes (mirrored, from the right).
void show_new_document_preset_row(DialogFrame& frame) {
  const std::string preset = json_field_text(frame.dialog.fields, "preset");
  dialog_label_line(
      frame, "nd_preset", "Preset",
      [&](const uikit::AccessibleName& heard) { preset_combo(frame, "dialog_preset", heard, preset, true); },
      "dialog_label_preset");
}

}  // namespace

void show_new_document_dialog_body(DialogFrame& frame) {
  show_new_document_preset_row(frame);
  ImGui::Spacing();
  if (!begin_dialog_grid(frame, "nd", 4)) return;
  show_new_document_fields_section(frame);
  end_dialog_grid();
}

namespace {

// Intent, the number of pages with Facing Pages, the start page and the
// binding.
void show_document_intent_section(DialogFrame& frame) {
  const std::array<DialogChoice, 3> intents = {
      DialogChoice{"print", tr(frame, "Print")}, {"web", tr(frame, "Web")}, {"mobile", tr(frame, "Mobile")}};
  const std::array<DialogChoice, 2> bindings = {DialogChoice{"leftToRight", tr(frame, "Left to Right")},
                                                {"rightToLeft", tr(frame, "Right to Left")}};
  if (!begin_dialog_grid(frame, "ds", 4)) return;
  dialog_grid_row();
  const uikit::AccessibleName intent_heard = dialog_label_cell(frame, "Intent:");
  // Anything but web or mobile shows as print.
  edit_json_choice_combo(frame, "intent", intent_heard, intents, 110, "print");
  dialog_grid_row();
  const uikit::AccessibleName pages_heard = dialog_label_cell(frame, "Number of Pages:");
  edit_json_number_field(frame, "pages", pages_heard, 60, FieldNumber::count);
  dialog_grid_cell();
  edit_json_bool_checkbox(frame, "facingPages", tr(frame, "Facing Pages"));
  dialog_grid_row();
  const uikit::AccessibleName start_heard = dialog_label_cell(frame, "Start Page #:");
  edit_json_number_field(frame, "startPage", start_heard, 60, FieldNumber::count);
  dialog_grid_row();
  const uikit::AccessibleName binding_heard = dialog_label_cell(frame, "Binding:");
  edit_json_choice_combo(frame, "binding", binding_heard, bindings, 110, "leftToRight");
  end_dialog_grid();
}

// The "Orientation:" row: Portrait and Landscape, the one the measures
// make selected; turning swaps the width and the height fields.
void orientation_buttons(DialogFrame& frame, double width, double height) {
  json::Value& fields = frame.dialog.fields;
  dialog_label_cell(frame, "Orientation:");
  const bool portrait = height >= width;
  // Portrait first from the reading edge: right of Landscape in Arabic.
  bool to_portrait = false, to_landscape = false;
  if (frame.mirrored) {
    to_landscape = dialog_selectable(frame, "dialog_landscape", tr(frame, "Landscape"), !portrait);
    ImGui::SameLine();
    to_portrait = dialog_selectable(frame, "dialog_portrait", tr(frame, "Portrait"), portrait);
  } else {
    to_portrait = dialog_selectable(frame, "dialog_portrait", tr(frame, "Portrait"), portrait);
    ImGui::SameLine();
    to_landscape = dialog_selectable(frame, "dialog_landscape", tr(frame, "Landscape"), !portrait);
  }
  if ((to_portrait && !portrait) || (to_landscape && portrait)) {
    // Written back as texts: a number as shown, a missing one as "".
    std::string w = json_field_text(fields, "width"), h = json_field_text(fields, "height");
    fields.set("width", json::Value(std::move(h)));
    fields.set("height", json::Value(std::move(w)));
  }
}

// The page size: the preset list, the orientation (turning swaps the
// width and the height) and the two measures.
void show_page_size_section(DialogFrame& frame) {
  dialog_heading(frame, "Page Size");
  const double width = get_json_field_as_measure(frame.dialog, "width").value_or(612);
  const double height = get_json_field_as_measure(frame.dialog, "height").value_or(792);
  if (!begin_dialog_grid(frame, "ds_size", 4)) return;
  dialog_grid_row();
  const uikit::AccessibleName size_heard = dialog_label_cell(frame, "Size:");
  preset_combo(frame, "dialog_size", size_heard, current_preset_name(width, height), false);
  orientation_buttons(frame, width, height);
  dialog_grid_row();
  const uikit::AccessibleName width_heard = dialog_label_cell(frame, "Width:");
  edit_json_number_field(frame, "width", width_heard, 80, FieldNumber::length);
  const uikit::AccessibleName height_heard = dialog_label_cell(frame, "Height:");
  edit_json_number_field(frame, "height", height_heard, 80, FieldNumber::length);
  end_dialog_grid();
}

// Bleed and slug: a row of each, a field for each side.
void show_bleed_slug_section(DialogFrame& frame) {
  dialog_heading(frame, "Bleed and Slug");
  static constexpr std::array<std::string_view, 4> kSides = {"Top", "Bottom", "Inside", "Outside"};
  if (!begin_dialog_grid(frame, "ds_bleed", 5)) return;
  dialog_grid_row();
  dialog_grid_cell();
  for (std::string_view side : kSides) {
    dialog_grid_cell();
    dialog_label(frame, side);
  }
  for (std::string_view prefix : {"bleed", "slug"}) {
    dialog_grid_row();
    dialog_grid_cell();
    dialog_label(frame, prefix == "bleed" ? "Bleed:" : "Slug:");
    for (std::string_view side : kSides) {
      dialog_grid_cell();
      const std::string key = std::string(prefix) + std::string(side);
      // Named by its row and its column ("Bleed Top"): the row's label
      // stands only before the first.
      edit_json_number_field(
          frame, key, uikit::AccessibleName(tr(frame, prefix == "bleed" ? "Bleed" : "Slug") + " " + tr(frame, side)), 60,
          FieldNumber::length);
    }
  }
  end_dialog_grid();
}

}  // namespace

void show_document_setup_dialog_body(DialogFrame& frame) {
  show_document_intent_section(frame);
  ImGui::Dummy(ImVec2(0, 8));
  show_page_size_section(frame);
  ImGui::Dummy(ImVec2(0, 8));
  show_bleed_slug_section(frame);
  edit_json_bool_checkbox(frame, "adjustLayout", tr(frame, "Adjust Rodove (objects follow the new page size)"));
}

}  // namespace qw::desktop
