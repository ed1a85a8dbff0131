// Anchor edits through the engine: items under a scale, adding, deleting
// and converting anchors, joining, erasing and smoothing.
#include <cmath>

#include "object_test_support.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// One unit inside the item is two points on the spread, which makes a mix-up of the two spaces
// show as a factor of two.
constexpr Transform kTimesTwo{2, 0, 0, 2, 0, 0};

ItemId line(Fixture& f, Point a, Point b) {
  const std::string r = f.run("line.create", fmt::format(R"({{"a":[{},{}],"b":[{},{}]}})", a.x, a.y, b.x, b.y));
  return ItemId(testing::parse(r)["id"].get_u64().value());
}

// `anchors` is pasted in as a JSON array, so a test can give a point its own handles with `in` and
// `out`.
ItemId path(Fixture& f, std::string_view anchors, bool closed = false) {
  const std::string r = f.run("path.create", fmt::format(R"({{"anchors":{},"closed":{}}})", anchors, closed));
  return ItemId(testing::parse(r)["id"].get_u64().value());
}

// `at` throws for a sub-path that is not there. The reference points into the document, so tests
// fetch it again after each command.
const doc::SubPath& sub(Fixture& f, ItemId id, std::size_t i = 0) { return f.item(id).path.subpaths.at(i); }

double length(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(PathEditing, SpreadCoordinatesReachItemsUnderAScale) {
  Fixture f;
  // An anchor appended to a path inside a scaled group is drawn where it was given.
  const ItemId l = line(f, {0, 0}, {10, 0});
  const ItemId other = f.rect({0, 20, 5, 25});
  const std::string group = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", l.value, other.value));
  const ItemId group_id(testing::parse(group)["id"].get_u64().value());
  // Scales that differ by axis, plus a shift, expose a swapped axis or a forgotten offset. The
  // spread point (40, 31) is (11, 10) in the group's space: (40 - 7) / 3 and (31 - 11) / 2.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, group_id)->xf = Transform{3, 0, 0, 2, 7, 11}; });
  EXPECT_EQ(f.run("path.appendAnchor", fmt::format(R"({{"id":{},"anchor":{{"p":[40,31]}}}})", l.value)), "null");
  // The item's own transform comes first and the group's second. The other order would scale and
  // shift by the wrong amounts.
  const Transform full = f.item(l).xf.then(f.item(group_id).xf);
  const Point drawn = full.apply(sub(f, l).anchors.back().p);
  EXPECT_NEAR(drawn.x, 40, 1e-9);
  EXPECT_NEAR(drawn.y, 31, 1e-9);

  // An offset is divided by the item's scale.
  const ItemId rect = f.rect({0, 100, 50, 150});
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, rect)->xf = kTimesTwo; });
  // A copy, as the command below changes the anchor in place of which it is compared.
  const Point before = sub(f, rect).anchors[1].p;
  // The offset is given in spread points: 10 across becomes 10 / 2 = 5 in the item's own units.
  f.run("path.moveAnchors", fmt::format(R"({{"id":{},"anchors":[[0,1]],"dx":10,"dy":0}})", rect.value));
  EXPECT_EQ(sub(f, rect).anchors[1].p, (Point{before.x + 5, before.y}));

  // Anchor names are lower case.
  testing::expect_refused_unchanged(f, "path.setAnchor", fmt::format(R"({{"id":{},"anchor":"Last","p":[0,0]}})", l.value),
                                    "invalid parameters for `path.setAnchor`: anchor: an index, \"first\" or \"last\"");
}

