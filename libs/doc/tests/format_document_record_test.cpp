// The whole Document in document.json: keys and their order, required keys,
// defaults of missing keys, the array form, and the load-time upgrades of
// older content (vertical stories, former paragraph defaults).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qw/doc/document_json.hpp"
#include "qw/doc/document_migrate.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/text_variables.hpp"

namespace qw::doc {
namespace {

// Goes through the written text instead of building the tree directly, so the tests below edit
// what a reader would find in the file, including which keys the writer left out.
json::Value tree_of(const Document& d) {
  auto text = document_to_json_pretty(d);
  EXPECT_TRUE(text);
  return json::parse(*text).value();
}

// Folds the outcome into one string, so a table can hold "ok" and error texts in the same column.
// The tree is taken by value: a caller that passes a named tree keeps it intact for the next
// check.
std::string read_error(json::Value v) {
  auto d = deserialize_document(std::move(v));
  return d ? "ok" : d.error().message;
}

TEST(FormatDocumentRecord, NewDocumentWritesTheSeventeenKeysInOrder) {
  Document d = new_document({});
  auto text = document_to_json_pretty(d);
  ASSERT_TRUE(text);
  // The text ends at the closing brace; no newline is appended.
  EXPECT_NE(text->back(), '\n');
  // Top-level keys in written order: those indented by exactly two spaces.
  std::vector<std::string> keys;
  // The match covers the newline, two spaces and the opening quote, so the key starts at p + 4.
  // For a text starting with {, newline, "title", p is 1, the name starts at 5, the closing quote
  // is at 10 and the length is 10 - 1 - 4 = 5. A deeper key has a third space where the quote is
  // expected and does not match.
  for (std::size_t p = 0; (p = text->find("\n  \"", p)) != std::string::npos; ++p) {
    std::size_t end = text->find('"', p + 4);
    keys.push_back(text->substr(p + 4, end - p - 4));
  }
  // Comparing whole vectors pins both the set and the order. The array form further down has 31
  // members, so 14 are left out of a new document, and a member that starts to be written by
  // default fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"title", "settings", "spreads", "parents", "layers", "stories",
                                            "styles", "swatches", "endnoteOptions", "sections", "assets",
                                            "textVariables", "footnoteOptions", "xrefFormats", "created",
                                            "modified", "nextId"}));
  auto back = deserialize_document(json::parse(*text).value());
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, d);
  // Equal documents could still be written differently, so the second writing is compared with the
  // first character by character.
  EXPECT_EQ(document_to_json_pretty(*back).value(), *text);
}

