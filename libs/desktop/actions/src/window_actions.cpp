// The actions that arrange the interface and set its own preferences:
// panels without a docking layout, hiding the panels, the bars, the split
// view and the second window, interface scale and colour theme, the open
// documents in turn, the user's shortcuts and hidden menu items, the
// interface language, the flattener preset, the command palette and
// quitting.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "action_support.hpp"
#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/colour_actions.hpp"

namespace qw::desktop {

namespace {

using namespace action_support;

// Without icon groups in the state, no panel counts as grouped.
bool in_icon_group(const UiState& ui, std::string_view panel) {
  if (!ui.icon_groups) return false;
  for (const std::vector<std::string>& group : *ui.icon_groups)
    if (std::find(group.begin(), group.end(), panel) != group.end()) return true;
  return false;
}

// A panel is shown in one of three ways: as a tab of the dock, as a floating panel that is there
// already, or as the single open panel. Only the last one toggles, so asking for a dock tab twice
// keeps it shown.
ActionOutcome show_panel(AppState& state, const json::Value& params) {
  UiState& ui = state.ui;
  const std::string panel = text_member(params, "panel").value_or("properties");
  const PanelList panels = panel_list();
  // A name of no panel would open an empty window titled "Panel".
  if (std::none_of(panels.begin(), panels.end(), [&](const PanelRow& p) { return p.id == panel; }))
    return failed(fmt::format("unknown panel `{}`", panel));
  // The first three rows of panel_list() are the panels with a dock tab. This relies on the list's
  // order and on its having at least three rows: moving a row across that boundary changes how its
  // panel opens.
  const bool primary = std::any_of(panels.begin(), panels.begin() + 3, [&](const PanelRow& p) { return p.id == panel; });
  // A primary panel that has been put in an icon group is not treated as a dock tab; it opens like
  // the others, further down. Choosing a tab also closes the open panel.
  if (!in_icon_group(ui, panel) && primary) {
    ui.dock_tab = panel;
    ui.dock_expanded = true;
    ui.open_panel.reset();
    return done();
  }
  // A floating panel is left as it is. Without this check it would become the open panel as well.
  if (std::any_of(ui.floating.begin(), ui.floating.end(), [&](const FloatingPanel& f) { return f.first == panel; }))
    return done();
  // Asking for the open panel again closes it, while another name replaces it, since open_panel
  // holds one panel at most.
  if (ui.open_panel == panel)
    ui.open_panel.reset();
  else
    ui.open_panel = panel;
  return done();
}

// hidden_panels is 0 for nothing hidden, 1 for window.hidePanels and 2 for
// window.hidePanelsExceptTools. Repeating a request undoes it, and the other request replaces it:
// from 1, asking for 2 gives 2, and asking for 2 again gives 0.
ActionOutcome hide_panels(AppState& state, std::uint8_t asked) {
  state.ui.hidden_panels = state.ui.hidden_panels == asked ? 0 : asked;
  return done(static_cast<std::uint64_t>(state.ui.hidden_panels));
}

// Pins the bar to a place or unpins it. A malformed `at` is refused before the state is touched,
// even when `on` is false; a null one counts as absent.
ActionOutcome pin_task_bar(AppState& state, const json::Value& params) {
  std::optional<UiPoint> at;
  if (const json::Value* given = member(params, "at"); given && !given->is_null()) {
    const json::Array* pair = given->as_array();
    // The size is tested before either element is read, as a shorter array has none at these
    // indices. Exactly two finite numbers are accepted.
    std::optional<double> x = pair && pair->size() == 2 ? (*pair)[0].get_f64() : std::nullopt;
    std::optional<double> y = pair && pair->size() == 2 ? (*pair)[1].get_f64() : std::nullopt;
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
      return failed("window.taskBarPin: `at` is [x, y] in points");
    // The clamp is done on the doubles, before the cast: a value such as 1e300 doesn't fit a
    // float, and converting it would be undefined.
    at = UiPoint{static_cast<float>(std::clamp(*x, -1e6, 1e6)), static_cast<float>(std::clamp(*y, -1e6, 1e6))};
  }
  // An explicit `on` decides. Without it, giving a place means pinning, and giving nothing flips
  // the present state.
  const bool on = bool_member(params, "on").value_or(at ? true : !state.ui.task_bar_pin);
  if (!on) {
    state.ui.task_bar_pin.reset();
    return done();
  }
  // The place is the one given, else the present pin, else where the bar was last. So `on` true
  // with no `at` leaves a pinned bar where it is, and the request fails only when all three are
  // missing.
  std::optional<UiPoint> place =
      at ? at : state.ui.task_bar_pin ? state.ui.task_bar_pin : state.transients.task_bar_last_offset;
  if (!place) return failed("window.taskBarPin: the Contextual Task Bar isn't showing; give `at`");
  state.ui.task_bar_pin = place;
  return done(json::Value::array({static_cast<double>((*place)[0]), static_cast<double>((*place)[1])}));
}

// The main view's canvas state becomes the live one again (the second
// view's is parked, as it was, for its next showing).
void leave_second_pane(AppState& state) {
  switch_canvas_window(state, 0);
  state.window_to_return = 0;
  state.transients.secondary_view_active = false;
}

// The split view and the second window exclude each other: switching this one on marks the second
// window as not shown, and new_window clears the split. Switching it off makes the main view's
// canvas state live again.
ActionOutcome split_window(AppState& state, const json::Value& params) {
  const bool on = switch_value(params, state.transients.split_view);
  state.transients.split_view = on;
  if (on)
    state.second_window_shown = false;
  else
    leave_second_pane(state);
  return done(on);
}

ActionOutcome new_window(AppState& state, const json::Value& params) {
  // Without `on` the window is opened, not toggled, so repeating the bare request keeps it shown.
  const bool on = bool_member(params, "on").value_or(true);
  state.second_window_shown = on;
  state.transients.split_view = false;
  if (!on) leave_second_pane(state);
  return done(on);
}

ActionOutcome set_brightness(AppState& state, const json::Value& params) {
  // A missing or unreadable name is the dark theme, the one the interface
  // starts in. (ui.set refuses an unknown name before it gets here.)
  Brightness brightness = Brightness::Dark;
  if (std::optional<std::string> name = text_member(params, "brightness"))
    brightness = parse_brightness_name(*name).value_or(Brightness::Dark);
  state.ui.brightness = brightness;
  // The frame update puts the new palette in place.
  state.theme_dirty = true;
  return done();
}

// Goes to the next or previous open document, wrapping at the ends, and answers with the index of
// the active one, or null. With fewer than two documents nothing is switched.
ActionOutcome step_document(AppState& state, bool forward) {
  engine::Engine& e = state.engine;
  const std::size_t n = e.slots.size();
  if (n >= 2) {
    std::size_t next;
    // Of three documents, forward from 2 gives 3 % 3 = 0 and back from 0 gives (0 + 3 - 1) % 3 =
    // 2; adding n first keeps the unsigned index from going below zero. With no active document
    // the step is counted as if from index 0.
    if (document_active(state))
      next = forward ? (*e.active + 1) % n : (*e.active + n - 1) % n;
    else
      next = forward ? 1 % n : n - 1;
    if (e.active != next) {
      // The search state is dropped before the switch, so that it isn't carried over into another
      // document.
      e.find_state.reset();
      engine::activate_document_slot(e, next);
    }
  }
  return done(document_active(state) ? json::Value(static_cast<std::uint64_t>(*e.active)) : json::Value());
}

// Sets or removes the user's shortcut for a command. The id may be an engine command or an
// interface action, and it is checked first, so no entry is stored for an unknown one.
ActionOutcome set_shortcut(AppState& state, const json::Value& params) {
  std::optional<std::string> id = text_member(params, "id");
  if (!id) return failed("missing id");
  if (!state.engine.table().find(*id) && !find_interface_action(*id))
    return failed(fmt::format("unknown command `{}`", *id));
  const json::Value* shortcut = member(params, "shortcut");
  if (!shortcut || shortcut->is_null()) {
    // Null or a missing shortcut removes the user's entry altogether. An empty string is
    // different: it skips the parser and is stored, so the entry stays in the map.
    state.ui.shortcuts.erase(*id);
  } else if (const std::string* text = shortcut->as_string()) {
    if (!text->empty() && !parse_shortcut_text(*text)) return failed(fmt::format("can't read shortcut `{}`", *text));
    state.ui.shortcuts[*id] = *text;
  } else {
    return failed("shortcut: a string or null");
  }
  // Looked up after the change, so the reply gives the shortcut now in effect. Conflicts are only
  // reported: the shortcut stays set even when other commands share it.
  std::optional<std::string> now = shortcut_text_for(state, *id);
  json::Array conflicts;
  for (std::string& other : find_shortcut_conflicts(list_effective_shortcuts(state), *id, now))
    conflicts.push_back(json::Value(std::move(other)));
  return done(json::Value::object(
      {{"conflicts", json::Value(std::move(conflicts))}, {"shortcut", now ? json::Value(*now) : json::Value()}}));
}

ActionOutcome hide_menu_item(AppState& state, const json::Value& params) {
  std::optional<std::string> item = text_member(params, "item");
  if (!item) return failed("missing item");
  std::vector<std::string>& hidden = state.ui.hidden_menu_items;
  // Removing the item before adding it keeps the list free of duplicates: hiding it twice leaves
  // one entry, and `hidden` false leaves none.
  hidden.erase(std::remove(hidden.begin(), hidden.end(), *item), hidden.end());
  if (bool_member(params, "hidden").value_or(true)) hidden.push_back(*item);
  state.ui.show_full_menus = false;
  return done();
}

ActionOutcome set_language(AppState& state, const json::Value& params) {
  // A key it does not take is refused by name: {"language": "ar"} read as
  // no language given set English and answered ok.
  if (const json::Object* given = params.as_object())
    for (const json::Member& member : *given)
      if (member.key != "lang")
        return failed(fmt::format("app.language: unknown parameter `{}`; the language is given as `lang`", member.key));
  const std::string lang = text_member(params, "lang").value_or("");
  const auto& languages = interface_languages();
  // The code has to be one the interface offers; otherwise the language already set is kept.
  if (std::none_of(languages.begin(), languages.end(), [&](const InterfaceLanguage& l) { return l.code == lang; }))
    return failed(fmt::format("unknown language `{}`", lang));
  state.ui.language = lang;
  return done(lang);
}

ActionOutcome set_flattener(AppState& state, const json::Value& params) {
  const std::string preset = text_member(params, "preset").value_or("");
  // The preset is checked before it is stored, so a refused name leaves the earlier one in place.
  if (preset != "" && preset != "low" && preset != "medium" && preset != "high")
    return failed(fmt::format("unknown preset `{}`", preset));
  state.ui.flattener = preset;
  return done(preset);
}

// Flips the flag whatever the request's parameters say and answers with the bare new value.
// switch_on takes the parameters into account and answers with an object holding `on`.
ActionOutcome toggle(bool& flag) {
  flag = !flag;
  return done(flag);
}

ActionOutcome switch_on(bool& flag, const json::Value& params) {
  flag = switch_value(params, flag);
  return done(json::Value::object({{"on", flag}}));
}

}  // namespace

// The ids here begin with "window.", "app." or "edit.", so there is no single prefix to test first
// as in run_view_action. An empty outcome again means that the id isn't handled here.
ActionOutcome run_window_action(AppState& state, std::string_view id, const json::Value& params) {
  UiState& ui = state.ui;
  if (id == "window.panel") return show_panel(state, params);
  // Toggles the table panel directly, without show_panel's look at the panel list, the dock and
  // the floating panels.
  if (id == "app.tablePanel") {
    if (ui.open_panel == "table")
      ui.open_panel.reset();
    else
      ui.open_panel = "table";
    return done();
  }
  if (id == "window.hidePanels") return hide_panels(state, 1);
  if (id == "window.hidePanelsExceptTools") return hide_panels(state, 2);
  if (id == "window.controlBar") return toggle(ui.control_bar);
  if (id == "window.taskBar") return toggle(ui.task_bar);
  if (id == "window.toolsDoubleColumn") return toggle(ui.tools_double_column);
  if (id == "edit.dynamicSpelling") return toggle(ui.dynamic_spelling);
  if (id == "app.formattingAffectsText") return set_formatting_affects_text(state, params);
  if (id == "window.richBlack") {
    // The outcome is held while the canvas is redrawn, because the flag has to change before the
    // redraw.
    ActionOutcome outcome = switch_on(ui.rich_black, params);
    redraw_canvas(state);
    return outcome;
  }
  if (id == "window.taskBarPin") return pin_task_bar(state, params);
  if (id == "window.taskBarReset") {
    ui.task_bar_pin.reset();
    return done();
  }
  if (id == "window.split") return split_window(state, params);
  if (id == "window.newWindow") return new_window(state, params);
  if (id == "window.uiScale") {
    double scale = 1.0;
    // A scale that isn't a finite number gives 1.0; the test also keeps NaN away from std::clamp,
    // which would pass it through. The reply carries the scale as stored, so a request for 5 is
    // answered with 3.
    if (const json::Value* s = member(params, "scale"))
      if (std::optional<double> n = s->get_f64(); n && std::isfinite(*n)) scale = *n;
    ui.ui_scale = static_cast<float>(std::clamp(scale, 0.5, 3.0));
    return done(json::Value::object({{"scale", ui.ui_scale}}));
  }
  if (id == "window.brightness") return set_brightness(state, params);
  if (id == "window.nextDocument") return step_document(state, true);
  if (id == "window.previousDocument") return step_document(state, false);
  if (id == "window.setShortcut") return set_shortcut(state, params);
  if (id == "window.resetShortcuts") {
    // Drops all the user's entries at once, as set_shortcut with null does for a single command.
    ui.shortcuts.clear();
    return done();
  }
  if (id == "window.hideMenuItem") return hide_menu_item(state, params);
  if (id == "app.language") return set_language(state, params);
  if (id == "app.flattener") return set_flattener(state, params);
  if (id == "app.palette") {
    state.transients.quick_apply_query = std::string();
    return done();
  }
  // Nothing is closed here: the request is only noted in the state, and the action answers at
  // once.
  if (id == "app.quit") {
    // The window's close asks about each document with unsaved changes.
    state.close_window_requested = true;
    return done();
  }
  return std::nullopt;
}

}  // namespace qw::desktop
