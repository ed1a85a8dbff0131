// Flex Rodove containers: the options chosen for new containers, the
// refresh after every edit, the dragged child's new place and the five
// commands.
#include "object_test_support.hpp"
#include "qw/commands/object/flex_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::expect_refused_unchanged;
using testing::Fixture;

// Exercises flex layout from the bottom up: first the pure functions that choose options, measure
// gaps and join bounds, then the refresh over a whole document, then the commands by their JSON
// replies and the document they leave. The context is built once and shared by the tests; it joins
// the object and flex command groups and installs refresh_flex_layouts as a hook, so a command
// that edits also lays containers out. Fixture::edit writes the document directly and bypasses
// that hook, so a test that builds a container by hand sees it laid out only after a later
// command. Each command can put a new document in the slot, so items are looked up again after it.
std::shared_ptr<const engine::EngineContext> flex_context() {
  static const auto context = [] {
    static const engine::GroupBuilder groups[] = {object_commands, flex_commands};
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
    c->hooks.refresh_flex_layouts = refresh_flex_layouts;
    return c;
  }();
  return context;
}

// "flex.add" over the ids; the new container's id.
ItemId add_container(Fixture& f, const std::vector<ItemId>& ids) {
  std::string list;
  for (ItemId id : ids) list += (list.empty() ? "" : ",") + std::to_string(id.value);
  // A refused command comes back as its error text, which isn't JSON, so the parse fails and the
  // result is id 0. Callers can tell a failed setup by that value.
  auto made = json::parse(f.run("flex.add", "{\"ids\":[" + list + "]}"));
  return made ? ItemId((*made)["id"].get_u64().value_or(0)) : ItemId();
}

TEST(FlexInfer, ChoosesRowColumnOrWrappingRow) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    doc::FlexDirection direction;
    bool wrap;
    doc::FlexAlign align;
    double gap_h, gap_v;
  };
  using D = doc::FlexDirection;
  using A = doc::FlexAlign;
  // A row needs neighbours that follow each other in x. Centred means equal mid-heights (0..10 and
  // 2..8 both centre on 5), and by bottoms means equal lower edges (both 10). An overlap of 0.3
  // gives a gap of -0.3, which is still taken as a row with its gap raised to 0, while an overlap
  // of 5 on both axes falls back to the wrapping row. The diagonal pair has a gap of 10 on both
  // axes: the row wins and gap_v stays 0.
  const Case cases[] = {
      {"row with gaps of 10", {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}}, D::kRow, false, A::kStart, 10, 0},
      {"column", {{0, 0, 10, 10}, {0, 20, 10, 30}}, D::kColumn, false, A::kStart, 0, 10},
      {"row centred", {{0, 0, 10, 10}, {20, 2, 30, 8}}, D::kRow, false, A::kCenter, 10, 0},
      {"row by bottoms", {{0, 0, 10, 10}, {20, 6, 30, 10}}, D::kRow, false, A::kEnd, 10, 0},
      {"overlap of 0.3 still a row", {{0, 0, 10, 10}, {9.7, 0, 20, 10}}, D::kRow, false, A::kStart, 0, 0},
      {"one box", {{5, 5, 10, 10}}, D::kRow, true, A::kStart, 0, 0},
      {"diagonal counts as a row", {{0, 0, 10, 10}, {20, 20, 30, 30}}, D::kRow, false, A::kStart, 10, 0},
      {"overlapping both ways", {{0, 0, 10, 10}, {5, 5, 15, 15}}, D::kRow, true, A::kStart, 0, 0},
  };
  for (const Case& c : cases) {
    const doc::FlexLayout f = infer_flex_layout(c.boxes);
    EXPECT_EQ(f.direction, c.direction) << c.name;
    EXPECT_EQ(f.wrap, c.wrap) << c.name;
    EXPECT_EQ(f.align, c.align) << c.name;
    EXPECT_DOUBLE_EQ(f.gap_h, c.gap_h) << c.name;
    EXPECT_DOUBLE_EQ(f.gap_v, c.gap_v) << c.name;
    EXPECT_EQ(f.padding, doc::Insets{}) << c.name;
    // Wrapping goes with a fixed width and packing from the start; a single line goes with an
    // automatic width and space between. Height is automatic either way.
    if (c.wrap) {
      EXPECT_EQ(f.justify, doc::FlexJustify::kFlexStart) << c.name;
      EXPECT_EQ(f.width, doc::FlexSize::kFixed) << c.name;
    } else {
      EXPECT_EQ(f.justify, doc::FlexJustify::kSpaceBetween) << c.name;
      EXPECT_EQ(f.width, doc::FlexSize::kAuto) << c.name;
    }
    EXPECT_EQ(f.height, doc::FlexSize::kAuto) << c.name;
  }
}

