// The caret in a footnote names the note by its whole id: a document whose
// note ids pass 2^32 (a hand-edited document.json) types into the note the
// caret is in, and a caret naming a note the story lacks is refused, with
// nothing written into another note.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <string>

#include "qw/commands/registry.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

constexpr std::uint64_t kFarNote = 4'294'967'296;  // 2^32

// A frame whose story holds two footnotes, "one" (id 1) and "two" (id 2^32).
class FootnoteCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    doc::Document d = doc::new_document({});
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {72, 72}, {400, 600},
                                                  d.layers.front().id, "Alpha beta gamma", doc::default_para_format());
    ASSERT_TRUE(made);
    frame_ = made->first;
    story_ = made->second;
    doc::Story& story = doc::story_make_mut(d.stories.at(story_));
    ASSERT_EQ(doc::insert_footnote(story, 5, "one", doc::default_para_format()), 1u);
    const std::uint64_t second = doc::insert_footnote(story, story.text.size(), "two", doc::default_para_format());
    for (auto& note : story.extras.mut().notes.mut())
      if (note->id == second) note.mut().id = kFarNote;
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  std::string run(std::string_view id, const json::Value& params) {
    auto r = engine::execute_command(engine_, id, params);
    return r ? json::to_compact(*r).value() : r.error().display();
  }
  const doc::Document& doc() { return *engine_.slots.at(0).document; }
  // The text of the story's footnote `id`; "(none)" when it has none.
  std::string note(std::uint64_t id) {
    const doc::Story* text = doc::text_target(doc(), story_, doc::FootnoteTextTarget{id});
    return text ? text->text.flat() : "(none)";
  }

  engine::Engine engine_ = make_engine();
  ItemId frame_;
  StoryId story_;
};

TEST_F(FootnoteCaret, ANewNotePastTwoToTheThirtyTwoTakesTheTyping) {
  const std::size_t end = doc::story_by_id(doc(), story_)->text.size();
  auto selected = engine::execute_command(engine_, "text.select",
                                          json::Value::object({{"story", story_.value}, {"anchor", end}, {"focus", end}}));
  ASSERT_TRUE(selected) << selected.error().display();
  EXPECT_EQ(run("footnote.insert", json::Value::object({{"text", "three"}})),
            fmt::format(R"({{"id":{},"story":{}}})", kFarNote + 1, story_.value));
  auto typed = engine::execute_command(engine_, "text.insert", json::Value::object({{"text", "XYZ"}}));
  ASSERT_TRUE(typed) << typed.error().display();
  EXPECT_EQ(note(kFarNote + 1), "threeXYZ");
  EXPECT_EQ(note(1), "one");
  EXPECT_EQ(note(kFarNote), "two");
}

TEST_F(FootnoteCaret, AClickInTheFarNoteTypesIntoIt) {
  const compose::ComposedStory composed = compose::compose_story(doc(), story_, {});
  ASSERT_FALSE(composed.frames.empty());
  std::optional<Point> inside;
  for (const auto& placed : composed.frames.front().notes)
    if (placed && placed->id == kFarNote) inside = placed->box.center();
  ASSERT_TRUE(inside) << "the note is placed in the frame";
  const auto loc = doc::locate_item_by_id(doc(), frame_);
  ASSERT_TRUE(loc);
  const doc::Item& item = *doc::item_at(doc(), *loc);
  const Point at =
      (doc::item_parent_transform(doc(), *loc) * doc::text_frame_text_transform(doc(), item)).apply(*inside);

  const std::string placed =
      run("text.placeCaret", json::Value::object({{"frame", frame_.value}, {"point", json::Value::array({at.x, at.y})}}));
  EXPECT_NE(placed.find(fmt::format(R"("cell":{{"col":0,"row":{},"table":{}}})", kFarNote,
                                    std::numeric_limits<std::uint64_t>::max())),
            std::string::npos)
      << placed;
  auto typed = engine::execute_command(engine_, "text.insert", json::Value::object({{"text", "!"}}));
  ASSERT_TRUE(typed) << typed.error().display();
  EXPECT_NE(note(kFarNote).find('!'), std::string::npos) << note(kFarNote);
  EXPECT_EQ(note(1), "one");
}

// A caret in a note the story does not hold (2^32 + 1, which 32 bits would
// read as note 1) is refused, and no note changes.
TEST_F(FootnoteCaret, ACaretInANoteTheStoryLacksIsRefused) {
  auto& selection = engine_.slots.at(0).selection;
  selection = {};
  selection.text = engine::TextCaret{story_, 0, 0, std::nullopt, engine::CellRef{engine::kFootnoteCellTable, kFarNote + 1, 0}};
  const engine::DocumentRef before = engine_.slots.at(0).document;
  EXPECT_EQ(run("text.insert", json::Value::object({{"text", "XYZ"}})), fmt::format("no such story {}", story_.display()));
  EXPECT_EQ(engine_.slots.at(0).document.get(), before.get());
  EXPECT_EQ(note(1), "one");
  EXPECT_EQ(note(kFarNote), "two");
}

}  // namespace
}  // namespace qw::commands
