#pragma once
// The panel requests: every change of the dock, whoever asks for it (the
// menus, the panels, the dock itself, a control client), arrives as one of
// these interface action ids with a JSON parameter object, and is offered
// to handle_panel_action before any other handler.
//
//   "window.panel"           activate (only once a layout exists)
//   "window.panel.activate"  activate
//   "window.panel.close"     close
//   "window.panel.dock", "window.dockPanel"   dock (beside "anchor"/"onto",
//                            or back where it stood, or beside the first
//                            other panel)
//   "window.panel.move"      move beside "anchor"/"onto"
//   "window.panel.float", "window.floatPanel" float at x, y, width, height
//   "window.panel.layout"    one action in its JSON form: {"action": …}
//   "app.tablePanel"         close the table panel, or open it
//
// A failed request changes nothing and answers with its error text.
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop::docking {

// None when the id is not a panel request.
InterfaceCommandAnswer handle_panel_action(AppState& state, std::string_view id, const json::Value& params);

// activate, close, dock, move or float.
Result<json::Value, std::string> apply_named_panel_action(AppState& state, std::string_view name,
                                                          const json::Value& params);

// A finite number of magnitude at most 1,000,000, the default when absent.
Result<float, std::string> read_coordinate(const json::Value& params, std::string_view key, float fallback);
// "before" or "zone" (tab, center, left, right, top, bottom); a tab placed
// last without either.
Result<Placement, std::string> parse_dock_target(const json::Value& params);

// Makes the state's interface commands offer every id to
// handle_panel_action first.
void install_panel_requests(AppState& state);

}  // namespace qw::desktop::docking