// Gaps follow the order given, not the boxes' places: a box listed before
// one to its left gives a negative gap.
TEST(FlexGaps, BetweenNeighboursInTheOrderGiven) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    bool horizontal;
    std::vector<double> gaps;
  };
  // A gap is the next box's near edge less the previous box's far edge: 15 - 10 = 5 and 30 - 20 =
  // 10 in the row, 12 - 10 = 2 in the column, 0 - 30 = -30 for the pair listed right to left.
  // There is one gap fewer than boxes, so none and one both give an empty list.
  const Case cases[] = {
      {"none", {}, true, {}},
      {"one box", {{0, 0, 10, 10}}, true, {}},
      {"row", {{0, 0, 10, 10}, {15, 0, 20, 10}, {30, 5, 40, 6}}, true, {5, 10}},
      {"column by y", {{0, 0, 10, 10}, {0, 12, 10, 20}}, false, {2}},
      {"overlap", {{0, 0, 10, 10}, {8, 0, 20, 10}}, true, {-2}},
      {"listed right to left", {{20, 0, 30, 10}, {0, 0, 10, 10}}, true, {-30}},
  };
  for (const Case& c : cases) EXPECT_EQ(item_gaps(c.boxes, c.horizontal), c.gaps) << c.name;
}

TEST(FlexUnion, StartingBoxAlwaysCounts) {
  doc::Item a = doc::new_item(ItemId(1), LayerId(), doc::Shape::kRectangle, geom::make_rect_path({10, 10}, {20, 20}));
  // The item covers 10..20 on both axes, so the 0 0 corner can only come from the starting box,
  // although that box has no area.
  EXPECT_EQ(box_text(union_item_bounds({doc::ItemRef(a)}, Box{0, 0, 0, 0})), "0 0 20 20");
  EXPECT_EQ(box_text(union_item_bounds({}, Box{1, 2, 3, 4})), "1 2 3 4");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN edge gives way to the item's own, axis by axis: x becomes 10..20, while the starting y
  // of 0 still counts and gives 0..20.
  EXPECT_EQ(box_text(union_item_bounds({doc::ItemRef(a)}, Box{nan, 0, nan, 0})), "10 0 20 20");
}

TEST(FlexRefresh, DocumentWithoutContainersIsNotCopied) {
  Fixture f(flex_context());
  f.rect({0, 0, 10, 10});
  doc::Document d = engine::clone_document_snapshot(f.doc());
  // Holding this pointer keeps the old spread alive, so a copy could not be placed at the same
  // address and pass for the original.
  const auto before = d.spreads.front().ptr();
  refresh_flex_layouts(d);
  EXPECT_EQ(d.spreads.front().ptr().get(), before.get());
}

