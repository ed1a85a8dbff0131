#pragma once
// The maker's mark: a laid-out page on a rounded orange tile, sixteen
// filled shapes in a unit square, drawn still or with a timed reveal in
// which each shape's outline is traced and then filled, one after another.
// The About box, the start page and the start-up splash draw it; nothing
// is kept between calls.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

namespace qw::desktop {

struct UiPalette;

struct MarkShape {
  enum class Kind : std::uint8_t { RoundedRect, Circle, Polygon, Polyline };
  Kind kind = Kind::RoundedRect;
  // RoundedRect: corner radius, rotation about the centre and the box;
  // Circle: radius and centre (in `min`); Polygon and Polyline: points.
  float radius = 0;
  float angle = 0;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  std::vector<ImVec2> points;
  std::uint8_t rgba[4] = {0, 0, 0, 255};
  float outline_width = 1.0f / 128;  // a fraction of the target's smaller side
  float opacity = 1;
  bool filled = true;
};

// The mark's sixteen shapes in drawing order, in unit space (y down).
std::vector<MarkShape> build_brand_mark_shapes();

// The reveal at one moment.
struct MarkReveal {
  std::vector<float> outline_progress;
  std::vector<float> fill_alpha;
  float fade = 0;         // the backdrop's strength
  float star_angle = 0;   // rotation of the star grid
  float sweep_phase = 0;  // 0 up to 1: where the light sweep is
};
// Shape j starts 0.3 × j / (n − 1) s late, traces its outline over 0.9 s and
// fills over the next 0.55 s; the sixteen shapes are done at 1.75 s. Still
// gives the finished mark.
MarkReveal reveal_progress(std::size_t n, bool still, double time);

// A shape's outline in unit space: 44 points round a rounded rectangle, 64
// round a circle, a polygon's own; every kind but a polyline closed.
std::vector<ImVec2> shape_outline_points(const MarkShape& shape);
// Merges runs of points within 1e-7 of each other, drops trailing points
// that repeat the first, and ends the ring where it starts.
std::vector<ImVec2> close_point_ring(std::vector<ImVec2> points);
// Ear clipping of a ring (without or with its closing duplicate): index
// triples, or none when no ear is found before the end.
std::vector<std::uint16_t> ear_clip(const std::vector<ImVec2>& ring);

// The colours the mark takes from the interface's theme.
struct MarkStyle {
  bool dark = true;
  ImU32 faint_background = IM_COL32(0x32, 0x32, 0x32, 0xFF);
  ImU32 weak_text = IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);
  ImU32 text = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
};
// The style from the palette the theme stored (the built-in dark colours
// without one).
MarkStyle mark_style(const std::optional<UiPalette>& palette);

// A colour faded by f: each channel's share of it scaled by f, rounded and
// clamped. The toolkit blends straight alpha, so the fade lies in alpha.
ImU32 fade_color(ImU32 color, float f);

// Draws every shape mapped into `rect` at the reveal and the opacity.
void paint_mark_shapes(ImDrawList* painter, const std::vector<MarkShape>& shapes, ImVec2 min, ImVec2 max,
                       const MarkReveal& reveal, float opacity, const MarkStyle& style);
// The mark with its backdrop (a faint tile, a slowly turning star grid, a
// hairline with a light sweep), the mark square centred in the rectangle.
void paint_brand_mark(ImDrawList* painter, const std::vector<MarkShape>& shapes, ImVec2 min, ImVec2 max, bool still,
                      double time, const MarkStyle& style);
// The mark drawn whole and still over its backdrop in the rectangle (the
// welcome screen's and the start page's logo).
void paint_brand_mark_in_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, const MarkStyle& style);

// What the splash hands its artwork each frame.
struct MarkTitleParams {
  std::string title;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  double elapsed = 0;   // seconds since the splash appeared
  double duration = 1.4;  // the reveal's length
  float opacity = 1;
  bool still = false;
};
struct MarkRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
};
// The mark above the title, the reveal filling the duration and the title
// fading in over its last 48 %; gives the rectangle the title took.
MarkRect paint_mark_with_title(ImDrawList* painter, const std::vector<MarkShape>& shapes,
                               const MarkTitleParams& params, const MarkStyle& style);

}  // namespace qw::desktop
