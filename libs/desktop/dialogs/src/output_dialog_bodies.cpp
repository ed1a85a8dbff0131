// The Export PDF, Print, Place PDF and Import Options bodies.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include <fmt/format.h>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/option_lists.hpp"
#include "qw/desktop/dialogs/output_dialogs.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

constexpr std::array<std::string_view, 6> kPresetNames = {"Desktop Printing", "Commercial Printing", "Screen and Email",
                                                          "PDF/X-4",          "PDF/A-2b",            "Custom"};

void show_pdf_export_section_heading(DialogFrame& frame, std::string_view title) {
  ImGui::Dummy(ImVec2(0, 6));
  dialog_heading(frame, title);
}

}  // namespace

namespace {

// The presets in the preset box's list, the current one marked.
std::optional<std::string> pdf_preset_choice_list(DialogFrame& frame, std::string_view current) {
  std::vector<std::string> values, labels;
  for (std::string_view p : kPresetNames) {
    values.emplace_back(p);
    labels.push_back(tr(frame, p));
  }
  return show_entry_choices(frame, "dialog_preset", values, labels, current);
}

// "Preset:" and its box; a preset chosen is applied at once. Whether one
// was chosen.
bool pdf_export_preset_row(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string current = json_field_text(fields, "preset");
  bool chosen = false;
  dialog_label_line(frame, "pdf_preset", "Preset:", [&](const uikit::AccessibleName& heard) {
    if (!begin_entry_combo(frame, "dialog_preset", heard, tr(frame, current), 200)) return;
    if (std::optional<std::string> picked = pdf_preset_choice_list(frame, current)) {
      fields.set("preset", *picked);
      apply_pdf_preset(fields, *picked);
      chosen = true;
    }
    ImGui::EndCombo();
  });
  return chosen;
}

// The page range: the word "all" the field map keeps is shown, and read
// back, in the interface's words ("alle").
void pdf_export_page_range_row(DialogFrame& frame) {
  dialog_label_line(frame, "pdf_pages", "Page Range:", [&](const uikit::AccessibleName& heard) {
    const std::string all = tr(frame, "all");
    const bool every_page = json_field_text(frame.dialog.fields, "pages") == "all";
    if (every_page) frame.dialog.fields.set("pages", all);
    edit_json_text_field(frame, "pages", heard, 160);
    if (json_field_text(frame.dialog.fields, "pages") == all) frame.dialog.fields.set("pages", "all");
  });
}

// The marks' weight and offset, the toolkit's spacing and 8 points more
// between the pairs.
void pdf_export_marks_row(DialogFrame& frame) {
  dialog_label_pairs(
      frame, "pdf_marks", "Weight:",
      [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, "marksWeight", heard, 60); }, "Offset:",
      [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, "marksOffset", heard, 60); },
      ImGui::GetStyle().ItemSpacing.x * 2 + 8);
}

void pdf_export_standard_row(DialogFrame& frame) {
  const std::array<DialogChoice, 3> standards = {DialogChoice{"none", tr(frame, "None")}, {"x4", tr(frame, "PDF/X-4")},
                                                 {"a2b", tr(frame, "PDF/A-2b")}};
  dialog_label_line(frame, "pdf_standard", "Standard:", [&](const uikit::AccessibleName& heard) {
    edit_json_choice_combo(frame, "standard", heard, standards);
  });
}

}  // namespace

void show_pdf_export_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const json::Value before = fields;

  show_pdf_export_section_heading(frame, "General");
  const bool preset_chosen = pdf_export_preset_row(frame);
  pdf_export_page_range_row(frame);
  edit_json_bool_checkbox(frame, "spreads", tr(frame, "Spreads"));

  show_pdf_export_section_heading(frame, "Compression");
  edit_json_bool_checkbox(frame, "compressImages", tr(frame, "Compress images"));

  show_pdf_export_section_heading(frame, "Marks and Bleeds");
  edit_json_bool_checkbox(frame, "bleed", tr(frame, "Include document bleed"));
  edit_json_bool_checkbox(frame, "marksCrop", tr(frame, "Crop Marks"));
  edit_json_bool_checkbox(frame, "marksBleed", tr(frame, "Bleed Marks"));
  edit_json_bool_checkbox(frame, "marksPageInfo", tr(frame, "Page Information"));
  pdf_export_marks_row(frame);

  show_pdf_export_section_heading(frame, "Advanced");
  pdf_export_standard_row(frame);
  edit_json_bool_checkbox(frame, "tagged", tr(frame, "Tagged PDF"));

  // Any other change makes the settings no longer those of a preset.
  if (!preset_chosen && fields != before) fields.set("preset", "Custom");
}

