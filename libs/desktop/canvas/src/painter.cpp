/*
 * Turns drawing calls in screen points into Dear ImGui draw list commands. A shape with a NaN or
 * infinite coordinate is dropped, since such a value would reach the vertex data. Colours come in
 * with their channels already multiplied by alpha and are divided back just before they go to the
 * list. The painter keeps its own stack of clip rectangles beside the list's, so that the current
 * one can be asked for, and each push needs its pop.
 */
#include "qw/desktop/canvas/painter.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "qw/uikit/painter.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

bool finite(ScreenPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(float v) { return std::isfinite(v); }
ImVec2 im(ScreenPoint p) { return {p.x, p.y}; }

// The toolkit blends straight colours.
ImU32 straight(Rgba c) {
  // Zero alpha would divide by zero below, and a fully transparent colour draws nothing anyway.
  if (c.a == 0) return 0;
  auto un = [&](std::uint8_t v) {
    // Adding half the alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
    // limit catches a channel larger than its alpha, which would spill into the next byte.
    return static_cast<ImU32>(std::min(255, (static_cast<int>(v) * 255 + c.a / 2) / c.a));
  };
  return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

// One bad point empties the whole result, so the callers' minimum counts reject the shape instead
// of drawing it with a corner missing.
std::vector<ImVec2> finite_points(std::span<const ScreenPoint> points) {
  std::vector<ImVec2> out;
  out.reserve(points.size());
  for (ScreenPoint p : points) {
    if (!finite(p)) return {};
    out.push_back(im(p));
  }
  return out;
}

}  // namespace

Rgba scale_rgba(Rgba c, double f) {
  auto s = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(v * f + 0.5), 0.0, 255.0));
  };
  return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

// The first clip is only remembered here and not pushed to the list, which is why pop_clip never
// removes it.
DrawListPainter::DrawListPainter(uikit::Window& window, ImDrawList* list, ScreenRect clip)
    : window_(window), list_(list), clips_{clip} {}

void DrawListPainter::fill_rect(ScreenPoint min, ScreenPoint max, Rgba color, float radius) {
  if (!finite(min) || !finite(max) || !finite(radius)) return;
  list_->AddRectFilled(im(min), im(max), straight(color), radius);
}

void DrawListPainter::stroke_rect(ScreenPoint min, ScreenPoint max, Rgba color, float width, float radius) {
  if (!finite(min) || !finite(max) || !finite(width) || !finite(radius)) return;
  list_->AddRect(im(min), im(max), straight(color), radius, 0, width);
}

void DrawListPainter::line(ScreenPoint a, ScreenPoint b, Rgba color, float width) {
  if (!finite(a) || !finite(b) || !finite(width)) return;
  list_->AddLine(im(a), im(b), straight(color), width);
}

// Visibility is decided at the moment of painting, so the line blinks only if it is painted again
// with a later time.
void CanvasPainter::blinking_line(ScreenPoint a, ScreenPoint b, Rgba color, float width, double seconds) {
  if (uikit::Window::blink_shown(seconds)) line(a, b, color, width);
}

void DrawListPainter::blinking_line(ScreenPoint a, ScreenPoint b, Rgba color, float width, double) {
  if (!finite(a) || !finite(b) || !finite(width)) return;
  window_.add_blinking_line(list_, im(a), im(b), straight(color), width);
}

void DrawListPainter::dashed_segment(ScreenPoint a, ScreenPoint b, Rgba color, float width, float dash, float gap) {
  if (!finite(a) || !finite(b) || !finite(width)) return;
  uikit::dashed_line(list_, im(a), im(b), dash, gap, straight(color), width);
}

void DrawListPainter::polyline(std::span<const ScreenPoint> points, bool closed, Rgba color, float width) {
  std::vector<ImVec2> p = finite_points(points);
  if (p.size() < 2 || !finite(width)) return;
  list_->AddPolyline(p.data(), static_cast<int>(p.size()), straight(color), closed ? ImDrawFlags_Closed : 0, width);
}

void DrawListPainter::fill_polygon(std::span<const ScreenPoint> points, Rgba color) {
  std::vector<ImVec2> p = finite_points(points);
  if (p.size() < 3) return;
  uikit::fill_polygon(list_, p, straight(color));
}

void DrawListPainter::circle(ScreenPoint center, float radius, Rgba color, float width) {
  if (!finite(center) || !finite(radius) || !finite(width)) return;
  list_->AddCircle(im(center), radius, straight(color), 0, width);
}

void DrawListPainter::fill_circle(ScreenPoint center, float radius, Rgba color) {
  if (!finite(center) || !finite(radius)) return;
  list_->AddCircleFilled(im(center), radius, straight(color));
}

void DrawListPainter::text(ScreenPoint at, std::string_view text, float size, Rgba color, float wrap_width) {
  if (!finite(at) || text.empty()) return;
  // Both ends of the text are passed because a string_view need not end in a null. A wrap width of
  // 0 means no wrapping to ImGui, and negative or non-finite widths become that.
  list_->AddText(ImGui::GetFont(), size, im(at), straight(color), text.data(), text.data() + text.size(),
                 finite(wrap_width) ? std::max(wrap_width, 0.0f) : 0.0f);
}

ScreenPoint DrawListPainter::text_size(std::string_view text, float size, float wrap_width) {
  // The wrap rule has to match text(), or measured and drawn sizes would differ.
  ImVec2 s = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, finite(wrap_width) ? std::max(wrap_width, 0.0f) : 0.0f,
                                             text.data(), text.data() + text.size());
  return {s.x, s.y};
}

// Callers divide by this, so it is kept above zero.
float DrawListPainter::pixels_per_point() const { return std::max(window_.pixels_per_point(), 0.01f); }

ScreenRect DrawListPainter::clip() const { return clips_.back(); }

void DrawListPainter::push_clip(const ScreenRect& rect) {
  clips_.push_back(rect);
  list_->PushClipRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), true);
}

void DrawListPainter::pop_clip() {
  if (clips_.size() > 1) {
    clips_.pop_back();
    list_->PopClipRect();
  }
}

}  // namespace qw::desktop
