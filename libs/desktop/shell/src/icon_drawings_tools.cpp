// The icons of the canvas tools.
#include <cmath>

#include "icon_drawings.hpp"

namespace qw::desktop::icons {

namespace {

// Only tool-direct gets the outlined arrow; any other name gets the filled one.
void selection(const IconPen& pen, std::string_view name) { paint_selection_arrow(pen, name == "tool-direct"); }

void page_tool(const IconPen& pen, std::string_view) {
  folded_page(pen, V(3, 2.5f), V(12.5f, 15), 3);
  // Scaled by 0.62, the arrow runs from its tip at (10.5, 8.5) to about (16.7, 18.1), so it
  // overlaps the page's lower right corner but stays inside the 20 unit box.
  small_arrow(pen, V(10.5f, 8.5f), 0.62f);
}

void gap_tool(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(2.5f, 3), V(7, 17));
  icon_rect(pen, V(13, 3), V(17.5f, 17));
  // The barbs of double_arrow reach about 1.7 units back along the shaft, so on this 3.6 unit
  // shaft the two heads just miss each other. A shorter shaft would make them overlap.
  double_arrow(pen, V(8.2f, 10), V(11.8f, 10));
  icon_polyline(pen, {V(10, 3.5f), V(10, 6.5f)});
  icon_polyline(pen, {V(10, 13.5f), V(10, 16.5f)});
}

void collector(const IconPen& pen, std::string_view name) {
  // A tray whose top is open from x 6.5 to 13.5, where the arrow passes. The arrow's direction is
  // all that tells the two icons apart: into the tray for tool-collector, out of it for any other
  // name.
  icon_polyline(pen, {V(3, 11), V(3, 17), V(17, 17), V(17, 11)});
  icon_polyline(pen, {V(3, 11), V(6.5f, 11)});
  icon_polyline(pen, {V(13.5f, 11), V(17, 11)});
  if (name == "tool-collector") arrow(pen, V(10, 2), V(10, 13));
  else arrow(pen, V(10, 14), V(10, 2.5f));
}

void type_tool(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(4, 6), V(4, 3.5f), V(16, 3.5f), V(16, 6)});
  icon_polyline(pen, {V(10, 3.5f), V(10, 16.5f)});
  icon_polyline(pen, {V(7.5f, 16.5f), V(12.5f, 16.5f)});
}

void type_variant(const IconPen& pen, std::string_view name) {
  // A smaller T and how its text runs.
  icon_polyline(pen, {V(3, 3), V(11, 3)});
  icon_polyline(pen, {V(7, 3), V(7, 11.5f)});
  if (name == "tool-type-vertical") {
    arrow(pen, V(15, 3), V(15, 17));
    return;
  }
  // The sweep of 1.5 radians is centred on straight up, since it starts 0.75 before -pi/2. With y
  // growing downwards the arc peaks at (10, 14) and falls to about y 17.5 at x 1.1 and 18.9, a
  // shallow hill below the T.
  std::vector<V> path = icon_arc_points(V(10, 27), 13, -kPi / 2 - 0.75f, 1.5f, 0, 6);
  icon_polyline(pen, path);
}

void line(const IconPen& pen, std::string_view) { icon_polyline(pen, {V(4, 16), V(16, 4)}); }

void pen_tool(const IconPen& pen, std::string_view name) {
  if (name == "tool-anchor") {
    // The convert-direction caret: a corner with its handle.
    icon_polyline(pen, {V(4, 17), V(10, 5), V(16, 17)});
    icon_fill_rect(pen, V(8.4f, 3.4f), V(11.6f, 6.6f));
    icon_polyline(pen, {V(5, 5), V(15, 5)});
    return;
  }
  // The plain pen is centred. Other names move the nib 2.5 units left, which puts its right corner
  // at 12.5 and leaves x 13 to 19 free for the plus or minus sign.
  const float dx = name == "tool-pen" ? 0.0f : -2.5f;
  auto M = [dx](float x, float y) { return V(x + dx, y); };
  icon_polygon(pen, {M(10, 2), M(15, 9), M(12.5f, 15), M(7.5f, 15), M(5, 9)});
  icon_polyline(pen, {M(10, 2), M(10, 9)});
  icon_fill_circle(pen, M(10, 10.2f), 1.2f);
  icon_polyline(pen, {M(7.5f, 17.5f), M(12.5f, 17.5f)});
  if (name == "tool-pen-add") {
    icon_polyline(pen, {V(16, 12), V(16, 18)});
    icon_polyline(pen, {V(13, 15), V(19, 15)});
  } else if (name == "tool-pen-delete") {
    icon_polyline(pen, {V(13, 15), V(19, 15)});
  }
}

