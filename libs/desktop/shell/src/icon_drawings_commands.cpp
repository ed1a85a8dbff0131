// The icons of commands in bars, menus and panel headers.
#include <cmath>

#include "icon_drawings.hpp"

namespace qw::desktop::icons {

namespace {

// The drawings here share the Drawing signature, so those with a single form leave the name
// unnamed. Coordinates are icon units about the middle (10, 10), with y growing downwards.
void plus(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(10, 4), V(10, 16)});
  icon_polyline(pen, {V(4, 10), V(16, 10)});
}

void menu(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(4, 6), V(16, 6)});
  icon_polyline(pen, {V(4, 10), V(16, 10)});
  icon_polyline(pen, {V(4, 14), V(16, 14)});
}

// The final else draws "double-chevron-right", the one name of this function in kCommandIcons
// without a test of its own. The double forms repeat one chevron 5 units further right.
void chevron(const IconPen& pen, std::string_view name) {
  if (name == "chevron-down") icon_polyline(pen, {V(6, 8), V(10, 12), V(14, 8)});
  else if (name == "chevron-left") icon_polyline(pen, {V(12, 6), V(8, 10), V(12, 14)});
  else if (name == "chevron-right") icon_polyline(pen, {V(8, 6), V(12, 10), V(8, 14)});
  else if (name == "double-chevron-left") {
    icon_polyline(pen, {V(10, 6), V(6, 10), V(10, 14)});
    icon_polyline(pen, {V(15, 6), V(11, 10), V(15, 14)});
  } else {
    icon_polyline(pen, {V(5, 6), V(9, 10), V(5, 14)});
    icon_polyline(pen, {V(10, 6), V(14, 10), V(10, 14)});
  }
}

// "next" and "prev" are bare triangles; "last" and, in the final else, "first" add a bar on the
// side the triangle points to, 2 units from its tip.
void step(const IconPen& pen, std::string_view name) {
  if (name == "next") icon_fill_triangle(pen, V(7, 5), V(7, 15), V(14, 10));
  else if (name == "prev") icon_fill_triangle(pen, V(13, 5), V(13, 15), V(6, 10));
  else if (name == "last") {
    icon_polyline(pen, {V(15, 5), V(15, 15)});
    icon_fill_triangle(pen, V(5, 5), V(5, 15), V(13, 10));
  } else {
    icon_polyline(pen, {V(5, 5), V(5, 15)});
    icon_fill_triangle(pen, V(15, 5), V(15, 15), V(7, 10));
  }
}

void lock(const IconPen& pen, std::string_view) {
  icon_fill_rect(pen, V(5, 9), V(15, 17));
  // The shackle starts and ends at y 9, the top edge of the body, so no gap shows between them.
  icon_polyline(pen, {V(7, 9), V(7, 6), V(8.5f, 4), V(11.5f, 4), V(13, 6), V(13, 9)});
}

void home(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(3, 9), V(10, 3), V(17, 9), V(17, 17), V(3, 17)});
  icon_rect(pen, V(8, 11), V(12, 17));
}

void eye(const IconPen& pen, std::string_view) {
  // The outline is symmetric about (10, 10), where the pupil sits, so a moved point needs its
  // mirror image moved too.
  icon_polygon(pen, {V(2, 10), V(6, 6), V(10, 5), V(14, 6), V(18, 10), V(14, 14), V(10, 15), V(6, 14)});
  icon_fill_circle(pen, V(10, 10), 2.5f);
}

void search(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(8.5f, 8.5f), 5);
  // The handle starts just outside the lens: (12.5, 12.5) is about 5.7 from the centre (8.5, 8.5),
  // against a radius of 5.
  icon_polyline(pen, {V(12.5f, 12.5f), V(17, 17)});
}

void trash(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(4, 5), V(16, 5)});
  // The can's upper corners lie on the lid line at y 5, and the handle's feet stand on the same
  // line.
  icon_polygon(pen, {V(5.5f, 5), V(6.5f, 17), V(13.5f, 17), V(14.5f, 5)});
  icon_polyline(pen, {V(8, 5), V(8.5f, 3), V(11.5f, 3), V(12, 5)});
}

