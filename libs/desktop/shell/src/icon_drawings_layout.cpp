// The icons of alignment, fitting, flex layout, text wrap, shapes, paths
// and the pathfinder.
#include <cmath>

#include "icon_drawings.hpp"

namespace qw::desktop::icons {

namespace {

// Four lines of text; `extent(i)` gives line i's start and end.
template <class F>
void text_lines(const IconPen& pen, F&& extent) {
  for (int i = 0; i < 4; ++i) {
    // Y grows downwards in these drawings, so i = 0 is the top line: the four lines lie at 4.5,
    // 8.2, 11.9 and 15.6.
    float y = 4.5f + 3.7f * static_cast<float>(i);
    auto [a, b] = extent(i);
    icon_polyline(pen, {V(a, y), V(b, y)});
  }
}

// Draws five names with one callback. The tests run in order and "align-left" has none of its own:
// it takes the last return, as would a name that is misspelt in the table.
void align(const IconPen& pen, std::string_view name) {
  static constexpr float kEnd[4] = {14, 17, 12, 16};  // from x = 3: lengths 11, 14, 9 and 13
  // Every return must deduce the same type, std::pair<float, float>. Writing 17 in place of 17.0f
  // would give a pair of float and int, and the lambda would not compile.
  text_lines(pen, [&](int i) {
    float len = kEnd[i] - 3;
    // For the first line, 11 long, this gives 6 to 17; centred, the same line runs from 4.5 to
    // 15.5.
    if (name == "align-right") return std::pair(17 - len, 17.0f);
    if (name == "align-center") return std::pair(10 - len / 2, 10 + len / 2);
    // With "align-justify" the last line, i = 3, fails this test and falls through to the
    // left-aligned return, from 3 to 16.
    if (name == "align-justify-all" || (name == "align-justify" && i < 3)) return std::pair(3.0f, 17.0f);
    return std::pair(3.0f, kEnd[i]);
  });
}

// Works like align() with shorter lines and a thinner pen, and adds the double line of the spine
// for two of the names. "palign-left" and "palign-spine-away" have no test in the lambda and end
// at its last return.
void paragraph_align(const IconPen& pen, std::string_view name) {
  IconPen p = with_width(pen, 1.1f);
  static constexpr float kLength[4] = {14, 10, 12, 8};
  const bool spine = name == "palign-spine-towards" || name == "palign-spine-away";
  // Towards the spine the lines meet it (drawn on the right); away from it
  // they start at the far edge.
  const float right = spine ? 15.5f : 17;
  text_lines(p, [&](int i) {
    float len = kLength[i];
    // Only the first line, 14 long, is cut. At 12.5 it fills exactly the space from 3 to 15.5,
    // which keeps it clear of the spine drawn at 17.2 and 18.
    if (spine && len > 12.5f) len = 12.5f;
    bool last = i == 3;
    if (name == "palign-right" || name == "palign-spine-towards") return std::pair(right - len, right);
    if (name == "palign-center") return std::pair(10 - len / 2, 10 + len / 2);
    // This must come before the two tests below. It takes the first three lines of every justified
    // name, so those tests see only the last line, 8 long: 6 to 14 when centred, 9 to 17 at the
    // right. "palign-justify-left" goes on to the final return, 3 to 11.
    if (name == "palign-justify-all" || (name.starts_with("palign-justify") && !last)) return std::pair(3.0f, 17.0f);
    if (name == "palign-justify-center") return std::pair(10 - len / 2, 10 + len / 2);
    if (name == "palign-justify-right") return std::pair(17 - len, 17.0f);
    return std::pair(3.0f, 3 + len);
  });
  if (spine) {
    icon_polyline(p, {V(18, 2), V(18, 18)});
    icon_polyline(p, {V(17.2f, 2), V(17.2f, 18)});
  }
}

void object_align(const IconPen& pen, std::string_view name) {
  // Drawn for a vertical reference line; top, bottom and vcenter swap the
  // axes.
  const bool across = name == "objalign-top" || name == "objalign-bottom" || name == "objalign-vcenter";
  // Swapping x and y turns the vertical reference line into a horizontal one: for "objalign-top"
  // the line from (3, 2) to (3, 18) becomes (2, 3) to (18, 3). All points below must go through M,
  // or the parts would no longer fit together.
  auto M = [across](float x, float y) { return across ? V(y, x) : V(x, y); };
  float line = 3;
  // The defaults draw "objalign-left" and, with the axes swapped, "objalign-top": both bars begin
  // on the line at 3.
  float long_a = 3, long_b = 15, short_a = 3, short_b = 11;
  if (name == "objalign-right" || name == "objalign-bottom") {
    line = 17;
    // The bars keep their lengths of 12 and 8 but now end on the line at 17.
    long_a = 5, long_b = 17, short_a = 9, short_b = 17;
  } else if (name == "objalign-hcenter" || name == "objalign-vcenter") {
    line = 10;
    // Both bars have their middle on the line at 10: 4 to 16 and 6.5 to 13.5.
    long_a = 4, long_b = 16, short_a = 6.5f, short_b = 13.5f;
  }
  icon_polyline(pen, {M(line, 2), M(line, 18)});
  icon_fill_path(pen, {M(long_a, 5), M(long_b, 5), M(long_b, 8.5f), M(long_a, 8.5f)});
  icon_fill_path(pen, {M(short_a, 11.5f), M(short_b, 11.5f), M(short_b, 15), M(short_a, 15)});
}

void flex_justify(const IconPen& pen, std::string_view name) {
  icon_polyline(pen, {V(2, 4), V(2, 16)});
  icon_polyline(pen, {V(18, 4), V(18, 16)});
  // The left edges of two items 3.5 wide between the container's edges at
  // 2 and 18.
  float a = 3, b = 7.5f;  // flex-start
  // The items take 7 of the 16 units between the edges, which leaves 9 to share out. "flex-around"
  // puts 2.25 outside each item and 4.5 between them; "flex-evenly" makes all three spaces 3. The
  // start, end and between variants keep the outer items 1 unit off the edges so that they don't
  // merge with the lines.
  if (name == "flex-end") a = 9, b = 13.5f;
  else if (name == "flex-center") a = 6, b = 10.5f;
  else if (name == "flex-between") a = 3, b = 13.5f;
  else if (name == "flex-around") a = 4.25f, b = 12.25f;
  else if (name == "flex-evenly") a = 5, b = 11.5f;
  icon_fill_rect(pen, V(a, 6), V(a + 3.5f, 14));
  icon_fill_rect(pen, V(b, 6), V(b + 3.5f, 14));
}

void flex_direction(const IconPen& pen, std::string_view name) {
  // Drawn for "flex-right": items in a row and the way they run.
  auto M = [name](float x, float y) {
    // 20 - x mirrors about the middle of the drawing, x = 10; "flex-up" below uses the same mirror
    // after swapping the axes.
    if (name == "flex-left") return V(20 - x, y);
    if (name == "flex-down") return V(y, x);
    if (name == "flex-up") return V(y, 20 - x);
    return V(x, y);
  };
  // Mirroring also reverses the order of the corners: for "flex-left" this call passes (17.5, 7)
  // and then (13.5, 13), so the first corner is not always the top left one.
  icon_rect(pen, M(2.5f, 7), M(6.5f, 13));
  icon_rect(pen, M(8, 7), M(12, 13));
  arrow(pen, M(13, 10), M(18, 10));
}

void flex_wrap(const IconPen& pen, std::string_view) {
  icon_fill_rect(pen, V(2.5f, 3.5f), V(7.5f, 7.5f));
  icon_fill_rect(pen, V(9.5f, 3.5f), V(14.5f, 7.5f));
  // The path leaves the second item at its right, runs back between the rows at y = 10.5 and turns
  // down at x = 5, beside the item of the second row.
  icon_polyline(pen, {V(15.5f, 5.5f), V(17.5f, 5.5f), V(17.5f, 10.5f), V(5, 10.5f), V(5, 12.5f)});
  arrow_head(pen, V(5, 13), V(5, 10.5f), 2.2f);
  icon_fill_rect(pen, V(7.5f, 12.5f), V(12.5f, 16.5f));
}

// Every position is a fraction of the box from a to b, so the picture stretches with it. In the
// box from (5, 5) to (15, 15) the hill's peak is at (9.5, 9) and the sun at (12.5, 8).
void mountain(const IconPen& pen, V a, V b) {
  // A picture placeholder: a hill and the sun.
  float w = b.x - a.x, h = b.y - a.y;
  icon_fill_triangle(pen, V(a.x + w * 0.15f, b.y - h * 0.12f), V(a.x + w * 0.45f, a.y + h * 0.4f),
                     V(a.x + w * 0.75f, b.y - h * 0.12f));
  // The shorter side sets the radius, which keeps the sun round and small in a flat box: 0.7 in
  // the 14 by 7 box of "fit-prop".
  icon_fill_circle(pen, V(a.x + w * 0.75f, a.y + h * 0.3f), std::min(w, h) * 0.1f);
}

// Each branch draws a whole icon; "fit-text" is the one that reaches the last branch.
void fit(const IconPen& pen, std::string_view name) {
  if (name == "fit-frame") {
    icon_rect(pen, V(5, 5), V(15, 15));
    mountain(pen, V(5, 5), V(15, 15));
    for (V c : {V(2, 2), V(18, 2), V(18, 18), V(2, 18)}) {
      // Picks the frame corner on the same side as c. The arrow from (2, 2) ends at (4.3, 4.3),
      // just short of the frame at 5, so all four point inwards.
      V to(c.x < 10 ? 4.3f : 15.7f, c.y < 10 ? 4.3f : 15.7f);
      arrow(pen, c, to);
    }
  } else if (name == "fit-content") {
    icon_rect(pen, V(3, 3), V(17, 17));
    for (V c : {V(8, 8), V(12, 8), V(12, 12), V(8, 12)}) {
      // Here the arrows start near the centre and run outwards, for example from (8, 8) to (5, 5).
      V to(c.x < 10 ? 5 : 15, c.y < 10 ? 5 : 15);
      arrow(pen, c, to);
    }
  } else if (name == "fit-prop") {
    icon_rect(pen, V(3, 3), V(17, 17));
    // The picture spans the full width of the frame and leaves 3.5 empty above and below: it keeps
    // its proportions instead of filling the square.
    icon_rect(pen, V(3, 6.5f), V(17, 13.5f));
    mountain(pen, V(3, 6.5f), V(17, 13.5f));
  } else if (name == "fit-fill") {
    icon_rect(pen, V(4, 4), V(16, 16));
    IconPen thin = with_width(pen, 1.0f);
    // The dashed outline reaches past the frame on all sides, by 2.5 at the left and right and 1.5
    // at the top and bottom, to show content larger than its frame.
    dashed_rect(thin, V(1.5f, 2.5f), V(18.5f, 17.5f), 1.6f, 1.4f);
    mountain(pen, V(4, 4), V(16, 16));
  } else if (name == "fit-center") {
    icon_rect(pen, V(3, 3), V(17, 17));
    icon_fill_rect(pen, V(7.5f, 7.5f), V(12.5f, 12.5f));
    icon_polyline(pen, {V(10, 3), V(10, 6)});
    icon_polyline(pen, {V(10, 14), V(10, 17)});
    icon_polyline(pen, {V(3, 10), V(6, 10)});
    icon_polyline(pen, {V(14, 10), V(17, 10)});
  } else {
    // The frame fitted to its text.
    icon_rect(pen, V(4.5f, 4.5f), V(15.5f, 15.5f));
    icon_polyline(pen, {V(7, 7.5f), V(13, 7.5f)});
    icon_polyline(pen, {V(7, 10), V(13, 10)});
    icon_polyline(pen, {V(7, 12.5f), V(11, 12.5f)});
    arrow(pen, V(1.5f, 1.5f), V(3.8f, 3.8f));
    arrow(pen, V(18.5f, 18.5f), V(16.2f, 16.2f));
  }
}

// Each named case returns once its icon is complete; "wrap-next" has no test and is drawn by the
// lines after the last return.
void wrap(const IconPen& pen, std::string_view name) {
  if (name == "wrap-none") {
    for (float y : {3.0f, 7.0f, 11.0f, 15.0f, 18.0f}) icon_polyline(pen, {V(2, y), V(18, y)});
    // Only outlined, so the text lines at y = 7 and 11 stay visible through the object.
    icon_rect(pen, V(6.5f, 5.5f), V(13.5f, 12.5f));
    return;
  }
  if (name == "wrap-bbox") {
    icon_polyline(pen, {V(2, 3), V(18, 3)});
    for (float y : {7.5f, 11.5f}) {
      // The lines beside the object stop at 5 and resume at 15, 2 units clear of its sides at 7
      // and 13.
      icon_polyline(pen, {V(2, y), V(5, y)});
      icon_polyline(pen, {V(15, y), V(18, y)});
    }
    icon_polyline(pen, {V(2, 16.5f), V(18, 16.5f)});
    icon_fill_rect(pen, V(7, 6), V(13, 13));
    return;
  }
  if (name == "wrap-jump") {
    icon_polyline(pen, {V(2, 3), V(18, 3)});
    icon_polyline(pen, {V(2, 17), V(18, 17)});
    icon_fill_rect(pen, V(6, 6.5f), V(14, 13.5f));
    return;
  }
  // To the next column: text above the object and none after it.
  icon_polyline(pen, {V(2, 3), V(18, 3)});
  icon_polyline(pen, {V(2, 6.5f), V(18, 6.5f)});
  icon_fill_rect(pen, V(6, 9.5f), V(14, 15));
  arrow(pen, V(14.5f, 17.5f), V(18.5f, 17.5f));
}

void wrap_contour(const IconPen& pen, std::string_view) {
  icon_fill_circle(pen, V(10, 10), 4);
  icon_polyline(pen, {V(2, 3.5f), V(18, 3.5f)});
  icon_polyline(pen, {V(2, 16.5f), V(18, 16.5f)});
  // Each pair holds a line's y and where its left part ends; 20 - edge mirrors that for the right
  // part. The middle line ends at 4.2 and the others at 5.2, since the circle is widest at y = 10.
  // A change of its radius needs new values here.
  for (auto [y, edge] : {std::pair(7.0f, 5.2f), std::pair(10.0f, 4.2f), std::pair(13.0f, 5.2f)}) {
    icon_polyline(pen, {V(2, y), V(edge, y)});
    icon_polyline(pen, {V(20 - edge, y), V(18, y)});
  }
}

void gap(const IconPen& pen, std::string_view name) {
  const bool vertical = name == "gap-v";
  // "gap-h" uses the points as written, with the bars side by side; "gap-v" swaps the axes, which
  // stacks them.
  auto M = [vertical](float x, float y) { return vertical ? V(y, x) : V(x, y); };
  icon_fill_path(pen, {M(2.5f, 4), M(6.5f, 4), M(6.5f, 16), M(2.5f, 16)});
  icon_fill_path(pen, {M(13.5f, 4), M(17.5f, 4), M(17.5f, 16), M(13.5f, 16)});
  double_arrow(pen, M(7.8f, 10), M(12.2f, 10));
}

// Draws a square from 3 to 17 whose corners take up k = 4 units of each side. "shape-rounded" is
// the case without a test of its own.
void corner_shape(const IconPen& pen, std::string_view name) {
  const float a = 3, b = 17, k = 4;
  if (name == "shape-beveled") {
    icon_polygon(pen, {V(a + k, a), V(b - k, a), V(b, a + k), V(b, b - k), V(b - k, b), V(a + k, b), V(a, b - k),
                       V(a, a + k)});
    return;
  }
  std::vector<V> outline;
  const bool inverse = name == "shape-inverse";
  // Corners clockwise from the top left: each an arc of six steps about
  // the corner's inside point (rounded) or the corner itself (inverse).
  const V inside[4] = {V(a + k, a + k), V(b - k, a + k), V(b - k, b - k), V(a + k, b - k)};
  const V outside[4] = {V(a, a), V(b, a), V(b, b), V(a, b)};
  for (int c = 0; c < 4; ++c) {
    float start = kPi + static_cast<float>(c) * kPi / 2;
    // Both arcs of a corner share their end points. At the top left the rounded one starts at
    // angle pi about (7, 7) and the inverse one at pi / 2 about (3, 3); both run from (3, 7) to
    // (7, 3). The negative sweep makes the inverse arc bend inwards yet keeps the clockwise order.
    std::vector<V> pts = inverse ? icon_arc_points(outside[c], k, start - kPi + kPi / 2, -kPi / 2, 0, 6)
                                 : icon_arc_points(inside[c], k, start, kPi / 2, 0, 6);
    // The straight sides come from joining the end of one arc to the start of the next, so the
    // corners must be added in order.
    outline.insert(outline.end(), pts.begin(), pts.end());
  }
  icon_polygon(pen, outline);
}

void shape(const IconPen& pen, std::string_view name) {
  if (name == "shape-rect") icon_rect(pen, V(3, 3), V(17, 17));
  else if (name == "shape-ellipse") icon_circle(pen, V(10, 10), 6.8f);
  else if (name == "shape-triangle") icon_polygon(pen, {V(10, 3), V(17.5f, 16.5f), V(2.5f, 16.5f)});
  else if (name == "shape-polygon") {
    std::vector<V> p;
    for (int i = 0; i < 5; ++i) {
      // Starting at -pi / 2 puts the first corner at the top, (10, 3.6). The centre lies at 10.8
      // and not 10 because the two lowest corners reach only to about 16.6.
      float t = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
      p.emplace_back(10 + 7.2f * std::cos(t), 10.8f + 7.2f * std::sin(t));
    }
    icon_polygon(pen, p);
  } else {
    // An orthogonal line: horizontal, with its ends marked.
    icon_polyline(pen, {V(3, 10), V(17, 10)});
    icon_polyline(pen, {V(3, 7.5f), V(3, 12.5f)});
    icon_polyline(pen, {V(17, 7.5f), V(17, 12.5f)});
  }
}

void path_ring(const IconPen& pen, std::string_view name) {
  if (name == "path-close") {
    icon_polyline(pen, icon_ring_points(0, 28, 0, 28));
    icon_fill_rect(pen, V(8.6f, 2.6f), V(11.4f, 5.4f));
    return;
  }
  auto ring = icon_ring_points(0.9f, 28, 0, 28);
  icon_polyline(pen, ring);
  // The squares are placed from the ring's own first and last points, so they stay on its ends
  // when the ring's arguments change.
  for (V end : {ring.front(), ring.back()}) icon_fill_rect(pen, V(end.x - 1.3f, end.y - 1.3f), V(end.x + 1.3f, end.y + 1.3f));
}

// The two halves share the point (10, 8), which is also the middle of the square; moving the join
// means changing all three. The short strokes above lean towards it from both sides.
void path_join(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(2.5f, 16.5f), V(6, 10.5f), V(10, 8)});
  icon_polyline(pen, {V(10, 8), V(14, 10.5f), V(17.5f, 16.5f)});
  icon_fill_rect(pen, V(8.4f, 6.4f), V(11.6f, 9.6f));
  icon_polyline(pen, {V(6.5f, 3.5f), V(8.8f, 5.6f)});
  icon_polyline(pen, {V(13.5f, 3.5f), V(11.2f, 5.6f)});
}

