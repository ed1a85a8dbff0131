// Create Outlines: text frames become compound paths of their glyphs.
#include "object_test_support.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// Makes a text frame through the frame.create command and hands back the id read from its JSON
// answer. The text is pasted unescaped between quotes, so a caller must write it as JSON already:
// "First\\nSecond" below reaches the parser as a backslash and an n, and becomes two lines.
ItemId text_frame(Fixture& f, Box b, std::string_view text) {
  const std::string r = f.run("frame.create", fmt::format(R"({{"rect":[{},{},{},{}],"content":"text","text":"{}"}})",
                                                          b.x0, b.y0, b.x1, b.y1, text));
  return ItemId(testing::parse(r)["id"].get_u64().value());
}

// Meant for calls that should produce something: it reads element 0, so an answer with an empty
// list has to be compared as text instead, as the empty frame's is below.
ItemId first_result(const std::string& result) { return ItemId(testing::parse(result)["ids"][0].get_u64().value()); }

// Edges may touch, and there is no tolerance: glyphs that reach past the frame by the smallest
// fraction fail the check.
bool inside(const Box& inner, const Box& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Mixes an object without text with frames of one and of two lines in a single call, so that the
// result list, the stacking order and the selection can be checked for each kind together.
TEST(CreateOutlines, OneLineGivesOnePathTwoLinesAGroupInTheFramesPlace) {
  Fixture f;
  // The rectangles below and above have the same bounds, so they are told apart by id. This one is
  // passed to the command, the other is not.
  const ItemId below = f.rect({0, 0, 10, 10});
  const ItemId one = text_frame(f, {100, 100, 400, 160}, "Outline");
  const ItemId two = text_frame(f, {100, 300, 400, 400}, "First\\nSecond");
  const ItemId above = f.rect({0, 0, 10, 10});
  // Read before the command runs, because the frame that leads to the story is replaced by it.
  const StoryId story = f.item(one).content.text()->story;

  const std::string result =
      f.run("type.createOutlines", fmt::format(R"({{"ids":[{},{},{}]}})", below.value, one.value, two.value));
  const json::Value ids = testing::parse(result)["ids"];
  // Answers come in the order of the ids given. The rectangle has no text to outline and is passed
  // through under its own id.
  ASSERT_EQ(ids.as_array()->size(), 3u) << result;
  EXPECT_EQ(ids[0].get_u64(), below.value);
  const ItemId single(ids[1].get_u64().value()), group(ids[2].get_u64().value());

  const doc::Item& path = f.item(single);
  EXPECT_EQ(path.shape, doc::Shape::kPath);
  EXPECT_EQ(path.fill->swatch, "[Black]");
  EXPECT_EQ(path.stroke->swatch, "[None]");
  // The word has seven letters, so more than three subpaths means that several glyphs were
  // gathered into the one path.
  EXPECT_GT(path.path.subpaths.size(), 3u);
  EXPECT_TRUE(inside(doc::item_bounds(path), {100, 100, 400, 160})) << testing::box_text(doc::item_bounds(path));
  // The frame was the story's one frame, so the story has to go with it and not stay behind in the
  // document.
  EXPECT_EQ(doc::story_by_id(f.doc(), story), nullptr);

  const doc::Item& lines = f.item(group);
  ASSERT_TRUE(lines.is_group());
  ASSERT_EQ(lines.content.group()->items.size(), 2u);
  const Box first = doc::item_bounds(*lines.content.group()->items[0]);
  const Box second = doc::item_bounds(*lines.content.group()->items[1]);
  // Page coordinates grow downwards, and neither word has a descender, so the bottom of the first
  // line lies above that of the second.
  EXPECT_LT(first.y1, second.y1);
  EXPECT_TRUE(inside(doc::item_bounds(lines), {100, 300, 400, 400})) << testing::box_text(doc::item_bounds(lines));

  // The replacements take the frames' places in the stacking order.
  const auto& items = f.doc().spreads.front()->items;
  // Two rectangles, one path and one group: the two line paths are held inside the group and do
  // not count here.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->id, below);
  EXPECT_EQ(items[1]->id, single);
  EXPECT_EQ(items[2]->id, group);
  EXPECT_EQ(items[3]->id, above);
  EXPECT_EQ(f.selection(), (std::vector<std::uint64_t>{below.value, single.value, group.value}));
}

TEST(CreateOutlines, EmptyFramesStayAndGroupedFramesKeepTheirPlaceOnThePage) {
  Fixture f;
  const ItemId empty = text_frame(f, {0, 0, 100, 100}, "");
  // A frame with nothing to outline is no error: the call succeeds with an empty list, and the
  // frame is still a text frame afterwards.
  EXPECT_EQ(f.run("type.createOutlines", fmt::format(R"({{"ids":[{}]}})", empty.value)), R"({"ids":[]})");
  EXPECT_TRUE(f.item(empty).content.text());

  const ItemId framed = text_frame(f, {100, 100, 400, 160}, "Moved");
  const ItemId other = f.rect({0, 0, 10, 10});
  const std::string g = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", framed.value, other.value));
  const ItemId group_id(testing::parse(g)["id"].get_u64().value());
  // Shifts the group down by 200 while the frame inside keeps its own coordinates. Its box of 100
  // to 160 therefore shows on the page at 300 to 360, which is where the outline must land.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, group_id)->xf = Transform{1, 0, 0, 1, 0, 200}; });
  const ItemId outline = first_result(f.run("type.createOutlines", fmt::format(R"({{"ids":[{}]}})", framed.value)));
  const auto& top = f.doc().spreads.front()->items;
  // The outline is a top-level item at the end of the list, no longer a child of the group, so the
  // group's shift has to be carried over into the outline itself.
  EXPECT_EQ(top.back()->id, outline);
  EXPECT_TRUE(inside(doc::item_bounds(*top.back()), {100, 300, 400, 360}))
      << testing::box_text(doc::item_bounds(*top.back()));
}


TEST(CreateOutlines, VerticalLinesStayWhereTheyWereDrawn) {
  Fixture f;
  const std::string r = f.run(
      "frame.create", R"({"rect":[100,100,200,400],"content":"text","text":"Down\nAgain","vertical":true})");
  const ItemId id(testing::parse(r)["id"].get_u64().value());
  const ItemId group = first_result(f.run("type.createOutlines", fmt::format(R"({{"ids":[{}]}})", id.value)));
  ASSERT_TRUE(f.item(group).is_group());
  ASSERT_EQ(f.item(group).content.group()->items.size(), 2u);
  EXPECT_TRUE(inside(doc::item_bounds(f.item(group)), {100, 100, 200, 400}))
      << testing::box_text(doc::item_bounds(f.item(group)));
  // Vertical lines run from right to left.
  const Box first = doc::item_bounds(*f.item(group).content.group()->items[0]);
  const Box second = doc::item_bounds(*f.item(group).content.group()->items[1]);
  EXPECT_GT(first.x0, second.x0);
}

TEST(CreateOutlines, OneCompoundPathPerPaintInALine) {
  Fixture f;
  const ItemId id = text_frame(f, {100, 100, 400, 160}, "one two six");
  const StoryId story = f.item(id).content.text()->story;
  f.edit([&](doc::Document& d) {
    // The runs are written straight into the story, past the text commands, so the edit must keep
    // the run lengths and the revision right by itself.
    doc::Story& s = *doc::story_by_id_mut(d, story);
    doc::CharRun black, paper, stroked;
    black.len = 4;
    paper.len = 4;
    paper.format.mut().over.fill = "[Paper]";
    stroked.len = 3;
    stroked.format.mut().over.stroke = "[Black]";
    stroked.format.mut().over.stroke_weight = 2;
    stroked.format.mut().over.stroke_tint = 0.5f;
    stroked.format.mut().over.stroke_behind_fill = true;
    // The lengths add up to the 11 characters of the text: 4 for "one ", 4 for "two " and 3 for
    // "six". The spaces belong to the runs before them.
    s.chars = {black, paper, stroked};
    ++s.rev;
  });
  const ItemId group = first_result(f.run("type.createOutlines", fmt::format(R"({{"ids":[{}]}})", id.value)));
  // A group although there is a single line: three paints need three paths, and a group holds them
  // together.
  ASSERT_TRUE(f.item(group).is_group());
  const auto& items = f.item(group).content.group()->items;
  ASSERT_EQ(items.size(), 3u);
  // In order of first appearance, each a compound path of its glyphs.
  EXPECT_EQ(items[0]->fill->swatch, "[Black]");
  EXPECT_EQ(items[0]->stroke->swatch, "[None]");
  EXPECT_EQ(items[1]->fill->swatch, "[Paper]");
  // Three letters give at least three contours, and the counter of the o adds one, so the whole
  // word is in this path.
  EXPECT_GT(items[1]->path.subpaths.size(), 2u);
  EXPECT_EQ(items[2]->stroke->swatch, "[Black]");
  EXPECT_EQ(items[2]->stroke->weight, 2);
  EXPECT_EQ(items[2]->stroke->tint, 0.5f);
  // A stroke painted behind the fill shows just its outer half, which the path expresses as a
  // stroke aligned to the outside.
  EXPECT_EQ(items[2]->stroke->align, doc::StrokeAlign::kOutside);
  // The glyph positions are in the path points themselves, so no child carries an offset of its
  // own.
  for (const auto& child : items) EXPECT_EQ(child->xf, Transform{});
}

TEST(CreateOutlines, TypeOnAPathFollowsThePathAsThePageDrawsIt) {
  Fixture f;
  // A line running down the page, moved by its transform: the glyphs stand
  // one below the other along it, turned a quarter.
  const ItemId id(testing::parse(f.run("line.create", R"({"a":[100,100],"b":[100,400]})"))["id"].get_u64().value());
  f.run("type.onPath", fmt::format(R"({{"id":{},"text":"Outlines"}})", id.value));
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->xf = Transform::translate(50, 20); });
  // A copy, not a reference: the command replaces the item, while its path and transform are
  // needed before that to work out the expected box.
  const doc::Item typed = f.item(id);
  // The expected position is built from the composer's own steps: compose the story, place its
  // glyphs on the path, take their bounds and apply the item's transform. The outline must then
  // agree with that to within 1e-6.
  const compose::ComposedStory story = compose::compose_story(f.doc(), typed.content.text()->story, {});
  ASSERT_EQ(story.frames.size(), 1u);
  const compose::GlyphPathSet drawn = compose::place_glyphs_on_path(
      story, story.frames.front(), geom::convert_path_data_to_bez_path(typed.path), *typed.content.text()->options->path);
  // One set holds the whole word, so the bounds of the first entry are the bounds of the text.
  ASSERT_EQ(drawn.size(), 1u);
  const Box page = geom::path_bounds(drawn.front().path).value().transformed(typed.xf);

  const ItemId outline = first_result(f.run("type.createOutlines", fmt::format(R"({{"ids":[{}]}})", id.value)));
  const doc::Item& made = f.item(outline);
  EXPECT_EQ(made.shape, doc::Shape::kPath);
  const Box b = doc::item_bounds(made);
  EXPECT_NEAR(b.x0, page.x0, 1e-6);
  EXPECT_NEAR(b.y0, page.y0, 1e-6);
  EXPECT_NEAR(b.x1, page.x1, 1e-6);
  EXPECT_NEAR(b.y1, page.y1, 1e-6);
  // Set straight, the word would lie across the line instead.
  EXPECT_GT(b.height(), 3 * b.width()) << testing::box_text(b);
  // The transform puts the line at x 150, from y 120 to 420. The box allows 20 points to either
  // side of it for the height of the letters.
  EXPECT_TRUE(inside(b, {130, 120, 170, 420})) << testing::box_text(b);
}

}  // namespace
}  // namespace qw::commands
