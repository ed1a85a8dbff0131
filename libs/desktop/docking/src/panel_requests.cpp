/*
 * Turns window requests into changes of the dock layout in AppState and answers with JSON or an
 * error text. handle_panel_action picks the route: layout_action for a full docking action,
 * apply_named_panel_action for simple verbs such as close or float. Both edit a working copy of
 * the layout and reach commit_layout only after every step has succeeded, so a refused request
 * leaves the state as it was. The places of hidden or floated panels are remembered in
 * ui.docking_hidden, from which a later request can put them back.
 */
#include "qw/desktop/docking/panel_requests.hpp"

#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "qw/desktop/docking/actions.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/docking/locations.hpp"
#include "qw/desktop/docking/panels.hpp"

namespace qw::desktop::docking {
namespace {

using json::Value;
using Outcome = Result<json::Value, std::string>;

// Returns the bare unexpected value, so the same call serves functions whose Result types differ.
std::unexpected<std::string> refuse(std::string text) { return std::unexpected<std::string>(std::move(text)); }
std::unexpected<std::string> refuse(DockingError e) { return refuse(std::string(docking_error_text(e))); }

constexpr std::string_view kInvalidSaved = "saved panel layout is invalid; reset the workspace first";

// The layout a request starts from: a copy of the stored one, which must be
// valid, or the default one when none is stored.
Result<DockLayout, std::string> working_layout(const AppState& state) {
  // The default layout is only built here, not stored; it enters the state when the request
  // commits.
  if (!state.ui.docking) return build_default_layout(state.ui);
  if (!layout_is_valid(*state.ui.docking)) return refuse(std::string(kInvalidSaved));
  return *state.ui.docking;
}

// Gives the registry's own id and not the text received, so "Layers" becomes "layers". A missing
// key, a value that is not a string and an unknown name all give none.
std::optional<PanelId> registered_param(const Value& params, std::string_view key) {
  const Value* v = params.find(key);
  if (!v || !v->is_string()) return std::nullopt;
  auto kind = panel_kind_from_id(*v->as_string());
  if (!kind) return std::nullopt;
  return PanelId(*kind);
}

// Builds one nested pair per panel, such as ["layers", [400, 140]].
Value floating_list_value(const UiState& ui) {
  json::Array list;
  for (const auto& [panel, at] : ui.floating)
    list.push_back(Value::array({Value(panel), Value::array({Value(at[0]), Value(at[1])})}));
  return Value(std::move(list));
}

Value layout_reply(const std::optional<DockLayout>& layout) {
  return layout ? layout_to_value(*layout, NumberForm::Reply) : Value(nullptr);
}

// Stores a changed layout in the state.
void commit_layout(AppState& state, const DockLayout& layout) {
  // The three fields change together: the floating list is derived from the layout being stored,
  // and open_panel is cleared with it. The generation rises on each commit, even if the layout
  // equals the previous one.
  state.ui.docking = layout;
  rebuild_floating_list(state.ui, layout);
  state.ui.open_panel.reset();
  ++state.dock_generation;
}

// Copies just the tree into a fresh layout, so the shared lookup cannot find the panel in a
// floating group.
bool in_docked_tree(const DockLayout& layout, std::string_view panel) {
  DockLayout docked;
  docked.root = layout.root;
  return layout_contains_panel(docked, panel);
}

// The place a hidden panel was docked at, when it can go back there: not
// a floating one, and beside an anchor still in the docked tree, if it
// had one; none otherwise.
const Location* remembered_dock_location(const std::map<PanelId, Location>& places, const PanelId& panel,
                                         const DockLayout& layout) {
  // The returned pointer refers to an entry of places, so it must not be used after that entry is
  // erased.
  const auto it = places.find(panel);
  if (it == places.end() || it->second.floating) return nullptr;
  if (it->second.anchor && !in_docked_tree(layout, *it->second.anchor)) return nullptr;
  return &it->second;
}

// Tries the remembered place first, and when that works the target in params is not even parsed.
// Otherwise the panel goes beside the first other panel at the requested placement, or is opened
// alone if there is no other. places is the caller's map and loses the entry only when the panel
// was restored from it.
Result<DockLayout, std::string> dock_back(DockLayout layout, std::map<PanelId, Location>& places, const PanelId& panel,
                                          const Value& params) {
  if (const Location* remembered = remembered_dock_location(places, panel, layout)) {
    // Works on a copy because the restore may fail after the panel has been closed; the fallback
    // below then still starts from the intact layout.
    DockLayout copy = layout;
    if (layout_contains_panel(copy, panel))
      if (auto e = apply_docking_action(copy, action::Close{panel})) return refuse(*e);
    if (!restore_panel_at_location(copy, panel, *remembered)) {
      places.erase(panel);
      return copy;
    }
  }
  auto placement = parse_dock_target(params);
  if (!placement) return refuse(std::move(placement.error()));
  if (std::optional<PanelId> anchor = first_other_panel(layout, panel)) {
    // Opened before the move, so that a hidden panel is in the layout when Move looks for it as
    // its source.
    if (auto opened = open_panel_in_layout(layout, panel); !opened) return refuse(opened.error().message);
    if (auto e = apply_docking_action(layout, action::Move{panel, *anchor, *placement})) return refuse(*e);
    return layout;
  }
  // With no other panel there is nothing to anchor to, so a panel already present is removed and
  // opened afresh without an anchor.
  if (layout_contains_panel(layout, panel))
    if (auto e = apply_docking_action(layout, action::Close{panel})) return refuse(*e);
  if (auto e = apply_docking_action(layout, action::Open{panel, std::nullopt})) return refuse(*e);
  return layout;
}

// Drops the reason for a failure: here a panel without a location just means there is nothing to
// remember.
std::optional<Location> location_if_known(const DockLayout& layout, std::string_view panel) {
  auto where = location_of_panel(layout, panel);
  if (Location* l = std::get_if<Location>(&where)) return std::move(*l);
  return std::nullopt;
}

// Ids in a full action must match the registry letter for letter, because they go into the layout
// as given and layout_is_valid later insists on exact ids. "Layers" is refused here although the
// named requests accept it.
bool names_registered_panels(const DockingAction& a) {
  auto exact = [](std::string_view id) {
    auto kind = panel_kind_from_id(id);
    return kind && *kind == id;
  };
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // Names no panel, so only the length of its path is bounded, at 64 steps.
        if constexpr (std::is_same_v<T, action::ResizeSplit>) return x.path.size() <= 64;
        else if constexpr (std::is_same_v<T, action::Move> || std::is_same_v<T, action::OpenAt>)
          return exact(x.panel) && exact(x.anchor);
        else if constexpr (std::is_same_v<T, action::Open>) return exact(x.panel) && (!x.anchor || exact(*x.anchor));
        else return exact(x.panel);
      },
      a);
}

