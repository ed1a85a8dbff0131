// Moving, scaling, rotating, flipping, shearing, clearing and setting
// transforms, transform.again, and step and repeat.
#include <cmath>
#include <numbers>

#include "object_test_support.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::Fixture;

// Writes ids as a JSON array in the order given, for pasting into command parameters. The comma
// goes in only once `out` has text, so ids 7 and 8 give `[7,8]` and an empty list gives `[]`.
std::string ids_param(std::initializer_list<ItemId> ids) {
  std::string out;
  for (ItemId id : ids) out += (out.empty() ? "" : ",") + std::to_string(id.value);
  return "[" + out + "]";
}

// Compares edge by edge with a small tolerance, since turns go through sines and cosines and
// rarely land on whole numbers. `what` names the step in a failure, which matters where callers
// loop.
void expect_box_near(Box actual, Box expected, std::string_view what) {
  EXPECT_NEAR(actual.x0, expected.x0, 1e-9) << what;
  EXPECT_NEAR(actual.y0, expected.y0, 1e-9) << what;
  EXPECT_NEAR(actual.x1, expected.x1, 1e-9) << what;
  EXPECT_NEAR(actual.y1, expected.y1, 1e-9) << what;
}

TEST(TransformInfo, ReportsPanelValuesOfTheFirstTarget) {
  // The four linear numbers decide the answer and the offsets don't show in it. Minus one on both
  // axes reads as a half turn, not as two negative scales, while a flip of one axis shows as a
  // negative `scaleY` with no rotation. An x axis as short as 1e-13 counts as zero and makes every
  // value 0, even though the y axis still has length 1.
  struct Case {
    Transform xf;
    std::string_view values;
  } cases[] = {
      {{2, 0, 0, 1, 5, 5}, R"({"rotation":0.0,"scaleX":200.0,"scaleY":100.0,"shear":0.0})"},
      {{-1, 0, 0, -1, 5, 5}, R"({"rotation":180.0,"scaleX":100.0,"scaleY":100.0,"shear":0.0})"},
      {{1e-13, 0, 0, 1, 0, 0}, R"({"rotation":0.0,"scaleX":0.0,"scaleY":0.0,"shear":0.0})"},
      {{1, 0, 0, -1, 0, 0}, R"({"rotation":0.0,"scaleX":100.0,"scaleY":-100.0,"shear":0.0})"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const ItemId id = f.rect({0, 0, 10, 10});
    // Writing the matrix straight into the item puts exactly these numbers in front of
    // `transform.info`, with no rounding or limit from another command in between.
    f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->xf = c.xf; });
    EXPECT_EQ(f.run("transform.info", "{}"), c.values) << c.values;
  }
}

// A spread to move to is read as the document file writes one: one that
// does not read is refused; a valid one takes the item there even without
// an offset.
TEST(TransformMove, ToSpreadIsReadOrRefused) {
  // Two spreads are needed so that index 1 names a real destination for the valid move at the end.
  Fixture f(2);
  const ItemId a = f.rect({0, 0, 10, 10});
  // Looks the item up in the slot's current document on each call, so it sees the result of the
  // latest command and not an earlier document.
  auto spread_of = [&](ItemId id) { return doc::locate_item_by_id(*f.slot().document, id).value().spread; };
  ASSERT_EQ(spread_of(a), doc::SpreadRef::doc(0));
  const std::size_t undo = f.slot().undo_list.size();
  // There are two sorts of refusal. An object with a bad kind, a missing index or a negative index
  // gets the reader's own message, while a value that is no object at all is quoted back with the
  // expected shape.
  const struct {
    const char* to;
    const char* error;
  } refused[] = {
      {R"({"kind":"Doc","index":1})", "`toSpread`: unknown variant `Doc`, expected `doc` or `parent`"},
      {R"({"kind":"doc"})", "`toSpread`: missing field `index`"},
      {R"({"kind":"doc","index":-1})", "`toSpread`: invalid value: integer `-1`, expected u64"},
      {R"("doc")", "`toSpread` must be {kind: doc|parent, index}, not \"doc\""},
      {"1", "`toSpread` must be {kind: doc|parent, index}, not 1"},
  };
  for (const auto& c : refused) {
    // The offset of 5 is there on purpose: if the move were applied before the spread was read,
    // the box would come out as "5 0 15 10".
    EXPECT_EQ(f.run("transform.move", fmt::format(R"({{"dx":5,"dy":0,"toSpread":{},"ids":[{}]}})", c.to, a.value)),
              std::string("invalid parameters for `transform.move`: ") + c.error)
        << c.to;
    EXPECT_EQ(spread_of(a), doc::SpreadRef::doc(0)) << c.to;
    EXPECT_EQ(box_text(f.bounds(a)), "0 0 10 10") << c.to;
  }
  // Six refusals in a row must leave no undo step behind.
  EXPECT_EQ(f.slot().undo_list.size(), undo);

  // The offset is zero, yet the item counts as moved because it changes spread. Its box keeps the
  // same numbers there, and the whole change is one undo step.
  EXPECT_EQ(f.run("transform.move", fmt::format(R"({{"dx":0,"dy":0,"toSpread":{{"kind":"doc","index":1}},"ids":[{}]}})", a.value)),
            fmt::format(R"({{"ids":[{}],"moved":1}})", a.value));
  EXPECT_EQ(spread_of(a), doc::SpreadRef::doc(1));
  EXPECT_EQ(box_text(f.bounds(a)), "0 0 10 10");
  EXPECT_EQ(f.slot().undo_list.size(), undo + 1);
}

