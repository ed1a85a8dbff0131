/*
 * Keeps each drawing call as a Drawn, in call order, so a test can count shapes by operation and
 * colour or read their points. The pixel density, clip and text measures it reports are simple
 * fixed rules or fields a test sets beforehand. The recording grows until the test clears it.
 */
#pragma once
// A painter that keeps every shape it is given, for tests of what the
// canvas draws.
#include <cmath>
#include <string>
#include <vector>

#include "qw/desktop/canvas/painter.hpp"

namespace qw::desktop::testing {

// What the fields hold depends on the operation: rectangles keep two opposite corners, circles
// their centre and then (r, r), and a text its font size in width. Corner rounding, dash lengths
// and whether a polyline is closed are not kept.
struct Drawn {
  std::string op;  // "fill_rect", "stroke_rect", "line", "dashed", "polyline", "polygon", "circle", "dot", "text"
  Rgba color;
  float width = 0;
  std::vector<ScreenPoint> points;
  std::string text;
  float wrap = 0;  // the text's wrap width
};

class RecordingPainter : public CanvasPainter {
 public:
  std::vector<Drawn> drawn;
  float ppp = 1;
  // Wide open unless a test narrows it. It is only reported to the caller: shapes outside it are
  // still recorded, so leaving them out is up to the code under test.
  ScreenRect clip_rect{-1e6f, -1e6f, 1e6f, 1e6f};

  void fill_rect(ScreenPoint a, ScreenPoint b, Rgba c, float = 0) override { drawn.push_back({"fill_rect", c, 0, {a, b}, {}}); }
  void stroke_rect(ScreenPoint a, ScreenPoint b, Rgba c, float w, float = 0) override {
    drawn.push_back({"stroke_rect", c, w, {a, b}, {}});
  }
  void line(ScreenPoint a, ScreenPoint b, Rgba c, float w) override { drawn.push_back({"line", c, w, {a, b}, {}}); }
  void dashed_segment(ScreenPoint a, ScreenPoint b, Rgba c, float w, float, float) override {
    drawn.push_back({"dashed", c, w, {a, b}, {}});
  }
  void polyline(std::span<const ScreenPoint> pts, bool, Rgba c, float w) override {
    drawn.push_back({"polyline", c, w, {pts.begin(), pts.end()}, {}});
  }
  void fill_polygon(std::span<const ScreenPoint> pts, Rgba c) override {
    drawn.push_back({"polygon", c, 0, {pts.begin(), pts.end()}, {}});
  }
  void circle(ScreenPoint at, float r, Rgba c, float w) override { drawn.push_back({"circle", c, w, {at, {r, r}}, {}}); }
  void fill_circle(ScreenPoint at, float r, Rgba c) override { drawn.push_back({"dot", c, 0, {at, {r, r}}, {}}); }
  void text(ScreenPoint at, std::string_view t, float size, Rgba c, float wrap = 0) override {
    drawn.push_back({"text", c, size, {at}, std::string(t), wrap});
  }
  // Each byte half the size wide; a wrapped text fills its lines.
  ScreenPoint text_size(std::string_view t, float size, float wrap = 0) override {
    // Measured in bytes, so a character of several bytes counts as several. 50 bytes at size 11
    // are 275 points wide; with a wrap of 260 the result is 260 by 22.
    const float width = size * 0.5f * static_cast<float>(t.size());
    if (!(wrap > 0) || width <= wrap) return {width, size};
    return {wrap, size * std::ceil(width / wrap)};
  }
  float pixels_per_point() const override { return ppp; }
  ScreenRect clip() const override { return clip_rect; }
  // Clips pushed while painting are ignored, so clip() keeps returning what the test set.
  void push_clip(const ScreenRect&) override {}
  void pop_clip() override {}

  std::size_t count(std::string_view op, Rgba color) const {
    std::size_t n = 0;
    for (const Drawn& d : drawn)
      if (d.op == op && d.color == color) ++n;
    return n;
  }
  std::size_t count_color(Rgba color) const {
    std::size_t n = 0;
    for (const Drawn& d : drawn)
      if (d.color == color) ++n;
    return n;
  }
};

}  // namespace qw::desktop::testing