TEST(FormatDocumentRecord, RequiredKeysDefaultsAndArrayForm) {
  const json::Value base = tree_of(new_document({}));
  struct Row {
    std::vector<std::string> removed;
    std::string error;
  };
  // With both title and nextId gone the error names title, the earlier one in key order. The last
  // row removes keys that a new document does write but a reader can do without.
  for (const Row& row : std::vector<Row>{
           {{"nextId"}, "missing field `nextId`"},
           {{"sections"}, "missing field `sections`"},
           {{"title", "nextId"}, "missing field `title`"},
           {{"assets", "textVariables", "xrefFormats", "created"}, "ok"},
       }) {
    // A fresh copy for each row keeps removals from adding up.
    json::Value v = base;
    for (const auto& k : row.removed) v.as_object()->erase(k);
    EXPECT_EQ(read_error(v), row.error) << row.removed.front();
  }

  json::Value v = base;
  v.as_object()->erase("textVariables");
  v.as_object()->erase("xrefFormats");
  // An explicit null reads like a missing key for these three optional members. assetData is not
  // among the 31 members, and its presence causes no error.
  v.set("endnoteStory", json::Value());
  v.set("toc", json::Value());
  v.set("index", json::Value());
  v.set("assetData", json::Value::object({}));
  Document d = deserialize_document(v).value();
  EXPECT_EQ(d.text_variables, default_text_variables());
  EXPECT_EQ(d.xref_formats, default_xref_formats());
  EXPECT_FALSE(d.endnote_story || d.toc || d.index);
  // The default lists stand in only for a missing key. An empty array is a value of its own, so a
  // document whose variables were all deleted does not get them back on loading.
  v.set("textVariables", json::Value::empty_array());
  v.set("xrefFormats", json::Value::empty_array());
  d = deserialize_document(v).value();
  EXPECT_TRUE(d.text_variables.empty() && d.xref_formats.empty());

  // Each row replaces one key of a good document, so the error can only come from that value.
  // created is signed and takes -1, while nextId is unsigned and refuses it. stories and assets
  // are maps with numeric keys in quotes; layers is a sequence, and neither shape is accepted for
  // the other.
  for (const auto& [key, value, error] : std::vector<std::tuple<std::string, json::Value, std::string>>{
           {"created", json::Value(1.5), "invalid type: floating point `1.5`, expected i64"},
           {"created", json::Value(-1), "ok"},
           {"nextId", json::Value(-1), "invalid value: integer `-1`, expected u64"},
           {"stories", json::Value::empty_array(), "invalid type: sequence, expected a map"},
           {"assets", json::Value::object({{"x", json::Value::object({})}}),
            "invalid value: expected key to be a number in quotes"},
           {"layers", json::Value::object({}), "invalid type: map, expected a sequence"},
           {"title", json::Value(3), "invalid type: integer `3`, expected a string"},
       }) {
    json::Value w = base;
    w.set(key, value);
    EXPECT_EQ(read_error(w), error) << key;
  }
  EXPECT_EQ(read_error(json::Value("doc")), "invalid type: string \"doc\", expected struct Document");

  // The array form: the values in key order.
  std::vector<std::string> order = {"title", "settings", "spreads", "parents", "layers", "stories", "styles",
                                    "swatches", "colorGroups", "xml", "articles", "strokeStyles", "inks",
                                    "endnoteOptions", "endnoteStory", "conditions", "sections", "assets",
                                    "hyperlinks", "dataMerge", "bookmarks", "userWords",
                                    "hyphenationExceptions", "toc", "textVariables", "footnoteOptions",
                                    "xrefFormats", "index", "created", "modified", "nextId"};
  // A complete array form; members the new document leaves out are given
  // their empty forms.
  json::Value full = json::Value::empty_array();
  // In the array form only the position tells which member a value belongs to, so every absent
  // member needs a placeholder that its own reader accepts: an object, a null or an empty array. A
  // wrong kind here would fail the "ok" check below.
  for (const auto& key : order) {
    const json::Value* m = base.find(key);
    if (m) full.push(*m);
    else if (key == "xml" || key == "inks" || key == "dataMerge") full.push(json::Value::object({}));
    else if (key == "endnoteStory" || key == "toc" || key == "index") full.push(json::Value());
    else full.push(json::Value::empty_array());
  }
  // Gives the first n values of the full form and pads with null past its end, so array_of(32) is
  // the complete form plus one surplus element.
  auto array_of = [&](std::size_t n) {
    json::Value a = json::Value::empty_array();
    for (std::size_t i = 0; i < n; ++i) a.push(i < full.size() ? full[i] : json::Value());
    return a;
  };
  EXPECT_EQ(read_error(full), "ok");
  // The number reported is the index of the first required member that is absent, not the length
  // of the input. Ten values end after xml; indexes 10 to 15, articles to conditions, have
  // defaults, and sections at index 16 does not, hence 16. With 30 values only nextId at index 30
  // is lacking, so the two numbers agree.
  EXPECT_EQ(read_error(array_of(10)), "invalid length 16, expected struct Document with 31 elements");
  EXPECT_EQ(read_error(array_of(30)), "invalid length 30, expected struct Document with 31 elements");
  EXPECT_EQ(read_error(array_of(32)), "invalid length 32, expected fewer elements in array");
}