TEST(PathEditing, LinesClosedOrExtendedBecomePathsAndEmptyPathsHaveNoSubpath) {
  Fixture f;
  // A line has just two ends, so once it is closed or gains a third point its shape has to change
  // to a general path.
  const ItemId closed = line(f, {0, 0}, {10, 0});
  EXPECT_EQ(f.run("path.close", fmt::format(R"({{"id":{}}})", closed.value)), "null");
  EXPECT_EQ(f.item(closed).shape, doc::Shape::kPath);
  const ItemId extended = line(f, {0, 20}, {10, 20});
  f.run("path.appendAnchor", fmt::format(R"({{"id":{},"anchor":{{"p":[20,30]}}}})", extended.value));
  EXPECT_EQ(f.item(extended).shape, doc::Shape::kPath);
  const ItemId empty = f.rect({0, 50, 10, 60});
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, empty)->path = doc::PathData{}; });
  // The same empty path gives two messages: this command fails on the sub-path it was to look up,
  // the next on having nothing to extend.
  testing::expect_refused_unchanged(f, "path.setAnchor", fmt::format(R"({{"id":{},"anchor":0,"p":[0,0]}})", empty.value),
                                    "invalid parameters for `path.setAnchor`: no such subpath");
  testing::expect_refused_unchanged(f, "path.appendAnchor",
                                    fmt::format(R"({{"id":{},"anchor":{{"p":[0,0]}}}})", empty.value),
                                    "invalid parameters for `path.appendAnchor`: empty path");
  // A handle far past any page is refused by name, the path as it was.
  testing::expect_refused_unchanged(
      f, "path.appendAnchor", fmt::format(R"({{"id":{},"anchor":{{"p":[20,30],"out":[1e40,30]}}}})", extended.value),
      "invalid parameters for `path.appendAnchor`: the change would take the object far past any page");
  // So are a new path's points and handles, and a point set far away.
  const struct {
    std::string_view command;
    std::string params;
  } far[] = {
      {"path.create", R"({"anchors":[{"p":[1e40,600]},{"p":[500,650]}]})"},
      {"path.create", R"({"anchors":[{"p":[400,600]},{"p":[500,650],"in":[500,2147483648]}]})"},
      {"path.setAnchor", fmt::format(R"({{"id":{},"anchor":"last","p":[2147483648,30]}})", extended.value)},
      {"path.setAnchor", fmt::format(R"({{"id":{},"anchor":0,"p":[0,20],"out":[0,-1e40]}})", extended.value)},
  };
  // The rows cover points and handles, in both directions. For `path.create` unchanged means that
  // no item was added; for `path.setAnchor` it means that `extended` kept its points.
  for (const auto& c : far)
    testing::expect_refused_unchanged(
        f, c.command, c.params,
        fmt::format("invalid parameters for `{}`: the change would take the object far past any page", c.command));
  // At the widest spread's reach the point is taken.
  f.run("path.setAnchor", fmt::format(R"({{"id":{},"anchor":"last","p":[155520,30]}})", extended.value));
}

TEST(AddAnchor, ToleranceIsMeasuredOnTheSpread) {
  struct Case {
    double offset;  // spread points from the edge
    std::string_view result;
  } cases[] = {{3, R"({"anchor":1,"subpath":0})"}, {6, "invalid parameters for `path.addAnchor`: not on the path"}};
  // The rectangle is drawn at double size, so its top edge runs from (0, 0) to (100, 0). An offset
  // of 6 on the spread is only 3 in the item's units; a tolerance applied there would take it,
  // given that 3 is taken here.
  for (const Case& c : cases) {
    // A new document for each case, so that an anchor added by one can't change the path the next
    // one meets.
    Fixture f;
    const ItemId rect = f.rect({0, 0, 50, 50});
    f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, rect)->xf = kTimesTwo; });
    EXPECT_EQ(f.run("path.addAnchor", fmt::format(R"({{"id":{},"at":[50,{}]}})", rect.value, c.offset)), c.result)
        << c.offset;
  }
  Fixture f;
  const ItemId rect = f.rect({0, 0, 100, 100});
  // On the closing segment of four anchors: the new anchor is the last.
  EXPECT_EQ(f.run("path.addAnchor", fmt::format(R"({{"id":{},"at":[0,50]}})", rect.value)),
            R"({"anchor":4,"subpath":0})");
  EXPECT_EQ(sub(f, rect).anchors[4].p, (Point{0, 50}));
  // With a fifth anchor the item no longer counts as a rectangle, even though its outline looks
  // the same.
  EXPECT_EQ(f.item(rect).shape, doc::Shape::kPath);
  // Exactly on an anchor the new one stands just beside it.
  f.run("path.addAnchor", fmt::format(R"({{"id":{},"at":[100,0]}})", rect.value));
  // Four corners and two additions make six. The loop then checks that no anchor shares a point
  // with the one before it, which would leave a segment without length.
  EXPECT_EQ(sub(f, rect).anchors.size(), 6u);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_GT(length(sub(f, rect).anchors[i].p, sub(f, rect).anchors[i - 1].p), 0);
  testing::expect_refused_unchanged(f, "path.addAnchor", fmt::format(R"({{"id":{}}})", rect.value),
                                    "invalid parameters for `path.addAnchor`: missing at");
}

TEST(AddAnchor, SingularTransformIsRefused) {
  Fixture f;
  const ItemId rect = f.rect({0, 0, 100, 100});
  // Its determinant is 1 * 0 - 0 * 2 = 0: every point lands on the line y = 0, so a spread point
  // can't be traced back to one point of the item.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, rect)->xf = Transform{1, 0, 2, 0, 0, 0}; });
  testing::expect_refused_unchanged(f, "path.addAnchor", fmt::format(R"({{"id":{},"at":[0,0]}})", rect.value),
                                    "invalid parameters for `path.addAnchor`: the object's transform can't be inverted");
}

