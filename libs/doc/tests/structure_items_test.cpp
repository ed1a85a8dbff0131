// Item bounds, fitting, hit testing, lookup, copy on write and item edits.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "qw/doc/bounds.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Builds small items by hand, puts them on spreads or into stories, and compares what the library
// says about them with worked numbers or with a second way of asking. The first tests hand a lone
// item or graphic to the bounds, fitting and hit functions. The later ones start from
// new_document, add items through add_item_to_spread and then look them up, edit or remove them.
// Copies of a Document serve as snapshots, so where the copy is taken relative to the edit decides
// what each check means. No state passes from one test to the next, and ids repeat within a
// document only where a test is about repeated ids.
Item rect(std::uint64_t id, double x0, double y0, double x1, double y1, LayerId layer = LayerId{1}) {
  return new_item(ItemId{id}, layer, Shape::kRectangle, geom::make_rect_path({x0, y0}, {x1, y1}));
}

// The false leaves the subpath open, which the arrowhead and fill checks depend on: a closed path
// has no ends to carry an arrow. A horizontal line also has a box of zero height.
Item line(std::uint64_t id, double x0, double y0, double x1, double y1) {
  PathData path;
  path.subpaths.push_back(SubPath{{AnchorRepr::corner({x0, y0}), AnchorRepr::corner({x1, y1})}, false});
  return new_item(ItemId{id}, LayerId{1}, Shape::kGraphicLine, std::move(path));
}

// The children are taken by value and moved in, in the order given, so a child's position in the
// argument list is the index that location paths and object states refer to. The new content
// replaces whatever new_item set up.
Item group(std::uint64_t id, std::vector<Item> children) {
  Item g = new_item(ItemId{id}, LayerId{1}, Shape::kGroup, PathData{});
  Content::Group content;
  for (Item& c : children) content.items.emplace_back(std::move(c));
  g.content.value = std::move(content);
  return g;
}

// Each edge is compared on its own, so a failure names the edge that is off. The tolerance absorbs
// rounding; tests whose numbers are exact compare with EXPECT_EQ instead.
void expect_box(const Box& got, const Box& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x0, want.x0, tol);
  EXPECT_NEAR(got.y0, want.y0, tol);
  EXPECT_NEAR(got.x1, want.x1, tol);
  EXPECT_NEAR(got.y1, want.y1, tol);
}

TEST(StructureBounds, GroupsAndEmptyPaths) {
  // With no child and no anchor there is nothing to measure, and the answer is the default Box
  // rather than an inverted or infinite one.
  EXPECT_EQ(item_bounds(group(1, {})), Box{});
  EXPECT_EQ(item_bounds(new_item(ItemId{1}, LayerId{1}, Shape::kPath, PathData{})), Box{});
  Item g = group(1, {rect(2, 0, 0, 10, 10)});
  // The group's own transform counts in its bounds. A square of side 10 turned by 45 degrees is as
  // wide as its diagonal, 10 times the root of 2, or about 14.142.
  g.xf = Transform::rotate(std::numbers::pi / 4);
  Box b = item_bounds(g);
  EXPECT_NEAR(b.width(), 14.142135623730951, 1e-9);
  Item moved = rect(3, 0, 0, 10, 10);
  moved.xf = Transform::translate(5, 5);
  expect_box(item_bounds(moved), {5, 5, 15, 15});
}

TEST(StructureBounds, VisualBoundsFollowTheStroke) {
  struct Case {
    const char* name;
    StrokeAlign align;
    double weight;
    Arrowhead end;
    bool open;
    // How far each side of the plain bounds moves outwards. A centred stroke of weight 2 reaches 1
    // past the path, an outside one the full 2, an inside one nothing. An arrowhead adds reach on
    // an open path and is ignored on a closed one. That reach does not scale with the weight
    // alone: weight 2 grows by 9, but a tenth of the weight still grows by 2.55, not 0.9.
    double grow;
  };
  const Case cases[] = {
      {"centre", StrokeAlign::kCenter, 2, Arrowhead::kNone, false, 1},
      {"outside", StrokeAlign::kOutside, 2, Arrowhead::kNone, false, 2},
      {"inside", StrokeAlign::kInside, 2, Arrowhead::kNone, false, 0},
      {"closed with arrow", StrokeAlign::kCenter, 2, Arrowhead::kTriangle, false, 1},
      {"open with arrow", StrokeAlign::kCenter, 2, Arrowhead::kTriangle, true, 9},
      {"thin open with arrow", StrokeAlign::kCenter, 0.2, Arrowhead::kTriangle, true, 2.55},
  };
  for (const Case& c : cases) {
    Item item = c.open ? line(1, 0, 0, 100, 0) : rect(1, 0, 0, 100, 50);
    // The stroke has to have a swatch to count. Without this line the cases would measure an
    // unpainted stroke and none of them would grow.
    item.stroke->swatch = "[Black]";
    item.stroke->align = c.align;
    item.stroke->weight = c.weight;
    item.stroke->end = c.end;
    Box b = item_bounds(item);
    expect_box(item_visual_bounds(item), b.expanded(c.grow), 1e-12);
  }
  // This item keeps the swatch new_item gave it, so even a weight of 10 adds nothing to its visual
  // bounds.
  Item none = rect(1, 0, 0, 100, 50);
  none.stroke->weight = 10;
  EXPECT_EQ(item_visual_bounds(none), item_bounds(none));
}

