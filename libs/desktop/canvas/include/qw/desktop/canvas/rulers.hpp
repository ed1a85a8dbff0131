#pragma once
// The rulers along the top and the left of the canvas: their scale for a
// unit and a zoom, the ticks and labels of one ruler over the visible
// range, and the units menu each ruler opens.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/engine/tool.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

inline constexpr float kRulerThickness = 15;

struct RulerUnit {
  double points_per_unit;
  double base_step;  // points between major ticks before zooming
  std::array<int, 3> subdivisions;  // candidates, 0 where a unit has fewer
};
const RulerUnit& ruler_unit(geom::Unit unit);
// A unit's name as the rulers' menu lists it ("Picas"), in English.
std::string_view unit_label(geom::Unit unit);

// The major step in points and the subdivisions between major ticks.
struct RulerScale {
  double step = 72;
  int subdivisions = 1;
  bool operator==(const RulerScale&) const = default;
};
RulerScale ruler_scale(geom::Unit unit, double zoom);

// A major tick's label: the position in the unit, an integer when it is
// within 1e-6 of one.
std::string ruler_label(double points, geom::Unit unit);

struct RulerTick {
  double offset = 0;    // screen points along the ruler from its start
  float length = 0;     // across the ruler
  std::string label;    // major ticks only
  bool operator==(const RulerTick&) const = default;
};
// The ticks of one ruler: `zero` is the document coordinate of the ruler's
// zero, `scroll` the document coordinate at the ruler's start and `length`
// its length in screen points.
std::vector<RulerTick> ruler_ticks(geom::Unit unit, double zoom, double zero, double scroll, double length);

// The rulers' zero: the top left of the spread nearest to the middle of the
// view; none without spreads.
std::optional<Point> ruler_zero(std::span<const engine::SpreadPlacement> placements, const CanvasView& view,
                                const ScreenRect& canvas);

// The units menu of a ruler: its entries' texts in menu order, the current
// one marked, and the command an entry runs.
std::vector<std::string> ruler_units_menu_texts(std::string_view language, geom::Unit current);
json::Value ruler_units_params(std::string_view key, geom::Unit unit);
// The menu's body in the open popup: an entry clicked runs
// "document.preferences" through the interface's command path and closes
// the popup. `key` is "horizontalUnits" or "verticalUnits". Each entry is
// recorded as "ruler_units.<unit>" ("ruler_units.points" …), for real
// input aimed at it.
void show_ruler_units_menu(AppState& state, uikit::Window& window, std::string_view key, geom::Unit current);

}  // namespace qw::desktop