// A container inside a group holding another container: the inner one is
// laid out first, so the outer one sees its new size.
TEST(FlexRefresh, NestedContainersInAGroup) {
  Fixture f(flex_context());
  auto rect = [](std::uint64_t id, Box b) {
    return doc::ItemRef(doc::new_item(ItemId(id), LayerId(), doc::Shape::kRectangle,
                                      geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1})));
  };
  f.edit([&](doc::Document& d) {
    doc::FlexLayout row;
    // With both axes automatic the sizes come from the children alone. The containers below start
    // with a 1 by 1 path, so any larger box found later must be the refresh's work.
    row.width = row.height = doc::FlexSize::kAuto;
    row.gap_h = 5;
    doc::Item inner = doc::new_item(ItemId(901), LayerId(), doc::Shape::kRectangle,
                                    geom::make_rect_path({0, 0}, {1, 1}));
    inner.extras.mut().flex = row;
    inner.content.value = doc::Content::Group{{rect(902, {0, 0, 10, 10}), rect(903, {0, 0, 10, 10})}};
    doc::Item outer = doc::new_item(ItemId(904), LayerId(), doc::Shape::kRectangle,
                                    geom::make_rect_path({0, 0}, {1, 1}));
    outer.extras.mut().flex = row;
    outer.content.value = doc::Content::Group{{doc::ItemRef(std::move(inner)), rect(905, {0, 0, 7, 7})}};
    doc::Item group = doc::new_item(ItemId(906), LayerId(), doc::Shape::kGroup, {});
    group.content.value = doc::Content::Group{{doc::ItemRef(std::move(outer))}};
    doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(doc::ItemRef(std::move(group)));
    // The items above carry hand-picked ids up to 906. Moving the counter past them keeps the next
    // command from giving out an id already in use.
    d.next_id = 1000;
  });
  f.rect({500, 500, 510, 510});  // any edit runs the refresh
  // Inner row: 10 wide, gap 5, 10 wide, so 903 starts at 15 and the inner path ends at 25. Outer
  // row: 25 + 5 puts 905 at 30..37, and the height is the larger of 10 and 7. Had the outer row
  // been laid out first, it would have measured the inner one at its old width of 1.
  EXPECT_EQ(box_text(f.bounds(ItemId(903))), "15 0 25 10");
  EXPECT_EQ(box_text(doc::path_box(f.item(ItemId(901)).path)), "0 0 25 10");
  EXPECT_EQ(box_text(f.bounds(ItemId(905))), "30 0 37 7");
  EXPECT_EQ(box_text(doc::path_box(f.item(ItemId(904)).path)), "0 0 37 10");
}

TEST(FlexCommands, AddLaysOutThreeFramesInTheirStackingPlace) {
  Fixture f(flex_context());
  const ItemId below = f.rect({0, 200, 10, 210});
  // The three are made in the order c, a, b, so c lies lowest of them in the stack, yet it must
  // end up last among the children. The frames made before and after them show where the container
  // is put.
  const ItemId c = f.rect({100, 0, 120, 20});
  const ItemId a = f.rect({0, 0, 20, 20});
  const ItemId b = f.rect({40, 0, 60, 20});
  const ItemId above = f.rect({0, 300, 10, 310});
  const std::string out = f.run("flex.add", fmt::format(R"({{"ids":[{},{},{}]}})", a.value, b.value, c.value));
  // The counter holds the last id given out, so straight after the command it is the container's
  // own.
  const ItemId container(f.doc().next_id);
  EXPECT_EQ(out, fmt::format(R"({{"id":{}}})", container.value));
  // This reference points into the current document and stays good only while no further command
  // replaces it; the rest of the test only reads.
  const auto& items = f.doc().spreads.front()->items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->id, below);
  EXPECT_EQ(items[1]->id, container);
  EXPECT_EQ(items[2]->id, above);
  const doc::Item& box = f.item(container);
  ASSERT_TRUE(box.extras->flex);
  EXPECT_EQ(box.extras->flex->direction, doc::FlexDirection::kRow);
  // Left to right, spaced by the mean gap of 30 between the three.
  const auto& kids = box.content.group()->items;
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0]->id, a);
  EXPECT_EQ(kids[1]->id, b);
  EXPECT_EQ(kids[2]->id, c);
  // The gaps were 40 - 20 = 20 and 100 - 60 = 40, mean 30. So b moves to 20 + 30 = 50, and c lands
  // at 70 + 30 = 100, where it already was.
  EXPECT_EQ(box_text(f.bounds(a)), "0 0 20 20");
  EXPECT_EQ(box_text(f.bounds(b)), "50 0 70 20");
  EXPECT_EQ(box_text(f.bounds(c)), "100 0 120 20");
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{container.value});
}

