#pragma once
// What the panels of this family share: translation, the command path with
// its result dropped, JSON numbers that stay finite, and the colours used
// without a stored palette.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/uikit/directed_row.hpp"

namespace qw::desktop::properties {

inline std::string_view tr(const AppState& state, std::string_view english) {
  return translate_ui_text(state.ui.language, english);
}

// Panels ignore what a command answers: a refusal reaches the status line
// and the next frame shows the document as it is.
inline void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

inline json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

inline json::Value one_key(std::string_view key, json::Value value) {
  json::Object o;
  o.set(std::string(key), std::move(value));
  return json::Value(std::move(o));
}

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

// The whole numbers from `first` up to `end` (not included) as a JSON array.
json::Value index_range(std::uint64_t first, std::uint64_t end);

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

// Whether the panel's rows read from the right (Arabic, Hebrew).
inline bool rtl(const AppState& state) { return right_to_left_language(state.ui.language); }

// A block of rows whose items stand at fixed offsets from the cursor,
// written left to right. In Arabic and Hebrew each item is mirrored across
// the block's width: the block starts at the panel's right edge and every
// label stands right of its field.
struct RowBlock {
  ImVec2 origin;
  uikit::MirroredBlock across;

  explicit RowBlock(const AppState& state, float width = ImGui::GetContentRegionAvail().x)
      : origin(ImGui::GetCursorScreenPos()), across{origin.x, std::max(width, 1.0f), rtl(state)} {}
  bool right_to_left() const { return across.right_to_left; }
  // The top-left corner of the item at (x, y) of `item_width`.
  ImVec2 point(float x, float y, float item_width) const { return ImVec2(across.x(x, item_width), origin.y + y); }
  // Puts the cursor there, for the widget that follows.
  void at(float x, float y, float item_width) const { ImGui::SetCursorScreenPos(point(x, y, item_width)); }
  // Ends the block `height` high; the layout goes on below it.
  void end(float height, float min_width = 1) const {
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(std::max(across.width, min_width), height));
  }
};

// The items of one row one after another in the interface's direction:
// from the cursor rightwards, or from the right end of the available width
// leftwards, the first item rightmost.
struct RowCursor {
  ImVec2 origin;
  uikit::EdgeCursor edge;

  explicit RowCursor(const AppState& state, float width = ImGui::GetContentRegionAvail().x)
      : origin(ImGui::GetCursorScreenPos()), edge{rtl(state) ? origin.x + width : origin.x, rtl(state)} {}
  // Puts the cursor at the next item of `width`, `gap` past the previous.
  void next(float width, float gap = 0) { ImGui::SetCursorScreenPos(ImVec2(edge.take(width, gap), origin.y)); }
  // Ends the row `height` high; the layout goes on below it.
  void end(float height) const {
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(1, height));
  }
};

// The width of a row of `count` buttons of `width`, `gap` apart.
inline float button_group_width(std::size_t count, float gap, float width = 23) {
  return count == 0 ? 0 : count * width + (count - 1) * gap;
}

inline const engine::DocumentSlot* active_slot(const AppState& state) { return engine::active_slot(state.engine); }

}  // namespace qw::desktop::properties
