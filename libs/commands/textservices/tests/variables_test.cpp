// Text variables through their rows: the list with values, definitions
// made and replaced by name, the limit of 256, inserting a marker through
// the text-insert row, and deleting one variable of five, whose markers
// become its value and whose later markers move down, in story, footnote
// and table cell text alike.
#include "services_fixture.hpp"

#include "qw/base/utf8.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::commands::services_test {
namespace {

// Runs the variable commands by id with JSON parameters and checks the returned string, then the
// document, selection and undo list they leave. A variable stands in text as one marker character,
// the first marker plus its index, so indexes and markers must change together; this helper spells
// the marker for an index. Where a test needs a special state, it clones the document, edits the
// clone and puts it in the slot, which adds no undo entry.
std::string var(std::size_t i) { return utf8::encode(static_cast<char32_t>(kFirstVariableMarker + i)); }

TEST(Variables, ListDefineAndTheirErrors) {
  ServicesFixture f({{1, "x"}});
  const std::string list = f.run("variables.list");
  const json::Value rows = json::parse(list).value();
  // A new fixture document comes with seven variables, so the definitions below take indexes 7, 8
  // and 9.
  ASSERT_EQ(rows.size(), 7u) << list;
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(rows[i]["index"], json::Value(i));
  std::size_t headers = 0;
  for (std::size_t i = 0; i < 7; ++i)
    if (rows[i]["type"] == json::Value("runningHeader")) {
      ++headers;
      // A running header has no single value to list, so its row holds null, which differs from an
      // empty string.
      EXPECT_TRUE(rows[i]["value"].is_null());
    }
  EXPECT_GE(headers, 1u);

  ASSERT_EQ(f.run("variables.define", R"({"name":"V"})"), R"({"index":7})");
  EXPECT_EQ(f.doc().text_variables[7], (doc::TextVariable{"V", doc::Custom{}, "", ""}));
  // Redefined under the same name it keeps its index.
  ASSERT_EQ(f.run("variables.define", R"({"name":"V","type":"fileName","extension":true,"before":"<"})"),
            R"({"index":7})");
  const json::Value now = json::parse(f.run("variables.list")).value();
  // The listed value is the finished text: `before`, then the title as file name, then the
  // extension that `extension` asked for.
  EXPECT_EQ(now[7]["value"], json::Value("<" + f.doc().title + ".quirewright"));
  EXPECT_EQ(now[7]["extension"], json::Value(true));

  ASSERT_EQ(f.run("variables.define", R"({"name":"D","type":"creationDate","use":"lastOnPage"})"), R"({"index":8})");
  // `use` belongs to running headers and leaves no trace in a date; a date given no format gets
  // MM/dd/yy.
  EXPECT_EQ(f.doc().text_variables[8].kind, (doc::VarKind{doc::CreationDate{"MM/dd/yy"}}));
  // A running header's style must be one of the document's.
  EXPECT_EQ(f.run("variables.define", R"({"name":"H","type":"runningHeader","style":"Head","use":"lastOnPage"})"),
            invalid("variables.define", "`style`: no paragraph style `Head`"));
  // A use is one of its words: "lastonpage" is refused, where it was read
  // as the first on the page.
  EXPECT_EQ(f.run("variables.define",
                  R"({"name":"H","type":"runningHeader","style":"[Basic Paragraph]","use":"lastonpage"})"),
            invalid("variables.define", "`use` must be one of firstOnPage, lastOnPage, not \"lastonpage\""));
  // Index 9 follows directly on 8, so the two refused definitions of H left nothing behind.
  ASSERT_EQ(f.run("variables.define",
                  R"({"name":"H","type":"runningHeader","style":"[Basic Paragraph]","use":"lastOnPage"})"),
            R"({"index":9})");
  EXPECT_EQ(std::get<doc::RunningHeader>(f.doc().text_variables[9].kind).use, doc::RunningHeaderUse::LastOnPage);

  struct Case {
    const char* id;
    const char* params;
    std::string message;
  };
  const Case cases[] = {
      {"variables.define", R"({"name":"x","type":"date"})", invalid("variables.define", "unknown type `date`")},
      {"variables.define", R"({"name":"x","type":"runningHeader"})",
       invalid("variables.define", "runningHeader needs `style`")},
      {"variables.define", R"({"type":"custom"})", invalid("variables.define", "missing name")},
      {"variables.define", "[]", invalid("variables.define", "missing name")},
      {"variables.delete", R"({"name":"nope"})", invalid("variables.delete", "no variable `nope`")},
      {"variables.insert", R"({"name":"nope"})", invalid("variables.insert", "no variable `nope`")},
      {"variables.insert", "{}", invalid("variables.insert", "missing name")},
  };
  f.caret(1, 0, 0);
  for (const Case& c : cases) {
    // Holding the pointer keeps the old document alive, so equal addresses afterwards mean the
    // command put no other document in the slot.
    const auto before = f.slot().document;
    EXPECT_EQ(f.run(c.id, c.params), c.message) << c.params;
    EXPECT_EQ(f.slot().document.get(), before.get()) << c.params;
  }
}

TEST(Variables, ListWithoutPagesGivesAnEmptyLastPageNumber) {
  ServicesFixture f({});
  doc::Document d = engine::clone_document_snapshot(f.doc());
  // Without spreads there is no last page to number: that value is an empty string, while the
  // running header stays null.
  d.spreads.clear();
  d.text_variables = {{"last", doc::LastPageNumber{}, "", ""}, {"head", doc::RunningHeader{"H"}, "", ""}};
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  const json::Value rows = json::parse(f.run("variables.list")).value();
  EXPECT_EQ(rows[0]["value"], json::Value(""));
  EXPECT_TRUE(rows[1]["value"].is_null());
}

TEST(Variables, TheLimitRefusesOnlyANewName) {
  ServicesFixture f({});
  doc::Document d = engine::clone_document_snapshot(f.doc());
  d.text_variables.clear();
  for (std::size_t i = 0; i < kMaxTextVariables; ++i)
    d.text_variables.push_back({fmt::format("v{}", i), doc::Custom{}, "", ""});
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  // The list is full at indexes 0 to 255, so a new name would be the 257th; v255 is found by name
  // and replaced in place, which adds none.
  EXPECT_EQ(f.run("variables.define", R"({"name":"new"})"), invalid("variables.define", "too many variables"));
  EXPECT_EQ(f.run("variables.define", R"({"name":"v255","text":"t"})"), R"({"index":255})");
}

TEST(Variables, InsertTypesTheMarkerOverTheSelection) {
  ServicesFixture f({{1, "abcd"}});
  // Offsets 1 to 3 select `bc`, and the definition that follows leaves that selection for the
  // insert to replace.
  f.caret(1, 1, 3);
  ASSERT_EQ(f.run("variables.define", R"({"name":"Mine"})"), R"({"index":7})");
  ASSERT_EQ(f.run("variables.insert", R"({"name":"Mine"})"), "null");
  EXPECT_EQ(f.story(1).text, "a" + var(7) + "d");
  // The marker takes three UTF-8 bytes, so the caret after it stands at 1 + 3 = 4.
  EXPECT_EQ(f.slot().selection.text->focus, 4u);
  EXPECT_EQ(f.slot().undo_list.size(), 2u);
  EXPECT_EQ(f.slot().undo_list.back().label, "Insert Variable");
}

// Deleting variable 2 of five: its markers become "(x)", markers 3 and 4
// become 2 and 3, in the story, its footnote and its table cell; a story
// with only earlier markers stays the very same record.
TEST(Variables, DeleteRenumbersStoryFootnoteAndCellMarkers) {
  ServicesFixture f({{1, "a" + var(2) + "b" + var(3) + "c" + var(4) + var(0)}, {2, "only " + var(1)}});
  doc::Document d = engine::clone_document_snapshot(f.doc());
  d.text_variables.clear();
  for (std::size_t i = 0; i < 5; ++i) d.text_variables.push_back({fmt::format("v{}", i), doc::Custom{"?"}, "", ""});
  // The parts around the text count as value, so a marker of v2 must turn into `(x)`; the `?` of
  // the other four would show up if the wrong variable were written out.
  d.text_variables[2] = {"v2", doc::Custom{"x"}, "(", ")"};
  doc::Story& s = d.stories.at(StoryId{1}).mut();
  doc::insert_footnote(s, 1, "n" + var(4) + var(2), doc::default_para_format());
  doc::Table table = doc::new_table(900, 1, 2, 0, 0, 200);
  table.cells[1].text = doc::new_story_with_text(0, var(3) + "|" + var(2), doc::default_para_format());
  doc::insert_table_into_story(s, s.text.size(), std::move(table));
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  // A handle of its own keeps the record for comparison after the command has replaced the
  // document.
  const auto untouched = f.doc().stories.at(StoryId{2});

  ASSERT_EQ(f.run("variables.delete", R"({"name":"v2"})"), "null");
  const doc::Story& after = f.story(1);
  const std::string fn = mark(doc::kFootnoteMarker);
  EXPECT_TRUE(after.text.starts_with("a" + fn + "(x)b" + var(2) + "c" + var(3) + var(0))) << after.text;
  EXPECT_EQ(after.extras->notes.at(0)->text.text, "n" + var(3) + "(x)");
  // The cell held 3, then 2. An old marker must be mapped once: were 3 moved down to 2 before the
  // old 2 is written out, both would read `(x)`.
  EXPECT_EQ(after.extras->tables.at(900)->cells[1].text.text, var(2) + "|(x)");
  EXPECT_TRUE(f.doc().stories.at(StoryId{2}).same_as(untouched));
  ASSERT_EQ(f.doc().text_variables.size(), 4u);
  EXPECT_EQ(f.doc().text_variables[2].name, "v3");
  EXPECT_EQ(f.slot().undo_list.size(), 1u);
}

TEST(Variables, DeletingARunningHeaderLeavesNoText) {
  ServicesFixture f({{1, "[" + var(0) + "]"}});
  doc::Document d = engine::clone_document_snapshot(f.doc());
  d.text_variables = {{"h", doc::RunningHeader{"Head"}, "<", ">"}};
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  ASSERT_EQ(f.run("variables.delete", R"({"name":"h"})"), "null");
  // With no value to write out, the marker goes together with its `<` and `>`.
  EXPECT_EQ(f.story(1).text, "[]");
}

}  // namespace
}  // namespace qw::commands::services_test