TEST(FlexCommands, AddConvertsOneEmptyFrameAndWrapsATextFrame) {
  Fixture f(flex_context());
  const ItemId empty = f.rect({0, 0, 50, 50});
  // A lone empty frame becomes the container itself, so the reply names the id that was passed in,
  // and the frame now holds a group of no items.
  EXPECT_EQ(f.run("flex.add", fmt::format(R"({{"ids":[{}]}})", empty.value)), fmt::format(R"({{"id":{}}})", empty.value));
  EXPECT_TRUE(f.item(empty).extras->flex);
  EXPECT_TRUE(f.item(empty).content.group()->items.empty());

  const ItemId text = f.rect({100, 0, 150, 50}, "text");
  const std::string out = f.run("flex.add", fmt::format(R"({{"ids":[{}]}})", text.value));
  // A frame with text can't hold children as well, so a new container is made around it: the reply
  // differs from the frame's own id and the frame itself carries no flex options.
  EXPECT_NE(out, fmt::format(R"({{"id":{}}})", text.value)) << out;
  EXPECT_FALSE(f.item(text).extras->flex);
}

TEST(FlexCommands, AddRefusesGroupMembersAndNothing) {
  Fixture f(flex_context());
  const ItemId a = f.rect({0, 0, 10, 10});
  const ItemId b = f.rect({20, 0, 30, 10});
  const ItemId c = f.rect({40, 0, 50, 10});
  f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value));
  const std::string p = "invalid parameters for `flex.add`: ";
  // By now a is a member of a group while c still lies on the spread. One unsuitable object
  // refuses the whole call, though c by itself is accepted further down.
  expect_refused_unchanged(f, "flex.add", fmt::format(R"({{"ids":[{},{}]}})", a.value, c.value),
                           p + "select objects on one spread, not inside a group or frame");
  expect_refused_unchanged(f, "flex.add", R"({"ids":[]})", p + "select the objects to put in a Flex Rodove");
  // An id list is a set: one object named twice is put in once.
  EXPECT_TRUE(f.run("flex.add", fmt::format(R"({{"ids":[{},{}]}})", c.value, c.value)).starts_with(R"({"id":)"));
}

TEST(FlexCommands, ConvertKeepsGroupIdAndMemberOrder) {
  Fixture f(flex_context());
  // The right-hand frame is made first, so it comes first in the group. Converting keeps that
  // order, where "flex.add" would go by position.
  const ItemId right = f.rect({50, 0, 60, 10});
  const ItemId left = f.rect({0, 0, 10, 10});
  const std::string grouped = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", right.value, left.value));
  const ItemId group(json::parse(grouped).value()["id"].get_u64().value());
  EXPECT_EQ(f.run("flex.convert", fmt::format(R"({{"ids":[{}]}})", group.value)),
            fmt::format(R"({{"id":{}}})", group.value));
  const doc::Item& item = f.item(group);
  // The item stays the same by id but stops being a group: its shape turns into a rectangle that
  // carries the flex options.
  EXPECT_EQ(item.shape, doc::Shape::kRectangle);
  ASSERT_TRUE(item.extras->flex);
  EXPECT_EQ(item.content.group()->items[0]->id, right);
  EXPECT_EQ(item.content.group()->items[1]->id, left);
  // The item is a container now, so a second conversion is refused; it no longer counts as a plain
  // group or rectangle frame.
  expect_refused_unchanged(f, "flex.convert", fmt::format(R"({{"ids":[{}]}})", group.value),
                           "invalid parameters for `flex.convert`: select one group or rectangle frame");
}

TEST(FlexCommands, RemoveGroupsSeveralChildrenOrKeepsAFilledFrame) {
  Fixture f(flex_context());
  const ItemId child = f.rect({10, 10, 30, 30});
  const ItemId lone = f.rect({300, 300, 320, 320});
  const std::string made = f.run("flex.add", fmt::format(R"({{"ids":[{},{}]}})", child.value, lone.value));
  const ItemId container(json::parse(made).value()["id"].get_u64().value());
  // Taken after the layout and before the removal: the child must stay where the container showed
  // it, not go back to where it was drawn.
  const Box shown = f.bounds(child);
  EXPECT_EQ(f.run("flex.remove", fmt::format(R"({{"ids":[{}]}})", container.value)),
            fmt::format(R"({{"ids":[{}]}})", container.value));
  EXPECT_EQ(f.item(container).shape, doc::Shape::kGroup);
  EXPECT_EQ(box_text(f.bounds(child)), box_text(shown));

  const ItemId filled = f.rect({0, 400, 100, 500});
  // The fill gives the frame something to show by itself. Removing flex from it then only clears
  // the options and returns the same id, even though it has no children.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, filled)->fill->swatch = "[Black]"; });
  f.run("flex.convert", fmt::format(R"({{"ids":[{}]}})", filled.value));
  EXPECT_EQ(f.run("flex.remove", fmt::format(R"({{"ids":[{}]}})", filled.value)),
            fmt::format(R"({{"ids":[{}]}})", filled.value));
  EXPECT_FALSE(f.item(filled).extras->flex);
}

