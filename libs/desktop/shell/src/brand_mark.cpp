/*
 * Draws the brand mark, alone, over a moving backdrop, or above a title. The mark is a list of
 * shapes in a unit square, and a point in time becomes a reveal that says how much of each shape's
 * outline and fill shows. For painting, a shape turns into a list of points, which is scaled to
 * the target rectangle, cut into triangles for the fill and traced by length for the outline.
 * Shapes and reveal are matched by index, so a reveal must be made for the same number of shapes.
 */
#include "qw/desktop/shell/brand_mark.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "qw/desktop/shell/theme.hpp"
#include "qw/uikit/painter.hpp"

namespace qw::desktop {

namespace {

// The shapes are written on a grid of 256 and scaled to the unit square: 64 becomes 0.25.
constexpr float kUnit = 1.0f / 256;
constexpr double kPi = std::numbers::pi;

MarkShape rounded(float x0, float y0, float x1, float y1, float radius, const std::uint8_t (&rgba)[4]) {
  MarkShape s;
  s.kind = MarkShape::Kind::RoundedRect;
  s.min = ImVec2(x0 * kUnit, y0 * kUnit);
  s.max = ImVec2(x1 * kUnit, y1 * kUnit);
  s.radius = radius * kUnit;
  std::copy(std::begin(rgba), std::end(rgba), s.rgba);
  return s;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

double distance(ImVec2 a, ImVec2 b) { return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y); }

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

// The order of the list matters twice: later shapes cover earlier ones, and the reveal starts them
// in this order.
std::vector<MarkShape> build_brand_mark_shapes() {
  static constexpr std::uint8_t orange[4] = {249, 115, 22, 255};
  static constexpr std::uint8_t white[4] = {255, 255, 255, 255};
  static constexpr std::uint8_t mint[4] = {155, 255, 217, 255};
  std::vector<MarkShape> s;
  s.reserve(16);
  s.push_back(rounded(0, 0, 256, 256, 56, orange));   // the tile
  s.push_back(rounded(22, 52, 34, 204, 6, white));    // the two bars at the spine
  s.push_back(rounded(46, 52, 58, 204, 6, white));
  s.push_back(rounded(74, 34, 242, 222, 13, white));  // the page
  s.push_back(rounded(86, 46, 230, 70, 4, mint));     // its header band
  s.push_back(rounded(86, 85, 146, 137, 5, orange));  // the picture block
  MarkShape glyph;
  glyph.kind = MarkShape::Kind::Polygon;
  // Left open here; shape_outline_points closes the ring.
  glyph.points = {ImVec2(95 * kUnit, 130 * kUnit), ImVec2(111.5f * kUnit, 107 * kUnit), ImVec2(137 * kUnit, 130 * kUnit)};
  std::copy(std::begin(white), std::end(white), glyph.rgba);
  s.push_back(glyph);
  // Text lines beside the picture, under it, and in the right column.
  for (int i = 0; i < 3; ++i) s.push_back(rounded(158, 85 + 20 * i, i == 2 ? 213 : 227, 97 + 20 * i, 4.5f, orange));
  // The third line of each group is shorter, like the end of a paragraph. In the right column its
  // right edge lies at 213 instead of 227.
  for (int i = 0; i < 3; ++i) s.push_back(rounded(86, 157 + 20 * i, i == 2 ? 130 : 146, 169 + 20 * i, 4.5f, orange));
  for (int i = 0; i < 3; ++i) s.push_back(rounded(158, 157 + 20 * i, i == 2 ? 213 : 227, 169 + 20 * i, 4.5f, orange));
  return s;
}

// Each outline takes 0.9 seconds and its fill the next 0.55. The last shape starts 0.3 seconds
// after the first, so the whole reveal ends at 1.75 seconds.
MarkReveal reveal_progress(std::size_t n, bool still, double time) {
  MarkReveal r;
  if (still) {
    r.outline_progress.assign(n, 1.0f);
    r.fill_alpha.assign(n, 1.0f);
    r.fade = 1;
    r.star_angle = 0;
    r.sweep_phase = 0.5f;
    return r;
  }
  // A negative time, or one that is not finite, counts as the start.
  const double t = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
  r.outline_progress.resize(n);
  r.fill_alpha.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    // Spreads the starts evenly: 16 shapes begin 0.02 seconds apart. A lone shape has no delay,
    // which also avoids a division by zero.
    const double delay = n > 1 ? 0.3 * static_cast<double>(j) / static_cast<double>(n - 1) : 0.0;
    r.outline_progress[j] = clamp01(static_cast<float>((t - delay) / 0.9));
    const float u = clamp01(static_cast<float>((t - 0.9 - delay) / 0.55));
    // Eases in and out: u = 0.25 gives 2.5 × 0.0625, about 0.16, while 0 and 1 stay as they are.
    r.fill_alpha[j] = (3 - 2 * u) * u * u;
  }
  r.fade = static_cast<float>(std::min(t / 0.6, 1.0));
  // The pattern turns once in 64 seconds and the sweep repeats after 4. The remainder is taken in
  // double, before narrowing, so a long running time does not make the motion jerky.
  r.star_angle = 2 * std::numbers::pi_v<float> * static_cast<float>(std::fmod(t, 64.0)) / 64;
  r.sweep_phase = static_cast<float>(std::fmod(t, 4.0) * 0.25);
  return r;
}

// Drops points that coincide with the one before, and those at the end that coincide with the
// first, then repeats the first point at the end. An empty list stays empty; a single point comes
// back twice.
std::vector<ImVec2> close_point_ring(std::vector<ImVec2> points) {
  if (points.empty()) return points;
  constexpr double eps = 1e-7;
  std::vector<ImVec2> out;
  out.reserve(points.size() + 1);
  for (ImVec2 p : points)
    if (out.empty() || distance(out.back(), p) > eps) out.push_back(p);
  while (out.size() > 1 && distance(out.back(), out.front()) <= eps) out.pop_back();
  out.push_back(out.front());
  return out;
}

// Gives the outline in the shape's own coordinates, with the first point repeated at the end for
// all kinds but the polyline.
std::vector<ImVec2> shape_outline_points(const MarkShape& shape) {
  std::vector<ImVec2> pts;
  switch (shape.kind) {
    case MarkShape::Kind::RoundedRect: {
      const float w = shape.max.x - shape.min.x, h = shape.max.y - shape.min.y;
      // At most half the shorter side, so that the corner arcs cannot overlap; a rectangle turned
      // inside out gets 0.
      const float r = std::clamp(shape.radius, 0.0f, std::max(0.0f, std::min(w, h) / 2));
      const ImVec2 centres[4] = {ImVec2(shape.max.x - r, shape.min.y + r), ImVec2(shape.max.x - r, shape.max.y - r),
                                 ImVec2(shape.min.x + r, shape.max.y - r), ImVec2(shape.min.x + r, shape.min.y + r)};
      // Start angles of the corner arcs, in the order of `centres`: top right, bottom right,
      // bottom left, top left, with y growing downwards.
      const double starts[4] = {-90, 0, 90, 180};
      const float cx = (shape.min.x + shape.max.x) / 2, cy = (shape.min.y + shape.max.y) / 2;
      const float ca = std::cos(shape.angle), sa = std::sin(shape.angle);
      pts.reserve(45);
      // Eleven points a corner, 9 degrees apart; the straight sides are the gaps between one arc's
      // end and the next one's start. With radius 0 the eleven points coincide and
      // close_point_ring reduces them to one.
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 10; ++k) {
          const double a = (starts[c] + 9.0 * k) * kPi / 180;
          const float x = centres[c].x + r * static_cast<float>(std::cos(a));
          const float y = centres[c].y + r * static_cast<float>(std::sin(a));
          // Turns the point by the shape's angle about the rectangle's centre.
          pts.emplace_back(cx + ca * (x - cx) - sa * (y - cy), cy + sa * (x - cx) + ca * (y - cy));
        }
      break;
    }
    case MarkShape::Kind::Circle:
      // For a circle `min` is the centre, and `max` is not read. The points start at the top.
      pts.reserve(65);
      for (int i = 0; i < 64; ++i) {
        const double a = 2 * kPi * i / 64 - kPi / 2;
        pts.emplace_back(shape.min.x + shape.radius * static_cast<float>(std::cos(a)),
                         shape.min.y + shape.radius * static_cast<float>(std::sin(a)));
      }
      break;
    case MarkShape::Kind::Polygon:
    case MarkShape::Kind::Polyline:
      pts = shape.points;
      break;
  }
  if (shape.kind != MarkShape::Kind::Polyline) pts = close_point_ring(std::move(pts));
  return pts;
}

