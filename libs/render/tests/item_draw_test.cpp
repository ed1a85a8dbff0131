/*
 * Draws small documents through the whole page renderer and compares single pixels with the
 * colours expected there. Most tests start from the letter document, add items to its first spread
 * and call draw_page, which draws at one pixel a point, so item coordinates on the page can be
 * read as pixel positions. Groups carry much of the checking: a flag, opacity or transform is set
 * on the group and its effect is sampled inside a child. The last test compares a whole picture
 * with one drawn by ImageMagick.
 */
#include "qw/render/item_draw.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>

#include "qw/images/placed.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

using testing::add_to_first_spread;
using testing::letter_document;
using testing::pixel;
using testing::Px;
using testing::rect_item;

constexpr Px kWhite{255, 255, 255, 255};
constexpr Px kRed{255, 0, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};
constexpr Px kGreen{0, 255, 0, 255};

// The thread setting is in the environment only while the renderer is created. It overwrites a
// value already there, and unsetting it afterwards does not bring that value back. A render that
// gives no picture comes back as an empty pixmap.
images::Pixmap draw_page(const doc::Document& d, RenderOptions o = {}) {
  ::setenv("QUIREWRIGHT_RENDER_THREADS", "0", 1);
  auto r = create_page_renderer();
  ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  auto p = render_page_to_pixmap(*r, d, uncached_story_composer(), 0, false, 1, o);
  return p ? *p : images::Pixmap{};
}

// The group has an empty path of its own, so what shows comes from its children. They paint in
// vector order, a later child over an earlier one.
doc::ItemRef group_of(const doc::Document& d, std::uint64_t id, std::vector<doc::ItemRef> children) {
  doc::Item g = doc::new_item(ItemId{id}, testing::first_layer(d), doc::Shape::kGroup, {});
  g.content.value = doc::Content::Group{std::move(children)};
  return doc::ItemRef(std::move(g));
}

TEST(ItemDraw, RectangleFillCoversItsPixels) {
  doc::Document d = letter_document();
  add_to_first_spread(d, rect_item(d, 10, {100, 100, 200, 150}, "Red"));
  const images::Pixmap p = draw_page(d);
  EXPECT_EQ(pixel(p, 100, 100), kRed) << "first pixel inside";
  EXPECT_EQ(pixel(p, 199, 149), kRed) << "last pixel inside";
  // Whole-number edges fall between pixels: the box from 100 to 200 fills columns 100 to 199, and
  // its neighbours on either side stay pure white with no blended edge.
  EXPECT_EQ(pixel(p, 99, 120), kWhite);
  EXPECT_EQ(pixel(p, 200, 120), kWhite);
  EXPECT_EQ(pixel(p, 150, 150), kWhite);
}

TEST(ItemDraw, RotatedGroupMovesItsChildren) {
  doc::Document d = letter_document();
  // A 40 × 20 rectangle at the origin, turned a quarter clockwise on the
  // page and moved to (300, 300): it covers x 280…300, y 300…340.
  doc::ItemRef group = group_of(d, 20, {rect_item(d, 21, {0, 0, 40, 20}, "Blue")});
  // Maps (x, y) to (300 - y, 300 + x), so the far corner (40, 20) lands on (280, 340).
  group.mut().xf = Transform{0, 1, -1, 0, 300, 300};
  add_to_first_spread(d, group);
  const images::Pixmap p = draw_page(d);
  EXPECT_EQ(pixel(p, 285, 335), kBlue);
  EXPECT_EQ(pixel(p, 299, 301), kBlue);
  // This point would be blue if the group were only moved and not turned, as the box would then
  // cover x 300 to 340.
  EXPECT_EQ(pixel(p, 305, 310), kWhite);
  EXPECT_EQ(pixel(p, 290, 345), kWhite);
}

