#pragma once
// The ink manager: the active document's spot inks, read anew each frame
// with "ink.list", and which of them output converts to process colours.
// It is the body of the swatch panel menu's "Ink Manager" submenu; every
// change runs "ink.options" and closes the menu.
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct InkRow {
  std::string name;
  bool process = false;
  bool operator==(const InkRow&) const = default;
};
struct InkList {
  bool all_to_process = false;
  std::vector<InkRow> inks;
};
// Members of another type read as false, empty text or no inks.
InkList read_ink_list(const json::Value& answer);

// One ink's check box, "<name> → process"; disabled and dimmed while all
// spots go to process.
void show_ink_row(AppState& state, uikit::Window& window, bool enabled, const InkRow& ink);
// The submenu's body; nothing when "ink.list" is refused.
void show_ink_manager(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
