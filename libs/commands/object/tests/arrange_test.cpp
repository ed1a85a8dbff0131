// Stacking, grouping, alignment, the Gap tool, flags and layers.
#include "object_test_support.hpp"
#include "qw/doc/document_json.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::Fixture;

// Returns the ids in the first spread's item list in list order, which is back to front: index 0
// is the rearmost object. Just the top level is read, so a group shows up as one id and its
// members do not appear.
std::vector<std::uint64_t> stack(Fixture& f) {
  std::vector<std::uint64_t> ids;
  for (const doc::ItemRef& item : f.doc().spreads.front()->items) ids.push_back(item->id.value);
  return ids;
}

// Puts a new layer at the head of the layer list and returns its id. The id comes from raising
// `next_id` first, so it can't collide with an object made later. Adding the layer does not make
// it the target of new frames: a test that wants an object on it has to move the object there
// itself.
LayerId add_layer(Fixture& f, bool locked = false) {
  LayerId id;
  f.edit([&](doc::Document& d) {
    doc::Layer layer;
    layer.id = LayerId(++d.next_id);
    layer.name = "Second";
    layer.locked = locked;
    d.layers.insert(d.layers.begin(), layer);
    id = layer.id;
  });
  return id;
}

// With several ids the result is as if they were moved one after another. Sending b and then c to
// the back of a, b, c gives b, a, c and then c, b, a, so the last id listed ends up rearmost. To
// the front the last id listed ends up on top.
TEST(Arrange, FrontAndBackFollowTheGivenOrder) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1}), c = f.rect({0, 0, 1, 1});
  ASSERT_EQ(f.run("object.arrange", fmt::format(R"({{"to":"back","ids":[{},{}]}})", b.value, c.value)), "null");
  EXPECT_EQ(stack(f), (std::vector<std::uint64_t>{c.value, b.value, a.value}));
  ASSERT_EQ(f.run("object.arrange", fmt::format(R"({{"to":"front","ids":[{},{}]}})", c.value, b.value)), "null");
  EXPECT_EQ(stack(f), (std::vector<std::uint64_t>{a.value, c.value, b.value}));
  // An unknown `to` is refused with the accepted words in the message, and the document must be
  // the same afterwards.
  testing::expect_refused_unchanged(f, "object.arrange", R"({"to":"top"})",
                                    "invalid parameters for `object.arrange`: unknown `to` `top`: use front, forward, "
                                    "backward or back");
}

TEST(Arrange, ForwardStepsPastTheNextItemOfTheSameLayerAndMovesBlocks) {
  Fixture f;
  const LayerId other = add_layer(f);
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1}), x = f.rect({0, 0, 1, 1}), c = f.rect({0, 0, 1, 1});
  // All four frames are made on the same layer. x is moved by hand so that a foreign item stands
  // between b and c in the one shared item list.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, x)->layer = other; });
  // a and b move forward as a block past c, the next item of their layer;
  // x on another layer keeps its place.
  ASSERT_EQ(f.run("object.arrange", fmt::format(R"({{"to":"forward","ids":[{},{}]}})", a.value, b.value)), "null");
  // The items of the layer hold list places 0, 1 and 3. Their order a, b, c becomes c, a, b within
  // those places, while x stays at place 2, which gives c, a, x, b.
  EXPECT_EQ(stack(f), (std::vector<std::uint64_t>{c.value, a.value, x.value, b.value}));
  // The shortcut arranges the selection (c, the last frame made), not the ids given.
  ASSERT_EQ(f.run("object.bringForward", fmt::format(R"({{"ids":[{}]}})", b.value)), "null");
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{c.value});
  // The same rule for one item: c, a, b in places 0, 1 and 3 becomes a, c, b. Had the id given
  // been used instead, b is already the topmost of its layer and nothing would have moved.
  EXPECT_EQ(stack(f), (std::vector<std::uint64_t>{a.value, c.value, x.value, b.value}));
  // Holding the document pointer from before the command lets the undo check below compare
  // identity: the undo entry must keep this very snapshot, not just an equal one.
  const auto before_back = f.slot().document;
  const std::size_t undo = f.slot().undo_list.size();
  ASSERT_EQ(f.run("object.sendToBack", "{}"), "null");
  EXPECT_EQ(stack(f).front(), c.value);
  // One undo step, under the shortcut's own label, takes the order back.
  ASSERT_EQ(f.slot().undo_list.size(), undo + 1);
  EXPECT_EQ(f.slot().undo_list.back().document.get(), before_back.get());
  EXPECT_EQ(f.slot().undo_list.back().label, "Send to Back");
}

