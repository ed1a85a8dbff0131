#pragma once
// The Gradient panel: the kind, direction and angle of the gradient on
// the first selected object's fill or stroke (the side in front), and its
// stops on a ramp where they are selected, moved, added (a click below
// the bar) and removed (dragged away below it, never under three stops).
// Every edit is one "object.gradient".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/color/swatch.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/paint.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

// The stops as the command takes them: locations, opacities and midpoints
// in percent (null when not finite), colours as "#rrggbb" display RGB.
json::Value gradient_stops_to_json(std::span<const color::GradientStop> stops);
// The angle the field shows: the vector's (the vertical axis pointing
// down), else the stored angle, else 0.
double gradient_field_angle(const std::optional<doc::PointPair>& vector, const std::optional<double>& angle);
// The stop whose marker lies less than 7 points from x (the nearest; the
// first on a tie), none when no marker is that near.
std::optional<std::size_t> stop_near(std::span<const color::GradientStop> stops, float x, float bar_left,
                                     float bar_width);
// A click below the bar at the fraction l: the stops with a new one
// sampled there appended, and the index the new stop has in location
// order.
struct AddedStop {
  json::Value stops;
  std::size_t selected = 0;
};
AddedStop stops_with_added(std::span<const color::GradientStop> stops, float l);
// The stops without the one at `index`.
json::Value stops_without(std::span<const color::GradientStop> stops, std::size_t index);

void show_gradient_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::panels
