// Frames, lines and paths made through the engine, content changes and
// anchor edits.
#include <cmath>

#include "object_test_support.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::Fixture;

TEST(FrameCreate, RectanglesGetAtLeastHalfAPointAndTheUsualDefaults) {
  struct Case {
    std::string_view params;
    // The first two rectangles have their second corner left of and above the first. The corners
    // are not swapped: the first one stays and the far edges are raised to half a point beyond it,
    // so 100, 100, 50, 50 becomes 100 to 100.5 both ways.
    std::string_view bounds;
  } cases[] = {
      {R"({"rect":[100,100,50,50]})", "100 100 100.5 100.5"},
      {R"({"rect":[100,100,50,40]})", "100 100 100.5 100.5"},
      {R"({"rect":[10,20,110,70]})", "10 20 110 70"},
      {R"({"rect":[10,20,110,70],"shape":"ellipse"})", "10 20 110 70"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Called through the engine directly, not through the fixture's `run`, so that a refusal can
    // be told from a result and its message printed with the case.
    auto r = engine::execute_command(f.engine, "frame.create", testing::parse(c.params));
    ASSERT_TRUE(r) << c.params << ": " << r.error().display();
    const ItemId id((*r)["id"].get_u64().value());
    EXPECT_EQ(box_text(f.bounds(id)), c.bounds) << c.params;
    EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{id.value});
  }
}

TEST(FrameCreate, ContentDecidesStrokeAndObjectStyle) {
  Fixture f;
  const ItemId graphic = f.rect({0, 0, 10, 10}, "graphic");
  const ItemId empty = f.rect({0, 0, 10, 10}, "unassigned");
  // A frame made for a graphic gets neither fill nor stroke and takes the document's default
  // graphic frame style, whereas an unassigned frame gets a 1 pt black stroke.
  EXPECT_EQ(f.item(graphic).fill->swatch, "[None]");
  EXPECT_EQ(f.item(graphic).stroke->swatch, "[None]");
  EXPECT_EQ(f.item(graphic).object_style, f.doc().styles->default_graphic_frame);
  EXPECT_EQ(f.item(empty).stroke->swatch, "[Black]");
  EXPECT_EQ(f.item(empty).stroke->weight, 1);
  EXPECT_EQ(f.item(empty).layer, f.doc().layers.front().id);

  const std::string line = f.run("line.create", R"({"a":[0,0],"b":[50,10]})");
  const ItemId line_id(testing::parse(line)["id"].get_u64().value());
  EXPECT_EQ(f.item(line_id).shape, doc::Shape::kGraphicLine);
  EXPECT_EQ(f.item(line_id).stroke->swatch, "[Black]");
}

TEST(FrameCreate, PolygonSidesAreClampedAndFillTheRectangle) {
  struct Case {
    std::string_view extra;
    std::size_t anchors;
  } cases[] = {{R"("sides":2)", 3}, {R"("sides":-5)", 3}, {R"("sides":500)", 100}, {R"("sides":5,"starInset":50)", 10}};
  // A count of sides that is not a whole number is refused by name.
  for (std::string_view sides : {R"("sides":6.5)", R"("sides":"6")"}) {
    Fixture f;
    testing::expect_refused_unchanged(
        f, "frame.create", fmt::format(R"({{"rect":[10,20,110,70],"shape":"polygon",{}}})", sides),
        "invalid parameters for `frame.create`: `sides` must be a non-negative integer");
  }
  for (const Case& c : cases) {
    Fixture f;
    const std::string result =
        f.run("frame.create", fmt::format(R"({{"rect":[10,20,110,70],"shape":"polygon",{}}})", c.extra));
    // Falls back to 0 so that a refused call fails on the next line with its message shown, and
    // not on an empty optional.
    const ItemId id(testing::parse(result)["id"].get_u64().value_or(0));
    ASSERT_NE(id.value, 0u) << c.extra << ": " << result;
    EXPECT_EQ(f.item(id).shape, doc::Shape::kPolygon);
    EXPECT_EQ(f.item(id).path.subpaths.front().anchors.size(), c.anchors) << c.extra;
    // The polygon is stretched to touch all four sides of the 100 by 50 rectangle, whatever its
    // number of sides. The coordinates are computed, so they are compared with a tolerance.
    const Box b = f.bounds(id);
    EXPECT_NEAR(b.x0, 10, 1e-9) << c.extra;
    EXPECT_NEAR(b.y0, 20, 1e-9) << c.extra;
    EXPECT_NEAR(b.x1, 110, 1e-9) << c.extra;
    EXPECT_NEAR(b.y1, 70, 1e-9) << c.extra;
  }
}

