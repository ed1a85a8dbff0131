#pragma once
// What the canvas draws with: a small painter of screen-point shapes in
// premultiplied RGBA colours. The window's painter draws into a Dear ImGui
// draw list; tests record the calls. Shapes with a coordinate that is not
// finite are dropped by the painter, so a document's damaged geometry never
// reaches the toolkit.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/canvas_view.hpp"

struct ImDrawList;

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// Premultiplied alpha, as the canvas's colour tables give them.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Each channel × f, rounded and kept within 0 … 255.
Rgba scale_rgba(Rgba c, double f);

class CanvasPainter {
 public:
  virtual ~CanvasPainter() = default;
  virtual void fill_rect(ScreenPoint min, ScreenPoint max, Rgba color, float radius = 0) = 0;
  virtual void stroke_rect(ScreenPoint min, ScreenPoint max, Rgba color, float width, float radius = 0) = 0;
  virtual void line(ScreenPoint a, ScreenPoint b, Rgba color, float width) = 0;
  // A line that blinks (the text caret), drawn here when it shows at
  // `seconds` of the toolkit's clock; the window's painter hands it to the
  // window, which blinks it between frames by itself.
  virtual void blinking_line(ScreenPoint a, ScreenPoint b, Rgba color, float width, double seconds);
  virtual void dashed_segment(ScreenPoint a, ScreenPoint b, Rgba color, float width, float dash, float gap) = 0;
  virtual void polyline(std::span<const ScreenPoint> points, bool closed, Rgba color, float width) = 0;
  virtual void fill_polygon(std::span<const ScreenPoint> points, Rgba color) = 0;
  virtual void circle(ScreenPoint center, float radius, Rgba color, float width) = 0;
  virtual void fill_circle(ScreenPoint center, float radius, Rgba color) = 0;
  // Text with its top left at `at`, broken into lines no wider than
  // `wrap_width` where that is above 0 (at spaces, or anywhere in a word
  // wider than the line).
  virtual void text(ScreenPoint at, std::string_view text, float size, Rgba color, float wrap_width = 0) = 0;
  virtual ScreenPoint text_size(std::string_view text, float size, float wrap_width = 0) = 0;
  virtual float pixels_per_point() const = 0;
  virtual ScreenRect clip() const = 0;
  virtual void push_clip(const ScreenRect& rect) = 0;
  virtual void pop_clip() = 0;
};

// The painter of a window's draw list.
class DrawListPainter : public CanvasPainter {
 public:
  DrawListPainter(uikit::Window& window, ImDrawList* list, ScreenRect clip);
  void fill_rect(ScreenPoint min, ScreenPoint max, Rgba color, float radius = 0) override;
  void stroke_rect(ScreenPoint min, ScreenPoint max, Rgba color, float width, float radius = 0) override;
  void line(ScreenPoint a, ScreenPoint b, Rgba color, float width) override;
  void blinking_line(ScreenPoint a, ScreenPoint b, Rgba color, float width, double seconds) override;
  void dashed_segment(ScreenPoint a, ScreenPoint b, Rgba color, float width, float dash, float gap) override;
  void polyline(std::span<const ScreenPoint> points, bool closed, Rgba color, float width) override;
  void fill_polygon(std::span<const ScreenPoint> points, Rgba color) override;
  void circle(ScreenPoint center, float radius, Rgba color, float width) override;
  void fill_circle(ScreenPoint center, float radius, Rgba color) override;
  void text(ScreenPoint at, std::string_view text, float size, Rgba color, float wrap_width = 0) override;
  ScreenPoint text_size(std::string_view text, float size, float wrap_width = 0) override;
  float pixels_per_point() const override;
  ScreenRect clip() const override;
  void push_clip(const ScreenRect& rect) override;
  void pop_clip() override;
  ImDrawList* draw_list() const { return list_; }

 private:
  uikit::Window& window_;
  ImDrawList* list_;
  std::vector<ScreenRect> clips_;
};

}  // namespace qw::desktop
