// Anchored objects: items moved into story text at a byte position, their
// position options, releasing one back onto the page, and the list.
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "special_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::expect_refused_unchanged;
using testing::Fixture;
using testing::id_of;
using testing::special_context;

// Three bytes long, so each object put into a story moves the byte positions after it by 3.
const std::string kMarker = "\xee\x80\x8e";

// A text frame at (100, 100)–(400, 400) holding `text`; its story id.
StoryId text_story(Fixture& f, std::string_view text) {
  // `text` is pasted into the JSON as it stands, so it must not hold quotes or backslashes. The
  // doubled braces come out of `fmt::format` as single ones.
  const std::string out = f.run(
      "frame.create", fmt::format(R"({{"rect":[100,100,400,400],"content":"text","text":"{}"}})", text));
  return StoryId(id_of(out, "story").value);
}

// The id must name a story in the document, as the lookup is dereferenced at once. Tests call this
// again for each check, so they read the story as the last command left it.
const doc::Story& story(Fixture& f, StoryId id) { return *doc::story_by_id(f.doc(), id); }

TEST(Anchored, InsertTwoRectanglesAtByteFive) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "Hello world");
  const ItemId a = f.rect({10, 20, 30, 40});
  const ItemId b = f.rect({50, 60, 80, 70});
  // The `pos` in the reply is the byte after the last marker: 5 for the insertion point plus two
  // markers of 3 bytes gives 11.
  EXPECT_EQ(f.run("anchored.insert", fmt::format(R"({{"ids":[{},{}],"story":{},"pos":5}})", a.value, b.value, s.value)),
            fmt::format(R"({{"pos":11,"story":{}}})", s.value));
  EXPECT_EQ(story(f, s).text, "Hello" + kMarker + kMarker + " world");
  ASSERT_EQ(story(f, s).extras->objects.size(), 2u);
  EXPECT_EQ(story(f, s).extras->objects[0]->item.id, a);
  // Anchoring keeps the size and drops the place on the page: (10, 20)–(30, 40) becomes a 20 by 20
  // box at the origin.
  EXPECT_EQ(box_text(doc::item_bounds(story(f, s).extras->objects[0]->item)), "0 0 20 20");
  EXPECT_EQ(box_text(doc::item_bounds(story(f, s).extras->objects[1]->item)), "0 0 30 10");
  // The item keeps its id inside the story's object list, but the document's lookup by id no
  // longer finds it, so a page command can't reach it by that id.
  EXPECT_FALSE(doc::item_by_id(f.doc(), a));
  EXPECT_TRUE(f.selection().empty());
  ASSERT_TRUE(f.slot().selection.text);
  // The caret replaces the object selection and stands after both markers, at the position the
  // reply gave.
  EXPECT_EQ(f.slot().selection.text->focus, 11u);

  const std::string list = f.run("anchored.list", fmt::format(R"({{"story":{}}})", s.value));
  // The second marker starts one marker further on than the first, at 5 + 3 = 8, although both
  // objects were inserted with one `pos`.
  EXPECT_NE(list.find(R"("index":1,"pos":8)"), std::string::npos) << list;
  EXPECT_NE(list.find(R"("size":[30.0,10.0])"), std::string::npos) << list;
}

TEST(Anchored, InsertPositionDefaultsAndLimits) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "abc");
  f.run("anchored.insert", fmt::format(R"({{"ids":[{}],"story":{}}})", f.rect({0, 0, 5, 5}).value, s.value));
  EXPECT_EQ(story(f, s).text, "abc" + kMarker);
  // 999 is past the end, so it is cut to the text's length. That is now 6 bytes, three letters and
  // one marker, and the new marker follows the first.
  f.run("anchored.insert",
        fmt::format(R"({{"ids":[{}],"story":{},"pos":999}})", f.rect({0, 0, 5, 5}).value, s.value));
  EXPECT_EQ(story(f, s).text, "abc" + kMarker + kMarker);

  // Inside a character the marker goes before it, never splitting it.
  const StoryId accented = text_story(f, "\xc3\xa9t\xc3\xa9");
  // Byte 1 falls between the two bytes of the first character, so the position steps back to 0,
  // not on to 2.
  f.run("anchored.insert",
        fmt::format(R"({{"ids":[{}],"story":{},"pos":1}})", f.rect({0, 0, 5, 5}).value, accented.value));
  EXPECT_EQ(story(f, accented).text, kMarker + "\xc3\xa9t\xc3\xa9");
}

