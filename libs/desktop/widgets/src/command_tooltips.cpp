#include "qw/desktop/widgets/command_tooltips.hpp"

#include <utility>

#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {
namespace {

ShortcutDisplay& shortcut_display() {
  static ShortcutDisplay lookup;
  return lookup;
}

}  // namespace

void register_shortcut_display(ShortcutDisplay lookup) { shortcut_display() = std::move(lookup); }

std::string tooltip_with_shortcut(const AppState& state, std::string_view english, std::string_view id) {
  std::string out(translate_ui_text(state.ui.language, english));
  if (const ShortcutDisplay& lookup = shortcut_display())
    if (std::optional<std::string> shortcut = lookup(state, id)) out += " (" + *shortcut + ")";
  return out;
}

}  // namespace qw::desktop
