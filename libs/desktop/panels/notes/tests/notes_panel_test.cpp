// The notes panel: its reading of "note.list", the new-note box and button,
// and the card actions, in a window without a display.
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/notes/notes_panel.hpp"

namespace qw::desktop::testing {
namespace {

// The three elements are a full note, one with unusable values and one that is no object; the last
// two still give cards. An answer that is an object gives none.
TEST(NoteCards, KeysOfAnotherTypeGiveDefaults) {
  const std::vector<NoteCard> none = read_note_cards(parse(R"({"story": 1})"));
  EXPECT_TRUE(none.empty());
  const std::vector<NoteCard> cards = read_note_cards(
      parse(R"([{"story": 4, "id": 9, "at": 12, "author": "Ann", "text": "fix"}, {"at": -1, "author": 3}, 7])"));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].author, "Ann");
  EXPECT_EQ(compact(go_to_note_params(cards[0])), R"({"anchor":12,"focus":15,"story":4})");
  EXPECT_EQ(compact(note_target_params(cards[0])), R"({"id":9,"story":4})");
  // Without "at" the note's anchor counts as the story's first character.
  EXPECT_EQ(compact(go_to_note_params(cards[1])), R"({"anchor":0,"focus":3,"story":null})");
  EXPECT_EQ(cards[1].author, "");
  EXPECT_EQ(cards[2].text, "");
}

TEST(NoteCards, NewNoteTextIsTrimmed) {
  // The third case has white space beyond ASCII: an ideographic space in front and a no-break
  // space behind.
  const std::pair<const char*, const char*> cases[] = {
      {"  first idea  ", "first idea"}, {" \n \t\n", ""}, {"\u3000note\u00A0", "note"}, {"", ""}};
  for (const auto& [typed, made] : cases) EXPECT_EQ(new_note_text(typed), made) << typed;
}

PanelDriver::Body notes_body() { return [](AppState& s, uikit::Window& w) { show_notes_panel(s, w); }; }

// A document with one text frame and an insertion point in it, which the new-note button needs.
// Clearing the record keeps the setup command out of what calls() returns.
AppState story_document() {
  AppState state = engine_state(1);
  run(state, "frame.create", R"({"rect": [72, 72, 400, 400], "content": "text", "text": "Hello world"})");
  state.command_record->clear();
  return state;
}

// The click comes first so that the box has the keyboard focus when the text is injected; the
// frames afterwards let the panel take it in.
void type_note(PanelDriver& d, std::string_view text) {
  d.click("notes_text");
  d.window->inject({uikit::typed_text(std::string(text))});
  d.frames();
}

// An engine state made without a document makes "note.list" fail, so the panel returns before it
// draws the box.
TEST(NotesPanel, WithoutADocumentNothingIsDrawn) {
  AppState state = engine_state();
  PanelDriver d(state, notes_body());
  d.frames();
  EXPECT_FALSE(d.shown("notes_text"));
  EXPECT_FALSE(d.shown("notes_new"));
}

// The empty box shows its hint, shaped and in front of the box's own
// background (it was drawn behind the box, so never seen); typing in the
// box takes it away.
TEST(NotesPanel, TheEmptyBoxShowsItsHint) {
  // Run once for a left-to-right and once for a right-to-left language, with a fresh document each
  // time.
  for (const char* language : {"en", "ar"}) {
    AppState state = story_document();
    state.ui.language = language;
    PanelDriver d(state, notes_body());
    d.frames();
    std::optional<WidgetRect> box = d.widget("notes_text");
    ASSERT_TRUE(box) << language;
    EXPECT_GT(laid_out_vertices_in(*d.window, *box), 0) << language;
    type_note(d, "x");
    box = d.widget("notes_text");
    ASSERT_TRUE(box);
    // Zero although the box now holds "x": the count covers the hint's laid-out text and not what
    // is typed.
    EXPECT_EQ(laid_out_vertices_in(*d.window, *box), 0) << language;
  }
}

