#pragma once
// The liquid layout panel's object constraints: rows of check boxes, each
// setting one member of the selected object's liquid settings with
// "liquid.object" at the click. The boxes show the state handed in for the
// frame, so after a refused command they show the old state again.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct ConstraintToggle {
  std::string label;  // English; translated when drawn
  std::string key;    // the "liquid.object" parameter ("pinTop")
  bool on = false;
};

// The command a toggle sends when clicked to `on`: {key: on}, no "ids", so
// it applies to the selection.
json::Value liquid_constraint_params(std::string_view key, bool on);

// One grid of rows, `indent` in from the reading edge (the right one in
// Arabic and Hebrew, where the columns run leftwards and each box stands
// right of its label); each box recorded as "liquid_" and its key.
void show_liquid_constraint_rows(AppState& state, uikit::Window& window,
                                 std::span<const std::vector<ConstraintToggle>> rows, float indent = 0);

}  // namespace qw::desktop
