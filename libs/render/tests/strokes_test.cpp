#include "qw/render/strokes.hpp"

#include <gtest/gtest.h>

#include "paint_fixture.hpp"
#include "qw/render/item_paint.hpp"

namespace qw::render {
namespace {

using testing::Canvas;
using testing::paint_document;
using testing::Rgba;

struct StrokeFixture {
  doc::Document doc = paint_document();
  RenderOptions options;
  Canvas c;
  explicit StrokeFixture(int w = 120, int h = 120, double scale = 1) : c(w, h, scale) {}

  void draw(const doc::Item& item) {
    const PaintParams p =
        make_paint_params(doc, options, Transform::scale(c.scale, c.scale), c.width, c.height);
    paint_item_stroke(c.cr, p, item, geom::convert_path_data_to_bez_path(item.path));
  }
};

doc::Item line_item(double x0, double y0, double x1, double y1, double weight) {
  doc::Item item = doc::new_item(ItemId{1}, LayerId{1}, doc::Shape::kGraphicLine,
                                 geom::make_line_path(x0, y0, x1, y1));
  item.stroke->swatch = "Red";
  item.stroke->weight = weight;
  return item;
}

doc::Item square_item(double weight, doc::StrokeAlign align) {
  doc::Item item = testing::rect_item(20, 20, 80, 80, "[None]");
  item.stroke->swatch = "Red";
  item.stroke->weight = weight;
  item.stroke->align = align;
  return item;
}

TEST(Strokes, DottedStrokesAreRoundDotsTwiceTheWeightApart) {
  StrokeFixture f(240, 40, 2);
  doc::Item item = line_item(10, 10, 100, 10, 3);
  item.stroke->type = doc::StrokeType::of(doc::StrokeKind::kDotted);
  f.draw(item);
  // Dots 3 wide centred at x = 10, 16, 22, …
  for (double x : {10.0, 16.0, 22.0}) {
    EXPECT_EQ(f.c.alpha(int(x * 2), 20), 255) << x;
    EXPECT_EQ(f.c.alpha(int((x + 3) * 2), 20), 0) << x;
    EXPECT_GT(f.c.alpha(int(x * 2), int(11.2 * 2)), 0) << x;
    EXPECT_EQ(f.c.alpha(int(x * 2), int(11.8 * 2)), 0) << x;
  }
  // With a gap colour a butt-capped line lies under the dots.
  StrokeFixture g(240, 40, 2);
  item.stroke->gap_swatch = "Blue";
  g.draw(item);
  EXPECT_EQ(g.c.at(26, 20), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(g.c.at(20, 20), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(g.c.alpha(18, 20), 255);  // the round dot reaches past the butt end
  EXPECT_EQ(g.c.at(18, 20), (Rgba{255, 0, 0, 255}));
}

TEST(Strokes, AlignmentOnClosedAndOpenPaths) {
  // Ink across the top side (y = 20) at rows 17, 19, 21 and 23.
  struct Case {
    const char* name;
    doc::StrokeAlign align;
    bool open;
    std::array<bool, 4> ink;
  } cases[] = {
      {"inside", doc::StrokeAlign::kInside, false, {false, false, true, true}},
      {"outside", doc::StrokeAlign::kOutside, false, {true, true, false, false}},
      {"centre", doc::StrokeAlign::kCenter, false, {false, true, true, false}},
      {"inside open", doc::StrokeAlign::kInside, true, {false, true, true, false}},
  };
  for (const Case& k : cases) {
    StrokeFixture f;
    doc::Item item = square_item(4, k.align);
    if (k.open) item.path.subpaths[0].closed = false;
    f.draw(item);
    const int rows[] = {17, 19, 21, 23};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(f.c.alpha(50, rows[i]) == 255, k.ink[i]) << k.name << " row " << rows[i];
    EXPECT_EQ(f.c.alpha(50, 50), 0) << k.name;  // the interior is untouched
    EXPECT_EQ(f.c.alpha(50, 15), 0) << k.name;
    EXPECT_EQ(f.c.alpha(50, 25), 0) << k.name;
  }
}

TEST(Strokes, BandTypesIgnoreAlignment) {
  StrokeFixture f;
  doc::Item item = square_item(6, doc::StrokeAlign::kInside);
  item.stroke->type = doc::StrokeType::of(doc::StrokeKind::kThickThin);
  f.draw(item);
  EXPECT_GT(f.c.alpha(18, 50) + f.c.alpha(21, 50), 0);
  // Centred on the path: ink on both sides.
  const auto b = f.c.ink_bounds(128);
  EXPECT_LE(b[0], 18);
  EXPECT_GE(b[0], 16);
}

TEST(Strokes, GapLinesOnlyWhereTheStrokeIsCentredOrOpen) {
  struct Case {
    doc::StrokeAlign align;
    bool open;
    bool gap;
  } cases[] = {{doc::StrokeAlign::kCenter, false, true},
               {doc::StrokeAlign::kInside, false, false},
               {doc::StrokeAlign::kOutside, false, false},
               {doc::StrokeAlign::kInside, true, true}};
  for (const Case& k : cases) {
    StrokeFixture f;
    doc::Item item = square_item(4, k.align);
    if (k.open) item.path.subpaths[0].closed = false;
    item.stroke->type = doc::StrokeType::dashed({10, 10});
    item.stroke->gap_swatch = "Blue";
    f.draw(item);
    // (20, 35) lies in the second gap of the dash pattern along the left side
    // (the path runs from the top-left corner down? find any blue pixel).
    bool blue = false;
    for (int y = 0; y < 120 && !blue; ++y)
      for (int x = 0; x < 120 && !blue; ++x) blue = f.c.at(x, y)[2] > 200;
    EXPECT_EQ(blue, k.gap) << int(k.align) << " open " << k.open;
  }
}

TEST(Strokes, NothingOrSolidWhereTheStrokeCannotBeBroken) {
  {
    StrokeFixture f;
    doc::Item item = square_item(4, doc::StrokeAlign::kCenter);
    item.path.subpaths.clear();
    f.draw(item);
    EXPECT_EQ(f.c.ink_bounds()[0], -1);
  }
  {
    StrokeFixture f;
    doc::Item item = line_item(10, 10, 100, 10, 2);
    item.stroke->type = doc::StrokeType::dashed({});
    f.draw(item);
    for (int x = 12; x < 98; ++x) ASSERT_EQ(f.c.alpha(x, 10), 255) << x;
  }
  for (const std::vector<double>& pattern : {std::vector<double>{0, 0}, std::vector<double>{-2, 3}}) {
    // A pattern with nothing to draw, or a negative length, draws solid and
    // leaves the context usable for what follows.
    StrokeFixture f;
    doc::Item item = line_item(10, 10, 100, 10, 2);
    item.stroke->type = doc::StrokeType::dashed(pattern);
    f.draw(item);
    for (int x = 12; x < 98; ++x) ASSERT_EQ(f.c.alpha(x, 10), 255) << x;
    f.draw(line_item(10, 50, 100, 50, 2));
    EXPECT_EQ(f.c.alpha(50, 50), 255) << "drawing goes on after the stroke";
  }
  {
    StrokeFixture f;
    doc::Item item = square_item(1, doc::StrokeAlign::kCenter);
    item.stroke->swatch = "Missing";
    f.draw(item);
    EXPECT_EQ(f.c.ink_bounds()[0], -1);
  }
  {
    // Named styles resolve; a missing one draws solid.
    StrokeFixture f;
    doc::Item item = line_item(10, 10, 100, 10, 2);
    item.stroke->type = doc::StrokeType::style("Nowhere");
    f.draw(item);
    for (int x = 12; x < 98; ++x) ASSERT_EQ(f.c.alpha(x, 10), 255) << x;
  }
}

TEST(Strokes, ArrowheadsOnOpenPathsOnly) {
  {
    StrokeFixture f;
    doc::Item item = square_item(1, doc::StrokeAlign::kCenter);
    item.stroke->start = item.stroke->end = doc::Arrowhead::kTriangle;
    f.draw(item);
    EXPECT_EQ(f.c.ink_bounds(128), (std::array<int, 4>{20, 20, 79, 79}));
  }
  {
    // A triangle head on a 0.25 pt line is sized for a weight of 0.5: from
    // the tip back 2.25, half height 1. Drawn at 10 pixels a point.
    StrokeFixture f(1200, 200, 10);
    doc::Item item = line_item(10, 10, 100, 10, 0.25);
    item.stroke->end = doc::Arrowhead::kTriangle;
    f.draw(item);
    const auto b = f.c.ink_bounds(128);
    EXPECT_NEAR(b[2], 1000, 2);  // the tip at the end point
    EXPECT_NEAR(b[1], 90, 2);    // 1 point above the line
    EXPECT_NEAR(b[3], 110, 2);
    EXPECT_EQ(f.c.alpha(1000 - 22, 91), 255);  // the head's base
    EXPECT_EQ(f.c.alpha(1000 - 26, 91), 0);    // only the thin line behind it
  }
}

TEST(Strokes, GradientStrokesSpanThePathBounds) {
  StrokeFixture f;
  doc::Item item = line_item(10, 10, 110, 10, 4);
  item.stroke->swatch = "RedBlue";
  f.draw(item);
  EXPECT_GT(f.c.at(11, 10)[0], 240);
  EXPECT_GT(f.c.at(108, 10)[2], 240);
}

}  // namespace
}  // namespace qw::render
