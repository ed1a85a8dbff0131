// Type on a path: putting text on a path, its brackets and taking it off.
#include "object_test_support.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// A 300 pt straight path with type on it; the id.
ItemId typed_line(Fixture& f) {
  // The line runs from (0,0) to (300,0), so distances along the path can be checked against a
  // length of exactly 300 pt in the bracket tests below.
  const std::string r = f.run("line.create", R"({"a":[0,0],"b":[300,0]})");
  const ItemId id(testing::parse(r)["id"].get_u64().value());
  // The new story takes the id right after the line's, as both come from one counter: a line with
  // id 7 gets story 8. The text is two characters long and carries no options, so start is 0, end
  // is open and the type stands on the baseline.
  EXPECT_EQ(f.run("type.onPath", fmt::format(R"({{"id":{},"text":"Hi"}})", id.value)),
            fmt::format(R"({{"story":{}}})", id.value + 1));
  return id;
}

TEST(TypeOnPath, MakesAStoryAndPutsTheCursorInIt) {
  Fixture f;
  const std::string r = f.run("frame.create", R"({"rect":[0,0,100,100],"shape":"ellipse","content":"unassigned"})");
  const ItemId oval(testing::parse(r)["id"].get_u64().value());
  // The oval is locked and the command must still work on it. The right-to-left binding is set
  // here so that the story's direction further down can be seen to come from the document and not
  // from a fixed default.
  f.edit([&](doc::Document& d) {
    d.settings.right_to_left_binding = true;
    doc::item_by_id_mut(d, oval)->locked = true;
  });
  // next_id holds the last id given out, so the story will get the one above it. It has to be read
  // before the command runs, because the command moves the counter on.
  const std::uint64_t story = f.doc().next_id + 1;
  // One call covers three conversions: a start below zero, a Windows line end inside the text, and
  // an align given as a map with a null value instead of as a plain word.
  EXPECT_EQ(f.run("type.onPath", fmt::format(R"({{"id":{},"text":"Hel\r\nlo","start":-20,"align":{{"center":null}}}})",
                                             oval.value)),
            fmt::format(R"({{"story":{}}})", story));
  const doc::TextFrame* text = f.item(oval).content.text();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->story, StoryId(story));
  // The start of -20 was raised to 0, the end stays open and the map form of align was read as
  // centre.
  EXPECT_EQ(text->options->path, (doc::PathType{0, std::nullopt, false, doc::PathAlign::kCenter}));
  const doc::Story& s = *doc::story_by_id(f.doc(), StoryId(story));
  EXPECT_EQ(s.text, "Hel\nlo");
  EXPECT_EQ(s.direction, doc::TextDirection::kRightToLeft);
  EXPECT_EQ(s.frames, std::vector<std::uint64_t>{oval.value});
  ASSERT_TRUE(f.slot().selection.text.has_value());
  // The cursor stands behind the last character: "Hel", one line break and "lo" make 6. Had the
  // carriage return been kept it would be 7.
  EXPECT_EQ(f.slot().selection.text->focus, 6u);
  // Text and item selection exclude each other here: with the cursor in the story, the oval itself
  // is no longer selected.
  EXPECT_TRUE(f.selection().empty());
}

TEST(TypeOnPath, Refusals) {
  Fixture f;
  const ItemId text = f.rect({0, 0, 10, 10}, "text");
  const ItemId graphic = f.rect({0, 0, 10, 10}, "graphic");
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, graphic)->content.value = doc::Graphic{}; });
  // A frame without content passes the checks on what the object holds, so the bad align values
  // are what gets refused.
  const ItemId empty = f.rect({0, 0, 10, 10});
  struct Case {
    std::string params;
    std::string_view error;
  } cases[] = {
      {"{}", "invalid parameters for `type.onPath`: missing id"},
      {fmt::format(R"({{"id":{}}})", text.value), "invalid parameters for `type.onPath`: the object already holds text"},
      {fmt::format(R"({{"id":{}}})", graphic.value),
       "invalid parameters for `type.onPath`: type goes on empty paths, lines and shapes"},
      {fmt::format(R"({{"id":{},"align":null}})", empty.value),
       "invalid parameters for `type.onPath`: align: invalid type: unit value, expected string or map"},
  };
  for (const Case& c : cases) testing::expect_refused_unchanged(f, "type.onPath", c.params, c.error);
  // The names are matched with their case, so "Center" is refused where "center" is a valid word.
  // Only the start of the message and the refused word are checked, which leaves the rest of its
  // wording open.
  const std::string bad_align = f.run("type.onPath", fmt::format(R"({{"id":{},"align":"Center"}})", empty.value));
  EXPECT_TRUE(bad_align.starts_with("invalid parameters for `type.onPath`: align: ")) << bad_align;
  EXPECT_NE(bad_align.find("Center"), std::string::npos) << bad_align;
}

