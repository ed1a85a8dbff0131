#include "qw/desktop/widgets/liquid_constraints.hpp"

#include <imgui.h>

#include <algorithm>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

json::Value liquid_constraint_params(std::string_view key, bool on) {
  json::Object params;
  params.set(std::string(key), on);
  return json::Value(std::move(params));
}

void show_liquid_constraint_rows(AppState& state, uikit::Window& window, std::string_view heading,
                                 std::span<const std::vector<ConstraintToggle>> rows) {
  std::size_t columns = 1;
  for (const std::vector<ConstraintToggle>& row : rows) columns = std::max(columns, row.size());
  const std::string id = "liquid_grid " + std::string(heading);
  if (!ImGui::BeginTable(id.c_str(), static_cast<int>(columns))) return;
  for (std::size_t c = 0; c < columns; ++c)
    ImGui::TableSetupColumn(std::to_string(c).c_str(), ImGuiTableColumnFlags_WidthFixed, 90);
  for (const std::vector<ConstraintToggle>& row : rows) {
    ImGui::TableNextRow();
    for (const ConstraintToggle& toggle : row) {
      ImGui::TableNextColumn();
      bool on = toggle.on;
      if (check_box(window, "liquid_" + toggle.key, on, tr(state, toggle.label)).changed)
        (void)run_command_from_gui(state, "liquid.object", liquid_constraint_params(toggle.key, on));
    }
  }
  ImGui::EndTable();
}

}  // namespace qw::desktop
