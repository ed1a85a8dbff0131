// The canvas cursor images: which kinds have a drawing and which system
// cursor stands for each, the rasteriser's rule for centres on edges, the
// cache, the scales that give no image, and the images themselves (also
// written as PNGs, as a screenshot of the X server leaves the pointer out).
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/desktop/canvas/cursor_images.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using uikit::Cursor;

// The table is read by kind number, so its order is the numbering itself. A kind added at the end
// needs its entry here too: a shorter list still compiles, and the missing tail is filled with the
// enumerator of value zero.
TEST(CursorImages, EveryKindHasItsSystemCursorAndOnlyTheDrawnKindsAnImage) {
  const Cursor expected[kCursorKindCount] = {
      Cursor::arrow,         Cursor::arrow,     Cursor::move,        Cursor::crosshair,   Cursor::resize_ew,
      Cursor::resize_ns,     Cursor::resize_nwse, Cursor::resize_nesw, Cursor::alias,     Cursor::crosshair,
      Cursor::crosshair,     Cursor::crosshair, Cursor::crosshair,   Cursor::crosshair,   Cursor::crosshair,
      Cursor::column_resize, Cursor::text,      Cursor::grab,        Cursor::grabbing,    Cursor::zoom_in,
      Cursor::zoom_out,      Cursor::crosshair, Cursor::copy,        Cursor::alias,       Cursor::no_drop,
      Cursor::copy,          Cursor::not_allowed};
  CursorCache cache;
  for (int k = 0; k < kCursorKindCount; ++k) {
    const auto kind = static_cast<CursorKind>(k);
    EXPECT_EQ(system_cursor_for_kind(kind), expected[k]) << "kind " << k;
    // Eight kinds have a drawing: 0, 1, 8 to 12 and 14. The others give no image even where they
    // share a system cursor with a drawn one, as 13 shares the crosshair with 12.
    const bool drawn = k == 0 || k == 1 || (k >= 8 && k <= 12) || k == 14;
    EXPECT_EQ(render_cursor_image(cache, kind, 1.0f).has_value(), drawn) << "kind " << k;
  }
  // The table lists kinds 0 to 26, so 27 is the first number past it: it falls back to the arrow
  // and has no image.
  EXPECT_EQ(system_cursor_for_kind(27), Cursor::arrow);
  EXPECT_FALSE(render_cursor_image(cache, 27, 1.0f));
}

// Counts how often each pixel is drawn.
void count_pixel(void* counts, int x, int y) { ++(*static_cast<std::map<std::pair<int, int>, int>*>(counts))[{x, y}]; }

