#pragma once
// Control requests on the interface side: one request, queued by the
// control server, run on the interface thread by its method name. Commands
// go through the interface's command path, as the menus' do; a window
// screenshot is answered on a later frame.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

ControlOutcome handle_control_request(AppState& state, uikit::Window& window, ControlRequest& request);

// The methods the control connection knows, in the order they are listed.
std::span<const std::string_view> control_methods();

// A method other than "ui.screenshot", answered now. Without a window
// (tests) the window commands are left out.
Result<json::Value, std::string> run_control_method(AppState& state, uikit::Window* window, std::string_view method,
                                                    const json::Value& params);

// The whole reply ({"ok", "result" | "error"}) to a request of `method`
// other than "ui.screenshot". "engine.execute" (or "command") given
// "checkParameters": true also sends "warnings": one for each parameter the
// command did not read, found as the command line finds them, by this
// program's own table.
json::Value control_method_reply(AppState& state, uikit::Window* window, std::string_view method,
                                 const json::Value& params);

// Makes `handle_control_request` the state's control handling.
void install_control_handling(AppState& state);

// Parameter readers: a member of the wrong type counts as absent, and
// parameters that are not an object as an empty object.
std::optional<std::string> string_param(const json::Value& params, std::string_view key);
double number_param(const json::Value& params, std::string_view key);
bool true_param(const json::Value& params, std::string_view key);

// Every engine command with its availability now, as "engine.commands"
// lists them.
json::Value describe_control_commands(const engine::Engine& engine);

// "ui.inspect": the active tool, the interface settings, the active view,
// the canvas rectangle and the window's size in points (the coordinates
// real input is aimed at), the open documents, the page at the view
// centre, the open dialog and the frame timings.
json::Value inspect_interface(const AppState& state, const uikit::Window* window);

// "ui.render": a page of the active document as PNG.
Result<json::Value, std::string> render_page_request(AppState& state, const json::Value& params);

// "app.quit": unsaved documents are preserved in the recovery folder first;
// without recovery, or when that fails, the quit is refused and the window
// stays open unless the request says {"discard": true}.
Result<json::Value, std::string> quit_request(AppState& state, uikit::Window* window, const json::Value& params);

}  // namespace qw::desktop