TEST(StructureBounds, VisibleGroupBoundsSkipHiddenAndInactiveStates) {
  Item states = group(1, {rect(2, 0, 0, 10, 10), rect(3, 50, 50, 60, 60)});
  // States pair with the group's children by position, and active_state counts from 0. State 1 is
  // therefore the second child, and the box is exactly that child's, not widened by the first.
  states.extras.mut().states = {"A", "B"};
  states.extras.mut().active_state = 1;
  expect_box(visible_group_bounds(states), {50, 50, 60, 60});
  Item hidden_child = rect(5, 100, 100, 110, 110);
  hidden_child.hidden = true;
  // The rectangle inside this group is not hidden itself. It must be skipped because its group is,
  // so the walk may not go down into hidden groups.
  Item nested = group(6, {rect(7, 200, 200, 210, 210)});
  nested.hidden = true;
  expect_box(visible_group_bounds(group(4, {rect(8, 0, 0, 1, 1), hidden_child, nested})), {0, 0, 1, 1});
  // A group with nothing visible gives the same default Box as an empty group, so a caller cannot
  // tell the two apart by the box.
  Item all_hidden = rect(9, 0, 0, 5, 5);
  all_hidden.hidden = true;
  EXPECT_EQ(visible_group_bounds(group(10, {all_hidden})), Box{});
}

TEST(StructureBounds, FrameContentArea) {
  Item frame = rect(1, 0, 0, 100, 50);
  TextFrame tf;
  tf.options->inset = {10, 10, 10, 10};
  frame.content.value = tf;
  frame.stroke->swatch = "[Black]";
  frame.stroke->weight = 4;
  frame.stroke->align = StrokeAlign::kInside;
  // Inset and inside stroke add up: 10 + 4 = 14 on each side, so the area runs from 14 to 100 - 14
  // = 86 across and to 50 - 14 = 36 down.
  expect_box(frame_content_area(frame), {14, 14, 86, 36});
  // Now each side loses 40 + 4 = 44. Across, 44 to 56 remains, but down, the bottom would be 50 -
  // 44 = 6, above the top at 44. The bottom is held at the top, so the area gets zero height and
  // never a negative one.
  frame.content.text()->options->inset = {40, 40, 40, 40};
  expect_box(frame_content_area(frame), {44, 44, 56, 44});
}

TEST(StructureFitting, TheFittingsPlaceTheGraphic) {
  Graphic g;
  g.size = {200, 100};
  struct Case {
    Fitting fitting;
    std::optional<Transform> want;
  };
  // The graphic is 200 by 100 and the frame 100 by 100, so the axis scales are 0.5 and 1. Fitting
  // takes the smaller: 100 by 50, centred by (100 - 50) / 2 = 25 down. Filling takes the larger
  // and centres the overflow, (100 - 200) / 2 = -50 across. Fitting the content to the frame uses
  // both scales and distorts. Centring keeps scale 1, which here happens to equal the fill. No
  // fitting gives no transform, so the caller keeps the one it has.
  const Case cases[] = {
      {Fitting::kFitProportionally, Transform{0.5, 0, 0, 0.5, 0, 25}},
      {Fitting::kFillProportionally, Transform{1, 0, 0, 1, -50, 0}},
      {Fitting::kFitContentToFrame, Transform{0.5, 0, 0, 1, 0, 0}},
      {Fitting::kCenterContent, Transform{1, 0, 0, 1, -50, 0}},
      {Fitting::kNone, std::nullopt},
  };
  // The comparison is exact, which works because the scales and offsets here are all exact in
  // binary. The name printed on failure tells which fitting broke.
  for (const Case& c : cases)
    EXPECT_EQ(fit_content_in_frame(g, {0, 0, 100, 100}, c.fitting), c.want) << enum_name(c.fitting);
  // A zero width has no scale that would fill the frame, so the result is empty instead of a
  // division by zero.
  Graphic flat = g;
  flat.size.width = 0;
  EXPECT_FALSE(fit_content_in_frame(flat, {0, 0, 100, 100}, Fitting::kFitProportionally));
  // The size is the same as in the cases that fit, so it is the crop alone that leaves no fit
  // here.
  Graphic cropped = g;
  cropped.crop = {0, -60, 0, -60};
  EXPECT_FALSE(fit_content_in_frame(cropped, {0, 0, 100, 100}, Fitting::kFitProportionally));
}