TEST(NotesPanel, ANewNoteIsMadeAtTheCursorFromTheTrimmedText) {
  AppState state = story_document();
  PanelDriver d(state, notes_body());
  d.frames();
  // Only white space: the button does nothing.
  type_note(d, "   ");
  d.click("notes_new");
  EXPECT_TRUE(calls(state).empty());
  type_note(d, "  first idea  ");
  d.click("notes_new");
  ASSERT_EQ(calls(state), (std::vector<std::string>{R"(note.new {"text":"first idea"})"}));
  d.frames();
  // Asks the engine and not the panel, so it shows that the note is in the document.
  const std::vector<NoteCard> notes =
      read_note_cards(*engine::execute_command(state.engine, "note.list", json::Value::empty_object()));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "first idea");
  // The box is emptied: the same text typed again makes a note of only it.
  type_note(d, "second");
  d.click("notes_new");
  EXPECT_EQ(calls(state).back(), R"(note.new {"text":"second"})");
}

// The typed text is not empty, so the missing insertion point alone keeps the button off.
TEST(NotesPanel, WithoutAnInsertionPointTheButtonIsOff) {
  AppState state = story_document();
  engine::active_slot(state.engine)->selection.text.reset();
  PanelDriver d(state, notes_body());
  d.frames();
  type_note(d, "an idea");
  d.click("notes_new");
  EXPECT_TRUE(calls(state).empty());
}

// Go To is tried before Convert to Text, because converting removes the note and its card with it.
TEST(NotesPanel, CardActionsNameTheirNote) {
  AppState state = story_document();
  run(state, "note.new", R"({"text": "check this"})");
  const NoteCard note =
      read_note_cards(*engine::execute_command(state.engine, "note.list", json::Value::empty_object())).at(0);
  // Must be built the same way as the suffix in show_note_actions, or the buttons are not found.
  const std::string suffix = compact(note.story) + "_" + compact(note.id);
  PanelDriver d(state, notes_body());
  d.frames();
  d.click("notes_go_to_" + suffix);
  const engine::TextCaret caret = *engine::active_slot(state.engine)->selection.text;
  EXPECT_EQ(caret.anchor, note.at);
  EXPECT_EQ(caret.focus, note.at + 3);
  d.click("notes_convert_" + suffix);
  d.frames();
  // The first 19 characters are the command name and the space after it; the parameters are left
  // out of the comparison.
  EXPECT_EQ(calls(state).back().substr(0, 19), "note.convertToText ");
  EXPECT_TRUE(read_note_cards(*engine::execute_command(state.engine, "note.list", json::Value::empty_object())).empty());
  EXPECT_FALSE(d.shown("notes_delete_" + suffix));
}

// The list has to succeed, even with no notes, for the panel to draw its box and button at all;
// `refuse` then fails only the new note.
engine::CommandResult no_notes(engine::Engine&, const engine::DeclaredView&) { return json::Value::empty_array(); }
engine::CommandResult refuse(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::message("place the insertion point in text"));
}

TEST(NotesPanel, ARefusedNewNoteKeepsTheText) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "note.list", "Notes", {}, "{}", always, no_notes},
      {std::nullopt, "note.new", "New Note", {}, "{}", always, refuse},
  };
  AppState state = stub_state(rows);
  // The stand-in engine has no document; the button needs an insertion point.
  doc::NewDocumentOptions o;
  engine::activate_document_slot(
      state.engine, engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt)));
  // A default caret is enough, since the button checks only that a text selection is present.
  engine::active_slot(state.engine)->selection.text = engine::TextCaret{};
  PanelDriver d(state, notes_body());
  d.frames();
  type_note(d, "kept");
  d.click("notes_new");
  EXPECT_EQ(state.last_command_error, "Notes: place the insertion point in text");
  // The second click sends the same text again, which it could not do if the refusal had emptied
  // the box.
  d.click("notes_new");
  EXPECT_EQ(calls(state).back(), R"(note.new {"text":"kept"})");
}

}  // namespace
}  // namespace qw::desktop::testing