TEST(FrameCreate, StarInnerPointsLieAtHalfTheOuterRadius) {
  // The rectangle is centred on the origin, so the distance of an anchor from (0, 0) is its
  // radius. Anchors alternate between outer and inner points, which makes 8 for 4 sides and puts
  // an outer one at index 0 and an inner one at index 1.
  const doc::PathData star = make_polygon_frame_path({-1, -1, 1, 1}, 4, 0.5);
  const auto& anchors = star.subpaths.front().anchors;
  ASSERT_EQ(anchors.size(), 8u);
  // The square star's bounds are its outer points, so the radii keep their ratio.
  const double outer = std::hypot(anchors[0].p.x, anchors[0].p.y);
  const double inner = std::hypot(anchors[1].p.x, anchors[1].p.y);
  EXPECT_NEAR(inner / outer, 0.5, 1e-9);
}

TEST(FrameCreate, TextFramesTakeTwoIdsAndTheCaret) {
  Fixture f;
  const std::string first = f.run("frame.create", R"({"rect":[0,0,100,100],"content":"text","text":"Hi\r\nthere"})");
  const std::string second = f.run("frame.create", R"({"rect":[0,0,100,100],"content":"text","caret":false})");
  const json::Value a = testing::parse(first), b = testing::parse(second);
  // A text frame takes one id for itself and the next for its story, so the following frame is 2
  // further on.
  EXPECT_EQ(b["id"].get_u64().value() - a["id"].get_u64().value(), 2u);
  EXPECT_EQ(a["story"].get_u64().value(), a["id"].get_u64().value() + 1);
  // With `caret` false the frame itself is selected and no text selection is left.
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{b["id"].get_u64().value()});
  EXPECT_FALSE(f.slot().selection.text);

  // A fresh fixture, because the second call above replaced the caret that the first one had set.
  Fixture g;
  const json::Value c = testing::parse(g.run("frame.create", R"({"rect":[0,0,100,100],"content":"text","text":"Hi\r\nthere"})"));
  ASSERT_TRUE(g.slot().selection.text);
  EXPECT_TRUE(g.selection().empty());
  // With a caret the text selection takes the place of the object selection. The focus sits at the
  // end of the stored text: "\r\n" is kept as a single "\n", so the offset is 8, not 9.
  EXPECT_EQ(g.slot().selection.text->focus, std::string("Hi\nthere").size());
  EXPECT_EQ(g.doc().stories.at(StoryId(c["story"].get_u64().value()))->text, "Hi\nthere");
}