void pencil(const IconPen& pen, std::string_view name) {
  icon_polygon(pen, {V(3.5f, 16.5f), V(4.2f, 12.8f), V(13, 4), V(16, 7), V(7.2f, 15.8f)});
  icon_polyline(pen, {V(4.2f, 12.8f), V(7.2f, 15.8f)});
  // The two back corners lie on the long edges of the sharpened end, so the filled lead follows
  // the outline drawn above.
  icon_fill_triangle(pen, V(3.5f, 16.5f), V(3.9f, 14.4f), V(5.6f, 16.1f));
  if (name == "tool-erase") {
    // The filled block ends at the line from (11.3, 5.7) to (14.3, 8.7), the same line the plain
    // pencil draws as its band. Move both together if the body changes.
    icon_fill_path(pen, {V(13, 4), V(16, 7), V(14.3f, 8.7f), V(11.3f, 5.7f)});
    IconPen thin = with_width(pen, 1.0f);
    icon_polyline(thin, {V(11, 18), V(12.5f, 18)});
    icon_polyline(thin, {V(14, 18), V(15.5f, 18)});
  } else if (name == "tool-smooth") {
    icon_polyline(pen, {V(10, 17), V(12, 15.2f), V(14, 17), V(16, 15.2f), V(18, 17)});
  } else {
    icon_polyline(pen, {V(11.3f, 5.7f), V(14.3f, 8.7f)});
  }
}

// Returns the corners of a regular polygon, starting at angle `turn` in radians and going
// clockwise on screen, as y grows downwards. Six sides of radius 7 round (10, 10) with no turn
// give (17, 10), then about (13.5, 16.1), so the hexagon has a flat top and bottom. The first
// corner is not repeated, so draw the result with icon_polygon, which closes it.
std::vector<V> polygon_points(int sides, float r, V centre, float turn) {
  std::vector<V> p;
  for (int i = 0; i < sides; ++i) {
    float t = turn + static_cast<float>(i) * 2 * kPi / static_cast<float>(sides);
    p.emplace_back(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
  }
  return p;
}

// A frame tool: the shape with the cross of an empty graphics frame.
void frame_tool(const IconPen& pen, std::string_view name) {
  if (name == "tool-rect-frame") {
    icon_rect(pen, V(3.5f, 4.5f), V(16.5f, 15.5f));
    icon_polyline(pen, {V(3.5f, 4.5f), V(16.5f, 15.5f)});
    icon_polyline(pen, {V(16.5f, 4.5f), V(3.5f, 15.5f)});
  } else if (name == "tool-ellipse-frame") {
    icon_ellipse(pen, 7, 5.5f);
    // The ends sit on the ellipse at 45 degrees of its parameter: 7 * 0.707 is about 4.9 across
    // and 5.5 * 0.707 about 3.9 down from the centre. They must be worked out again if the radii
    // change.
    icon_polyline(pen, {V(5.1f, 6.1f), V(14.9f, 13.9f)});
    icon_polyline(pen, {V(14.9f, 6.1f), V(5.1f, 13.9f)});
  } else {
    auto hex = polygon_points(6, 7, V(10, 10), 0);
    icon_polygon(pen, hex);
    IconPen thin = with_width(pen, 1.0f);
    // Corners i and i + 3 of a hexagon face each other, so each of these lines passes through the
    // centre.
    icon_polyline(thin, {hex[0], hex[3]});
    icon_polyline(thin, {hex[1], hex[4]});
    icon_polyline(thin, {hex[2], hex[5]});
  }
}

// Uses the same outlines as frame_tool, without the cross. The rectangle is the fallback, which
// serves both tool-rect and screen-normal.
void shape_tool(const IconPen& pen, std::string_view name) {
  if (name == "tool-ellipse") icon_ellipse(pen, 7, 5.5f);
  else if (name == "tool-polygon") icon_polygon(pen, polygon_points(6, 7, V(10, 10), 0));
  else icon_rect(pen, V(3.5f, 4.5f), V(16.5f, 15.5f));
}

void scissors(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(6, 15), 2.5f);
  icon_circle(pen, V(14, 15), 2.5f);
  // Each blade starts on the rim of its ring, about 2.5 units from the ring's centre, and the two
  // cross at (10, 9).
  icon_polyline(pen, {V(7.4f, 12.9f), V(14, 3)});
  icon_polyline(pen, {V(12.6f, 12.9f), V(6, 3)});
}