// Cuts a simple polygon of either winding into triangles, three indices into `ring` each, by
// removing one ear (a corner whose triangle holds no other point) at a time. m distinct points
// give m − 2 triangles: the 44 of a rounded rectangle give 42. An empty result means there is
// nothing to fill.
std::vector<std::uint16_t> ear_clip(const std::vector<ImVec2>& ring) {
  std::size_t m = ring.size();
  // The repeated closing point is left out; as it is the last one, the indices still fit the
  // caller's list.
  if (m >= 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) --m;
  std::vector<std::uint16_t> tris;
  if (m < 3 || m > std::numeric_limits<std::uint16_t>::max()) return tris;
  double area = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const ImVec2 a = ring[(i + m - 1) % m], b = ring[i];
    // Sums twice the signed area. Only its sign is used, to make the tests below the same for both
    // windings.
    area += cross(a.x, a.y, b.x, b.y);
  }
  const double sign = area >= 0 ? 1.0 : -1.0;
  std::vector<std::uint16_t> left(m);
  for (std::size_t i = 0; i < m; ++i) left[i] = static_cast<std::uint16_t>(i);
  // Whether p lies on the inner side of the edge from a to b, or on it within the tolerance.
  // Points on a border therefore block an ear too.
  auto edge_ok = [&](ImVec2 a, ImVec2 b, ImVec2 p) {
    return sign * cross(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y, static_cast<double>(p.x) - a.x,
                        static_cast<double>(p.y) - a.y) >= -1e-10;
  };
  while (left.size() > 3) {
    bool found = false;
    for (std::size_t k = 0; k < left.size() && !found; ++k) {
      const std::uint16_t ip = left[(k + left.size() - 1) % left.size()], ic = left[k], in = left[(k + 1) % left.size()];
      const ImVec2 p = ring[ip], c = ring[ic], n = ring[in];
      const double turn = sign * cross(static_cast<double>(c.x) - p.x, static_cast<double>(c.y) - p.y,
                                       static_cast<double>(n.x) - p.x, static_cast<double>(n.y) - p.y);
      // An inward or straight corner is no ear. Written as a negation so that a NaN is passed over
      // as well.
      if (!(turn > 1e-10)) continue;
      bool blocked = false;
      for (std::uint16_t o : left) {
        if (o == ip || o == ic || o == in) continue;
        const ImVec2 q = ring[o];
        if (edge_ok(p, c, q) && edge_ok(c, n, q) && edge_ok(n, p, q)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      tris.insert(tris.end(), {ip, ic, in});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
      found = true;
    }
    // A full round without an ear, as a crossing outline can cause, would repeat for ever; the
    // triangles so far are dropped and no part of a fill is returned.
    if (!found) return {};
  }
  tris.insert(tris.end(), {left[0], left[1], left[2]});
  return tris;
}

MarkStyle mark_style(const std::optional<UiPalette>& palette) {
  MarkStyle s;
  if (!palette) return s;
  s.dark = palette->dark_base;
  s.faint_background = (*palette)[kPaletteFaint];
  s.weak_text = (*palette)[kPaletteWeakText];
  s.text = (*palette)[kPaletteText];
  return s;
}

ImU32 fade_color(ImU32 color, float f) {
  // The half makes the cast round to nearest: 255 at f = 0.5 gives 128.
  const float a = static_cast<float>((color >> IM_COL32_A_SHIFT) & 0xFF) * f + 0.5f;
  const auto alpha = static_cast<ImU32>(std::clamp(a, 0.0f, 255.0f));
  return (color & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// Paints shape by shape, the fill first and its outline over it. Indices beyond the reveal's lists
// count as not yet begun.
void paint_mark_shapes(ImDrawList* painter, const std::vector<MarkShape>& shapes, ImVec2 min, ImVec2 max,
                       const MarkReveal& reveal, float opacity, const MarkStyle& style) {
  const float width = max.x - min.x, height = max.y - min.y;
  // The negated tests also turn away NaN sizes and opacities.
  if (!(width > 0) || !(height > 0) || !(opacity > 0)) return;
  const float side = std::min(width, height);
  for (std::size_t j = 0; j < shapes.size(); ++j) {
    const MarkShape& shape = shapes[j];
    std::vector<ImVec2> pts = shape_outline_points(shape);
    for (ImVec2& p : pts) p = ImVec2(min.x + p.x * width, min.y + p.y * height);
    const ImU32 colour = IM_COL32(shape.rgba[0], shape.rgba[1], shape.rgba[2], shape.rgba[3]);

    float a = (j < reveal.fill_alpha.size() ? reveal.fill_alpha[j] : 0.0f) * shape.opacity * opacity;
    if (shape.filled && a > 0 && shape.kind != MarkShape::Kind::Polyline) {
      if (style.dark) a *= 0.96f;
      const ImU32 fill = fade_color(colour, a);
      const std::vector<std::uint16_t> tris = ear_clip(pts);
      if (!tris.empty()) {
        std::vector<uikit::MeshVertex> verts;
        verts.reserve(pts.size());
        // One vertex for each point, the closing one included, so that the indices from ear_clip
        // apply unchanged.
        for (ImVec2 p : pts) verts.push_back({p, fill});
        // Whole triangles of the mark's own points: the mesh is never refused.
        (void)uikit::draw_mesh(painter, verts, tris);
      }
    }

    const float progress = j < reveal.outline_progress.size() ? reveal.outline_progress[j] : 0.0f;
    if (progress > 0 && pts.size() >= 2) {
      double length = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) length += distance(pts[i - 1], pts[i]);
      // The length still to trace. On a square of side 10 a progress of 0.4 leaves 16: one whole
      // side, then a point 6 along the next.
      double left = std::min(progress, 1.0f) * length;
      std::vector<ImVec2> traced{pts.front()};
      for (std::size_t i = 1; i < pts.size(); ++i) {
        const double seg = distance(pts[i - 1], pts[i]);
        if (seg <= left) {
          traced.push_back(pts[i]);
          left -= seg;
          continue;
        }
        if (seg > 0) {
          // The outline ends inside this segment, at the share of it that the remaining length
          // covers.
          const float t = static_cast<float>(left / seg);
          traced.emplace_back(pts[i - 1].x + (pts[i].x - pts[i - 1].x) * t, pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t);
        }
        break;
      }
      const ImU32 stroke = fade_color(colour, shape.opacity * opacity * (style.dark ? 0.95f : 0.9f));
      if (traced.size() >= 2 && (stroke & IM_COL32_A_MASK))
        painter->AddPolyline(traced.data(), static_cast<int>(traced.size()), stroke, ImDrawFlags_None,
                             std::max(shape.outline_width * side, 0.8f));
    }
  }
}

// Paints from back to front: background, star pattern, base line, sweep, mark. All but the mark
// follow the fade, which is complete after 0.6 seconds.
void paint_brand_mark(ImDrawList* painter, const std::vector<MarkShape>& shapes, ImVec2 min, ImVec2 max, bool still,
                      double time, const MarkStyle& style) {
  const MarkReveal r = reveal_progress(shapes.size(), still, time);
  const float width = max.x - min.x, height = max.y - min.y;
  painter->PushClipRect(min, max, true);
  if (r.fade > 0) {
    uikit::fill_rounded_rect(painter, min, max, {8, 8, 8, 8}, fade_color(style.faint_background, r.fade));
    const ImU32 faint_line = fade_color(style.weak_text, (style.dark ? 0.16f : 0.12f) * r.fade);
    if (faint_line & IM_COL32_A_MASK) {
      // Enough grid steps of 96 from the centre to cover the rectangle at any angle: 300 by 400
      // has a diagonal of 500, so 6 steps each way. The limit of 32 bounds the work, and NaN is
      // caught because converting it to an integer is undefined.
      const double reach = std::ceil(std::sqrt(double(width) * width + double(height) * height) / 96);
      const int g = std::isnan(reach) ? 0 : static_cast<int>(std::clamp(reach, 0.0, 32.0));
      const float cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
      const float ca = std::cos(r.star_angle), sa = std::sin(r.star_angle);
      ImVec2 star[16];
      for (int a = -g; a <= g; ++a)
        for (int b = -g; b <= g; ++b) {
          // The grid turns about the centre by the same angle as each star, so the pattern moves
          // as one piece.
          const float sx = cx + ca * 96.0f * a - sa * 96.0f * b, sy = cy + sa * 96.0f * a + ca * 96.0f * b;
          for (int k = 0; k < 16; ++k) {
            const float ang = r.star_angle - std::numbers::pi_v<float> / 2 + k * std::numbers::pi_v<float> / 8;
            // Alternating radii make a star of eight points. The outer 48 is half the grid step,
            // so neighbours touch at their tips.
            const float d = k % 2 == 0 ? 48.0f : 24.0f;
            star[k] = ImVec2(sx + d * std::cos(ang), sy + d * std::sin(ang));
          }
          painter->AddPolyline(star, 16, faint_line, ImDrawFlags_Closed, 0.7f);
        }
      painter->AddLine(ImVec2(min.x, max.y - 1), ImVec2(max.x, max.y - 1), faint_line, 0.7f);
    }
    // The sweep's left end runs from 180 left of the rectangle to its right edge, so it enters and
    // leaves out of sight.
    const float x0 = (180 + width) * r.sweep_phase + min.x - 180;
    for (int i = 0; i < 30; ++i) {
      // Brightness grows with the square towards the leading right end: segment 15 of 30 has a
      // quarter of the full strength.
      const float f = (static_cast<float>(i) / 30) * (static_cast<float>(i) / 30) * r.fade * (style.dark ? 0.8f : 0.6f);
      const ImU32 c = fade_color(IM_COL32(79, 70, 229, 255), f);
      if (c & IM_COL32_A_MASK)
        painter->AddLine(ImVec2(x0 + 3.0f * i, max.y - 1), ImVec2(x0 + 3.0f * i + 3, max.y - 1), c, 1.2f);
    }
  }
  // Keeps 9 free above and below the mark. In a rectangle too low for that the side is 0 and
  // paint_mark_shapes draws nothing.
  const float sq = std::max(std::min(height - 18, width), 0.0f);
  const ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  paint_mark_shapes(painter, shapes, ImVec2(c.x - sq / 2, c.y - sq / 2), ImVec2(c.x + sq / 2, c.y + sq / 2), r, 1.0f,
                    style);
  painter->PopClipRect();
}

void paint_brand_mark_in_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, const MarkStyle& style) {
  // Still, so the time only has to lie past the reveal.
  paint_brand_mark(painter, build_brand_mark_shapes(), min, max, true, 2.0, style);
}

// Paints the mark with its title below and returns the title's box, which is given even while the
// title is still invisible.
MarkRect paint_mark_with_title(ImDrawList* painter, const std::vector<MarkShape>& shapes,
                               const MarkTitleParams& params, const MarkStyle& style) {
  const double d = std::isfinite(params.duration) && params.duration > 0 ? std::min(params.duration, 1.4) : 1.4;
  const double p = (std::isfinite(params.elapsed) ? std::max(params.elapsed, 0.0) : 0.0) / d;
  // Stretches the reveal's 1.75 seconds over the duration, so it ends when p reaches 1: halfway
  // through, the reveal stands at 0.875 seconds.
  const MarkReveal r = reveal_progress(shapes.size(), params.still, 1.75 * p);
  float title_fade = 1;
  if (!params.still) {
    // The title fades in over the last 48 percent of the duration; at p = 0.76 it is at half
    // strength.
    const float u = clamp01(static_cast<float>((p - 0.52) / 0.48));
    title_fade = (3 - 2 * u) * u * u;
  }
  const float w = std::isfinite(params.opacity) ? clamp01(params.opacity) : 0.0f;
  const float width = params.max.x - params.min.x, height = params.max.y - params.min.y;
  // Raised by 64 to leave room for the title.
  const float cx = (params.min.x + params.max.x) / 2, cy = (params.min.y + params.max.y) / 2 - 64;
  float side = std::min(0.36f * height, 0.4f * width);
  // A NaN height leaves the width to decide; if that is NaN too, the side becomes 0.
  if (std::isnan(side)) side = 0.4f * width;
  side = std::clamp(std::isnan(side) ? 0.0f : side, 0.0f, 164.0f);

  painter->PushClipRect(params.min, params.max, true);
  paint_mark_shapes(painter, shapes, ImVec2(cx - side / 2, cy - side / 2), ImVec2(cx + side / 2, cy + side / 2), r, w,
                    style);
  ImFont* font = ImGui::GetFont();
  constexpr float kTitleSize = 34;
  const ImVec2 size = font->CalcTextSizeA(kTitleSize, std::numeric_limits<float>::max(), 0, params.title.c_str(),
                                          params.title.c_str() + params.title.size());
  const ImVec2 centre(cx, cy + side / 2 + 30);
  MarkRect title{ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), ImVec2(centre.x + size.x / 2, centre.y + size.y / 2)};
  const ImU32 colour = fade_color(style.text, title_fade * w);
  if (colour & IM_COL32_A_MASK)
    painter->AddText(font, kTitleSize, title.min, colour, params.title.c_str(), params.title.c_str() + params.title.size());
  painter->PopClipRect();
  return title;
}

}  // namespace qw::desktop
