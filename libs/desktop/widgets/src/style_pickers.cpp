/*
 * Builds the style lists of the active document and draws the combos that apply a font style or a
 * paragraph style. A style travels as a pair: the name the document stores, which commands and
 * comparisons use, and the name shown in the interface language. The combos keep no state here:
 * the caller passes the current style in, and a pick goes out as a command.
 */
#include "qw/desktop/widgets/style_pickers.hpp"

#include <imgui.h>

#include <optional>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

std::string font_style_face(std::string_view current) {
  return current.empty() ? std::string("\u2014") : std::string(current);
}

// Empty without an active slot or a document in it. The filter compares the stored name, so it
// works in whatever language the list is shown.
std::vector<StyleChoice> paragraph_style_choices(const AppState& state) {
  std::vector<StyleChoice> out;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return out;
  for (const auto& style : slot->document->styles->paragraph)
    if (style.name != "[No Paragraph Style]")
      out.push_back({style.name, std::string(shown_name(state.ui.language, style.name, NameList::kStyles))});
  return out;
}

// Unlike the paragraph list, this one leaves no style out.
std::vector<StyleChoice> character_style_choices(const AppState& state) {
  std::vector<StyleChoice> out;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return out;
  for (const auto& style : slot->document->styles->character)
    out.push_back({style.name, std::string(shown_name(state.ui.language, style.name, NameList::kStyles))});
  return out;
}

// The "+" is added after translation, so it is never part of the name looked up: a style shown as
// "Body" reads "Body+" with overrides.
std::string paragraph_style_face(std::string_view language, std::string_view current, bool overrides) {
  return std::string(shown_name(language, current, NameList::kStyles)) + (overrides ? "+" : "");
}

void show_font_style_combo(AppState& state, uikit::Window& window, std::string_view family, std::string_view current,
                           float width, std::string_view name) {
  (void)window;
  const std::vector<std::string> styles = font_family_styles(state, family);
  std::optional<std::string> picked;
  ImGui::PushID("font_style");
  ImGui::SetNextItemWidth(width);
  if (uikit::begin_combo({.name = name}, uikit::AccessibleName(tr(state, "Font Style")), "##font_style",
                         font_style_face(current).c_str())) {
    for (const std::string& s : styles) {
      // Prefixed with the combo's name: "Bold" in a combo named "a" becomes "a:Bold".
      const std::string entry = std::string(name) + ":" + s;
      if (uikit::selectable({.name = entry}, uikit::AccessibleName::shown(s), uikit::Caption{s, entry}, s == current))
        picked = s;
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  // Sent only after the combo and its ID scope are closed, at most once a call.
  if (picked)
    (void)run_command_from_gui(state, "type.char",
                               json::Value::object({{"attrs", json::Value::object({{"fontStyle", *picked}})}}));
}

void show_paragraph_style_combo(AppState& state, uikit::Window& window, std::string_view current, bool overrides,
                                float width, std::string_view name) {
  const std::vector<StyleChoice> choices = paragraph_style_choices(state);
  std::vector<std::string> shown;
  std::optional<std::size_t> marked;
  for (const StyleChoice& c : choices) {
    // The size before the push is this entry's index: the third choice gets 2. A current style
    // missing from the list leaves nothing marked, though the face still names it.
    if (c.name == current) marked = shown.size();
    shown.push_back(c.shown);
  }
  ImGui::PushID("para_style");
  const std::optional<std::size_t> picked =
      dropdown_select(window, name, uikit::AccessibleName(tr(state, "Paragraph Style")),
                      paragraph_style_face(state.ui.language, current, overrides), shown, marked, width);
  ImGui::PopID();
  // `shown` was filled in step with `choices`, so the picked index fits both.
  if (picked)
    (void)run_command_from_gui(state, "style.paragraph.apply",
                               json::Value::object({{"name", choices[*picked].name}, {"clearOverrides", false}}));
}

}  // namespace qw::desktop