// ResizeSplit has no panel and yields an empty view. For the others the view points into the
// action, so it must be used before the action is moved away.
std::string_view panel_of(const DockingAction& a) {
  return std::visit(
      [](const auto& x) -> std::string_view {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, action::ResizeSplit>) return {};
        else return x.panel;
      },
      a);
}

// The docking action is read, checked and applied to the working copy in that order; focus and
// remembered places are touched only after it has been applied.
Outcome layout_action(AppState& state, const Value& params) {
  const Value* given = params.is_object() ? params.find("action") : nullptr;
  if (!given) return refuse("action is required");
  auto read = docking_action_from_value(*given);
  if (!read) return refuse(std::move(read.error().message));
  DockingAction a = std::move(*read);
  if (!names_registered_panels(a)) return refuse("docking action contains an unknown panel or an excessive split path");
  auto working = working_layout(state);
  if (!working) return refuse(std::move(working.error()));
  DockLayout layout = std::move(*working);
  // Taken now because a is moved into apply_docking_action further down.
  const PanelId panel(panel_of(a));
  // The place must be read before the action runs, since afterwards the panel is no longer there.
  // Float remembers only a docked place, so floating a panel that already floats keeps the older
  // entry; Close remembers a floating place too.
  std::optional<Location> held;
  if (std::holds_alternative<action::Float>(a)) {
    held = location_if_known(layout, panel);
    if (held && held->floating) held.reset();
  } else if (std::holds_alternative<action::Close>(a)) {
    held = location_if_known(layout, panel);
  }
  // Also worked out before a is moved. These actions bring a panel into view, so they set focus
  // and expand the dock.
  const bool shows = std::holds_alternative<action::Activate>(a) || std::holds_alternative<action::Open>(a) ||
                     std::holds_alternative<action::OpenAt>(a);
  if (auto e = apply_docking_action(layout, std::move(a))) return refuse(*e);
  if (held) {
    state.ui.docking_hidden[panel] = std::move(*held);
  }
  commit_layout(state, layout);
  if (shows) {
    state.focused_panel = panel;
    state.reveal_panel = panel;
    state.ui.dock_expanded = true;
  } else if (state.focused_panel && !layout_contains_panel(layout, *state.focused_panel)) {
    // The action may have removed the focused panel, and focus must not name a panel that the
    // layout no longer holds.
    state.focused_panel.reset();
  }
  return Value::object({{"layout", layout_reply(layout)}});
}

}  // namespace

