// Smart Text Reflow through the whole command table: a new document with a
// primary text frame keeps the pages it was made with, whatever edit comes
// first, while text taken out of its story still gives back the pages it
// filled; and undo puts back what the edit and its reflow changed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {
namespace {

struct Fixture {
  engine::Engine engine = make_engine();
  json::Value run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value();
  }
  const doc::Document& doc() { return *engine::active_slot(engine)->document; }
  std::size_t pages() { return doc::total_pages(doc()); }
  std::size_t primary_frames() { return doc::story_by_id(doc(), *doc().settings.primary_story)->frames.size(); }
};

TEST(SmartReflow, TheFirstEditKeepsTheNewDocumentsPages) {
  struct Case {
    const char* id;
    const char* params;
  };
  const Case cases[] = {
      {"layout.parents.new", R"({"prefix":"B"})"},
      {"layout.parents.new", "{}"},
      {"frame.create", R"({"spread":{"kind":"parent","index":0},"rect":[40,40,140,140]})"},
      {"frame.create", R"({"spread":0,"rect":[40,40,140,140]})"},
      {"layer.new", R"({"name":"Notes"})"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.run("file.new", R"({"preset":"A4","pages":12,"primaryTextFrame":true})");
    ASSERT_EQ(f.pages(), 12u) << c.id;
    f.run(c.id, c.params);
    EXPECT_EQ(f.pages(), 12u) << c.id << " " << c.params;
    EXPECT_EQ(f.primary_frames(), 12u) << c.id << " " << c.params;
    EXPECT_EQ(f.run("document.inspect", "{}")["pageCount"].get_u64(), std::optional<std::uint64_t>{12}) << c.id;
  }
}

TEST(SmartReflow, TextTakenOutGivesBackOnlyThePagesItFilled) {
  Fixture f;
  f.run("file.new", R"({"preset":"A4","pages":3,"primaryTextFrame":true})");
  const std::uint64_t story = f.doc().settings.primary_story->value;
  std::string text;
  while (text.size() < 40000) text += "The words of a long story that flows on. ";
  f.run("story.setText", json::to_compact(json::Value::object({{"story", story}, {"text", text}})).value());
  const std::size_t grown = f.pages();
  ASSERT_GT(grown, 3u);
  f.run("story.setText", json::to_compact(json::Value::object({{"story", story}, {"text", "short"}})).value());
  EXPECT_EQ(f.pages(), 1u);  // every page after the first held text before
  f.run("edit.undo", "{}");
  EXPECT_EQ(f.pages(), grown);
}

// A text file placed into the primary story answers with what the command
// did once Smart Text Reflow has flowed it on: it answered no pages added
// and overset text, and the reflow then added the pages that held it.
TEST(SmartReflow, ThePlacingAnswerCountsThePagesTheReflowAdded) {
  Fixture f;
  f.run("file.new", R"({"preset":"A4","pages":1,"primaryTextFrame":true})");
  const std::uint64_t story = f.doc().settings.primary_story->value;
  const std::uint64_t frame = doc::story_by_id(f.doc(), StoryId{story})->frames.front();
  std::string text;
  while (text.size() < 40000) text += "The words of a long story that flows on. ";
  const json::Value params = json::Value::object(
      {{"base64", engine::encode_base64(text)}, {"name", "long.txt"}, {"frame", frame}});
  const json::Value placed = f.run("file.place", json::to_compact(params).value());
  ASSERT_GT(f.pages(), 1u);
  EXPECT_EQ(placed["pagesAdded"].get_u64(), std::optional<std::uint64_t>(f.pages() - 1)) << json::to_compact(placed).value();
  EXPECT_EQ(placed["overset"], json::Value(false));
  EXPECT_EQ(placed["story"].get_u64(), std::optional<std::uint64_t>(story));
}

}  // namespace
}  // namespace qw::commands