TEST(StructureFitting, PosterCoversThePlacedMedia) {
  Item video = rect(1, 0, 0, 100, 100);
  Graphic g;
  g.asset = 1;
  g.size = {640, 480};
  video.content.value = g;
  // The last value is the id of the poster asset. It differs from the graphic's own asset 1, so
  // the checks can tell which of the two is shown.
  video.extras.mut().media = MediaOptions{false, false, true, 2};
  std::map<AssetId, Shared<Asset>> assets;
  Asset poster;
  poster.id = 2;
  assets.emplace(2, Shared<Asset>(poster));
  EXPECT_EQ(graphic_asset(video, assets), std::optional{g});  // no pixel size: its own graphic
  poster.pixels = std::pair{320u, 240u};
  // The entry is stored again because the pixel size was set on the local asset after the map was
  // filled.
  assets[2] = Shared<Asset>(poster);
  auto shown = graphic_asset(video, assets);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->asset, 2u);
  // The poster has to cover the area of the placed graphic, so its scale is the placed size over
  // the pixel size: 640 / 320 = 2 and 480 / 240 = 2.
  EXPECT_EQ(shown->xf, (Transform{2, 0, 0, 2, 0, 0}));
}

TEST(StructureHitTest, ItemContainsPoint) {
  Item r = rect(1, 0, 0, 100, 100);
  // With no stroke weight, the distance from the path is judged by the tolerance argument alone.
  r.stroke->weight = 0;
  EXPECT_TRUE(item_contains_point(r, {1.5, 50}, 2));
  EXPECT_TRUE(item_contains_point(r, {50, 50}, 2));
  Item outline = r;
  // Only the shape changes, and with it the answer for the middle: a rectangle is hit anywhere
  // inside, while this path is hit only near its outline. The point at x 1.5 is within the
  // tolerance of 2 from the left edge, the one at x 50 is not.
  outline.shape = Shape::kPath;
  EXPECT_TRUE(item_contains_point(outline, {1.5, 50}, 2));
  EXPECT_FALSE(item_contains_point(outline, {50, 50}, 2));
  Item open = line(2, 0, 0, 100, 0);
  // A fill does not give an open line an inside: 10 away from it is a miss, and only the distance
  // to the line counts.
  open.fill->swatch = "[Black]";
  EXPECT_FALSE(item_contains_point(open, {50, 10}, 2));
  EXPECT_TRUE(item_contains_point(open, {50, 2}, 2));
  Item g = group(3, {rect(4, 0, 0, 10, 10)});
  // The point is judged in the group's moved space: (105, 5) lies at (5, 5) in the child's
  // coordinates and hits, while (5, 5) lies at (-95, 5) and misses.
  g.xf = Transform::translate(100, 0);
  EXPECT_TRUE(item_contains_point(g, {105, 5}, 0));
  EXPECT_FALSE(item_contains_point(g, {5, 5}, 0));
}

