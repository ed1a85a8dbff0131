#pragma once
// What the panel families' bodies share: the command path with its answer
// dropped, JSON readings and values that stay finite, spin fields held to
// a range, and the rows and texts placed from the reading edge (the right
// in Arabic and Hebrew).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/directed_row.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panel_common {

// Panels ignore what a command answers: a refusal reaches the status line
// and the next frame shows the document as it is.
inline void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

using json::finite_or_null;

inline json::Value one_key(std::string_view key, json::Value value) {
  json::Object o;
  o.set(std::string(key), std::move(value));
  return json::Value(std::move(o));
}

// The parameters of a text command setting one attribute.
inline json::Value attrs(std::string_view key, json::Value value) {
  return one_key("attrs", one_key(key, std::move(value)));
}

inline std::optional<double> number_at(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const json::Value* v = object.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get_f64();
}

inline std::optional<std::string> string_at(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const json::Value* v = object.find(key);
  if (!v) return std::nullopt;
  if (auto s = v->get_string()) return std::string(*s);
  return std::nullopt;
}

inline bool true_at(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return false;
  const json::Value* v = object.find(key);
  return v && v->get_bool() == std::optional<bool>(true);
}

// The whole numbers from `first` up to `end` (not included) as a JSON array.
inline json::Value index_range(std::uint64_t first, std::uint64_t end) {
  json::Array out;
  if (end > first) out.reserve(end - first);
  for (std::uint64_t i = first; i < end; ++i) out.emplace_back(i);
  return json::Value(std::move(out));
}

// The value a spin field committed this frame, if any.
inline std::optional<double> committed(const SpinResult& r) {
  if (const auto* set = std::get_if<SpinSet>(&r)) return set->value;
  return std::nullopt;
}

// A spin field of `width` holding `value` in `format`, held to min–max.
inline SpinFieldSpec spin_spec(std::string id, std::optional<double> value, FieldFormat format, double min,
                               double max, float width, std::vector<double> presets = {}, bool spin_buttons = true) {
  SpinFieldSpec spec;
  spec.id_source = std::move(id);
  spec.value = value;
  spec.format = std::move(format);
  spec.min = min;
  spec.max = max;
  spec.width = width;
  spec.presets = std::move(presets);
  spec.spin_buttons = spin_buttons;
  return spec;
}

// Whether the panels' rows read from the right (Arabic, Hebrew).
inline bool rtl(const AppState& state) { return right_to_left_language(state.ui.language); }

// A check box on a line of its own from the line's start (the right edge in
// Arabic and Hebrew), its box on the reading side of its label.
inline WidgetResponse line_check_box(const AppState& state, uikit::Window& window, std::string_view id, bool& ticked,
                                     std::string_view text) {
  RowBlock(state).at(0, 0, check_box_width(window, text));
  return check_box(window, id, ticked, text, rtl(state));
}

// A push button on a line of its own from the line's start (the right edge
// in Arabic and Hebrew).
inline WidgetResponse line_push_button(const AppState& state, uikit::Window& window, std::string_view id,
                                       std::string_view text, bool enabled = true) {
  RowBlock(state).at(0, 0, kit::push_button_width(window, text));
  return kit::push_button(window, id, text, enabled);
}

// The width `text` takes laid out in `format`.
inline float laid_width(uikit::Window& window, std::string_view text, const uikit::TextFormat& format) {
  return uikit::layout_bidi_text(window, text, format)->width;
}

// A label on a line of its own from the line's start (the right edge in
// Arabic and Hebrew), `indent` in from it.
inline WidgetResponse line_label(const AppState& state, uikit::Window& window, std::string_view text,
                                 const uikit::TextFormat& format, float indent = 0) {
  RowBlock(state).at(indent, 0, laid_width(window, text, format));
  return bidi_label_from_rich_text(window, text, format);
}

// A panel's heading in the strong text style, on a line of its own from
// the line's start (the right edge in Arabic and Hebrew).
inline WidgetResponse line_heading(const AppState& state, uikit::Window& window, std::string_view text) {
  return line_label(state, window, text, semibold_format(11.5f, kit::palette_color(window, kPaletteStrongText, 0xF2F2F2)));
}

// A panel's title or a line of text at the reading edge of the panel.
inline void edge_text(const AppState& state, uikit::Window& window, std::string_view text,
                      const uikit::TextFormat& format) {
  // A label: what the pointer did over it is not asked.
  (void)show_mixed_direction_label(window, {}, text, format, reading_start(rtl(state)));
}

inline const engine::DocumentSlot* active_slot(const AppState& state) { return engine::active_slot(state.engine); }

}  // namespace qw::desktop::panel_common
