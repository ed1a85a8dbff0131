// A document edited by hand opens with every stored field held to what
// its record declares: each number past its range is brought back into it
// and said in the answer's warnings, a name that finds nothing is given
// its object, and the sample itself opens without a word.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/recovery.hpp"
#include "qw/engine/table.hpp"
#include "qw/package/package.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

// Writes the sample's document as JSON and parses it back, so each call gives a tree of its own:
// an edit reaches neither the sample nor the tree of another case.
json::Value sample_tree() {
  Sample sample;
  return json::parse(doc::document_to_json_pretty(*sample.slot().document).value()).value();
}

// The first value of `list` for which `pick` gives one.
json::Value* first_of(json::Value& list, const std::function<json::Value*(json::Value&)>& pick) {
  // Takes an array or an object, since a collection in the tree may be either; for an object the
  // member values are tried. The pointer returned leads into the tree itself, so what is set
  // through it changes the document to be opened. It is null when nothing is picked or `list` is
  // neither kind.
  if (json::Array* a = list.as_array())
    for (json::Value& e : *a)
      if (json::Value* v = pick(e)) return v;
  if (json::Object* o = list.as_object())
    for (json::Member& m : o->members_for_move())
      if (json::Value* v = pick(m.value)) return v;
  return nullptr;
}
// Like the helpers below it, this returns a reference into the tree and checks nothing on the way:
// the sample must have a first spread with a page and an item, or the dereference fails.
json::Value& page(json::Value& d) { return *(*d.find("spreads")->as_array())[0].find("pages")->as_array()->data(); }
json::Value& item(json::Value& d) { return *(*d.find("spreads")->as_array())[0].find("items")->as_array()->data(); }
// The first row of the first table found. Stories without tables are passed over by the null
// return, which makes first_of go on to the next story.
json::Value& first_row(json::Value& d) {
  return *first_of(*d.find("stories"), [](json::Value& s) -> json::Value* {
    json::Value* tables = s.find("tables");
    if (!tables || tables->size() == 0) return nullptr;
    return first_of(*tables, [](json::Value& t) { return t.find("rows")->as_array()->data(); });
  });
}
// Returns the colour inside the swatch, not the swatch, so that a caller can set a component
// directly. A colour is taken for CMYK when it has a member `c`; swatches without a colour, or
// with one of another kind, are passed over.
json::Value& cmyk_swatch(json::Value& d) {
  return *first_of(*d.find("swatches"), [](json::Value& s) -> json::Value* {
    json::Value* color = s.find("value")->find("color");
    return color && color->find("c") ? color : nullptr;
  });
}
json::Value& first_para(json::Value& d) {
  return *first_of(*d.find("stories"), [](json::Value& s) { return s.find("paras")->as_array()->data(); });
}
json::Value& layers(json::Value& d) { return *d.find("layers"); }

// The answer of file.openBytes on the edited tree, and the engine it
// opened in.
struct Opened {
  // Kept beside the answer so that a test can look at the document in its active slot after the
  // command has run.
  engine::Engine engine = make_engine();
  engine::CommandResult answer;
  // The tree goes in as compact JSON text in base64, so it passes through the reader behind
  // file.openBytes instead of being put into a slot directly.
  explicit Opened(const json::Value& tree) {
    const std::string text = json::to_compact(tree).value();
    answer = engine::execute_command(engine, "file.openBytes",
                                     json::Value::object({{"name", "Edited"}, {"base64", engine::encode_base64(std::string_view(text))}}));
  }
  // A failed opening also gives an empty list, so a test must assert `answer` before it takes
  // empty to mean that nothing was said. On success the `warnings` member is expected to be there
  // even when it has no entries; the answer of type.para, by contrast, leaves it out.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    if (!answer) return out;
    for (const json::Value& w : *(*answer).find("warnings")->as_array()) out.emplace_back(*w.as_string());
    return out;
  }
};

// The ground the cases below stand on: the unedited tree brings no warnings, so what they find
// comes from their own edit.
TEST(StoredFields, TheSampleOpensWithoutAWord) {
  Opened opened(sample_tree());
  ASSERT_TRUE(opened.answer) << opened.answer.error().display();
  EXPECT_EQ(opened.warnings(), std::vector<std::string>{});
}