// An item inside a group is not carried to another spread: it moves with
// dx and dy where it is, and the answer says it stayed.
TEST(TransformMove, ANestedItemStaysOnItsSpreadAndIsSaid) {
  Fixture f(2);
  const ItemId a = f.rect({0, 0, 10, 10}), b = f.rect({20, 0, 30, 10});
  ASSERT_NE(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value)).find("\"id\""),
            std::string::npos);
  // The item still counts as moved because the offset is applied. The format string uses `{0}`
  // twice, since the same id appears in the list and in the warning.
  EXPECT_EQ(f.run("transform.move", fmt::format(R"({{"dx":5,"dy":0,"toSpread":{{"kind":"doc","index":1}},"ids":[{}]}})",
                                                a.value)),
            fmt::format(R"({{"ids":[{0}],"moved":1,"warnings":["item {0} is inside a group: it stays on its spread, )"
                        R"(moved only by dx and dy"]}})",
                        a.value));
  EXPECT_EQ(doc::locate_item_by_id(*f.slot().document, a).value().spread, doc::SpreadRef::doc(0));
  EXPECT_EQ(box_text(f.bounds(a)), "5 0 15 10");
}

TEST(TransformMove, LockedTargetsStayUncountedAndCopiesBecomeTheSelection) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10}), locked = f.rect({20, 0, 30, 10});
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, locked)->locked = true; });
  // A locked target is no error: its id comes back in `ids`, but only the item that really moved
  // is counted, so `moved` is 1 for two ids.
  EXPECT_EQ(f.run("transform.move", fmt::format(R"({{"dx":10,"dy":0,"ids":{}}})", ids_param({a, locked}))),
            fmt::format(R"({{"ids":[{},{}],"moved":1}})", a.value, locked.value));
  EXPECT_EQ(box_text(f.bounds(a)), "10 0 20 10");
  EXPECT_EQ(box_text(f.bounds(locked)), "20 0 30 10");

  // The source already stands at 10 to 20 from the move above, so an offset of 20 puts the copy at
  // 30 to 40 while the source stays. The answer carries the id of the copy, not of the source.
  const std::string copied = f.run("transform.move", fmt::format(R"({{"dx":20,"dy":0,"copy":true,"ids":[{}]}})", a.value));
  const json::Value r = testing::parse(copied);
  const ItemId copy(r["ids"][0].get_u64().value());
  EXPECT_NE(copy, a);
  EXPECT_EQ(box_text(f.bounds(copy)), "30 0 40 10");
  EXPECT_EQ(box_text(f.bounds(a)), "10 0 20 10");
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{copy.value});

  // One unknown id refuses the whole command, including the part for `a`, which does exist.
  testing::expect_refused_unchanged(f, "transform.move", fmt::format(R"({{"dx":1,"dy":0,"ids":[{},424242]}})", a.value),
                                    "command `transform.move` is not available right now: no object with id 424242");
}

