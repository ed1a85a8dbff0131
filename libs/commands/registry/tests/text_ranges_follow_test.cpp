// A hyperlink on a range of a story's text stays on its words through every
// kind of edit of that story: typing, deleting, replacing a range, Change
// All, setting the whole text, cut and paste; and an undo puts it back
// exactly. Before, its offsets stayed where they were, so the link came to
// cover other words after text was typed or replaced before it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>
#include <string>
#include <vector>

#include "qw/base/testing/tools.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

struct Linked {
  engine::Engine engine = make_engine();
  std::uint64_t story = 0;

  // A frame holding `text`, and a hyperlink on bytes [start, end) of it.
  Linked(std::string_view text, std::size_t start, std::size_t end) {
    run("file.new");
    story = run("frame.create", fmt::format(R"({{"spread":0,"rect":[36,36,300,400],"content":"text","text":"{}"}})",
                                            text))["story"]
                .get_u64()
                .value_or(0);
    run("text.select", fmt::format(R"({{"story":{},"anchor":{},"focus":{}}})", story, start, end));
    run("hyperlink.create", R"({"url":"https://x.org"})");
  }
  const doc::Document& doc() { return *engine::active_slot(engine)->document; }
  json::Value run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id << " " << params << ": " << (r ? "" : r.error().display());
    return r ? *r : json::Value();
  }
  std::string text() { return doc::story_by_id(doc(), StoryId(story))->text.flat(); }
  doc::HyperlinkSource::Text source() { return std::get<doc::HyperlinkSource::Text>(doc().hyperlinks.at(0).source.value); }
  // The words the link covers, after checking that its range lies within
  // the text and on character boundaries.
  std::string covered() {
    const auto s = source();
    const std::string t = text();
    EXPECT_LE(s.start, s.end);
    EXPECT_LE(s.end, t.size());
    if (s.start > s.end || s.end > t.size()) return "(out of the text)";
    EXPECT_TRUE(utf8::is_boundary(t, s.start) && utf8::is_boundary(t, s.end)) << s.start << ".." << s.end;
    return t.substr(s.start, s.end - s.start);
  }
};

struct Step {
  const char* id;
  const char* params;  // {s} stands for the story's id
};

TEST(TextRangesFollow, AHyperlinkStaysOnItsWords) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* text;     // the story's text afterwards
    const char* covered;  // what the link covers afterwards
    int undos;            // the undo steps the edits make
  };
  const char* caret0 = R"({"story":{s},"anchor":0,"focus":0})";
  const char* caret6 = R"({"story":{s},"anchor":6,"focus":6})";
  const char* caret7 = R"({"story":{s},"anchor":7,"focus":7})";
  const char* caret8 = R"({"story":{s},"anchor":8,"focus":8})";
  // "ab cd ef ab", the link on "ef" (6..8).
  const Case cases[] = {
      {"typing before it", {{"text.select", caret0}, {"text.insert", R"({"text":"ZZ"})"}}, "ZZab cd ef ab", "ef", 1},
      {"typing a character of two bytes before it",
       {{"text.select", caret0}, {"text.insert", R"({"text":"\u00e9"})"}},
       "\xC3\xA9"
       "ab cd ef ab",
       "ef",
       1},
      {"typing at its start", {{"text.select", caret6}, {"text.insert", R"({"text":"e"})"}}, "ab cd eef ab", "ef", 1},
      {"typing inside it", {{"text.select", caret7}, {"text.insert", R"({"text":"XY"})"}}, "ab cd eXYf ab", "eXYf", 1},
      {"typing at its end", {{"text.select", caret8}, {"text.insert", R"({"text":"!"})"}}, "ab cd ef! ab", "ef", 1},
      {"typing over a selection reaching into it",
       {{"text.select", R"({"story":{s},"anchor":5,"focus":7})"}, {"text.insert", R"({"text":"_"})"}},
       "ab cd_f ab",
       "_f",
       1},
      {"a new paragraph before it", {{"text.select", caret0}, {"text.insert", R"({"text":"\n"})"}}, "\nab cd ef ab", "ef", 1},
      {"backspace before it", {{"text.select", caret6}, {"text.delete", "{}"}}, "ab cdef ab", "ef", 1},
      {"backspace inside it", {{"text.select", caret7}, {"text.delete", "{}"}}, "ab cd f ab", "f", 1},
      {"forward delete inside it", {{"text.select", caret7}, {"text.delete", R"({"forward":true})"}}, "ab cd e ab", "e", 1},
      {"a range replaced before it", {{"story.replaceRange", R"({"story":{s},"start":0,"end":2,"text":"Q"})"}},
       "Q cd ef ab", "ef", 1},
      {"its own words replaced", {{"story.replaceRange", R"({"story":{s},"start":6,"end":8,"text":"gh"})"}},
       "ab cd gh ab", "gh", 1},
      {"a deletion covering it", {{"story.replaceRange", R"({"story":{s},"start":5,"end":9,"text":""})"}},
       "ab cdab", "", 1},
      {"Change All on both sides of it", {{"find.change", R"({"find":"ab","change":"xyz"})"}}, "xyz cd ef xyz", "ef", 1},
      {"the whole text set, alike at both ends", {{"story.setText", R"({"story":{s},"text":"ab cd eg ab"})"}},
       "ab cd eg ab", "eg", 1},
      {"the whole text set to another", {{"story.setText", R"({"story":{s},"text":"new"})"}}, "new", "", 1},
      {"words cut before it and pasted after it",
       {{"text.select", R"({"story":{s},"anchor":0,"focus":3})"},
        {"edit.cut", "{}"},
        {"text.select", R"({"story":{s},"anchor":8,"focus":8})"},
        {"edit.paste", "{}"}},
       "cd ef abab ",
       "ef",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Linked l("ab cd ef ab", 6, 8);
    ASSERT_EQ(l.covered(), "ef");
    const std::vector<doc::Hyperlink> links = l.doc().hyperlinks;
    const std::string text = l.text();
    for (const Step& step : c.steps) {
      std::string params = step.params;
      for (std::size_t at; (at = params.find("{s}")) != std::string::npos;) params.replace(at, 3, std::to_string(l.story));
      l.run(step.id, params);
    }
    EXPECT_EQ(l.text(), c.text);
    EXPECT_EQ(l.covered(), c.covered);
    EXPECT_EQ(l.doc().hyperlinks.size(), 1u);
    for (int i = 0; i < c.undos; ++i) l.run("edit.undo");
    EXPECT_EQ(l.text(), text);
    EXPECT_EQ(l.doc().hyperlinks, links);
    l.run("edit.redo");
    if (c.undos == 1) {
      EXPECT_EQ(l.covered(), c.covered);
    }
  }
}