TEST(Anchored, RefusedInsertions) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "abc");
  // The text frame sits inside a group, so a check of the named item's own content would miss it;
  // the refusal needs a walk through the nested items.
  const ItemId text_frame = f.rect({0, 200, 50, 250}, "text");
  const ItemId box = f.rect({0, 0, 10, 10});
  const std::string grouped = f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", text_frame.value, box.value));
  const ItemId group = id_of(grouped);
  const std::string p = "invalid parameters for `anchored.insert`: ";
  expect_refused_unchanged(f, "anchored.insert", fmt::format(R"({{"ids":[{}],"story":{}}})", group.value, s.value),
                           p + "text frames can't be anchored yet");
  // An id that names nothing is stopped before the handler runs, hence the wording about
  // availability in place of the usual `invalid parameters`.
  expect_refused_unchanged(f, "anchored.insert", fmt::format(R"({{"ids":[4242],"story":{}}})", s.value),
                           "command `anchored.insert` is not available right now: no object with id 4242");
  // Called past the engine's check, the handler names the missing item itself.
  const engine::CommandDescriptor* row = special_context()->table->find("anchored.insert");
  EXPECT_EQ(row->run(f.engine, qw::engine::DeclaredView(testing::parse(fmt::format(R"({{"ids":[4242],"story":{}}})", s.value)))).error().display(),
            p + "no item 4242");
  expect_refused_unchanged(f, "anchored.insert", fmt::format(R"({{"story":{}}})", s.value), p + "missing ids");
  // A caret left in story text would stand in for `story`, so it is cleared to reach the message
  // below.
  f.slot().selection.text.reset();
  expect_refused_unchanged(f, "anchored.insert", R"({"ids":[]})",
                           p + "give `story` or place the insertion point in story text");
  // An empty `ids` list does not hide a bad option: the alignment is still checked and refused.
  // Option errors carry the prefix `anchored`, not the full command name.
  expect_refused_unchanged(f, "anchored.insert", fmt::format(R"({{"ids":[],"story":{},"align":"middle","position":"aboveLine"}})", s.value),
                           "invalid parameters for `anchored`: unknown align `middle`");
}

TEST(Anchored, OptionsTakeTheObjectAfterTheCaret) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "ab");
  f.run("anchored.insert", fmt::format(R"({{"ids":[{},{}],"story":{},"pos":1}})", f.rect({0, 0, 5, 5}).value,
                                       f.rect({0, 0, 6, 6}).value, s.value));
  // The text is `a`, two markers, `b`. The markers start at bytes 1 and 4, so a caret at 4 stands
  // just before the second object, which is index 1.
  f.slot().selection.text = engine::TextCaret{s, 4, 4, std::nullopt, std::nullopt};
  const std::string out = f.run("anchored.options", R"({"position":"custom"})");
  EXPECT_EQ(out,
            R"({"position":{"keep_within_column":false,"kind":"custom","object_point":0,"ref_point":0,)"
            R"("x_offset":0.0,"x_relative":"textFrame","y_offset":0.0,"y_relative":"anchor"}})")
      << out;
  // Only the object after the caret changes. The first still has the inline position that an
  // insertion without options gives.
  EXPECT_TRUE(std::holds_alternative<doc::InlinePosition>(story(f, s).extras->objects[0]->position));
  EXPECT_TRUE(std::holds_alternative<doc::CustomPosition>(story(f, s).extras->objects[1]->position));

  const std::string p = "invalid parameters for `";
  expect_refused_unchanged(f, "anchored.options",
                           fmt::format(R"({{"story":{},"index":0,"position":"custom","xRelative":"page"}})", s.value),
                           p + "anchored`: `xRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge");
  // A reference or an alignment the position does not read is refused all
  // the same, where it was taken as done.
  expect_refused_unchanged(f, "anchored.options",
                           fmt::format(R"({{"story":{},"index":0,"position":"inline","yRelative":"page"}})", s.value),
                           p + "anchored`: `yRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge");
  expect_refused_unchanged(f, "anchored.options",
                           fmt::format(R"({{"story":{},"index":0,"position":"custom","align":"middle"}})", s.value),
                           p + "anchored`: unknown align `middle`");
  expect_refused_unchanged(f, "anchored.options", fmt::format(R"({{"story":{},"index":0,"position":"floating"}})", s.value),
                           p + "anchored`: unknown position `floating`");
  // Two objects make 0 and 1 the valid indexes.
  expect_refused_unchanged(f, "anchored.options", fmt::format(R"({{"story":{},"index":5}})", s.value),
                           p + "anchored.options`: no such anchored object");
  // At byte 0 the next character is `a`. A marker has to start right at the caret; the command
  // does not search ahead for one.
  f.slot().selection.text = engine::TextCaret{s, 0, 0, std::nullopt, std::nullopt};
  expect_refused_unchanged(f, "anchored.options", "{}", p + "anchored.options`: no anchored object at the insertion point");

  // A negative point is refused by name; reference points above 8 are capped.
  expect_refused_unchanged(f, "anchored.options",
                           fmt::format(R"({{"story":{},"index":1,"refPoint":12,"objectPoint":-1}})", s.value),
                           p + "anchored.options`: `objectPoint` must be a non-negative integer");
  // The same request with `objectPoint` at 0 goes through, so the refusal above came from the
  // negative number alone. The 12 comes back as 8.
  const std::string capped =
      f.run("anchored.options", fmt::format(R"({{"story":{},"index":1,"refPoint":12,"objectPoint":0}})", s.value));
  EXPECT_NE(capped.find(R"("object_point":0,"ref_point":8)"), std::string::npos) << capped;
}

