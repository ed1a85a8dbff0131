// Workspaces: the built-in arrangements of bars and panels, and those the
// user saved under a name of their own.
#include <algorithm>

#include <fmt/format.h>

#include "action_support.hpp"
#include "qw/base/ascii.hpp"

namespace qw::desktop {

namespace {

using namespace action_support;

// One row per built-in. It holds only what differs between them; the task bar, its pin and the
// tools' column count are not in it, so applying a built-in leaves those three as they are.
struct BuiltinWorkspace {
  std::string_view name;
  bool control_bar;
  bool classic_icons;
  bool dock_expanded;
  std::optional<std::string_view> dock_tab;  // none: kept
  // Unlike dock_tab, none here clears the open panel instead of keeping it.
  std::optional<std::string_view> open_panel;
};
// The first row is also the fallback in apply_workspace, so its place matters.
constexpr BuiltinWorkspace kBuiltins[] = {
    {"Essentials", false, false, true, std::nullopt, std::nullopt},
    {"Essentials Classic", true, true, false, std::nullopt, std::nullopt},
    {"Digital Publishing", false, false, true, "pages", "liquid"},
    {"Interactive for PDF", false, false, true, "pages", "buttons"},
    {"Printing and Proofing", true, false, true, std::nullopt, "swatches"},
    {"Typography", true, false, true, "properties", "paragraphStyles"},
    {"Book", true, false, true, std::nullopt, std::nullopt},
    {"Advanced", true, false, true, std::nullopt, std::nullopt},
};

std::vector<std::vector<std::string>> classic_icon_groups() {
  return {{"pages", "layers", "links"}, {"stroke", "color"}, {"swatches"}, {"effects"}, {"paragraph"},
          {"textWrap"}, {"characterStyles", "paragraphStyles"}, {"gradient"}};
}

// The counterpart of current_arrangement: a field added to one must be added to the other, or it
// is lost between saving and applying. The name and the list of saved workspaces stay untouched,
// so `from` may be an element of that list.
void copy_arrangement(const SavedWorkspace& from, UiState& ui) {
  ui.control_bar = from.control_bar;
  ui.task_bar = from.task_bar;
  ui.task_bar_pin = from.task_bar_pin;
  ui.tools_double_column = from.tools_double_column;
  ui.dock_tab = from.dock_tab;
  ui.dock_expanded = from.dock_expanded;
  ui.open_panel = from.open_panel;
  ui.floating = from.floating;
  ui.docking = from.docking;
  ui.docking_hidden = from.docking_hidden;
  ui.icon_groups = from.icon_groups;
}

SavedWorkspace current_arrangement(const UiState& ui, std::string name) {
  SavedWorkspace w;
  w.name = std::move(name);
  w.control_bar = ui.control_bar;
  w.task_bar = ui.task_bar;
  w.task_bar_pin = ui.task_bar_pin;
  w.tools_double_column = ui.tools_double_column;
  w.dock_tab = ui.dock_tab;
  w.dock_expanded = ui.dock_expanded;
  w.open_panel = ui.open_panel;
  w.floating = ui.floating;
  w.docking = ui.docking;
  w.docking_hidden = ui.docking_hidden;
  w.icon_groups = ui.icon_groups;
  return w;
}

// Saved workspaces are looked up before the built-ins, so one saved as "Book" hides the built-in
// "Book" until it is deleted. A missing name means "Essentials".
ActionOutcome apply_workspace(AppState& state, const json::Value& params) {
  UiState& ui = state.ui;
  const std::string name = text_member(params, "name").value_or("Essentials");
  for (const SavedWorkspace& saved : ui.custom_workspaces) {
    if (saved.name != name) continue;
    copy_arrangement(saved, ui);
    ui.workspace = name;
    return done();
  }
  const BuiltinWorkspace* builtin = &kBuiltins[0];
  for (const BuiltinWorkspace& b : kBuiltins)
    if (b.name == name) builtin = &b;
  // Must come before the reset below, which would make this test false. Floating panels are
  // dropped only if a docking layout was set; otherwise they stay.
  if (ui.docking) ui.floating.clear();
  ui.docking.reset();
  ui.docking_hidden.clear();
  ui.control_bar = builtin->control_bar;
  // Only "Essentials Classic" gets groups; the other built-ins clear any left by an earlier
  // arrangement.
  ui.icon_groups = builtin->classic_icons ? std::optional(classic_icon_groups()) : std::nullopt;
  ui.dock_expanded = builtin->dock_expanded;
  if (builtin->dock_tab) ui.dock_tab = std::string(*builtin->dock_tab);
  ui.open_panel = builtin->open_panel ? std::optional<std::string>(*builtin->open_panel) : std::nullopt;
  ui.workspace = name;
  return done();
}

// Works in two steps: without a name, or with one of spaces only, it opens the dialog and saves
// nothing; with a name it stores the current arrangement.
ActionOutcome new_workspace(AppState& state, const json::Value& params) {
  const std::string name = std::string(trim_ascii_space(text_member(params, "name").value_or("")));
  if (name.empty()) {
    // The new dialog takes the place of the open one, so the search state held for findChange is
    // dropped with it.
    if (state.dialog && state.dialog->id == "findChange") state.engine.find_state.reset();
    state.dialog = new_dialog(state, "newWorkspace", json::Value::object({{"name", ""}}));
    return done();
  }
  std::vector<SavedWorkspace>& saved = state.ui.custom_workspaces;
  // Removing the old entry first keeps names unique. With A and B saved, saving A again leaves B,
  // A.
  saved.erase(std::remove_if(saved.begin(), saved.end(), [&](const SavedWorkspace& w) { return w.name == name; }),
              saved.end());
  saved.push_back(current_arrangement(state.ui, name));
  state.ui.workspace = name;
  return done();
}

ActionOutcome delete_workspace(AppState& state, const json::Value& params) {
  const std::string name = text_member(params, "name").value_or("");
  std::vector<SavedWorkspace>& saved = state.ui.custom_workspaces;
  const std::size_t before = saved.size();
  saved.erase(std::remove_if(saved.begin(), saved.end(), [&](const SavedWorkspace& w) { return w.name == name; }),
              saved.end());
  // An unchanged size means that no entry had the name.
  if (saved.size() == before) return failed(fmt::format("no saved workspace `{}`", name));
  // Only the name falls back; the bars and panels on screen keep their arrangement.
  if (state.ui.workspace == name) state.ui.workspace = "Essentials";
  return done();
}

}  // namespace

// Reset applies the current workspace again by its name, undoing changes made since. An id that is
// none of these four gives nullopt, which differs from a failure.
ActionOutcome run_workspace_action(AppState& state, std::string_view id, const json::Value& params) {
  if (id == "window.workspace") return apply_workspace(state, params);
  if (id == "window.newWorkspace") return new_workspace(state, params);
  if (id == "window.deleteWorkspace") return delete_workspace(state, params);
  if (id == "window.resetWorkspace")
    return hand_over(state, "window.workspace", json::Value::object({{"name", state.ui.workspace}}));
  return std::nullopt;
}

}  // namespace qw::desktop
