// The icons of the panels, shown on their tabs and in the dock's icon
// columns.
#include <cmath>

#include "icon_drawings.hpp"

namespace qw::desktop::icons {

namespace {

// The name parameter is left unnamed here, as in most functions below: each draws one icon, but
// all need the signature that the table at the end stores.
void align_panel(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(3, 2), V(3, 18)});
  icon_rect(pen, V(3, 4.5f), V(15, 8.5f));
  icon_rect(pen, V(3, 11.5f), V(11, 15.5f));
}

void articles(const IconPen& pen, std::string_view) {
  // Each y is the middle of a row; the square and its line are both centred on it.
  for (float y : {5.0f, 10.0f, 15.0f}) {
    icon_fill_rect(pen, V(3, y - 1.5f), V(6, y + 1.5f));
    icon_polyline(pen, {V(8.5f, y), V(17, y)});
  }
}

void attributes(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 3), V(8, 8));
  // Only the upper box gets a tick, so the pair shows one attribute on and one off. The lines sit
  // at the boxes' middles, 5.5 and 14.5.
  icon_polyline(pen, {V(4, 5.6f), V(5.3f, 7), V(7.3f, 4)});
  icon_polyline(pen, {V(10, 5.5f), V(17, 5.5f)});
  icon_rect(pen, V(3, 12), V(8, 17));
  icon_polyline(pen, {V(10, 14.5f), V(17, 14.5f)});
}

void bookmarks(const IconPen& pen, std::string_view) {
  // The point (10, 13.5) cuts the notch into the ribbon's lower edge, 4 units deep.
  icon_polygon(pen, {V(5.5f, 2.5f), V(14.5f, 2.5f), V(14.5f, 17.5f), V(10, 13.5f), V(5.5f, 17.5f)});
}

void character(const IconPen& pen, std::string_view) { letter_a(pen, V(4, 3), V(16, 17)); }

void color(const IconPen& pen, std::string_view) {
  // The centres are about 5 apart and the radius is 4.2, so each circle overlaps both others and
  // all three share a small area in the middle.
  icon_circle(pen, V(7.5f, 7.8f), 4.2f);
  icon_circle(pen, V(12.5f, 7.8f), 4.2f);
  icon_circle(pen, V(10, 12.2f), 4.2f);
}

void conditions(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(1.5f, 10), V(4.5f, 7), V(7.5f, 10), V(4.5f, 13)});
  icon_fill_circle(pen, V(4.5f, 10), 1.1f);
  icon_polyline(pen, {V(10, 6), V(18, 6)});
  icon_polyline(pen, {V(10, 10), V(18, 10)});
  icon_polyline(pen, {V(10, 14), V(15.5f, 14)});
}

// Serves two table entries: "panel-cstyles" gets the letter, and the other, "panel-pstyles", the
// pilcrow. It is the one function of the panels that looks at the name.
void styles(const IconPen& pen, std::string_view name) {
  icon_rect(pen, V(2.5f, 2.5f), V(17.5f, 17.5f));
  if (name == "panel-cstyles") letter_a(pen, V(6, 5.5f), V(14, 14.5f));
  else pilcrow(pen, V(6, 3.5f), 0.9f);
}

void datamerge(const IconPen& pen, std::string_view) {
  // A database: a cylinder of three rims.
  IconPen p = with_width(pen, 1.2f);
  std::vector<V> top;
  // 32 steps need 33 points: i = 32 returns to the start, (16, 5), because a polyline is not
  // closed by itself.
  for (int i = 0; i <= 32; ++i) {
    float t = static_cast<float>(i) * 2 * kPi / 32;
    top.emplace_back(10 + 6 * std::cos(t), 5 + 2.2f * std::sin(t));
  }
  icon_polyline(p, top);
  for (float y : {10.0f, 15.0f}) {
    std::vector<V> rim;
    for (int i = 0; i <= 16; ++i) {
      // From 0 to pi the sine is not negative, so with y growing downwards this is the front,
      // lower half of the rim: (16, y) through (10, y + 2.2) to (4, y). The hidden back half is
      // left out.
      float t = static_cast<float>(i) * kPi / 16;
      rim.emplace_back(10 + 6 * std::cos(t), y + 2.2f * std::sin(t));
    }
    icon_polyline(p, rim);
  }
  // The sides stand at 10 - 6 and 10 + 6, where the rims have their ends; a new radius must be
  // carried over to them.
  icon_polyline(p, {V(4, 5), V(4, 15)});
  icon_polyline(p, {V(16, 5), V(16, 15)});
}

void effects(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 3), V(13, 13));
  // The shadow is a square from 6 to 16.5 without the part behind the front square. It begins at
  // 13.6, which leaves 0.6 between it and that square's edge at 13.
  icon_fill_path(pen, {V(13.6f, 6), V(16.5f, 6), V(16.5f, 16.5f), V(6, 16.5f), V(6, 13.6f), V(13.6f, 13.6f)});
}

