// The pathfinder against shapely's areas, compound paths made and
// released, and the scissors.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "object_test_support.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// The filled area of a path whose sub-paths turn clockwise for fill and
// the other way for holes, measured on a fine flattening.
double filled_area(const doc::PathData& path) {
  // Uses the shoelace sum. In page coordinates with y running down, a clockwise outline comes out
  // positive: the square (0,0) (100,0) (100,100) (0,100) gives twice = 20000, so 10000. A hole
  // turns the other way, adds a negative area and so subtracts itself from the total.
  double total = 0;
  for (const doc::SubPath& sub : path.subpaths) {
    std::vector<Point> points;
    // front() needs at least one anchor, and a sub-path without anchors covers nothing.
    if (sub.anchors.empty()) continue;
    points.push_back(sub.anchors.front().p);
    for (std::size_t k = 0; k < geom::subpath_segment_count(sub); ++k) {
      const geom::CubicBez c = geom::subpath_segment(sub, k);
      // i starts at 1 because the segment's start is already in the list, as the first anchor or
      // as the end of the segment before.
      for (int i = 1; i <= 64; ++i) points.push_back(c.eval(i / 64.0));
    }
    double twice = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The modulo joins the last point to the first, so an open sub-path is measured as if a
      // straight line closed it.
      const Point a = points[i], b = points[(i + 1) % points.size()];
      twice += a.x * b.y - b.x * a.y;
    }
    total += twice / 2;
  }
  return total;
}

struct Shape {
  std::string_view kind;  // rect or oval
  Box box;
};

// The box is written in the same x0, y0, x1, y1 order that make_shape sends to frame.create, so
// both sides measure the same figure.
std::string shape_text(const Shape& s) {
  return fmt::format("{}:{},{},{},{}", s.kind, s.box.x0, s.box.y0, s.box.x1, s.box.y1);
}

// A kind other than "oval" becomes a rectangle. New shapes go on top of the older ones, so the
// order of calls decides which shape is at the back.
ItemId make_shape(Fixture& f, const Shape& s) {
  const std::string r =
      f.run("frame.create", fmt::format(R"({{"rect":[{},{},{},{}],"shape":"{}","content":"unassigned"}})", s.box.x0,
                                        s.box.y0, s.box.x1, s.box.y1, s.kind == "oval" ? "ellipse" : "rectangle"));
  return ItemId(testing::parse(r)["id"].get_u64().value());
}

// shapely's area for each line of `requests`, in order.
std::vector<double> shapely_areas(const std::string& requests) {
  const std::string input = "pathfinder_requests.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell command opens it for reading.
  std::ofstream(input) << requests;
  // The pieces around QW_TEST_DATA_DIR are joined as adjacent literals, so the macro has to expand
  // to a string literal.
  const std::string command = "/usr/bin/python3 " QW_TEST_DATA_DIR "/pathfinder_reference.py < " + input;
  std::vector<double> out;
  FILE* pipe = popen(command.c_str(), "r");
  // An empty result is how a failure to start is reported: the caller's size check then fails, as
  // 0 is not the number of requests.
  if (!pipe) return out;
  // The reference prints one number per line. A line of more than 127 characters would be read as
  // two entries and put the rows after it out of step.
  char line[128];
  while (std::fgets(line, sizeof line, pipe)) out.push_back(std::strtod(line, nullptr));
  // pclose waits for the command to end, so the request file is removed only once nothing reads
  // it.
  pclose(pipe);
  std::remove(input.c_str());
  return out;
}