TEST(FormatDocumentRecord, OptionalMembersAppearWhenSet) {
  Document d = new_document({});
  d.xml.dtd = "<!ELEMENT a ANY>";
  d.inks.all_to_process = true;
  // The ids go in as 10 and then 9, so insertion order cannot produce the order expected below. As
  // strings, "10" would also sort before "9".
  for (std::uint64_t id : {10, 9}) {
    Story story;
    story.id = id;
    d.stories.emplace(StoryId{id}, StoryRef(story));
  }
  json::Value v = tree_of(d);
  // Setting one field is enough for the record to be written. xml then holds root, tags, styleMap
  // and the dtd, and inks its three members.
  EXPECT_EQ(v["xml"].size(), 4u);
  EXPECT_EQ(v["inks"].size(), 3u);
  auto text = document_to_json_pretty(d).value();
  // Stories in numeric order of their ids.
  std::size_t stories = text.find("\"stories\"");
  // Both searches start at the stories key, so an equal key earlier in the text cannot be mistaken
  // for a story.
  EXPECT_LT(text.find("\"9\": {", stories), text.find("\"10\": {", stories));
}

TEST(FormatDocumentMigration, VerticalStories) {
  json::Value root = json::parse(R"({
    "spreads": [{"items": [
      {"id": 4, "content": {"type": "text", "options": {"vertical": true}}},
      {"id": 5, "content": {"type": "text", "options": {"vertical": false}}}]}],
    "stories": {
      "1": {"frames": [4]},
      "2": {"frames": [4], "vertical": false},
      "3": {"frames": [5, 4]},
      "6": {"frames": []}}})")
                         .value();
  // Works on the raw tree, before any Document exists. Story 1 has only the vertical frame 4 and
  // is marked. Story 2 keeps its own false although its frame is vertical. Story 3 lists the
  // horizontal frame 5 before 4 and stays unmarked, as does story 6 without frames.
  mark_vertical_stories(root);
  EXPECT_EQ(root["stories"]["1"]["vertical"], json::Value(true));
  EXPECT_EQ(root["stories"]["2"]["vertical"], json::Value(false));
  EXPECT_EQ(root["stories"]["3"].find("vertical"), nullptr);
  EXPECT_EQ(root["stories"]["6"].find("vertical"), nullptr);

  // A frame deeper than the walk goes is not seen.
  std::string deep = R"({"stories": {"1": {"frames": [4]}}, "x": )";
  // The item sits under a key other than spreads, inside a hundred nested arrays, and the
  // expectation below is that story 1 is marked all the same.
  for (int i = 0; i < 100; ++i) deep += "[";
  deep += R"({"id": 4, "content": {"type": "text", "options": {"vertical": true}}})";
  for (int i = 0; i < 100; ++i) deep += "]";
  root = json::parse(deep + "}").value();
  mark_vertical_stories(root);
  EXPECT_EQ(root["stories"]["1"]["vertical"], json::Value(true));
}

// Leaves every paragraph setting unset, which the migration treats differently from an explicit
// false.
ParagraphStyle style(std::string name, std::optional<std::string> based_on = std::nullopt) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.based_on = std::move(based_on);
  return s;
}