TEST(FlexCommands, RemoveOfASingleChildPutsItWhereItShowed) {
  Fixture f(flex_context());
  const ItemId child = f.rect({10, 10, 30, 30});
  const ItemId frame = f.rect({0, 0, 100, 100});
  f.edit([&](doc::Document& d) {
    doc::Item* container = doc::item_by_id_mut(d, frame);
    // A shift of 50, 60 on the container makes its children's coordinates differ from the
    // spread's, so the removal has to carry the shift over to the child.
    container->xf = Transform{1, 0, 0, 1, 50, 60};
    container->extras.mut().flex = doc::FlexLayout{};
    container->stroke->swatch = "[None]";
    container->content.value = doc::Content::Group{{*doc::item_by_id(d, child)}};
    auto& items = doc::spread_mut(d, doc::SpreadRef::doc(0))->items;
    // The child was made first, so it is the spread's first item. It now sits inside the container
    // as well, and leaving this entry would put the same id in the document twice.
    items.erase(items.begin());
  });
  f.run("flex.set", fmt::format(R"({{"ids":[{}],"padding":5}})", frame.value));
  // This box is in the container's own coordinates: padding 5 places the 20 by 20 child at 5..25
  // on both axes.
  EXPECT_EQ(box_text(doc::item_bounds(*f.item(frame).content.group()->items[0])), "5 5 25 25");
  EXPECT_EQ(f.run("flex.remove", fmt::format(R"({{"ids":[{}]}})", frame.value)),
            fmt::format(R"({{"ids":[{}]}})", child.value));
  // The container's shift is added to the laid-out place: 5 + 50 = 55 and 5 + 60 = 65. The reply
  // names the child, and the frame, having no stroke to show, is gone from the spread.
  EXPECT_EQ(box_text(f.bounds(child)), "55 65 75 85");
  EXPECT_EQ(f.doc().spreads.front()->items.size(), 1u);
}

TEST(FlexCommands, RemoveFailsAsAWholeOnANestedContainer) {
  Fixture f(flex_context());
  const ItemId a = f.rect({0, 0, 10, 10});
  const ItemId b = f.rect({20, 0, 30, 10});
  const ItemId inner = add_container(f, {a, b});
  const ItemId c = f.rect({100, 0, 110, 10});
  const ItemId outer = add_container(f, {inner, c});
  const ItemId d1 = f.rect({0, 300, 10, 310});
  const ItemId d2 = f.rect({20, 300, 30, 310});
  const ItemId plain = add_container(f, {d1, d2});
  // Confirms the setup: inner must really sit inside a container for the refusal below to mean
  // anything.
  EXPECT_TRUE(f.item(outer).extras->flex);
  // The plain container comes first in the list and could be removed by itself. The nested one
  // after it must stop the call before anything is changed.
  expect_refused_unchanged(f, "flex.remove", fmt::format(R"({{"ids":[{},{}]}})", plain.value, inner.value),
                           "invalid parameters for `flex.remove`: a Flex Rodove inside a group or another container "
                           "keeps its objects; remove the outer one first");
}