void flex_panel(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(2.5f, 4), V(17.5f, 16));
  // Items 3 wide at steps of 4 leave gaps of 1 between them and 2 to the frame on either side.
  for (float x : {4.5f, 8.5f, 12.5f}) icon_fill_rect(pen, V(x, 6.5f), V(x + 3, 13.5f));
}

void gradient(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 3), V(17, 17));
  // Left and right edges of the bars. They widen from 0.8 to 2.2 while the gaps shrink from 2.2 to
  // 1, which reads as a tone darkening to the right; the last bar ends on the frame at 17.
  const float bars[4][2] = {{6, 6.8f}, {9, 10.3f}, {11.8f, 13.8f}, {14.8f, 17}};
  for (auto& b : bars) icon_fill_rect(pen, V(b[0], 3), V(b[1], 17));
}

void hyperlinks(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(10, 10), 7);
  icon_ellipse(pen, 3, 7);
  icon_polyline(pen, {V(3, 10), V(17, 10)});
  // At 3.5 above the centre the circle reaches from about 3.9 to 16.1, so these ends stay just
  // inside it. Moving the line or changing the radius calls for new ends; the same holds for the
  // line below.
  icon_polyline(pen, {V(4.3f, 6.5f), V(15.7f, 6.5f)});
  icon_polyline(pen, {V(4.3f, 13.5f), V(15.7f, 13.5f)});
}

void info(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(10, 10), 7);
  icon_fill_circle(pen, V(10, 6.2f), 1.1f);
  icon_polyline(pen, {V(10, 9), V(10, 14.5f)});
}

void layers(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(10, 2.5f), V(17, 6.5f), V(10, 10.5f), V(3, 6.5f)});
  // The lower sheets repeat the front edges of the top one, moved down by 3.5 and 7. They stay
  // open polylines because the sheet above covers the rest.
  icon_polyline(pen, {V(3, 10), V(10, 14), V(17, 10)});
  icon_polyline(pen, {V(3, 13.5f), V(10, 17.5f), V(17, 13.5f)});
}

void library(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 4), V(6.5f, 17));
  icon_rect(pen, V(7.5f, 3), V(11, 17));
  // The leaning book: both long sides run 3 across and 12 down, which keeps them parallel.
  icon_polygon(pen, {V(12, 5), V(15, 4.2f), V(18, 16.2f), V(15, 17)});
  icon_polyline(pen, {V(3, 7), V(6.5f, 7)});
  icon_polyline(pen, {V(7.5f, 6), V(11, 6)});
}

void links(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(2.5f, 2.5f), V(12.5f, 12.5f));
  icon_fill_triangle(pen, V(4, 11), V(7, 6.5f), V(10, 11));
  // Both links lie on one diagonal, where x + y = 27, with a short space between the end of the
  // first and the start of the second.
  capsule(pen, V(10.8f, 16.2f), V(13.4f, 13.6f), 2);
  capsule(pen, V(14.6f, 12.4f), V(17.2f, 9.8f), 2);
}

void notes(const IconPen& pen, std::string_view) {
  icon_polygon(pen, {V(3, 3), V(17, 3), V(17, 12), V(12, 17), V(3, 17)});
  // Together with the slanted edge of the outline, from (17, 12) to (12, 17), these two strokes
  // form the folded corner.
  icon_polyline(pen, {V(12, 17), V(12, 12), V(17, 12)});
  icon_polyline(pen, {V(6, 7), V(14, 7)});
  icon_polyline(pen, {V(6, 10), V(11, 10)});
}

void pages(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 2.5f), V(9.5f, 10));
  icon_rect(pen, V(10.5f, 2.5f), V(17, 10));
  // Centred on x = 10, below the gap between the two upper pages.
  icon_rect(pen, V(6.75f, 11.5f), V(13.25f, 18));
}

void paragraph(const IconPen& pen, std::string_view) { pilcrow(pen, V(6, 3), 1.0f); }

void preflight(const IconPen& pen, std::string_view) {
  icon_circle(pen, V(10, 10), 7);
  icon_polyline(pen, {V(6.5f, 10), V(9, 12.5f), V(13.5f, 7.5f)});
}

void properties(const IconPen& pen, std::string_view) {
  // Each pair is a row's y and the x of its knob, so the middle slider has its knob at (13, 10).
  const std::pair<float, float> rows[3] = {{5, 7}, {10, 13}, {15, 9}};
  for (auto [y, knob] : rows) {
    icon_polyline(pen, {V(3, y), V(17, y)});
    icon_fill_circle(pen, V(knob, y), 1.9f);
  }
}

void stroke_panel(const IconPen& pen, std::string_view) {
  // with_width() supplies a separate pen for each line; the caller's pen is const and keeps its
  // own width.
  icon_polyline(with_width(pen, 0.8f), {V(3, 5), V(17, 5)});
  icon_polyline(with_width(pen, 1.6f), {V(3, 9.5f), V(17, 9.5f)});
  icon_polyline(with_width(pen, 2.8f), {V(3, 15), V(17, 15)});
}

