#include "qw/desktop/dialogs/type_controls.hpp"

#include <imgui.h>

#include <array>

#include "qw/doc/attr_read.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

std::uint64_t count_or_zero(const json::Value& summary, std::string_view key) {
  const json::Value* v = summary.is_object() ? summary.find(key) : nullptr;
  return v && v->is_u64() ? *v->get_u64() : 0;
}

void record(uikit::Window& window, std::string_view name) {
  record_widget_rect(window.widget_store(), name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

}  // namespace

std::uint8_t alignment_index(const json::Value& para) {
  const json::Value* align = para.is_object() ? para.find("align") : nullptr;
  if (!align || align->is_null()) return 0;
  if (auto read = doc::read_enum<doc::Align>(*align)) return static_cast<std::uint8_t>(*read);
  return 0;
}

bool selection_has_overrides(const json::Value& summary) {
  return count_or_zero(summary, "paraOverrides") + count_or_zero(summary, "charOverrides") != 0;
}

bool hyphenate_shown(const json::Value& para) {
  const json::Value* v = para.is_object() ? para.find("hyphenate") : nullptr;
  return !(v && *v == json::Value(false));
}

json::Value hyphenate_params(bool on) {
  return json::Value::object({{"attrs", json::Value::object({{"hyphenate", on}})}});
}

void show_control_bar_alignment_controls(AppState& state, uikit::Window& window, const json::Value& para) {
  static constexpr std::array<std::string_view, 9> kShort = {"L", "C", "R", "JL", "JC", "JR", "JF", "TS", "AS"};
  const std::uint8_t current = alignment_index(para);
  for (std::size_t i = 0; i < kShort.size(); ++i) {
    ImGui::SameLine();
    const bool on = i == current;
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const std::string id = std::string(kShort[i]) + "##cb_align" + std::to_string(i);
    const bool clicked = ImGui::Button(id.c_str());
    if (on) ImGui::PopStyleColor();
    record(window, "cb_align_" + std::string(doc::enum_name(static_cast<doc::Align>(i))));
    if (clicked && !on)
      (void)run_command_from_gui(
          state, "type.para",
          json::Value::object({{"attrs", json::Value::object({{"align", std::string(doc::enum_name(static_cast<doc::Align>(i)))}})}}));
  }
}

void show_control_bar_paragraph_style_controls(AppState& state, uikit::Window& window, const json::Value& summary,
                                               const json::Value& para) {
  const json::Value* style = summary.is_object() ? summary.find("paragraphStyle") : nullptr;
  std::string face = style && style->is_string() ? *style->as_string() : std::string();
  if (selection_has_overrides(summary)) face += "+";
  ImGui::SameLine();
  ImGui::SetNextItemWidth(170);
  if (ImGui::BeginCombo("##cb_paragraph_style", face.c_str())) {
    if (const engine::DocumentSlot* slot = engine::active_slot(state.engine); slot && slot->document)
      for (const auto& s : slot->document->styles->paragraph)
        if (ImGui::Selectable(s.name.c_str(), style && style->is_string() && *style->as_string() == s.name))
          (void)run_command_from_gui(state, "style.paragraph.apply", json::Value::object({{"name", s.name}}));
    ImGui::EndCombo();
  }
  record(window, "cb_paragraph_style");
  ImGui::SameLine();
  bool on = hyphenate_shown(para);
  const std::string label = std::string(translate_ui_text(state.ui.language, "Hyphenate")) + "##cb_hyphenate";
  if (ImGui::Checkbox(label.c_str(), &on)) (void)run_command_from_gui(state, "type.para", hyphenate_params(on));
  record(window, "cb_hyphenate");
}

}  // namespace qw::desktop