void free_transform(const IconPen& pen, std::string_view) {
  IconPen thin = with_width(pen, 1.0f);
  icon_rect(thin, V(3.5f, 3.5f), V(13.5f, 13.5f));
  // Handles on the four corners and on the middles of the top and left sides, each a solid square
  // 2.6 units wide centred on the thin frame.
  for (V c : {V(3.5f, 3.5f), V(13.5f, 3.5f), V(3.5f, 13.5f), V(13.5f, 13.5f), V(8.5f, 3.5f), V(3.5f, 8.5f)})
    icon_fill_rect(pen, V(c.x - 1.3f, c.y - 1.3f), V(c.x + 1.3f, c.y + 1.3f));
  small_arrow(pen, V(11, 9), 0.55f);
}

void rotate_tool(const IconPen& pen, std::string_view) {
  auto arc_points = icon_open_arc_points(0, 24);
  icon_polyline(pen, arc_points);
  const V end = arc_points.back();
  // The point just before the end gives the head its direction along the curve. This needs an arc
  // of at least two points.
  const V before = arc_points[arc_points.size() - 2];
  arrow_head(pen, end, before, 3);
  icon_fill_circle(pen, V(10, 10), 1.4f);
}

void scale_tool(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 10), V(10, 17));
  IconPen thin = with_width(pen, 1.0f);
  // The larger outline is left open at the lower left, stopping 2.5 units short of the small box
  // on both sides, so the two shapes never touch.
  icon_polyline(thin, {V(3, 7.5f), V(3, 3), V(17, 3), V(17, 17), V(12.5f, 17)});
  arrow(pen, V(8, 12), V(15, 5));
}

void shear_tool(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(7, 6), V(17, 6), V(13, 16), V(3, 16)});
  // The arrows run in opposite directions, right above the shape and left below it, matching the
  // way its top edge is shifted 4 units right of its bottom edge.
  arrow(pen, V(9, 2.5f), V(16, 2.5f));
  arrow(pen, V(11, 18.5f), V(4, 18.5f));
}

void gradient_tool(const IconPen& pen, std::string_view name) {
  icon_rect(pen, V(2.5f, 2.5f), V(17.5f, 17.5f));
  icon_fill_circle(pen, V(5.5f, 14.5f), 1.5f);
  arrow(pen, V(5.5f, 14.5f), V(14.5f, 5.5f));
  if (name == "tool-gradient") {
    icon_fill_rect(pen, V(2.5f, 2.5f), V(4, 17.5f));
    icon_fill_rect(pen, V(5.5f, 2.5f), V(6.5f, 8));
  } else {
    // Feathering: dots that fade out along the edge.
    float r = 1.5f;
    // The radius shrinks after each dot is drawn, so the first keeps its full size: 1.5, 1.08,
    // 0.78, then 0.56.
    for (float y : {4.5f, 7.5f, 10.5f, 13.5f}) {
      icon_fill_circle(pen, V(15.2f, y), r);
      r *= 0.72f;
    }
  }
}

void note_tool(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(3, 3), V(17, 3), V(17, 13), V(11.5f, 13), V(7.5f, 17), V(7.5f, 13), V(3, 13)});
  icon_polyline(pen, {V(6, 6.5f), V(14, 6.5f)});
  icon_polyline(pen, {V(6, 9.5f), V(12, 9.5f)});
}

