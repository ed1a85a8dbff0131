// The story editor: the single-range diff of an edit, the word count, the
// overset count and the style column's lines as tables; then the window in
// a frame with a recording command path: typing sends one replacement,
// the window closes with its story or when another document with the same
// ids becomes active, and an overset story shows its note.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/area/story_editor.hpp"

namespace qw::desktop::area {
namespace {

using testing::PanelWindow;

TEST(StoryEditorDiff, OneReplacementOnCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string_view before, after;
    PendingStoryEdit want;
  } cases[] = {
      {"typing at the end", "abc", "abcx", {3, 3, "x"}},
      {"a two-byte letter replaced by another", "café", "cafè", {3, 5, "è"}},
      {"the prefix takes the shared bytes first", "aaa", "aa", {2, 3, ""}},
      {"typing in the middle", "abcd", "abXcd", {2, 2, "X"}},
      {"everything replaced", "abc", "xyz", {0, 3, "xyz"}},
      {"emptied", "abc", "", {0, 3, ""}},
      {"a four-byte character typed before another", "😀", "😁😀", {0, 0, "😁"}},
  };
  for (const Case& c : cases) EXPECT_EQ(single_range_edit(c.before, c.after), c.want) << c.name;
}

// Long paragraphs are shown wrapped, with soft breaks where their lines
// end (the editor showed each paragraph on one line that ran out of the
// box); what is typed in the wrapped text goes to the story without them.
TEST(StoryEditorWrap, SoftBreaksAreShownAndTakenBackOut) {
  // Lines of at most ten bytes, ending after a run of blanks.
  const auto ten = [](std::string_view rest) {
    if (rest.size() <= 10) return rest.size();
    std::size_t cut = rest.substr(0, 11).rfind(' ');
    return cut == std::string_view::npos ? std::size_t{10} : cut + 1;
  };
  const std::string story = "alpha beta gamma delta\nshort\nepsilon";
  const std::string shown = soft_wrapped(story, ten);
  EXPECT_EQ(shown, "alpha beta \r\ngamma \r\ndelta\nshort\nepsilon");
  EXPECT_EQ(soft_wrapped("with\ra return", ten), "with\ra return") << "a story holding a \\r is shown as it is";
  EXPECT_EQ(soft_wrapped("", ten), "");
  EXPECT_EQ(soft_wrapped("abcdefghijklmnop", ten), "abcdefghij\r\nklmnop");

  // Offsets both ways: "gamma" starts at story byte 11, shown byte 13.
  EXPECT_EQ(story_offset_of(shown, 13), 11u);
  EXPECT_EQ(shown_offset_of(shown, 11), 13u);
  EXPECT_EQ(story_offset_of(shown, 12), 11u) << "inside a soft break";
  EXPECT_EQ(shown_offset_of(shown, story.size()), shown.size());
  for (std::size_t at = 0; at <= story.size(); ++at) EXPECT_EQ(story_offset_of(shown, shown_offset_of(shown, at)), at) << at;

  struct Case {
    const char* name;
    std::string edited;
    std::optional<PendingStoryEdit> want;
  } cases[] = {
      {"typed on the second line", "alpha beta \r\ngamXma \r\ndelta\nshort\nepsilon", PendingStoryEdit{14, 14, "X"}},
      {"Enter at a line's start", "alpha beta \r\n\ngamma \r\ndelta\nshort\nepsilon", PendingStoryEdit{11, 11, "\n"}},
      {"Backspace at a wrapped line's start", "alpha beta \rgamma \r\ndelta\nshort\nepsilon",
       PendingStoryEdit{10, 11, ""}},
      {"Delete at a wrapped line's end", "alpha beta \ngamma \r\ndelta\nshort\nepsilon", PendingStoryEdit{11, 12, ""}},
      {"a selection over a soft break deleted", "alpha bemma \r\ndelta\nshort\nepsilon", PendingStoryEdit{8, 13, ""}},
      {"pasted text with its own soft breaks", "alpha beta \r\ngamma \r\ndelta\nshort\nep\r\nsilon",
       PendingStoryEdit{31, 31, "\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(story_edit_of(story, shown, c.edited), c.want) << c.name;
}

TEST(StoryEditorCounts, WordsOversetAndTheStyleColumn) {
  EXPECT_EQ(count_words("one  two\tthree\n"), 3u);
  EXPECT_EQ(count_words(""), 0u);
  EXPECT_EQ(count_words("a\u00A0b\u3000c\u2028d"), 4u) << "every White_Space character parts words";
  EXPECT_EQ(story_editor_title(3), "Story Editor \u2014 3 words");

  EXPECT_EQ(overset_characters("abcdef", 5), 1u);
  EXPECT_EQ(overset_characters("abcéé", 3), 2u) << "characters, not bytes";
  EXPECT_EQ(overset_characters("abc", 9), 0u);

  struct Lines {
    std::size_t bytes, lines;
  } lines[] = {{0, 1}, {59, 1}, {60, 2}, {125, 3}};
  for (const Lines& l : lines) EXPECT_EQ(style_column_lines(l.bytes), l.lines) << l.bytes << " bytes";
  EXPECT_EQ(story_editor_text_size(4), 8);
  EXPECT_EQ(story_editor_text_size(48), 36);
  EXPECT_EQ(story_editor_text_size(14), 14);
}

class StoryEditor : public ::testing::Test {
 protected:
  PanelWindow panel{[](AppState& s, uikit::Window& w) { show_story_editor(s, w); }, 900, 800};
  std::uint64_t story = 0;

  void open_on(std::string_view text) {
    panel.text_document(text);
    const engine::DocumentSlot* slot = engine::active_slot(panel.state.engine);
    ASSERT_TRUE(slot && slot->selection.text);
    story = slot->selection.text->story.value;
    panel.state.transients.story_editor_story = story;
    panel.state.transients.story_editor_document = slot->uid;
    panel.frame();
    panel.frame();
    (void)panel.sent();
  }
  std::string story_text() {
    const engine::DocumentSlot* slot = engine::active_slot(panel.state.engine);
    const doc::Story* s = slot ? doc::story_by_id(*slot->document, StoryId{story}) : nullptr;
    return s ? s->text.flat() : "?";
  }
  std::optional<std::string> shown(std::string_view name) {
    std::optional<WidgetRect> r = panel.widget(name);
    return r ? r->value : std::nullopt;
  }
};

TEST_F(StoryEditor, TypingInTheMiddleSendsOneReplacementThatEditsTheStory) {
  open_on("one two");
  EXPECT_EQ(shown("story_editor.title"), "Story Editor \u2014 2 words");
  ASSERT_TRUE(panel.click("story_editor.text"));
  panel.driver.key(uikit::kKeyHome);
  for (int i = 0; i < 3; ++i) panel.driver.key(uikit::kKeyRight);
  (void)panel.sent();
  panel.window->inject({uikit::typed_text("X")});
  panel.driver.frames(3);
  const std::vector<CommandCallRecord> sent = panel.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "story.replaceRange");
  EXPECT_EQ(testing::compact(sent[0].params),
            testing::compact(testing::parse(R"({"story": )" + std::to_string(story) +
                                            R"(, "start": 3, "end": 3, "text": "X"})")));
  EXPECT_EQ(story_text(), "oneX two");
  EXPECT_EQ(shown("story_editor.text"), "oneX two");
}

// An undo run while the box is being edited (from the control port or a
// script) undoes: the box takes the story's text back instead of writing
// its own copy back as a new edit, and the redo is kept.
TEST_F(StoryEditor, AnUndoWhileTheBoxIsFocusedUndoesAndKeepsTheRedo) {
  open_on("one two");
  ASSERT_TRUE(panel.click("story_editor.text"));
  panel.driver.key(uikit::kKeyEnd);
  panel.window->inject({uikit::typed_text("X")});
  panel.driver.frames(3);
  ASSERT_EQ(story_text(), "one twoX");
  (void)panel.sent();
  panel.run("edit.undo", json::Value::object({}));
  (void)panel.sent();
  panel.driver.frames(3);
  EXPECT_TRUE(panel.sent().empty()) << "the box wrote its copy back";
  EXPECT_EQ(story_text(), "one two");
  EXPECT_EQ(shown("story_editor.text"), "one two");
  panel.run("edit.redo", json::Value::object({}));
  panel.driver.frames(3);
  EXPECT_EQ(story_text(), "one twoX");
  EXPECT_EQ(shown("story_editor.text"), "one twoX");
  // Typing goes on in the text the box now holds.
  panel.driver.key(uikit::kKeyEnd);
  panel.window->inject({uikit::typed_text("Y")});
  panel.driver.frames(3);
  EXPECT_EQ(story_text(), "one twoXY");
}

TEST_F(StoryEditor, DeletingTheStorysFramesClosesIt) {
  open_on("gone soon");
  ASSERT_TRUE(panel.state.transients.story_editor_story);
  const engine::DocumentSlot* slot = engine::active_slot(panel.state.engine);
  const doc::Story* s = doc::story_by_id(*slot->document, StoryId{story});
  ASSERT_TRUE(s && !s->frames.empty());
  panel.run("edit.clear", json::Value::object({{"ids", json::Value::array({s->frames.front()})}}));
  panel.frame();
  EXPECT_EQ(panel.state.transients.story_editor_story, std::nullopt);
}

TEST_F(StoryEditor, AnotherDocumentWithTheSameIdsClosesItUntouched) {
  open_on("first document");
  const std::size_t first = *panel.state.engine.active;
  panel.text_document("second document");
  ASSERT_NE(*panel.state.engine.active, first);
  panel.frame();
  EXPECT_EQ(panel.state.transients.story_editor_story, std::nullopt);
  const doc::Story* s = doc::story_by_id(*panel.state.engine.slots[first].document, StoryId{story});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text, "first document");
}

TEST_F(StoryEditor, AnOversetStoryCountsTheCharactersThatDontFit) {
  open_on("fits");
  EXPECT_FALSE(panel.widget("story_editor.overset"));
  std::string longer;
  for (int i = 0; i < 400; ++i) longer += "word é ";
  panel.run("text.insert", json::Value::object({{"text", longer}}));
  panel.frame();
  const std::optional<std::string> note = shown("story_editor.overset");
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->ends_with(" characters don't fit")) << *note;
  EXPECT_GT(std::stoul(*note), 0u);
}

// On a small screen the editor opens whole within the window: its default
// 520 points from its place 60 down reached past a 564-point window's
// bottom, with its lower edge and grip out of reach.
TEST(StoryEditorWindow, OpensWithinASmallWindow) {
  PanelWindow panel{[](AppState& s, uikit::Window& w) { show_story_editor(s, w); }, 892, 564};
  panel.text_document("one two");
  const engine::DocumentSlot* slot = engine::active_slot(panel.state.engine);
  ASSERT_TRUE(slot && slot->selection.text);
  panel.state.transients.story_editor_story = slot->selection.text->story.value;
  panel.state.transients.story_editor_document = slot->uid;
  panel.frame();
  panel.frame();
  const ImGuiWindow* editor = ImGui::FindWindowByName("###story_editor");
  ASSERT_TRUE(editor);
  EXPECT_LE(editor->Pos.y + editor->Size.y, 564.0f);
  EXPECT_LE(editor->Pos.x + editor->Size.x, 892.0f);
  EXPECT_GT(editor->Size.y, 300.0f) << "it keeps room for the text";
}

}  // namespace
}  // namespace qw::desktop::area