TEST(StructureHitTest, LayersDecideTheOrder) {
  Document doc = new_document(NewDocumentOptions{});
  doc.layers.push_back(Layer{LayerId{50}, "Second", {}});
  // The first layer of the list is the frontmost.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(100, 0, 0, 50, 50, LayerId{1})));
  // Item 101 is added last, so it stands later in the spread's item list. Item 100 is still hit
  // first, which shows that the layer order outranks the item order.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(101, 0, 0, 50, 50, LayerId{50})));
  EXPECT_EQ(hit_test_spread(doc, 0, {10, 10}, 0), std::optional{ItemId{100}});
  // A locked layer is passed over, and the point falls through to the item on the next layer. This
  // differs from a locked item, which is checked further down.
  doc.layers[0].locked = true;
  EXPECT_EQ(hit_test_spread(doc, 0, {10, 10}, 0), std::optional{ItemId{101}});
  // Unlocked again, so that the next answer rests on the hidden item and not on the layer.
  doc.layers[0].locked = false;
  doc.spreads[0].mut().items[0].mut().hidden = true;
  EXPECT_EQ(hit_test_spread(doc, 0, {10, 10}, 0), std::optional{ItemId{101}});
  doc.spreads[0].mut().items[1].mut().locked = true;  // a locked item still hits
  EXPECT_EQ(hit_test_spread(doc, 0, {10, 10}, 0), std::optional{ItemId{101}});
  // A spread index past the end is a miss, not an error.
  EXPECT_FALSE(hit_test_spread(doc, 5, {10, 10}, 0));
}

TEST(StructureLookup, LocationsAndTransforms) {
  Document doc = new_document(NewDocumentOptions{.pages = 3});
  // The groups nest three deep, each with a transform of its own, so a level that is left out or
  // applied in the wrong order changes the product below.
  Item inner = group(12, {rect(13, 0, 0, 5, 5)});
  inner.xf = Transform::translate(0, 7);
  Item middle = group(11, {inner});
  middle.xf = Transform::scale(2, 2);
  Item outer = group(10, {rect(20, 0, 0, 1, 1), middle});
  outer.xf = Transform::translate(3, 0);
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), outer));
  // The same id on a parent spread: the lookup must settle on the document's spread.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::parent(0), rect(13, 0, 0, 1, 1)));

  auto loc = locate_item_by_id(doc, ItemId{13});
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->spread, SpreadRef::doc(1));
  // The path holds one index per level: item 0 of the spread is group 10, its child 1 is group 11,
  // whose child 0 is group 12, whose child 0 is the rectangle. The unrelated rectangle 20 in front
  // of group 11 makes one of the indexes differ from 0.
  EXPECT_EQ(loc->path, (std::vector<std::size_t>{0, 1, 0, 0}));
  EXPECT_EQ(top_level_item_id(doc, ItemId{13}), std::optional{ItemId{10}});
  // The groups' transforms are multiplied from the outermost to the innermost. The order matters,
  // since a scale and a translation do not commute.
  Transform want = Transform::translate(3, 0) * Transform::scale(2, 2) * Transform::translate(0, 7);
  EXPECT_EQ(item_parent_transform(doc, *loc), want);
  // The item's own transform is not part of the answer: group 10 is translated by 3, yet as a
  // top-level item its parent transform is the identity.
  EXPECT_EQ(item_parent_transform(doc, *locate_item_by_id(doc, ItemId{10})), Transform{});
  EXPECT_FALSE(item_by_id(doc, ItemId{999}));
}

// The index answers what the walk answers, for nested, repeated and missing
// ids; copies sharing their spreads share it, and an edit gets a new one.
TEST(StructureLookup, ItemIndexAgreesWithTheWalk) {
  Document doc = new_document(NewDocumentOptions{.pages = 3});
  // Ids 13 and 20 both come up again on later spreads. Here they are nested, so a lookup that
  // preferred top-level items would disagree with the walk.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), group(10, {rect(20, 0, 0, 1, 1), group(11, {rect(13, 0, 0, 5, 5)})})));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(30, 0, 0, 1, 1)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(20, 0, 0, 1, 1)));  // repeated id
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::parent(0), rect(13, 0, 0, 1, 1)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::parent(0), rect(40, 0, 0, 1, 1)));

  const std::shared_ptr<const ItemIndex> index = item_index(doc);
  // The list covers a top-level group, nested items, repeated ids, an id found on the parent
  // spread alone (40) and one that is nowhere (999).
  for (std::uint64_t id : {10, 11, 13, 20, 30, 40, 999}) {
    EXPECT_EQ(index->locate(ItemId{id}), locate_item_by_id(doc, ItemId{id})) << id;
    auto top = index->top_level(ItemId{id});
    // The index gives a place, a spread and a position in its item list, while the walk gives an
    // id. The place is read back to its id so that the two can be compared.
    EXPECT_EQ(top ? std::optional{spread_list(doc, top->first.kind)[top->first.index]->items[top->second]->id}
                  : std::nullopt,
              top_level_item_id(doc, ItemId{id}))
        << id;
  }

  const Document snapshot = doc;
  // Comparing shared pointers compares addresses, so this asks for the very same index and not
  // just an equal one.
  EXPECT_EQ(item_index(snapshot), index);

  ASSERT_TRUE(remove_item_by_id(doc, ItemId{10}));
  const std::shared_ptr<const ItemIndex> after = item_index(doc);
  EXPECT_NE(after, index);
  EXPECT_EQ(after->locate(ItemId{13}), locate_item_by_id(doc, ItemId{13}));
  // Removing group 10 took its nested 13 along, so the one on the parent spread is now the first
  // match. The snapshot still holds the old spread and keeps finding the nested one.
  EXPECT_EQ(after->locate(ItemId{13})->spread, SpreadRef::parent(0));
  EXPECT_EQ(item_index(snapshot)->locate(ItemId{13})->spread, SpreadRef::doc(0));
}

