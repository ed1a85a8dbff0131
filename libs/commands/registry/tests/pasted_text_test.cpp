// Text pasted from another program: its forced line breaks stay forced
// line breaks, at an insertion point (through typing) and in a frame of
// its own; only its line ends and marker characters are cleaned up.
#include <gtest/gtest.h>

#include <string>

#include "qw/commands/registry.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

// A frame holding "one two", the engine's clipboard empty.
class PastedText : public ::testing::Test {
 protected:
  void SetUp() override { open_fresh(); }
  void open_fresh() {
    engine_.slots.clear();
    engine_.active.reset();
    doc::Document d = doc::new_document({});
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {72, 72}, {400, 300},
                                                  d.layers.front().id, "one two", doc::default_para_format());
    ASSERT_TRUE(made);
    story_ = made->second;
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view id, json::Value params) {
    return engine::execute_command(engine_, id, params);
  }
  void select(std::size_t anchor, std::size_t focus) {
    auto r = run("text.select", json::Value::object({{"story", story_.value}, {"anchor", anchor}, {"focus", focus}}));
    ASSERT_TRUE(r) << r.error().display();
  }
  const doc::Story& story(StoryId id) { return *doc::story_by_id(*engine_.slots.at(0).document, id); }

  engine::Engine engine_ = make_engine();
  StoryId story_;
};

TEST_F(PastedText, ForcedLineBreaksStayInTheParagraph) {
  struct Case {
    std::string_view command;
    std::string text, pasted;
    std::size_t paragraphs;
  };
  const Case cases[] = {
      {"edit.paste", "a\u2028b", "a\u2028b", 1},
      {"edit.pasteWithoutFormatting", "a\u2028b", "a\u2028b", 1},
      // Markers go, CR LF and a lone CR end a paragraph; the forced break
      // beside them is kept.
      {"edit.pasteWithoutFormatting", "a\uE00A\u2028\uE1FFb", "a\u2028b", 1},
      {"edit.paste", "a\r\nb\u2028c\rd", "a\nb\u2028c\nd", 3},
  };
  for (const Case& c : cases) {
    open_fresh();
    select(3, 3);
    auto r = run(c.command, json::Value::object({{"text", c.text}}));
    ASSERT_TRUE(r) << c.command << ": " << r.error().display();
    EXPECT_EQ(story(story_).text, "one" + c.pasted + " two") << c.command;
    EXPECT_EQ(story(story_).paras.size(), c.paragraphs) << c.command;
  }
}

TEST_F(PastedText, AFrameOfItsOwnKeepsTheForcedLineBreak) {
  auto r = run("edit.paste", json::Value::object({{"text", "first\u2028second"}}));
  ASSERT_TRUE(r) << r.error().display();
  const doc::Story& pasted = story(StoryId{*(*r)["story"].as_u64()});
  EXPECT_EQ(pasted.text, "first\u2028second");
  EXPECT_EQ(pasted.paras.size(), 1u);
}

// The engine's own copy goes out with the break as a line feed; pasted back
// as that text, it is the copy with its break, not a new paragraph.
TEST_F(PastedText, TheEnginesOwnCopyComesBackWithItsBreak) {
  select(3, 3);
  ASSERT_TRUE(run("text.insert", json::Value::object({{"text", "\u2028"}, {"raw", true}})));
  const std::size_t end = story(story_).text.size();
  select(0, end);
  auto copied = run("edit.copy", json::Value::empty_object());
  ASSERT_TRUE(copied) << copied.error().display();
  EXPECT_EQ((*copied)["text"], json::Value("one\n two"));
  select(end, end);
  auto r = run("edit.paste", json::Value::object({{"text", "one\r\n two"}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["formatted"], json::Value(true));
  EXPECT_EQ(story(story_).text, "one\u2028 twoone\u2028 two");
  EXPECT_EQ(story(story_).paras.size(), 1u);
}

}  // namespace
}  // namespace qw::commands
