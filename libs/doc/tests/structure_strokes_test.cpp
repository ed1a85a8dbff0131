// Stroke bands, arrowheads, transparency and media types.
#include <gtest/gtest.h>

#include "qw/doc/strokes.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Builds an open path of two commands, a move to a and a line to b. The arrowhead tests read those
// commands by position, so commands[0].p is the start and the last command holds the end.
geom::CurvePath line_path(Point a, Point b) {
  geom::CurvePath p;
  p.move_to(a);
  p.line_to(b);
  return p;
}

// Sets only weight and ends; other fields keep the values of default_black_stroke(), so a change
// to that default reaches the arrowhead tests too.
Stroke stroke_with(double weight, Arrowhead start, Arrowhead end) {
  Stroke s = default_black_stroke();
  s.weight = weight;
  s.start = start;
  s.end = end;
  return s;
}

// Reads the last command without a check, so p must have at least one command. It fits the open
// lines used here, whose last command carries the end point.
Point last_point(const geom::CurvePath& p) { return p.commands.back().p; }

TEST(StructureArrowheads, TriangleCutsBackTheLine) {
  auto out = arrowhead_outline(line_path({0, 0}, {100, 0}),
                               stroke_with(2, Arrowhead::kNone, Arrowhead::kTriangle), false);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->heads.size(), 1u);
  // With weight 2 the head reaches back 9 from the tip at x = 100 and 4 to either side. The line
  // itself is cut back by only 8, to x = 92, so it runs 1 unit into the head and leaves no gap at
  // the joint.
  const ArrowheadShape& head = out->heads[0];
  EXPECT_TRUE(head.filled);
  // Stops the test before commands[0] to commands[2] are indexed below.
  ASSERT_GE(head.path.commands.size(), 3u);
  auto near = [](Point a, Point b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; };
  EXPECT_TRUE(near(head.path.commands[0].p, {100, 0}));
  EXPECT_TRUE(near(head.path.commands[1].p, {91, 4}));
  EXPECT_TRUE(near(head.path.commands[2].p, {91, -4}));
  EXPECT_NEAR(last_point(out->path).x, 92, 1e-6);
  // The end without a head is compared exactly, since its point must pass through unchanged.
  EXPECT_EQ(out->path.commands[0].p, (Point{0, 0}));
}

// Checks how far the line is pulled back at either end. The triangle takes 4 times the weight: a
// weight of 0.2 is raised to 0.5, so the line stops at 100 - 2 = 98. A line of length 3 at weight
// 2 would lose 8, more than it has, so a tenth of it, 0.3, is kept.
TEST(StructureArrowheads, SetbacksByWeightAndLength) {
  struct Case {
    const char* name;
    double length;
    double weight;
    Arrowhead start;
    Arrowhead end;
    double want_start_x;
    double want_end_x;
  };
  const Case cases[] = {
      {"thin weight counts as 0.5", 100, 0.2, Arrowhead::kNone, Arrowhead::kTriangle, 0, 98},
      {"short line keeps a tenth", 3, 2, Arrowhead::kNone, Arrowhead::kTriangle, 0, 0.3},
      {"circle at the start", 100, 2, Arrowhead::kCircle, Arrowhead::kNone, 4.4, 100},
      {"solid circle keeps the line", 100, 2, Arrowhead::kCircleSolid, Arrowhead::kNone, 0, 100},
  };
  for (const Case& c : cases) {
    auto out = arrowhead_outline(line_path({0, 0}, {c.length, 0}),
                                 stroke_with(c.weight, c.start, c.end), false);
    ASSERT_TRUE(out) << c.name;
    EXPECT_NEAR(out->path.commands.front().p.x, c.want_start_x, 1e-6) << c.name;
    EXPECT_NEAR(last_point(out->path).x, c.want_end_x, 1e-6) << c.name;
  }
  // The open circle is centred on the line's start with radius 4.4, the same as the setback at
  // weight 2, so the line begins at the rim and does not show inside the unfilled head. The solid
  // circle in the table covers its line, which therefore keeps its full length.
  auto circle = arrowhead_outline(line_path({0, 0}, {100, 0}),
                                  stroke_with(2, Arrowhead::kCircle, Arrowhead::kNone), false);
  EXPECT_FALSE(circle->heads[0].filled);
  EXPECT_NEAR(circle->heads[0].outline_width, 1.8, 1e-12);
  Box b = *geom::path_bounds(circle->heads[0].path);
  EXPECT_NEAR(b.x1, 4.4, 0.01);
  EXPECT_NEAR(b.x0, -4.4, 0.01);
}

TEST(StructureArrowheads, ClosedPathsAndZeroLengthTangents) {
  geom::CurvePath closed = line_path({0, 0}, {100, 0});
  closed.line_to({100, 50});
  closed.close_path();
  // A closed path has no ends to put a head on, so the result is empty even though the stroke asks
  // for a triangle. The next check gets the same empty result from an open line whose two ends are
  // both kNone.
  EXPECT_FALSE(arrowhead_outline(closed, stroke_with(2, Arrowhead::kNone, Arrowhead::kTriangle), true));
  EXPECT_FALSE(arrowhead_outline(line_path({0, 0}, {1, 0}), stroke_with(2, Arrowhead::kNone, Arrowhead::kNone), false));
  // A cubic whose first handle sits on its start takes the chord's direction.
  geom::CurvePath curve;
  curve.move_to({0, 0});
  // With both points equal the curve's derivative at the start is zero and gives no direction,
  // hence the fallback to the chord. At weight 1 the bar is 1 thick along the chord and reaches 3
  // below it.
  curve.curve_to({0, 0}, {50, 0}, {100, 0});
  auto out = arrowhead_outline(curve, stroke_with(1, Arrowhead::kBar, Arrowhead::kNone), false);
  ASSERT_TRUE(out);
  Box bar = *geom::path_bounds(out->heads[0].path);
  EXPECT_NEAR(bar.y0, -3, 1e-9);  // the bar stands across the horizontal chord
  EXPECT_NEAR(bar.x1 - bar.x0, 1, 1e-9);
}