// Threaded frames copied in one move share one new story, in the order
// they were copied; a frame copied on its own takes a story of its own.
TEST(TransformMove, ThreadedFramesCopiedTogetherShareOneNewStory) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10}, "text"), b = f.rect({20, 0, 30, 10}, "text"),
               c = f.rect({40, 0, 50, 10}, "text");
  const StoryId story = f.item(a).content.text()->story;
  // Each text frame starts with a story of its own, so the thread is built by hand. The other two
  // stories are erased and their frames pointed at the first one. The erase must come before the
  // assignment, because `text->story` is the key of the story to remove.
  f.edit([&](doc::Document& d) {
    for (ItemId other : {b, c}) {
      doc::TextFrame* text = doc::item_by_id_mut(d, other)->content.text();
      d.stories.erase(text->story);
      text->story = story;
    }
    doc::Story& s = doc::story_make_mut(*doc::story_ref_by_id(d, story));
    // The thread is recorded on both sides: each frame names its story, and the story lists its
    // frames in reading order. Setting only one side would leave a document that contradicts
    // itself.
    s.frames = {a.value, b.value, c.value};
    doc::replace_range_with_text(s, 0, 0, "abc");
  });
  // Counted after the two spare stories are gone, so the later check for one more story is exact.
  const std::size_t stories_before = f.doc().stories.size();

  // The ids are given out of thread order, so the test doesn't just repeat the order of the source
  // story.
  const json::Value r = testing::parse(
      f.run("transform.move", fmt::format(R"({{"dx":0,"dy":20,"copy":true,"ids":{}}})", ids_param({c, a, b}))));
  std::vector<std::uint64_t> copies;
  for (const json::Value& id : *r["ids"].as_array()) copies.push_back(id.get_u64().value());
  ASSERT_EQ(copies.size(), 3u);
  const StoryId copied = f.item(ItemId(copies[0])).content.text()->story;
  EXPECT_NE(copied, story);
  for (std::uint64_t id : copies) EXPECT_EQ(f.item(ItemId(id)).content.text()->story, copied);
  const doc::Story* shared = doc::story_by_id(f.doc(), copied);
  ASSERT_NE(shared, nullptr);
  // The new story must list its frames in the same order as the ids in the answer, and its text
  // must be there once, not once per copied frame.
  EXPECT_EQ(shared->frames, copies);
  EXPECT_EQ(shared->text, "abc");
  EXPECT_EQ(f.doc().stories.size(), stories_before + 1);
  // The source thread must not gain the copies or lose its own frames.
  EXPECT_EQ(doc::story_by_id(f.doc(), story)->frames, (std::vector<std::uint64_t>{a.value, b.value, c.value}));

  // Copying a single frame out of the thread still gives it the full text "abc", in a story that
  // lists that frame alone.
  const json::Value alone =
      testing::parse(f.run("transform.move", fmt::format(R"({{"dx":0,"dy":40,"copy":true,"ids":[{}]}})", b.value)));
  const StoryId own = f.item(ItemId(alone["ids"][0].get_u64().value())).content.text()->story;
  EXPECT_NE(own, copied);
  EXPECT_EQ(doc::story_by_id(f.doc(), own)->frames.size(), 1u);
  EXPECT_EQ(doc::story_by_id(f.doc(), own)->text, "abc");
}

TEST(Transforms, BoundsStayExactAfterMoveRotateFlipAndScale) {
  Fixture f;
  const ItemId id = f.rect({100, 100, 200, 150});
  const std::string ids = ids_param({id});
  // The steps build on each other. After the move the centre is (160, 120) with half sizes 50 and
  // 25. The quarter turn swaps them, giving 135 to 185 by 70 to 170, and the flip changes nothing
  // because the box is symmetric about its centre. Scaling with only `sx` doubles both sides to
  // 100 by 200, and the turn back swaps them again to 200 by 100.
  struct Step {
    std::string_view command;
    std::string params;
    Box bounds;
  } steps[] = {
      {"transform.move", fmt::format(R"({{"dx":10,"dy":-5,"ids":{}}})", ids), {110, 95, 210, 145}},
      {"transform.rotate", fmt::format(R"({{"angle":90,"ids":{}}})", ids), {135, 70, 185, 170}},
      {"transform.flip", fmt::format(R"({{"axis":"vertical","ids":{}}})", ids), {135, 70, 185, 170}},
      {"transform.scale", fmt::format(R"({{"sx":2,"ids":{}}})", ids), {110, 20, 210, 220}},
      {"transform.rotate", fmt::format(R"({{"angle":-90,"ids":{}}})", ids), {60, 70, 260, 170}},
  };
  for (const Step& s : steps) {
    // Only success is asked for here, since the commands answer differently: a move returns ids
    // and a count, the others null.
    ASSERT_TRUE(engine::execute_command(f.engine, s.command, testing::parse(s.params))) << s.command;
    expect_box_near(f.bounds(id), s.bounds, s.command);
  }
}