// Drawing an edge pixel twice would darken a half-transparent seam, and drawing it in neither
// triangle would leave a hole. The callback's counts catch the first, the total per mesh the
// second.
TEST(CursorImages, ACentreOnASharedEdgeIsDrawnByExactlyOneTriangle) {
  // Opaque ink hides a second draw, since the pixel ends up the same. That is why draws are
  // counted through the callback and not read from the pixels.
  constexpr ImU32 kInk = IM_COL32(0, 0, 0, 255);
  auto v = [](float x, float y) { return RasterVertex{ImVec2(x, y), kInk}; };
  struct Mesh {
    const char* name;
    std::vector<RasterVertex> vertices;
    std::vector<std::uint32_t> indices;
    // The square from 0.5 to 4.5 touches five centres a side, but of two opposite edges only one
    // keeps its centres, which leaves 4 × 4 = 16. The fan from 0.5 to 6.5 gives 6 × 6 = 36 in the
    // same way.
    int pixels;  // how many centres the whole mesh covers
  };
  // Edges laid through rows and columns of pixel centres, where the tie
  // rule decides every pixel along them.
  const std::vector<Mesh> meshes = {
      {"square split on its diagonal through centres", {v(0.5f, 0.5f), v(4.5f, 0.5f), v(4.5f, 4.5f), v(0.5f, 4.5f)},
       {0, 1, 2, 0, 2, 3}, 16},
      {"square split the other way, one triangle wound backwards",
       {v(0.5f, 0.5f), v(4.5f, 0.5f), v(4.5f, 4.5f), v(0.5f, 4.5f)}, {0, 1, 3, 3, 2, 1}, 16},
      {"two rectangles sharing a column of centres", {v(0, 0), v(2.5f, 0), v(5, 0), v(0, 4), v(2.5f, 4), v(5, 4)},
       {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}, 20},
      {"two rectangles sharing a row of centres", {v(0, 0), v(4, 0), v(0, 2.5f), v(4, 2.5f), v(0, 5), v(4, 5)},
       {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}, 20},
      {"fan of eight about a centre",
       {v(3.5f, 3.5f), v(0.5f, 0.5f), v(3.5f, 0.5f), v(6.5f, 0.5f), v(6.5f, 3.5f), v(6.5f, 6.5f), v(3.5f, 6.5f),
        v(0.5f, 6.5f), v(0.5f, 3.5f)},
       {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1}, 36},
  };
  for (const Mesh& m : meshes) {
    std::map<std::pair<int, int>, int> counts;
    auto pixels = rasterize_triangles(m.vertices, m.indices, 8, 8, count_pixel, &counts);
    int total = 0;
    for (const auto& [at, n] : counts) {
      EXPECT_EQ(n, 1) << m.name << ": pixel " << at.first << "," << at.second << " drawn " << n << " times";
      ++total;
      EXPECT_FLOAT_EQ(pixels[static_cast<std::size_t>(at.second) * 8 + static_cast<std::size_t>(at.first)][3], 1)
          << m.name;
    }
    // The map holds only pixels that were drawn, so a centre missed by both triangles shows up
    // here and nowhere above.
    EXPECT_EQ(total, m.pixels) << m.name;
  }
}

TEST(CursorImages, TrianglesCompositeInOrderAndFlatOnesAreSkipped) {
  // Three triangles of three vertices each: red, then blue over the same corners, then green with
  // its corners on one diagonal and so no area.
  const std::vector<RasterVertex> vs = {{ImVec2(0, 0), IM_COL32(255, 0, 0, 255)}, {ImVec2(4, 0), IM_COL32(255, 0, 0, 255)},
                                        {ImVec2(0, 4), IM_COL32(255, 0, 0, 255)}, {ImVec2(0, 0), IM_COL32(0, 0, 255, 128)},
                                        {ImVec2(4, 0), IM_COL32(0, 0, 255, 128)}, {ImVec2(0, 4), IM_COL32(0, 0, 255, 128)},
                                        {ImVec2(0, 0), IM_COL32(0, 255, 0, 255)}, {ImVec2(2, 2), IM_COL32(0, 255, 0, 255)},
                                        {ImVec2(4, 4), IM_COL32(0, 255, 0, 255)}};
  auto px = rasterize_triangles(vs, std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 4);
  // Half-transparent blue over opaque red: src + (1 - src alpha) × dst.
  const auto& p = px[0];
  // The result is premultiplied: blue comes out as its alpha, 128 / 255 ≈ 0.502, red keeps the
  // remaining 0.498, and the two alphas add up to 1.
  const float a = 128.0f / 255.0f;
  EXPECT_NEAR(p[0], 1 - a, 1e-5);
  EXPECT_NEAR(p[2], a, 1e-5);
  EXPECT_NEAR(p[3], 1, 1e-5);
  // The centre (3.5, 3.5) lies past the red edge x + y = 4 but right on the green diagonal, so any
  // ink here would come from the flat triangle.
  EXPECT_FLOAT_EQ(px[3 * 4 + 3][3], 0) << "outside the red triangle, and the green one has no area";
}