// An upward arc of radius 8 from 21.6 to 158.4 degrees, its centre moved
// below the box's middle so the arc and its heads sit in the box, with a
// head at each end along the arc.
void swap(const IconPen& pen, std::string_view) {
  // Indices 0 to 12 inclusive give 13 points. With radius 8 about y 14.5 the arc peaks at 6.5 and
  // its ends lie near 11.6.
  std::vector<V> points = swap_arrow_arc_points(V(10, 14.5f), 0.12f * kPi, 0.88f * kPi, 0, 12);
  icon_polyline(pen, points);
  // The neighbouring point serves as the shaft's origin, so the head follows the end of the curve.
  // This needs at least two points.
  arrow_head(pen, points.front(), points[1], 2.5f);
  arrow_head(pen, points.back(), points[points.size() - 2], 2.5f);
}

void share(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(7, 8), V(4, 8), V(4, 17), V(16, 17), V(16, 8), V(13, 8)});
  arrow(pen, V(10, 13), V(10, 2.5f));
}

// The capsules lie on the diagonal where x + y = 20. The whole chain leaves 2.8 units per axis
// between their axes and bridges it with a bar; the broken one widens this to 5.2.
void link(const IconPen& pen, std::string_view name) {
  if (name == "link") {
    capsule(pen, V(4.8f, 15.2f), V(8.6f, 11.4f), 2.6f);
    capsule(pen, V(11.4f, 8.6f), V(15.2f, 4.8f), 2.6f);
    icon_polyline(pen, {V(7.6f, 12.4f), V(12.4f, 7.6f)});
    return;
  }
  // The two links apart, with the sparks of the break between them.
  capsule(pen, V(4.2f, 15.8f), V(7.4f, 12.6f), 2.6f);
  capsule(pen, V(12.6f, 7.4f), V(15.8f, 4.2f), 2.6f);
  // The four sparks are paired by a half turn about (10, 10): the one from (8.5, 3) to (8.5, 6)
  // answers the one from (11.5, 17) to (11.5, 14).
  icon_polyline(pen, {V(8.5f, 3), V(8.5f, 6)});
  icon_polyline(pen, {V(3, 8.5f), V(6, 8.5f)});
  icon_polyline(pen, {V(11.5f, 17), V(11.5f, 14)});
  icon_polyline(pen, {V(17, 11.5f), V(14, 11.5f)});
}

void grip(const IconPen& pen, std::string_view) {
  for (float y : {6.0f, 10.0f, 14.0f})
    for (float x : {8.0f, 12.0f}) icon_fill_circle(pen, V(x, y), 1.2f);
}

void none(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(10, 10), 6.5f);
  // The slash ends 4.6 units from the centre on both axes, and 4.6 times the root of 2 is about
  // 6.5, so it just reaches the circle.
  icon_polyline(pen, {V(5.4f, 14.6f), V(14.6f, 5.4f)});
}

// One page with a mark that depends on the name: a plus for new, a downward arrow for load, and a
// cross for "style-clear" in the final else.
void style_file(const IconPen& pen, std::string_view name) {
  folded_page(pen, V(4, 2.5f), V(16, 17.5f), 4);
  if (name == "style-new") {
    icon_polyline(pen, {V(10, 8.5f), V(10, 15)});
    icon_polyline(pen, {V(6.75f, 11.75f), V(13.25f, 11.75f)});
  } else if (name == "style-load") {
    arrow(pen, V(10, 7.5f), V(10, 15));
  } else {
    icon_polyline(pen, {V(7, 9), V(13, 15)});
    icon_polyline(pen, {V(13, 9), V(7, 15)});
  }
}

void rulers(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(2.5f, 2.5f), V(17.5f, 2.5f), V(17.5f, 6.5f), V(6.5f, 6.5f), V(6.5f, 17.5f), V(2.5f, 17.5f)});
  // One list serves both arms. The ticks start at 9.5 because the arms share the corner up to 6.5,
  // and they cover half of the 4-unit width.
  for (float t : {9.5f, 12.5f, 15.5f}) {
    icon_polyline(pen, {V(t, 2.5f), V(t, 4.5f)});
    icon_polyline(pen, {V(2.5f, t), V(4.5f, t)});
  }
}