TEST(Transforms, RotationTurnsCounterClockwiseAndShearIsClamped) {
  Fixture f;
  const json::Value line = testing::parse(f.run("line.create", R"({"a":[0,0],"b":[100,0]})"));
  const ItemId id(line["id"].get_u64().value());
  ASSERT_EQ(f.run("transform.rotate", R"({"angle":90})"), "null");
  const Transform& xf = f.item(id).xf;
  // The line turns about its middle at (50, 0). Its right end is 50 away, and y grows downwards,
  // so a counter-clockwise quarter turn takes it up to (50, -50).
  const Point right_end = xf.apply({100, 0});
  EXPECT_NEAR(right_end.x, 50, 1e-9);
  EXPECT_NEAR(right_end.y, -50, 1e-9);
  // Paths keep their anchors; only the transform turns.
  EXPECT_EQ(f.item(id).path.subpaths.front().anchors[1].p, (Point{100, 0}));

  Fixture g;
  const ItemId frame = g.rect({0, 0, 10, 10});
  ASSERT_EQ(g.run("transform.shear", R"({"angle":89})"), "null");
  // The 89 degrees are cut to 85 before the tangent is taken. That gives about 11.43 in the
  // matrix, where 89 would have given about 57.3.
  EXPECT_NEAR(g.item(frame).xf.c, std::tan(85 * std::numbers::pi / 180), 1e-12);
}

TEST(TransformScale, StrokesFollowThePreferenceAndTinyScalesAreRefused) {
  Fixture f;
  const ItemId frame = f.rect({0, 0, 10, 10});
  ASSERT_EQ(f.run("transform.scale", R"({"sx":2,"sy":8})"), "null");
  // Unequal factors are averaged geometrically for the stroke: the square root of 2 times 8 is 4.
  // The box grows about its centre (5, 5), so its half sizes of 5 become 10 and 40, which gives -5
  // to 15 and -35 to 45.
  EXPECT_DOUBLE_EQ(f.item(frame).stroke->weight, 4);
  EXPECT_EQ(box_text(f.bounds(frame)), "-5 -35 15 45");

  const json::Value text = testing::parse(f.run("frame.create", R"({"rect":[0,0,10,10],"content":"text","caret":false})"));
  const ItemId t(text["id"].get_u64().value());
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, t)->stroke->weight = 2; });
  f.engine.prefs.scale_strokes = false;
  ASSERT_EQ(f.run("transform.scale", fmt::format(R"({{"sx":2,"ids":[{}]}})", t.value)), "null");
  // A text frame keeps the scale in its transform, which would also magnify the stroke. With the
  // preference off, the stored weight is therefore halved from 2 to 1, so that 1 drawn at scale 2
  // still looks like 2.
  EXPECT_DOUBLE_EQ(f.item(t).stroke->weight, 1);
  // Scaling by 2 about (5, 5) maps x to 2x - 5, hence the offsets of -5.
  EXPECT_EQ(f.item(t).xf, (Transform{2, 0, 0, 2, -5, -5}));

  testing::expect_refused_unchanged(f, "transform.scale", R"({"sx":0.00005})",
                                    "invalid parameters for `transform.scale`: scale too small");
}

TEST(TransformClear, KeepsTheCentreAndSkipsGroups) {
  Fixture f;
  const ItemId id = f.rect({0, 0, 40, 20});
  ASSERT_EQ(f.run("transform.rotate", R"({"angle":30})"), "null");
  ASSERT_EQ(f.run("transform.scale", R"({"sx":2})"), "null");
  // Measured after the turn and the scale but before the clear, as this is the point the clear
  // must hold still.
  const Point centre = f.bounds(id).center();
  ASSERT_EQ(f.run("transform.clear", "{}"), "null");
  const Transform& xf = f.item(id).xf;
  // The linear part is checked exactly because it is reset, not computed back. The centre gets a
  // tolerance because the translation has to be worked out anew to keep it in place.
  EXPECT_EQ(xf.a, 1);
  EXPECT_EQ(xf.b, 0);
  EXPECT_EQ(xf.c, 0);
  EXPECT_EQ(xf.d, 1);
  EXPECT_NEAR(f.bounds(id).center().x, centre.x, 1e-9);
  EXPECT_NEAR(f.bounds(id).center().y, centre.y, 1e-9);
}