TEST(Pathfinder, AreasMatchShapelyForEveryOperationAndFixture) {
  // system returns 0 only when the interpreter starts and the import succeeds. On a machine
  // without either, the test is skipped and not failed.
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-shapely is not installed";
  struct Case {
    std::string_view name;
    // The back shape is created first and so lies below the front one; subtract and minusBack
    // depend on which is which.
    Shape back, front;
  } fixtures[] = {
      {"overlapping", {"rect", {0, 0, 100, 100}}, {"oval", {50, 50, 150, 150}}},
      {"abutting", {"rect", {0, 0, 100, 100}}, {"rect", {100, 0, 200, 100}}},
      {"identical", {"oval", {0, 0, 100, 80}}, {"oval", {0, 0, 100, 80}}},
      {"nested", {"rect", {0, 0, 200, 200}}, {"oval", {50, 50, 150, 150}}},
      {"tangent", {"oval", {0, 0, 100, 100}}, {"oval", {100, 0, 200, 100}}},
      {"corner-touching", {"rect", {0, 0, 100, 100}}, {"rect", {100, 100, 200, 200}}},
  };
  constexpr std::string_view kOps[] = {"add", "subtract", "intersect", "exclude", "minusBack"};
  // One request line per fixture and operation, fixtures in the outer loop. The checking loops
  // below must run in the same order, because the answers are matched by position alone.
  std::string requests;
  for (const Case& c : fixtures)
    for (std::string_view op : kOps) requests += fmt::format("{} {} {}\n", op, shape_text(c.back), shape_text(c.front));
  const std::vector<double> expected = shapely_areas(requests);
  // Six fixtures and five operations make 30 rows. This has to stop the test, since the loop below
  // indexes expected without a check of its own.
  ASSERT_EQ(expected.size(), std::size(fixtures) * std::size(kOps));

  std::size_t row = 0;
  for (const Case& c : fixtures)
    for (std::string_view op : kOps) {
      const double want = expected[row++];
      // A pathfinder call consumes one of its operands, so each combination starts from a new
      // document.
      Fixture f;
      // Declarators are initialised from left to right, which puts the back shape below the front
      // one.
      const ItemId back = make_shape(f, c.back), front = make_shape(f, c.front);
      const std::string result =
          f.run("object.pathfinder", fmt::format(R"({{"op":"{}","ids":[{},{}]}})", op, back.value, front.value));
      const std::string label = fmt::format("{} {}: {}", c.name, op, result);
      // For instance intersect on the abutting rectangles, which share only the edge x = 100, or
      // subtract on the identical ovals. The command then has to refuse and not leave an item with
      // an empty path.
      if (want < 1e-6) {
        // Nothing (or only a touching line or point) is left.
        EXPECT_EQ(result, "invalid parameters for `object.pathfinder`: the shapes don't overlap: nothing is left")
            << label;
        continue;
      }
      // Subtract cuts the front shape out of the back one, so the back item survives. The other
      // four operations keep the front item.
      const ItemId keeper = op == "subtract" ? back : front;
      ASSERT_EQ(result, fmt::format(R"({{"id":{}}})", keeper.value)) << label;
      // The path is measured in the keeper's own coordinates, without its transform.
      const double got = filled_area(f.item(keeper).path);
      // The tolerance is relative, as curves are only approximated. Adding the overlapping pair
      // gives 10000 + 7854 - 1963, about 15890, because a quarter of the circle lies inside the
      // square; the result may then be off by about 79.
      EXPECT_NEAR(got, want, want * 0.005) << label;
      EXPECT_EQ(f.item(keeper).shape, doc::Shape::kPath) << label;
      EXPECT_FALSE(doc::item_by_id(f.doc(), keeper == back ? front : back).has_value()) << label;
    }
}