void screen_mode(const IconPen& pen, std::string_view name) {
  if (name == "screen-mode") {
    icon_rect(pen, V(2.5f, 3), V(17.5f, 14));
    icon_polyline(pen, {V(10, 14), V(10, 17)});
    icon_polyline(pen, {V(6.5f, 17), V(13.5f, 17)});
    return;
  }
  // Preview: the page alone, without guides or frame edges.
  icon_rect(pen, V(3, 4), V(17, 16));
  icon_fill_rect(pen, V(5.5f, 6.5f), V(14.5f, 13.5f));
}

void view_options(const IconPen& pen, std::string_view) {
  // with_width works on a copy, so the caller's pen keeps its stroke width. The thinner line
  // leaves room for an eye inside the frame.
  IconPen p = with_width(pen, 1.1f);
  icon_rect(p, V(2, 3.5f), V(18, 16.5f));
  icon_polygon(p, {V(5, 10), V(7.5f, 7.6f), V(10, 7), V(12.5f, 7.6f), V(15, 10), V(12.5f, 12.4f), V(10, 13),
                   V(7.5f, 12.4f)});
  icon_fill_circle(p, V(10, 10), 1.5f);
}

void fx(const IconPen& pen, std::string_view) { icon_text(pen, V(10, 9.5f), 16, "fx"); }

void opacity(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(10, 10), 6.5f);
  // The left half solid, the right half hatched thinly.
  std::vector<V> half = icon_arc_points(V(10, 10), 6.5f, kPi / 2, kPi, 0, 6);
  icon_fill_path(pen, half);
  IconPen thin = with_width(pen, 0.8f);
  for (float y : {6.0f, 8.7f, 11.3f, 14.0f}) {
    // Half the chord at this height, so the hatch ends on the circle: at y 6 it is the root of
    // 42.25 - 16, about 5.1. The max keeps a row outside the circle from giving the root of a
    // negative number.
    float dx = std::sqrt(std::max(0.0f, 6.5f * 6.5f - (y - 10) * (y - 10)));
    icon_polyline(thin, {V(10, y), V(10 + dx, y)});
  }
}

void corner(const IconPen& pen, std::string_view) {
  IconPen p = with_width(pen, 1.0f);
  icon_polyline(p, {V(4, 17), V(4, 10)});
  // The arc runs from (4, 10) to (10, 4), the inner ends of the two straight lines, so its centre
  // and radius must change together with them.
  arc(p, V(10, 10), 6, kPi, kPi / 2);
  icon_polyline(p, {V(10, 4), V(17, 4)});
  icon_fill_rect(p, V(3, 3), V(5, 5));
}

void default_colors(const IconPen& pen, std::string_view) {
  // The fill and stroke proxy in small, back to its defaults: an empty fill
  // in front of a solid stroke, and the arrow of the reset.
  IconPen p = with_width(pen, 1.2f);
  icon_rect(p, V(3, 3), V(9.5f, 9.5f));
  // An open path: it begins and ends on the front square's edges, at (9.5, 7) and (7, 9.5), so the
  // hidden corner of the rear square is not drawn through the empty front one.
  icon_polyline(p, {V(9.5f, 7), V(15.5f, 7), V(15.5f, 15.5f), V(7, 15.5f), V(7, 9.5f)});
  icon_rect(p, V(10, 10), V(12.8f, 12.8f));
  icon_polyline(p, {V(12, 3), V(17, 3), V(17, 8)});
  // The tip lies half a unit below the line's end. The second point, straight above, only sets the
  // direction.
  arrow_head(p, V(17, 8.5f), V(17, 5), 2.2f);
}

void fill_proxy(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(8, 8), V(17, 17));
  icon_rect(pen, V(10.8f, 10.8f), V(14.2f, 14.2f));
  // The solid square covers the outlined one's corner from 8 to 11 on both axes, which puts it in
  // front.
  icon_fill_rect(pen, V(3, 3), V(11, 11));
}

void ref_point(const IconPen& pen, std::string_view) {
  IconPen thin = with_width(pen, 1.0f);
  icon_rect(thin, V(4.5f, 4.5f), V(15.5f, 15.5f));
  for (float y : {4.5f, 10.0f, 15.5f})
    for (float x : {4.5f, 10.0f, 15.5f}) {
      // The exact comparison works because 10 comes unchanged from the lists above and is exact in
      // a float. The middle mark is 2.8 units wide, the eight around it 3.
      if (x == 10 && y == 10) icon_fill_rect(pen, V(8.6f, 8.6f), V(11.4f, 11.4f));
      else {
        icon_fill_rect(pen, V(x - 1.5f, y - 1.5f), V(x + 1.5f, y + 1.5f));
      }
    }
}

