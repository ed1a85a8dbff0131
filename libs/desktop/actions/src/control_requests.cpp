#include "qw/desktop/actions/control_requests.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "action_support.hpp"
#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/actions/simulated_input.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/control_replies.hpp"
#include "qw/desktop/shell/page_render.hpp"
#include "qw/desktop/shell/screenshots.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/tool.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/page_image.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop {

namespace {

using Outcome = Result<json::Value, std::string>;

// The methods the control connection knows; those not handled here yet
// are refused by name.
constexpr std::array<std::string_view, 29> kControlMethods = {
    "engine.execute", "command",       "engine.commands", "document.inspect", "app.open",        "app.save",
    "app.export",     "app.quit",      "ui.tool.select",  "ui.menu.invoke",   "ui.set",          "ui.inspect",
    "ui.menu.list",   "ui.tool.list",  "ui.focus",        "ui.resize",        "ui.key",          "ui.text",
    "ui.move",        "ui.click",      "ui.drag",         "ui.pointer",       "ui.screenshot",   "ui.render",
    "ui.dialog.open", "ui.dialog.set", "ui.dialog.cancel", "ui.dialog.confirm", "ui.clipboard",
};

const json::Value& as_params(const json::Value& params) {
  static const json::Value empty = json::Value::empty_object();
  return params.is_object() ? params : empty;
}

// "command", else "id".
std::optional<std::string> command_id(const json::Value& params) {
  if (auto id = string_param(params, "command")) return id;
  return string_param(params, "id");
}

// With `warnings`, each parameter the command did not read is named there,
// as the command line and the MCP server name those of a command they run
// (qw/engine/param_keys.hpp), by this program's own table.
Outcome execute_request(AppState& state, const json::Value& params, std::vector<std::string>* warnings = nullptr) {
  if (!params.is_object()) return fail(std::string("missing `command`"));
  std::optional<std::string> id = command_id(params);
  if (!id) return fail(std::string("missing `command`"));
  const json::Value* inner = params.find("params");
  json::Value args = inner && !inner->is_null() ? *inner : json::Value::empty_object();
  if (!warnings) return run_command_from_gui(state, *id, std::move(args));
  engine::ParameterCheck check(state.engine.table(), *id, args);
  Outcome outcome = run_command_from_gui(state, *id, std::move(args));
  *warnings = check.warnings(outcome.has_value());
  return outcome;
}

json::Value optional_path(const json::Value& params) {
  std::optional<std::string> path = string_param(params, "path");
  return path ? json::Value(*path) : json::Value();
}

// Where a menu's title or entry named `name` shows now, as [x, y, width,
// height] in window points; none while it is not drawn.
std::optional<json::Value> menu_place(const std::map<std::string, uikit::WidgetRect>& drawn, const std::string& name) {
  auto found = drawn.find(name);
  if (found == drawn.end()) return std::nullopt;
  const uikit::WidgetRect& r = found->second;
  if (r.max.x - r.min.x < 1 || r.max.y - r.min.y < 1) return std::nullopt;
  return json::Value::array({json::finite_or_null(r.min.x), json::finite_or_null(r.min.y), json::finite_or_null(r.max.x - r.min.x),
                             json::finite_or_null(r.max.y - r.min.y)});
}

json::Value labelled_menu_nodes(const AppState& state, const std::map<std::string, uikit::WidgetRect>& drawn,
                                const std::vector<MenuNode>& nodes, const std::string& path) {
  json::Array out;
  for (const MenuNode& node : nodes) {
    json::Value entry = json::Value::empty_object();
    if (std::holds_alternative<MenuSeparator>(node.node)) {
      entry.set("separator", true);
    } else if (const auto* sub = std::get_if<MenuSubmenu>(&node.node)) {
      const std::string inner = path + "/" + sub->label;
      entry.set("submenu", sub->label);
      entry.set("label", std::string(translate_ui_text(state.ui.language, sub->label)));
      if (std::optional<json::Value> place = menu_place(drawn, "menu:" + inner)) entry.set("place", std::move(*place));
      entry.set("entries", labelled_menu_nodes(state, drawn, sub->children, inner));
    } else if (const auto* item = std::get_if<MenuItem>(&node.node)) {
      entry.set("id", item->id);
      entry.set("label", menu_item_text(state, item->id, item->label, item->params));
      if (!item->params.is_null()) entry.set("params", item->params);
      if (std::optional<std::string> shortcut = shortcut_text_for(state, item->id)) entry.set("shortcut", *shortcut);
      if (std::optional<json::Value> place = menu_place(drawn, "menu:" + path + "/" + item->label))
        entry.set("place", std::move(*place));
    }
    out.push_back(std::move(entry));
  }
  return json::Value(std::move(out));
}

// ui.menu.list with "labels": the menus parsed, each title and entry with
// the words the menu bar shows and, while it is drawn, where it stands.
json::Value labelled_menu_list(AppState& state, const uikit::Window* window) {
  const std::map<std::string, uikit::WidgetRect> drawn =
      window ? uikit::recent_widget_rects(window->widget_store()) : std::map<std::string, uikit::WidgetRect>{};
  json::Array out;
  for (const Menu& menu : *menus_for(state)) {
    const std::string title(menu.title);
    json::Value entry = json::Value::object({{"menu", title}, {"label", std::string(translate_ui_text(state.ui.language, title))}});
    if (std::optional<json::Value> place = menu_place(drawn, "menu:" + title)) entry.set("place", std::move(*place));
    entry.set("entries", labelled_menu_nodes(state, drawn, menu.nodes, title));
    out.push_back(std::move(entry));
  }
  return json::Value(std::move(out));
}

Outcome menu_invoke_request(AppState& state, const json::Value& params) {
  if (const json::Value* inner = params.find("params"); params.is_object() && inner && !inner->is_null())
    return execute_request(state, params);
  std::optional<std::string> id = command_id(params);
  if (!id) return fail(std::string("missing `command`"));
  // What the action's run says is not reported, as from a menu; an id that
  // names neither a command nor an interface action is refused, as
  // engine.execute refuses it, where it was answered as run.
  if (!state.engine.table().find(*id) && !find_interface_action(*id))
    return fail(fmt::format("unknown command `{}`", *id));
  run_gui_action(state, *id, json::Value());
  return json::Value::object({{"dialog", state.dialog ? json::Value(state.dialog->id) : json::Value()}});
}

// One step of "ui.set" that ran a command: its key and outcome.
struct SetStep {
  std::string_view key;
  Outcome outcome;
};

// The view switches "ui.set" compares with the interface settings before
// toggling them.
struct ViewSwitch {
  std::string_view key;
  std::string_view command;
  bool UiState::*flag;
};
constexpr ViewSwitch kViewSwitches[] = {
    {"rulers", "view.rulers", &UiState::rulers},
    {"frameEdges", "view.frameEdges", &UiState::frame_edges},
    {"guides", "view.guides", &UiState::guides},
    {"baselineGrid", "view.baselineGrid", &UiState::baseline_grid},
    {"textThreads", "view.textThreads", &UiState::text_threads},
};

// The panel recorded as open is closed by the docking code while panels
// are docked; with none docked only the record goes. The close's layout
// answer is not the step's: a closed panel answers null, a refusal its text.
std::optional<Outcome> close_open_panel_step(AppState& state) {
  const bool docked = state.ui.docking && state.ui.docking->root;
  if (!docked) {
    state.ui.open_panel.reset();
    return std::nullopt;
  }
  if (!state.ui.open_panel) return std::nullopt;
  Outcome closed = run_command_from_gui(state, "window.panel.close", json::Value::object({{"panel", *state.ui.open_panel}}));
  if (!closed) return closed;
  return Outcome(json::Value());
}

// The keys "ui.set" reads.
constexpr std::array<std::string_view, 15> kSetKeys = {
    "brightness", "panel", "status", "rulers", "frameEdges", "guides", "baselineGrid", "textThreads",
    "screenMode", "zoom", "page", "fit", "controlBar", "closePanel", "dockExpanded"};

// What "ui.set" refuses before any step runs, so that nothing changes: a
// key it does not read, a value of the wrong type, or a brightness, panel,
// fit or page the interface does not have. Read leniently, the request
// answered null and did nothing, or opened an empty window for a panel
// name that names none. JSON null counts as left out.
std::optional<std::string> refused_setting(const AppState& state, const json::Value& params) {
  const json::Object* given = params.as_object();
  if (!given) return std::nullopt;
  constexpr std::string_view kTexts[] = {"brightness", "panel", "status", "screenMode", "fit"};
  constexpr std::string_view kFlags[] = {"rulers", "frameEdges", "guides", "baselineGrid", "textThreads", "controlBar",
                                         "dockExpanded"};
  for (const json::Member& m : *given) {
    if (std::find(kSetKeys.begin(), kSetKeys.end(), m.key) == kSetKeys.end())
      return fmt::format("`{}`: not a setting of ui.set{}", m.key,
                         m.key == "language" ? " (app.language sets the interface language)" : "");
    const json::Value& v = m.value;
    if (v.is_null() || m.key == "closePanel") continue;
    if (std::find(std::begin(kTexts), std::end(kTexts), m.key) != std::end(kTexts) && !v.is_string())
      return fmt::format("`{}` must be a string", m.key);
    if (std::find(std::begin(kFlags), std::end(kFlags), m.key) != std::end(kFlags) && !v.is_bool())
      return fmt::format("`{}` must be true or false", m.key);
    if (m.key == "zoom" && !v.is_number()) return std::string("`zoom` must be a number");
    if (m.key == "page" && !v.is_u64()) return std::string("`page` must be a page number (1 for the first page)");
  }
  if (std::optional<std::string> brightness = string_param(params, "brightness"))
    if (!parse_brightness_name(*brightness))
      return fmt::format("unknown brightness `{}` (dark, mediumDark, mediumLight, light or highContrast)", *brightness);
  if (std::optional<std::string> panel = string_param(params, "panel")) {
    const PanelList panels = panel_list();
    if (std::none_of(panels.begin(), panels.end(), [&](const PanelRow& p) { return p.id == *panel; }))
      return fmt::format("unknown panel `{}`", *panel);
  }
  if (std::optional<std::string> fit = string_param(params, "fit"); fit && *fit != "page" && *fit != "spread")
    return fmt::format("unknown fit `{}` (page or spread)", *fit);
  if (const json::Value* mode = params.find("screenMode"); mode && mode->is_string())
    if (!action_support::screen_mode_named(*mode)) return action_support::unknown_screen_mode(*mode);
  if (const json::Value* page = params.find("page"); page && page->is_u64())
    if (const engine::DocumentSlot* slot = active_document_slot(state)) {
      const std::size_t pages = doc::total_pages(*slot->document);
      if (*page->get_u64() > pages) return fmt::format("no page {} (the document has {})", *page->get_u64(), pages);
    }
  return std::nullopt;
}

// "ui.set": every step present runs, in a fixed order; the reply is the
// last command's result, or a failure naming each key whose step failed.
Outcome set_interface_request(AppState& state, const json::Value& raw) {
  const json::Value& params = as_params(raw);
  if (std::optional<std::string> refused = refused_setting(state, params)) return fail(std::move(*refused));
  std::vector<SetStep> steps;
  auto run = [&](std::string_view key, std::string_view id, json::Value args) {
    steps.push_back({key, run_command_from_gui(state, id, std::move(args))});
  };
  if (std::optional<std::string> brightness = string_param(params, "brightness"))
    run("brightness", "window.brightness", json::Value::object({{"brightness", *brightness}}));
  if (std::optional<std::string> panel = string_param(params, "panel"))
    run("panel", "window.panel", json::Value::object({{"panel", *panel}}));
  if (std::optional<std::string> status = string_param(params, "status")) state.last_command_error = *status;
  for (const ViewSwitch& s : kViewSwitches)
    if (std::optional<bool> on = params[s.key].get_bool(); on && *on != state.ui.*s.flag)
      run(s.key, s.command, json::Value::empty_object());
  if (std::optional<std::string> mode = string_param(params, "screenMode"))
    run("screenMode", "view.screenMode", json::Value::object({{"mode", *mode}}));
  if (const json::Value* zoom = params.find("zoom"); zoom && zoom->is_number())
    run("zoom", "view.zoom", json::Value::object({{"zoom", *zoom}}));
  if (const json::Value* page = params.find("page"); page && page->is_integer())
    if (std::optional<std::uint64_t> number = page->get_u64()) center_view_on_page(state, *number == 0 ? 0 : *number - 1);
  if (std::optional<std::string> fit = string_param(params, "fit"))
    run("fit", *fit == "page" ? "view.fitPage" : "view.fitSpread", json::Value::empty_object());
  if (std::optional<bool> shown = params["controlBar"].get_bool()) state.ui.control_bar = *shown;
  if (params.find("closePanel"))
    if (std::optional<Outcome> closed = close_open_panel_step(state)) steps.push_back({"closePanel", std::move(*closed)});
  if (std::optional<bool> expanded = params["dockExpanded"].get_bool()) state.ui.dock_expanded = *expanded;

  std::string failures;
  for (const SetStep& step : steps)
    if (!step.outcome) failures += fmt::format("{}`{}`: {}", failures.empty() ? "" : "; ", step.key, step.outcome.error());
  if (!failures.empty()) return fail(std::move(failures));
  return steps.empty() ? json::Value() : *steps.back().outcome;
}

// ---- dialogs ----

json::Value serialized_or_null(const DialogState& dialog) {
  Result<json::Value, std::string> s = serialize_dialog_state(dialog);
  return s ? std::move(*s) : json::Value();
}

// "ui.dialog.open": the kind's defaults under the given fields, replacing
// the open dialog without committing it. A dialog of no kind, or a field
// the dialog would refuse to have set once open (one it does not have, or
// a value of another type), is refused by name with nothing opened.
Outcome dialog_open_request(AppState& state, const json::Value& params) {
  std::optional<std::string> id = string_param(params, "id");
  if (!id) return fail(std::string("missing `id`"));
  const DialogKind* kind = find_dialog_kind(state, *id);
  if (!kind) return fail(fmt::format("unknown dialog `{}`", *id));
  const json::Value* fields = params.find("fields");
  // A dialog asked to open on nothing it edits opens nothing, as a command
  // missing a parameter runs nothing.
  if (std::optional<std::string> refused = dialog_opening_refusal(state, *id, fields ? *fields : json::Value()))
    return fail(std::move(*refused));
  // Each field is asked of the dialog as the others open it, as a request
  // setting it after opening with them would ask.
  if (const json::Object* given = fields ? fields->as_object() : nullptr)
    for (const json::Member& m : *given) {
      json::Value others = *fields;
      others.as_object()->erase(m.key);
      if (std::optional<std::string> refused =
              requested_field_refusal(state, built_dialog(state, *id, std::move(others)), m.key, m.value))
        return fail(std::move(*refused));
    }
  if (*id == "findChange") state.engine.find_state.reset();
  open_dialog(state, *id, fields ? *fields : json::Value());
  return serialized_or_null(*state.dialog);
}

// "ui.dialog.set": a field the open dialog does not have, or a value of
// another type than it takes, is refused by name with nothing stored, in
// the words an open with the same field is refused in.
Outcome dialog_set_request(AppState& state, const json::Value& params) {
  if (!state.dialog) return fail(std::string("no dialog open"));
  std::optional<std::string> field = string_param(params, "field");
  if (!field) return fail(std::string("missing `field`"));
  const json::Value* value = params.find("value");
  const json::Value given = value ? *value : json::Value();
  if (std::optional<std::string> refused = requested_field_refusal(state, *state.dialog, *field, given))
    return fail(std::move(*refused));
  if (auto set = set_open_dialog_field(state, *field, given); !set) return fail(set.error());
  return serialized_or_null(*state.dialog);
}

// "ui.clipboard": {"text": a text} hands the interface clipboard text,
// which the pastes take (Ctrl+V in a field or on the canvas, "edit.paste"
// and "edit.pasteWithoutFormatting") in place of the system clipboard's
// until another text replaces it, {"text": null} lets it go or the user
// copies something; the system clipboard is left alone.
Outcome clipboard_request(AppState& state, const json::Value& params) {
  const json::Value* text = params.is_object() ? params.find("text") : nullptr;
  if (!text) return fail(std::string("missing `text`"));
  if (text->is_null()) state.control_paste_text->reset();
  else if (std::optional<std::string_view> given = text->get_string()) *state.control_paste_text = std::string(*given);
  else return fail(std::string("`text` must be a text or null"));
  return json::Value();
}

// "ui.resize": an inner size in points, 1440 × 900 by default.
Outcome resize_request(uikit::Window* window, const json::Value& raw) {
  const json::Value& params = as_params(raw);
  auto size = [&](std::string_view key, double fallback) {
    const json::Value* given = params.find(key);
    return given && given->is_number() ? static_cast<float>(*given->get_f64()) : static_cast<float>(fallback);
  };
  if (window) window->set_inner_size(size("width", 1440), size("height", 900));
  return json::Value();
}

}  // namespace