TEST(Pathfinder, OperandsAndRefusals) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 100, 100});
  const ItemId text = f.rect({50, 50, 150, 150}, "text");
  // Only the ids member, without outer braces, so that the calls below can use it with or without
  // an op.
  const std::string two = fmt::format(R"("ids":[{},{}])", a.value, text.value);
  // One of the operands is a text frame, yet the op is what gets named: it is judged before the
  // operands.
  testing::expect_refused_unchanged(f, "object.pathfinder", fmt::format(R"({{"op":"union",{}}})", two),
                                    "invalid parameters for `object.pathfinder`: unknown op `union`");
  // Operation names are case-sensitive, and a bad one is reported even when there are too few ids.
  testing::expect_refused_unchanged(f, "object.pathfinder", fmt::format(R"({{"op":"Add","ids":[{}]}})", a.value),
                                    "invalid parameters for `object.pathfinder`: unknown op `Add`");
  testing::expect_refused_unchanged(f, "object.pathfinder", fmt::format(R"({{"ids":[{}]}})", a.value),
                                    "invalid parameters for `object.pathfinder`: select two or more shapes");
  // Two ids are given but the text frame doesn't count as a shape. The message differs from the
  // one for a single id, so that the user learns why the selection fell short.
  testing::expect_refused_unchanged(
      f, "object.pathfinder", fmt::format("{{{}}}", two),
      "invalid parameters for `object.pathfinder`: select two or more shapes on one spread (not text frames or groups)");

  // A non-string op is refused by name; without one the paths unite and
  // the front graphic frame keeps its look.
  const ItemId graphic = f.rect({50, 0, 150, 100}, "graphic");
  // The look and the content are set directly in the document, so that the checks after the union
  // can tell whether the kept frame still has them.
  f.edit([&](doc::Document& d) {
    doc::item_by_id_mut(d, graphic)->fill->swatch = "[Black]";
    doc::item_by_id_mut(d, graphic)->content.value = doc::Graphic{};
  });
  testing::expect_refused_unchanged(f, "object.pathfinder",
                                    fmt::format(R"({{"op":3,"ids":[{},{}]}})", graphic.value, a.value),
                                    "invalid parameters for `object.pathfinder`: `op` must be a string");
  // The graphic frame comes first in ids but was made last and lies in front: the stacking order
  // picks the keeper, not the order of ids. Uniting 0 to 100 with 50 to 150 gives the width 0 to
  // 150.
  EXPECT_EQ(f.run("object.pathfinder", fmt::format(R"({{"ids":[{},{}]}})", graphic.value, a.value)),
            fmt::format(R"({{"id":{}}})", graphic.value));
  EXPECT_EQ(testing::box_text(f.bounds(graphic)), "0 0 150 100");
  EXPECT_EQ(f.item(graphic).fill->swatch, "[Black]");
  EXPECT_EQ(f.item(graphic).content.kind(), doc::ContentKind::kGraphic);
  // The result becomes the whole selection.
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{graphic.value});
}

TEST(Pathfinder, EmptyOperandsAreSkippedAndMinusBackKeepsTheFront) {
  Fixture f;
  // Makes an ordinary frame and then takes away its sub-paths, leaving an item that exists and has
  // an id but no outline.
  auto empty_path = [&] {
    const ItemId id = f.rect({0, 0, 10, 10});
    f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->path = doc::PathData{}; });
    return id;
  };
  const ItemId e1 = empty_path(), e2 = empty_path();
  const ItemId shape = f.rect({20, 20, 60, 60});
  // Both empty items lie behind the shape, so the operation has to begin with operands that
  // contribute nothing. The shape comes out with its bounds unchanged.
  EXPECT_EQ(f.run("object.pathfinder", fmt::format(R"({{"ids":[{},{},{}]}})", e1.value, e2.value, shape.value)),
            fmt::format(R"({{"id":{}}})", shape.value));
  EXPECT_EQ(testing::box_text(f.bounds(shape)), "20 20 60 60");

  // The front shape loses what the two behind it cover.
  Fixture g;
  // The order of creation makes front the topmost, while the call below lists the ids from front
  // to back.
  const ItemId left = g.rect({0, 0, 50, 100}), right = g.rect({150, 0, 200, 100}), front = g.rect({0, 0, 200, 100});
  EXPECT_EQ(g.run("object.pathfinder",
                  fmt::format(R"({{"op":"minusBack","ids":[{},{},{}]}})", front.value, right.value, left.value)),
            fmt::format(R"({{"id":{}}})", front.value));
  // Taking 0 to 50 and 150 to 200 from a 200 wide rectangle leaves 50 to 150, which is 100 by 100.
  EXPECT_EQ(testing::box_text(g.bounds(front)), "50 0 150 100");
  EXPECT_NEAR(filled_area(g.item(front).path), 100 * 100, 1e-6);
}

TEST(Pathfinder, OnlyTheFirstShapesSpreadTakesPart) {
  Fixture f(2);
  ASSERT_EQ(f.doc().spreads.size(), 2u);
  const ItemId a = f.rect({0, 0, 100, 100}), b = f.rect({50, 0, 150, 100});
  // Spread indexes start at 0, so this frame is on the second spread. It has the same coordinates
  // as a, which means that only its spread can keep it out.
  const std::string elsewhere = f.run("frame.create", R"({"rect":[0,0,100,100],"content":"unassigned","spread":1})");
  const ItemId c(testing::parse(elsewhere)["id"].get_u64().value());
  // The frame of the other spread sits in the middle of ids. It neither stops the call nor changes
  // the result, and it survives untouched.
  EXPECT_EQ(f.run("object.pathfinder", fmt::format(R"({{"ids":[{},{},{}]}})", a.value, c.value, b.value)),
            fmt::format(R"({{"id":{}}})", b.value));
  EXPECT_EQ(testing::box_text(f.bounds(b)), "0 0 150 100");
  EXPECT_EQ(testing::box_text(f.bounds(c)), "0 0 100 100");
}

