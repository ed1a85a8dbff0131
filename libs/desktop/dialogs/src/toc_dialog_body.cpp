// The Table of Contents body: the title row, the included and other styles
// side by side with the buttons between them, the selected row's entry
// settings, and the options. The rows, the selection and the title style
// are read into copies at the start of the frame and written back at its
// end, so a malformed value a control client set is rewritten in form.
#include <imgui.h>

#include <functional>

#include <array>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/toc_dialog.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widget_kinds.hpp"

namespace qw::desktop {

namespace {

constexpr float kListWidth = 200, kListHeight = 150, kListMargin = 6;

// Style names as they are, the built-in bracketed ones translated.
// A style name as the lists show it: a built-in one translated, any other
// (a user's "[Draft]" too) as it was named.
std::string style_label(const DialogFrame& frame, const std::string& name) {
  return std::string(shown_name(frame.state.ui.language, name, NameList::kStyles));
}

// The list of a style box: the placeholder entry (the empty text), then
// the style names, the edited text's marked; true when a pick changed it.
bool show_style_choice_list(DialogFrame& frame, std::string_view name, std::span<const std::string> values,
                            std::span<const std::string> labels, std::string& text) {
  const std::optional<std::string> picked = show_entry_choices(frame, name, values, labels, text);
  if (!picked || *picked == text) return false;
  text = *picked;
  return true;
}

// A paragraph style box whose first entry, `placeholder`, stands for the
// engine's default and empties the text; true when the text changed.
bool edit_style_choice(DialogFrame& frame, std::string_view salt, const uikit::AccessibleName& heard,
                       const std::vector<std::string>& styles, const std::string& placeholder, std::string& text) {
  // The default entry, the style the table makes, named in the language.
  std::vector<std::string> values = {""}, labels = {tr(frame, placeholder)};
  for (const std::string& s : styles) {
    if (s == placeholder) continue;  // the default entry already names it
    values.push_back(s);
    labels.push_back(style_label(frame, s));
  }
  const std::string face = text.empty() ? labels.front() : style_label(frame, text);
  const std::string name = "toc_style_" + std::string(salt);
  if (!begin_entry_combo(frame, name, heard, face, 200)) return false;
  const bool changed = show_style_choice_list(frame, name, values, labels, text);
  ImGui::EndCombo();
  return changed;
}

std::vector<std::string> string_list(const json::Value& value) {
  std::vector<std::string> out;
  if (const json::Array* a = value.as_array())
    for (const json::Value& v : *a)
      if (const std::string* s = v.as_string()) out.push_back(*s);
  return out;
}

// A framed, scrolling list of `kListWidth` × `kListHeight` under its label;
// its rows take a click across the list's whole width.
template <class Rows>
void framed_list(DialogFrame& frame, const char* id, std::string_view label, Rows rows) {
  ImGui::BeginGroup();
  dialog_label(frame, label);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kListMargin, kListMargin));
  ImGui::BeginChild(id, ImVec2(kListWidth + 2 * kListMargin, kListHeight + 2 * kListMargin), true,
                    ImGuiWindowFlags_AlwaysUseWindowPadding);
  uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, label));
  rows();
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// The styles the table includes, each indented by its level; a click
// selects the row.
void show_toc_included_styles(DialogFrame& frame, const std::vector<TocRow>& rows, std::uint64_t& selected) {
  framed_list(frame, "toc_included", "Include Paragraph Styles:", [&] {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string indent(rows[i].level > 1 ? 2 * (rows[i].level - 1) : 0, ' ');
      if (dialog_selectable(frame, "toc_included:" + std::to_string(i), indent + style_label(frame, rows[i].style),
                            i == selected, true))
        selected = i;
    }
  });
}

// "« Add" and "Remove »" between the lists: which was clicked.
void show_toc_add_remove_buttons(DialogFrame& frame, bool& add, bool& remove) {
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(0, 40));
  add = dialog_button(frame, "toc_add", "\u00ab Add");
  remove = dialog_button(frame, "toc_remove", "Remove \u00bb");
  ImGui::EndGroup();
}

// The styles not included; a click makes the style the one Add takes.
void show_toc_other_styles(DialogFrame& frame, const std::vector<std::string>& styles, const std::vector<TocRow>& rows,
                           std::string& other) {
  framed_list(frame, "toc_other", "Other Styles:", [&] {
    for (const std::string& name : styles) {
      if (std::any_of(rows.begin(), rows.end(), [&](const TocRow& r) { return r.style == name; })) continue;
      if (dialog_selectable(frame, "toc_other:" + name, style_label(frame, name), name == other, true)) other = name;
    }
  });
}

