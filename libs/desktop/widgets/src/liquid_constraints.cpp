/*
 * Draws rows of check boxes for liquid layout constraints and turns a changed box into a
 * "liquid.object" command. The boxes share one column grid across the rows, so their widths are
 * measured before the first one is drawn.
 */
#include "qw/desktop/widgets/liquid_constraints.hpp"

#include <imgui.h>

#include <algorithm>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

// Gives an object with one member, the constraint's key: key "width" and true become {"width":
// true}.
json::Value liquid_constraint_params(std::string_view key, bool on) {
  json::Object params;
  params.set(std::string(key), on);
  return json::Value(std::move(params));
}

void show_liquid_constraint_rows(AppState& state, uikit::Window& window,
                                 std::span<const std::vector<ConstraintToggle>> rows, float indent) {
  // Columns 90 points apart, or wider where a translated label needs it.
  float column = 90;
  // A label whose box measures 100 widens the columns of all the rows to 108, which keeps the
  // boxes aligned from row to row.
  for (const std::vector<ConstraintToggle>& row : rows)
    for (const ConstraintToggle& toggle : row)
      column = std::max(column, check_box_width(window, tr(state, toggle.label)) + 8);
  const bool mirrored = right_to_left_language(state.ui.language);
  for (const std::vector<ConstraintToggle>& row : rows) {
    RowBlock block(state);
    for (std::size_t c = 0; c < row.size(); ++c) {
      const ConstraintToggle& toggle = row[c];
      const std::string_view text = tr(state, toggle.label);
      block.at(indent + static_cast<float>(c) * column, 0, check_box_width(window, text));
      // The toggle is const, so the box works on a copy and the change leaves here only through
      // the command.
      bool on = toggle.on;
      if (check_box(window, "liquid_" + toggle.key, on, text, mirrored).changed)
        (void)run_command_from_gui(state, "liquid.object", liquid_constraint_params(toggle.key, on));
    }
    block.end(21);
  }
}

}  // namespace qw::desktop