TEST(DeleteAnchor, SubPathsShrinkOpenAndGo) {
  Fixture f;
  const ItemId triangle = path(f, R"([{"p":[0,0]},{"p":[10,0]},{"p":[0,10]}])", true);
  // Two points can't enclose an area, so the triangle opens instead of staying closed. `deleted`
  // tells whether the whole item went, not whether the anchor did.
  EXPECT_EQ(f.run("path.deleteAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":1}})", triangle.value)), R"({"deleted":false})");
  EXPECT_FALSE(sub(f, triangle).closed);
  EXPECT_EQ(sub(f, triangle).anchors.size(), 2u);
  // Without `subpath` the first sub-path is meant.
  const ItemId open = path(f, R"([{"p":[0,0]},{"p":[10,0]},{"p":[20,10]}])");
  EXPECT_EQ(f.run("path.deleteAnchor", fmt::format(R"({{"id":{},"anchor":1}})", open.value)), R"({"deleted":false})");
  EXPECT_EQ(sub(f, open).anchors.size(), 2u);

  const ItemId rect = f.rect({0, 0, 10, 10});
  f.run("path.deleteAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":0}})", rect.value));
  // Three anchors are still enough for a closed shape, so the rectangle only loses a corner.
  EXPECT_TRUE(sub(f, rect).closed);
  EXPECT_EQ(sub(f, rect).anchors.size(), 3u);

  const ItemId l = line(f, {0, 0}, {5, 5});
  // Both items are selected so that the check below can show the deleted one leaving the selection
  // while the other stays.
  f.slot().selection.items = {rect.value, l.value};
  // One anchor is not a path, so taking either end of a line removes the item itself.
  EXPECT_EQ(f.run("path.deleteAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":1}})", l.value)), R"({"deleted":true})");
  EXPECT_FALSE(doc::item_by_id(f.doc(), l).has_value());
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{rect.value});

  // The rectangle is down to three anchors in one sub-path by now, so anchor 3 and sub-path 1 are
  // each the first number past the end.
  struct Refusal {
    std::string params;
    std::string_view message;
  } refusals[] = {
      {fmt::format(R"({{"id":{}}})", rect.value), "missing anchor"},
      {fmt::format(R"({{"id":{},"subpath":1,"anchor":0}})", rect.value), "no such subpath"},
      {fmt::format(R"({{"id":{},"subpath":0,"anchor":3}})", rect.value), "no such anchor"},
  };
  for (const Refusal& r : refusals)
    testing::expect_refused_unchanged(f, "path.deleteAnchor", r.params,
                                      fmt::format("invalid parameters for `path.deleteAnchor`: {}", r.message));
}

TEST(ConvertAnchor, ToggleDragAndEnds) {
  Fixture f;
  const ItemId p = path(f, R"([{"p":[0,0]},{"p":[30,0]},{"p":[60,30]}])");
  // A click on a corner gives handles along the chord, a third of the way
  // to each neighbour; a second click retracts them.
  EXPECT_EQ(f.run("path.convertAnchor", fmt::format(R"({{"id":{},"anchor":1}})", p.value)), R"({"kind":"smooth"})");
  const doc::AnchorRepr smooth = sub(f, p).anchors[1];
  // Each handle takes a third of the distance on its own side: 30 / 3 = 10 towards the first
  // anchor and 42.43 / 3, about 14.14, towards the last.
  EXPECT_NEAR(length(smooth.in, smooth.p), 10, 1e-9);
  EXPECT_NEAR(length(smooth.out, smooth.p), length({30, 0}, {60, 30}) / 3, 1e-9);
  // The chord joins the two neighbours, (0, 0) and (60, 30), so both handles lie on a slope of 30
  // / 60 = 0.5.
  EXPECT_NEAR((smooth.out.y - smooth.in.y) / (smooth.out.x - smooth.in.x), 0.5, 1e-9);
  EXPECT_EQ(f.run("path.convertAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":1}})", p.value)), R"({"kind":"corner"})");
  // A retracted handle is stored as the anchor's own point, not as a missing value.
  EXPECT_EQ(sub(f, p).anchors[1].in, (Point{30, 0}));

  // The first anchor of an open path: both handles on the line to the second.
  f.run("path.convertAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":0}})", p.value));
  // The second anchor is 30 away, so the handle is 10 long. An end has no neighbour on its other
  // side, and `in` is the mirror image of `out`.
  EXPECT_EQ(sub(f, p).anchors[0].out, (Point{10, 0}));
  EXPECT_EQ(sub(f, p).anchors[0].in, (Point{-10, 0}));

  // A drag mirrors the handle, whatever `corner` says.
  EXPECT_EQ(f.run("path.convertAnchor", fmt::format(R"({{"id":{},"subpath":0,"anchor":2,"to":[70,30],"corner":true}})", p.value)),
            R"({"kind":"smooth"})");
  // The drag ends 10 to the right of the anchor at (60, 30), so the opposite handle goes 10 to the
  // left, to (50, 30).
  EXPECT_EQ(sub(f, p).anchors[2].out, (Point{70, 30}));
  EXPECT_EQ(sub(f, p).anchors[2].in, (Point{50, 30}));
}

