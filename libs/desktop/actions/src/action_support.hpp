#pragma once
// What the interface actions share: their outcomes and the lenient
// parameter readers (a member of another type counts as absent).
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/actions/interface_actions.hpp"

namespace qw::desktop::action_support {

inline ActionOutcome done(json::Value value = json::Value()) {
  return ActionOutcome(Result<json::Value, std::string>(std::move(value)));
}
inline ActionOutcome failed(std::string message) {
  return ActionOutcome(Result<json::Value, std::string>(fail(std::move(message))));
}
inline ActionOutcome from(Result<json::Value, std::string> r) { return ActionOutcome(std::move(r)); }

inline const json::Value* member(const json::Value& params, std::string_view key) {
  return params.is_object() ? params.find(key) : nullptr;
}
inline std::optional<bool> bool_member(const json::Value& params, std::string_view key) {
  const json::Value* v = member(params, key);
  return v ? v->get_bool() : std::nullopt;
}
inline std::optional<std::string> text_member(const json::Value& params, std::string_view key) {
  const json::Value* v = member(params, key);
  if (!v) return std::nullopt;
  if (std::optional<std::string_view> s = v->get_string()) return std::string(*s);
  return std::nullopt;
}

// A switch: "on" when it is a boolean, else the flag toggled.
inline bool switch_value(const json::Value& params, bool current) {
  return bool_member(params, "on").value_or(!current);
}

// Whether a document slot is active (its document may still be loading).
inline bool document_active(const AppState& state) { return engine::active_slot(state.engine) != nullptr; }

inline void redraw_canvas(AppState& state) { ++state.transients.canvas_redraw; }

// Another action run as the interface runs it: through every handler
// installed (the docking's panel requests first), else this table alone.
inline ActionOutcome hand_over(AppState& state, std::string_view id, const json::Value& params) {
  if (state.services.try_interface_command) return state.services.try_interface_command(state, id, params);
  return intercept_interface_action(state, id, params);
}

// The screen mode a text names exactly as ui.json names it ("normal",
// "preview", "bleed", "slug", "presentation"); none for any other value.
std::optional<ScreenMode> screen_mode_named(const json::Value& mode);
// "unknown screen mode `Preview` (normal, preview, bleed, slug or presentation)"
std::string unknown_screen_mode(const json::Value& mode);

}  // namespace qw::desktop::action_support