void eyedropper(const IconPen& pen, std::string_view name) {
  icon_polygon(pen, {V(3.2f, 16.8f), V(3.5f, 14.5f), V(10.5f, 7.5f), V(12.5f, 9.5f), V(5.5f, 16.5f)});
  icon_polyline(pen, {V(9.5f, 6.5f), V(13.5f, 10.5f)});
  icon_fill_circle(pen, V(14.3f, 5.7f), 2.6f);
  if (name == "tool-color-theme") {
    // Three swatches, each 2.2 units wide and set 3 apart, which leaves gaps of 0.8.
    for (float x : {10.5f, 13.5f, 16.5f}) icon_fill_rect(pen, V(x - 1.1f, 14.5f), V(x + 1.1f, 17.5f));
  }
}

void measure_tool(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(2, 14), V(14, 2), V(18, 6), V(6, 18)});
  IconPen thin = with_width(pen, 1.0f);
  for (float t : {0.25f, 0.42f, 0.58f, 0.75f}) {
    // Walks along the ruler's upper left edge from (2, 14) to (14, 2); t = 0.25 gives (5, 11).
    // Each tick then runs at a right angle into the ruler, 0.707 being the x and y share of a 45
    // degree line.
    V on(2 + 12 * t, 14 - 12 * t);
    // Comparing floats exactly works here because t holds the very literals listed in the loop.
    float len = t == 0.42f || t == 0.75f ? 2.8f : 1.8f;
    icon_polyline(thin, {on, V(on.x + len * 0.707f, on.y + len * 0.707f)});
  }
}

void hand_tool(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(6, 11), V(6, 5)});
  icon_polyline(pen, {V(8.5f, 10), V(8.5f, 3.5f)});
  icon_polyline(pen, {V(11, 10), V(11, 4)});
  icon_polyline(pen, {V(13.5f, 10.5f), V(13.5f, 6)});
  // One open line from the foot of the first finger round the thumb and palm to the foot of the
  // last, so the fingers stay open at their base.
  icon_polyline(pen, {V(6, 11), V(4, 9), V(3, 10), V(6.5f, 16.5f), V(13.5f, 17.5f), V(15, 13), V(13.5f, 10.5f)});
}

void zoom_tool(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(8.5f, 8.5f), 5.5f);
  // The handle starts about 5.7 units from the lens centre, just outside the ring of radius 5.5.
  icon_polyline(with_width(pen, 2.0f), {V(12.5f, 12.5f), V(17.5f, 17.5f)});
}

// Maps each name to the function that draws it. Where several names share a function, it picks the
// variant by comparing the name, so a name changed here must be changed there too or it falls into
// the fallback branch. The order is free, because icon_table sorts the merged list.
constexpr Entry kToolIcons[] = {
    {"screen-normal", shape_tool},
    {"shape-line", line},
    {"tool-anchor", pen_tool},
    {"tool-collector", collector},
    {"tool-color-theme", eyedropper},
    {"tool-direct", selection},
    {"tool-ellipse", shape_tool},
    {"tool-ellipse-frame", frame_tool},
    {"tool-erase", pencil},
    {"tool-eyedropper", eyedropper},
    {"tool-free-transform", free_transform},
    {"tool-gap", gap_tool},
    {"tool-gradient", gradient_tool},
    {"tool-gradient-feather", gradient_tool},
    {"tool-hand", hand_tool},
    {"tool-line", line},
    {"tool-measure", measure_tool},
    {"tool-note", note_tool},
    {"tool-page", page_tool},
    {"tool-pen", pen_tool},
    {"tool-pen-add", pen_tool},
    {"tool-pen-delete", pen_tool},
    {"tool-pencil", pencil},
    {"tool-placer", collector},
    {"tool-polygon", shape_tool},
    {"tool-polygon-frame", frame_tool},
    {"tool-rect", shape_tool},
    {"tool-rect-frame", frame_tool},
    {"tool-rotate", rotate_tool},
    {"tool-scale", scale_tool},
    {"tool-scissors", scissors},
    {"tool-selection", selection},
    {"tool-shear", shear_tool},
    {"tool-smooth", pencil},
    {"tool-type", type_tool},
    {"tool-type-path", type_variant},
    {"tool-type-vertical", type_variant},
    {"tool-zoom", zoom_tool},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const Entry> tool_icons() { return kToolIcons; }

}  // namespace qw::desktop::icons
