#pragma once
// The view a document window keeps of a document's canvas (scroll, zoom,
// quarter turns), and the transform of one frame that every conversion
// between screen points and canvas points goes through.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/doc/item.hpp"

namespace qw::desktop {

inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 40.0;

// One document's view in one window.
struct CanvasView {
  Point origin{-100, -100};  // the canvas point at the canvas rectangle's top left, before rotation
  double zoom = 0.5;         // screen points per canvas point
  std::uint8_t rotation = 0;  // quarter turns clockwise; only the two low bits count
  bool fitted = false;        // fitted once to its spread on first display
  bool operator==(const CanvasView&) const = default;
};

// A power zoom under way: the zoom the view returns to and the canvas point
// it returns centred on.
struct PowerZoom {
  bool active = false;
  double zoom = 1.0;
  Point at;
  bool operator==(const PowerZoom&) const = default;
};

// Which view: a document's views in the two windows, and its views of the
// document spreads and of the parent spreads, are all kept apart.
struct ViewKey {
  std::uint64_t uid = 0;       // the document slot's uid
  std::uint8_t window = 0;     // 0 the main window, 1 the second document window
  bool parents = false;        // the view of the parent spreads
  bool operator==(const ViewKey&) const = default;
};

struct ViewKeyHash {
  std::size_t operator()(const ViewKey& k) const noexcept {
    return std::hash<std::uint64_t>()(k.uid * 4 + k.window * 2u + (k.parents ? 1u : 0u));
  }
};

// A screen rectangle in points.
struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ScreenRect&) const = default;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct ScreenPoint {
  float x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The mapping of one frame, made from the active view and the canvas
// rectangle.
struct ViewTransform {
  Point view_origin;
  ScreenPoint screen_origin;  // the canvas rectangle's top left
  double zoom = 1;
  ScreenPoint center;         // the canvas rectangle's centre, about which the picture turns
  std::uint8_t rotation = 0;  // 0 to 3
};

ViewTransform make_view_transform(const CanvasView& view, const ScreenRect& canvas);

// (p − screen origin) / zoom + view origin, the rotation undone first.
Point screen_to_canvas_point(const ViewTransform& t, ScreenPoint p);
// (p − view origin) × zoom + screen origin, then turned about the centre.
ScreenPoint canvas_to_screen_point(const ViewTransform& t, Point p);
// A screen vector with the view's rotation undone (no scaling).
ScreenPoint screen_vector_to_canvas(const ViewTransform& t, ScreenPoint v);

// The item's outline on screen, one polyline per sub-path: its path through
// its own transform, then its spread placement, flattened to a quarter of a
// screen point. A closed sub-path ends with its first point again.
std::vector<std::vector<ScreenPoint>> item_outline_polylines(const doc::Item& item, const ViewTransform& t,
                                                             const Transform& placement);

}  // namespace qw::desktop