TEST(ConvertPoints, KindsSelectedPointsAndLocks) {
  Fixture f;
  // The middle anchor starts with handles of unequal length, 10 on the left and 30 on the right.
  const ItemId p = path(f, R"([{"p":[0,0]},{"p":[50,0],"in":[40,0],"out":[80,0]},{"p":[100,0]}])");
  EXPECT_EQ(f.run("path.convertPoints", fmt::format(R"({{"kind":"symmetrical","ids":[{}]}})", p.value)),
            R"({"converted":3})");
  const doc::AnchorRepr& a = sub(f, p).anchors[1];
  // Both handles take the average length, (10 + 30) / 2 = 20, which puts them at 50 - 20 and 50 +
  // 20.
  EXPECT_EQ(a.in, (Point{30, 0}));
  EXPECT_EQ(a.out, (Point{70, 0}));
  EXPECT_EQ(a.kind, doc::AnchorKind::kSmooth);

  // The Direct Selection tool's points go first when no `ids` key is given.
  f.slot().selection.items = {p.value};
  // Item, sub-path and anchor: this selects the middle anchor only.
  f.slot().selection.anchors = {{p.value, 0, 1}};
  EXPECT_EQ(f.run("path.convertPoints", R"({"kind":"plain"})"), R"({"converted":1})");
  EXPECT_EQ(sub(f, p).anchors[1].in, (Point{50, 0}));
  // The first anchor keeps the handle it got from the conversion above, which shows that the
  // selected point alone was changed and not the whole selected item.
  EXPECT_NE(sub(f, p).anchors[0].in, sub(f, p).anchors[0].p);

  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, p)->locked = true; });
  // A locked item is passed over without an error; the count of 0 is the only sign that nothing
  // was done.
  EXPECT_EQ(f.run("path.convertPoints", fmt::format(R"({{"kind":"plain","ids":[{}]}})", p.value)), R"({"converted":0})");
  testing::expect_refused_unchanged(f, "path.convertPoints", R"({"kind":""})",
                                    "invalid parameters for `path.convertPoints`: unknown kind ``");
}

TEST(Join, CloseOneJoinTwoAndRefuse) {
  Fixture f;
  const ItemId open = path(f, R"([{"p":[0,0]},{"p":[10,0]},{"p":[10,10]}])");
  const ItemId text = f.rect({200, 200, 300, 300}, "text");
  const std::string both = fmt::format(R"({{"ids":[{},{}]}})", open.value, text.value);
  // The text frame is not counted as a path to join. That leaves one target, and a single open
  // path is closed on itself.
  EXPECT_EQ(f.run("path.join", both), fmt::format(R"({{"closed":1,"id":{}}})", open.value));
  EXPECT_TRUE(sub(f, open).closed);
  testing::expect_refused_unchanged(f, "path.join", both, "invalid parameters for `path.join`: the path is already closed");

  // Coincident ends become one point: three anchors, not four. The first
  // line's start is nearest, so it turns round first.
  const ItemId a = line(f, {50, 0}, {0, 0});
  const ItemId b = line(f, {50, 0}, {100, 0});
  f.slot().selection.items = {a.value, b.value};
  EXPECT_EQ(f.run("path.join", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value)),
            fmt::format(R"({{"id":{}}})", a.value));
  // `a` runs from 50 to 0 and `b` from 50 to 100. With `a` turned round they meet at 50, and the
  // result is 0, 50, 100.
  ASSERT_EQ(sub(f, a).anchors.size(), 3u);
  EXPECT_EQ(sub(f, a).anchors[0].p, (Point{0, 0}));
  EXPECT_EQ(sub(f, a).anchors[2].p, (Point{100, 0}));
  // The first item named takes over the points and keeps its id; the second leaves both the
  // document and the selection.
  EXPECT_FALSE(doc::item_by_id(f.doc(), b).has_value());
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{a.value});

  // Ends 5 pt apart: a straight gap between four anchors.
  const ItemId c = line(f, {0, 50}, {10, 50});
  const ItemId d = line(f, {15, 50}, {25, 50});
  // The gap from 10 to 15 is kept as a segment: no ends are merged, so 2 + 2 anchors remain.
  f.run("path.join", fmt::format(R"({{"ids":[{},{}]}})", c.value, d.value));
  EXPECT_EQ(sub(f, c).anchors.size(), 4u);

  // The same item named twice is one target.
  const ItemId e = line(f, {0, 80}, {10, 90});
  // The repeated id is dropped before the targets are counted, so this closes the line where two
  // ids would otherwise mean a join of two items.
  EXPECT_EQ(f.run("path.join", fmt::format(R"({{"ids":[{},{}]}})", e.value, e.value)),
            fmt::format(R"({{"closed":1,"id":{}}})", e.value));

  const ItemId g = line(f, {0, 100}, {1, 100}), h = line(f, {0, 110}, {1, 110}), i = line(f, {0, 120}, {1, 120});
  testing::expect_refused_unchanged(f, "path.join", fmt::format(R"({{"ids":[{},{},{}]}})", g.value, h.value, i.value),
                                    "invalid parameters for `path.join`: select one or two open paths");
  // `open` was closed at the start of this test. The number of paths is right but one has no free
  // ends, and that has a message of its own.
  testing::expect_refused_unchanged(f, "path.join", fmt::format(R"({{"ids":[{},{}]}})", g.value, open.value),
                                    "invalid parameters for `path.join`: select two open paths");
}