std::span<const std::string_view> control_methods() { return kControlMethods; }

Outcome run_control_method(AppState& state, uikit::Window* window, std::string_view method,
                           const json::Value& params) {
  if (method == "engine.execute" || method == "command") return execute_request(state, params);
  if (method == "engine.commands") return describe_control_commands(state.engine);
  if (method == "document.inspect") return run_command_from_gui(state, "document.inspect", json::Value::empty_object());
  if (method == "app.open") {
    // As the Open dialog does: a file open already is shown, not opened twice.
    const json::Value path = optional_path(params);
    if (const std::optional<std::string_view> given = path.get_string())
      if (std::optional<Outcome> shown = show_document_of_file(state, *given)) return std::move(*shown);
    return run_command_from_gui(state, "file.open", json::Value::object({{"path", path}}));
  }
  if (method == "app.save")
    return run_command_from_gui(state, "file.save", json::Value::object({{"path", optional_path(params)}}));
  if (method == "app.export") {
    // A name of another format is refused before the page is drawn, as the
    // other refused requests are: the status line keeps what it said.
    if (std::optional<std::string> path = string_param(params, "path"))
      if (auto format = render::page_image_format(*path); !format) return fail(format.error());
    return run_command_from_gui(state, "app.exportPng", params);
  }
  if (method == "app.quit") return quit_request(state, window, params);
  if (method == "ui.tool.select")
    return run_command_from_gui(state, "tool.select",
                                json::Value::object({{"tool", string_param(params, "tool").value_or("")}}));
  if (method == "ui.menu.invoke") return menu_invoke_request(state, params);
  if (method == "ui.menu.list")
    return params.is_object() && params["labels"] == json::Value(true) ? labelled_menu_list(state, window)
                                                                       : menu_table_json();
  if (method == "ui.focus") {
    if (window) window->focus();
    return json::Value();
  }
  if (method == "ui.render") return render_page_request(state, params);
  if (method == "ui.inspect") return inspect_interface(state, window);
  if (method == "ui.set") return set_interface_request(state, params);
  if (method == "ui.tool.list") return engine::tool_groups_json();
  if (method == "ui.resize") return resize_request(window, params);
  if (method == "ui.key") return key_request(state, window, params);
  if (method == "ui.text") return text_request(state, window, params);
  if (method == "ui.move") return move_request(state, window, params);
  if (method == "ui.click") return click_request(state, window, params, false);
  if (method == "ui.drag") return click_request(state, window, params, true);
  if (method == "ui.pointer") return pointer_request_result(state, window, params);
  if (method == "ui.dialog.open") return dialog_open_request(state, as_params(params));
  if (method == "ui.dialog.set") {
    Outcome set = dialog_set_request(state, as_params(params));
    if (set && window) dialog_fields_set_from_outside(*window);
    return set;
  }
  if (method == "ui.dialog.cancel") {
    if (!state.dialog) return fail(std::string("no dialog open"));
    cancel_dialog(state);
    return json::Value();
  }
  if (method == "ui.dialog.confirm") return commit_dialog(state);
  if (method == "ui.clipboard") return clipboard_request(state, params);
  if (std::find(kControlMethods.begin(), kControlMethods.end(), method) != kControlMethods.end())
    return fail(fmt::format("`{}` is not handled by this version of the desktop program", method));
  return fail(fmt::format("unknown method `{}`", method));
}