TEST(FlexCommands, SetReadsCellSizesAndPadding) {
  Fixture f(flex_context());
  const ItemId frame = f.rect({10, 20, 110, 120});
  f.run("flex.convert", fmt::format(R"({{"ids":[{}]}})", frame.value));
  const std::string ids = fmt::format(R"("ids":[{}])", frame.value);
  // Looks the item up anew and returns its options by value, since each command can replace the
  // document and leave an older reference behind.
  auto flex = [&] { return *f.item(frame).extras->flex; };

  // Cells count row by row over a 3 by 3 grid. Cell 4 is the middle, so the alignment is centred,
  // but space between stays because no cell stands for it. Cell 2 is the top right: the top gives
  // start, and in a reversed row the right end is the start as well.
  f.run("flex.set", "{" + ids + R"(,"justify":"spaceBetween","cell":4})");
  EXPECT_EQ(flex().justify, doc::FlexJustify::kSpaceBetween);
  EXPECT_EQ(flex().align, doc::FlexAlign::kCenter);
  f.run("flex.set", "{" + ids + R"(,"direction":"rowReverse","justify":"flexStart","cell":2})");
  EXPECT_EQ(flex().justify, doc::FlexJustify::kFlexStart);
  EXPECT_EQ(flex().align, doc::FlexAlign::kStart);

  // A number sets the size and makes that axis fixed: 10 + 250 = 260. The left edge stays where it
  // is.
  EXPECT_EQ(f.run("flex.set", "{" + ids + R"(,"width":250})"), R"({"changed":1})");
  EXPECT_EQ(flex().width, doc::FlexSize::kFixed);
  EXPECT_EQ(box_text(doc::path_box(f.item(frame).path)), "10 20 260 120");
  f.run("flex.set", "{" + ids + R"(,"width":0})");
  EXPECT_EQ(box_text(doc::path_box(f.item(frame).path)), "10 20 260 120");
  // The array runs top, left, bottom, right, matching the order of the Insets fields.
  f.run("flex.set", "{" + ids + R"(,"padding":[1,2,3,4]})");
  EXPECT_EQ(flex().padding, (doc::Insets{1, 2, 3, 4}));

  // Padding, gaps and sizes past 0..100000 pt are brought into it; a size
  // brought to 0 is left as it was.
  EXPECT_EQ(f.run("flex.set", "{" + ids + R"(,"padding":-4,"gapH":-1,"gapV":-2})"), R"({"changed":1})");
  EXPECT_EQ(flex().padding, doc::Insets{});
  EXPECT_EQ(flex().gap_h, 0);
  EXPECT_EQ(flex().gap_v, 0);
  EXPECT_EQ(f.run("flex.set", "{" + ids + R"(,"padding":[-1,2,-3,4],"width":-5,"height":-5})"), R"({"changed":1})");
  EXPECT_EQ(flex().padding, (doc::Insets{0, 2, 0, 4}));
  EXPECT_EQ(box_text(doc::path_box(f.item(frame).path)), "10 20 260 120");
  // 200000 is cut to 100000, so the lower edge is 20 + 100000 = 100020.
  EXPECT_EQ(f.run("flex.set", "{" + ids + R"(,"height":200000})"), R"({"changed":1})");
  EXPECT_EQ(box_text(doc::path_box(f.item(frame).path)), "10 20 260 100020");
  // Brings the frame back to 100 high without padding, so the calls below don't start from the
  // extreme size.
  f.run("flex.set", "{" + ids + R"(,"height":100,"padding":0})");

  const std::string p = "invalid parameters for `flex.set`: ";
  const std::pair<const char*, std::string> refused[] = {
      {R"("width":"wide")", p + "`width`: auto, fixed or a size, not \"wide\""},
      {R"("padding":[1,2,3])", p + "`padding`: a number or [top, left, bottom, right]"},
      {R"("padding":[1,2,"3",4])", p + "`padding`: a number or [top, left, bottom, right]"},
      {R"("cell":9)", p + "`cell` is 0..8"},
      {R"("direction":"diagonal")", p + "`direction`: unknown value \"diagonal\""},
      {R"("align":7)", p + "`align`: unknown value 7"},
  };
  // Each entry is added to otherwise good parameters, so only the entry itself can cause the
  // refusal, and the error text must match to the letter.
  for (const auto& [extra, error] : refused)
    expect_refused_unchanged(f, "flex.set", "{" + ids + "," + extra + "}", error);

  const ItemId plain = f.rect({300, 300, 310, 310});
  // The container is selected while `ids` names a plain frame. The ids decide: the selection isn't
  // used in their place, and the reply counts 0 changes instead of giving an error.
  f.slot().selection.items = {frame.value};
  EXPECT_EQ(f.run("flex.set", fmt::format(R"({{"ids":[{}],"gapH":5}})", plain.value)), R"({"changed":0})");
}

