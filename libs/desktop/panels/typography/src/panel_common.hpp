#pragma once
// Translation, the command path with its answer dropped, JSON readings and
// the rows read from the right in Arabic and Hebrew that the type panels
// share.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/bidi_layout.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::typography {

inline void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

inline json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

inline json::Value attrs(std::string_view key, json::Value value) {
  json::Object inner;
  inner.set(std::string(key), std::move(value));
  return json::Value::object({{"attrs", json::Value(std::move(inner))}});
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

// Whether the panels' rows read from the right (Arabic, Hebrew).
inline bool rtl(const AppState& state) { return right_to_left_language(state.ui.language); }

// A panel's title or a line of text at the reading edge of the panel.
inline void edge_text(const AppState& state, uikit::Window& window, std::string_view text,
                      const uikit::TextFormat& format) {
  (void)text_block(window, {}, text, format, reading_start(rtl(state)));
}

}  // namespace qw::desktop::typography
