// Math expressions in the document: typesetting alone, frames on a spread,
// inline objects at the insertion point, editing in place, one asset per
// formula and size.
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/queries_pages.hpp"
#include "special_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::expect_refused_unchanged;
using testing::Fixture;
using testing::id_of;
using testing::special_context;

// Checks typesetting and placing together: "math.svg" only reports a picture and its size, and
// this helper uses the reported height as the yardstick for the frames "math.insert" makes.
// "math.insert" makes a new frame, replaces the formula of the object named by `id`, or sets the
// formula inline when the slot has a text caret outside a table cell. The tests put that caret
// into the slot directly, since the selection is shared state that steers the command. The helper
// needs a call that succeeds, because it unwraps the reply.
double svg_height(Fixture& f, double size) {
  auto v = json::parse(f.run("math.svg", fmt::format(R"({{"latex":"x","size":{}}})", size))).value();
  return v["height"].get_f64().value();
}

TEST(MathCommands, SvgTypesetsWithoutPlacing) {
  Fixture f(special_context());
  const auto before = f.slot().document;
  auto v = json::parse(f.run("math.svg", R"({"latex":"x"})")).value();
  EXPECT_TRUE(std::string(v["svg"].get_string().value()).starts_with("<svg "));
  EXPECT_GT(v["width"].get_f64().value(), 0);
  EXPECT_GT(v["height"].get_f64().value(), 0);
  // The same pointer means that no new document was made, not merely an equal one.
  EXPECT_EQ(f.slot().document.get(), before.get());
  // Sizes above 400 still grow here; only "math.insert" limits them.
  EXPECT_GT(svg_height(f, 1000), svg_height(f, 400));

  const std::string p = "invalid parameters for `math.svg`: ";
  expect_refused_unchanged(f, "math.svg", "{}", p + "`latex` required");
  expect_refused_unchanged(f, "math.svg", R"({"latex":"x","size":0})", p + "`size` must be more than 0");
  expect_refused_unchanged(f, "math.svg", R"({"latex":"x","size":-12})", p + "`size` must be more than 0");
  // The value is still a finite double and more than 0, so it passes the first check and needs the
  // upper one.
  expect_refused_unchanged(f, "math.svg", R"({"latex":"x","size":1.7e308})", p + "`size` is too large");
  expect_refused_unchanged(f, "math.insert", R"({"size":12})", "invalid parameters for `math.insert`: `latex` required");
}

TEST(MathCommands, InsertsAFrameAtTheMarginCornerWithClampedSize) {
  Fixture f(special_context());
  const std::string out = f.run("math.insert", R"({"latex":"x","size":1})");
  const ItemId id = id_of(out);
  const doc::Item& item = f.item(id);
  EXPECT_EQ(item.name, "Math");
  EXPECT_EQ(item.extras->alt_text, "x");
  ASSERT_TRUE(item.content.graphic());
  const doc::Asset& asset = *f.doc().assets.at(item.content.graphic()->asset);
  EXPECT_EQ(asset.name, "math.svg");
  EXPECT_EQ(asset.mime, "image/svg+xml");
  const Box margins = engine::page_margin_box(f.doc().spreads.front()->pages.front());
  const Box b = doc::path_box(item.path);
  EXPECT_DOUBLE_EQ(b.x0, margins.x0);
  EXPECT_DOUBLE_EQ(b.y0, margins.y0);
  // The size of 1 is raised to 2, so the frame is as high as a picture typeset at 2. Without `x`
  // and `y` its corner is the margin corner of the first page.
  EXPECT_NEAR(b.height(), svg_height(f, 2), 1e-9);
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{id.value});

  const ItemId big = id_of(f.run("math.insert", R"({"latex":"x","size":1000,"x":5,"y":6})"));
  // At the other end 1000 is cut to 400, and the given `x` and `y` take the place of the margin
  // corner.
  EXPECT_NEAR(doc::path_box(f.item(big).path).height(), svg_height(f, 400), 1e-9);
  EXPECT_EQ(doc::path_box(f.item(big).path).x0, 5);
  EXPECT_EQ(doc::path_box(f.item(big).path).y0, 6);
}