// An index is found again only for the very spread records it was made
// from, whichever of a long document's spreads an edit made anew: the
// first, one at either side of the blocks the records are compared in, the
// last.
TEST(StructureLookup, ItemIndexIsMadeAgainAfterAnEditOfAnySpread) {
  // Without facing pages each page has a spread of its own, so 37 pages give 37 spreads that can
  // be edited one by one.
  Document doc = new_document(NewDocumentOptions{.pages = 37, .facing_pages = false});
  ASSERT_EQ(doc.spreads.size(), 37u);
  std::uint64_t id = 100;
  for (std::size_t spread : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{32}, std::size_t{36}}) {
    SCOPED_TRACE(spread);
    // Holding the old index keeps it alive. If it were freed, a new index could land at the same
    // address and the comparison of pointers would mean nothing.
    const std::shared_ptr<const ItemIndex> before = item_index(doc);
    ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(spread), rect(++id, 0, 0, 1, 1)));
    const std::shared_ptr<const ItemIndex> after = item_index(doc);
    EXPECT_NE(after, before);
    ASSERT_TRUE(after->top_level(ItemId{id}));
    EXPECT_EQ(after->top_level(ItemId{id})->first, SpreadRef::doc(spread));
    // The old index is left as it was and not updated in place, so whoever still holds it keeps
    // the answers that fit the old records.
    EXPECT_FALSE(before->top_level(ItemId{id}));
    const Document copy = doc;
    EXPECT_EQ(item_index(copy), after);
  }
}

// A place read in the index leads to the item and its groups' transform as
// the walk's location does, and every item stays found when the items of
// groups outnumber the top-level ones the index was first sized for.
TEST(StructureLookup, ItemIndexPlacesMatchTheWalk) {
  Document doc = new_document(NewDocumentOptions{.pages = 2});
  std::vector<Item> children;
  // 600 children sit two groups deep against about a hundred top-level items, so the nested ones
  // far outnumber the others.
  for (std::uint64_t id = 1000; id < 1600; ++id) children.push_back(rect(id, 0, 0, 1, 1));
  Item inner = group(11, std::move(children));
  inner.xf = Transform::translate(0, 7);
  Item outer = group(10, {rect(12, 0, 0, 1, 1), inner});
  outer.xf = Transform::scale(2, 2);
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), outer));
  for (std::uint64_t id = 2000; id < 2100; ++id)
    ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(id, 0, 0, 1, 1)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::parent(0), rect(1500, 0, 0, 1, 1)));  // repeated id

  // Built directly instead of asked for through item_index, so no index made earlier can be handed
  // back.
  const ItemIndex index(doc);
  // 999 is just below the first child and is found nowhere. 1599 is the last child, named here
  // because the steps of 37 below stop at 1592. They also pass over the repeated id 1500, which is
  // checked by itself at the end.
  std::vector<std::uint64_t> ids{10, 11, 12, 999, 1599};
  for (std::uint64_t id = 1000; id < 1600; id += 37) ids.push_back(id);
  for (std::uint64_t id = 2000; id < 2100; id += 9) ids.push_back(id);
  for (std::uint64_t id : ids) {
    const std::optional<ItemLocation> walked = locate_item_by_id(doc, ItemId{id});
    const std::optional<ItemPlace> place = index.find(ItemId{id});
    // This has to stop the test on a mismatch, because the lines below dereference both results
    // after looking only at the walked one.
    ASSERT_EQ(place.has_value(), walked.has_value()) << id;
    EXPECT_EQ(index.locate(ItemId{id}), walked) << id;
    if (!walked) continue;
    EXPECT_EQ(place->location(), *walked) << id;
    EXPECT_EQ(item_at(doc, *place), item_at(doc, *walked)) << id;
    EXPECT_EQ(item_parent_transform(doc, *place), item_parent_transform(doc, *walked)) << id;
  }
  EXPECT_EQ(index.find(ItemId{1500})->spread, SpreadRef::doc(1));
}