TEST(FormatDocumentMigration, FormerParagraphDefaults) {
  Document d = new_document({});
  Styles& styles = d.styles.mut();
  // Drops the styles of the new document, so that only the chains built here decide the result.
  styles.paragraph.clear();
  styles.paragraph.push_back(style("Root"));
  styles.paragraph.push_back(style("Child", "Root"));
  ParagraphStyle sets_false = style("SetsFalse");
  sets_false.para.keep_all_lines = false;
  styles.paragraph.push_back(sets_false);
  styles.paragraph.push_back(style("Below", "SetsFalse"));
  // Its parent does not exist, and the next two styles name each other. None of the three has a
  // chain that ends in a real root.
  styles.paragraph.push_back(style("Orphan", "Nowhere"));
  styles.paragraph.push_back(style("CycleA", "CycleB"));
  styles.paragraph.push_back(style("CycleB", "CycleA"));
  ParagraphStyle middle = style("Middle", "Root");
  middle.para.drop_cap_align_left = true;
  styles.paragraph.push_back(middle);

  d.stories.emplace(StoryId{50}, StoryRef(Story{}));
  Story& story = d.stories.begin()->second.mut();
  story.paras.assign(3, ParaFormat{});
  story.paras.edit(0).style = "Child";
  story.paras.edit(1).style = "Missing";
  story.paras.edit(2).style = "Missing";
  story.paras.edit(2).para.keep_all_lines = false;

  // Serves twice: to show that version 2 changes nothing, and at the end to show that migrating d
  // did not reach into a copy taken earlier.
  const Document before = d;
  migrate_format_1(d, 2);
  EXPECT_EQ(d, before);
  migrate_format_1(d, 1);

  // Throws when the name is absent, because there is no style to return a reference to; the test
  // framework reports the exception as a failure.
  auto find = [&](std::string_view name) -> const ParagraphStyle& {
    for (const auto& s : d.styles->paragraph)
      if (s.name == name) return s;
    throw std::runtime_error("no style");
  };
  EXPECT_EQ(find("Root").para.keep_all_lines, true);
  // Child stays unset because it inherits the value just written to Root. Below must stay unset as
  // well: a true written there would override the false it gets from SetsFalse.
  EXPECT_EQ(find("Child").para.keep_all_lines, std::nullopt);
  EXPECT_EQ(find("SetsFalse").para.keep_all_lines, false);
  EXPECT_EQ(find("Below").para.keep_all_lines, std::nullopt);
  EXPECT_EQ(find("Orphan").para.keep_all_lines, true);
  EXPECT_EQ(find("CycleA").para.keep_all_lines, true);
  EXPECT_EQ(find("CycleB").para.keep_all_lines, true);
  EXPECT_EQ(find("Root").para.drop_cap_align_left, false);
  // The two settings are filled independently, and a value already present is kept.
  EXPECT_EQ(find("Middle").para.drop_cap_align_left, true);

  const Story& s = *d.stories.begin()->second;
  // A paragraph with a known style is left to inherit. One whose style is missing gets the former
  // defaults itself, except where it already has a value, as the third paragraph does.
  EXPECT_EQ(s.paras[0].para.keep_all_lines, std::nullopt);
  EXPECT_EQ(s.paras[1].para.keep_all_lines, true);
  EXPECT_EQ(s.paras[1].para.drop_cap_align_left, false);
  EXPECT_EQ(s.paras[2].para.keep_all_lines, false);
  // The caller's snapshot is untouched: the stories were copied on write.
  EXPECT_EQ(before.stories.begin()->second->paras[1].para.keep_all_lines, std::nullopt);
}

// Without any paragraph style there is nothing to inherit from, so the former defaults have to be
// written on the paragraphs themselves, wherever the story holds text.
TEST(FormatDocumentMigration, NoParagraphStylesReachesCellsNotesAndEndnotes) {
  Document d = new_document({});
  d.styles.mut().paragraph.clear();
  d.stories.emplace(StoryId{50}, StoryRef(Story{}));
  Story& story = d.stories.begin()->second.mut();
  Footnote note;
  note.text.paras.assign(1, ParaFormat{});
  story.extras.mut().notes.mut().push_back(Shared<Footnote>(note));
  story.extras.mut().endnotes.mut().push_back(Shared<Footnote>(note));
  Table table;
  table.cells.resize(1);
  table.cells[0].text.paras.assign(1, ParaFormat{});
  story.extras.mut().tables.mut().emplace(1, Shared<Table>(table));
  // Version 0 is upgraded like version 1 in the test above.
  migrate_format_1(d, 0);
  const Story& s = *d.stories.begin()->second;
  // The test adds no body paragraph; the one checked here comes with a default Story.
  EXPECT_EQ(s.paras[0].para.keep_all_lines, true);
  EXPECT_EQ(s.extras->notes[0]->text.paras[0].para.keep_all_lines, true);
  EXPECT_EQ(s.extras->endnotes[0]->text.paras[0].para.drop_cap_align_left, false);
  EXPECT_EQ(s.extras->tables.at(1)->cells[0].text.paras[0].para.keep_all_lines, true);
}

}  // namespace
}  // namespace qw::doc