namespace {

// "Range:" and the pages of the range, after its button: named for what
// it holds.
void show_print_range_row(DialogFrame& frame, const std::string& range) {
  json::Value& fields = frame.dialog.fields;
  const std::array<std::function<void()>, 2> row = {
      [&] {
        if (dialog_radio(frame, "dialog_range_range", tr(frame, "Range:"), range == "range"))
          fields.set("range", "range");
      },
      [&] { edit_json_text_field(frame, "pages", dialog_heard(frame, "Page Range"), 120); }};
  dialog_line(frame, "print_range_row", row);
}

// All, then Range: with its pages, in one row.
void show_print_page_range(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string range = json_field_text(fields, "range");
  const std::array<std::function<void()>, 2> range_row = {
      [&] {
        if (dialog_radio(frame, "dialog_range_all", tr(frame, "All"), range == "all")) fields.set("range", "all");
      },
      [&] { show_print_range_row(frame, range); }};
  dialog_line(frame, "print_range", range_row);
}

void show_print_output_options(DialogFrame& frame) {
  const std::array<std::function<void()>, 3> options = {
      [&] { edit_json_bool_checkbox(frame, "spreads", tr(frame, "Spreads")); },
      [&] { edit_json_bool_checkbox(frame, "marks", tr(frame, "Printer's Marks")); },
      [&] { edit_json_bool_checkbox(frame, "bleed", tr(frame, "Include Bleed")); }};
  dialog_line(frame, "print_options", options);
}

// The printers by their names, the current one marked; a pick is stored
// under "printer".
void printer_choice_list(DialogFrame& frame, const std::vector<std::string>& printers, std::string_view current) {
  if (std::optional<std::string> picked = show_entry_choices(frame, "dialog_printer", printers, printers, current))
    frame.dialog.fields.set("printer", *picked);
}

// The printer (the system's default when none is listed), the copies, the
// pages and the output options.
void show_print_section(DialogFrame& frame, const std::vector<std::string>& printers) {
  json::Value& fields = frame.dialog.fields;
  dialog_grid_row();
  const uikit::AccessibleName printer_heard = dialog_label_cell(frame, "Printer:");
  const std::string printer = json_field_text(fields, "printer");
  if (printers.empty()) {
    dialog_label(frame, "System default");
  } else if (begin_entry_combo(frame, "dialog_printer", printer_heard, printer, 220)) {
    printer_choice_list(frame, printers, printer);
    ImGui::EndCombo();
  }
  dialog_grid_row();
  edit_json_text_field(frame, "copies", dialog_label_cell(frame, "Copies:"), 50);
  dialog_grid_row();
  dialog_label_cell(frame, "Pages:");
  show_print_page_range(frame);
  dialog_grid_row();
  dialog_grid_cell();
  dialog_grid_cell();
  show_print_output_options(frame);
}

}  // namespace

void show_print_dialog_body(DialogFrame& frame) {
  std::vector<std::string> printers;
  if (const json::Array* list = frame.dialog.fields["printers"].as_array())
    for (const json::Value& p : *list)
      if (const std::string* s = p.as_string()) printers.push_back(*s);
  if (!begin_dialog_grid(frame, "print", 2)) return;
  show_print_section(frame, printers);
  end_dialog_grid();
}