void swatches(const IconPen& pen, std::string_view) {
  icon_fill_rect(pen, V(3, 3), V(9, 9));
  icon_rect(pen, V(11, 3), V(17, 9));
  icon_rect(pen, V(3, 11), V(9, 17));
  icon_fill_rect(pen, V(11, 11), V(17, 17));
}

void table(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 4), V(17, 16));
  icon_fill_rect(pen, V(3, 4), V(17, 8));
  icon_polyline(pen, {V(3, 12), V(17, 12)});
  // The column lines start at 8, the lower edge of the filled header, and not at the top of the
  // table.
  icon_polyline(pen, {V(7.7f, 8), V(7.7f, 16)});
  icon_polyline(pen, {V(12.3f, 8), V(12.3f, 16)});
}

void tags(const IconPen& pen, std::string_view) {
  icon_polyline(pen, {V(6.5f, 5), V(2, 10), V(6.5f, 15)});
  icon_polyline(pen, {V(13.5f, 5), V(18, 10), V(13.5f, 15)});
  icon_polyline(pen, {V(11.5f, 4), V(8.5f, 16)});
}

void text_frame(const IconPen& pen, std::string_view) {
  icon_rect(pen, V(3, 3), V(17, 17));
  // Squares of 3 units centred on the frame's corners, so they stick out 1.5 beyond it.
  for (V c : {V(3, 3), V(17, 3), V(3, 17), V(17, 17)})
    icon_fill_rect(pen, V(c.x - 1.5f, c.y - 1.5f), V(c.x + 1.5f, c.y + 1.5f));
  icon_polyline(pen, {V(6.5f, 6.5f), V(13.5f, 6.5f)});
  icon_polyline(pen, {V(10, 6.5f), V(10, 14)});
}

void transform(const IconPen& pen, std::string_view) {
  IconPen thin = with_width(pen, 1.0f);
  icon_rect(thin, V(4.5f, 4.5f), V(15.5f, 15.5f));
  for (float y : {4.5f, 10.0f, 15.5f})
    for (float x : {4.5f, 10.0f, 15.5f}) {
      // The comparison is exact but reliable: x and y are taken straight from the lists, and 10
      // has an exact float value. The middle of the grid is skipped because it gets a circle after
      // the loops.
      if (x == 10 && y == 10) continue;
      icon_fill_rect(pen, V(x - 1.4f, y - 1.4f), V(x + 1.4f, y + 1.4f));
    }
  icon_circle(pen, V(10, 10), 1.4f);
}

void typography(const IconPen& pen, std::string_view) {
  letter_a(pen, V(2, 4), V(12, 16));
  // The small letter: the bowl's right edge, 15 + 2.6, falls on the stem at 17.6, and its lowest
  // point, 13.4 + 2.6, is level with the stem's end and the box of the capital at 16.
  icon_circle(pen, V(15, 13.4f), 2.6f);
  icon_polyline(pen, {V(17.6f, 10.2f), V(17.6f, 16)});
}

void wrap_panel(const IconPen& pen, std::string_view) {
  icon_fill_rect(pen, V(7, 7), V(13, 13));
  icon_polyline(pen, {V(2, 3.5f), V(18, 3.5f)});
  for (float y : {7.5f, 12.5f}) {
    // The text stops at 5 and resumes at 15, outside the thin outline drawn last at 5.8 and 14.2,
    // which marks the distance kept around the object.
    icon_polyline(pen, {V(2, y), V(5, y)});
    icon_polyline(pen, {V(15, y), V(18, y)});
  }
  icon_polyline(pen, {V(2, 16.5f), V(18, 16.5f)});
  icon_rect(with_width(pen, 1.0f), V(5.8f, 5.8f), V(14.2f, 14.2f));
}

// The names are in ascending order, as in the layout table; a new icon needs its function above
// and an entry in its place here.
constexpr Entry kPanelIcons[] = {
    {"panel-align", align_panel},
    {"panel-articles", articles},
    {"panel-attributes", attributes},
    {"panel-bookmarks", bookmarks},
    {"panel-character", character},
    {"panel-color", color},
    {"panel-conditions", conditions},
    {"panel-cstyles", styles},
    {"panel-datamerge", datamerge},
    {"panel-effects", effects},
    {"panel-flex", flex_panel},
    {"panel-gradient", gradient},
    {"panel-hyperlinks", hyperlinks},
    {"panel-info", info},
    {"panel-layers", layers},
    {"panel-library", library},
    {"panel-links", links},
    {"panel-notes", notes},
    {"panel-pages", pages},
    {"panel-paragraph", paragraph},
    {"panel-preflight", preflight},
    {"panel-properties", properties},
    {"panel-pstyles", styles},
    {"panel-stroke", stroke_panel},
    {"panel-swatches", swatches},
    {"panel-table", table},
    {"panel-tags", tags},
    {"panel-text-frame", text_frame},
    {"panel-transform", transform},
    {"panel-typography", typography},
    {"panel-wrap", wrap_panel},
};

}  // namespace

// Like layout_icons(), this hands out a view of a constant array without copying it, and the
// length follows the number of entries.
std::span<const Entry> panel_icons() { return kPanelIcons; }

}  // namespace qw::desktop::icons