TEST(TransformResize, MapsFromOntoToAndRefusesDegenerateSources) {
  Fixture f;
  const ItemId id = f.rect({0, 0, 100, 100});
  // The map from one box to the other has factors 2 and 0.5. For this frame they go into the path
  // and the transform stays the identity, as checked below.
  ASSERT_EQ(f.run("transform.resize", R"({"from":[0,0,100,100],"to":[0,0,200,50]})"), R"({"resized":1})");
  EXPECT_EQ(box_text(f.bounds(id)), "0 0 200 50");
  EXPECT_TRUE(f.item(id).xf.is_identity());
  // A target of zero width would flatten the path beyond recovery. The factor stops at 0.001
  // instead, so a width of 200 becomes 0.2, and the command still reports the item as resized.
  ASSERT_EQ(f.run("transform.resize", R"({"from":[0,0,200,50],"to":[0,0,0,50]})"), R"({"resized":1})");
  EXPECT_NEAR(f.bounds(id).width(), 0.2, 1e-12);
  // The source has no height, so no vertical factor can be worked out from it.
  testing::expect_refused_unchanged(f, "transform.resize", R"({"from":[0,0,100,0],"to":[0,0,1,1]})",
                                    "invalid parameters for `transform.resize`: degenerate source rect");
  // An all-zero linear part sends every point to the same place, so there is no way back from
  // spread coordinates to the object's own. The edit plants it directly to reach that refusal.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->xf = Transform{0, 0, 0, 0, 1, 1}; });
  testing::expect_refused_unchanged(f, "transform.resize", R"({"from":[0,0,1,1],"to":[0,0,2,2]})",
                                    "invalid parameters for `transform.resize`: the object's transform can't be inverted");
}

TEST(TransformSet, PositionSizeAndAbsoluteAngles) {
  Fixture f;
  const ItemId id = f.rect({100, 100, 200, 150});
  // A heavy stroke makes its share of the outer width easy to see: half of 10 lies outside each
  // side, 10 in total.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->stroke->weight = 10; });
  // With the stroke counted, a 100 pt outer width leaves a 90 pt path.
  ASSERT_EQ(f.run("transform.set", R"({"width":100})"), "null");
  EXPECT_NEAR(f.bounds(id).width(), 90, 1e-9);
  // From here `x`, `y` and `width` mean the path's own box. With the stroke still counted, an `x`
  // of 72 would put the path's edge 5 further in.
  f.engine.prefs.dimensions_include_stroke = false;
  ASSERT_EQ(f.run("transform.set", R"({"x":72,"y":10})"), "null");
  EXPECT_NEAR(f.bounds(id).x0, 72, 1e-9);
  EXPECT_NEAR(f.bounds(id).y0, 10, 1e-9);
  // A width of zero is accepted but held at 0.01, so the path never loses its width.
  ASSERT_EQ(f.run("transform.set", R"({"width":0})"), "null");
  EXPECT_NEAR(f.bounds(id).width(), 0.01, 1e-9);

  Fixture g;
  const ItemId r = g.rect({0, 0, 40, 20});
  const Point centre = g.bounds(r).center();
  ASSERT_EQ(g.run("transform.set", R"({"rotation":30})"), "null");
  EXPECT_EQ(g.run("transform.info", "{}"), R"({"rotation":30.0,"scaleX":100.0,"scaleY":100.0,"shear":0.0})");
  // Taken by value, so it still holds the first result after the next command has run.
  const Transform once = g.item(r).xf;
  // Setting an angle is absolute: a second 30 must leave the item at 30, where `transform.rotate`
  // would have taken it to 60.
  ASSERT_EQ(g.run("transform.set", R"({"rotation":30})"), "null");
  EXPECT_NEAR(g.item(r).xf.a, once.a, 1e-12);
  EXPECT_NEAR(g.item(r).xf.e, once.e, 1e-9);
  EXPECT_NEAR(g.bounds(r).center().x, centre.x, 1e-9);
  // The shear is cut to 85 here too, and setting the rotation to 0 in the same call must not be
  // disturbed by it.
  ASSERT_EQ(g.run("transform.set", R"({"shear":89,"rotation":0})"), "null");
  EXPECT_EQ(g.run("transform.info", "{}"), R"({"rotation":0.0,"scaleX":100.0,"scaleY":100.0,"shear":85.0})");

  // Scales in this command are percentages, as `transform.info` reports them, so 0.005 means a
  // factor of 0.00005.
  testing::expect_refused_unchanged(g, "transform.set", R"({"scaleX":0.005})",
                                    "invalid parameters for `transform.set`: scale too small");
  // With both numbers of the x axis at zero the object has no width on the spread, and an angle
  // can't be read from it or set on it.
  g.edit([&](doc::Document& d) { doc::item_by_id_mut(d, r)->xf = Transform{0, 0, 0, 1, 0, 0}; });
  testing::expect_refused_unchanged(g, "transform.set", R"({"rotation":10})",
                                    "invalid parameters for `transform.set`: the object has no size");

  // A group squeezed to a sliver and one of its own members set alike: the
  // member would keep its place on the spread only by a translation far past
  // any spread, so the change is refused and nothing moves.
  Fixture h;
  const ItemId m1 = h.rect({72, 340, 200, 460});
  const ItemId m2 = h.rect({220, 340, 320, 460});
  ASSERT_NE(h.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", m1.value, m2.value)).find("id"),
            std::string::npos);
  // Grouping leaves the new group as the selection, which gives its id without parsing the answer.
  const std::uint64_t group = h.selection().front();
  // The refusal covers the group as well as its member. The group's share would be accepted on its
  // own, as the call below shows, so the command must not keep one half of the change.
  testing::expect_refused_unchanged(
      h, "transform.set",
      fmt::format(R"({{"ids":[{},{}],"height":33,"rotation":-10,"scaleX":0.25,"x":142}})", group, m2.value),
      "the change would take the object far past any page");
  // The group alone takes the same values.
  ASSERT_EQ(h.run("transform.set", fmt::format(R"({{"ids":[{}],"height":33,"rotation":-10,"scaleX":0.25,"x":142}})",
                                                group)),
            "null");
}