// Items anchored in stories' text are found through an index of the
// stories' records: what a copy holds stays found in it after the
// document's story is edited, the edited story's own items are found in
// the document, and a repeated id is the first story's.
TEST(StructureLookup, AnchoredItemsFollowTheirStoryRecords) {
  Document doc = new_document(NewDocumentOptions{});
  for (std::uint64_t id : {5, 6}) doc.stories[StoryId(id)] = StoryRef(new_story_with_text(id, "Text", ParaFormat{}));
  // Works on the document itself, never on a snapshot. Going through story_make_mut gives the
  // document its own story record first, so a copy taken earlier keeps the old one.
  const auto anchor = [&](std::uint64_t story, Item item) {
    AnchoredObject object;
    object.item = std::move(item);
    story_make_mut(doc.stories[StoryId(story)]).extras.mut().objects.mut().push_back(Shared<AnchoredObject>(std::move(object)));
  };
  anchor(5, group(50, {rect(51, 0, 0, 1, 1)}));
  anchor(6, rect(50, 0, 0, 2, 2));  // repeated id
  // The right edge serves as a marker for which item was found: the rectangles are 1, 2 and 3
  // wide, and the group of story 5 is as wide as the rectangle in it. An id alone could not tell
  // the two items numbered 50 apart.
  const auto holder = [](const Document& d, std::uint64_t id) -> std::optional<double> {
    const Item* found = find_anchored_item(d, ItemId{id});
    if (!found) return std::nullopt;
    return item_bounds(*found).x1;
  };
  EXPECT_EQ(holder(doc, 50), 1);  // the group of story 5
  EXPECT_EQ(holder(doc, 51), 1);
  EXPECT_EQ(holder(doc, 999), std::nullopt);

  // The copy must come before the edits below. After them the document and the snapshot hold
  // different records for both stories, and each has to be answered from its own.
  const Document snapshot = doc;
  story_make_mut(doc.stories[StoryId(5)]).extras.mut().objects.clear();
  anchor(6, rect(70, 0, 0, 3, 3));
  EXPECT_EQ(holder(doc, 50), 2);  // story 6's now
  EXPECT_EQ(holder(doc, 51), std::nullopt);
  EXPECT_EQ(holder(doc, 70), 3);
  EXPECT_EQ(holder(snapshot, 50), 1);
  EXPECT_EQ(holder(snapshot, 51), 1);
  EXPECT_EQ(holder(snapshot, 70), std::nullopt);
  // An item that is on a spread and not in any text is not anchored.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(80, 0, 0, 1, 1)));
  EXPECT_EQ(holder(doc, 80), std::nullopt);
}

TEST(StructureLookup, VerticalTextFrameTransform) {
  Document doc = new_document(NewDocumentOptions{});
  auto made = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {100, 50}, LayerId{1},
                                           "", ParaFormat{});
  ASSERT_TRUE(made);
  Item* frame = item_by_id_mut(doc, made->first);
  frame->content.text()->options->inset = {5, 5, 5, 5};
  frame->stroke->swatch = "[Black]";
  frame->stroke->weight = 2;
  // The copy is changed further down without touching the document. Its text still names the
  // document's story, so the vertical flag set there applies to the copy too.
  Item copy = *frame;
  EXPECT_EQ(text_frame_local_text_transform(doc, copy), Transform{});
  story_by_id_mut(doc, made->second)->vertical = true;
  // The matrix turns the text by a quarter: x runs down the frame and new lines go to the left. It
  // starts at the inner top right corner: 100 - 5 inset - 1 for half the stroke = 94 across, and 5
  // + 1 = 6 down.
  EXPECT_EQ(text_frame_local_text_transform(doc, copy), (Transform{0, 1, -1, 0, 94, 6}));
  // A stroke of [None] takes no room even with its weight still set, so only the inset of 5
  // remains: 95 and 5.
  copy.stroke->swatch = "[None]";
  EXPECT_EQ(text_frame_local_text_transform(doc, copy), (Transform{0, 1, -1, 0, 95, 5}));
  // Text on a path is not turned, although the story is still vertical.
  copy.content.text()->options->path = PathType{};
  EXPECT_EQ(text_frame_local_text_transform(doc, copy), Transform{});
}

