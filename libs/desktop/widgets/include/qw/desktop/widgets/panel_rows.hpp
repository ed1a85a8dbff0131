#pragma once
// Rows that panels place in their own layouts: the stroke's cap, join and
// alignment buttons, the underline and strikethrough weight and offset
// fields, and the bodies of the info and flex layout panels.
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class StrokeOptionRow : std::uint8_t { cap, join, align };
// Three buttons, the one of index `current` selected; a click sends
// "object.stroke" with the row's key and the option's value. Wider than
// `room`, they give up the padding round their captions (to 2 points), as
// Georgian's three caps ran past a narrow flyout's edge.
void stroke_option_buttons(AppState& state, uikit::Window& window, StrokeOptionRow row, std::uint8_t current,
                           float room = FLT_MAX);
// The three rows: butt, round and projecting caps; miter, round and bevel
// joins; a stroke centred on the path, inside or outside it.
inline void stroke_cap_buttons(AppState& state, uikit::Window& window, std::uint8_t current, float room = FLT_MAX) {
  stroke_option_buttons(state, window, StrokeOptionRow::cap, current, room);
}
inline void stroke_join_buttons(AppState& state, uikit::Window& window, std::uint8_t current, float room = FLT_MAX) {
  stroke_option_buttons(state, window, StrokeOptionRow::join, current, room);
}
inline void stroke_align_buttons(AppState& state, uikit::Window& window, std::uint8_t current, float room = FLT_MAX) {
  stroke_option_buttons(state, window, StrokeOptionRow::align, current, room);
}
// The width the three buttons take in `room`.
float stroke_option_buttons_width(const AppState& state, uikit::Window& window, StrokeOptionRow row,
                                  float room = FLT_MAX);
// The parameters a click on option `index` sends.
json::Value stroke_option_params(StrokeOptionRow row, std::size_t index);

// The weight and offset of "underline" or "strikethrough": the values the
// fields show (the selection's, else the size / 14 and the given offset),
// and the attributes a commit sends (a negative weight as 0).
struct LineFieldValues {
  double weight = 0, offset = 0;
};
LineFieldValues line_field_values(const json::Value& chars, std::string_view line, double size, double default_offset);
json::Value line_weight_attrs(std::string_view line, double weight);
void line_weight_offset_row(AppState& state, uikit::Window& window, const json::Value& chars, std::string_view line,
                            double size, double default_offset);

// The info panel's lines: the selection's position, size and paint, or the
// document's counts, then the last page render's time.
std::vector<std::string> info_panel_lines(const AppState& state);
void show_info_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
