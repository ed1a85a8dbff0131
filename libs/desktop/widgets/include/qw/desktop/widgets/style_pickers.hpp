#pragma once
// The compact pickers beside the font family box: the face of the current
// family, applied as "fontStyle", and the paragraph style of the active
// document, applied keeping the text's overrides. Both run their command in
// the frame the user picks.
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// What the font style box shows: the style, or "—" for none.
std::string font_style_face(std::string_view current);

// One entry of the paragraph style list: the stored name and what is shown
// (the built-in names translated).
struct StyleChoice {
  std::string name;
  std::string shown;
  bool operator==(const StyleChoice&) const = default;
};
// The paragraph styles offered, in document order, "[No Paragraph Style]"
// left out.
std::vector<StyleChoice> paragraph_style_choices(const AppState& state);
// The character styles offered, in document order.
std::vector<StyleChoice> character_style_choices(const AppState& state);
// The closed box's text: the style as shown, "+" for overrides.
std::string paragraph_style_face(std::string_view language, std::string_view current, bool overrides);

// The font style box, recorded as `name` and each style as "<name>:<style>".
void show_font_style_combo(AppState& state, uikit::Window& window, std::string_view family, std::string_view current,
                           float width, std::string_view name = "font_style_combo");
// The paragraph style box, its face and list laid out by the interface so
// that Arabic and Hebrew names are shaped; the face is recorded as `name`
// and each entry as "<name>:<index>" in the order offered.
void show_paragraph_style_combo(AppState& state, uikit::Window& window, std::string_view current, bool overrides,
                                float width, std::string_view name = "para_style");

}  // namespace qw::desktop