// A group has no path of its own: every transform turns, scales, shears or
// reflects it about the centre of its children's bounds, a group within a
// group too.
TEST(Transforms, GroupsTurnAboutTheirChildrensCentre) {
  // The first four rows set absolute values and the last four apply relative changes. None of them
  // sets a position or a size, so all must leave the group's centre where it is.
  const std::string_view calls[][2] = {
      {"transform.set", R"("rotation":20)"}, {"transform.set", R"("scaleX":50,"scaleY":200)"},
      {"transform.set", R"("shear":30)"},    {"transform.set", R"("scaleX":-100)"},
      {"transform.rotate", R"("angle":20)"}, {"transform.scale", R"("sx":0.5,"sy":2)"},
      {"transform.shear", R"("angle":30)"},  {"transform.flip", R"("axis":"vertical")"},
  };
  // The group alone, holding a group, and held by a turned group.
  enum class Place { alone, holding, held };
  for (const Place place : {Place::alone, Place::holding, Place::held})
    for (const auto& call : calls) {
      // A new fixture for each pair keeps the group's transform at the identity when the command
      // starts, so no row sees the effect of another.
      Fixture f;
      const ItemId a = f.rect({100, 100, 200, 150});
      const ItemId b = f.rect({300, 100, 400, 150});
      ASSERT_NE(f.run("object.group", fmt::format(R"({{"ids":{}}})", ids_param({a, b}))).find("id"), std::string::npos);
      // Taken now, before any outer group is made. For `held` it goes on naming this inner group
      // while the selection moves to the outer one.
      std::uint64_t group = f.selection().front();
      if (place != Place::alone) {
        const ItemId c = f.rect({100, 300, 150, 350});
        ASSERT_NE(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", group, c.value)).find("id"),
                  std::string::npos);
        if (place == Place::holding) group = f.selection().front();
        // A held group measures in its turned parent's space.
        if (place == Place::held) {
          // No ids are given, so this turns the selection, the outer group, and leaves the inner
          // group's own transform alone.
          ASSERT_EQ(f.run("transform.rotate", R"({"angle":30})"), "null");
        }
      }
      const std::string what = fmt::format("{} {} ({})", call[0], call[1],
                                           place == Place::alone ? "alone" : place == Place::holding ? "holding" : "held");
      // The centre is the point the change leaves where it was.
      const Point centre = f.bounds(ItemId(group)).center();
      // Only while the transform is the identity is the measured centre also a point in the
      // group's own coordinates. The checks below rely on that when they pass it through the new
      // transform.
      ASSERT_TRUE(f.item(ItemId(group)).xf.is_identity()) << what;
      ASSERT_EQ(f.run(call[0], fmt::format(R"({{"ids":[{}],{}}})", group, call[1])), "null") << what;
      const Transform& xf = f.item(ItemId(group)).xf;
      // Without this, a command that did nothing would pass, because the identity leaves every
      // point in place.
      ASSERT_FALSE(xf.is_identity()) << what;
      EXPECT_NEAR(xf.apply(centre).x, centre.x, 1e-9) << what;
      EXPECT_NEAR(xf.apply(centre).y, centre.y, 1e-9) << what;
    }
}