std::optional<std::string> string_param(const json::Value& params, std::string_view key) {
  if (!params.is_object()) return std::nullopt;
  if (std::optional<std::string_view> text = params[key].get_string()) return std::string(*text);
  return std::nullopt;
}

double number_param(const json::Value& params, std::string_view key) {
  if (!params.is_object()) return 0;
  return params[key].get_f64().value_or(0);
}

bool true_param(const json::Value& params, std::string_view key) {
  return params.is_object() && params[key].get_bool() == std::optional<bool>(true);
}

json::Value describe_control_commands(const engine::Engine& engine) {
  json::Array out;
  for (const engine::CommandListing& d : engine::describe_all_commands(engine, engine.table().rows()))
    out.push_back(engine::command_description_to_json(d));
  // The interface's own actions after them; one that is also a command
  // reports that command's availability.
  for (const InterfaceAction& a : interface_actions()) {
    bool enabled = true;
    if (const engine::CommandDescriptor* command = engine.table().find(a.id); command && command->check)
      enabled = !command->check(engine);
    out.push_back(json::Value::object({{"enabled", enabled},
                                       {"id", a.id},
                                       {"label", a.label},
                                       {"params", a.params},
                                       {"shortcut", a.shortcut ? json::Value(*a.shortcut) : json::Value()},
                                       {"ui", true}}));
  }
  return json::Value(std::move(out));
}