TEST(CursorImages, TheCacheRendersAKindAndScaleOnceAndEmptiesAtItsLimit) {
  CursorCache cache;
  auto first = render_cursor_image(cache, 9, 1.0f);
  auto again = render_cursor_image(cache, 9, 1.0f);
  ASSERT_TRUE(first && again);
  // This compares pointers, not pixels: equal means both results hold the same buffer.
  EXPECT_EQ(first->rgba, again->rgba) << "the cached image is shared, not drawn again";
  EXPECT_EQ(cache.entries.size(), 1u);
  auto sharper = render_cursor_image(cache, 9, 2.0f);
  ASSERT_TRUE(sharper);
  EXPECT_NE(sharper->rgba, first->rgba);
  EXPECT_GT(sharper->width, first->width);
  EXPECT_EQ(cache.entries.size(), 2u);

  cache.entries.clear();
  // Steps of 1/64 are exact in a float, so the scales from 1 to 2.984375 are 128 different keys.
  for (int i = 0; i < 128; ++i) ASSERT_TRUE(render_cursor_image(cache, 0, 1.0f + static_cast<float>(i) / 64));
  EXPECT_EQ(cache.entries.size(), 128u);
  // A hit on a full cache must not empty it; only a new pair does, as the next request shows.
  ASSERT_TRUE(render_cursor_image(cache, 0, 1.0f)) << "still cached";
  EXPECT_EQ(cache.entries.size(), 128u);
  ASSERT_TRUE(render_cursor_image(cache, 1, 1.0f));
  EXPECT_EQ(cache.entries.size(), 1u) << "the 129th pair empties the cache first";
}