TEST(MathCommands, SameFormulaTwiceSharesOneAsset) {
  Fixture f(special_context());
  const std::uint64_t start = f.doc().next_id;
  const ItemId a = id_of(f.run("math.insert", R"({"latex":"a^2+b^2"})"));
  // A quoted number isn't an id. The refusal leaves the document as it was, so it uses up no ids
  // in the count checked below.
  testing::expect_refused_unchanged(f, "math.insert", R"({"latex":"a^2+b^2","id":"7"})",
                                    "invalid parameters for `math.insert`: `id` must be a non-negative integer");
  const ItemId b = id_of(f.run("math.insert", R"({"latex":"a^2+b^2"})"));
  EXPECT_NE(a, b);
  // Two accepted calls move the counter by 4, yet both frames point to one stored asset.
  EXPECT_EQ(f.doc().next_id, start + 4);
  EXPECT_EQ(f.item(a).content.graphic()->asset, f.item(b).content.graphic()->asset);
  EXPECT_EQ(f.doc().assets.size(), 1u);
}

TEST(MathCommands, EditKeepsPlaceIdAndName) {
  Fixture f(special_context());
  const ItemId id = id_of(f.run("math.insert", R"({"latex":"x","x":100,"y":100})"));
  f.edit([&](doc::Document& d) {
    doc::Item* item = doc::item_by_id_mut(d, id);
    // A shift on the item itself shows whether editing keeps the transform as well as the path's
    // corner.
    item->xf = Transform{1, 0, 0, 1, 50, 0};
    item->name = "Formula 1";
  });
  // The doubled backslash is JSON's escape and the doubled braces are fmt's, so the command
  // receives \frac{a}{b}, as the alt text shows.
  EXPECT_EQ(f.run("math.insert", fmt::format(R"({{"id":{},"latex":"\\frac{{a}}{{b}}"}})", id.value)),
            fmt::format(R"({{"id":{}}})", id.value));
  const doc::Item& item = f.item(id);
  EXPECT_EQ(item.extras->alt_text, "\\frac{a}{b}");
  EXPECT_EQ(item.name, "Formula 1");
  // 100 from the path plus the shift of 50 gives 150. Only the corner is compared, since width and
  // height follow the new formula.
  EXPECT_EQ(box_text(f.bounds(id)).substr(0, 7), "150 100");
  EXPECT_GT(doc::path_box(item.path).height(), 20);

  const std::string p = "invalid parameters for `math.insert`: ";
  expect_refused_unchanged(f, "math.insert", R"({"id":4242,"latex":"y"})", p + "no such object");
  const ItemId text = f.rect({0, 0, 50, 50}, "text");
  expect_refused_unchanged(f, "math.insert", fmt::format(R"({{"id":{},"latex":"y"}})", text.value),
                           p + "not a math expression");
}

TEST(MathCommands, InlineAtTheInsertionPointReplacesTheRange) {
  Fixture f(special_context());
  const std::string made =
      f.run("frame.create", R"({"rect":[100,100,400,400],"content":"text","text":"Hello world"})");
  const StoryId s(id_of(made, "story").value);
  // Selects " world", bytes 5 to 11. The object's marker character is three bytes long, so the
  // caret ends at 5 + 3 = 8 with both ends together.
  f.slot().selection.text = engine::TextCaret{s, 5, 11, std::nullopt, std::nullopt};
  EXPECT_EQ(f.run("math.insert", R"({"latex":"x"})"), R"({"inline":true,"pos":8})");
  const doc::Story& story = *doc::story_by_id(f.doc(), s);
  EXPECT_EQ(story.text, "Hello\xee\x80\x8e");
  // The text holds only the marker; the formula's item itself is kept in the story's list of
  // objects.
  ASSERT_EQ(story.extras->objects.size(), 1u);
  EXPECT_EQ(story.extras->objects[0]->item.extras->alt_text, "x");
  EXPECT_EQ(f.slot().selection.text->anchor, 8u);
  EXPECT_EQ(f.slot().selection.text->focus, 8u);

  // In a table cell the formula becomes a frame and the caret stays.
  f.edit([&](doc::Document& d) {
    doc::insert_table_into_story(*doc::story_by_id_mut(d, s), 0, doc::new_table(1, 1, 1, 0, 0, 100));
  });
  const engine::TextCaret in_cell{s, 0, 0, std::nullopt, engine::CellRef{1, 0, 0}};
  f.slot().selection.text = in_cell;
  const ItemId frame = id_of(f.run("math.insert", R"({"latex":"y"})"));
  EXPECT_TRUE(doc::item_by_id(f.doc(), frame));
  EXPECT_EQ(f.slot().selection.text, in_cell);
}

}  // namespace
}  // namespace qw::commands