void show_toc_style_columns(DialogFrame& frame, const std::vector<std::string>& styles, std::vector<TocRow>& rows,
                            std::uint64_t& selected, std::string& other) {
  // The buttons act on the copies after both lists are drawn, so a row
  // never moves between lists half-way through a frame.
  bool add = false, remove = false;
  const std::array<std::function<void()>, 3> columns = {
      [&] { show_toc_included_styles(frame, rows, selected); },
      [&] { show_toc_add_remove_buttons(frame, add, remove); },
      [&] { show_toc_other_styles(frame, styles, rows, other); }};
  dialog_line(frame, "toc_columns", columns);
  if (add) toc_add_row(rows, selected, other, styles);
  if (remove) toc_remove_row(rows, selected, other);
}

// Replacing needs a table in the document (`enabled`); the stored choice
// is kept either way.
void show_toc_replace_option(DialogFrame& frame, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  edit_json_bool_checkbox(frame, "replace", tr(frame, "Replace Existing Table of Contents"));
  ImGui::EndDisabled();
}

// The title and its style side by side, one row of four cells.
void show_toc_title_section(DialogFrame& frame, const std::vector<std::string>& styles, std::string& title_style) {
  if (!begin_dialog_grid(frame, "toc_title", 4)) return;
  dialog_grid_row();
  edit_json_text_field(frame, "title", dialog_label_cell(frame, "Title:"), 200);
  edit_style_choice(frame, "title", dialog_label_cell(frame, "Style:"), styles, "TOC Title", title_style);
  end_dialog_grid();
}

void show_toc_entry_section(DialogFrame& frame, const std::vector<std::string>& styles, TocRow& row) {
  if (!begin_dialog_grid(frame, "toc_entry", 2)) return;
  dialog_grid_row();
  edit_style_choice(frame, "entry", dialog_label_cell(frame, "Entry Style:"), styles, toc_level_placeholder(row.level),
                    row.entry_style);

  dialog_grid_row();
  const uikit::AccessibleName page_number_heard = dialog_label_cell(frame, "Page Number:");
  static constexpr std::array<std::string_view, 3> kPositions = {"after", "before", "none"};
  std::vector<std::string> values, labels;
  for (std::string_view p : kPositions) {
    values.emplace_back(p);
    labels.push_back(tr(frame, toc_page_number_label(p)));
  }
  if (std::optional<std::string> picked =
          entry_combo(frame, "toc_page_number", page_number_heard, tr(frame, toc_page_number_label(row.page_number)),
                      values, labels, row.page_number, 200))
    row.page_number = *picked;

  dialog_grid_row();
  kit::input_text_in_place(frame.window, {.name = "toc_separator"},
                           dialog_label_cell(frame, "Between Entry and Number:"), "##toc_separator", row.separator, 80);

  dialog_grid_row();
  const uikit::AccessibleName level_heard = dialog_label_cell(frame, "Level:");
  std::vector<std::string> levels;
  for (int l = 1; l <= 9; ++l) levels.push_back(std::to_string(l));
  const std::string level = std::to_string(row.level);
  if (std::optional<std::string> picked = entry_combo(frame, "toc_level", level_heard, level, levels, levels, level, 60))
    row.level = static_cast<std::uint8_t>(std::stoi(*picked));
  end_dialog_grid();
}

}  // namespace

void show_toc_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::vector<std::string> styles = string_list(fields["styles"]);
  std::vector<TocRow> rows = read_toc_rows(fields);
  std::uint64_t selected = read_toc_selected(fields);
  std::string other = json_field_text(fields, "other");
  std::string title_style = json_field_text(fields, "titleStyle");
  if (!fields["other"].is_string()) other.clear();
  if (!fields["titleStyle"].is_string()) title_style.clear();

  show_toc_title_section(frame, styles, title_style);

  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(frame, "Styles in Table of Contents");
  show_toc_style_columns(frame, styles, rows, selected, other);

  if (selected < rows.size()) {
    ImGui::Dummy(ImVec2(0, 8));
    dialog_heading_text(frame, tr(frame, "Style:") + " " + style_label(frame, rows[selected].style));
    show_toc_entry_section(frame, styles, rows[selected]);
  }

  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(frame, "Options");
  show_toc_replace_option(frame, get_json_field_as_bool(fields, "hasToc"));

  if (const std::string* status = fields["status"].as_string()) {
    ImGui::Dummy(ImVec2(0, 6));
    dialog_note(frame, *status);
  }

  json::Array included;
  for (const TocRow& row : rows) included.push_back(toc_row_to_json(row));
  fields.set("included", json::Value(std::move(included)));
  fields.set("selected", selected);
  fields.set("other", std::move(other));
  fields.set("titleStyle", std::move(title_style));
}

}  // namespace qw::desktop
