/*
 * Works out the ticks and labels of a ruler for a unit, zoom and scroll, finds the spread corner
 * it counts from, and draws the menu that changes the unit. ruler_ticks takes its step from
 * ruler_scale and its texts from ruler_label. Distances are in points until they are multiplied by
 * the zoom into positions along the ruler. The unit's number indexes kUnits, kUnitLabels and
 * geom::kUnitNames alike, so the three have to keep one order.
 */
#include "qw/desktop/canvas/rulers.hpp"

#include <imgui.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

constexpr double kMm = 2.834645669291339;
constexpr double kCm = 28.346456692913385;
constexpr double kQ = 0.708661;

// Each row holds the points in one unit, the major step in points to start from, and the
// subdivision counts to try, most first, with 0 for an unused place. Agates start at 72 points,
// which is 14 units, so 14 subdivisions give one tick an agate.
const std::array<RulerUnit, 11> kUnits = {{
    {1, 72, {8, 4, 2}},                 // points
    {12, 12, {6, 3, 2}},                // picas
    {72, 72, {8, 4, 2}},                // inches
    {72, 72, {8, 4, 2}},                // inches decimal: halves like inches
    {kMm, kCm, {10, 5, 2}},             // millimetres
    {kCm, kCm, {10, 5, 2}},             // centimetres
    {12.792132283464568, 12.792132283464568, {6, 3, 2}},  // ciceros
    {5.142857142857143, 72, {14, 7, 2}},  // agates
    {1, 72, {8, 4, 2}},                 // pixels
    {kQ, kCm, {4, 2, 0}},               // Q
    {kQ, kCm, {4, 2, 0}},               // Ha
}};

constexpr std::array<std::string_view, 11> kUnitLabels = {
    "Points", "Picas", "Inches", "Inches Decimal", "Millimeters", "Centimeters",
    "Ciceros", "Agates", "Pixels", "Q", "Ha"};

// The most ticks one ruler draws: a guard against a range no screen shows.
constexpr std::size_t kMaxTicks = 20000;

}  // namespace

const RulerUnit& ruler_unit(geom::Unit unit) {
  std::size_t i = static_cast<std::size_t>(unit);
  // A number outside the table falls back to the first row, points; a negative one becomes huge in
  // the cast and is caught too.
  return kUnits[i < kUnits.size() ? i : 0];
}

std::string_view unit_label(geom::Unit unit) {
  const std::size_t i = static_cast<std::size_t>(unit);
  return kUnitLabels[i < kUnitLabels.size() ? i : 0];
}

// Aims at 50 to 160 screen units between major ticks. Points at zoom 0.5 start at 72 * 0.5 = 36,
// too tight, so the step doubles to 144 points; at zoom 4 the 288 is too wide and the step halves
// to 36 points. Halving stops at 1/64 of the base step, so at very high zoom the ticks stand
// further apart.
RulerScale ruler_scale(geom::Unit unit, double zoom) {
  const RulerUnit& u = ruler_unit(unit);
  // The limits keep both loops below short, and a zoom that is not a positive finite number counts
  // as 1.
  double z = std::isfinite(zoom) && zoom > 0 ? std::min(std::max(zoom, 1e-6), 1e6) : 1.0;
  double step = u.base_step;
  // Grow by 2 at the powers of ten of the base (1, 10, 100 …) and by 2.5
  // elsewhere: 1, 2, 5, 12.5, 31.25 …
  while (z * step < 50) {
    // The tolerance is there because the logarithm of a floating step may miss a whole number by a
    // hair.
    double k = std::log10(step / u.base_step);
    step *= std::abs(k - std::round(k)) < 1e-9 ? 2.0 : 2.5;
  }
  while (z * step > 160 && step > u.base_step / 64) step /= 2;
  int n = 1;
  for (int candidate : u.subdivisions)
    if (candidate > 0 && z * step / candidate >= 6) {
      // The first count that fits is the finest, as they are listed from most to fewest; minor
      // ticks stay at least 6 apart.
      n = candidate;
      break;
    }
  return {step, n};
}

