/*
 * Paints icons into a headless ImGui context and checks the result in two ways: as rendered
 * pixels, or as the vertices left in a draw list. The fixture's draw runs one whole frame around a
 * paint callback. A test then reads the returned list, or renders the frame onto white paper and
 * looks at ink in it. Button tests open a real ImGui window instead, since a button needs a cursor
 * and a widget store. The last tests need no context: they compare the point functions and the
 * pixel conversion with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::desktop {
namespace {

// Every icon the interface draws by name.
const std::vector<std::string> kIconNames = {
    "align-center", "align-justify", "align-justify-all", "align-left", "align-right", "align-to", "bullets",
    "chevron-down", "chevron-left", "chevron-right", "content-collector-frame", "corner", "default-colors",
    "double-chevron-left", "double-chevron-right", "eye", "fill-proxy", "first", "fit-center", "fit-content",
    "fit-fill", "fit-frame", "fit-prop", "fit-text", "flex-around", "flex-between", "flex-center", "flex-down",
    "flex-end", "flex-evenly", "flex-left", "flex-right", "flex-start", "flex-up", "flex-wrap", "flip-h", "flip-v",
    "font-size", "format-container", "format-text", "frame-dashed", "frame-options", "fx", "gap-h", "gap-v",
    "grid-baseline", "grid-document", "grip", "guides-lock", "guides-show", "guides-smart", "home", "kerning", "last",
    "leading", "link", "link-broken", "lock", "margin-bottom", "margin-inside", "margin-outside", "margin-top", "menu",
    "next", "none", "numbering", "objalign-bottom", "objalign-hcenter", "objalign-left", "objalign-right",
    "objalign-top", "objalign-vcenter", "opacity", "orient-landscape", "orient-portrait", "page-count",
    "palign-center", "palign-justify-all", "palign-justify-center", "palign-justify-left", "palign-justify-right",
    "palign-left", "palign-right", "palign-spine-away", "palign-spine-towards", "panel-align", "panel-articles",
    "panel-attributes", "panel-bookmarks", "panel-character", "panel-color", "panel-conditions", "panel-cstyles",
    "panel-datamerge", "panel-effects", "panel-flex", "panel-gradient", "panel-hyperlinks", "panel-info",
    "panel-layers", "panel-library", "panel-links", "panel-notes", "panel-pages", "panel-paragraph", "panel-preflight",
    "panel-properties", "panel-pstyles", "panel-stroke", "panel-swatches", "panel-table", "panel-tags",
    "panel-text-frame", "panel-transform", "panel-typography", "panel-wrap", "path-close", "path-join", "path-open",
    "path-reverse", "pf-add", "pf-exclude", "pf-intersect", "pf-minus-back", "pf-subtract", "pilcrow-menu", "plus",
    "point-corner", "point-plain", "point-smooth", "point-symmetrical", "prev", "ref-point", "rotate-ccw",
    "rotate-cw", "rulers", "screen-mode", "screen-normal", "screen-preview", "search", "shape-beveled",
    "shape-ellipse", "shape-inverse", "shape-line", "shape-orthogonal", "shape-polygon", "shape-rect",
    "shape-rounded", "shape-triangle", "share", "style-clear", "style-load", "style-new", "swap", "text-columns",
    "text-gutter", "tool-anchor", "tool-collector", "tool-color-theme", "tool-direct", "tool-ellipse",
    "tool-ellipse-frame", "tool-erase", "tool-eyedropper", "tool-free-transform", "tool-gap", "tool-gradient",
    "tool-gradient-feather", "tool-hand", "tool-line", "tool-measure", "tool-note", "tool-page", "tool-pen",
    "tool-pen-add", "tool-pen-delete", "tool-pencil", "tool-placer", "tool-polygon", "tool-polygon-frame",
    "tool-rect", "tool-rect-frame", "tool-rotate", "tool-scale", "tool-scissors", "tool-selection", "tool-shear",
    "tool-smooth", "tool-type", "tool-type-path", "tool-type-vertical", "tool-zoom", "tracking", "trash",
    "view-options", "wrap-bbox", "wrap-contour", "wrap-jump", "wrap-next", "wrap-none",
};

// The ink is a grey, so its red, green and blue agree and the helpers below need to read only the
// red byte. It runs from 255 on bare paper down to 20 under full ink.
constexpr ImU32 kInk = IM_COL32(20, 20, 20, 255);
constexpr ImU32 kPaper = IM_COL32(255, 255, 255, 255);

// Draws icons in a frame of a context without a window.
class Icons : public ::testing::Test {
 protected:
  uikit::HeadlessContext ui{1200, 900};

  // Runs one complete frame around the callback. The list belongs to ImGui, which uses it again
  // for the next frame, so read or copy what you need from it before calling draw again.
  template <class F>
  ImDrawList* draw(F&& paint) {
    ui.begin_frame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    paint(dl);
    ui.end_frame();
    return dl;
  }

  // Paints at the origin, so the icon is the top left corner of the render and crop can take it
  // from there. Rendering at scale 1 makes one point one pixel: a side of 24 gives a 24 × 24
  // image.
  uikit::Image icon_image(std::string_view name, float side, ImU32 color = kInk) {
    draw([&](ImDrawList* dl) { paint_icon(dl, ImVec2(0, 0), ImVec2(side, side), name, color); });
    uikit::Image full = ui.render(1, kPaper);
    return crop(full, static_cast<int>(side), static_cast<int>(side));
  }

  // Copies the top left w × h pixels row by row, because the rows of the two images differ in
  // length. The source must be at least that wide and high.
  static uikit::Image crop(const uikit::Image& img, int w, int h) {
    uikit::Image out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
      std::copy_n(&img.rgba[static_cast<std::size_t>(y) * img.width * 4], w * 4,
                  &out.rgba[static_cast<std::size_t>(y) * w * 4]);
    return out;
  }

  // Points at the four bytes of a pixel inside the image, so the image must outlive the pointer
  // and x and y must lie within it. In an image 40 wide, (15, 2) starts at byte (2 × 40 + 15) × 4
  // = 380.
  static const std::uint8_t* pixel(const uikit::Image& img, int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  }

  // How many pixels differ by more than a little.
  static int differing(const uikit::Image& a, const uikit::Image& b) {
    // The loop runs over the first image's bytes, so both images must have the same size. Stepping
    // by 4 visits the red byte of each pixel.
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
      if (std::abs(a.rgba[i] - b.rgba[i]) > 40) ++n;
    return n;
  }

  // Counts pixels that are clearly inked. Under the default ink the red byte is about 255 − 235 ×
  // coverage, so a pixel has to be covered by roughly a quarter to fall below 200; fainter
  // smoothed edges do not count.
  static int inked(const uikit::Image& img) {
    int n = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
      if (img.rgba[i] < 200) ++n;
    return n;
  }
};

// Only the copy of the list is sorted, so icon_names() must itself come in ascending order,
// without duplicates or extra names. A new icon has to be added both there and to kIconNames.
TEST_F(Icons, EveryListedNameHasADrawingOfItsOwn) {
  std::vector<std::string> names(icon_names().begin(), icon_names().end());
  std::vector<std::string> listed = kIconNames;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(names, listed);
  for (const auto& n : kIconNames) EXPECT_TRUE(icon_has_drawing(n)) << n;
}

// Each icon at 24 and 48 points draws something and is not the fallback
// square. With QW_ICON_SHEET_DIR set, the sheets are written there as PNG
// files to be looked at.
TEST_F(Icons, NoListedIconIsTheFallbackSquare) {
  for (float side : {24.0f, 48.0f}) {
    // Rendered anew for each size, because differing needs images of equal dimensions.
    const uikit::Image fallback = icon_image("no-such-icon", side);
    // A blank fallback would make the comparison below pass for any icon that draws something, so
    // the test stops here in that case.
    ASSERT_GT(inked(fallback), 0);
    const int columns = 20;
    const int cell = static_cast<int>(side) + 8;
    // Rounds up, so that a partly filled last row still gets its space: 41 icons in 20 columns
    // would take 3 rows.
    const int rows = (static_cast<int>(kIconNames.size()) + columns - 1) / columns;
    // Filling with 255 makes the sheet opaque white, the colour of the paper, so the margins
    // between cells match the icons' background.
    uikit::Image sheet{columns * cell, rows * cell,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(columns * cell) * rows * cell * 4, 255)};
    for (std::size_t i = 0; i < kIconNames.size(); ++i) {
      const uikit::Image img = icon_image(kIconNames[i], side);
      // The threshold grows with the size: more than 12 pixels at 24 points, more than 24 at 48. A
      // few stray edge pixels are not enough to pass.
      EXPECT_GT(inked(img), static_cast<int>(side) / 2) << kIconNames[i] << " at " << side;
      EXPECT_GT(differing(img, fallback), static_cast<int>(side) / 2) << kIconNames[i] << " at " << side;
      // Each cell is 8 wider than the icon, and the 4 puts half of that on each side. At side 24 a
      // cell is 32, so index 21 falls in column 1 of row 1 and starts at (36, 36).
      const int cx = static_cast<int>(i) % columns * cell + 4, cy = static_cast<int>(i) / columns * cell + 4;
      for (int y = 0; y < img.height; ++y)
        std::copy_n(&img.rgba[static_cast<std::size_t>(y) * img.width * 4], img.width * 4,
                    &sheet.rgba[(static_cast<std::size_t>(cy + y) * sheet.width + cx) * 4]);
    }
    if (const char* dir = std::getenv("QW_ICON_SHEET_DIR")) {
      // The size in the name keeps the two sheets apart, as icons-24.png and icons-48.png. A
      // failed write ends the test, so the larger size is then not checked.
      ASSERT_TRUE(uikit::write_png(sheet, std::string(dir) + "/icons-" + std::to_string(static_cast<int>(side)) + ".png"));
    }
  }
}

TEST_F(Icons, UnlistedNamesDrawTheOutlinedSquare) {
  auto vertices = [&](std::string_view name) {
    // The box is 40 wide and starts at 10, so a coordinate u of the 20-unit icon box lands at 10 +
    // 2u.
    ImDrawList* dl = draw([&](ImDrawList* d) { paint_icon(d, ImVec2(10, 10), ImVec2(50, 50), name, kInk); });
    std::vector<std::pair<float, float>> out;
    // The positions are copied out, since the next call draws into the same list.
    for (const auto& v : dl->VtxBuffer) out.emplace_back(v.pos.x, v.pos.y);
    return out;
  };
  const auto square = vertices("unknown");
  ASSERT_FALSE(square.empty());
  // The square's corners (4, 4) and (16, 16) of the box lie at 18 and 42
  // here (scale 2), its stroke 2.6 wide about them.
  float lo = 1e9f, hi = -1e9f;
  // Taking the extremes over all the vertices gives the outer edges of the stroke, expected at
  // 16.7 and 43.3. The tolerance of one point leaves room for the smoothed fringe outside it.
  for (auto [x, y] : square) lo = std::min(lo, x), hi = std::max(hi, x);
  EXPECT_NEAR(lo, 18 - 1.3f, 1.0f);
  EXPECT_NEAR(hi, 42 + 1.3f, 1.0f);
  // Near misses of real names: empty, another case, a trailing space, a bare prefix and an
  // overlong name. A lookup that trimmed, folded case or matched prefixes would draw something
  // else than the square.
  for (std::string_view name : {"", "x", "tool-zoom-tool-zoom-tool", "Tool-zoom", "tool-zoom ", "panel-"})
    EXPECT_EQ(vertices(name), square) << "\"" << name << "\"";
}

TEST_F(Icons, TheBoxIsScaledByTheShorterSideAndCentred) {
  // The draw list may be null here because only the geometry functions use this pen. The rectangle
  // is 40 × 20, so the scale is 20 / 20 = 1 and the 20 points of spare width are split, putting
  // the box's left edge at 110.
  IconPen pen{nullptr, ImVec2(100, 50), ImVec2(140, 70), kInk};
  EXPECT_EQ(icon_scale(pen), 1.0f);
  auto point = [&](float u, float v) {
    ImVec2 p = icon_point(pen, ImVec2(u, v));
    return std::pair(p.x, p.y);
  };
  EXPECT_EQ(point(0, 0), std::pair(110.0f, 50.0f));
  EXPECT_EQ(point(20, 20), std::pair(130.0f, 70.0f));
  pen.max = ImVec2(100, 70);
  EXPECT_EQ(icon_scale(pen), 0.0f) << "no width";

  // "plus" in a 40 × 20 rectangle: a horizontal stroke 1.3 points wide.
  draw([&](ImDrawList* dl) { paint_icon(dl, ImVec2(0, 0), ImVec2(40, 20), "plus", kInk); });
  uikit::Image img = ui.render(1, kPaper);
  float coverage = 0;
  // Summing the coverage down one column gives the stroke's thickness however the smoothing
  // spreads it over the rows. Column 15 lies just inside the stroke's left end.
  for (int y = 0; y < 20; ++y) coverage += static_cast<float>(255 - pixel(img, 15, y)[0]) / (255 - 20);
  EXPECT_NEAR(coverage, 1.3f, 0.35f);
  // The box starts at 10 in this rectangle and the stroke 4 units into it.
  EXPECT_EQ(pixel(img, 12, 10)[0], 255) << "the stroke starts at x = 14";
}

TEST_F(Icons, AFullyTransparentColourStrokesNothing) {
  for (std::string_view name : {"plus", "tool-selection", "lock", "fx", "unknown"}) {
    // Colour 0 has zero alpha. The vertex count is checked rather than the pixels, because a
    // transparent stroke would leave the paper unchanged even if its geometry were still emitted.
    ImDrawList* dl = draw([&](ImDrawList* d) { paint_icon(d, ImVec2(0, 0), ImVec2(40, 40), name, 0); });
    EXPECT_EQ(dl->VtxBuffer.Size, 0) << name;
  }
}

TEST_F(Icons, FillsOfConcaveOutlinesLeaveTheirNotches) {
  // The union of two overlapping squares: the notch at its top right
  // stays empty.
  const uikit::Image img = icon_image("pf-add", 40);
  // Takes coordinates of the 20-unit box; the image is 40 wide, so (15.5, 4.5) reads pixel (31,
  // 9).
  auto at = [&](float u, float v) { return pixel(img, static_cast<int>(u * 2), static_cast<int>(v * 2))[0]; };
  EXPECT_LT(at(5, 5), 60);
  EXPECT_LT(at(15, 15), 60);
  EXPECT_LT(at(10, 10), 60);
  EXPECT_EQ(at(15.5f, 4.5f), 255);
  EXPECT_EQ(at(4.5f, 15.5f), 255);
}

TEST_F(Icons, TheSelectionArrowIsFilledOrOutlined) {
  const uikit::Image filled = icon_image("tool-selection", 40);
  const uikit::Image outlined = icon_image("tool-direct", 40);
  // Inside the arrow, away from its edges.
  EXPECT_LT(pixel(filled, 16, 22)[0], 60);
  EXPECT_EQ(pixel(outlined, 16, 22)[0], 255);
}

TEST_F(Icons, TheSwapIconFollowsItsArc) {
  const uikit::Image img = icon_image("swap", 40);
  // Takes the darkest pixel of a 3 × 3 patch, so that cutting the coordinates to whole pixels
  // cannot miss a thin stroke. For the checks against 255 this is stricter: the whole patch has to
  // be bare.
  auto ink = [&](ImVec2 at) {
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        darkest = std::min<int>(darkest, pixel(img, static_cast<int>(at.x * 2) + dx, static_cast<int>(at.y * 2) + dy)[0]);
    return darkest;
  };
  const float pi = std::numbers::pi_v<float>;
  // These are the points the arc is made of, moved to its centre in the icon box. The middle one
  // is (10, 14.5 − 8) = (10, 6.5), which is pixel (20, 13).
  for (ImVec2 on : swap_arrow_arc_points(ImVec2(10, 14.5f), 0.12f * pi, 0.88f * pi, 0, 12))
    EXPECT_LT(ink(on), 120) << on.x << ", " << on.y;
  // Nothing of a bent line up the left side and along the top.
  EXPECT_EQ(ink(ImVec2(5, 13)), 255);
  EXPECT_EQ(ink(ImVec2(12, 5)), 255);
}

TEST_F(Icons, ButtonsDrawTheirIconInTheCentralSquare) {
  // The inset is 0.16 of the button's side and the icon takes the remaining 0.68: 24 × 0.16 = 3.84
  // and 24 × 0.68 = 16.32.
  auto [min, max] = icon_button_icon_rect(ImVec2(0, 0), 24);
  EXPECT_NEAR(min.x, 3.84f, 1e-4f);
  EXPECT_NEAR(min.y, 3.84f, 1e-4f);
  EXPECT_NEAR(max.x - min.x, 16.32f, 1e-4f);

  // The icon's strokes stay within that square, give or take half a
  // stroke and the smoothed edge.
  ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
  ImVec2 at;
  ui.begin_frame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
  // The button is placed at the cursor, which the window's padding has moved, so the bounds below
  // are measured from here.
  at = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The window may already have put vertices of its own into the list; counting from here leaves
  // them out.
  const int before = dl->VtxBuffer.Size;
  // Neither selected nor hovered, the button should add no background. One would push the measured
  // bounds out to the button's edges and fail the checks.
  icon_button(ui.widget_store(), "plus", false, std::nullopt, 24);
  for (int i = before; i < dl->VtxBuffer.Size; ++i) {
    lo = ImVec2(std::min(lo.x, dl->VtxBuffer[i].pos.x), std::min(lo.y, dl->VtxBuffer[i].pos.y));
    hi = ImVec2(std::max(hi.x, dl->VtxBuffer[i].pos.x), std::max(hi.y, dl->VtxBuffer[i].pos.y));
  }
  ImGui::End();
  ui.end_frame();
  // "plus" spans the box from 4 to 16: 3.84 + 16.32 × 0.2 = 7.1 in.
  const float s = 16.32f / 20;
  EXPECT_NEAR(lo.x - at.x, 3.84f + 4 * s - 1.3f * s / 2, 1.0f);
  EXPECT_NEAR(hi.x - at.x, 3.84f + 16 * s + 1.3f * s / 2, 1.0f);
}

// Adds a way to sample the button's background under a chosen pointer position and selection.
class IconButton : public Icons {
 protected:
  // The colour of the button's corner (inside it, outside its icon) in the
  // second of two frames with the pointer at `pointer`.
  ImU32 corner(bool selected, ImVec2 pointer) {
    ui.io().MousePos = pointer;
    // ImGui finds the hovered window from the windows of the frame before, so a window that is new
    // in the first frame can only be hovered from the second on.
    for (int frame = 0; frame < 2; ++frame) {
      ui.begin_frame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(100, 100));
      // Without a window background, a button that draws none leaves the bare paper showing.
      ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      icon_button(ui.widget_store(), "plus", selected, "Add", 24);
      ImGui::End();
      ui.end_frame();
    }
    uikit::Image img = ui.render(1, kPaper);
    // The button covers 20 to 44 and its icon square starts at 23.84, so x = 22 lies between the
    // button's edge and the icon.
    const std::uint8_t* p = pixel(img, 22, 30);
    return IM_COL32(p[0], p[1], p[2], 255);
  }
};

TEST_F(IconButton, ShowsTheSelectedBackgroundEvenWhenHovered) {
  // The first point is inside the button; the second is still inside the window but off the
  // button.
  const ImVec2 over(30, 30), away(90, 90);
  EXPECT_EQ(corner(true, over), IM_COL32(0x1B, 0x1B, 0x1B, 255)) << "selected and hovered";
  EXPECT_EQ(corner(false, over), IM_COL32(0x42, 0x42, 0x42, 255)) << "hovered";
  EXPECT_EQ(corner(true, away), IM_COL32(0x1B, 0x1B, 0x1B, 255)) << "selected";
  EXPECT_EQ(corner(false, away), kPaper) << "neither: no background";

  // With a palette stored its colours are used.
  ImGuiStyle style;
  const UiPalette light = build_ui_palette(Brightness::Light);
  // The style filled here is a local one, not the context's, so the button has to get these
  // colours from the palette in the widget store.
  apply_ui_theme(ui.widget_store(), style, light);
  EXPECT_EQ(corner(true, over), light[kPalettePressed]);
  EXPECT_EQ(corner(false, over), light[kPaletteHover]);
}

TEST(IconPoints, FollowTheirFormulas) {
  const float pi = std::numbers::pi_v<float>;
  auto near = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; };
  // Empty ranges yield nothing; the rotate arcs exclude their last index.
  EXPECT_TRUE(icon_arc_points(ImVec2(10, 10), 4, 0, pi, 3, 2).empty());
  EXPECT_TRUE(icon_ring_points(0, 28, 1, 0).empty());
  EXPECT_TRUE(icon_open_arc_points(5, 5).empty());
  EXPECT_TRUE(icon_rotate_arc_points("rotate-cw", 3, 3).empty());
  EXPECT_TRUE(swap_arrow_arc_points(ImVec2(0, 0), 0, 1, 1, 0).empty());
  // Here the last index is included, so 0 to 6 gives 7 points; the open arc leaves its last index
  // out and gives 24 for 0 to 24.
  EXPECT_EQ(icon_arc_points(ImVec2(10, 10), 4, 0, pi, 0, 6).size(), 7u);
  EXPECT_EQ(icon_open_arc_points(0, 24).size(), 24u);
  EXPECT_EQ(swap_arrow_arc_points(ImVec2(0, 0), 0.12f * pi, 0.88f * pi, 0, 12).size(), 13u);

  // Without a gap the ring closes: 28 steps give 29 points, the first and last both at the top,
  // 6.5 above the centre (10, 10.5).
  auto ring = icon_ring_points(0, 28, 0, 28);
  ASSERT_EQ(ring.size(), 29u);
  EXPECT_TRUE(near(ring.front(), ImVec2(10, 4)));
  EXPECT_TRUE(near(ring.back(), ImVec2(10, 4)));
  // A gap of 0.9 radians is split evenly about the top, so the ring starts 0.45 to the right of
  // it.
  auto open = icon_ring_points(0.9f, 28, 0, 28);
  EXPECT_TRUE(near(open.front(), ImVec2(10 + 6.5f * std::sin(0.45f), 10.5f - 6.5f * std::cos(0.45f))));

  auto cw = icon_rotate_arc_points("rotate-cw", 0, 12);
  ASSERT_EQ(cw.size(), 12u);
  EXPECT_TRUE(near(cw.front(), ImVec2(6, 9)));
  EXPECT_TRUE(near(cw.back(), ImVec2(16, 9)));
  // The mirror image of the clockwise arc about x = 10: 6 becomes 14 and 16 becomes 4.
  auto ccw = icon_rotate_arc_points("rotate-ccw", 0, 12);
  EXPECT_TRUE(near(ccw.front(), ImVec2(14, 9)));
  EXPECT_TRUE(near(ccw.back(), ImVec2(4, 9)));

  // Index 6 of 12 is the middle of the range, at half of pi. Screen y grows downwards, hence the
  // −8.
  auto swap = swap_arrow_arc_points(ImVec2(0, 0), 0.12f * pi, 0.88f * pi, 0, 12);
  EXPECT_TRUE(near(swap[6], ImVec2(0, -8))) << "the arc's top, radius 8 up";
  // The arc starts at −0.6 radians. With y flipped that is below the centre, at about (15.36,
  // 13.67).
  auto rotate = icon_open_arc_points(0, 24);
  EXPECT_TRUE(near(rotate.front(), ImVec2(10 + 6.5f * std::cos(-0.6f), 10 - 6.5f * std::sin(-0.6f))));
}

TEST(IconPixels, AreUnpremultipliedToBytes) {
  struct Case {
    std::array<float, 4> in;
    std::array<std::uint8_t, 4> out;
  };
  // Colours are divided by alpha, clamped to 0 to 1 and rounded to bytes. In the first case 0.25 /
  // 0.5 = 0.5 becomes 127.5 and rounds to 128; in the third 0.2 / 0.5 = 0.4 becomes 102, while 0.9
  // / 0.5 = 1.8 is cut to 255. Zero alpha has to be handled apart from the division.
  const Case cases[] = {
      {{0.25f, 0.25f, 0.25f, 0.5f}, {128, 128, 128, 128}},
      {{0.7f, 0.1f, 0.2f, 0}, {0, 0, 0, 0}},  // transparent: whatever the colour
      {{0.9f, 0.2f, 0, 0.5f}, {255, 102, 0, 128}},  // above 1 once unpremultiplied
      {{1, 1, 1, 1}, {255, 255, 255, 255}},
      {{-0.2f, 0, 0, 1}, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    const std::array<float, 4> px[1] = {c.in};
    auto bytes = unpremultiply_to_rgba8(px);
    EXPECT_EQ(std::vector<std::uint8_t>(c.out.begin(), c.out.end()), bytes) << c.in[0] << " " << c.in[3];
  }
  // The head and tail bytes go around the pixels unchanged: 2 + 2 × 4 + 1 = 11 bytes.
  const std::array<float, 4> two[2] = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  const std::uint8_t head[2] = {7, 8}, tail[1] = {9};
  EXPECT_EQ(unpremultiply_to_rgba8(two, head, tail),
            (std::vector<std::uint8_t>{7, 8, 0, 0, 0, 255, 255, 255, 255, 255, 9}));
}

}  // namespace
}  // namespace qw::desktop