TEST(Pathfinder, KeeperWithASingularTransformIsRefused) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 100, 100}), b = f.rect({50, 0, 150, 100});
  // The determinant is 1 * 0 - 0 * 0 = 0: every y is flattened to 0. As the front shape, b is the
  // keeper, and the result can't be brought back into its own coordinates without an inverse.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, b)->xf = Transform{1, 0, 0, 0, 0, 0}; });
  testing::expect_refused_unchanged(f, "object.pathfinder", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value),
                                    "invalid parameters for `object.pathfinder`: the object's transform can't be inverted");
}

TEST(CompoundPath, NestedCirclesBecomeARingAndReleaseRestacksThePieces) {
  Fixture f;
  const ItemId big = make_shape(f, {"oval", {0, 0, 200, 200}});
  const ItemId small = make_shape(f, {"oval", {50, 50, 150, 150}});
  const ItemId other = f.rect({300, 0, 310, 10});
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, big)->fill->swatch = "[Black]"; });
  // Unlike in most pathfinder operations, the backmost item is the keeper: big was made first and
  // wins although small is listed first.
  EXPECT_EQ(f.run("object.makeCompoundPath", fmt::format(R"({{"ids":[{},{}]}})", small.value, big.value)),
            fmt::format(R"({{"id":{}}})", big.value));
  // A reference into the document, so it is read only before the release below changes the item.
  const doc::Item& ring = f.item(big);
  ASSERT_EQ(ring.path.subpaths.size(), 2u);
  EXPECT_EQ(ring.fill->swatch, "[Black]");
  EXPECT_EQ(ring.shape, doc::Shape::kPath);
  EXPECT_FALSE(doc::item_by_id(f.doc(), small).has_value());
  // Outer clockwise on the page (positive), the hole the other way.
  const double pi = 3.14159265358979;
  // One sub-path each, so that the signs can be checked apart; together the hole would only show
  // as a smaller total.
  doc::PathData outer{{ring.path.subpaths[0]}}, inner{{ring.path.subpaths[1]}};
  EXPECT_NEAR(filled_area(outer), pi * 100 * 100, 20);
  EXPECT_NEAR(filled_area(inner), -pi * 50 * 50, 10);

  // other is a plain rectangle with nothing to release. It takes part to show that it is passed
  // through and keeps its id.
  const std::string released =
      f.run("object.releaseCompoundPath", fmt::format(R"({{"ids":[{},{}]}})", big.value, other.value));
  // next_id equals the id given out last, here that of the new piece. The answer lists each item
  // followed by the pieces released from it.
  EXPECT_EQ(released, fmt::format(R"({{"ids":[{},{},{}]}})", big.value, f.doc().next_id, other.value));
  const auto& items = f.doc().spreads.front()->items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->id, big);
  EXPECT_EQ(items[1]->id, ItemId(f.doc().next_id));  // directly above the released item
  EXPECT_EQ(items[1]->path.subpaths.size(), 1u);
  EXPECT_EQ(items[1]->fill->swatch, "[Black]");
  EXPECT_EQ(f.item(big).path.subpaths.size(), 1u);

  testing::expect_refused_unchanged(f, "object.makeCompoundPath", fmt::format(R"({{"ids":[{}]}})", big.value),
                                    "invalid parameters for `object.makeCompoundPath`: select two or more paths");
}

