/*
 * Adds a command's shortcut to its translated tooltip, through a lookup function kept in the
 * state's layer services so that registering again replaces it.
 */
#include "qw/desktop/widgets/command_tooltips.hpp"

#include <utility>

#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {
namespace {

// The lookup the actions registered in a state.
struct ShortcutLookup {
  ShortcutDisplay lookup;
};

}  // namespace

void register_shortcut_display(AppState& state, ShortcutDisplay lookup) {
  state.layer_services.get<ShortcutLookup>().lookup = std::move(lookup);
}

std::string tooltip_with_shortcut(const AppState& state, std::string_view english, std::string_view id) {
  std::string out(tr(state, english));
  // Without a registered lookup, or a shortcut for `id`, the text stays bare; a shortcut "X"
  // appends " (X)".
  if (const ShortcutLookup* registered = state.layer_services.find<ShortcutLookup>(); registered && registered->lookup)
    if (std::optional<std::string> shortcut = registered->lookup(state, id)) out += " (" + *shortcut + ")";
  return out;
}

}  // namespace qw::desktop