void rotate_turn(const IconPen& pen, std::string_view name) {
  // The name goes on to icon_rotate_arc_points, which does the mirroring. The end index is
  // excluded, so these are the 12 points 0 to 11, ending at (16, 9), or at (4, 9) for
  // "rotate-ccw".
  auto points = icon_rotate_arc_points(name, 0, 12);
  icon_polyline(pen, points);
  // The head points down where the turn ends.
  V end = points.back();
  arrow_head(pen, V(end.x, end.y + 2.2f), end);
  icon_polyline(pen, {end, V(end.x, end.y + 2.2f)});
  icon_rect(pen, V(7.5f, 13), V(12.5f, 17));
}

void flip(const IconPen& pen, std::string_view name) {
  // Drawn for the horizontal flip; the vertical one swaps the axes.
  const bool vertical = name == "flip-v";
  // Swapping x and y mirrors about the diagonal: the outlined triangle on the left becomes the
  // upper one and the solid one on the right the lower.
  auto M = [vertical](float x, float y) { return vertical ? V(y, x) : V(x, y); };
  IconPen thin = with_width(pen, 1.0f);
  // Dashes start at 2, 5, 8, 11, 14 and 17. The min cuts the last one at 18 instead of 18.8, so
  // the axis ends as far from the edge as it begins.
  for (float t = 2; t < 18; t += 3) icon_polyline(thin, {M(10, t), M(10, std::min(18.0f, t + 1.8f))});
  icon_polygon(pen, {M(8, 5), M(8, 15), M(2.5f, 15)});
  icon_fill_path(pen, {M(12, 5), M(17.5f, 15), M(12, 15)});
}

// Both are the same page of 10 by 15 units, upright or lying, with an equal fold.
void orientation(const IconPen& pen, std::string_view name) {
  if (name == "orient-portrait") folded_page(pen, V(5, 2.5f), V(15, 17.5f), 3.5f);
  else folded_page(pen, V(2.5f, 5), V(17.5f, 15), 3.5f);
}

void page_count(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3.5f, 6.5f), V(12.5f, 17.5f));
  // The rear page is an open path that starts on the front page's top edge and ends on its right
  // edge, so no line runs through the front page.
  icon_polyline(pen, {V(6.5f, 6.5f), V(6.5f, 3.5f), V(15.5f, 3.5f), V(15.5f, 14.5f), V(12.5f, 14.5f)});
  icon_text(pen, V(8, 12.2f), 7.5f, "#");
}

void numbering(const IconPen& pen, std::string_view) {
  const char* digits[3] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    // The rows lie at 4.5, 10 and 15.5, and the digit shares its y with the line beside it.
    float y = 4.5f + 5.5f * static_cast<float>(i);
    icon_text(pen, V(4.5f, y), 5.5f, digits[i]);
    icon_polyline(pen, {V(8.5f, y), V(17, y)});
  }
}

void bullets(const IconPen& pen, std::string_view) {
  for (float y : {5.0f, 10.0f, 15.0f}) {
    icon_fill_circle(pen, V(4.5f, y), 1.4f);
    icon_polyline(pen, {V(8, y), V(17, y)});
  }
}

void pilcrow_menu(const IconPen& pen, std::string_view) {
  pilcrow(pen, V(3, 3), 1.0f);
  icon_polyline(pen, {V(13, 9), V(15.5f, 11.5f), V(18, 9)});
}

void frame_with_detail(const IconPen& pen, std::string_view name) {
  IconPen p = with_width(pen, 1.1f);
  icon_rect(p, V(3, 3.5f), V(17, 16.5f));
  if (name == "frame-options") {
    icon_polyline(p, {V(6, 7.5f), V(14, 7.5f)});
    icon_polyline(p, {V(6, 10), V(14, 10)});
    // The last line stops at 11 instead of 14, like the short end of a paragraph.
    icon_polyline(p, {V(6, 12.5f), V(11, 12.5f)});
  } else {
    // Into the collector's tray.
    icon_polyline(p, {V(10, 6), V(10, 13)});
    icon_polyline(p, {V(7, 10.5f), V(10, 13.5f), V(13, 10.5f)});
  }
}