TEST(StructureStrokes, BandsOfTheMultiLineKinds) {
  // A band is an offset and a width, both fractions of the stroke weight. Here the bands cover 0
  // to 0.5 and 0.75 to 1, with a gap of a quarter between them.
  auto tt = stroke_bands(StrokeType::of(StrokeKind::kThickThin));
  ASSERT_TRUE(tt);
  EXPECT_EQ(*tt, (std::vector<StrokeBand>{{0, 0.5}, {0.75, 0.25}}));
  // Solid and wavy strokes have no bands. The empty optional tells a caller that the kind is not
  // drawn as parallel strips.
  EXPECT_FALSE(stroke_bands(StrokeType::of(StrokeKind::kSolid)));
  EXPECT_FALSE(stroke_bands(StrokeType::of(StrokeKind::kWavy)));
  EXPECT_EQ(stroke_bands(StrokeType::stripes({{0.1, 0.2}}))->size(), 1u);
  // An empty stripe list still counts as a banded kind: the result holds a path, but the path is
  // empty. Dashed, below, returns no value at all, so callers must keep the two outcomes apart.
  auto none = stroke_path_by_type(StrokeType::stripes({}), line_path({0, 0}, {100, 0}), 4, 0.1);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(stroke_path_by_type(StrokeType::of(StrokeKind::kDashed), line_path({0, 0}, {100, 0}), 4, 0.1));
  // thickThin with weight 8: strips of widths 4 and 2 across the stroke.
  auto outline = stroke_path_by_type(StrokeType::of(StrokeKind::kThickThin), line_path({0, 0}, {100, 0}), 8, 0.01);
  ASSERT_TRUE(outline);
  Box b = *geom::path_bounds(*outline);
  // The height spans the outer edges of both strips and so includes the gap: 4 + 2 + 2 = 8, the
  // full weight.
  EXPECT_NEAR(b.y1 - b.y0, 8, 0.05);
}

TEST(StructureStrokes, TransparencyTest) {
  auto plain = [](std::uint64_t id) {
    return new_item(ItemId{id}, LayerId{1}, Shape::kRectangle, geom::make_rect_path({0, 0}, {1, 1}));
  };
  Item group = new_item(ItemId{1}, LayerId{1}, Shape::kGroup, PathData{});
  Item shadowed = plain(3);
  // The only effect sits on a child, so the group counts as transparent only if the check descends
  // into its content.
  shadowed.extras.mut().effects->drop_shadow.on = true;
  group.content.value = Content::Group{{ItemRef(plain(2)), ItemRef(shadowed)}};
  EXPECT_TRUE(item_uses_transparency(group));
  shadowed.extras.mut().effects->drop_shadow.on = false;
  // The group gets new refs after the edit, so the result does not depend on whether an ItemRef
  // follows later changes to its Item.
  group.content.value = Content::Group{{ItemRef(plain(2)), ItemRef(shadowed)}};
  EXPECT_FALSE(item_uses_transparency(group));
  Item faint = plain(4);
  // An opacity just under 1 must count. 0.999 would round to 255 in eight bits, so a test on a
  // rounded value would miss it.
  faint.opacity = 0.999f;
  EXPECT_TRUE(item_uses_transparency(faint));
  Item knockout = plain(5);
  // Knockout is enough by itself; this item's opacity and effects are left as new_item made them.
  knockout.knockout = true;
  EXPECT_TRUE(item_uses_transparency(knockout));
}

TEST(StructureStrokes, MediaTypes) {
  struct Case {
    const char* name;
    std::optional<std::string_view> want;
  };
  // The type comes from what follows the last dot, without regard to case: "a.b.OGA" gives oga.
  // "mp3" has no dot, so it is a bare name and not an extension, and "name." has an empty
  // extension. Both give no type, as does the unlisted flac.
  const Case cases[] = {{"Movie.MP4", "video/mp4"}, {"clip.webm", "video/webm"},
                        {"track.flac", std::nullopt}, {"mp3", std::nullopt},
                        {"a.b.OGA", "audio/ogg"},    {"name.", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(media_type_for_file_name(c.name), c.want) << c.name;
}

TEST(StructureStrokes, DefaultAnchoredObject) {
  AnchoredObject o = default_anchored_object();
  EXPECT_EQ(o.item.id, ItemId{0});
  EXPECT_EQ(o.item.shape, Shape::kRectangle);
  // Guards the index into subpaths below; one subpath with four anchors is the plain rectangle.
  ASSERT_EQ(o.item.path.subpaths.size(), 1u);
  EXPECT_EQ(o.item.path.subpaths[0].anchors.size(), 4u);
}

}  // namespace
}  // namespace qw::doc