TEST(Anchored, ReleasePutsTheObjectWhereItIsDrawn) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "Hello");
  const ItemId box = f.rect({0, 0, 20, 10});
  f.run("anchored.insert", fmt::format(R"({{"ids":[{}],"story":{},"pos":0}})", box.value, s.value));
  // Read before the release, because the object does not get its old id back: it is given a new
  // one, counted on from this value.
  const std::uint64_t before = f.doc().next_id;
  const std::string out = f.run("anchored.release", fmt::format(R"({{"story":{},"index":0}})", s.value));
  const ItemId released = id_of(out);
  EXPECT_EQ(released.value, before + 1) << out;
  EXPECT_EQ(story(f, s).text, "Hello");
  EXPECT_TRUE(story(f, s).extras->objects.empty());
  const Box b = f.bounds(released);
  EXPECT_NEAR(b.width(), 20, 1e-6);
  EXPECT_GE(b.x0, 100);
  // Size is checked closely but place only loosely, since it depends on how the text is laid out.
  // The frame spans 100 to 400, and the object may rise up to 20 above its top.
  EXPECT_GE(b.y0, 100 - 20);
  EXPECT_LT(b.y1, 400);
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{released.value});

  // A story that is not there is named as such; an index past its objects
  // is the missing object.
  const std::string p = "invalid parameters for `anchored.release`: ";
  expect_refused_unchanged(f, "anchored.release", R"({"story":999999,"index":0})", p + "no such story");
  // Index 0 was valid until the release above emptied the list.
  expect_refused_unchanged(f, "anchored.release", fmt::format(R"({{"story":{},"index":0}})", s.value),
                           p + "no such anchored object");
}

// An object the composer could not place (overset) keeps its own
// transform and lands on the first spread.
TEST(Anchored, ReleaseOfAnOversetObject) {
  Fixture f(special_context());
  // 600 letters can't fit in a frame of 60 by 20 points. The insertion below gives no `pos`, so
  // its marker goes after all of them, in the part that is not laid out.
  const std::string made = f.run("frame.create", R"({"rect":[100,100,160,120],"content":"text","text":")" +
                                                     std::string(600, 'w') + "\"}");
  const StoryId s(id_of(made, "story").value);
  f.run("anchored.insert", fmt::format(R"({{"ids":[{}],"story":{}}})", f.rect({300, 300, 320, 310}).value, s.value));
  const ItemId released = id_of(f.run("anchored.release", fmt::format(R"({{"story":{},"index":0}})", s.value)));
  ASSERT_TRUE(doc::item_by_id(f.doc(), released));
  // The rectangle was drawn at (300, 300), but anchoring had already moved it to the origin, and
  // with no laid-out place to use it stays there.
  EXPECT_EQ(box_text(f.bounds(released)), "0 0 20 10");
  EXPECT_EQ(f.doc().spreads.front()->items.back()->id, released);
}

TEST(Anchored, ListStopsWhereMarkersOrObjectsRunOut) {
  Fixture f(special_context());
  const StoryId s = text_story(f, "x");
  f.run("anchored.insert", fmt::format(R"({{"ids":[{}],"story":{},"pos":0}})", f.rect({0, 0, 5, 5}).value, s.value));
  f.edit([&](doc::Document& d) {
    doc::Story& st = doc::story_make_mut(*doc::story_ref_by_id(d, s));
    // The story now has two markers and one object. The list pairs them in order and ends with the
    // shorter side, so there is no entry 1.
    st.text += kMarker;  // a marker without an object
  });
  const std::string list = f.run("anchored.list", "{}");
  EXPECT_NE(list.find(R"("index":0)"), std::string::npos) << list;
  EXPECT_EQ(list.find(R"("index":1)"), std::string::npos) << list;
  // `run` hands back the message of a refused command as its result, so a refusal can be compared
  // like any other reply.
  EXPECT_EQ(f.run("anchored.list", R"({"story":999})"), "invalid parameters for `anchored.list`: no such story");
}

}  // namespace
}  // namespace qw::commands