TEST(EraseAndSmooth, StretchesOfTheDrag) {
  Fixture f;
  const ItemId l = line(f, {0, 0}, {100, 0});
  // The drag runs 2 points to either side of the line and is brought onto it, so the part from 40
  // to 60 goes and two pieces stay. The entry that is not a point is skipped.
  EXPECT_EQ(f.run("path.erase", fmt::format(R"({{"id":{},"points":[[40,2],[60,-2],"x"]}})", l.value)),
            R"({"subpaths":2})");
  EXPECT_NEAR(sub(f, l, 0).anchors.back().p.x, 40, 1e-6);
  EXPECT_NEAR(sub(f, l, 1).anchors.front().p.x, 60, 1e-6);

  // Across one edge of a rectangle: one open sub-path round all four corners.
  const ItemId rect = f.rect({0, 100, 100, 200});
  EXPECT_EQ(f.run("path.erase", fmt::format(R"({{"id":{},"points":[[30,100],[70,101]]}})", rect.value)),
            R"({"subpaths":1})");
  EXPECT_FALSE(sub(f, rect).closed);
  // Four corners plus the two cut ends make six. A closed path has no ends, so one cut opens it
  // instead of splitting it in two.
  EXPECT_EQ(sub(f, rect).anchors.size(), 6u);

  const ItemId whole = line(f, {0, 300}, {10, 300});
  // The drag covers the line from end to end, so no piece is left and the item goes with it. The
  // reply then says `deleted` in place of a sub-path count.
  EXPECT_EQ(f.run("path.erase", fmt::format(R"({{"id":{},"points":[[0,300],[10,300]]}})", whole.value)),
            R"({"deleted":true})");
  // The stretch around x = 50 was erased above. The nearest points left are the cut ends at 40 and
  // 60, each about 11 away from (50, 5).
  testing::expect_refused_unchanged(f, "path.erase", fmt::format(R"({{"id":{},"points":[[50,5]]}})", l.value),
                                    "invalid parameters for `path.erase`: the drag didn't touch the path");

  // A fit of a short stretch to a single anchor leaves the path as it was.
  const ItemId zig = path(f, R"([{"p":[0,400]},{"p":[10,410]},{"p":[20,400]},{"p":[30,410]},{"p":[40,400]}])");
  // A copy to compare with, since the smoothing works on the item's own path.
  const doc::PathData before = f.item(zig).path;
  EXPECT_EQ(f.run("path.smooth", fmt::format(R"({{"id":{},"points":[[20,400],[20,400]]}})", zig.value)),
            R"({"subpaths":1})");
  EXPECT_EQ(f.item(zig).path, before);
  EXPECT_EQ(f.run("path.smooth", fmt::format(R"({{"id":{},"points":[[0,400],[40,400]]}})", zig.value)),
            R"({"subpaths":1})");
  // Only a drop below the five original anchors is asked for, as the exact number depends on the
  // curve fit.
  EXPECT_LT(sub(f, zig).anchors.size(), 5u);
}

}  // namespace
}  // namespace qw::commands