TEST(Group, BuildsWhereTheTopMemberStoodAndUngroupRestoresThePlaces) {
  Fixture f;
  std::vector<ItemId> ids;
  // Frames 5 pt wide at 10 pt steps never overlap, so each has its own left edge and the bounds
  // check after ungrouping can tell a misplaced member.
  for (int i = 0; i < 7; ++i) ids.push_back(f.rect({double(i) * 10, 0, double(i) * 10 + 5, 5}));
  // Members at indices 1, 3 and 5: the group goes to 5 + 1 − 3 = 3.
  const std::string made =
      f.run("object.group", fmt::format(R"({{"ids":[{},{},{}]}})", ids[5].value, ids[1].value, ids[3].value));
  // The answer carries the new group's id. The ids went in as 5, 1, 3, but the members below start
  // with frame 1: inside the group they keep their stacking order, not the order of the call.
  const ItemId group(testing::parse(made)["id"].get_u64().value());
  EXPECT_EQ(stack(f), (std::vector<std::uint64_t>{ids[0].value, ids[2].value, ids[4].value, group.value,
                                                  ids[6].value}));
  const auto& members = f.item(group).content.group()->items;
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0]->id, ids[1]);
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{group.value});

  // No ids are given, so the rotation acts on the selection, which is the new group. The group
  // then has a transform of its own that ungrouping has to hand down to the members.
  ASSERT_EQ(f.run("transform.rotate", R"({"angle":45})"), "null");
  // The bounds must be read before ungrouping, because the group's id no longer names an item
  // afterwards.
  const Box shown = f.bounds(group);
  ASSERT_EQ(f.run("object.ungroup", "{}"), "null");
  EXPECT_EQ(f.selection(), (std::vector<std::uint64_t>{ids[1].value, ids[3].value, ids[5].value}));
  // If the group's 45 degree turn were lost on the way out, the members would jump back and their
  // common left edge would differ from the group's.
  EXPECT_NEAR(union_bounds_of_ids(f.doc(), {ids[1], ids[3], ids[5]}).x0, shown.x0, 1e-9);
  // The members come out where the group stood, at index 3, and do not go back to their old
  // indices 1, 3 and 5. What is kept is their place on the page.
  EXPECT_EQ(stack(f)[3], ids[1].value);

  testing::expect_refused_unchanged(f, "object.group", fmt::format(R"({{"ids":[{}]}})", ids[0].value),
                                    "invalid parameters for `object.group`: select at least two objects");
  // Ungrouping a plain frame is not an error. It answers null like a real ungroup, and the frame
  // that was named does not become the selection.
  ASSERT_EQ(f.run("object.ungroup", fmt::format(R"({{"ids":[{}]}})", ids[0].value)), "null");
  EXPECT_TRUE(f.selection().empty());
}

// The targets a group leaves out are named in its answer: one inside a
// group, one on another spread.
TEST(Group, SaysWhichTargetsItLeftOut) {
  Fixture f(2);
  const ItemId a = f.rect({0, 0, 5, 5}), b = f.rect({10, 0, 15, 5}), c = f.rect({20, 0, 25, 5});
  // Grouping a and b first turns a into a nested item, one of the two kinds of target that the
  // later call has to leave out.
  const ItemId first(testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value)))["id"]
                         .get_u64()
                         .value());
  // A zero offset with `toSpread` changes nothing but the spread, so c lands on the second spread
  // with its coordinates as they were.
  ASSERT_EQ(f.run("transform.move", fmt::format(R"({{"dx":0,"dy":0,"toSpread":{{"kind":"doc","index":1}},"ids":[{}]}})",
                                                c.value)),
            fmt::format(R"({{"ids":[{}],"moved":1}})", c.value));
  const ItemId d = f.rect({40, 0, 45, 5});
  // Of the four targets, the first group and d are still usable, which meets the minimum of two,
  // so the command succeeds and reports the rest. The warnings follow the order of the ids in the
  // call: a before c.
  const json::Value made =
      testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{},{},{}]}})", first.value, d.value, a.value, c.value)));
  ASSERT_TRUE(made["id"].get_u64());
  EXPECT_EQ(made["warnings"], testing::parse(fmt::format(R"(["item {} is inside a group and was not grouped",)"
                                                         R"( "item {} is on another spread and was not grouped"])",
                                                         a.value, c.value)));
  // A group of top-level items alone has nothing to say.
  const ItemId e = f.rect({50, 0, 55, 5}), g = f.rect({60, 0, 65, 5});
  // With nothing left out, the `warnings` key is absent, not present with an empty list.
  EXPECT_FALSE(testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", e.value, g.value)))
                   .find("warnings"));
}

