// A value past its bounds reaches the document by no other road than the
// one that refuses it: whichever command makes a state a file would not
// open as it is (a resize past the widest spread, a page past the limit,
// an endnote numbered past the largest number) is refused by name with
// the document as it was, and a state that breaks a rule between values
// its setting command keeps (insets wider than their frame, indents wider
// than their column, a cell's insets wider than the cell) is said, as
// setting the value directly says it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace {

struct Session {
  engine::Engine engine = make_engine();
  std::vector<json::Value> results;

  engine::CommandResult call(std::string_view id, std::string_view params) {
    auto parsed = json::parse(params);
    if (!parsed) return fail(engine::CommandError::message("the case's parameters are no JSON"));
    auto resolved = engine::resolve_script_references(*parsed, results);
    engine::CommandResult r = resolved ? engine::execute_command(engine, id, *resolved)
                                       : engine::CommandResult(fail(engine::CommandError::message(resolved.error())));
    results.push_back(r ? *r : json::Value());
    return r;
  }
  // The set-up's lines, each "command {params}"; the first that fails, in
  // its words.
  std::string setup(std::string_view script) {
    auto steps = engine::parse_script_steps(script);
    if (!steps) return steps.error();
    for (const engine::ScriptStep& step : *steps) {
      auto resolved = engine::resolve_script_references(step.params, results);
      if (!resolved) return resolved.error();
      auto r = engine::execute_command(engine, step.command, *resolved);
      if (!r) return fmt::format("{}: {}", step.command, r.error().display());
      results.push_back(*r);
    }
    return {};
  }
  const doc::Document& document() const { return *engine::active_slot(engine)->document; }
};

std::string warnings_of(const json::Value& answer) {
  const json::Value* listed = answer.is_object() ? answer.find("warnings") : nullptr;
  return listed ? json::to_compact(*listed).value_or("") : std::string();
}

constexpr std::string_view kSampleFrame = "file.newSample {}\n";
constexpr std::string_view kTable =
    "file.new {}\nframe.create {\"rect\": [0, 0, 400, 400], \"content\": \"text\", \"caret\": true}\n"
    "table.insert {\"rows\": 2, \"cols\": 2, \"width\": 200}\n";

TEST(StateRules, AStatePastWhatAFileHoldsIsRefusedWhicheverCommandMakesIt) {
  struct Case {
    const char* what;
    std::string_view setup, command, params;
    std::string_view error;  // a part of the refusal's display text
  };
  const Case cases[] = {
      {"a resize past the widest spread", kSampleFrame, "transform.resize",
       R"({"from": [100, 100, 300, 300], "to": [155520, 100, 300, 300], "ids": [23]})",
       "item 23: path.subpaths[].anchors[].p 200533.8 is outside -155520..155520, which a document file does not hold"},
      {"a spread duplicated past the page limit", "file.newSample {}\nlayout.pages.insert {\"count\": 9995}\n",
       "layout.pages.duplicateSpread", R"({"spread": 0})",
       "the document would hold 10000 pages, more than the 9999 a document holds"},
      {"an endnote numbered past the largest number",
       "file.new {}\nframe.create {\"rect\": [0, 0, 100, 50], \"content\": \"text\", \"caret\": true}\n"
       "endnote.options {\"startAt\": 4294967295}\nendnote.insert {\"text\": \"a\"}\n",
       "endnote.insert", R"({"text": "b"})",
       "endnotes from 4294967295 would be numbered up to 4294967296, past the largest number, 4294967295"},
      {"numbering moved past the largest number",
       "file.new {}\nframe.create {\"rect\": [0, 0, 100, 50], \"content\": \"text\", \"caret\": true}\n"
       "endnote.insert {\"text\": \"a\"}\nendnote.insert {\"text\": \"b\"}\n",
       "endnote.options", R"({"startAt": 4294967295})", "would be numbered up to 4294967296"},
      {"a frame grid's gutters wider than its rectangle", "file.new {}\n", "frame.grid",
       R"({"rect": [0, 0, 100, 100], "cols": 10, "rows": 10, "gutter": 1000})",
       "the gutters between 10 columns (9 x 1000 pt) are as wide as `rect` (100 pt) or more"},
      {"type on a path ending before it starts",
       "file.new {}\npath.create {\"anchors\": [{\"p\": [0, 0]}, {\"p\": [300, 0]}]}\n"
       "type.onPath {\"id\": \"$1.id\", \"text\": \"abc\"}\n",
       "type.pathOptions", R"({"id": "$1.id", "start": 300, "end": 200})", "`start` (300 pt) is after `end` (200 pt)"},
  };
  for (const Case& c : cases) {
    Session run;
    ASSERT_EQ(run.setup(c.setup), "") << c.what;
    const auto before = engine::active_slot(run.engine)->document;
    auto r = run.call(c.command, c.params);
    ASSERT_FALSE(r) << c.what << ": taken, " << json::to_compact(*r).value_or("?");
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << c.what << ": " << r.error().display();
    EXPECT_EQ(engine::active_slot(run.engine)->document.get(), before.get()) << c.what << ": the document changed";
  }
}

