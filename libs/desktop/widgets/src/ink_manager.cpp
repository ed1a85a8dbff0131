/*
 * Shows a check box for each ink the engine lists, and one that covers them all, to say whether it
 * becomes process. The list is asked for again on every draw and no state is kept here: a changed
 * box sends "ink.options" and closes the popup.
 */
#include "qw/desktop/widgets/ink_manager.hpp"

#include <imgui.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

// Never fails: missing or mistyped fields keep their defaults, and an entry that is not an object
// still yields a default row.
InkList read_ink_list(const json::Value& answer) {
  InkList list;
  if (!answer.is_object()) return list;
  if (const json::Value* all = answer.find("allToProcess"); all && all->is_bool()) list.all_to_process = *all->get_bool();
  const json::Value* inks = answer.find("inks");
  if (!inks || !inks->is_array()) return list;
  for (const json::Value& ink : *inks->as_array()) {
    InkRow row;
    if (ink.is_object()) {
      if (const json::Value* n = ink.find("name"); n && n->as_string()) row.name = *n->as_string();
      if (const json::Value* p = ink.find("process"); p && p->is_bool()) row.process = *p->get_bool();
    }
    list.inks.push_back(std::move(row));
  }
  return list;
}

void show_ink_row(AppState& state, uikit::Window& window, bool enabled, const InkRow& ink) {
  // The check box edits this copy; the ink itself changes only through the command.
  bool process = ink.process;
  ImGui::BeginDisabled(!enabled);
  // Neither the name nor the arrow is translated.
  const WidgetResponse r = check_box(window, "ink_row_" + ink.name, process, ink.name + " \u2192 process");
  ImGui::EndDisabled();
  if (enabled && r.changed) {
    (void)run_command_from_gui(state, "ink.options",
                               json::Value::object({{"ink", ink.name}, {"toProcess", process}}));
    ImGui::CloseCurrentPopup();
  }
}

void show_ink_manager(AppState& state, uikit::Window& window) {
  engine::CommandResult answer = engine::execute_command(state.engine, "ink.list", json::Value::empty_object());
  // When the command fails nothing is drawn, not even the box for all inks.
  if (!answer) return;
  const InkList list = read_ink_list(*answer);
  bool all = list.all_to_process;
  if (check_box(window, "ink_all_to_process", all, tr(state, "All Spots to Process"))
          .changed) {
    (void)run_command_from_gui(state, "ink.options", json::Value::object({{"allToProcess", all}}));
    ImGui::CloseCurrentPopup();
  }
  separator_line(window);
  if (list.inks.empty()) {
    const BarColors c = bar_colors(window);
    bidi_label(window, tr(state, "No spot inks"), text_format(11, c.at(7)));
    return;
  }
  for (std::size_t i = 0; i < list.inks.size(); ++i) {
    // Numbering the ids keeps two inks of the same name apart.
    ImGui::PushID(static_cast<int>(i));
    // With all inks set to process the single rows are shown but disabled.
    show_ink_row(state, window, !list.all_to_process, list.inks[i]);
    ImGui::PopID();
  }
}

}  // namespace qw::desktop