namespace {

// "Page (1–count):", the count the file's, then the page to place as typed.
void show_pdf_page_row(DialogFrame& frame) {
  const double pages = json_field_number(frame.dialog.fields, "pages").value_or(1);
  // The shortest digits that read back as the count: a whole number
  // without a point, at any size (a fixed six digits cut 1234567 short).
  const std::string count = fmt::format("{}", pages);
  const std::string label = fill_placeholder(tr(frame, "Page (1\u2013{count}):"), "count", count);
  const uikit::AccessibleName heard(label);
  const std::array<std::function<void()>, 2> page = {[&] { dialog_label_text(frame, label, "dialog_page_label"); },
                                                     [&] { edit_json_text_field(frame, "page", heard, 60); }};
  dialog_line(frame, "pdf_import_page", page);
}

void show_pdf_crop_choices(DialogFrame& frame) { show_option_list(frame, OptionList::pdf_crop); }

// "Crop to:" and the page box to place.
void show_pdf_crop_row(DialogFrame& frame) {
  dialog_label_line(frame, "pdf_import_crop", "Crop to:", [&](const uikit::AccessibleName& heard) {
    if (!begin_option_list_combo(frame, OptionList::pdf_crop, heard)) return;
    show_pdf_crop_choices(frame);
    ImGui::EndCombo();
  });
}

// The three ways with incoming styles whose names the document has, side
// by side, their labels as written; a text none of them holds marks none.
void show_style_conflict_choice(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string choice = json_field_text(fields, "styleConflicts");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kChoices = {
      {{"useExisting", "Use Document Style Definition"}, {"redefine", "Redefine Document Style"}, {"autoRename", "Auto Rename"}}};
  std::vector<std::function<void()>> radios;
  for (const auto& [value, label] : kChoices)
    radios.emplace_back([&, value, label] {
      if (dialog_radio(frame, "dialog_conflicts_" + std::string(value), tr(frame, label), choice == value))
        fields.set("styleConflicts", std::string(value));
    });
  dialog_line(frame, "import_conflicts", radios);
}

// The list of one incoming style's drop-down: "(import)" (translated, the
// row mapped to nothing), then the document's paragraph styles. A pick
// maps the style, "(import)" takes its mapping away.
void show_style_mapping_choices(DialogFrame& frame, const std::string& name,
                                std::span<const std::string> document_styles) {
  json::Value& fields = frame.dialog.fields;
  const json::Value* mapped = fields["map"].is_object() ? fields["map"].find(name) : nullptr;
  std::vector<std::string> values = {""}, labels = {std::string(tr(frame, "(import)"))};
  for (const std::string& d : document_styles) {
    values.push_back(d);
    labels.push_back(d);
  }
  if (std::optional<std::string> picked = show_entry_choices(frame, "imp_map" + name, values, labels,
                                                             mapped ? json_field_text(fields["map"], name) : "");
      picked && fields["map"].is_object()) {
    json::Value map = fields["map"];
    if (picked->empty()) map.as_object()->erase(name);
    else map.set(name, *picked);
    fields.set("map", std::move(map));
  }
}

// A row for each incoming paragraph style: its name, then the document
// style it maps to, "(import)" as stored while it maps to none.
void show_style_mapping_rows(DialogFrame& frame, std::span<const std::string> document_styles) {
  json::Value& fields = frame.dialog.fields;
  const json::Array* styles = fields["styles"].as_array();
  if (!styles) return;
  for (const json::Value& s : *styles) {
    const std::string* name = s.as_string();
    if (!name) continue;
    dialog_grid_row();
    dialog_grid_cell();
    // The file's own style name, never looked up as an interface text.
    dialog_label_text(frame, *name);
    dialog_grid_cell();
    const json::Value* mapped = fields["map"].is_object() ? fields["map"].find(*name) : nullptr;
    const std::string face = mapped && mapped->is_string() ? *mapped->as_string() : std::string("(import)");
    // Heard by the style's name beside it, whole.
    if (!begin_entry_combo(frame, "imp_map" + *name, uikit::AccessibleName::shown(*name), face, 170)) continue;
    show_style_mapping_choices(frame, *name, document_styles);
    ImGui::EndCombo();
  }
}

// The grid "imp_map" of the mapping rows.
void style_mapping_grid(DialogFrame& frame, std::span<const std::string> document_styles) {
  if (!begin_dialog_grid(frame, "imp_map", 2, 8, 4)) return;
  show_style_mapping_rows(frame, document_styles);
  end_dialog_grid();
}

}  // namespace

void show_pdf_import_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string file = json_field_text(fields, get_json_field_as_bool(fields, "async") ? "name" : "path");
  if (frame.mirrored) dialog_label_text(frame, file);
  else dialog_text(frame, file);
  show_pdf_page_row(frame);
  show_pdf_crop_row(frame);
}

void show_import_options_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string path = json_field_text(fields, "path");
  // The imported file's path in small text; a name in Arabic shaped. In a
  // mirrored page it ends at the right edge.
  const uikit::TextFormat small = text_format(10.5f, ImGui::GetColorU32(ImGuiCol_Text));
  if (frame.mirrored)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max(0.f, ImGui::GetContentRegionAvail().x - uikit::layout_bidi_text(frame.window, path, small)->width));
  const WidgetResponse shown = bidi_label(frame.window, path, small);
  uikit::region({.name = "dialog_import_path", .label = path, .value = path}, shown.min, shown.max);
  edit_json_bool_checkbox(frame, "removeStyles", tr(frame, "Remove Styles and Formatting from Text and Tables"));
  if (get_json_field_as_bool(fields, "removeStyles")) return;

  dialog_heading(frame, "Style Name Conflicts");
  std::vector<std::string> conflicts;
  if (const json::Array* list = fields["conflicts"].as_array())
    for (const json::Value& c : *list)
      if (const std::string* s = c.as_string()) conflicts.push_back(*s);
  std::string line = tr(frame, "No conflicts");
  if (!conflicts.empty()) {
    line = std::to_string(conflicts.size()) + " conflict(s): ";
    for (std::size_t i = 0; i < conflicts.size(); ++i) line += (i ? ", " : "") + conflicts[i];
  }
  if (frame.mirrored) dialog_label_text(frame, line);
  else uikit::text(line);
  show_style_conflict_choice(frame);

  dialog_heading(frame, "Style Mapping");
  std::vector<std::string> document_styles;
  if (const engine::DocumentSlot* slot = engine::active_slot(frame.state.engine); slot && slot->document)
    for (const auto& style : slot->document->styles->paragraph) document_styles.push_back(style.name);
  // As tall as its rows, at most 180 (then it scrolls).
  std::size_t rows = 0;
  if (const json::Array* styles = fields["styles"].as_array())
    for (const json::Value& s : *styles) rows += s.is_string() ? 1 : 0;
  const float rows_height = static_cast<float>(rows) * (ImGui::GetFrameHeight() + 4) + 4;
  ImGui::BeginChild("imp_map_scroll", ImVec2(0, std::clamp(rows_height, 1.0f, 180.0f)));
  style_mapping_grid(frame, document_styles);
  ImGui::EndChild();
}

}  // namespace qw::desktop