// Padding and gaps that would grow a container past the reach of any
// position are refused with the container as it was (it was stored 300,090
// pt wide); within it they are taken.
TEST(FlexCommands, SetRefusesAContainerGrownPastTheReach) {
  Fixture f(flex_context());
  const ItemId container = add_container(f, {f.rect({10, 10, 50, 50}), f.rect({50, 10, 90, 50})});
  // add_container gives id 0 when the command is refused, so stop here rather than test an object
  // that doesn't exist.
  ASSERT_NE(container.value, 0u);
  const std::string ids = fmt::format(R"({{"ids":[{}])", container.value);
  // Each value is within its own limit, but they add up: the width is 3 * 100000 + 2 * 40 = 300080
  // and the height 2 * 100000 + 40 = 200040, both measured from the corner at 10, 10.
  expect_refused_unchanged(f, "flex.set", ids + R"(,"padding":100000,"gapH":100000})",
                          fmt::format("invalid parameters for `flex.set`: the container {} would reach from (10, "
                                      "10) to (300090, 200050) with its padding and gaps, past the 155520 pt from the "
                                      "spread's origin an object may lie",
                                      container.value));
  EXPECT_EQ(f.run("flex.set", ids + R"(,"padding":1000,"gapH":1000})"), R"({"changed":1})");
  // With 1000 the same sums give 3080 by 2040, so the far corner is at 3090, 2050.
  EXPECT_EQ(box_text(doc::path_box(f.item(container).path)), "10 10 3090 2050");
}

// Resizing a container by its bounds reshapes its path; only an axis whose
// size changed stops sizing itself. A move alone keeps both modes.
TEST(FlexCommands, ResizeAndSetFixOnlyTheAxisThatChanged) {
  using S = doc::FlexSize;
  struct Case {
    const char* command;
    const char* params;
    S width, height;
  };
  // The modes follow the change in size, not in position: 10..210 doubles the width, 20..170 makes
  // the height 150, and 60,70,160,170 is still 100 by 100, so that one counts as a move.
  const Case cases[] = {
      {"transform.resize", R"("from":[10,20,110,120],"to":[10,20,210,120])", S::kFixed, S::kAuto},
      {"transform.resize", R"("from":[10,20,110,120],"to":[10,20,110,170])", S::kAuto, S::kFixed},
      {"transform.resize", R"("from":[10,20,110,120],"to":[60,70,160,170])", S::kAuto, S::kAuto},
      {"transform.set", R"("height":50)", S::kAuto, S::kFixed},
      {"transform.set", R"("x":40,"y":40)", S::kAuto, S::kAuto},
  };
  for (const Case& c : cases) {
    Fixture f(flex_context());
    const ItemId frame = f.rect({10, 20, 110, 120});
    f.run("flex.convert", fmt::format(R"({{"ids":[{}]}})", frame.value));
    // Sets both axes to automatic directly, without a refresh, so the path still matches the
    // `from` box that the resize cases give.
    f.edit([&](doc::Document& d) {
      doc::Item& item = *doc::item_by_id_mut(d, frame);
      item.extras.mut().flex->width = S::kAuto;
      item.extras.mut().flex->height = S::kAuto;
    });
    const Box before = doc::path_box(f.item(frame).path);
    // Fixture::run returns a refusal as text, so look for its wording before reading results that
    // would otherwise be those of an untouched frame.
    ASSERT_EQ(f.run(c.command, fmt::format(R"({{"ids":[{}],{}}})", frame.value, c.params)).find("invalid"),
              std::string::npos)
        << c.command << " " << c.params;
    const doc::Item& item = f.item(frame);
    EXPECT_EQ(item.extras->flex->width, c.width) << c.params;
    EXPECT_EQ(item.extras->flex->height, c.height) << c.params;
    // The map went into the path: the transform is as it was.
    EXPECT_EQ(item.xf, Transform{}) << c.params;
    if (c.width == S::kFixed || c.height == S::kFixed) {
      EXPECT_NE(box_text(doc::path_box(item.path)), box_text(before)) << c.params;
    }
  }
}

