#pragma once
// The paragraph and character style panels share one body: the styles of
// the kind, ungrouped first and then one section per group ("Heads/Title"
// lies in Heads), the selection's style highlighted and named in the header
// with "+" for local overrides; a click applies (Alt clears overrides), a
// double click opens the style's options, and a secondary click its menu.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::styles {

struct StyleCommand {
  std::string label;  // as shown (translated, names filled in); empty for a separator
  std::string id;     // a command, or a dialog kind when `dialog`
  json::Value params;
  bool dialog = false;
  bool group_menu = false;  // the "Move to Group" submenu
  bool operator==(const StyleCommand&) const = default;
};

// The group names of the styles: the part before each name's last "/",
// sorted byte-wise, each once.
std::vector<std::string> style_group_names(const std::vector<std::string>& names);
// The part after the last "/".
std::string_view style_short_name(std::string_view name);
// The name as shown: the built-in names translated.
std::string style_display_name(std::string_view language, std::string_view name);
// Whether the style's options can be opened.
bool style_is_editable(bool paragraph, std::string_view name);

// The rows of the panel: the ungrouped names in document order (without
// "[No Paragraph Style]" in the paragraph panel), then per group its names.
struct StyleSection {
  std::optional<std::string> group;  // none: the ungrouped rows
  std::vector<std::string> names;
  bool operator==(const StyleSection&) const = default;
};
std::vector<StyleSection> style_sections(const std::vector<std::string>& names, bool paragraph);
// The id of a group's heading, which keeps whether it is open and names
// its recorded rectangle: "style_group.paragraph." or
// "style_group.character." and the group name.
std::string style_group_heading_id(bool paragraph, std::string_view group);

// The selection's current style and whether it has overrides, from the type
// attributes.
struct CurrentStyle {
  std::optional<std::string> name;
  bool overrides = false;
  bool operator==(const CurrentStyle&) const = default;
};
CurrentStyle current_style(const std::optional<json::Value>& attrs, bool paragraph);
// "Heads/Title+" or "No text selected" (translated).
std::string style_header_text(std::string_view language, const CurrentStyle& current);

// The command a click on a row runs.
StyleCommand style_apply_command(bool paragraph, std::string_view name, bool clear_overrides);
// The entries of a row's context menu.
std::vector<StyleCommand> style_context_entries(std::string_view language, bool paragraph, std::string_view name,
                                                const std::optional<std::string>& current);
// The entries of the "Move to Group" submenu before its new-group field.
std::vector<StyleCommand> style_group_entries(std::string_view language, bool paragraph, std::string_view name,
                                              const std::vector<std::string>& groups);

void show_style_list_panel(AppState& state, uikit::Window& window, bool paragraph);
// Registers the bodies of "paragraphStyles" and "characterStyles".
void install_style_panels(AppState& state);

}  // namespace qw::desktop::styles
