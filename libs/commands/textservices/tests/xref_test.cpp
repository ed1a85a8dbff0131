// Text anchors and cross-references through their rows: targets by anchor,
// paragraph text or paragraph number, one anchor shared by references to
// one paragraph, "??" once the anchor is gone, formats defined and set,
// and the anchor page map reused while the document is unchanged.
#include "services_fixture.hpp"

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands::services_test {
namespace {

// Drives the anchor and cross-reference commands, comparing their JSON or error text and then the
// stories themselves. An insertion settles its target paragraph, puts an anchor marker at that
// paragraph's start or takes the one already there, and types a reference marker at the caret. The
// reference keeps the anchor's id and a format name, from which the lists work out its text. Both
// markers are three bytes long and shift the offsets behind them. An anchor's id is its story's id
// times 16777216 plus a number counted within the story, so story 1 starts at 16777217.
const std::string kAnchor = mark(doc::kTextAnchorMarker);
const std::string kXref = mark(doc::kCrossRefMarker);

TEST(Xrefs, TargetsAndTheirErrors) {
  // `anchor` goes before `paragraph`, even when it names nothing. Paragraph numbers start at 0, so
  // in story 1 number 2 is the empty paragraph after the last line break and 3 is the first one
  // too many.
  struct Case {
    const char* params;
    const char* result;  // the result, or the error's message
  };
  // Story 1 "Intro\nGrid: rules\n", story 2 "Grid again"; the caret sits in
  // story 2 at its end.
  const Case cases[] = {
      {R"({"paragraph":"Grid"})", R"({"pos":10,"target":16777217})"},  // story 1 wins over story 2
      {R"({"paragraph":""})", R"({"pos":10,"target":16777217})"},      // offset 0 of story 1
      {R"({"story":1,"para":1})", R"({"pos":10,"target":16777217})"},
      {R"({"story":1,"para":2})", R"({"pos":10,"target":16777217})"},  // the empty last paragraph
      {R"({"anchor":5,"paragraph":"Grid"})", "no anchor 5"},
      {R"({"paragraph":"absent"})", "no paragraph contains `absent`"},
      {R"({"story":1,"para":3})", "no such paragraph"},
      {R"({"story":4,"para":0})", "no such story"},
      {R"({"story":1})", "give `anchor`, `paragraph` or `story` + `para`"},
      {R"({"story":1,"para":0,"format":"Nope"})", "no cross-reference format `Nope`"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, since an anchor left by one row would be reused by the next or
    // change its ids.
    ServicesFixture f({{1, "Intro\nGrid: rules\n"}, {2, "Grid again"}});
    f.caret(2, 10, 10);
    const auto before = f.slot().document;
    const std::string r = f.run("xref.insert", c.params);
    if (c.result[0] == '{') {
      // The paragraph numbers of the table differ: the anchor lands at the
      // start of the chosen paragraph.
      ASSERT_TRUE(r.starts_with(R"({"pos":10,"target":1677721)")) << c.params << " " << r;
      EXPECT_EQ(f.story(2).text, "Grid again" + kXref) << c.params;
      EXPECT_EQ(f.story(1).extras->anchors.size(), 1u) << c.params;
    } else {
      EXPECT_EQ(r, invalid("xref.insert", c.result)) << c.params;
      EXPECT_EQ(f.slot().document.get(), before.get()) << c.params;  // a made anchor went with the failure
    }
  }
}

TEST(Xrefs, TwoReferencesShareOneAnchorAndADeletedOneShowsQuestionMarks) {
  ServicesFixture f({{1, "Notes on the Grid\nBody"}, {2, "See "}});
  f.caret(2, 4, 4);
  // The words match inside the paragraph, but the anchor goes to the paragraph's start, where the
  // next insertion, aimed at paragraph 0, finds it.
  ASSERT_EQ(f.run("xref.insert", R"({"paragraph":"the Grid"})"), R"({"pos":4,"target":16777217})");
  ASSERT_EQ(f.run("xref.insert", R"({"story":1,"para":0,"format":"Paragraph Text"})"),
            R"({"pos":7,"target":16777217})");
  EXPECT_EQ(f.story(1).text, kAnchor + "Notes on the Grid\nBody");
  EXPECT_EQ(f.story(1).extras->anchors.size(), 1u);
  EXPECT_EQ(f.story(1).extras->anchors[0]->name, "Notes on the Grid");
  // No format was given for the first reference, so it took `Full Paragraph & Page Number`; the
  // quoted text leaves out the anchor marker at the paragraph's start.
  EXPECT_EQ(f.run("xref.list"),
            "[{\"format\":\"Full Paragraph & Page Number\",\"pos\":4,\"story\":2,\"target\":16777217,"
            "\"text\":\"\u201cNotes on the Grid\u201d on page 1\"},"
            "{\"format\":\"Paragraph Text\",\"pos\":7,\"story\":2,\"target\":16777217,"
            "\"text\":\"\u201cNotes on the Grid\u201d\"}]");
  EXPECT_EQ(f.run("anchor.list"), R"([{"id":16777217,"name":"Notes on the Grid","page":"1","pos":0,"story":1}])");

  // The anchor deleted with its text: the references stay and show "??".
  doc::Document d = engine::clone_document_snapshot(f.doc());
  // Bytes 0 to 3 are exactly the anchor marker, so the paragraph's words stay and only the target
  // goes.
  doc::delete_story_range(*doc::story_by_id_mut(d, StoryId{1}), 0, 3);
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  const std::string list = f.run("xref.list");
  EXPECT_NE(list.find(R"("target":16777217,"text":"??")"), std::string::npos) << list;
  EXPECT_EQ(f.run("anchor.list"), "[]");
}

TEST(Xrefs, CaretShiftsPastANewAnchorInItsOwnStory) {
  ServicesFixture f({{1, "Target\nsee xx here"}});
  f.caret(1, 11, 13);  // "xx"
  // The anchor at offset 0 pushes the selection from 11..13 to 14..16, the reference replaces `xx`
  // there, and the caret ends behind the new marker at 14 + 3 = 17.
  ASSERT_EQ(f.run("xref.insert", R"({"paragraph":"Target"})"), R"({"pos":14,"target":16777217})");
  EXPECT_EQ(f.story(1).text, kAnchor + "Target\nsee " + kXref + " here");
  EXPECT_EQ(f.slot().selection.text->focus, 17u);
}

TEST(Anchors, CreateKeepsTheSelectionTextAndIdsCountPerStory) {
  ServicesFixture f({{7, "abcdef"}});
  for (int i = 0; i < 4; ++i) {
    f.caret(7, 0, 0);
    ASSERT_NE(f.run("anchor.create", R"({"name":"same"})").find("id"), std::string::npos);
  }
  // Four markers take 12 bytes, so `cd` lies at 14 to 16; the offsets are given in reverse, and
  // the anchor still goes to the lower one.
  f.caret(7, 16, 14);  // "cd" after the four markers
  // 7 * 16777216 + 5: the fifth anchor of story 7, and a repeated name is no error.
  EXPECT_EQ(f.run("anchor.create", R"({"name":"same"})"), R"({"id":117440517})");
  EXPECT_EQ(f.story(7).text, kAnchor + kAnchor + kAnchor + kAnchor + "ab" + kAnchor + "cdef");
  EXPECT_EQ(*f.slot().selection.text, (engine::TextCaret{StoryId{7}, 17, 17, std::nullopt, std::nullopt}));
  EXPECT_EQ(f.run("anchor.create", "{}"), invalid("anchor.create", "missing name"));
  // The parameters of the next call are valid, so its refusal comes from the caret standing in a
  // footnote.
  f.slot().selection.text->cell = engine::CellRef{engine::kFootnoteCellTable, 1, 0};
  EXPECT_EQ(f.run("anchor.create", R"({"name":"x"})"),
            "command `anchor.create` is not available right now: cross-references go in story text (not table cells "
            "or footnotes yet)");
}

TEST(XrefFormats, DefineReplaceAndSet) {
  ServicesFixture f({{1, "Head\nsee "}});
  f.caret(1, 9, 9);
  ASSERT_EQ(f.run("xref.insert", R"({"story":1,"para":0})"), R"({"pos":12,"target":16777217})");
  ASSERT_EQ(f.run("xref.defineFormat", R"({"name":"Full Paragraph & Page Number","definition":"<paraText /> p<pageNum />"})"),
            "null");
  ASSERT_EQ(f.run("xref.defineFormat", R"({"name":"Mine","definition":"<partialPara delim=\":\" />"})"), "null");
  const std::string formats = f.run("xref.formats");
  // A known name is replaced in its place and a new one goes to the end: eleven formats were there
  // before, and only `Mine` adds to them.
  EXPECT_TRUE(formats.starts_with(R"([{"definition":"<paraText /> p<pageNum />","name":"Full Paragraph & Page Number"})"));
  EXPECT_TRUE(formats.ends_with(R"({"definition":"<partialPara delim=\":\" />","name":"Mine"}])")) << formats;
  EXPECT_EQ(f.doc().xref_formats.size(), 12u);
  // The reference names its format, so it shows the new definition at once, without
  // `xref.setFormat`.
  EXPECT_NE(f.run("xref.list").find(R"("text":"Head p1")"), std::string::npos);

  ASSERT_EQ(f.run("xref.setFormat", R"({"story":1,"index":0,"format":"Mine"})"), "null");
  EXPECT_EQ(f.story(1).extras->xrefs[0]->format, "Mine");
  struct Case {
    const char* id;
    const char* params;
    std::string message;
  };
  const Case cases[] = {
      {"xref.setFormat", R"({"story":1,"index":1,"format":"Mine"})", invalid("xref.setFormat", "no such cross-reference")},
      {"xref.setFormat", R"({"story":1,"index":0,"format":"None"})",
       invalid("xref.setFormat", "no cross-reference format `None`")},
      {"xref.setFormat", R"({"story":3,"index":0,"format":"Mine"})", "no such story s3"},
      {"xref.setFormat", R"({"story":1,"format":"Mine"})", invalid("xref.setFormat", "missing index")},
      {"xref.setFormat", R"({"index":0,"format":"Mine"})", invalid("xref.setFormat", "missing story")},
      {"xref.setFormat", R"({"story":1,"index":0})", invalid("xref.setFormat", "missing format")},
      {"xref.defineFormat", R"({"name":"x"})", invalid("xref.defineFormat", "missing definition")},
      {"xref.defineFormat", R"({"definition":"x"})", invalid("xref.defineFormat", "missing name")},
  };
  for (const Case& c : cases) EXPECT_EQ(f.run(c.id, c.params), c.message) << c.params;
}

// The two lists take the cache's anchor page map: a second call on the
// same document builds nothing.
TEST(XrefLists, ReuseTheCachedAnchorPageMap) {
  ServicesFixture f({{1, "Target"}, {2, "see "}});
  f.caret(2, 4, 4);
  ASSERT_EQ(f.run("xref.insert", R"({"story":1,"para":0})"), R"({"pos":4,"target":16777217})");
  compose::CompositionCache& cache = *f.engine.composition_cache;
  // A copy of the real builder, taken before the member is overwritten; the counting wrapper calls
  // it, and would otherwise call itself.
  auto build = cache.build_anchor_pages;
  int builds = 0;
  cache.build_anchor_pages = [&](const doc::Document& d, const compose::ComposeStoryFn& compose) {
    ++builds;
    return build(d, compose);
  };
  const std::string first = f.run("xref.list");
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(f.run("xref.list"), first);
  EXPECT_EQ(f.run("anchor.list"), R"([{"id":16777217,"name":"Target","page":"1","pos":0,"story":1}])");
  EXPECT_EQ(builds, 1);
  // An edit makes a new map.
  f.caret(2, 0, 0);
  // 2 * 16777216 + 1: the reference already in story 2 takes no number from the count of anchors.
  ASSERT_EQ(f.run("anchor.create", R"({"name":"x"})"), R"({"id":33554433})");
  // The output does not matter here, only the build it causes: the edit and this list together
  // cost one.
  f.run("anchor.list");
  EXPECT_EQ(builds, 2);
}

}  // namespace
}  // namespace qw::commands::services_test