TEST(FlexCommands, ReorderClampsAndRefusesOutsiders) {
  Fixture f(flex_context());
  const ItemId a = f.rect({0, 0, 10, 10});
  const ItemId b = f.rect({20, 0, 30, 10});
  const ItemId c = f.rect({40, 0, 50, 10});
  const ItemId container = add_container(f, {a, b, c});
  // From index 2 a step of -10 would reach -8; it is clamped to the first place instead of
  // refused.
  EXPECT_EQ(f.run("flex.reorder", fmt::format(R"({{"id":{},"by":-10}})", c.value)), R"({"index":0})");
  EXPECT_EQ(f.item(container).content.group()->items[0]->id, c);
  EXPECT_EQ(box_text(f.bounds(c)), "0 0 10 10");  // laid out again at once
  // Taken by itself, `by` would keep c at 0. The answer 2, the last of three places, shows that
  // `to` is what counts and is clamped too.
  EXPECT_EQ(f.run("flex.reorder", fmt::format(R"({{"id":{},"to":99,"by":-1}})", c.value)), R"({"index":2})");
  // A step next to the lowest 64-bit integer must clamp like any other, without the sum wrapping
  // round.
  EXPECT_EQ(f.run("flex.reorder", fmt::format(R"({{"id":{},"by":-9223372036854775807}})", c.value)),
            R"({"index":0})");

  const std::string p = "invalid parameters for `flex.reorder`: ";
  expect_refused_unchanged(f, "flex.reorder", R"({"id":"1","by":1})", p + "`id` must be a non-negative integer");
  expect_refused_unchanged(f, "flex.reorder", fmt::format(R"({{"id":{},"by":1.5}})", a.value), p + "`by` must be an integer");
  expect_refused_unchanged(f, "flex.reorder", fmt::format(R"({{"id":{},"to":0}})", container.value),
                           p + "the object isn't in a Flex Rodove");
}

TEST(FlexCommands, DraggedChildTakesTheNearestPlace) {
  Fixture f(flex_context());
  const ItemId a = f.rect({0, 0, 10, 10});
  const ItemId b = f.rect({20, 0, 30, 10});
  const ItemId c = f.rect({40, 0, 50, 10});
  const ItemId container = add_container(f, {a, b, c});
  auto order = [&] {
    std::vector<std::uint64_t> ids;
    for (const auto& k : f.item(container).content.group()->items) ids.push_back(k->id.value);
    return ids;
  };
  // The three stand at 0, 20 and 40, so c lands at -4..6. Its centre of 1 is left of a's centre of
  // 5, which makes it the first child, and the refresh then snaps it to 0..10.
  f.run("transform.move", fmt::format(R"({{"ids":[{}],"dx":-44,"dy":0}})", c.value));
  EXPECT_EQ(order(), (std::vector<std::uint64_t>{c.value, a.value, b.value}));
  EXPECT_EQ(box_text(f.bounds(c)), "0 0 10 10");

  // In a reversed row the first child stands at the right end; a drop
  // just left of its centre makes the dropped child the second.
  f.run("flex.set", fmt::format(R"({{"ids":[{}],"direction":"rowReverse"}})", container.value));
  const std::vector<std::uint64_t> before = order();
  const Box first = f.bounds(ItemId(before.front()));
  const Box moved = f.bounds(ItemId(before.back()));
  // The last child stands at the left end. The step puts its centre 1 pt left of the first
  // child's: from 5 to 44 against 45. It therefore passes the middle child but not the first.
  f.run("transform.move", fmt::format(R"({{"ids":[{}],"dx":{},"dy":0}})", before.back(),
                                      first.center().x - 1 - moved.center().x));
  const std::vector<std::uint64_t> after = order();
  EXPECT_EQ(after, (std::vector<std::uint64_t>{before[0], before[2], before[1]}));
}

TEST(FlexCommands, AvailabilityNeedsAContainer) {
  Fixture f(flex_context());
  const ItemId plain = f.rect({0, 0, 10, 10});
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", plain.value));
  f.slot().selection.items = {plain.value};
  // Without `ids` the command looks to the selection, which holds only a plain frame. It is called
  // directly, not through Fixture::run, to compare the bare error text.
  auto r = engine::execute_command(f.engine, "flex.set", json::parse(R"({"gapH":1})").value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "select a Flex Rodove container");
}

}  // namespace
}  // namespace qw::commands