TEST(CursorImages, AScaleThatIsNotANormalPositiveNumberGivesNoImage) {
  const float bad[] = {0.0f, -1.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  CursorCache cache;
  for (float s : bad) EXPECT_FALSE(render_cursor_image(cache, 0, s)) << s;
  // A refused scale leaves no entry behind, so bad values cannot fill the cache.
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_FALSE(render_cursor_image(cache, 0, 200.0f)) << "wider than 256 pixels";
  EXPECT_FLOAT_EQ(cursor_scale(2, 2), 1);
  // 2 / 0.01 = 200, which is the scale refused as too wide just above: a zoom of zero ends in no
  // image, not in a division by zero.
  EXPECT_FLOAT_EQ(cursor_scale(2, 0), 200) << "the zoom is taken as at least 0.01";
}

// An enlarged interface leaves the cursor at the screen's size: the window
// at an interface scale of 2 draws its arrow at one pixel per point, the
// scale of its screen.
TEST(CursorImages, TheInterfaceScaleDoesNotEnlargeTheCursor) {
  auto w = uikit::Window::open_offscreen(200, 100);
  ASSERT_TRUE(w) << w.error().message;
  (*w)->set_zoom_factor(2);
  ASSERT_FLOAT_EQ((*w)->pixels_per_point(), 2);
  CursorCache cache;
  // The call returns the system cursor, not the image, so the scale it drew at is read from the
  // one entry it leaves in the cache.
  EXPECT_EQ(set_canvas_cursor(**w, cache, 0), Cursor::arrow);
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_FLOAT_EQ(cache.entries[0].scale, 1);
}

// Points at the four RGBA bytes of a pixel inside the image's own buffer, so the image must
// outlive the pointer. Nothing is checked: x and y must lie within the image.
const std::uint8_t* pixel(const CursorImage& img, int x, int y) {
  return &(*img.rgba)[(static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4];
}

TEST(CursorImages, TheArrowsTipIsItsHotspotInsideItsHalo) {
  CursorCache cache;
  for (float s : {1.0f, 1.5f, 2.0f}) {
    for (CursorKind kind : {CursorKind{0}, CursorKind{1}}) {
      auto img = render_cursor_image(cache, kind, s);
      ASSERT_TRUE(img);
      EXPECT_GT(img->hotspot_x, 0) << "the halo reaches left of the tip";
      EXPECT_GT(img->hotspot_y, 0);
      ASSERT_LT(img->hotspot_x, img->width);
      ASSERT_LT(img->hotspot_y, img->height);
      EXPECT_GT(pixel(*img, img->hotspot_x, img->hotspot_y)[3], 0) << "the tip is drawn";
      // Inside the head, a little below and right of the tip.
      const auto* body = pixel(*img, img->hotspot_x + static_cast<int>(2 * s), img->hotspot_y + static_cast<int>(8 * s));
      // The offsets grow with the scale, to (2, 8), (3, 12) and (4, 16) pixels, so the same spot
      // of the head is read each time. It is solid there, black for kind 0 and white for kind 1.
      EXPECT_EQ(body[3], 255);
      EXPECT_EQ(body[0], kind == 0 ? 0 : 255) << "kind " << int(kind) << " at scale " << s;
      EXPECT_EQ(pixel(*img, img->width - 1, 0)[3], 0) << "the corner beside the arrow stays clear";
    }
  }
}

TEST(CursorImages, ThePensMarksAndTheRotationArrowLieWhereTheyAreDrawn) {
  CursorCache cache;
  // Takes offsets from the hotspot in image pixels, rounded down: 14.6 reads row 14. Both tests
  // are needed, as a clear pixel may hold dark colour bytes and an opaque one may be pale.
  auto dark = [](const CursorImage& img, float x, float y) {
    const auto* p = pixel(img, img.hotspot_x + static_cast<int>(std::floor(x)), img.hotspot_y + static_cast<int>(std::floor(y)));
    return p[3] > 200 && p[0] < 80;
  };
  auto pen = render_cursor_image(cache, 9, 1), plus = render_cursor_image(cache, 10, 1),
       minus = render_cursor_image(cache, 11, 1), dot = render_cursor_image(cache, 12, 1),
       caret = render_cursor_image(cache, 14, 1), rotate = render_cursor_image(cache, 8, 2);
  ASSERT_TRUE(pen && plus && minus && dot && caret && rotate);
  EXPECT_TRUE(dark(*plus, 19, 15)) << "the plus's upright";
  EXPECT_TRUE(dark(*plus, 17, 17));
  EXPECT_TRUE(dark(*minus, 17, 17));
  // The same pixel is dark in the plus, so this tells the two marks apart.
  EXPECT_FALSE(dark(*minus, 19, 15)) << "a minus has no upright";
  EXPECT_TRUE(dark(*dot, 19, 17));
  EXPECT_FALSE(dark(*dot, 16.5f, 17)) << "the dot is small";
  EXPECT_TRUE(dark(*caret, 19, 14.6f)) << "the caret's apex";
  EXPECT_GT(plus->width, pen->width) << "the mark widens the image";
  // At two pixels a point, where the thin arc's core is solid.
  EXPECT_TRUE(dark(*rotate, 0, 16)) << "the arc runs below the hotspot";
  // The image is drawn at scale 2, so the 16 pixels above are 8 points down, and the hotspot
  // itself stays free of ink.
  EXPECT_FALSE(dark(*rotate, 0, 0));
  EXPECT_EQ(rotate->hotspot_y, 0) << "nothing lies above the hotspot";
}

TEST(CursorImages, TheImagesAreWrittenAsPngs) {
  const std::filesystem::path dir = QW_CURSOR_PNG_DIR;
  std::filesystem::create_directories(dir);
  CursorCache cache;
  for (int k = 0; k < kCursorKindCount; ++k)
    for (float s : {1.0f, 2.0f}) {
      auto img = render_cursor_image(cache, static_cast<CursorKind>(k), s);
      if (!img) continue;
      // Put on a mid grey, as a person sees it over a page or the pasteboard.
      uikit::Image out{img->width * 3, img->height, {}};
      out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
      for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
          const auto* p = pixel(*img, x, y);
          // Each image is written three times side by side, over mid grey, white and near black,
          // so that both its dark and its pale parts stand out somewhere.
          for (int panel = 0; panel < 3; ++panel) {
            const int bg = panel == 0 ? 128 : panel == 1 ? 255 : 40;
            auto* q = &out.rgba[(static_cast<std::size_t>(y) * out.width + x + panel * img->width) * 4];
            // These bytes are not premultiplied, so the colour is weighted by its alpha here.
            // Black at alpha 128 over white gives 255 × 127 / 255 = 127.
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>((p[c] * p[3] + bg * (255 - p[3])) / 255);
            q[3] = 255;
          }
        }
      // The scale is cut to a whole number in the name, as in cursor-09-x2.png. A scale of 1.5
      // added to the loop would overwrite the file for 1.
      const auto path = dir / fmt::format("cursor-{:02}-x{}.png", k, static_cast<int>(s));
      ASSERT_TRUE(uikit::write_png(out, path.string())) << path;
      EXPECT_TRUE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace qw::desktop