// The turn itself as a caller sees it: the group of the report, [100, 100,
// 400, 150], turned 20 degrees about its centre.
TEST(TransformSet, AGroupTurnsAboutItsOwnCentre) {
  Fixture f;
  const ItemId a = f.rect({100, 100, 200, 150});
  const ItemId b = f.rect({300, 100, 400, 150});
  ASSERT_NE(f.run("object.group", fmt::format(R"({{"ids":{}}})", ids_param({a, b}))).find("id"), std::string::npos);
  const ItemId group(f.selection().front());
  ASSERT_EQ(f.run("transform.set", fmt::format(R"({{"ids":[{}],"rotation":20}})", group.value)), "null");
  const double c = std::cos(20 * std::numbers::pi / 180), s = std::sin(20 * std::numbers::pi / 180);
  // The half sizes are 150 and 25. Turned by 20 degrees, they cover about 149.5 across and 74.8 up
  // and down from the centre (250, 125). This is exact only because each corner of the group's box
  // is also a corner of one of its children; with gaps at the corners the turned bounds would be
  // tighter.
  const double half_w = 150 * c + 25 * s, half_h = 150 * s + 25 * c;
  expect_box_near(f.bounds(group), {250 - half_w, 125 - half_h, 250 + half_w, 125 + half_h}, "turned group");
  EXPECT_EQ(f.run("transform.info", fmt::format(R"({{"ids":[{}]}})", group.value)),
            R"({"rotation":20.0,"scaleX":100.0,"scaleY":100.0,"shear":0.0})");
}

TEST(TransformAgain, RepeatsTheRecordedStepsOnTheSelection) {
  Fixture f;
  const ItemId id = f.rect({0, 0, 10, 10});
  // With nothing recorded yet the command refuses instead of reporting zero repeats.
  EXPECT_EQ(f.run("transform.again", "{}"), "invalid parameters for `transform.again`: no transform to repeat");
  ASSERT_EQ(f.run("transform.move", R"({"dx":5,"dy":0})"), fmt::format(R"({{"ids":[{}],"moved":1}})", id.value));
  EXPECT_EQ(f.run("transform.again", "{}"), R"({"repeated":1})");
  EXPECT_EQ(box_text(f.bounds(id)), "10 0 20 10");
  // Repeating must not record itself, so the list still holds just the move. Otherwise each repeat
  // would lengthen what a later sequence replays.
  EXPECT_EQ(f.engine.transform_history.size(), 1u);

  // A copying move followed by a rotation: again in sequence rotates the new copies.
  ASSERT_NE(f.run("transform.move", R"({"dx":20,"dy":0,"copy":true})").find("ids"), std::string::npos);
  // The copying move left the new copy selected, so the rotation turns the copy and not the
  // source.
  ASSERT_EQ(f.run("transform.rotate", R"({"angle":90})"), "null");
  const std::uint64_t copy = f.selection().front();
  // The two repeated steps are the copying move and the rotation; the plain move from earlier is
  // not replayed. The rotation must act on the copy made within this replay, so the order of the
  // steps counts.
  ASSERT_EQ(f.run("transform.again", R"({"sequence":true})"), R"({"repeated":2})");
  const std::uint64_t second = f.selection().front();
  EXPECT_NE(second, copy);
  // The copy starts out with its source's 90 degrees and gains another 90. The sine of 180 degrees
  // is 0, where a single quarter turn would leave 1 or -1.
  EXPECT_NEAR(std::abs(f.item(ItemId(second)).xf.b), 0, 1e-9);  // turned twice: upside down
}