namespace {

json::Value view_json(const CanvasView& view) {
  return json::Value::object({{"fitted", view.fitted},
                              {"origin", json::Value::array({json::finite_or_null(view.origin.x), json::finite_or_null(view.origin.y)})},
                              {"rotation", view.rotation & 3},
                              {"zoom", json::finite_or_null(view.zoom)}});
}

json::Value rect_json(const std::optional<ScreenRect>& r) {
  if (!r) return json::Value();
  return json::Value::array(
      {json::finite_or_null(r->x0), json::finite_or_null(r->y0), json::finite_or_null(r->width()), json::finite_or_null(r->height())});
}

// The second document window while it is open: its title and size, its
// canvas rectangle and view (in its own points), and whether its view
// holds the focus.
json::Value second_window_json(const AppState& state) {
  const uikit::Window* second = state.second_window;
  if (!second) return json::Value();
  const CanvasView* view = active_view_in(state, 1);
  return json::Value::object({{"canvasRect", rect_json(state.second_canvas_rect)},
                              {"focused", state.transients.secondary_view_active},
                              {"title", second->title()},
                              {"view", view ? view_json(*view) : json::Value()},
                              {"window", json::Value::array({second->width_points(), second->height_points()})}});
}

}  // namespace

json::Value inspect_interface(const AppState& state, const uikit::Window* window) {
  json::Value out = json::Value::empty_object();
  const engine::Engine& e = state.engine;
  out.set("tool", e.tool ? json::Value(std::string(e.tool->id())) : json::Value());
  out.set("ui", ui_state_to_json(state.ui));
  // The status line: what the last action of a panel or command said.
  out.set("status", state.last_command_error);
  const CanvasView* view = active_view(state);
  out.set("view", view ? view_json(*view) : json::Value());
  if (state.canvas_rect) {
    const ScreenRect& r = *state.canvas_rect;
    out.set("canvasRect", json::Value::array({json::finite_or_null(r.x0), json::finite_or_null(r.y0), json::finite_or_null(r.width()),
                                              json::finite_or_null(r.height())}));
  } else {
    out.set("canvasRect", json::Value());
  }
  int width = window ? window->width_points() : 0, height = window ? window->height_points() : 0;
  out.set("window", json::Value::array({width, height}));
  out.set("secondWindow", second_window_json(state));
  // The named widgets drawn lately, as [x, y, width, height] in window
  // points: where real input is aimed.
  // What those of them that show a value show, and the accessible names
  // of those that report one, by name.
  // Those drawn where nothing of them shows (a row scrolled out of its
  // list, a drop-down's entry below its foot) are named in notShown too:
  // input aimed at them reaches something else.
  json::Value widgets = json::Value::empty_object(), values = json::Value::empty_object(),
              labels = json::Value::empty_object();
  json::Array not_shown;
  if (window)
    for (const auto& [name, r] : recent_widget_rects(window->widget_store())) {
      widgets.set(name, json::Value::array({json::finite_or_null(r.min.x), json::finite_or_null(r.min.y),
                                            json::finite_or_null(r.max.x - r.min.x), json::finite_or_null(r.max.y - r.min.y)}));
      const bool drawn = r.drawn_max.x - r.drawn_min.x >= 1 && r.drawn_max.y - r.drawn_min.y >= 1;
      if (drawn && (r.max.x - r.min.x < 1 || r.max.y - r.min.y < 1)) not_shown.push_back(json::Value(name));
      if (r.value) values.set(name, *r.value);
      if (r.label) labels.set(name, *r.label);
    }
  // What each of them is to assistive technology, its name and its states,
  // from the same accessible tree the accessibility bus is given: a widget
  // named by the texts drawn in it or by the label beside it is listed with
  // that name, as a screen reader hears it.
  json::Value roles = json::Value::empty_object(), states = json::Value::empty_object();
  if (window) {
    const uikit::AccessTree tree = uikit::build_access_tree(
        window->widget_store(), window->title(),
        ImVec2(static_cast<float>(window->width_points()), static_cast<float>(window->height_points())));
    for (const uikit::AccessNode& n : tree.nodes) {
      if (!widgets.find(n.id)) continue;
      roles.set(n.id, std::string(uikit::access_role_name(n.role)));
      if (!n.name.empty()) labels.set(n.id, n.name);
      json::Array names;
      for (std::string_view s : uikit::access_state_names(n.states)) names.push_back(json::Value(std::string(s)));
      states.set(n.id, json::Value(std::move(names)));
    }
  }
  out.set("widgets", std::move(widgets));
  out.set("notShown", json::Value(std::move(not_shown)));
  out.set("widgetValues", std::move(values));
  out.set("widgetLabels", std::move(labels));
  out.set("widgetRoles", std::move(roles));
  out.set("widgetStates", std::move(states));
  json::Array documents;
  for (const engine::DocumentSlot& slot : e.slots)
    documents.push_back(
        json::Value::object({{"dirty", slot.modified()}, {"title", engine::get_document_display_name(slot)}}));
  out.set("documents", json::Value(std::move(documents)));
  std::optional<std::uint64_t> page = page_at_view_center(state);
  out.set("currentPage", page ? json::Value(*page) : json::Value());
  out.set("dialog", state.dialog ? json::Value::object({{"fields", state.dialog->fields}, {"id", state.dialog->id}})
                                 : json::Value());
  out.set("activeDocument", action_support::document_active(state) ? json::Value(*e.active) : json::Value());
  // Frames built and blinks of the caret drawn without a frame, so far.
  out.set("perf", json::Value::object({{"blinks", window ? window->blink_count() : 0},
                                       {"fps", json::finite_or_null(state.fps)},
                                       {"frameMs", json::finite_or_null(state.frame_ms)},
                                       {"frames", window ? window->frame_count() : 0},
                                       {"patches", state.canvas_patches},
                                       {"renderMs", json::finite_or_null(state.render_ms)}}));
  return out;
}