TEST(StateRules, ARuleBetweenValuesIsSaidWhicheverCommandBreaksIt) {
  struct Case {
    const char* what;
    std::string_view setup, command, params;
    std::string_view warning;  // a part of the answer's warnings
  };
  const Case cases[] = {
      {"a frame resized below its insets", "file.newSample {}\nobject.textFrameOptions {\"ids\": [23], \"inset\": 100}\n",
       "transform.resize", R"({"from": [0, 0, 1, 1], "to": [0, 0, 0.1, 0.1], "ids": [23]})",
       "frame 23: the left and right insets (100 + 100 pt) are wider than the frame (52.8 pt): its text has no room"},
      {"a column narrowed below its cell's insets",
       "file.new {}\nframe.create {\"rect\": [0, 0, 400, 400], \"content\": \"text\", \"caret\": true}\n"
       "table.insert {\"rows\": 2, \"cols\": 2, \"width\": 200}\n"
       "table.setCell {\"story\": \"$1.story\", \"table\": \"$2.table\", \"row\": 0, \"col\": 0, \"insets\": 40}\n",
       "table.setColumnWidth", R"({"story": "$1.story", "table": "$2.table", "cols": [0], "width": 10})",
       "the left and right insets (40 + 40 pt) are wider than cell (0, 0) (10 pt): its text is set 1 pt wide"},
      {"a frame resized below its paragraph's indents",
       "file.new {}\nframe.create {\"rect\": [0, 0, 500, 400], \"content\": \"text\", \"caret\": true, \"text\": \"a\"}\n"
       "type.para {\"leftIndent\": 200, \"rightIndent\": 200}\n",
       "transform.resize", R"({"from": [0, 0, 500, 400], "to": [0, 0, 300, 400], "ids": ["$1.id"]})",
       "(left 200, first line 0, right 200 pt) are wider than its column (300 pt): its lines are set 1 pt wide"},
      {"columns whose gutters fill the frame", kSampleFrame, "object.textFrameOptions",
       R"({"ids": [23], "columns": 40, "gutter": 1000})",
       "frame 23: its 40 columns' gutters (39 x 1000 pt) are as wide as the frame inside its insets (528 pt) or wider"},
      // The copy stands between spreads that each move one place on.
      {"a spread of such a frame duplicated",
       "file.newSample {}\nobject.textFrameOptions {\"ids\": [23], \"columns\": 40, \"gutter\": 1000}\n",
       "layout.pages.duplicateSpread", R"({"spread": 0})",
       "frame 71: its 40 columns' gutters (39 x 1000 pt) are as wide as the frame inside its insets (528 pt) or wider"},
  };
  for (const Case& c : cases) {
    Session run;
    ASSERT_EQ(run.setup(c.setup), "") << c.what;
    auto r = run.call(c.command, c.params);
    ASSERT_TRUE(r) << c.what << ": " << r.error().display();
    const std::string said = warnings_of(*r);
    EXPECT_NE(said.find(c.warning), std::string::npos) << c.what << ": " << said;
    // Said once, though the command's own rule may say it too.
    EXPECT_EQ(said.find(c.warning), said.rfind(c.warning)) << c.what << ": " << said;
  }
  // At the edge, nothing is said.
  Session fits;
  ASSERT_EQ(fits.setup("file.newSample {}\nobject.textFrameOptions {\"ids\": [23], \"inset\": 10}\n"), "");
  auto r = fits.call("transform.resize", R"({"from": [0, 0, 1, 1], "to": [0, 0, 0.5, 0.5], "ids": [23]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(warnings_of(*r), "");
  // Nor of the frames a page inserted before them moves to another spread:
  // they are the frames they were.
  Session moved;
  ASSERT_EQ(moved.setup("file.newSample {}\nobject.textFrameOptions {\"ids\": [23], \"columns\": 40, \"gutter\": 1000}\n"
                        "layout.pages.duplicateSpread {\"spread\": 0}\n"),
            "");
  r = moved.call("layout.pages.insert", R"({"after": 0})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(warnings_of(*r), "");
}

// What a command stores opens as it was saved: the frame resized as far as
// the widest spread takes it reopens with the same outline, without a word.
TEST(StateRules, AResizeAtTheEdgeReopensAsSaved) {
  Session run;
  ASSERT_EQ(run.setup(kSampleFrame), "");
  auto r = run.call("transform.resize", R"({"from": [0, 0, 1, 1], "to": [0, 0, 100, 1], "ids": [23]})");
  ASSERT_TRUE(r) << r.error().display();
  auto saved = package::save_document_package(run.document());
  ASSERT_TRUE(saved);
  auto opened = package::load_document_package_report(*saved);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->warnings, std::vector<std::string>{});
}

// A document the commands took to what a file holds at most saves and opens
// as it was, without a word: 9,999 pages, a thousand copies of a frame, a
// story of 120,000 characters, a table of 500 rows, groups nested 32
// deep and an endnote numbered with the largest number; one more of each
// is refused, and the refusal leaves the document as it was.
TEST(StateRules, ADocumentAtWhatAFileHoldsSavesAndOpensAsItWas) {
  Session run;
  std::string script =
      "file.newSample {}\n"
      "frame.create {\"rect\": [40, 40, 560, 700], \"content\": \"text\", \"caret\": true}\n"
      "endnote.options {\"startAt\": 4294967295}\n"
      "endnote.insert {\"text\": \"last\"}\n"
      "text.select {\"story\": \"$1.story\", \"anchor\": 0, \"focus\": 0}\n"
      "table.insert {\"rows\": 500, \"cols\": 4}\n"
      "edit.stepAndRepeat {\"ids\": [21], \"count\": 1000, \"dx\": 0.25, \"dy\": 0.25}\n";
  std::string words;
  for (int i = 0; i < 20000; ++i) words += i % 40 == 39 ? "words\\n" : "words ";
  script += fmt::format("story.setText {{\"story\": 22, \"text\": \"{}\"}}\n", words);
  // Step 8 onwards: a frame, then each group holds the last one and a new
  // frame.
  script += "frame.create {\"rect\": [10, 10, 20, 20], \"content\": \"unassigned\"}\n";
  std::size_t last = 8;
  for (int depth = 0; depth < 32; ++depth) {
    script += "frame.create {\"rect\": [30, 30, 40, 40], \"content\": \"unassigned\"}\n";
    script += fmt::format("object.group {{\"ids\": [\"${}.id\", \"${}.id\"]}}\n", last, last + 1);
    last += 2;
  }
  ASSERT_EQ(run.setup(script), "");
  const std::size_t pages = doc::total_pages(run.document());
  ASSERT_EQ(run.setup(fmt::format("layout.pages.insert {{\"count\": {}}}\n", doc::kMaxDocumentPages - pages)), "");
  ASSERT_EQ(doc::total_pages(run.document()), doc::kMaxDocumentPages);

  auto saved = package::save_document_package(run.document());
  ASSERT_TRUE(saved) << package::fmt_package_error(saved.error());
  auto opened = package::load_document_package_report(*saved);
  ASSERT_TRUE(opened) << package::fmt_package_error(opened.error());
  EXPECT_EQ(opened->warnings, std::vector<std::string>{});
  EXPECT_EQ(doc::document_to_json_pretty(opened->document).value_or("a"),
            doc::document_to_json_pretty(run.document()).value_or("b"));

  const std::string more_frame = "frame.create {\"rect\": [50, 50, 60, 60], \"content\": \"unassigned\"}";
  ASSERT_EQ(run.setup(more_frame + "\n"), "");
  const std::size_t frame = run.results.size() - 1;
  const struct {
    std::string_view command;
    std::string params;
    std::string_view error;
  } past[] = {
      {"layout.pages.insert", R"({"count": 1})", "the document has 9999 pages and holds at most 9999"},
      {"endnote.insert", R"({"text": "more"})", "past the largest number, 4294967295"},
      {"object.group", fmt::format(R"({{"ids": ["${}.id", "${}.id"]}})", last, frame), "deeper than 32 levels"},
  };
  for (const auto& c : past) {
    const auto before = engine::active_slot(run.engine)->document;
    if (c.command == "endnote.insert") {
      ASSERT_EQ(run.setup("text.select {\"story\": 22, \"anchor\": 3, \"focus\": 3}\n"), "");
    }
    auto r = run.call(c.command, c.params);
    ASSERT_FALSE(r) << c.command << ": taken, " << json::to_compact(*r).value_or("?");
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << c.command << ": " << r.error().display();
    EXPECT_EQ(engine::active_slot(run.engine)->document.get(), before.get()) << c.command;
  }
}

// Smart Text Reflow adds pages for the text an edit leaves over, as far
// as a document holds them: at 9,990 pages a story of eight pages' more
// text stops at 9,999 and stays overset, where the reflow went on to
// 10,003 pages, a document no command could add a page to.
TEST(StateRules, SmartTextReflowStopsAtTheMostPagesADocumentHolds) {
  Session run;
  ASSERT_EQ(run.setup("file.new {\"primaryTextFrame\": true}\nprefs.set {\"smartTextReflow\": true}\n"
                      "layout.pages.insert {\"count\": 9989}\n"),
            "");
  ASSERT_EQ(doc::total_pages(run.document()), 9990u);
  const std::optional<StoryId> story = run.document().settings.primary_story;
  ASSERT_TRUE(story);
  std::string words;
  for (int i = 0; i < 8000; ++i) words += "words ";
  auto r = run.call("story.setText", fmt::format(R"({{"story": {}, "text": "{}"}})", story->value, words));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(doc::total_pages(run.document()), doc::kMaxDocumentPages);
}

}  // namespace
}  // namespace qw::commands