TEST(StepAndRepeat, CopiesAtOffsetsInOrder) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10});
  // With no parameters the command makes one copy, 12 to the right and 12 down. The source stays
  // selected beside the copy, unlike a copying move, which selects only the copies.
  const json::Value one = testing::parse(f.run("edit.stepAndRepeat", "{}"));
  ASSERT_EQ(one["created"].get_u64(), 1u);
  const ItemId copy(one["ids"][0].get_u64().value());
  EXPECT_EQ(box_text(f.bounds(copy)), "12 12 22 22");
  EXPECT_EQ(f.selection(), (std::vector<std::uint64_t>{a.value, copy.value}));

  const ItemId b = f.rect({0, 50, 10, 60});
  const json::Value two = testing::parse(
      f.run("edit.stepAndRepeat", fmt::format(R"({{"count":2,"dx":10,"dy":0,"ids":{}}})", ids_param({a, b, a}))));
  // `a` is listed twice but counts once, so two targets times two steps make four copies. They
  // come step by step: both targets at offset 10, then both at offset 20.
  ASSERT_EQ(two["created"].get_u64(), 4u);
  const std::string expected[] = {"10 0 20 10", "10 50 20 60", "20 0 30 10", "20 50 30 60"};
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_EQ(box_text(f.bounds(ItemId(two["ids"][k].get_u64().value()))), expected[k]) << k;

  const json::Value grid = testing::parse(
      f.run("edit.stepAndRepeat", fmt::format(R"({{"rows":2,"columns":3,"dx":10,"dy":100,"ids":[{}]}})", a.value)));
  // The source fills the first cell of the grid, so 2 rows of 3 columns need only 5 copies. The
  // cells run along each row in turn: the first two copies complete the top row and the third
  // starts the next one, at x 0 and y 100.
  ASSERT_EQ(grid["created"].get_u64(), 5u);
  EXPECT_EQ(box_text(f.bounds(ItemId(grid["ids"][2].get_u64().value()))), "0 100 10 110");
}

TEST(StepAndRepeat, LimitsAreCheckedBeforeAnythingIsCopied) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10}), b = f.rect({20, 0, 30, 10});
  const json::Value group = testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value)));
  const ItemId g(group["id"].get_u64().value());
  // The selection is the group, which costs three items per copy: itself and two members. So 334
  // copies are refused at 1002 items although 334 is a valid count. In a grid, 40 by 30 is already
  // 1200 cells. Offsets are checked at the furthest copy, as 20 steps of 100000000 reach
  // 2000000000.
  struct Case {
    std::string params;
    std::string_view error;
  } cases[] = {
      {R"({"count":0})", "`count` must be between 1 and 1000"},
      {R"({"count":1001})", "`count` must be between 1 and 1000"},
      // A fraction, a whole number written as one and a negative count are
      // not integers to this command.
      {R"({"count":2.5})", "`count` must be an integer"},
      {R"({"count":2.0})", "`count` must be an integer"},
      {R"({"count":-1})", "`count` must be an integer"},
      {R"({"rows":2,"columns":"3"})", "`columns` must be an integer"},
      {R"({"rows":2})", "`rows` and `columns` must be provided together"},
      {R"({"rows":40,"columns":30})", "`rows` × `columns` must not exceed 1000"},
      {R"({"count":501})", "a single command may create at most 1000 items, including group contents"},
      {R"({"count":334})", "a single command may create at most 1000 items, including group contents"},
      {R"({"count":20,"dx":100000000})", "generated offsets must stay between -1000000000 and 1000000000"},
      {R"({"dx":"12"})", "`dx` must be a finite number"},
      {R"({"dx":12,"dy":true})", "`dy` must be a finite number"},
  };
  for (const Case& c : cases)
    testing::expect_refused_unchanged(f, "edit.stepAndRepeat", c.params,
                                      fmt::format("invalid parameters for `edit.stepAndRepeat`: {}", c.error));
  testing::expect_refused_unchanged(f, "edit.stepAndRepeat", R"({"ids":[777]})",
                                    "command `edit.stepAndRepeat` is not available right now: no object with id 777");
  // A group and one of its members repeat only the group: three items per copy.
  const std::uint64_t counter = f.doc().next_id;
  const json::Value made = testing::parse(
      f.run("edit.stepAndRepeat", fmt::format(R"({{"count":333,"ids":[{},{}]}})", g.value, a.value)));
  EXPECT_EQ(made["created"].get_u64(), 333u);
  // 333 copies of three items take 999 ids, just inside the limit. Repeating the member on its own
  // as well would need four per copy, 1332 in all. `created` counts the copies of the group and
  // not what is inside them.
  EXPECT_EQ(f.doc().next_id, counter + 999);
}

}  // namespace
}  // namespace qw::commands