// Groups one inside another as deep as a document file holds them, and
// no deeper: the 33rd level is refused with the document as it was, where
// 40 levels were made and the document then never saved.
TEST(Group, NestsNoDeeperThanADocumentFileHolds) {
  Fixture f;
  ItemId outer = f.rect({0, 0, 5, 5});
  // Each round wraps the previous group and a fresh frame in a new group, adding exactly one
  // level. After the loop `outer` is nested as deep as the limit allows.
  for (int level = 1; level <= doc::kMaxSavedGroupDepth; ++level) {
    const ItemId next = f.rect({10, 0, 15, 5});
    const json::Value made =
        testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", outer.value, next.value)));
    ASSERT_TRUE(made["id"].get_u64()) << level;
    outer = ItemId(*made["id"].get_u64());
  }
  // The deepest nesting the command accepts must also be one the writer accepts. If the two limits
  // drifted apart, this line would fail.
  ASSERT_TRUE(doc::document_to_json_pretty(f.doc()));
  // Made ahead of the refused call, since the document has to be identical before and after that
  // call.
  const ItemId last = f.rect({20, 0, 25, 5});
  testing::expect_refused_unchanged(
      f, "object.group", fmt::format(R"({{"ids":[{},{}]}})", outer.value, last.value),
      fmt::format("groups would be nested deeper than {} levels, more than a document file holds",
                  doc::kMaxSavedGroupDepth));
  EXPECT_TRUE(doc::document_to_json_pretty(f.doc()));
  // Beside the deep group, a group of two frames is made as before.
  const ItemId g = f.rect({30, 0, 35, 5});
  // The limit concerns the depth of one nest, not the number of groups in the document, so a
  // shallow group beside the full nest still succeeds.
  EXPECT_TRUE(testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", last.value, g.value)))["id"]
                  .get_u64());
}

TEST(Align, ToPageSelectionAndKeyObject) {
  Fixture f;
  const ItemId a = f.rect({100, 100, 150, 150}), b = f.rect({200, 300, 220, 310});
  // A single target has no other object to line up with, so without `to` it is aligned to the
  // page: the 50 pt wide frame goes to x 0 to 50.
  ASSERT_EQ(f.run("object.align", fmt::format(R"({{"edge":"left","ids":[{}]}})", a.value)), "null");
  EXPECT_EQ(box_text(f.bounds(a)), "0 100 50 150");
  // Two targets align to their common bounds. The rightmost edge is b's 220, so a becomes 170 to
  // 220 and b does not need to move.
  ASSERT_EQ(f.run("object.align", fmt::format(R"({{"edge":"right","ids":[{},{}]}})", a.value, b.value)), "null");
  EXPECT_EQ(box_text(f.bounds(a)), "170 100 220 150");
  // The key object is part of the selection state, not a parameter, and has to be set before
  // `keyObject` is used. Its vertical centre is (300 + 310) / 2 = 305, so a, 50 pt high, goes to
  // 280 to 330 while b stays put.
  f.slot().selection.key = b.value;
  ASSERT_EQ(f.run("object.align", fmt::format(R"({{"edge":"vcenter","to":"keyObject","ids":[{},{}]}})", a.value, b.value)),
            "null");
  EXPECT_EQ(box_text(f.bounds(a)), "170 280 220 330");
  EXPECT_EQ(box_text(f.bounds(b)), "200 300 220 310");
  testing::expect_refused_unchanged(f, "object.align", fmt::format(R"({{"edge":"middle","ids":[{}]}})", a.value),
                                    "invalid parameters for `object.align`: unknown edge `middle`");
  // Only locked targets: the misspelt edge is refused all the same, where
  // it was taken as done.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, a)->locked = true; });
  EXPECT_EQ(f.run("object.align", fmt::format(R"({{"edge":"middle","ids":[{}]}})", a.value)),
            "invalid parameters for `object.align`: unknown edge `middle`");
}