TEST(StoredFields, WhatAHandEditedDocumentHoldsPastItsRangeIsSaid) {
  struct Case {
    const char* what;
    std::function<void(json::Value&)> edit;
    std::string_view warning;  // a part of one warning
  };
  // Each case breaks one thing in a fresh tree and names a part of the warning due. A number past
  // its range is read as the nearer bound: a width of 1e300 becomes 15552 and one of -5 becomes
  // 0.0099. The far values also try the conversion: 2147483648 is one more than a signed 32-bit
  // integer holds, and 1e40 is past the range of a 32-bit float.
  const Case cases[] = {
      {"a page 1e300 pt wide", [](json::Value& d) { page(d).set("width", 1e300); },
       "width 1e+300 is outside 0.0099..15552, read as 15552"},
      {"a page width of -5", [](json::Value& d) { page(d).set("width", -5.0); },
       "width -5.0 is outside 0.0099..15552, read as 0.0099"},
      {"the settings' page 1e300 pt wide", [](json::Value& d) { d.find("settings")->set("pageWidth", 1e300); },
       "document settings: pageWidth 1e+300 is outside"},
      {"2147483648 columns",
       [](json::Value& d) { page(d).find("columns")->set("count", std::uint64_t{2147483648}); },
       "columns.count 2147483648 is outside 1..216, read as 216"},
      {"an anchor at 1e40",
       [](json::Value& d) {
         // Only the first coordinate of the first anchor is out of range. The warning names the
         // field with empty brackets, so it does not tell which anchor it was.
         json::Value& sub = (*item(d).find("path")->find("subpaths")->as_array())[0];
         json::Value& anchor = (*sub.find("anchors")->as_array())[0];
         anchor.set("p", json::Value::array({1e40, 0.0}));
       },
       "path.subpaths[].anchors[].p 1e+40 is outside -155520..155520, read as 155520"},
      {"a stroke weight of -1", [](json::Value& d) { item(d).find("stroke")->set("weight", -1.0); },
       "stroke.weight -1.0 is outside 0..15552, read as 0"},
      {"a fill tint of 5", [](json::Value& d) { item(d).find("fill")->set("tint", 5.0); },
       "fill.tint 5.0 is outside 0..1, read as 1"},
      {"a shadow opacity of 1e38",
       [](json::Value& d) {
         // Sets the whole shadow, so the case does not depend on whether the sample's first item
         // has one.
         item(d).find("effects")->set("dropShadow", json::Value::object({{"on", true}, {"opacity", 1e38}}));
       },
       "effects.dropShadow.opacity"},
      {"a row height of -100", [](json::Value& d) { first_row(d).set("height", -100.0); },
       "row 0: height -100.0 is outside 0..15552, read as 0"},
      {"a colour component of 1e38", [](json::Value& d) { cmyk_swatch(d).set("c", 1e38); }, "is outside 0..1, read as 1"},
      {"margins of 5000 on a page 612 pt wide",
       [](json::Value& d) {
         // The rule broken here is about a sum: 5000 + 5000 is more than the width of 612, and the
         // two sides come back as 306 + 306, which just fills it. The top and bottom margins are
         // too large as well, but the case looks only for the warning about the sides.
         page(d).set("margins", json::Value::object({{"top", 5000.0}, {"bottom", 5000.0}, {"inside", 5000.0},
                                                     {"outside", 5000.0}}));
       },
       "margins.inside + margins.outside <= width does not hold: margins.inside and margins.outside read as 306 and 306"},
      {"a paragraph indented 1e40",
       [](json::Value& d) { first_para(d).set("para", json::Value::object({{"leftIndent", 1e40}})); },
       ", paragraph 1: leftIndent 1e+40 is outside -15552..15552, read as 15552"},
      {"a character style of 5000 pt",
       [](json::Value& d) {
         // Needs at least one character style in the sample. Its `chars` is replaced as a whole,
         // leaving the size as the one attribute set.
         json::Value& style = (*d.find("styles")->find("character")->as_array())[0];
         style.set("chars", json::Value::object({{"size", 5000.0}}));
       },
       "size 5000.0 is outside 0.1..1296, read as 1296"},
      {"an unknown paragraph style", [](json::Value& d) { first_para(d).set("style", "Nowhere"); },
       "names paragraph style \"Nowhere\", which the document lacks: added, empty"},
      {"an item on a layer that does not exist", [](json::Value& d) { item(d).set("layer", 424242); },
       "is on layer 424242, which the document lacks: layer \"Layer 424242\" added"},
      {"two layers of one name",
       [](json::Value& d) {
         // A copy of the first layer, given an id beyond the stored counter so that the two layers
         // clash by name and not by id.
         json::Value twin = (*layers(d).as_array())[0];
         twin.set("id", d.find("nextId")->get_u64().value() + 1);
         d.set("nextId", d.find("nextId")->get_u64().value() + 1);
         // The trailing space is the only difference between the names, and the reader is still
         // expected to take them for one name and rename the second layer.
         twin.set("name", *(*layers(d).as_array())[0].find("name")->as_string() + " ");
         layers(d).push(std::move(twin));
       },
       "as a layer before it: named \"Layer 1 2\""},
      {"an empty layer name", [](json::Value& d) { (*layers(d).as_array())[0].set("name", ""); }, "has no name: named"},
  };
  // The tree is built anew for each case, so one edit cannot add to the next one's warnings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json::Value tree = sample_tree();
    c.edit(tree);
    Opened opened(tree);
    ASSERT_TRUE(opened.answer) << opened.answer.error().display();
    const std::vector<std::string> warnings = opened.warnings();
    // One match among the warnings is enough, because an edit may break more than one rule, as the
    // margins case does. If none matches, the failure shows just the first warning.
    const bool said = std::ranges::any_of(warnings, [&](const std::string& w) { return w.find(c.warning) != std::string::npos; });
    EXPECT_TRUE(said) << (warnings.empty() ? "no warning" : warnings.front());
    // What was brought back is in range: the document saves and opens again
    // without a word.
    auto saved = package::save_document_package(*engine::active_slot(opened.engine)->document);
    ASSERT_TRUE(saved);
    auto again = package::load_document_package_report(*saved);
    // This second reading goes through the package format, while the first was of plain JSON, so
    // the corrected values must also survive being packed and unpacked.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->warnings, std::vector<std::string>{});
  }
}