// A snapshot shares everything; an edit copies only the records on its path.
TEST(StructureCopyOnWrite, EditingOneItemLeavesTheRestShared) {
  Document doc = new_document(NewDocumentOptions{.pages = 3});
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(100, 0, 0, 10, 10)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(101, 0, 0, 10, 10)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), group(102, {rect(103, 0, 0, 1, 1), rect(104, 0, 0, 1, 1)})));
  // Taken after the items are added, so whatever differs below is due to the single edit of item
  // 104.
  Document before = doc;
  Item* item = item_by_id_mut(doc, ItemId{104});
  ASSERT_TRUE(item);
  item->name = "edited";

  EXPECT_TRUE(doc.spreads[0].same_as(before.spreads[0]));
  // The path to item 104 runs through spread 1 and group 102, so these records are made anew along
  // with the item. Their siblings, the first spread, the parents and the styles stay shared.
  EXPECT_FALSE(doc.spreads[1].same_as(before.spreads[1]));
  EXPECT_TRUE(doc.spreads[1]->items[0].same_as(before.spreads[1]->items[0]));
  EXPECT_FALSE(doc.spreads[1]->items[1].same_as(before.spreads[1]->items[1]));
  const auto& now_children = doc.spreads[1]->items[1]->content.group()->items;
  const auto& old_children = before.spreads[1]->items[1]->content.group()->items;
  EXPECT_TRUE(now_children[0].same_as(old_children[0]));
  // The edit must not show through in the snapshot, where the name is still the empty one.
  EXPECT_EQ(old_children[1]->name, "");
  EXPECT_TRUE(doc.parents[0].same_as(before.parents[0]));
  EXPECT_TRUE(doc.styles.same_as(before.styles));

  // A second edit in the same snapshot finds the records unshared.
  const Item* first_copy = &*doc.spreads[1]->items[1]->content.group()->items[1];
  item_by_id_mut(doc, ItemId{104})->extras.mut().label = "again";
  EXPECT_EQ(&*doc.spreads[1]->items[1]->content.group()->items[1], first_copy);

  // The size of the list is the first index past its end, so this checks the bound exactly.
  EXPECT_FALSE(spread_mut(doc, SpreadRef::doc(doc.spreads.size())));
  // Swatch names are matched with their case, unlike the preset names of new documents.
  EXPECT_FALSE(swatch_by_name(doc, "[black]"));
  EXPECT_TRUE(swatch_by_name(doc, "[Black]"));
  EXPECT_FALSE(story_by_id(doc, StoryId{77}));
  // Asking for a missing story must not create it, as the map's own operator[] would.
  EXPECT_FALSE(doc.stories.contains(StoryId{77}));
}

TEST(StructureItemEdit, AddingAndRemoving) {
  Document doc = new_document(NewDocumentOptions{});
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(100, 0, 0, 1, 1)));
  // The last argument is the position in the spread's item list. Without it the item goes to the
  // end, 0 puts it in front, and 99 lies past the end and is cut back to it. The order becomes
  // 101, 100, 102.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(101, 0, 0, 1, 1), 0));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(102, 0, 0, 1, 1), 99));
  const auto& items = doc.spreads[0]->items;
  EXPECT_EQ(items.front()->id, ItemId{101});
  EXPECT_EQ(items.back()->id, ItemId{102});
  Document no_parents = doc;
  no_parents.parents.clear();
  // A missing spread comes back as an error whose text names the list and the index, so the caller
  // has to look at the result before counting on the item.
  EXPECT_EQ(add_item_to_spread(no_parents, SpreadRef::parent(0), rect(1, 0, 0, 1, 1)).error().text(),
            "no parent spread 0");
  EXPECT_EQ(remove_item_by_id(doc, ItemId{555}).error().text(), "no such item i555");
}