// A link the edit itself made or set anew is taken as the edit left it:
// a second link made on text just typed, and a link another one's
// deletion leaves alone.
TEST(TextRangesFollow, RecordsTheEditMadeAreNotMoved) {
  Linked l("ab cd ef", 3, 5);
  l.run("text.select", fmt::format(R"({{"story":{},"anchor":0,"focus":0}})", l.story));
  l.run("text.insert", R"({"text":"new "})");
  l.run("text.select", fmt::format(R"({{"story":{},"anchor":0,"focus":3}})", l.story));
  l.run("hyperlink.create", R"({"url":"https://y.org"})");
  ASSERT_EQ(l.doc().hyperlinks.size(), 2u);
  const auto second = std::get<doc::HyperlinkSource::Text>(l.doc().hyperlinks[1].source.value);
  EXPECT_EQ(l.text().substr(second.start, second.end - second.start), "new");
  EXPECT_EQ(l.covered(), "cd");
  l.run("hyperlink.delete", fmt::format(R"({{"id":{}}})", l.doc().hyperlinks[1].id));
  EXPECT_EQ(l.covered(), "cd");
}

// The exported PDF's link area lies over the linked words after text was
// typed before them, as pdftotext places those words.
TEST(TextRangesFollow, TheExportedLinkAreaCoversTheLinkedWords) {
  Linked l("ab cd ef", 6, 8);
  l.run("text.select", fmt::format(R"({{"story":{},"anchor":0,"focus":0}})", l.story));
  l.run("text.insert", R"({"text":"ZZZZZZ "})");
  const qw::testing::ProcessTempDir dir("qw-text-ranges-follow-");
  const std::string pdf = (dir.path / "linked.pdf").string();
  l.run("file.exportPdf", fmt::format(R"({{"path":"{}"}})", pdf));
  const std::string bytes = qw::testing::run_tool("cat '" + pdf + "'");
  std::smatch rect;
  ASSERT_TRUE(std::regex_search(bytes, rect, std::regex(R"(/Rect\s*\[\s*([-0-9.]+)\s+[-0-9.]+\s+([-0-9.]+))")))
      << "no link area";
  const std::string words = qw::testing::run_tool("pdftotext -bbox '" + pdf + "' -");
  std::smatch word;
  ASSERT_TRUE(std::regex_search(words, word, std::regex(R"re(xMin="([0-9.]+)"[^>]*xMax="([0-9.]+)"[^>]*>ef<)re")))
      << words;
  EXPECT_NEAR(std::stod(rect[1]), std::stod(word[1]), 0.01);
  EXPECT_NEAR(std::stod(rect[2]), std::stod(word[2]), 0.01);
}

}  // namespace
}  // namespace qw::commands