Outcome render_page_request(AppState& state, const json::Value& raw) {
  const json::Value& params = as_params(raw);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return fail(std::string("no document"));
  std::shared_ptr<const doc::Document> document = slot->document;
  std::size_t count = doc::total_pages(*document);
  auto index = engine::read_page_index(params, page_at_view_center(state).value_or(0), count);
  if (!index) return fail(index.error());
  double scale = 1.0;
  if (const json::Value* given = params.find("scale"); given && given->is_number()) scale = *given->get_f64();
  if (!std::isfinite(scale) || scale <= 0) return fail(std::string("`scale` must be a positive number"));
  bool bleed = true_param(params, "bleed");
  std::optional<images::Pixmap> picture =
      render_document_page(state, *document, static_cast<std::size_t>(*index), bleed, scale);
  if (!picture) return fail(std::string("no such page"));
  std::optional<std::vector<std::uint8_t>> png = images::encode_pixmap_png(*picture);
  if (!png) return fail(std::string("no such page"));
  if (std::optional<std::string> path = string_param(params, "path")) {
    if (!state.hooks.write_file_bytes) return fail(std::string("no writer"));
    if (auto written = state.hooks.write_file_bytes(*path, *png); !written) return fail(written.error());
    return path_written_result(*path, picture->width, picture->height);
  }
  return json::Value::object(
      {{"height", picture->height}, {"pngBase64", engine::encode_base64(*png)}, {"width", picture->width}});
}

