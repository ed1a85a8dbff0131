#include "qw/desktop/dialogs/dialog_editors.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mixed_direction.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

void record(DialogFrame& frame, std::string_view name) {
  record_widget_rect(frame.window.widget_store(), name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

std::string widget_name(std::string_view key) { return "dialog_" + std::string(key); }


bool needs_bidi(std::string_view text) { return has_arabic_text(text); }

void bidi_text(DialogFrame& frame, std::string_view text, bool semibold) {
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const float size = ImGui::GetFontSize();
  (void)bidi_label(frame.window, text, semibold ? semibold_format(size, colour) : text_format(size, colour));
}

}  // namespace

bool has_arabic_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (is_arabic_char(utf8::decode(text, i))) return true;
  }
  return false;
}

void dialog_text(DialogFrame& frame, std::string_view text) {
  if (needs_bidi(text)) bidi_text(frame, text, false);
  else ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

std::string tr(const DialogFrame& frame, std::string_view english) {
  return std::string(translate_ui_text(frame.state.ui.language, english));
}

void edit_json_bool_checkbox(DialogFrame& frame, std::string_view key, std::string_view label) {
  bool on = field_is_true(frame.dialog.fields, key);
  const bool bidi = needs_bidi(label);
  const std::string id = (bidi ? std::string() : std::string(label)) + "##" + std::string(key);
  if (ImGui::Checkbox(id.c_str(), &on)) frame.dialog.fields.set(std::string(key), on);
  record(frame, widget_name(key));
  if (bidi) {
    ImGui::SameLine();
    bidi_text(frame, label, false);
  }
}

void edit_json_choice_combo(DialogFrame& frame, std::string_view key, std::span<const DialogChoice> choices,
                            float width, std::string_view otherwise) {
  const std::string current = json_field_text(frame.dialog.fields, key);
  auto shown = std::ranges::find_if(choices, [&](const DialogChoice& c) { return c.value == current; });
  if (shown == choices.end() && !otherwise.empty())
    shown = std::ranges::find_if(choices, [&](const DialogChoice& c) { return c.value == otherwise; });
  const std::string face = shown != choices.end() ? shown->label : current;
  ImGui::SetNextItemWidth(width);
  const std::string id = "##" + std::string(key);
  const bool open = ImGui::BeginCombo(id.c_str(), face.c_str());
  record(frame, widget_name(key));
  if (!open) return;
  for (const DialogChoice& c : choices) {
    const std::string entry = c.label + "##" + c.value;
    if (ImGui::Selectable(entry.c_str(), c.value == current)) frame.dialog.fields.set(std::string(key), c.value);
    record(frame, widget_name(key) + "_" + c.value);
  }
  ImGui::EndCombo();
}

void edit_json_text_field(DialogFrame& frame, std::string_view key, float width, std::string_view hint) {
  std::string text = json_field_text(frame.dialog.fields, key);
  if (kit::input_text_in_place("##" + std::string(key), text, width, hint)) frame.dialog.fields.set(std::string(key), std::string(text.c_str()));
  record(frame, widget_name(key));
}

void edit_json_measure_field(DialogFrame& frame, std::string_view key, float width) {
  edit_json_text_field(frame, key, width);
  if (!ImGui::IsItemDeactivated()) return;
  if (std::optional<double> points = get_json_field_as_measure(frame.dialog, key); points && std::isfinite(*points))
    frame.dialog.fields.set(std::string(key), geom::format_length(frame.dialog.unit, 3, *points));
}

void show_dialog_section_list(DialogFrame& frame,
                              std::span<const std::pair<std::string_view, std::string_view>> sections) {
  const std::string current = json_field_text(frame.dialog.fields, "section");
  ImGui::BeginGroup();
  for (const auto& [id, label] : sections)
    if (dialog_selectable(frame, "dialog_section_" + std::string(id), tr(frame, label), current == id))
      frame.dialog.fields.set("section", std::string(id));
  ImGui::EndGroup();
}

void dialog_label(DialogFrame& frame, std::string_view english) {
  const std::string text = tr(frame, english);
  ImGui::AlignTextToFramePadding();
  dialog_text(frame, text);
}

void dialog_heading(DialogFrame& frame, std::string_view english) { dialog_heading_text(frame, tr(frame, english)); }

void dialog_heading_text(DialogFrame& frame, std::string_view text) {
  ImFont* font = frame.window.widget_font("heading");
  if (needs_bidi(text)) {
    bidi_text(frame, text, true);
    return;
  }
  if (font) ImGui::PushFont(font);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (font) ImGui::PopFont();
}

bool dialog_selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected,
                       bool in_list) {
  const std::string id = std::string(label) + "##" + std::string(name);
  // The dialog is itself a popup, which a plain selectable would close.
  const ImVec2 size(in_list ? 0 : ImGui::CalcTextSize(std::string(label).c_str()).x, 0);
  const bool clicked =
      ImGui::Selectable(id.c_str(), selected, in_list ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_DontClosePopups, size);
  record(frame, name);
  return clicked;
}

bool begin_dialog_grid(std::string_view id, int columns) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  const std::string name(id);
  const bool open = ImGui::BeginTable(name.c_str(), columns, ImGuiTableFlags_SizingFixedFit);
  if (!open) ImGui::PopStyleVar();
  return open;
}

void dialog_grid_cell() { ImGui::TableNextColumn(); }

void end_dialog_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

}  // namespace qw::desktop