std::string ruler_label(double points, geom::Unit unit) {
  double value = points / ruler_unit(unit).points_per_unit;
  double whole = std::round(value);
  // Hides floating error, so 2.9999999 reads "3".
  if (std::abs(value - whole) < 1e-6) return fmt::format("{}", static_cast<long long>(whole));
  // Two decimals always bring a point, which stops the loop below before it can eat the whole
  // part: 36 points in inches go from "0.50" to "0.5".
  std::string text = fmt::format("{:.2f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::vector<RulerTick> ruler_ticks(geom::Unit unit, double zoom, double zero, double scroll, double length) {
  std::vector<RulerTick> ticks;
  if (!std::isfinite(zoom) || zoom <= 0 || !std::isfinite(zero) || !std::isfinite(scroll) || !std::isfinite(length) ||
      length <= 0)
    return ticks;
  RulerScale scale = ruler_scale(unit, zoom);
  // Both ends of the visible stretch, in points measured from the ruler's zero.
  double start = scroll - zero, end = scroll + length / zoom - zero;
  // Rounding down starts at the major tick at or before the edge, so its minor ticks fill the
  // start of the ruler. With step 72, zoom 1 and a stretch from 100 to 300, the majors run from 72
  // to 288 and the first stands at -28.
  double first = std::floor(start / scale.step);
  double last = std::floor(end / scale.step);
  // Far from the zero, whole steps can no longer be told apart: no ticks.
  if (!std::isfinite(first) || !std::isfinite(last) || first + 1 == first ||
      last - first > static_cast<double>(kMaxTicks))
    return ticks;
  auto count = static_cast<std::size_t>(last - first);
  for (std::size_t k = 0; k <= count; ++k) {
    // Multiplied out anew for each tick rather than summed, so rounding errors do not pile up
    // along the ruler.
    double major = (first + static_cast<double>(k)) * scale.step;
    ticks.push_back({(major - start) * zoom, kRulerThickness, ruler_label(major, unit)});
    for (int i = 1; i < scale.subdivisions; ++i) {
      double minor = major + scale.step * i / scale.subdivisions;
      if (minor > end) break;
      // Only an even count has a minor tick exactly halfway, and that one is drawn longer: the
      // fourth of 8, none of 5.
      bool middle = scale.subdivisions % 2 == 0 && i == scale.subdivisions / 2;
      ticks.push_back({(minor - start) * zoom, middle ? 7.0f : 4.0f, {}});
    }
  }
  return ticks;
}

std::optional<Point> ruler_zero(std::span<const engine::SpreadPlacement> placements, const CanvasView& view,
                                const ScreenRect& canvas) {
  if (placements.empty()) return std::nullopt;
  // The height is in screen units, so it is divided by the zoom before the view's origin in canvas
  // points is added.
  double middle = canvas.height() / 2.0 / view.zoom + view.origin.y;
  const engine::SpreadPlacement* best = &placements[0];
  double best_distance = std::numeric_limits<double>::infinity();
  for (const engine::SpreadPlacement& p : placements) {
    double d = std::abs((p.bounds.y0 + p.bounds.y1) / 2 - middle);
    // A strict comparison keeps the earlier of two spreads equally far away.
    if (d < best_distance) {
      best = &p;
      best_distance = d;
    }
  }
  return Point{best->bounds.x0, best->bounds.y0};
}

std::vector<std::string> ruler_units_menu_texts(std::string_view language, geom::Unit current) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < kUnitLabels.size(); ++i) {
    std::string_view label = translate_ui_text(language, kUnitLabels[i]);
    texts.push_back((i == static_cast<std::size_t>(current) ? std::string("\u2713 ") : std::string("   ")) +
                    std::string(label));
  }
  return texts;
}

json::Value ruler_units_params(std::string_view key, geom::Unit unit) {
  // The unit is used as an index without a fallback, so it has to be one that geom::kUnitNames
  // holds.
  return json::Value::object({{std::string(key), std::string(geom::kUnitNames[static_cast<std::size_t>(unit)])}});
}

void show_ruler_units_menu(AppState& state, uikit::Window& window, std::string_view key, geom::Unit current) {
  std::vector<std::string> texts = ruler_units_menu_texts(state.ui.language, current);
  // Read from the right, the entries are shaped and stand at the menu's
  // right edge; left to right they are the toolkit's own. A right-to-left
  // mark makes each entry read from the right, so the check mark and the
  // spaces standing for it come first there for a Latin label ("Q") too.
  const bool rtl = right_to_left_language(state.ui.language);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The index keeps the entries' ImGui ids apart; the PopID at the end of the pass has to be
    // reached each time.
    ImGui::PushID(static_cast<int>(i));
    const std::string name = "ruler_units." + std::string(geom::kUnitNames[i]);
    if (mirrored_menu_entry(window, name, "\u200F" + texts[i], rtl, MenuEntryLook::row_kept_open)) {
      (void)run_command_from_gui(state, "document.preferences",
                                 ruler_units_params(key, static_cast<geom::Unit>(i)));
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

}  // namespace qw::desktop