TEST(FrameCreate, ParentSpreadsAndRefusals) {
  Fixture f;
  // Compares just the start of the answer, since what matters here is success and not the id's
  // value.
  EXPECT_EQ(f.run("frame.create", R"({"rect":[0,0,10,10],"spread":{"kind":"parent","index":0}})").substr(0, 6), "{\"id\":");
  EXPECT_EQ(f.doc().parents.front()->items.size(), 1u);
  testing::expect_refused_unchanged(f, "frame.create", R"({"rect":[0,0,10,10],"spread":{"kind":"parent","index":1}})",
                                    "invalid parameters for `frame.create`: no such spread");
  testing::expect_refused_unchanged(f, "frame.create", R"({"rect":[0,0,10]})",
                                    "invalid parameters for `frame.create`: `rect` must be an array of four numbers "
                                    "[x0, y0, x1, y1]");
  testing::expect_refused_unchanged(f, "line.create", R"({"b":[0,0]})",
                                    "invalid parameters for `line.create`: missing a");
  testing::expect_refused_unchanged(f, "line.create", R"({"a":[0,0],"b":[1,1],"spread":9})", "no spread 9");
  // Two entries are listed, but the second has no `p` and is skipped. The minimum is checked on
  // what is left, one anchor, so the path is refused.
  testing::expect_refused_unchanged(f, "path.create", R"({"anchors":[{"p":[0,0]},{"q":[1,1]}]})",
                                    "invalid parameters for `path.create`: a path needs at least two anchors");

  // An engine with no document: the parameters are fine, so the refusal comes from the missing
  // document.
  engine::Engine closed = engine::create_engine(testing::module_table());
  auto r = engine::execute_command(closed, "frame.create", testing::parse(R"({"rect":[0,0,10,10]})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `frame.create` is not available right now: no document open");
}

TEST(PathCreate, AnchorsSkipMalformedOnesAndSmoothnessFollowsTheHandles) {
  Fixture f;
  // The middle entry has no `p` and is dropped, which leaves two anchors. The handle of the last
  // one is 1e-8 away from its point, which is enough to count as a handle, so the anchor is
  // smooth.
  const json::Value line = testing::parse(f.run(
      "path.create", R"({"anchors":[{"p":[0,0]},{"in":[1,1]},{"p":[10,0],"in":[10.00000001,0]}]})"));
  const doc::Item& item = f.item(ItemId(line["id"].get_u64().value()));
  EXPECT_EQ(item.shape, doc::Shape::kGraphicLine);
  ASSERT_EQ(item.path.subpaths.front().anchors.size(), 2u);
  EXPECT_EQ(item.path.subpaths.front().anchors[1].kind, doc::AnchorKind::kSmooth);

  // Here the handle is 1e-10 away, below the tolerance, so it counts as lying on the point and the
  // anchor is a corner. Closing a path of two anchors also makes it a path and not a line.
  const json::Value corner = testing::parse(f.run(
      "path.create", R"({"anchors":[{"p":[0,0]},{"p":[10,0],"in":[10.0000000001,0]}],"closed":true})"));
  const doc::Item& closed = f.item(ItemId(corner["id"].get_u64().value()));
  EXPECT_EQ(closed.shape, doc::Shape::kPath);
  EXPECT_EQ(closed.path.subpaths.front().anchors[1].kind, doc::AnchorKind::kCorner);
}

TEST(ObjectContent, FramesChangeKindAndStoriesFollow) {
  Fixture f;
  const ItemId frame = f.rect({0, 0, 10, 10});
  EXPECT_EQ(f.run("object.content", fmt::format(R"({{"type":"text","ids":[{}]}})", frame.value)), "null");
  const doc::TextFrame* text = f.item(frame).content.text();
  ASSERT_TRUE(text);
  // Copies the id, because the frame stops referring to the story once its content changes and the
  // last check still needs it.
  const StoryId story = text->story;
  EXPECT_EQ(f.doc().stories.at(story)->frames, std::vector<std::uint64_t>{frame.value});
  // Text to text changes nothing, yet the edit still counts.
  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("object.content", fmt::format(R"({{"type":"text","ids":[{}]}})", frame.value)), "null");
  EXPECT_EQ(f.slot().generation, generation + 1);
  EXPECT_EQ(f.run("object.content", fmt::format(R"({{"type":"graphic","ids":[{}]}})", frame.value)), "null");
  // The frame has no picture to show, so asking for graphic content leaves it unassigned. The
  // story goes with its only frame and is not left without one.
  EXPECT_EQ(f.item(frame).content.kind(), doc::ContentKind::kUnassigned);
  EXPECT_FALSE(f.doc().stories.contains(story));
}

// A data field bound to a frame fills it only with what the frame holds:
// made a text frame, a frame loses its picture or QR code binding (the
// merge put a picture in place of its text), and a text frame made empty
// loses the fields placed in its text; the answer names them and the
// interface is told.
TEST(ObjectContent, BindingsTheNewContentCannotTakeAreRemovedAndTold) {
  Fixture f;
  const ItemId photo = f.rect({0, 0, 10, 10});
  const ItemId code = f.rect({20, 0, 30, 10});
  const ItemId letter = f.rect({40, 0, 90, 50}, "text");
  const StoryId story = f.item(letter).content.text()->story;
  // Builds a placeholder from the parts that differ between the three bindings: id, field, role
  // and what it is anchored to, either an item or a range in a story.
  auto bind = [](std::uint64_t id, std::string field, doc::PlaceholderRole role, doc::PlaceholderAnchor anchor) {
    return doc::Placeholder{id, 1, std::move(field), role, std::move(anchor)};
  };
  f.edit([&](doc::Document& d) {
    d.data_merge.placeholders = {
        bind(900, "Photo", doc::PlaceholderRole::kImage, {doc::PlaceholderAnchor::Item{photo}}),
        bind(901, "Code", doc::PlaceholderRole::kQr, {doc::PlaceholderAnchor::Item{code}}),
        bind(902, "Name", doc::PlaceholderRole::kText, {doc::PlaceholderAnchor::Text{story, 0, 0}}),
    };
    // The label repeats the bound field's name, so removing the binding has to clear the label
    // too; this is checked after the loop.
    doc::item_by_id_mut(d, photo)->extras.mut().label = "<<Photo>>";
  });
  auto fields = [&] {
    std::vector<std::string> out;
    for (const doc::Placeholder& p : f.doc().data_merge.placeholders) out.push_back(p.field);
    return out;
  };
  // The cases run on one document, so `left` lists what remains after all the cases so far: Photo
  // goes first, the QR code binding survives a change to graphic, and Name goes with its text.
  struct Case {
    std::string what, params, answer;
    std::vector<std::string> left;
  } cases[] = {
      {"a picture frame made a text frame", fmt::format(R"({{"type":"text","ids":[{}]}})", photo.value),
       R"({"unbound":["Photo"],"warnings":["a frame that now holds text takes no picture from data merge: its data )"
       R"(field binding was removed"]})",
       {"Code", "Name"}},
      {"a QR code frame made a graphic frame keeps it", fmt::format(R"({{"type":"graphic","ids":[{}]}})", code.value),
       "null", {"Code", "Name"}},
      {"a text frame emptied", fmt::format(R"({{"type":"unassigned","ids":[{}]}})", letter.value),
       R"({"unbound":["Name"],"warnings":["the frame's text was removed, and with it the data fields placed in it"]})",
       {"Code"}},
  };
  for (const Case& c : cases) {
    // Emptied before each command so that the count below belongs to this case alone: one notice
    // when a binding was removed, none when the answer is null.
    f.engine.interface_requests.clear();
    EXPECT_EQ(f.run("object.content", c.params), c.answer) << c.what;
    EXPECT_EQ(fields(), c.left) << c.what;
    EXPECT_EQ(f.engine.interface_requests.size(), c.answer == "null" ? 0u : 1u) << c.what;
  }
  EXPECT_EQ(f.item(photo).extras->label, "");
  ASSERT_FALSE(f.engine.interface_requests.empty());
  EXPECT_EQ(f.engine.interface_requests[0]["kind"].get_string(), std::optional<std::string_view>("notice"));
}