void path_reverse(const IconPen& pen, std::string_view) {
  // The upper half of a circle, from (3, 13.5) over (10, 6.5) to (17, 13.5).
  std::vector<V> curve = icon_arc_points(V(10, 13.5f), 7, kPi, kPi, 0, 6);
  icon_polyline(pen, curve);
  // The second point gives the head its direction. It lies 2 above the curve's end and slightly
  // inside, close to the arc itself, so the head follows the bend. The straight arrow below runs
  // the opposite way, right to left.
  arrow_head(pen, curve.back(), V(curve.back().x - 0.5f, curve.back().y - 2));
  arrow(pen, V(14.5f, 16.5f), V(5.5f, 16.5f));
}

// Two overlapping squares A (back) and B (front) with the result filled.
void pathfinder(const IconPen& pen, std::string_view name) {
  // The overlap is the square from b0 to a1, (8, 8) to (12, 12). The filled outlines below repeat
  // these corners as plain numbers and must be changed together with them.
  const V a0(3, 3), a1(12, 12), b0(8, 8), b1(17, 17);
  IconPen thin = with_width(pen, 1.0f);
  if (name == "pf-add") {
    icon_fill_path(pen, {V(3, 3), V(12, 3), V(12, 8), V(17, 8), V(17, 17), V(8, 17), V(8, 12), V(3, 12)});
  } else if (name == "pf-subtract") {
    icon_fill_path(pen, {V(3, 3), V(12, 3), V(12, 8), V(8, 8), V(8, 12), V(3, 12)});
    // B is only dashed, as the part taken away; "pf-minus-back" does the same with A.
    dashed_rect(thin, b0, b1, 1.6f, 1.2f);
  } else if (name == "pf-minus-back") {
    icon_fill_path(pen, {V(12, 8), V(17, 8), V(17, 17), V(8, 17), V(8, 12), V(12, 12)});
    dashed_rect(thin, a0, a1, 1.6f, 1.2f);
  } else if (name == "pf-intersect") {
    icon_rect(thin, a0, a1);
    icon_rect(thin, b0, b1);
    icon_fill_rect(pen, b0, a1);
  } else {
    // "pf-exclude": the two L shapes of the subtract cases together, which touch only at (12, 8)
    // and (8, 12). The overlap between them stays empty but for a thin outline.
    icon_fill_path(pen, {V(3, 3), V(12, 3), V(12, 8), V(8, 8), V(8, 12), V(3, 12)});
    icon_fill_path(pen, {V(12, 8), V(17, 8), V(17, 17), V(8, 17), V(8, 12), V(12, 12)});
    icon_rect(thin, b0, a1);
  }
}