TEST(StructureItemEdit, NewFrameStoryIsMadeAsAnyStoryWithText) {
  Document doc = new_document(NewDocumentOptions{});
  auto first = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1},
                                            "x", ParaFormat{});
  ASSERT_TRUE(first);
  // The new story is made as any story with text is: its text counts as one
  // change, and every paragraph takes the given format.
  EXPECT_EQ(story_by_id(doc, first->second)->rev, 1u);
  ParaFormat heading;
  heading.style = "Heading";
  // The line feed splits the text into two paragraphs. Both must carry the given format, not just
  // the first.
  auto two = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1},
                                          "a\nb", heading);
  ASSERT_TRUE(two);
  const Story* made = story_by_id(doc, two->second);
  EXPECT_EQ(made->rev, 1u);
  ASSERT_EQ(made->paras.size(), 2u);
  EXPECT_EQ(made->paras[1].style, "Heading");
  EXPECT_TRUE(validate_story(*made));
  auto blank = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1},
                                            "", ParaFormat{});
  ASSERT_TRUE(blank);
  // Empty text is not a change, so the revision stays at 0.
  EXPECT_EQ(story_by_id(doc, blank->second)->rev, 0u);
}

TEST(StructureItemEdit, RemovingFramesKeepsStoriesInStep) {
  Document doc = new_document(NewDocumentOptions{});
  // next_id holds the last id given out, not the next free one: with 41 here, the frame becomes
  // 42, the story 43, and the counter stays at 43.
  doc.next_id = 41;
  auto a = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1}, "x",
                                        ParaFormat{});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->first, ItemId{42});
  EXPECT_EQ(a->second, StoryId{43});
  EXPECT_EQ(doc.next_id, 43u);
  EXPECT_EQ(doc.spreads[0]->items.back()->id, ItemId{42});
  EXPECT_EQ(doc.spreads[0]->items.back()->object_style, "[Basic Text Frame]");
  // Frame and story point at each other, the frame by its story id and the story by its list of
  // frames. Removing items has to keep both sides in step.
  EXPECT_EQ(story_by_id(doc, StoryId{43})->frames, (std::vector<std::uint64_t>{42}));

  // Group two frames of story 43 (42 and a second one listed twice) with a
  // frame of a story that keeps another frame.
  auto b = create_text_frame_with_story(doc, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1}, "y",
                                        ParaFormat{});
  ASSERT_TRUE(b);
  Item second = rect(60, 0, 0, 1, 1);
  second.content.value = TextFrame{StoryId{43}, {}};
  // This frame is built by hand, so the story's list must be filled by hand as well. Listing 60
  // twice checks that removal clears every entry for a frame, not just the first.
  story_by_id_mut(doc, StoryId{43})->frames = {42, 60, 60};
  Item other = rect(61, 0, 0, 1, 1);
  other.content.value = TextFrame{b->second, {}};
  story_by_id_mut(doc, b->second)->frames = {b->first.value, 61};
  // Copied before the removal, because afterwards item 42 can no longer be read from the document.
  // The copy then goes into the group.
  Item frame42 = **item_by_id(doc, ItemId{42});
  ASSERT_TRUE(remove_item_by_id(doc, ItemId{42}));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), group(70, {frame42, second, other})));
  // Removing a group has to reach the text frames inside it. Story 43 loses 42 and both entries of
  // 60, has no frame left and is deleted. The other story loses 61 but keeps its first frame, so
  // it stays. The removed item is handed back to the caller.
  auto removed = remove_item_by_id(doc, ItemId{70});
  ASSERT_TRUE(removed);
  EXPECT_EQ((*removed)->id, ItemId{70});
  EXPECT_FALSE(story_by_id(doc, StoryId{43}));
  EXPECT_EQ(story_by_id(doc, b->second)->frames, (std::vector<std::uint64_t>{b->first.value}));

  // The default text frame style gives its fill and stroke.
  Document styled = new_document(NewDocumentOptions{});
  // Only the fill of the style is changed. A new frame must pick that up while its stroke still
  // equals default_stroke.
  for (ObjectStyle& style : styled.styles.mut().object)
    if (style.name == "[Basic Text Frame]") style.fill = Fill{.swatch = "[Paper]"};
  auto c = create_text_frame_with_story(styled, SpreadRef::doc(0), {0, 0}, {10, 10}, LayerId{1}, "",
                                        ParaFormat{});
  ASSERT_TRUE(c);
  EXPECT_EQ((*item_by_id(styled, c->first))->fill->swatch, "[Paper]");
  EXPECT_EQ((*item_by_id(styled, c->first))->stroke, default_stroke());
  EXPECT_EQ(add_item_to_spread(styled, SpreadRef::doc(3), rect(1, 0, 0, 1, 1)).error().text(),
            "no spread 3");

  // Removing the only frame of a story deletes the story.
  ASSERT_TRUE(remove_item_by_id(doc, b->first));
  EXPECT_FALSE(story_by_id(doc, b->second));
}

}  // namespace
}  // namespace qw::doc