TEST(PathAnchors, EditsWorkInSpreadCoordinatesAndRespectLocks) {
  Fixture f;
  const json::Value made = testing::parse(f.run("path.create", R"({"anchors":[{"p":[0,0]},{"p":[10,0]}]})"));
  const ItemId id(made["id"].get_u64().value());
  // Shifting the item by 100 makes its own coordinates differ from the spread's. The appended
  // point (120, 5) must therefore be stored as (20, 5).
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->xf = Transform::translate(100, 0); });
  EXPECT_EQ(f.run("path.appendAnchor", fmt::format(R"({{"id":{},"anchor":{{"p":[120,5]}}}})", id.value)), "null");
  const auto& anchors = f.item(id).path.subpaths.front().anchors;
  ASSERT_EQ(anchors.size(), 3u);
  EXPECT_EQ(anchors[2].p, (Point{20, 5}));

  // The handles are given in spread coordinates as well, 10 pt either side of the point at (120,
  // 5). They lie on one line through it, so the anchor becomes smooth.
  EXPECT_EQ(f.run("path.setAnchor", fmt::format(R"({{"id":{},"anchor":"last","in":[110,5],"out":[130,5]}})", id.value)),
            "null");
  EXPECT_EQ(f.item(id).path.subpaths.front().anchors[2].kind, doc::AnchorKind::kSmooth);
  EXPECT_EQ(f.run("path.setAnchor", fmt::format(R"({{"id":{},"anchor":"middle","p":[0,0]}})", id.value)),
            "invalid parameters for `path.setAnchor`: anchor: an index, \"first\" or \"last\"");
  // The path has one subpath, so index 3 is out of range and is refused, not ignored.
  EXPECT_EQ(f.run("path.reverse", fmt::format(R"({{"ids":[{}],"subpath":3}})", id.value)),
            "invalid parameters for `path.reverse`: no such subpath");
  EXPECT_EQ(f.run("path.reverse", fmt::format(R"({{"ids":[{}]}})", id.value)), R"({"reversed":1})");
  EXPECT_EQ(f.item(id).path.subpaths.front().anchors.front().p, (Point{20, 5}));

  // Locked by a direct edit, so that the refusal which follows is due to the lock alone.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->locked = true; });
  EXPECT_EQ(f.run("path.close", fmt::format(R"({{"id":{}}})", id.value)),
            "invalid parameters for `path.close`: the path is locked");
  f.edit([&](doc::Document& d) {
    // The lock has to come off first, or the next call could be refused for it. The all-zero
    // transform then collapses the plane to a single point, so there is no way back from spread
    // coordinates to the path's own.
    doc::item_by_id_mut(d, id)->locked = false;
    doc::item_by_id_mut(d, id)->xf = Transform{0, 0, 0, 0, 0, 0};
  });
  testing::expect_refused_unchanged(f, "path.appendAnchor", fmt::format(R"({{"id":{},"anchor":{{"p":[1,1]}}}})", id.value),
                                    "invalid parameters for `path.appendAnchor`: the object's transform can't be inverted");
}

}  // namespace
}  // namespace qw::commands
