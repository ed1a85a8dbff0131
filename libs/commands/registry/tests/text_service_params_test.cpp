// The parameters of the text, story, type, note, cross-reference,
// hyperlink, condition, variable, tracked-change, find, spelling and
// threading rows, checked against their declarations on the sample: a key no one reads, a value
// past its range or outside its words is refused by name with nothing
// changed; a handler's own words are kept where it names the fault itself;
// and what `describe` hands the clients shows the same ranges.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

struct Call {
  std::string_view setup;  // script lines run on the sample first
  std::string_view id;
  std::string_view params;
  std::string_view refusal;  // a part of it; empty: the call is taken
};

constexpr std::string_view kCaret = R"(text.select {"story": 26, "anchor": 3, "focus": 3})";
constexpr std::string_view kWord = R"(text.select {"story": 26, "anchor": 0, "focus": 5})";

void expect_calls(std::span<const Call> calls) {
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample sample;
    auto steps = engine::parse_script_steps(c.setup);
    ASSERT_TRUE(steps) << steps.error();
    for (const engine::ScriptStep& step : *steps)
      ASSERT_TRUE(engine::execute_command(sample.engine, step.command, step.params)) << step.command;
    const engine::DocumentRef document = sample.slot().document;
    const std::size_t steps_before = sample.slot().undo_list.size();
    if (!refused_as_expected(sample.run(c.id, c.params), c.refusal)) continue;
    EXPECT_EQ(sample.slot().document.get(), document.get()) << "a refusal changed the document";
    EXPECT_EQ(sample.slot().undo_list.size(), steps_before);
  }
}

TEST(TextServiceParams, NotesAndTheirOptions) {
  const Call calls[] = {
      // The options' reader takes a call that is no object as no change,
      // and names an unknown option and a count past 32 bits itself.
      {"", "footnote.options", "[1]", ""},
      {"", "footnote.options", R"({"colour": "x"})", "unknown option colour"},
      {"", "footnote.options", R"({"startAt": 4294967296})", "`startAt`"},
      {"", "footnote.options", R"({"rule": {"weight": 15552, "width": 0}})", ""},
      {"", "footnote.options", R"({"spaceBefore": 15553})", "`spaceBefore` must be from -15552 to 15552 pt"},
      {"", "endnote.options", R"({"startAt": 4294967295})", ""},
      {"", "endnote.options", R"({"heading": "Notes", "colour": "x"})", "unknown option colour"},
      {"", "endnote.list", R"({"story": 26})", "unknown parameter `story` (none)"},
      {"", "footnote.list", R"({"stroy": 26})", "unknown parameter `stroy` (story)"},
      {"", "footnote.list", R"({"story": "26"})", "`story` must be an integer"},
      {kCaret, "footnote.insert", R"({"text": 5})", "`text` must be a string"},
      {"", "note.edit", R"({"story": 26, "id": 1, "txt": "a"})", "unknown parameter `txt` (story, id, text, author)"},
      {"", "note.delete", R"({"story": 26})", "`id` required"},
  };
  expect_calls(calls);
}