TEST(ItemDraw, ClippedImageShowsOnlyInsideItsFrame) {
  doc::Document d = letter_document();
  // A 40 × 40 image, left half red, right half green, placed 1:1 at
  // (100, 100) in a frame that shows only x 110…130.
  images::Pixmap img{40, 40, {}};
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 0; x < 40; ++x) {
      const bool left = x < 20;
      img.pixels.insert(img.pixels.end(), {std::uint8_t(left ? 255 : 0), std::uint8_t(left ? 0 : 255), 0, 255});
    }
  const auto png = images::encode_pixmap_png(img);
  ASSERT_TRUE(png);
  doc::Asset asset;
  // The number 7 ties three places together: the asset's id, its key in the document's map and the
  // graphic's reference to it.
  asset.id = 7;
  asset.mime = "image/png";
  asset.data = doc::AssetBytes(std::vector<std::uint8_t>(png->begin(), png->end()));
  d.assets[7] = doc::AssetRef(asset);

  doc::Item frame = doc::new_item(ItemId{30}, testing::first_layer(d), doc::Shape::kRectangle,
                                  geom::make_rect_path({110, 100}, {130, 140}));
  doc::Graphic g;
  g.asset = 7;
  g.size = {40, 40};
  // Image column 0 lands on x 100, so red meets green at x 120, in the middle of the frame.
  g.xf = Transform::translate(100, 100);
  frame.content.value = g;
  add_to_first_spread(d, doc::ItemRef(std::move(frame)));
  const images::Pixmap p = draw_page(d);
  // These are image columns 12 and 27. The two white samples below are columns 5 and 35, which the
  // image has but the frame cuts off.
  EXPECT_EQ(pixel(p, 112, 120), kRed);
  EXPECT_EQ(pixel(p, 127, 120), kGreen);
  EXPECT_EQ(pixel(p, 105, 120), kWhite) << "image outside the frame is clipped";
  EXPECT_EQ(pixel(p, 135, 120), kWhite) << "image outside the frame is clipped";
}

TEST(ItemDraw, WhatIsLeftOut) {
  struct Case {
    const char* name;
    void (*change)(doc::Document&, RenderOptions&);
    Px expected;  // at (50, 50), inside the group's child
  };
  // Each change is made to the group, its layer or the options, while the sample lies in the
  // child, so a white result shows that the child follows its group. items.back() is the group
  // because the loop adds it last.
  const Case cases[] = {
      {"drawn", [](doc::Document&, RenderOptions&) {}, kRed},
      {"hidden group hides visible children",
       [](doc::Document& d, RenderOptions&) { d.spreads.front().mut().items.back().mut().hidden = true; }, kWhite},
      {"excluded group excludes its children",
       [](doc::Document&, RenderOptions& o) { o.excluded.push_back(ItemId{40}); }, kWhite},
      {"nonprinting with output",
       [](doc::Document& d, RenderOptions& o) {
         d.spreads.front().mut().items.back().mut().nonprinting = true;
         o.output = true;
       },
       kWhite},
      {"nonprinting without output",
       [](doc::Document& d, RenderOptions&) { d.spreads.front().mut().items.back().mut().nonprinting = true; }, kRed},
      {"hidden layer", [](doc::Document& d, RenderOptions&) { d.layers.front().visible = false; }, kWhite},
      {"non-printable layer with output",
       [](doc::Document& d, RenderOptions& o) {
         d.layers.front().printable = false;
         o.output = true;
       },
       kWhite},
      {"layer not in the list",
       [](doc::Document& d, RenderOptions&) { d.spreads.front().mut().items.back().mut().layer = LayerId{999}; },
       kWhite},
  };
  for (const Case& c : cases) {
    // A new document and new options for each case keep one change from reaching the next.
    doc::Document d = letter_document();
    add_to_first_spread(d, group_of(d, 40, {rect_item(d, 41, {20, 20, 80, 80}, "Red")}));
    RenderOptions o;
    c.change(d, o);
    EXPECT_EQ(pixel(draw_page(d, o), 50, 50), c.expected) << c.name;
  }
}