// "frame-dashed" is the dashed square alone; "align-to" adds a line and a solid block whose left
// side lies on it at x 6.
void dashed_frame(const IconPen& pen, std::string_view name) {
  IconPen p = with_width(pen, 1.0f);
  dashed_rect(p, V(3, 3), V(17, 17));
  if (name == "align-to") {
    icon_polyline(p, {V(6, 5.5f), V(6, 14.5f)});
    icon_fill_rect(p, V(6, 7), V(12.5f, 13));
  }
}

// The variants share two guides that cross at (14, 6). "guides-smart" rests a block against the
// horizontal one at y 6, and the final else marks the crossing for "guides-show".
void guides(const IconPen& pen, std::string_view name) {
  icon_polyline(pen, {V(2, 6), V(18, 6)});
  icon_polyline(pen, {V(14, 2), V(14, 18)});
  if (name == "guides-lock") {
    icon_fill_rect(pen, V(3.5f, 12.5f), V(9.5f, 17.5f));
    icon_polyline(pen, {V(5, 12.5f), V(5, 10.5f), V(6.5f, 9.2f), V(8, 10.5f), V(8, 12.5f)});
  } else if (name == "guides-smart") {
    icon_fill_rect(pen, V(4, 6), V(10, 12));
    IconPen thin = with_width(pen, 1.0f);
    for (float x = 3; x < 11; x += 2.5f) icon_polyline(thin, {V(x, 14.5f), V(x + 1.3f, 14.5f)});
  } else {
    icon_fill_circle(pen, V(14, 6), 1.6f);
  }
}

void grid(const IconPen& pen, std::string_view name) {
  if (name == "grid-baseline") {
    for (float y : {4.5f, 8.2f, 11.9f, 15.6f}) icon_polyline(pen, {V(3, y), V(17, y)});
    return;
  }
  IconPen thin = with_width(pen, 1.0f);
  // Four lines from 3 to 17 make three cells of about 4.67 units each way.
  for (float t : {3.0f, 7.67f, 12.33f, 17.0f}) {
    icon_polyline(thin, {V(t, 3), V(t, 17)});
    icon_polyline(thin, {V(3, t), V(17, t)});
  }
}

void kerning(const IconPen& pen, std::string_view) {
  // The V reaches to 9.5 and the A starts at 7.5, so the letters overlap by 2 units while the
  // arrows point at each other. tracking instead keeps them 3 units apart over one double arrow.
  icon_polyline(pen, {V(2.5f, 3.5f), V(6, 12), V(9.5f, 3.5f)});
  letter_a(pen, V(7.5f, 3.5f), V(14.5f, 12));
  arrow(pen, V(2.5f, 16), V(7.5f, 16));
  arrow(pen, V(17.5f, 16), V(12.5f, 16));
}

void tracking(const IconPen& pen, std::string_view) {
  letter_a(pen, V(2.5f, 3.5f), V(8.5f, 12));
  icon_polyline(pen, {V(11.5f, 3.5f), V(14.5f, 12), V(17.5f, 3.5f)});
  double_arrow(pen, V(3, 16), V(17, 16));
}

void leading(const IconPen& pen, std::string_view) {
  letter_a(pen, V(9, 2), V(15, 8));
  letter_a(pen, V(9, 12), V(15, 18));
  double_arrow(pen, V(4.5f, 3), V(4.5f, 17));
}

void font_size(const IconPen& pen, std::string_view) {
  // The two T shapes end at the same height, 16.5, while their tops lie at 4 and 9, so they differ
  // in size and share a baseline.
  icon_polyline(pen, {V(2.5f, 4), V(11.5f, 4)});
  icon_polyline(pen, {V(7, 4), V(7, 16.5f)});
  icon_polyline(pen, {V(11, 9), V(17.5f, 9)});
  icon_polyline(pen, {V(14.25f, 9), V(14.25f, 16.5f)});
}

void format(const IconPen& pen, std::string_view name) {
  if (name == "format-container") {
    icon_rect(pen, V(3, 3), V(17, 17));
    icon_polyline(pen, {V(7, 7), V(13, 7)});
    icon_polyline(pen, {V(10, 7), V(10, 13.5f)});
    return;
  }
  icon_polyline(pen, {V(4.5f, 4), V(15.5f, 4)});
  icon_polyline(pen, {V(10, 4), V(10, 16.5f)});
  icon_polyline(pen, {V(7.5f, 16.5f), V(12.5f, 16.5f)});
}