void handle_end(const IconPen& pen, V at) { icon_fill_circle(pen, at, 1.3f); }

void point_corner(const IconPen& pen, std::string_view name) {
  icon_polyline(pen, {V(2, 16), V(10, 10.5f), V(18, 16)});
  icon_fill_rect(pen, V(8.4f, 8.9f), V(11.6f, 12.1f));
  // "point-plain" stops before this and shows the point without handles. The handles here leave
  // the point at a right angle to each other, unlike the single straight line in point_smooth().
  if (name == "point-corner") {
    icon_polyline(pen, {V(10, 10.5f), V(5, 4)});
    icon_polyline(pen, {V(10, 10.5f), V(16.5f, 5.5f)});
    handle_end(pen, V(5, 4));
    handle_end(pen, V(16.5f, 5.5f));
  }
}

void point_smooth(const IconPen& pen, std::string_view name) {
  // The sweep of 1.84 is twice 0.92, so the arc is even about its top, (10, 10), where the square
  // sits and the level handle line touches it.
  icon_polyline(pen, icon_arc_points(V(10, 20), 10, -kPi / 2 - 0.92f, 1.84f, 0, 6));
  icon_fill_rect(pen, V(8.4f, 8.4f), V(11.6f, 11.6f));
  // Smooth points may have handles of two lengths; symmetrical ones not.
  float left = name == "point-symmetrical" ? 3.5f : 5;
  float right = name == "point-symmetrical" ? 16.5f : 14;
  icon_polyline(pen, {V(left, 10), V(right, 10)});
  handle_end(pen, V(left, 10));
  handle_end(pen, V(right, 10));
}