TEST(CompoundPath, ReleasedPiecesLeaveTheirGroupWhereTheyWereDrawn) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10}), b = f.rect({20, 0, 30, 10}), c = f.rect({100, 100, 110, 110});
  // The compound keeps the id of a, the backmost, and holds the outline of b as its second
  // sub-path.
  f.run("object.makeCompoundPath", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value));
  const std::string group = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, c.value));
  const ItemId group_id(testing::parse(group)["id"].get_u64().value());
  // Scales by 2 and then moves by (5, 5). A piece that leaves the group loses this transform
  // unless the command builds it into the piece.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, group_id)->xf = Transform{2, 0, 0, 2, 5, 5}; });
  const std::string released = f.run("object.releaseCompoundPath", fmt::format(R"({{"ids":[{}]}})", a.value));
  const ItemId piece(testing::parse(released)["ids"][1].get_u64().value());
  const auto& top = f.doc().spreads.front()->items;
  EXPECT_EQ(top.back()->id, piece);
  // The outline of b ran from (20, 0) to (30, 10): 2 * 20 + 5 = 45 and 2 * 0 + 5 = 5, up to 65 and
  // 25.
  EXPECT_EQ(testing::box_text(doc::item_bounds(*top.back())), "45 5 65 25");
}

TEST(PathSplit, ClosedOpenAndRefusedCuts) {
  Fixture f;
  const ItemId rect = f.rect({0, 0, 100, 100});
  // Near a corner: no anchor added, the path opens there with five anchors.
  EXPECT_EQ(f.run("path.split", fmt::format(R"({{"id":{},"at":[100.01,0]}})", rect.value)),
            fmt::format(R"({{"ids":[{}]}})", rect.value));
  // A closed rectangle has four anchors. Opening it at a corner doubles that one, so the path
  // starts and ends at (100, 0).
  const doc::SubPath& opened = f.item(rect).path.subpaths.front();
  EXPECT_FALSE(opened.closed);
  ASSERT_EQ(opened.anchors.size(), 5u);
  EXPECT_EQ(opened.anchors.front().p, (Point{100, 0}));
  EXPECT_EQ(opened.anchors.back().p, (Point{100, 0}));
  EXPECT_EQ(f.item(rect).shape, doc::Shape::kPath);

  const std::string line = f.run("line.create", R"({"a":[0,200],"b":[100,200]})");
  const ItemId line_id(testing::parse(line)["id"].get_u64().value());
  // The point lies 3 pt beside the line, and the cut is made at the nearest place on it, (40,
  // 200).
  const std::string cut = f.run("path.split", fmt::format(R"({{"id":{},"at":[40,203]}})", line_id.value));
  const ItemId second(testing::parse(cut)["ids"][1].get_u64().value());
  EXPECT_EQ(f.item(line_id).path.subpaths.front().anchors.size(), 2u);
  // A piece of a line is still a line, whereas the opened rectangle above had to become a path.
  EXPECT_EQ(f.item(line_id).shape, doc::Shape::kGraphicLine);
  EXPECT_EQ(testing::box_text(f.bounds(line_id)), "0 200 40 200");
  EXPECT_EQ(testing::box_text(f.bounds(second)), "40 200 100 200");
  EXPECT_EQ(f.doc().spreads.front()->items.back()->id, second);

  const ItemId graphic = f.rect({0, 300, 50, 350}, "graphic");
  // With a graphic inside, the frame is no longer an empty one and must not be cut.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, graphic)->content.value = doc::Graphic{}; });
  struct Refusal {
    std::string params;
    std::string_view message;
  } refusals[] = {
      {R"({"id":"7","at":[0,0]})", "`id` must be a non-negative integer"},
      {R"({"id":-1,"at":[0,0]})", "`id` must be a non-negative integer"},
      {fmt::format(R"({{"id":{},"at":[1]}})", line_id.value), "`at` must be an array of two numbers [x, y]"},
      {fmt::format(R"({{"id":{},"at":{{"x":1,"y":2}}}})", line_id.value), "`at` must be an array of two numbers [x, y]"},
      {fmt::format(R"({{"id":{},"at":[0,200]}})", line_id.value), "that's an end point"},
      {fmt::format(R"({{"id":{},"at":[0,300]}})", graphic.value), "only empty paths and frames can be cut"},
  };
  for (const Refusal& r : refusals)
    testing::expect_refused_unchanged(f, "path.split", r.params,
                                      fmt::format("invalid parameters for `path.split`: {}", r.message));
  // Locking the layer is enough; the item itself isn't locked. This comes last because it blocks
  // every later cut in the document. The point lies beyond x = 40, where the piece now ends, and
  // the answer still names the lock.
  f.edit([&](doc::Document& d) { d.layers.front().locked = true; });
  testing::expect_refused_unchanged(f, "path.split", fmt::format(R"({{"id":{},"at":[50,200]}})", line_id.value),
                                    "invalid parameters for `path.split`: the path is locked");
}