TEST(ItemDraw, GroupTransparencyAndStates) {
  // Two overlapping rectangles: red at x 20…80, blue at x 50…110.
  auto two = [](doc::Document& d) {
    return std::vector<doc::ItemRef>{rect_item(d, 51, {20, 20, 80, 80}, "Red"),
                                     rect_item(d, 52, {50, 20, 110, 80}, "Blue")};
  };
  {
    // Faded once as a whole: the overlap is blue at half strength, not a mix.
    doc::Document d = letter_document();
    doc::ItemRef g = group_of(d, 50, two(d));
    g.mut().opacity = 0.5f;
    add_to_first_spread(d, g);
    const images::Pixmap p = draw_page(d);
    EXPECT_EQ(pixel(p, 65, 50), pixel(p, 100, 50)) << "overlap as the upper rectangle alone";
    // Blue at half strength over white leaves 255 * 0.5 = 127.5 in the red channel.
    EXPECT_NEAR(pixel(p, 100, 50)[0], 128, 1);
  }
  {
    // Knockout: each child clears what the group drew under it.
    doc::Document d = letter_document();
    std::vector<doc::ItemRef> children = two(d);
    // The children are faded here, not the group. Without knockout the half-strength red would
    // show through the blue and make the overlap about (128, 64, 191) instead of (128, 128, 255).
    children[0].mut().opacity = 0.5f;
    children[1].mut().opacity = 0.5f;
    doc::ItemRef g = group_of(d, 50, children);
    g.mut().knockout = true;
    add_to_first_spread(d, g);
    const images::Pixmap p = draw_page(d);
    EXPECT_EQ(pixel(p, 65, 50), pixel(p, 100, 50)) << "only the upper rectangle shows in the overlap";
  }
  {
    doc::Document d = letter_document();
    doc::ItemRef g = group_of(d, 50, two(d));
    // States match children by position, so active state 0 shows the red child alone, even where
    // the blue one would cover it.
    g.mut().extras.mut().states = {"one", "two"};
    g.mut().extras.mut().active_state = 0;
    add_to_first_spread(d, g);
    const images::Pixmap p = draw_page(d);
    EXPECT_EQ(pixel(p, 65, 50), kRed) << "state 0 only";
    EXPECT_EQ(pixel(p, 100, 50), kWhite);
  }
}

TEST(ItemDraw, OpenPathsAreNotFilledAndFormFieldsShowPlaceholders) {
  doc::Document d = letter_document();
  doc::ItemRef open = rect_item(d, 60, {20, 20, 80, 80}, "Red");
  open.mut().path.subpaths.front().closed = false;
  add_to_first_spread(d, open);
  // With no fill of its own, the box shows only what the placeholder paints.
  doc::ItemRef box = rect_item(d, 61, {200, 200, 240, 240}, "[None]");
  box.mut().extras.mut().form_field = doc::FormField{};
  box.mut().extras.mut().form_field->kind = doc::FieldKind::kCheckBox;
  box.mut().extras.mut().form_field->value = "Yes";
  add_to_first_spread(d, box);
  const images::Pixmap p = draw_page(d);
  // For the box at 200 with side 40 the tick's point is (216.8, 228.8), which lies in pixel (216,
  // 228).
  EXPECT_EQ(pixel(p, 50, 50), kWhite) << "open path: no fill";
  // The tick runs through (x0 + 0.42w, y0 + 0.72h) in opaque black.
  EXPECT_EQ(pixel(p, 216, 228), (Px{0, 0, 0, 255}));
  // Elsewhere the box is tinted blue at alpha 40.
  const Px tint = pixel(p, 230, 205);
  // A blue tint over white lowers red and leaves blue at 255, so this checks the hue without
  // fixing the exact shade.
  EXPECT_LT(tint[0], 255);
  EXPECT_EQ(tint[2], 255);

  RenderOptions output;
  output.output = true;
  EXPECT_EQ(pixel(draw_page(d, output), 230, 205), kWhite) << "no placeholder in output";
}