// The fallback covers a missing key only; a value that is present but not a number, or beyond
// 1,000,000 either way, is an error. Negative and zero values pass, so a caller that reads a width
// has to check it separately.
Result<float, std::string> read_coordinate(const Value& params, std::string_view key, float fallback) {
  const Value* v = params.is_object() ? params.find(key) : nullptr;
  if (!v) return fallback;
  auto d = v->get_f64();
  if (!v->is_number() || !d || !std::isfinite(*d) || std::fabs(*d) > 1'000'000.0)
    return refuse(fmt::format("{} must be a finite coordinate", key));
  return static_cast<float>(*d);
}

// "before" wins over "zone", and with neither the panel becomes a plain tab. The zone words must
// match exactly in lower case, while the panel in "before" is matched loosely through the
// registry. "center" counts as a split zone and is distinct from "tab".
Result<Placement, std::string> parse_dock_target(const Value& params) {
  if (!params.is_object()) return Placement::tab();
  if (const Value* before = params.find("before")) {
    auto kind = before->is_string() ? panel_kind_from_id(*before->as_string()) : std::nullopt;
    if (!kind) return refuse("before must name a panel");
    return Placement::tab(PanelId(*kind));
  }
  const Value* zone = params.find("zone");
  if (!zone) return Placement::tab();
  const std::string* z = zone->as_string();
  if (!z) return refuse("zone must be a string");
  if (*z == "tab") return Placement::tab();
  static constexpr std::pair<std::string_view, Zone> kZones[] = {
      {"center", Zone::Center}, {"left", Zone::Left}, {"right", Zone::Right}, {"top", Zone::Top}, {"bottom", Zone::Bottom}};
  for (const auto& [word, value] : kZones)
    if (*z == word) return Placement::split(value);
  return refuse("zone must be tab, center, left, right, top or bottom");
}