TEST(TypePathOptions, BracketsStayOnThePathAndInOrder) {
  // A start of 500 is brought back to the path's length of 300. An end of 299.995 lies so close to
  // 300 that it counts as the end of the path and is stored as null.
  struct Case {
    std::string_view params;
    std::string_view result;
  } cases[] = {
      {R"("start":500)", R"({"align":"baseline","end":null,"flip":false,"start":300.0})"},
      {R"("end":299.995)", R"({"align":"baseline","end":null,"flip":false,"start":0.0})"},
      {R"("end":50,"flip":true,"align":"descender")", R"({"align":"descender","end":50.0,"flip":true,"start":0.0})"},
      {R"("start":"far")", "invalid parameters for `type.pathOptions`: `start` must be a number"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh line with start 0 and an open end, so the brackets one case
    // sets can't colour the reply of the next.
    Fixture f;
    const ItemId id = typed_line(f);
    EXPECT_EQ(f.run("type.pathOptions", fmt::format(R"({{"id":{},{}}})", id.value, c.params)), c.result) << c.params;
  }
  // start 100 against an end of 50: the start gives way; given together,
  // a start after the end is refused by name.
  Fixture f;
  const ItemId id = typed_line(f);
  f.run("type.pathOptions", fmt::format(R"({{"id":{},"end":50}})", id.value));
  EXPECT_EQ(f.run("type.pathOptions", fmt::format(R"({{"id":{},"start":100}})", id.value)),
            R"({"align":"baseline","end":50.0,"flip":false,"start":50.0})");
  testing::expect_refused_unchanged(f, "type.pathOptions", fmt::format(R"({{"id":{},"start":100,"end":50}})", id.value),
                                    "invalid parameters for `type.pathOptions`: `start` (100 pt) is after `end` (50 pt)");
  testing::expect_refused_unchanged(f, "type.pathOptions", fmt::format(R"({{"id":{},"end":"far"}})", id.value),
                                    "invalid parameters for `type.pathOptions`: end: a distance or null");
  const ItemId plain = f.rect({0, 0, 10, 10});
  testing::expect_refused_unchanged(f, "type.pathOptions", fmt::format(R"({{"id":{}}})", plain.value),
                                    "invalid parameters for `type.pathOptions`: not type on a path");
  // Without an id the command goes by the selection, so the selection has to be emptied to reach
  // this refusal.
  f.slot().selection = {};
  testing::expect_refused_unchanged(f, "type.pathOptions", "{}",
                                    "invalid parameters for `type.pathOptions`: select type on a path");
}

TEST(TypePathOptions, AStartBeyondThePathStaysUntilAStartIsGiven) {
  Fixture f;
  const std::string r = f.run("line.create", R"({"a":[0,0],"b":[300,0]})");
  const ItemId id(testing::parse(r)["id"].get_u64().value());
  // type.onPath keeps 5000 as given although the path is 300 pt long. Setting only the flip
  // afterwards must not pull it back, while a start given to type.pathOptions would be held to the
  // path.
  f.run("type.onPath", fmt::format(R"({{"id":{},"start":5000}})", id.value));
  EXPECT_EQ(f.run("type.pathOptions", fmt::format(R"({{"id":{},"flip":true}})", id.value)),
            R"({"align":"baseline","end":null,"flip":true,"start":5000.0})");
}

TEST(TypePathOptions, TheCaretFindsTheFrameAndDeleteTakesTheTypeOff) {
  Fixture f;
  const ItemId id = typed_line(f);
  // The id is kept before the deletion, since the frame has no text content left to ask
  // afterwards.
  const StoryId story = f.item(id).content.text()->story;
  // {"delete": "yes"} is no boolean: refused by name, the options kept.
  EXPECT_EQ(f.run("type.pathOptions", R"({"delete":"yes","flip":true})"),
            "invalid parameters for `type.pathOptions`: `delete` must be true or false");
  EXPECT_EQ(f.run("type.pathOptions", R"({"flip":true})"), R"({"align":"baseline","end":null,"flip":true,"start":0.0})");
  EXPECT_EQ(f.run("type.pathOptions", R"({"delete":true})"), R"({"deleted":true})");
  // Taking the type off leaves the line itself with its two anchors and no content. The story had
  // no other frame, so it goes too, and with it the cursor that stood in it.
  EXPECT_EQ(f.item(id).content.kind(), doc::ContentKind::kUnassigned);
  EXPECT_EQ(doc::story_by_id(f.doc(), story), nullptr);
  EXPECT_FALSE(f.slot().selection.text.has_value());
  EXPECT_EQ(f.item(id).path.subpaths.front().anchors.size(), 2u);
}

TEST(TypePathOptions, DeletingFromAThreadKeepsTheStoryForItsOtherFrames) {
  Fixture f;
  const ItemId id = typed_line(f);
  const ItemId other = f.rect({0, 100, 100, 200}, "text");
  const StoryId story = f.item(id).content.text()->story;
  // The thread is built by hand from both sides: the second frame must name the story and the
  // story must list the frame. The typed line stays first in that list, so the deletion takes away
  // the frame the story began in.
  f.edit([&](doc::Document& d) {
    doc::item_by_id_mut(d, other)->content.text()->story = story;
    doc::story_by_id_mut(d, story)->frames.push_back(other.value);
  });
  EXPECT_EQ(f.run("type.pathOptions", fmt::format(R"({{"id":{},"delete":true}})", id.value)), R"({"deleted":true})");
  // Compared with the test above, the one difference is the second frame: it keeps the story
  // alive, and the text stays whole.
  const doc::Story* kept = doc::story_by_id(f.doc(), story);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->frames, std::vector<std::uint64_t>{other.value});
  EXPECT_EQ(kept->text, "Hi");
}

}  // namespace
}  // namespace qw::commands