TEST(PathSplit, TheSecondPieceOfAGroupedPathStaysWhereItWasDrawn) {
  Fixture f;
  const std::string line = f.run("line.create", R"({"a":[0,0],"b":[100,0]})");
  const ItemId line_id(testing::parse(line)["id"].get_u64().value());
  const ItemId other = f.rect({0, 50, 10, 60});
  const std::string group = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", line_id.value, other.value));
  const ItemId group_id(testing::parse(group)["id"].get_u64().value());
  // Moves the group down by 100, so the line that was made at y = 0 is drawn at y = 100.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, group_id)->xf = Transform{1, 0, 0, 1, 0, 100}; });
  // The cut is given in spread coordinates. Under the group's shift, (50, 100) is (50, 0) on the
  // line itself.
  const std::string cut = f.run("path.split", R"({"id":)" + std::to_string(line_id.value) + R"(,"at":[50,100]})");
  const ItemId second(testing::parse(cut)["ids"][1].get_u64().value());
  const auto& top = f.doc().spreads.front()->items;
  ASSERT_EQ(top.back()->id, second);
  EXPECT_EQ(testing::box_text(doc::item_bounds(*top.back())), "50 100 100 100");
}


TEST(GradientFeather, SwitchesOnClampsAndMapsTheDrag) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 100, 100});
  const ItemId b = f.rect({200, 0, 300, 100});
  const std::string group = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value));
  const ItemId group_id(testing::parse(group)["id"].get_u64().value());
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, group_id)->xf = Transform{0, 1, -1, 0, 0, 0}; });
  // Looks the item up afresh on each use, because the calls in between change the document.
  auto feather = [&] { return f.item(a).extras->effects->gradient_feather; };
  const std::string ids = fmt::format(R"("ids":[{}])", a.value);

  EXPECT_EQ(f.run("object.gradientFeather", fmt::format("{{{}}}", ids)), R"({"changed":1})");
  EXPECT_TRUE(feather().on);
  // Switched on already: nothing changed, and it says so.
  EXPECT_EQ(f.run("object.gradientFeather", fmt::format("{{{}}}", ids)), R"({"changed":0})");
  // Values out of range are brought to the nearest limit and not refused: 150 becomes 1 and -20
  // becomes 0.
  f.run("object.gradientFeather", fmt::format(R"({{{},"start":150,"end":-20,"radial":true}})", ids));
  EXPECT_EQ(feather().start, 1.0f);
  EXPECT_EQ(feather().end, 0.0f);
  EXPECT_TRUE(feather().radial);
  // The drag in spread coordinates lands in the item's own, under the
  // group's quarter turn: spread (x, y) is item (y, -x).
  f.run("object.gradientFeather", fmt::format(R"({{{},"from":[0,10],"to":[-20,10]}})", ids));
  // From (0, 10) comes (10, 0), and from (-20, 10) comes (10, 20).
  ASSERT_TRUE(feather().vector.has_value());
  EXPECT_NEAR(feather().vector->start.x, 10, 1e-9);
  EXPECT_NEAR(feather().vector->start.y, 0, 1e-9);
  EXPECT_NEAR(feather().vector->end.y, 20, 1e-9);
  const auto kept = feather().vector;
  // A drag without length has no direction, and one without an end is incomplete. Both calls leave
  // the earlier vector as it is.
  f.run("object.gradientFeather", fmt::format(R"({{{},"from":[5,5],"to":[5,5]}})", ids));
  f.run("object.gradientFeather", fmt::format(R"({{{},"from":[50,50]}})", ids));
  EXPECT_EQ(feather().vector, kept);
  // Switching off doesn't stop the other settings from being stored. The call gives an angle, and
  // the dragged vector is gone after it.
  f.run("object.gradientFeather", fmt::format(R"({{{},"on":false,"angle":30}})", ids));
  EXPECT_FALSE(feather().on);
  EXPECT_EQ(feather().angle, 30);
  EXPECT_FALSE(feather().vector.has_value());
}

}  // namespace
}  // namespace qw::commands