TEST(ItemDraw, MiterTipsAreDrawnWholeAcrossTileRows) {
  // A narrow triangle whose stroked apex (weight 10, miter limit 10) sticks
  // out about 25 points below the path, from y 110 into the pixel rows
  // past 128, beyond the weight that the item's bounds allow for.
  doc::Document d = letter_document();
  doc::SubPath triangle;
  for (Point p : {Point{110, 60}, Point{130, 60}, Point{120, 110}})
    triangle.anchors.push_back(doc::AnchorRepr::corner(p));
  triangle.closed = true;
  doc::PathData path;
  path.subpaths.push_back(triangle);
  doc::Item item = doc::new_item(ItemId{80}, testing::first_layer(d), doc::Shape::kPolygon, path);
  item.fill->swatch = "[None]";
  item.stroke->swatch = "Blue";
  item.stroke->weight = 10;
  // The apex has half-angle atan(10 / 50), about 11.3°, so the miter ratio is 1 / sin = 5.1. That
  // is under 10, and the join keeps its point instead of being bevelled. The tip reaches 5 * 5.1 =
  // 25.5 past y 110, to about 135.5.
  item.stroke->miter_limit = 10;
  item.stroke->join = doc::Join::kMiter;
  add_to_first_spread(d, doc::ItemRef(std::move(item)));
  const images::Pixmap p = draw_page(d);
  EXPECT_EQ(pixel(p, 120, 126), kBlue);
  // At y 130 the tip still spans about 1.1 on each side of x 120, so this pixel is fully covered
  // and its colour exact.
  EXPECT_EQ(pixel(p, 120, 129), kBlue) << "the tip goes on below the row boundary";
}

// Pictures compared with ImageMagick's own drawing of the same shapes.
TEST(ItemDraw, MatchesReferencePictures) {
  if (std::system("command -v convert >/dev/null && command -v compare >/dev/null") != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  doc::Document d = letter_document();
  // The page is cut down to the size of the reference canvas, so the two pictures can be compared
  // pixel for pixel.
  d.spreads.front().mut().pages.front().width = 200;
  d.spreads.front().mut().pages.front().height = 120;
  add_to_first_spread(d, rect_item(d, 70, {20, 20, 80, 60}, "Red"));
  doc::ItemRef turned = group_of(d, 71, {rect_item(d, 72, {-15, -15, 15, 15}, "Blue")});
  // The right-hand transform applies first: the square turns about its own centre at the origin
  // and then moves to (140, 60). The other order would swing it around the page origin.
  turned.mut().xf = Transform::translate(140, 60) * Transform::rotate(std::numbers::pi / 4);
  add_to_first_spread(d, turned);
  const images::Pixmap p = draw_page(d);
  const auto png = images::encode_pixmap_png(p);
  ASSERT_TRUE(png);

  // The process id keeps test runs going on at the same time out of each other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw_render_reference-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string ours = (dir / "ours.png").string(), theirs = (dir / "reference.png").string();
  // The temporary stream closes at the end of this statement, so the file is complete before
  // compare reads it.
  std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
  // ImageMagick's coordinates are pixel centres: half a pixel off ours.
  const double h = 15 * std::numbers::sqrt2, cx = 139.5, cy = 59.5;
  auto at = [](double x, double y) { return std::to_string(x) + "," + std::to_string(y) + " "; };
  // ImageMagick's rectangle includes both corner pixels, so 20,20 to 79,59 is the box from 20 to
  // 80 and 20 to 60.
  const std::string draw =
      "convert -size 200x120 xc:white -fill '#ff0000' -draw 'rectangle 20,20 79,59' -fill '#0000ff' -draw "
      "'polygon " +
      at(cx, cy - h) + at(cx + h, cy) + at(cx, cy + h) + at(cx - h, cy) + "' " + theirs;
  ASSERT_EQ(std::system(draw.c_str()), 0);
  const std::string out = (dir / "ae.txt").string();
  // AE counts the pixels that differ by more than the fuzz. compare prints the count on stderr,
  // hence the redirect, and exits with a nonzero status when pictures differ, so the status is not
  // checked.
  std::system(("compare -metric AE -fuzz 20% " + ours + " " + theirs + " null: 2>" + out).c_str());
  std::ifstream in(out);
  // Stays -1 when the output file is absent or empty, which fails the lower bound below.
  double differing = -1;
  in >> differing;
  // The two antialias the diamond's edges differently (about 85 edge
  // pixels); a shape out of place would differ in hundreds.
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, 100);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qw::render