Outcome quit_request(AppState& state, uikit::Window* window, const json::Value& params) {
  if (!true_param(params, "discard") && any_unsaved_document(state.engine)) {
    if (!state.engine.recovery_dir)
      return fail(std::string(
          "recovery is off, so the unsaved documents cannot be preserved; send {\"discard\": true} to quit without them"));
    Outcome saved = run_command_from_gui(state, "file.recovery.save", json::Value::empty_object());
    if (!saved) return fail("couldn't preserve the unsaved documents, the window stays open: " + saved.error());
  }
  state.allow_close = true;
  if (window) window->request_close();
  return json::Value();
}

ControlOutcome handle_control_request(AppState& state, uikit::Window& window, ControlRequest& request) {
  if (request.method == "ui.screenshot") {
    if (!(request.params.is_object() && request.params["focus"].get_bool() == std::optional<bool>(false)))
      window.focus();
    window.request_repaint();
    const bool inline_png = request.params.is_object() && request.params["inline"].get_bool() == std::optional<bool>(true);
    return PendingScreenshotOutcome{string_param(request.params, "path"), inline_png};
  }
  json::Value reply = control_method_reply(state, &window, request.method, request.params);
  // Keys, clicks and drags are taken by the frames to come: their answer
  // waits for those frames, to name what the input opened. The reply
  // channel goes with it, and the reply returned here is sent nowhere.
  const bool input = request.method == "ui.key" || request.method == "ui.click" || request.method == "ui.drag";
  if (input && reply["ok"] == json::Value(true)) answer_after_queued_input(state, std::move(request.reply));
  return reply;
}

json::Value control_method_reply(AppState& state, uikit::Window* window, std::string_view method,
                                 const json::Value& params) {
  // The caller (the MCP server) passes the warnings on with the answer.
  if ((method == "engine.execute" || method == "command") &&
      params["checkParameters"].get_bool() == std::optional<bool>(true)) {
    std::vector<std::string> warnings;
    json::Value reply = control_result_reply(execute_request(state, params, &warnings));
    if (!warnings.empty()) reply.set("warnings", json::Value(json::Array(warnings.begin(), warnings.end())));
    return reply;
  }
  return control_result_reply(run_control_method(state, window, method, params));
}

void install_control_handling(AppState& state) {
  state.services.control_request = handle_control_request;
  install_control_actions(state);
}

}  // namespace qw::desktop