TEST(GapMove, ResizesBothSidesOfTheGutter) {
  Fixture f;
  const ItemId left = f.rect({100, 100, 200, 300}), right = f.rect({212, 100, 312, 300});
  // The point lies in the 12 pt gutter between x 200 and 212. Moving it by 6 takes the left
  // frame's right edge to 206 and the right frame's left edge to 218: the gutter keeps its width
  // and the outer edges 100 and 312 stay.
  EXPECT_EQ(f.run("gap.move", R"({"at":[206,150],"dx":6})"), R"({"axis":"x","changed":2})");
  EXPECT_EQ(box_text(f.bounds(left)), "100 100 206 300");
  EXPECT_EQ(box_text(f.bounds(right)), "218 100 312 300");
  // Against the page edge only the object side moves; a big step leaves 1 pt.
  const ItemId lone = f.rect({400, 400, 420, 500});
  // `delta` is accepted here where the call above used `dx`. The right edge would go from 420 to
  // 370, past the frame's left edge at 400, so it stops at 401.
  EXPECT_EQ(f.run("gap.move", R"({"at":[500,450],"delta":-50})"), R"({"axis":"x","changed":1})");
  EXPECT_EQ(box_text(f.bounds(lone)), "400 400 401 500");
  // The point is inside the left frame, which now spans 100 to 206, so there is no gutter to move.
  testing::expect_refused_unchanged(f, "gap.move", R"({"at":[150,150],"dx":6})",
                                    "invalid parameters for `gap.move`: no gap there");
  testing::expect_refused_unchanged(f, "gap.move", R"({"dx":6})", "invalid parameters for `gap.move`: missing at");
}

TEST(Flags, LockHideShowAndLayers) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1});
  // An id that names no object is refused.
  EXPECT_EQ(f.run("object.lock", fmt::format(R"({{"ids":[{},{},999]}})", a.value, b.value)),
            "command `object.lock` is not available right now: no object with id 999");
  // One bad id refuses the whole call: the valid ids listed before it must not have been locked
  // already.
  EXPECT_FALSE(f.item(a).locked);
  EXPECT_EQ(f.run("object.lock", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value)), R"({"changed":2})");
  EXPECT_TRUE(f.item(a).locked);
  // Locking takes the objects out of the selection.
  EXPECT_TRUE(f.selection().empty());
  EXPECT_EQ(f.run("object.unlockAll", "{}"), "null");
  EXPECT_FALSE(f.item(b).locked);
  EXPECT_EQ(f.run("object.hide", fmt::format(R"({{"ids":[{}]}})", a.value)), R"({"changed":1})");
  EXPECT_TRUE(f.item(a).hidden);
  EXPECT_EQ(f.run("object.showAll", "{}"), "null");
  EXPECT_FALSE(f.item(a).hidden);
  // Selected directly so that the check after the refused call has something to lose: a refusal
  // must leave the selection alone as well as the document.
  f.slot().selection.items = {a.value};
  testing::expect_refused_unchanged(f, "object.setFlags",
                                    fmt::format(R"({{"ids":[{}],"hidden":"true","locked":false}})", a.value),
                                    "invalid parameters for `object.setFlags`: `hidden` must be true or false");
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{a.value});

  const LayerId other = add_layer(f);
  EXPECT_EQ(f.run("object.setLayer", fmt::format(R"({{"layer":{},"ids":[{}]}})", other.value, a.value)),
            R"({"changed":1})");
  EXPECT_EQ(f.item(a).layer, other);
  // A missing or unknown layer is refused rather than stranding the object.
  testing::expect_refused_unchanged(f, "object.setLayer", fmt::format(R"({{"ids":[{}]}})", b.value),
                                    "invalid parameters for `object.setLayer`: missing `layer`");
  // Zero is a well-formed number but names no layer, so it gets a different message from the
  // missing parameter.
  testing::expect_refused_unchanged(f, "object.setLayer", fmt::format(R"({{"layer":0,"ids":[{}]}})", b.value),
                                    "invalid parameters for `object.setLayer`: no such layer");
}