void text_columns(const IconPen& pen, std::string_view name) {
  if (name == "text-gutter") {
    icon_rect(pen, V(2, 3), V(7, 17));
    icon_rect(pen, V(13, 3), V(18, 17));
    // The arrow stops 1.3 units short of the frames at 7 and 13, so its heads stay clear of their
    // strokes.
    double_arrow(pen, V(8.3f, 10), V(11.7f, 10));
    return;
  }
  for (float y : {4.0f, 8.0f, 12.0f, 16.0f}) {
    icon_polyline(pen, {V(3, y), V(9, y)});
    icon_polyline(pen, {V(11, y), V(17, y)});
  }
}

void margin(const IconPen& pen, std::string_view name) {
  if (name == "margin-top" || name == "margin-bottom") {
    icon_rect(pen, V(4, 2.5f), V(16, 17.5f));
    if (name == "margin-top") icon_fill_rect(pen, V(4, 2.5f), V(16, 6));
    else icon_fill_rect(pen, V(4, 14), V(16, 17.5f));
    return;
  }
  // A spread: the inside margins meet at the spine, the outside ones sit
  // at the far edges.
  icon_rect(pen, V(2, 3.5f), V(10, 16.5f));
  icon_rect(pen, V(10, 3.5f), V(18, 16.5f));
  // The bar spans the spine at 10 and takes 2.5 units of either page, as wide as the strips that
  // the other branch puts at the outer edges.
  if (name == "margin-inside") icon_fill_rect(pen, V(7.5f, 3.5f), V(12.5f, 16.5f));
  else {
    icon_fill_rect(pen, V(2, 3.5f), V(4.5f, 16.5f));
    icon_fill_rect(pen, V(15.5f, 3.5f), V(18, 16.5f));
  }
}

// Names stand in ascending order. A drawing with several names tells them apart by its own tests
// and mostly ends in a plain else, so a name added here without a test there gets that last form:
// another name for `step` would draw "first".
constexpr Entry kCommandIcons[] = {
    {"align-to", dashed_frame},
    {"bullets", bullets},
    {"chevron-down", chevron},
    {"chevron-left", chevron},
    {"chevron-right", chevron},
    {"content-collector-frame", frame_with_detail},
    {"corner", corner},
    {"default-colors", default_colors},
    {"double-chevron-left", chevron},
    {"double-chevron-right", chevron},
    {"eye", eye},
    {"fill-proxy", fill_proxy},
    {"first", step},
    {"flip-h", flip},
    {"flip-v", flip},
    {"font-size", font_size},
    {"format-container", format},
    {"format-text", format},
    {"frame-dashed", dashed_frame},
    {"frame-options", frame_with_detail},
    {"fx", fx},
    {"grid-baseline", grid},
    {"grid-document", grid},
    {"grip", grip},
    {"guides-lock", guides},
    {"guides-show", guides},
    {"guides-smart", guides},
    {"home", home},
    {"kerning", kerning},
    {"last", step},
    {"leading", leading},
    {"link", link},
    {"link-broken", link},
    {"lock", lock},
    {"margin-bottom", margin},
    {"margin-inside", margin},
    {"margin-outside", margin},
    {"margin-top", margin},
    {"menu", menu},
    {"next", step},
    {"none", none},
    {"numbering", numbering},
    {"opacity", opacity},
    {"orient-landscape", orientation},
    {"orient-portrait", orientation},
    {"page-count", page_count},
    {"pilcrow-menu", pilcrow_menu},
    {"plus", plus},
    {"prev", step},
    {"ref-point", ref_point},
    {"rotate-ccw", rotate_turn},
    {"rotate-cw", rotate_turn},
    {"rulers", rulers},
    {"screen-mode", screen_mode},
    {"screen-preview", screen_mode},
    {"search", search},
    {"share", share},
    {"style-clear", style_file},
    {"style-load", style_file},
    {"style-new", style_file},
    {"swap", swap},
    {"text-columns", text_columns},
    {"text-gutter", text_columns},
    {"tracking", tracking},
    {"trash", trash},
    {"view-options", view_options},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const Entry> command_icons() { return kCommandIcons; }

}  // namespace qw::desktop::icons