// float, close, dock and move have their own branches; every other name falls to the last one and
// shows the panel. All branches meet at the commit at the end.
Outcome apply_named_panel_action(AppState& state, std::string_view name, const Value& params) {
  std::optional<PanelId> p = params.is_object() ? registered_param(params, "panel") : std::nullopt;
  if (!p) return refuse("panel must name a registered panel");
  const PanelId panel = *p;
  auto working = working_layout(state);
  if (!working) return refuse(std::move(working.error()));
  DockLayout layout = std::move(*working);
  // A copy as well, written back after the commit, so a refusal halfway through does not lose a
  // remembered place.
  std::map<PanelId, Location> places = state.ui.docking_hidden;
  const bool closing = name == "close";

  if (name == "float") {
    FloatRect rect;
    float* parts[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    // Used for each key left out: a request without coordinates gives a 300 by 400 window at 400,
    // 140.
    constexpr std::pair<std::string_view, float> kKeys[] = {{"x", 400}, {"y", 140}, {"width", 300}, {"height", 400}};
    for (std::size_t i = 0; i < 4; ++i) {
      auto c = read_coordinate(params, kKeys[i].first, kKeys[i].second);
      if (!c) return refuse(std::move(c.error()));
      *parts[i] = *c;
    }
    if (!layout_contains_panel(layout, panel)) {
      // A panel off the dock (a flyout's, a closed one) floats in a group
      // of its own; opened in the dock on the way, it would change the
      // shown tab of the group it passed through.
      if (!floating_rect_is_valid(rect)) return refuse(DockingError::InvalidGeometry);
      // This bypasses apply_docking_action, so validate_layout has to run here to catch one
      // floating group too many.
      layout.floating.push_back(Floating{{panel}, 0, rect});
      if (auto e = validate_layout(layout)) return refuse(*e);
    } else {
      // Only a docked place is recorded. A panel that already floats keeps its earlier entry,
      // which dock_back can still use.
      if (auto where = location_if_known(layout, panel); where && !where->floating) places[panel] = std::move(*where);
      if (auto e = apply_docking_action(layout, action::Float{panel, rect})) return refuse(*e);
    }
  } else if (closing) {
    // Closing a panel that the layout does not hold is refused, because there is no location to
    // remember.
    auto where = location_of_panel(layout, panel);
    if (auto* e = std::get_if<DockingError>(&where)) return refuse(*e);
    places[panel] = std::get<Location>(std::move(where));
    if (auto e = apply_docking_action(layout, action::Close{panel})) return refuse(*e);
  } else if (name == "dock" || name == "move") {
    // "onto" is read only when "anchor" is absent. An anchor that is given but unknown is an error
    // and does not fall back to dock_back.
    const Value* anchor_value = params.find("anchor");
    if (!anchor_value) anchor_value = params.find("onto");
    if (anchor_value) {
      auto kind = anchor_value->is_string() ? panel_kind_from_id(*anchor_value->as_string()) : std::nullopt;
      if (!kind) return refuse("anchor must name a registered panel");
      auto placement = parse_dock_target(params);
      if (!placement) return refuse(std::move(placement.error()));
      if (auto opened = open_panel_in_layout(layout, panel); !opened) return refuse(opened.error().message);
      if (auto e = apply_docking_action(layout, action::Move{panel, PanelId(*kind), *placement})) return refuse(*e);
    } else if (name == "move") {
      return refuse("move requires a destination panel");
    } else {
      // The layout is moved in and comes back as the result; if dock_back refuses, the request
      // ends before the emptied variable is used again.
      auto docked = dock_back(std::move(layout), places, panel, params);
      if (!docked) return refuse(std::move(docked.error()));
      layout = std::move(*docked);
    }
  } else {
    // A remembered place that no longer fits the layout: the panel opens
    // where a panel opens by default.
    if (!layout_contains_panel(layout, panel))
      if (auto it = places.find(panel); it != places.end()) (void)restore_panel_at_location(layout, panel, it->second);
    // Runs whether or not the restore worked, so a panel with no usable place still ends up open.
    if (auto opened = open_panel_in_layout(layout, panel); !opened) return refuse(opened.error().message);
    // The panel is visible again, so its remembered place is used up.
    places.erase(panel);
  }

  commit_layout(state, layout);
  state.ui.docking_hidden = std::move(places);
  if (closing) {
    // Closing clears focus and reveal whichever panel held them.
    state.focused_panel.reset();
    state.reveal_panel.reset();
  } else {
    state.focused_panel = panel;
    state.reveal_panel = panel;
    state.ui.dock_expanded = true;
  }
  // The floating list is read from the state after the commit, so it already reflects the new
  // layout.
  return Value::object(
      {{"floating", floating_list_value(state.ui)}, {"layout", layout_reply(layout)}, {"panel", panel}});
}

// An empty answer means that the request is not handled here and may go to another handler; a
// refusal is an answer and ends the search. Several request ids share one verb, such as
// "window.dockPanel" and "window.panel.dock".
InterfaceCommandAnswer handle_panel_action(AppState& state, std::string_view id, const Value& params) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"window.panel", "activate"}, {"window.panel.activate", "activate"}, {"window.panel.close", "close"},
      {"window.panel.dock", "dock"}, {"window.dockPanel", "dock"},         {"window.panel.move", "move"},
      {"window.panel.float", "float"}, {"window.floatPanel", "float"}};
  const bool has_layout = state.ui.docking.has_value();
  if (id == "window.panel.layout") return layout_action(state, params);
  if (id == "app.tablePanel") {
    // Without a stored layout, this request and plain "window.panel" are left to the next handler,
    // while the more specific ids build on the default layout.
    if (!has_layout) return std::nullopt;
    // Works as a toggle: the table panel is closed if the layout holds it, floating groups
    // included, and shown otherwise.
    const bool shown = layout_contains_panel(*state.ui.docking, "table");
    return apply_named_panel_action(state, shown ? "close" : "activate", Value::object({{"panel", "table"}}));
  }
  for (const auto& [request, name] : kNamed) {
    if (id != request) continue;
    if (id == "window.panel" && !has_layout) return std::nullopt;
    return apply_named_panel_action(state, name, params);
  }
  return std::nullopt;
}

// Puts this handler in front of the one already installed, which is kept inside the new closure
// and asked only when handle_panel_action has no answer. With no earlier handler the request stays
// unanswered.
void install_panel_requests(AppState& state) {
  auto before = std::move(state.services.try_interface_command);
  state.services.try_interface_command = [before](AppState& s, std::string_view id,
                                              const Value& params) -> InterfaceCommandAnswer {
    if (InterfaceCommandAnswer answer = handle_panel_action(s, id, params)) return answer;
    return before ? before(s, id, params) : std::nullopt;
  };
}

}  // namespace qw::desktop::docking