// Ties each icon name to its function. A function that serves several names compares against these
// same strings, so renaming an icon means changing both places; a missed one compiles and draws
// that function's default variant. The names stand in ascending order.
constexpr Entry kLayoutIcons[] = {
    {"align-center", align},
    {"align-justify", align},
    {"align-justify-all", align},
    {"align-left", align},
    {"align-right", align},
    {"fit-center", fit},
    {"fit-content", fit},
    {"fit-fill", fit},
    {"fit-frame", fit},
    {"fit-prop", fit},
    {"fit-text", fit},
    {"flex-around", flex_justify},
    {"flex-between", flex_justify},
    {"flex-center", flex_justify},
    {"flex-down", flex_direction},
    {"flex-end", flex_justify},
    {"flex-evenly", flex_justify},
    {"flex-left", flex_direction},
    {"flex-right", flex_direction},
    {"flex-start", flex_justify},
    {"flex-up", flex_direction},
    {"flex-wrap", flex_wrap},
    {"gap-h", gap},
    {"gap-v", gap},
    {"objalign-bottom", object_align},
    {"objalign-hcenter", object_align},
    {"objalign-left", object_align},
    {"objalign-right", object_align},
    {"objalign-top", object_align},
    {"objalign-vcenter", object_align},
    {"palign-center", paragraph_align},
    {"palign-justify-all", paragraph_align},
    {"palign-justify-center", paragraph_align},
    {"palign-justify-left", paragraph_align},
    {"palign-justify-right", paragraph_align},
    {"palign-left", paragraph_align},
    {"palign-right", paragraph_align},
    {"palign-spine-away", paragraph_align},
    {"palign-spine-towards", paragraph_align},
    {"path-close", path_ring},
    {"path-join", path_join},
    {"path-open", path_ring},
    {"path-reverse", path_reverse},
    {"pf-add", pathfinder},
    {"pf-exclude", pathfinder},
    {"pf-intersect", pathfinder},
    {"pf-minus-back", pathfinder},
    {"pf-subtract", pathfinder},
    {"point-corner", point_corner},
    {"point-plain", point_corner},
    {"point-smooth", point_smooth},
    {"point-symmetrical", point_smooth},
    {"shape-beveled", corner_shape},
    {"shape-ellipse", shape},
    {"shape-inverse", corner_shape},
    {"shape-orthogonal", shape},
    {"shape-polygon", shape},
    {"shape-rect", shape},
    {"shape-rounded", corner_shape},
    {"shape-triangle", shape},
    {"wrap-bbox", wrap},
    {"wrap-contour", wrap_contour},
    {"wrap-jump", wrap},
    {"wrap-next", wrap},
    {"wrap-none", wrap},
};

}  // namespace

// The span refers to the constant array above, which lives as long as the program, so callers may
// keep it.
std::span<const Entry> layout_icons() { return kLayoutIcons; }

}  // namespace qw::desktop::icons