TEST(TextServiceParams, CrossReferencesHyperlinksAndBookmarks) {
  const Call calls[] = {
      {kCaret, "xref.insert", R"({"anchr": 1})", "unknown parameter `anchr`"},
      {"", "xref.setFormat", R"({"story": 26, "index": 0, "format": "Page Number", "at": 1})", "unknown parameter `at`"},
      {"", "anchor.list", R"({"story": 26})", "unknown parameter `story` (none)"},
      // Ids given, the selection is not read: none is no source.
      {kWord, "hyperlink.create", R"({"url": "https://example.org", "ids": []})", "select text or frames first"},
      {kWord, "hyperlink.create", R"({"url": "https://example.org", "ids": [25]})", ""},
      {"", "hyperlink.edit", R"({"id": 1, "uri": "x"})", "unknown parameter `uri`"},
      {"", "bookmark.add", R"({"page": 1, "nam": "Cover"})", "unknown parameter `nam` (name, page)"},
      {"", "bookmark.add", R"({"page": "2"})", "`page` must be a non-negative integer"},
      {"", "bookmark.add", R"({"page": 1, "name": "Cover"})", ""},
      {"", "bookmark.rename", R"({"index": 0})", "missing name"},
  };
  expect_calls(calls);
}

TEST(TextServiceParams, ConditionsVariablesAndChanges) {
  const Call calls[] = {
      {"", "condition.new", R"({"name": "Draft", "colour": [1, 2, 3]})", "unknown parameter `colour`"},
      // A colour's parts past 0..255 are brought into it.
      {"", "condition.new", R"({"name": "Draft", "color": [300, -5, 12]})", ""},
      // Null names every condition, with `only`.
      {kWord, "condition.apply", R"({"name": null, "only": true})", ""},
      {"", "variables.define", R"({"name": "V", "text": "x", "frmat": "y"})", "unknown parameter `frmat`"},
      {"", "variables.define", R"({"name": "V", "type": "date"})", "unknown type `date`"},
      {"", "variables.list", R"({"page": 1})", "unknown parameter `page` (none)"},
      {"", "changes.acceptAll", R"({"story": 26, "start": 0})", "unknown parameter `start` (story)"},
      {"", "changes.track", R"({"on": "yes"})", "`on` must be true or false"},
  };
  expect_calls(calls);
}

TEST(TextServiceParams, FindChangeSpellingAndThreads) {
  const Call calls[] = {
      // A scope outside its words and a story that is no id are refused,
      // where they searched the whole document.
      {"", "find.find", R"({"find": "Grid", "scope": "page"})", "`scope` must be one of document, story, selection, not \"page\""},
      {"", "find.change", R"({"find": "Grid", "change": "G", "story": "26"})", "`story` must be an integer"},
      {"", "find.find", R"({"find": "Grid", "story": -1})", "`story` must be at least 0, not -1"},
      {"", "find.find", R"({"find": "Grid", "change": "x"})", "unknown parameter `change`"},
      {"", "find.find", R"({"find": "Grid", "scope": "document", "story": 26})", ""},
      {"", "find.change", R"({"find": "Grids", "change": "G", "attrs": {"pointSize": 1e40}})", "`pointSize`"},
      // A kind outside its words, or an opacity past 1, found nothing.
      {"", "find.objects", R"({"kind": "frame"})", "`kind` must be one of text, graphic, shape, line, group"},
      {"", "find.objects", R"({"opacity": 2})", "`opacity` must be from 0 to 1, not 2"},
      {"", "find.changeObjects", R"({"change": {"fill": "[Paper]"}, "knd": "text"})", "unknown parameter `knd`"},
      {"", "find.changeObjects", R"({"kind": "text", "change": {"strokeWeight": 15553}})", "`change.strokeWeight`"},
      {"", "spelling.setWords", R"({"words": ["grid", 3]})", ""},
      // Offsets left out are the story's start, where they were refused as
      // missing.
      {"", "spelling.change", R"({"story": 26, "to": "Draft "})", ""},
      {"", "spelling.change", R"({"story": 26, "end": 5})", "missing `to`"},
      {"", "spelling.setWords", R"({"words": ["grid"], "word": "x"})", "unknown parameter `word` (words)"},
      {"", "spelling.check", R"({"story": 26, "suggest": false})", "unknown parameter `suggest`"},
      {"", "text.unthread", R"({"frame": 25, "side": "above"})", "unknown side `above` (after, before)"},
      {"", "text.thread", R"({"from": 25, "to": 27, "flow": true})", "unknown parameter `flow`"},
  };
  expect_calls(calls);
}

TEST(TextServiceParams, TypingStoriesAndTypeRows) {
  const Call calls[] = {
      {kCaret, "text.delete", R"({"forward": true, "text": "x"})", "unknown parameter `text` (forward, word)"},
      {kCaret, "text.move", R"({"dir": "sideways"})", "unknown dir `sideways`"},
      {kCaret, "text.move", R"({"dir": "left", "extnd": true})", "unknown parameter `extnd`"},
      {"", "text.select", R"({"story": 26, "anchor": 0, "focus": 5, "frame": 25})",
       "unknown parameter `frame` (story, anchor, focus)"},
      {"", "text.select", R"({"story": "26"})", "`story` must be a non-negative integer"},
      {"", "text.placeCaret", R"({"frame": 25, "point": [100, 100], "clicks": 2})", "unknown parameter `clicks`"},
      {"", "story.replaceRange", R"({"story": 26, "start": 0, "end": 5, "text": "Grids", "at": 1})",
       "unknown parameter `at`"},
      {"", "story.get", R"({"frame": 25})", ""},
      {"", "story.replaceRange", R"({"story": 26, "text": "Draft: "})", ""},
      {"", "story.replaceRange", R"({"story": 26, "end": 5, "text": ""})", ""},
      // A story or frame that is no id is refused, where it was read as the
      // selection's story (whose direction then changed).
      {kWord, "story.get", R"({"story": "26"})", "`story` must be a non-negative integer"},
      {kWord, "story.setDirection", R"({"story": -1, "direction": "rightToLeft"})",
       "`story` must be a non-negative integer"},
      {kWord, "story.setDirection", R"({"frame": "25", "direction": "rightToLeft"})",
       "`frame` must be a non-negative integer"},
      {"", "story.unlink", R"({"story": 26, "all": true})", "unknown parameter `all` (story)"},
      // A count past the Warichu range is its end; a stylistic set past
      // 1..20 is refused.
      {kWord, "type.warichu", R"({"lines": 99})", ""},
      {kWord, "type.openType", R"({"stylisticSets": [3, 20]})", ""},
      {kWord, "type.openType", R"({"stylisticSets": [3, 25]})", "`stylisticSets[1]` must be from 1 to 20, not 25"},
      {kWord, "type.changeCase", R"({"case": "camel"})", "unknown case `camel`"},
      {kWord, "type.feature", R"({"features": {"liga": "yes"}})", "`liga` needs true or false"},
      {kWord, "type.bold", R"({"on": true, "weight": 700})", "unknown parameter `weight` (on)"},
  };
  expect_calls(calls);
}

// The clients read the same declarations: the ranges, the words and the
// keys a record takes.
TEST(TextServiceParams, DescribeShowsTheDeclarations) {
  Sample sample;
  const auto rows = sample.engine.table().rows();
  const std::vector<engine::CommandListing> all = engine::describe_all_commands(sample.engine, rows);
  auto schema = [&](std::string_view id) {
    for (const engine::CommandListing& d : all)
      if (d.id == id && d.schema) return *d.schema;
    ADD_FAILURE() << id << " shows no schema";
    return json::Value();
  };
  const json::Value footnotes = schema("footnote.options");
  EXPECT_EQ(footnotes["properties"]["rule"]["properties"]["weight"]["maximum"], json::Value(15552.0));
  EXPECT_EQ(footnotes["properties"]["startAt"]["maximum"], json::Value(4294967295.0));
  // The options' own reader names an unknown option.
  EXPECT_EQ(footnotes.find("additionalProperties"), nullptr);
  const json::Value find = schema("find.find");
  EXPECT_EQ(json::to_compact(find["properties"]["scope"]["enum"]).value(), R"(["document","story","selection"])");
  EXPECT_EQ(find["additionalProperties"], json::Value(false));
  EXPECT_EQ(json::to_compact(find["required"]).value(), R"(["find"])");
  EXPECT_EQ(schema("bookmark.list")["additionalProperties"], json::Value(false));
  const json::Value move = schema("text.move");
  EXPECT_EQ(move["properties"]["dir"]["enum"].size(), 8u);
  EXPECT_EQ(schema("type.warichu")["properties"]["lines"]["maximum"], json::Value(16.0));
  // Offsets a handler defaults are optional, with their default shown.
  for (std::string_view id : {"story.replaceRange", "spelling.change"}) {
    const json::Value ranged = schema(id);
    EXPECT_EQ(json::to_compact(ranged["properties"]["start"]["default"]).value_or(""), "0") << id;
    EXPECT_EQ(json::to_compact(ranged["required"]).value().find("start"), std::string::npos) << id;
  }
  // A list's default is the list's, not each element's.
  const json::Value merge = schema("layer.merge");
  EXPECT_EQ(json::to_compact(merge["properties"]["ids"]["default"]).value_or(""), "[]");
  EXPECT_EQ(merge["properties"]["ids"]["items"].find("default"), nullptr);
  EXPECT_EQ(merge.find("required"), nullptr);
}

}  // namespace
}  // namespace qw::commands
