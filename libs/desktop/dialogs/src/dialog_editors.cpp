#include "qw/desktop/dialogs/dialog_editors.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/bidi_layout.hpp"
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

bool has_arabic_text(std::string_view text) { return uikit::holds_right_to_left(text); }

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
  const bool open = begin_dialog_combo(frame, "##" + std::string(key), face);
  record(frame, widget_name(key));
  if (!open) return;
  for (const DialogChoice& c : choices)
    if (dialog_selectable(frame, widget_name(key) + "_" + c.value, c.label, c.value == current, true))
      frame.dialog.fields.set(std::string(key), c.value);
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
  const bool bidi = needs_bidi(label);
  const std::string id = (bidi ? std::string() : std::string(label)) + "##" + std::string(name);
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  uikit::BidiTextRef laid;
  if (bidi) laid = uikit::layout_bidi_text(frame.window, label, text_format(ImGui::GetFontSize(), colour));
  const float text_width = bidi ? laid->width : ImGui::CalcTextSize(std::string(label).c_str()).x;
  // The dialog is itself a popup, which a plain selectable would close.
  const ImVec2 size(in_list ? 0 : text_width, bidi ? ImGui::GetTextLineHeight() : 0);
  // Where the toolkit would start the text: the selectable's box reaches
  // half an item spacing beyond it.
  const ImVec2 text_at = ImGui::GetCursorScreenPos();
  const bool clicked =
      ImGui::Selectable(id.c_str(), selected, in_list ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_DontClosePopups, size);
  if (bidi) {
    uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(text_at.x, ImGui::GetItemRectMin().y + (ImGui::GetItemRectSize().y - laid->height) / 2));
  }
  record(frame, name);
  return clicked;
}

bool begin_dialog_combo(DialogFrame& frame, std::string_view id, std::string_view face) {
  const std::string name(id);
  if (!needs_bidi(face)) return ImGui::BeginCombo(name.c_str(), std::string(face).c_str());
  const bool open = ImGui::BeginCombo(name.c_str(), "");
  // The face is painted over the closed box, inside its frame padding.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  uikit::BidiTextRef laid = uikit::layout_bidi_text(frame.window, face,
                                                    text_format(ImGui::GetFontSize(), ImGui::GetColorU32(ImGuiCol_Text)));
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(min, ImVec2(std::max(min.x, max.x - ImGui::GetFrameHeight()), max.y), true);
  uikit::draw_bidi_text(frame.window, painter, *laid, ImVec2(min.x + pad.x, min.y + (max.y - min.y - laid->height) / 2));
  painter->PopClipRect();
  return open;
}

bool dialog_text_button(DialogFrame& frame, std::string_view name, std::string_view label) {
  bool clicked = false;
  if (needs_bidi(label)) {
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    uikit::BidiTextRef laid = uikit::layout_bidi_text(frame.window, label, text_format(ImGui::GetFontSize(), colour));
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const std::string id = "##" + std::string(name);
    clicked = ImGui::Button(id.c_str(), ImVec2(laid->width + 2 * pad.x, ImGui::GetFrameHeight()));
    const ImVec2 min = ImGui::GetItemRectMin();
    uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(min.x + pad.x, min.y + (ImGui::GetFrameHeight() - laid->height) / 2));
  } else {
    const std::string id = std::string(label) + "##" + std::string(name);
    clicked = ImGui::Button(id.c_str());
  }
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