// A snippet placed, a chapter a book reads and a document reopened from
// recovery say what the reader brought back, each naming where it came
// from; a chapter a book update saves is saved held.
TEST(StoredFields, EveryPathThatReadsAStoredDocumentSaysWhatItBroughtBack) {
  namespace fs = std::filesystem;
  json::Value tree = sample_tree();
  // A reference into `tree`, so the weight set through it is in the text written out below.
  json::Value& stroked = item(tree);
  stroked.find("stroke")->set("weight", -1.0);
  // The part shared by all the warnings below. Each reader puts its own source before it:
  // `snippet`, the chapter's path or the document's name.
  const std::string said =
      fmt::format("item {}: stroke.weight -1.0 is outside 0..15552, read as 0", stroked.find("id")->get_u64().value());
  const std::string text = json::to_compact(tree).value();
  // mkdtemp writes the directory's name over the six X characters, so it needs a string it may
  // change.
  std::string pattern = (fs::temp_directory_path() / "qw-stored-fields-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const std::string chapter = (dir / "chapter.quirewright").string();
  // The temporary stream is closed at the end of this statement, so the chapter is complete on
  // disk before a book command reads it.
  std::ofstream(chapter, std::ios::binary) << text;
  // Unlike Opened::warnings, this accepts an answer without the member and gives an empty list for
  // it.
  auto warnings_of = [](const json::Value& answer) {
    std::vector<std::string> out;
    if (const json::Value* listed = answer.find("warnings"))
      for (const json::Value& w : *listed->as_array()) out.emplace_back(*w.as_string());
    return out;
  };

  Sample sample;
  auto placed = sample.run("snippet.place", json::to_compact(json::Value::object(
                                                {{"base64", engine::encode_base64(std::string_view(text))}})).value());
  ASSERT_TRUE(placed) << placed.error().display();
  // Compares the whole list, so a second warning, or the same one said twice, fails too.
  EXPECT_EQ(warnings_of(*placed), std::vector<std::string>{"snippet: " + said});

  auto path_param = [](const std::string& path) { return json::to_compact(json::Value::object({{"path", path}})).value(); };
  // The book must be made first: the calls after it name no book.
  ASSERT_TRUE(sample.run("book.new", path_param((dir / "b.qwbook").string())));
  auto added = sample.run("book.add", path_param(chapter));
  ASSERT_TRUE(added) << added.error().display();
  EXPECT_EQ(warnings_of(*added), std::vector<std::string>{chapter + ": " + said});
  auto listed = sample.run("book.list", "{}");
  ASSERT_TRUE(listed);
  // Listing after the chapter was added still says the warning, here on the chapter's own entry
  // and not on the answer as a whole. This must be checked before book.paginate, which saves the
  // chapter with the weight brought back.
  EXPECT_EQ(warnings_of((*listed)["documents"][0]), std::vector<std::string>{chapter + ": " + said});
  auto paginated = sample.run("book.paginate", "{}");
  ASSERT_TRUE(paginated) << paginated.error().display();
  EXPECT_EQ(warnings_of(*paginated), std::vector<std::string>{chapter + ": " + said});
  listed = sample.run("book.list", "{}");
  ASSERT_TRUE(listed);
  // The member must be absent, not merely empty, once the saved chapter has nothing left to bring
  // back.
  EXPECT_EQ((*listed)["documents"][0].find("warnings"), nullptr) << "the paginated chapter was saved held";

  engine::Engine before = make_engine();
  ASSERT_TRUE(engine::execute_command(before, "file.new", json::Value::empty_object()));
  // A reference into the engine's slots; its `uid` is used below to find the recovery file.
  engine::DocumentSlot& unsaved = before.slots.back();
  // Puts an equal copy in the slot: a comparison by pointer now sees another document than the one
  // file.new made, though the content is the same.
  unsaved.document = std::make_shared<const doc::Document>(*unsaved.document);
  const json::Value recovery = json::Value::object({{"dir", (dir / "recovery").string()}});
  ASSERT_TRUE(engine::execute_command(before, "file.recovery.save", recovery));
  // The save has to come first, since it writes the file that is replaced here. The first path of
  // the pair, found by the slot's `uid`, gets the edited JSON, and the stream is closed before
  // file.recovery.open reads it.
  std::ofstream(engine::recovery_file_paths((dir / "recovery").string(), unsaved.uid).first,
                std::ios::binary | std::ios::trunc)
      << text;
  // A second engine shares nothing with the first in memory, so what it reopens comes from the
  // recovery directory alone.
  engine::Engine after = make_engine();
  auto reopened = engine::execute_command(after, "file.recovery.open", recovery);
  ASSERT_TRUE(reopened) << reopened.error().display();
  // Here the source is given as the document's name, not as the path of its recovery file.
  EXPECT_EQ(warnings_of(*reopened), std::vector<std::string>{"Untitled-1: " + said});
  fs::remove_all(dir);
}

// The page that was 1e300 pt wide exports as a page of the largest size,
// not of none.
TEST(StoredFields, APagePastTheLargestExportsAtTheLargest) {
  json::Value tree = sample_tree();
  page(tree).set("width", 1e300);
  Opened opened(tree);
  ASSERT_TRUE(opened.answer);
  const doc::Document& d = *engine::active_slot(opened.engine)->document;
  // The width is compared exactly: out-of-range input is set to the bound itself, not to something
  // near it.
  EXPECT_EQ(d.spreads.front()->pages.front().width, 15552);
}

// Rules between values, declared beside the values: a call that breaks
// one is refused by name with the document as it was, or kept and said
// where the command keeps it; `describe` lists them.
TEST(ValueRules, AreRefusedByNameOrKeptAndSaid) {
  // Each row gives set-up lines, a command, its parameters and a part of the refusal. Some sums:
  // 40 columns have 39 gutters, which at 100 pt need 3900 pt; margins of 60 at top and bottom take
  // 120 pt of a page 100 pt high. In the last row the sample's 4 pages and the 9990 inserted make
  // 9994, so 5 more would fit and 9999 do not.
  const CallCase refused[] = {
      {"", "layout.marginsAndColumns", R"({"margins": 5000})",
       "page 1: margins.top + margins.bottom <= height does not hold"},
      {"", "layout.marginsAndColumns", R"({"columns": 40, "gutter": 100})",
       "columns.gutter * (columns.count - 1) <= width - margins.inside - margins.outside does not hold"},
      {"", "layout.pageSize", R"({"pages": [1], "width": 50, "height": 50})",
       "page 1: margins.top + margins.bottom <= height does not hold (width 50, height 50"},
      {"", "layout.documentSetup", R"({"width": 60})", "margins.inside + margins.outside <= width does not hold"},
      {"", "file.new", R"({"width": 100, "height": 100, "margins": 60})",
       "page 1: margins.top + margins.bottom <= height does not hold"},
      {"layout.pages.insert {\"count\": 9990}", "layout.pages.insert", R"({"count": 9999})",
       "the document has 9994 pages and holds at most 9999: 9999 more is too many"},
  };
  run_call_cases(refused);

  Sample sample;
  // The end lies before the start. The command does not swap the two or refuse: it inserts at the
  // start, 20, and says so.
  auto kept = sample.run("story.replaceRange", R"({"story": 26, "start": 20, "end": 10, "text": "X"})");
  ASSERT_TRUE(kept) << kept.error().display();
  EXPECT_EQ(json::to_compact((*kept)["warnings"]).value(),
            R"(["`end` 10 is before `start` 20: the text is inserted at 20, replacing nothing"])");
  // The rules are also read from the command's row in the table, where they are declared.
  const engine::CommandDescriptor* row = sample.engine.table().find("story.replaceRange");
  ASSERT_TRUE(row && row->declared);
  // An ASSERT, because the next line indexes the second rule and must not run with fewer.
  ASSERT_EQ(row->declared->rules.size(), 2u);
  EXPECT_EQ(row->declared->rules[1].text, "`start` and `end` fall between characters of the story's text");
}

// Keys typed into a paragraph past its column leave its format and its
// frame as they were: the breach is said once, where its indents were set,
// not again at each key or line feed; a format set after typing is
// checked as before.
TEST(ValueRules, TypingSaysNoBreachTheStoryHeldBefore) {
  // The commands that follow set formats without naming a story; the warnings of the same set-up
  // in the next test speak of paragraph 1 of story 26.
  Sample sample(true);
  auto wide = sample.run("type.para", R"({"attrs": {"leftIndent": 5000}})");
  ASSERT_TRUE(wide) << wide.error().display();
  // The breach has to be said here, or the silence expected while typing would prove nothing.
  ASSERT_NE(wide->find("warnings"), nullptr);
  // Anchor and focus are equal, so this is a caret with nothing selected and the keys replace no
  // text.
  ASSERT_TRUE(sample.run("text.select", R"({"story": 26, "anchor": 3, "focus": 3})"));
  // The line feed comes third so that the last key is typed after a break, in text that came from
  // the paragraph with the wide indent.
  for (const char* params : {R"({"text": "x", "raw": true})", R"({"text": "y", "raw": true})",
                             R"({"text": "\n", "raw": true})", R"({"text": "z", "raw": true})"}) {
    auto typed = sample.run("text.insert", params);
    ASSERT_TRUE(typed) << params << ": " << typed.error().display();
    EXPECT_EQ(typed->find("warnings"), nullptr) << params << ": " << json::to_compact(*typed).value_or("?");
  }
  // 400 pt is more than the 378 pt column by itself, so a warning is due whatever the left indent
  // is by now.
  auto right = sample.run("type.para", R"({"attrs": {"rightIndent": 400}})");
  ASSERT_TRUE(right) << right.error().display();
  ASSERT_NE(right->find("warnings"), nullptr);
}

// Indents that leave less than a point of the paragraph's column are kept,
// the lines set 1 pt wide as composition sets them, and said; within the
// column, or cleared, they are taken without a word.
TEST(ValueRules, IndentsWiderThanTheColumnAreKeptAndSaid) {
  struct Case {
    std::string_view params;
    std::string_view warning;  // empty: none
  };
  const Case cases[] = {
      {R"({"attrs": {"leftIndent": 5000}})",
       "the indents of paragraph 1 of story 26 (left 5000, first line 0, right 0 pt) are wider than its column (378 "
       "pt): its lines are set 1 pt wide"},
      // The first line is indented by both; a hanging first line by the left indent alone.
      {R"({"attrs": {"leftIndent": 200, "firstLineIndent": 178}})",
       "the indents of paragraph 1 of story 26 (left 200, first line 178, right 0 pt) are wider than its column (378 "
       "pt): its lines are set 1 pt wide"},
      {R"({"attrs": {"leftIndent": 200, "firstLineIndent": 177}})", ""},
      {R"({"attrs": {"leftIndent": 300, "firstLineIndent": -300, "rightIndent": 77}})", ""},
      {R"({"rightIndent": 400})",
       "the indents of paragraph 1 of story 26 (left 0, first line 0, right 400 pt) are wider than its column (378 "
       "pt): its lines are set 1 pt wide"},
      {R"({"attrs": {"align": "center"}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // A new sample for each case, as an indent kept from one would count towards the next.
    Sample sample(true);
    auto r = sample.run("type.para", c.params);
    ASSERT_TRUE(r) << r.error().display();
    const json::Value* warnings = r->find("warnings");
    // No breach means no `warnings` member at all; an empty list would fail.
    if (c.warning.empty()) {
      EXPECT_EQ(warnings, nullptr) << json::to_compact(*r).value();
      continue;
    }
    ASSERT_NE(warnings, nullptr);
    EXPECT_EQ(*warnings, json::Value::array({std::string(c.warning)}));
  }
  // Kept: the indent is stored as given, and a wide one cleared again is no
  // breach.
  Sample sample(true);
  ASSERT_TRUE(sample.run("type.para", R"({"attrs": {"leftIndent": 5000}})"));
  // The slot holds a shared document that is const, so an edit puts another one in its place. This
  // reference is therefore read before the next command runs.
  const doc::Story& story = *doc::story_by_id(*sample.slot().document, StoryId{26});
  // The stored value is 5000 and not a smaller one that fits: the 1 pt measure applies to how
  // lines are set, not to what is kept.
  EXPECT_EQ(story.paras[0].para.left_indent, std::optional<double>(5000));
  // A null removes the indent, and with it the breach.
  auto cleared = sample.run("type.para", R"({"attrs": {"leftIndent": null}})");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->find("warnings"), nullptr);
  const engine::CommandDescriptor* row = sample.engine.table().find("type.para");
  ASSERT_TRUE(row && row->declared);
  ASSERT_EQ(row->declared->rules.size(), 1u);

  // In a cell, the cell's width inside its insets (100 - 4 - 4) is the measure.
  engine::Engine engine = make_engine();
  // Calls this engine, not the sample's, and takes parameters as values, since the ids in them
  // come from earlier answers.
  auto run = [&](std::string_view id, const json::Value& params) { return engine::execute_command(engine, id, params); };
  ASSERT_TRUE(run("file.new", json::Value::empty_object()));
  auto frame = run("frame.create", json::parse(R"({"rect": [0, 0, 400, 400], "content": "text", "caret": true})").value());
  ASSERT_TRUE(frame);
  auto table = run("table.insert", json::parse(R"({"rows": 2, "cols": 2, "width": 200})").value());
  ASSERT_TRUE(table) << table.error().display();
  // The story comes from the frame's answer and the table from the table's, so no id is assumed.
  json::Value cell = json::Value::object({{"story", (*frame)["story"]}, {"table", (*table)["table"]}});
  cell.set("row", 0);
  // Counted from 0, while the warning counts from 1 and says row 1, column 2.
  cell.set("col", 1);
  cell.set("what", "cell");
  // With the cell selected, the type.para calls below act on its paragraph without naming it.
  ASSERT_TRUE(run("table.select", cell));
  // Two columns share 200 pt, so the cell is 100 wide and 92 inside its insets. Indents of 80 + 11
  // leave 1 pt, which is just enough.
  auto within = run("type.para", json::parse(R"({"attrs": {"leftIndent": 80, "rightIndent": 11}})").value());
  ASSERT_TRUE(within);
  EXPECT_EQ(within->find("warnings"), nullptr);
  // Only the right indent is given; the left one of 80 remains from the call before, so the order
  // matters. 80 + 11.5 leaves 0.5 pt, under the limit, and the warning names both.
  auto wider = run("type.para", json::parse(R"({"attrs": {"rightIndent": 11.5}})").value());
  ASSERT_TRUE(wider);
  EXPECT_EQ(json::to_compact((*wider)["warnings"]).value(),
            fmt::format(R"(["the indents of paragraph 1 of the cell at row 1, column 2 of table {} (left 80, first line )"
                        R"(0, right 11.5 pt) are wider than its cell (92 pt): its lines are set 1 pt wide"])",
                        (*table)["table"].get_u64().value()));
}

}  // namespace
}  // namespace qw::commands