TEST(MatchAttributes, CopiesTheAppearanceButNotTheWrap) {
  Fixture f;
  const ItemId source = f.rect({0, 0, 1, 1}), target = f.rect({0, 0, 1, 1});
  f.edit([&](doc::Document& d) {
    doc::Item& s = *doc::item_by_id_mut(d, source);
    // Swatch, opacity and wrap mode are all moved off the defaults the target has, so a copied
    // value can be told from one that was equal from the start.
    s.fill->swatch = "[Paper]";
    s.opacity = 0.5f;
    s.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
  });
  // The source is listed among the targets too, yet `changed` is 1: matching an object to itself
  // does not count.
  EXPECT_EQ(f.run("object.matchAttributes", fmt::format(R"({{"from":{},"ids":[{},{}]}})", source.value, source.value,
                                                        target.value)),
            R"({"changed":1})");
  EXPECT_EQ(f.item(target).fill->swatch, "[Paper]");
  EXPECT_EQ(f.item(target).opacity, 0.5f);
  EXPECT_EQ(f.item(target).extras->wrap->mode, doc::WrapMode::kNone);
  testing::expect_refused_unchanged(f, "object.matchAttributes", R"({"from":"5"})",
                                    "invalid parameters for `object.matchAttributes`: `from` must be a non-negative integer");
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

TEST(Fit, GraphicsFitTheirFramesAndFramesTheirGraphics) {
  testing::Fixture f;
  const ItemId frame = f.rect({0, 0, 200, 200}, "graphic"), empty = f.rect({0, 0, 10, 10});
  f.edit([&](doc::Document& d) {
    // The picture is 100 by 50 in a 200 pt square frame, so the two directions give different
    // scales, 2 and 4, and the test shows which one is chosen.
    doc::Graphic graphic;
    graphic.size = {100, 50};
    doc::item_by_id_mut(d, frame)->content.value = graphic;
  });
  const std::string ids = fmt::format(R"("ids":[{},{}])", empty.value, frame.value);
  EXPECT_EQ(f.run("object.fit", "{" + ids + "}"), "null");
  // The smaller scale, 2, keeps the whole picture visible at 200 by 100. The spare height is split
  // evenly, (200 - 100) / 2 = 50, hence the vertical offset. The empty frame listed first is
  // passed over without stopping the command.
  EXPECT_EQ(f.item(frame).content.graphic()->xf, (Transform{2, 0, 0, 2, 0, 50}));
  testing::expect_refused_unchanged(f, "object.fit", R"({"mode":"stretch",)" + ids + "}",
                                    "invalid parameters for `object.fit`: unknown mode `stretch`");
  // An empty frame alone: the mode that is none is refused all the same,
  // where it was taken as done.
  EXPECT_EQ(f.run("object.fit", fmt::format(R"({{"mode":"stretch","ids":[{}]}})", empty.value)),
            "invalid parameters for `object.fit`: unknown mode `stretch`");

  f.edit([&](doc::Document& d) {
    // This transform maps (x, y) to (-y, x), so the 100 by 50 picture covers x from -50 to 0 and y
    // from 0 to 100. The frame has to take the box of the turned picture, not its unrotated size.
    doc::item_by_id_mut(d, frame)->content.graphic()->xf = Transform{0, 1, -1, 0, 0, 0};  // a quarter turn
  });
  EXPECT_EQ(f.run("object.fit", R"({"mode":"fitFrameToContent",)" + ids + "}"), "null");
  EXPECT_EQ(testing::box_text(f.bounds(frame)), "-50 0 0 100");
}

}  // namespace
}  // namespace qw::commands
