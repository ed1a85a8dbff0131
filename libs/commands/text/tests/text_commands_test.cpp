/*
 * Runs the text, story and type commands by id against a test engine and checks the answer, the
 * story's text, the selection, the undo list and the generation count; the command rows and the
 * plain word, sentence and paragraph helpers are checked directly. A typical test opens a story in
 * frame 10, sets the selection, runs one command and compares. Offsets are UTF-8 bytes throughout.
 * Without a width the opened frame has no area and nothing is composed, so tests that click or
 * move between lines pass 400. Some tests change the shared document in place before the command
 * runs, which has to come after open() and before any snapshot they compare with.
 */
#include <gtest/gtest.h>

#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/text_attrs.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {


// The text group's rows against the command table: every row of the full
// table, in order; a row not built yet is absent, never listed half-made.
TEST(TextCommandRows, IdsLabelsShortcutsMenusParamsChecksAndFlagsInTableOrder) {
  // kFill: a text target or a selected empty frame, which the command makes
  // a text frame first.
  enum Check { kDoc, kCaret, kType, kFill };
  // One expected descriptor. `changes` and `edits` are separate because a caret move or a
  // selection changes the state without editing the document, while text.compose is listed with
  // neither: what it shows is not an undo step.
  struct Row {
    std::string_view id, label;
    std::optional<std::string_view> shortcut;
    std::vector<std::string_view> menu;
    Check check;
    bool changes, edits;
    std::string_view params;
  };
  const std::optional<std::string_view> none;
  const std::vector<std::string_view> no_menu;
  const std::vector<std::string_view> type_menu{"Type"};
  const Row expected[] = {
      {"text.placeCaret", "Place Caret", none, no_menu, kDoc, true, false,
       "{frame, point: [x,y] (spread coords)} \u2014 converts empty frames to text frames"},
      {"text.release", "Release", none, no_menu, kDoc, true, true,
       "{frame, point, moved: bool, copy?: bool} \u2014 ends a press in text: a drag that started in the selected "
       "text moves (copy: duplicates) it to the point; a click places the caret"},
      {"text.extendTo", "Extend Text Selection", none, no_menu, kDoc, true, false, "{frame, point}"},
      {"text.selectWord", "Select Word", none, no_menu, kDoc, true, false,
       "{frame, point} \u2014 the word (or run of spaces) under the point"},
      {"text.selectAt", "Select Text Unit", none, no_menu, kDoc, true, false,
       "{frame, point, unit: word|line|paragraph|story} \u2014 what a double, triple, quadruple or quintuple click "
       "selects: the word (or run of spaces) under the point, its line, its paragraph with the paragraph return, or "
       "the whole story"},
      {"text.selectSentence", "Select Sentence", none, no_menu, kDoc, true, false,
       "{frame, point} \u2014 the sentence under the point"},
      {"text.selectParagraph", "Select Paragraph", none, no_menu, kDoc, true, false,
       "{frame, point} \u2014 the paragraph under the point, without its paragraph return"},
      {"text.selectStory", "Select Story", none, no_menu, kDoc, true, false,
       "{frame, point} \u2014 all the text of the story under the point, threaded frames included"},
      {"text.select", "Select Text", none, no_menu, kDoc, true, false,
       "{story, anchor, focus} (UTF-8 byte offsets into the story text, as find.find reports them: \u00E1 or \u2014 "
       "counts 2 or 3)"},
      {"text.insert", "Type", none, no_menu, kCaret, true, true,
       "{text, raw?: bool (no typographer's quotes)} \u2014 replaces the selected text"},
      {"text.compose", "Compose Text", none, no_menu, kDoc, false, false,
       "{text} \u2014 input-method text being composed (a dead key's accent), shown at the caret in the text's format "
       "until text.insert types the result; \"\" drops it"},
      {"text.delete", "Delete Text", none, no_menu, kCaret, true, true, "{forward?: bool, word?: bool}"},
      {"text.move", "Move Caret", none, no_menu, kCaret, true, false,
       "{dir: left|right|up|down|lineStart|lineEnd|storyStart|storyEnd, extend?, word?}"},
      {"text.exitToFrame", "Select Frame", none, no_menu, kDoc, true, false, "{}"},
      {"story.setDirection", "Story Column Direction", none, {"Type", "Story Column Direction"}, kDoc, true, true,
       "{story?, direction: leftToRight|rightToLeft} \u2014 column progression, independent of paragraph direction"},
      {"story.setText", "Set Story Text", none, no_menu, kDoc, true, true,
       "{story, text} \u2014 replace a story's whole text"},
      {"story.replaceRange", "Edit Story", none, no_menu, kDoc, true, true,
       "{story, start, end, text} \u2014 replace a byte range keeping surrounding formatting"},
      {"story.get", "Get Story", none, no_menu, kDoc, false, false,
       "{story? | frame?} \u2192 text, frames, paragraphs, vertical, overset"},
      {"type.fillWithPlaceholder", "Fill with Placeholder Text", none, type_menu, kFill, true, true, "{frame?}"},
      {"type.char", "Character Formatting", none, no_menu, kType, true, true,
       "{attrs: {fontFamily?, fontStyle?, size?, leading?: {kind:auto}|{kind:points,value}, tracking?, kerning?, "
       "hScale?, vScale?, baselineShift?, fill?, capitalization?, underline?, \u2026}}"},
      {"type.para", "Paragraph Formatting", none, no_menu, kType, true, true,
       "{attrs: {align?, leftIndent?, firstLineIndent?, spaceBefore?, spaceAfter?, dropCapLines?, dropCapChars?, "
       "dropCapStyle?, dropCapAlignLeft?, dropCapScaleDescenders?, hyphenate?: bool (default true), composer?, tabs?, "
       "ruleAbove?/ruleBelow?: {on?, weight?, color?, tint?, columnWidth?, offset?, leftIndent?, rightIndent?} (only "
       "the named rule fields change), \u2026}}"},
      {"type.align", "Align", none, no_menu, kType, true, true, "{align: left|center|right|leftJustified|\u2026}"},
      {"type.alignLeft", "Align Left", "Cmd+Shift+L", no_menu, kType, true, true, "{}"},
      {"type.alignCenter", "Align Center", "Cmd+Shift+C", no_menu, kType, true, true, "{}"},
      {"type.alignRight", "Align Right", "Cmd+Shift+R", no_menu, kType, true, true, "{}"},
      {"type.justify", "Justify Left", "Cmd+Shift+J", no_menu, kType, true, true, "{}"},
      {"type.bold", "Bold", "Cmd+Shift+B", no_menu, kType, true, true,
       "{on?: bool} \u2014 the family's bold style, keeping italic (style linking); toggles when `on` is left out"},
      {"type.italic", "Italic", "Cmd+Shift+I", no_menu, kType, true, true,
       "{on?: bool} \u2014 the family's italic style, keeping the weight (style linking); toggles when `on` is left "
       "out"},
      {"type.swapFillStroke", "Swap Text Fill and Stroke", none, no_menu, kType, true, true,
       "{} \u2014 swap each selected character's resolved fill/stroke and tints; at a caret, swap the next typing's "
       "colors"},
      {"type.underline", "Underline", "Cmd+Shift+U", no_menu, kType, true, true, "{}"},
      {"type.allCaps", "All Caps", "Cmd+Shift+K", no_menu, kType, true, true, "{}"},
      {"type.tateChuYoko", "Tate-Chu-Yoko", none, no_menu, kType, true, true,
       "{on?: bool} \u2014 set the selected text horizontally within one em of a vertical line (toggles by default)"},
      {"type.ruby", "Ruby", none, no_menu, kType, true, true,
       "{text} \u2014 the reading set over the selected text (one group); empty removes it"},
      {"type.kenten", "Kenten", none, no_menu, kType, true, true,
       "{on?: bool} \u2014 emphasis dots over the selected characters (toggles by default)"},
      {"type.warichu", "Warichu", none, no_menu, kType, true, true,
       "{on?: bool, lines?: int, size?: number, lineSpacing?: number, align?: auto|left|center|right|justify, "
       "charsBeforeBreak?: int, charsAfterBreak?: int} \u2014 set the selection as an inline note in smaller lines "
       "inside one line height (toggles by default)"},
      {"type.storyDirection", "Story Direction", none, no_menu, kType, true, true,
       "{vertical: bool} \u2014 the stories of the text selection or the selected frames: vertical lines run top to "
       "bottom and follow each other right to left, in every frame of the thread"},
      {"type.sizeUp", "Increase Point Size", "Cmd+Shift+.", no_menu, kType, true, true, "{}"},
      {"type.sizeDown", "Decrease Point Size", "Cmd+Shift+,", no_menu, kType, true, true, "{}"},
      {"type.changeCase", "Change Case", none, type_menu, kType, true, true,
       "{case: upper|lower|title|sentence} \u2014 the selected text, or the stories of selected frames (formatting "
       "kept)"},
      {"type.openType", "OpenType", none, no_menu, kType, true, true,
       "{feature?: dlig|frac|ordn|swsh|titl|calt|zero|ssNN|any tag, on?: bool (default: toggle), figures?: "
       "tabularLining|proportionalOldstyle|proportionalLining|tabularOldstyle|default, stylisticSets?: [1\u201320]} "
       "\u2192 {features, figures}"},
      {"style.breakLink", "Break Link to Style", none, no_menu, kType, true, true,
       "{kind: paragraph|character} \u2014 the selected text keeps its look as local formatting, with [No Paragraph "
       "Style] / [None]"},
      {"type.selectionAttrs", "Selection Attributes", none, no_menu, kDoc, false, false,
       "{} \u2192 resolved character/paragraph attributes at the text selection, and its start as `selectedText` "
       "(one line, up to 60 characters)"},
      {"type.openTypeFeatures", "OpenType Features", none, no_menu, kDoc, false, false,
       "{} \u2192 the OpenType features and stylistic sets the selected text's fonts offer, each with its applied and "
       "available state (none, some or all of the selection)"},
      {"type.feature", "Set OpenType Features", none, no_menu, kDoc, true, true,
       "{features: {tag: true|false, \u2026}} \u2014 turns OpenType features on or off across the selected text, "
       "keeping each run's other features"},
  };
  // The walk below lets an expected row go unmatched, so a row lost from this list would show only
  // if its command is built. The count pins the list itself.
  ASSERT_EQ(std::size(expected), 44u);
  const auto rows = text_commands();
  // Position of the next expected row, moved only forward. With A, B, C expected, the built rows
  // A, C pass and B is skipped; C, A fails, because A lies behind and the search runs off the end.
  std::size_t next = 0;
  for (const engine::CommandDescriptor& row : rows) {
    SCOPED_TRACE(row.id);
    while (next < std::size(expected) && expected[next].id != row.id) ++next;
    // Must stop the test, since the next line indexes with `next`.
    ASSERT_LT(next, std::size(expected)) << "not in the table, or out of order";
    // Stepping past the match uses the row up, so the same id listed twice fails the second time.
    const Row& want = expected[next++];
    EXPECT_EQ(row.label, want.label);
    EXPECT_EQ(row.shortcut, want.shortcut);
    EXPECT_EQ(std::vector<std::string_view>(row.menu.begin(), row.menu.end()), want.menu);
    EXPECT_EQ(row.params, want.params);
    // The checks are compared by identity and not by calling them. kType is what is left at the
    // end of the chain, so a new Check value needs a branch of its own or it is taken for
    // require_text_target.
    const engine::AvailabilityCheck check = want.check == kDoc     ? engine::require_document
                                            : want.check == kCaret ? engine::require_insertion_point
                                            : want.check == kFill  ? check_fill_with_placeholder
                                                                   : engine::require_text_target;
    EXPECT_EQ(row.check, check);
    EXPECT_EQ(row.changes_state, want.changes);
    EXPECT_EQ(row.edits_document, want.edits);
    EXPECT_NE(row.run, nullptr);
    // A row in the group must also be reachable by id in the table the engine runs from.
    EXPECT_NE(module_table().find(row.id), nullptr);
  }
}

TEST_F(TextFixture, SelectClampsAndSnapsOffsetsAndClearsOtherSelections) {
  open(std::string("a") + std::string(kGrin) + "b");  // a=0, grin=1..5, b=5, end=6
  struct Case {
    std::size_t anchor, focus, want_anchor, want_focus;
  };
  // Past the end clamps to 6, and inside the emoji goes back to its start: {4, 100} gives 1 and 6.
  // Each end is treated by itself and their order is kept, so {5, 2} stays a backwards selection,
  // 5 to 1.
  const Case cases[] = {{0, 6, 0, 6}, {3, 3, 1, 1}, {5, 2, 5, 1}, {99, 0, 6, 0}, {4, 100, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << "," << c.focus);
    // Set again in each round, as selecting text has to clear it.
    slot().selection.items = {10};
    select(c.anchor, c.focus);
    EXPECT_EQ(range(), std::make_pair(c.want_anchor, c.want_focus));
    EXPECT_TRUE(slot().selection.items.empty());
    // A selection made from offsets knows neither the frame nor a table cell; those come from
    // pointing.
    EXPECT_FALSE(slot().selection.text->frame);
    EXPECT_FALSE(slot().selection.text->cell);
  }
}

// Without a focus the selection is an insertion point at the anchor (it
// ran from the anchor back to the story's start).
TEST_F(TextFixture, SelectWithoutFocusIsAnInsertionPoint) {
  open("hello world");
  ASSERT_TRUE(run("text.select", json::Value::object({{"story", 1}, {"anchor", 4}})));
  EXPECT_EQ(range(), std::make_pair(std::size_t{4}, std::size_t{4}));
  // The default focus follows the clamped anchor: 10000 becomes 11, the length of the text, at
  // both ends.
  ASSERT_TRUE(run("text.select", json::Value::object({{"story", 1}, {"anchor", 10000}})));
  EXPECT_EQ(range(), std::make_pair(std::size_t{11}, std::size_t{11}));
  // Without an anchor either, the caret goes to the story's start.
  ASSERT_TRUE(run("text.select", json::Value::object({{"story", 1}})));
  EXPECT_EQ(range(), std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST_F(TextFixture, SelectErrorsLeaveEverythingAlone) {
  open("hello");
  select(1, 2);
  // A story that does not exist, an id of the wrong type and no story at all.
  for (json::Value params : {json::Value::object({{"story", 7}, {"anchor", 0}, {"focus", 0}}),
                             json::Value::object({{"story", "1"}, {"anchor", 0}, {"focus", 0}}),
                             json::Value::object({{"anchor", 0}})}) {
    Unchanged before(slot());
    auto r = run("text.select", params);
    ASSERT_FALSE(r);
    // Only an id of the wrong type has a message of its own. A missing story and an unknown one
    // are both "no such story".
    EXPECT_EQ(r.error().display(), params["story"].is_string()
                                       ? "invalid parameters for `text.select`: `story` must be a non-negative integer"
                                       : "invalid parameters for `text.select`: no such story");
    before.expect_same(slot());
  }
}

// An end that is not a byte offset is refused: read as 0 it selected from
// the start of the story, and the next text.insert replaced it.
TEST_F(TextFixture, SelectRefusesEndsThatAreNotOffsets) {
  open("hello");
  select(1, 2);
  struct Case {
    json::Value params;
    const char* error;
  };
  // A fraction, a string, a negative number and null. A focus that is present but null is refused,
  // while one left out means a caret at the anchor.
  const Case cases[] = {
      {json::Value::object({{"story", 1}, {"anchor", 1}, {"focus", 2.5}}),
       "invalid parameters for `text.select`: `focus` must be a UTF-8 byte offset (a non-negative integer)"},
      {json::Value::object({{"story", 1}, {"anchor", "1"}, {"focus", 3}}),
       "invalid parameters for `text.select`: `anchor` must be a UTF-8 byte offset (a non-negative integer)"},
      {json::Value::object({{"story", 1}, {"anchor", -1}, {"focus", 3}}),
       "invalid parameters for `text.select`: `anchor` must be a UTF-8 byte offset (a non-negative integer)"},
      {json::Value::object({{"story", 1}, {"anchor", 3}, {"focus", nullptr}}),
       "invalid parameters for `text.select`: `focus` must be a UTF-8 byte offset (a non-negative integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The snapshot is taken in each round just before the command, so a refusal that changed
    // something is caught at the case that did it.
    Unchanged before(slot());
    auto r = run("text.select", c.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    before.expect_same(slot());
  }
}

TEST_F(TextFixture, InsertReplacesTheRangeAndPutsTheCaretAfterTheText) {
  struct Case {
    std::string text;
    std::size_t anchor, focus;
    std::string typed;
    std::string want;
    std::size_t want_pos;
  };
  const std::string grin(kGrin);
  // want_pos is the lower end of the range plus the bytes as stored. Replacing 11 to 6 with
  // "there" starts at 6 and ends at 6 + 5 = 11; the emoji typed at 5 ends at 5 + 4 = 9; CR LF is
  // stored as one byte, so "x\r\ny" typed at 1 ends at 1 + 3 = 4.
  const Case cases[] = {
      {"hello world", 5, 5, ",", "hello, world", 6},
      {"hello world", 11, 6, "there", "hello there", 11},  // backwards range
      {"hello world", 0, 6, "", "world", 0},               // empty text deletes the range
      {"hello", 2, 2, "", "hello", 2},                     // empty text at a caret: no change
      {"a" + grin + "b", 3, 3, "x", "ax" + grin + "b", 2},  // select snaps 3 back to 1, the emoji's start
      {"a" + grin + "b", 5, 5, grin, "a" + grin + grin + "b", 9},
      {"ab", 1, 1, "x\r\ny", "ax\nyb", 4},                 // CR LF becomes LF
      {"ab", 9, 9, "!", "ab!", 3},                         // clamped to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.typed);
    // A fresh engine for each case, since the undo list is counted from empty.
    engine_ = make_engine();
    open(c.text);
    select(c.anchor, c.focus);
    // Read after select(), so that the difference below belongs to the insertion alone.
    const std::uint64_t generation = slot().generation;
    auto r = run("text.insert", json::Value::object({{"text", c.typed}}));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, json::Value::object({{"pos", c.want_pos}}));
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(range(), std::make_pair(c.want_pos, c.want_pos));
    // The generation moves even when nothing was typed: it counts the command and not the change
    // to the text, which the undo list shows.
    EXPECT_EQ(slot().generation, generation + 1);
    // Typing nothing at a caret changes nothing and leaves nothing to undo.
    ASSERT_EQ(slot().undo_list.size(), c.want == c.text ? 0u : 1u);
    if (c.want != c.text) {
      // The undo step carries the command's label from its row.
      EXPECT_EQ(slot().undo_list.back().label, "Type");
    }
  }
}

TEST_F(TextFixture, InsertQuotesFollowTheLanguageUnlessRaw) {
  struct Case {
    std::string language;
    std::string before;
    std::string typed;
    bool raw;
    std::string want;
  };
  // What stands in front of the caret decides between an opening and a closing mark: in German the
  // same key gives U+201E after the space and U+201C after the letter. Within one typed text each
  // quote sees the characters before it, so 'n' gets U+2018 after the space and U+2019 after the
  // n.
  const Case cases[] = {
      {"German", "Er sagte ", "\"", false, "Er sagte \u201E"},
      {"German", "Er sagte", "\"", false, "Er sagte\u201C"},
      {"French", "n", "'", false, "n\u2019"},  // after a letter always U+2019
      {"English: USA", "rock ", "'n' roll", false, "rock \u2018n\u2019 roll"},
      {"English: USA", "", "\"Hi\"", false, "\u201CHi\u201D"},
      {"English: USA", "rock ", "'n' \"roll\"", true, "rock 'n' \"roll\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " / " + c.typed);
    engine_ = make_engine();
    doc::ParaFormat para;
    // The language is part of the text's format, so the quotes follow the paragraph typed into and
    // not a setting of the engine.
    para.chars.language = c.language;
    open(c.before, para);
    // The caret goes to the end in bytes, right behind the text that decides the quote.
    select(c.before.size(), c.before.size());
    auto r = run("text.insert", json::Value::object({{"text", c.typed}, {"raw", c.raw}}));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(story().text, c.want);
  }
}

TEST_F(TextFixture, InsertAutocorrectsTheWordItEnds) {
  struct Case {
    std::string before, typed;
    bool track;
    std::string want;
    std::size_t pos;
  };
  // A space or a full stop ends the word and has it looked up; another letter only makes it
  // longer. The list is in lower case, yet "Teh" becomes "The", keeping the capital. The
  // correction has as many bytes as the word, so the caret is at 4 either way.
  const Case cases[] = {
      {"Teh", " ", false, "The ", 4},
      {"teh", ".", false, "the.", 4},
      {"teh", "s", false, "tehs", 4},
      {"Teh", " ", true, "Teh ", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + c.typed);
    engine_ = make_engine();
    // The preferences belong to the engine, so they are set again after each make_engine().
    engine_.prefs.autocorrect = true;
    engine_.prefs.autocorrect_list = {{"teh", "the"}};
    open(c.before);
    // A setting of the document, so it can only be set once open() has made one. It is written in
    // place, which leaves no undo step.
    const_cast<doc::Document&>(*slot().document).settings.track_changes = c.track;
    select(c.before.size(), c.before.size());
    auto r = run("text.insert", json::Value::object({{"text", c.typed}}));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(*r, json::Value::object({{"pos", c.pos}}));
  }
}

// Footnotes are not tracked, yet a document that tracks changes is not
// autocorrected in them either; without tracking they are.
TEST_F(TextFixture, TrackedDocumentsAreNotAutocorrectedInFootnotes) {
  for (const bool track : {false, true}) {
    SCOPED_TRACE(track);
    engine_ = make_engine();
    engine_.prefs.autocorrect = true;
    engine_.prefs.autocorrect_list = {{"teh", "the"}};
    open("Hello there");
    // The returned 1 is the note's id, which the cell reference below uses as its row.
    ASSERT_EQ(doc::insert_footnote(story_mut(), 2, "Teh", doc::ParaFormat{}), 1u);
    const_cast<doc::Document&>(*slot().document).settings.track_changes = track;
    // A caret in a footnote is a caret in a cell of a reserved table number, with the note's id in
    // place of the row.
    const engine::CellRef note{engine::kFootnoteCellTable, 1, 0};
    // Written straight into the selection, because text.select leaves the cell empty. Offset 3
    // counts in the note's own text, behind "Teh".
    slot().selection.text = engine::TextCaret{StoryId{1}, 3, 3, std::nullopt, note};
    auto r = run("text.insert", json::Value::object({{"text", " "}}));
    ASSERT_TRUE(r) << r.error().display();
    // The note's text is not part of the story's text, so it is looked up through the same
    // reference the caret used.
    const doc::Story* text = doc::text_target(*slot().document, StoryId{1}, engine::text_sub_target(note));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, track ? "Teh " : "The ");
  }
}

TEST_F(TextFixture, InsertKeepsBreakCharactersEndingTheirParagraphs) {
  const std::string page_break = "\uE004";
  struct Case {
    std::string text;
    std::size_t caret;
    std::string typed;
    std::string want;
    std::size_t pos;
  };
  // The break takes three bytes. Typed at 2 in "abcd" it brings a line feed along: 2 + 3 + 1 = 6.
  // In front of a line feed already there it uses that one: 2 + 3 = 5. Typing at 5, between the
  // two, first moves past the line feed to 6, so "x" ends at 7; left in between, it would part the
  // break from its paragraph's end.
  const Case cases[] = {
      {"abcd", 2, page_break, "ab" + page_break + "\ncd", 6},
      {"ab\ncd", 2, page_break, "ab" + page_break + "\ncd", 5},
      {"ab" + page_break + "\ncd", 5, "x", "ab" + page_break + "\nxcd", 7},  // between break and line feed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    engine_ = make_engine();
    open(c.text);
    select(c.caret, c.caret);
    auto r = run("text.insert", json::Value::object({{"text", c.typed}}));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(*r, json::Value::object({{"pos", c.pos}}));
    // Two paragraphs in each case: the break either made one or used the one already there.
    EXPECT_EQ(story().paras.size(), 2u);
  }
}

TEST_F(TextFixture, TrackedTypingKeepsTheSelectedTextMarkedDeleted) {
  open("one two");
  const_cast<doc::Document&>(*slot().document).settings.track_changes = true;
  select(4, 7);
  auto r = run("text.insert", json::Value::object({{"text", "2"}}));
  ASSERT_TRUE(r) << r.error().display();
  // The selected "two" stays at 4 to 7 and the new text goes behind it, so the caret ends at 7 + 1
  // = 8 and not at 5.
  EXPECT_EQ(story().text, "one two2");
  EXPECT_EQ(*r, json::Value::object({{"pos", 8}}));
  std::vector<std::pair<std::uint64_t, doc::ChangeMark>> runs;
  // A run without a change mark counts as unmarked, so the comparison does not depend on whether
  // the mark is unset or stored as none.
  for (const auto& run : story().chars) runs.emplace_back(run.len, run.format->over.change.value_or(doc::ChangeMark::kNone));
  EXPECT_EQ(runs, (std::vector<std::pair<std::uint64_t, doc::ChangeMark>>{
                      {4, doc::ChangeMark::kNone}, {3, doc::ChangeMark::kDeleted}, {1, doc::ChangeMark::kInserted}}));
  // Backspace over the tracked insertion removes it for good.
  ASSERT_TRUE(run("text.delete"));
  // Text that is itself a tracked insertion needs no record of its deletion: the "2" goes and the
  // story is back at its seven bytes.
  EXPECT_EQ(story().text, "one two");
  // Backspace over older text marks it and moves the caret to its start.
  select(3, 3);
  ASSERT_TRUE(run("text.delete"));
  EXPECT_EQ(story().text, "one two");
  // The character stays in the text, so the caret has to step over it. If it stayed at 3, the next
  // Backspace would meet the same "e" again.
  EXPECT_EQ(range(), (Range{2, 2}));
  // The runs are now "on", "e", the space and "two", so the second is the character just marked.
  EXPECT_EQ(story().chars[1].format->over.change, doc::ChangeMark::kDeleted);
}

TEST_F(TextFixture, DeleteByCharacterAndWord) {
  const std::string grin(kGrin);
  const std::string page_break = "\uE004";
  struct Case {
    std::string text;
    std::size_t anchor, focus;
    bool forward, word;
    std::string want;
    std::size_t caret;
  };
  // The apostrophe belongs to its word, so a word deletion from 5 takes all of "don't". Forward
  // from 1 in "a, b" passes the comma and the space and takes the "b" too. A break character and
  // its line feed go together from either side, bytes 2 to 6, as one left alone would break their
  // pairing. With a range selected, the direction and word flags do not matter.
  const Case cases[] = {
      {"abc", 0, 0, false, false, "abc", 0},  // Backspace at 0
      {"abc", 3, 3, true, false, "abc", 3},   // Delete at the end
      {"don't stop", 5, 5, false, true, " stop", 0},
      {"don't stop", 10, 10, false, true, "don't ", 6},
      {"a, b", 1, 1, true, true, "a", 1},
      {"caf\u00E9", 5, 5, false, false, "caf", 3},
      {"a" + grin, 5, 5, false, false, "a", 1},
      {grin + "b", 0, 0, true, false, "b", 0},
      {"ab" + page_break + "\ncd", 6, 6, false, false, "abcd", 2},  // Backspace after the break's line feed
      {"ab" + page_break + "\ncd", 2, 2, true, false, "abcd", 2},   // Delete in front of the break
      {"hello world", 11, 6, false, true, "hello ", 6},             // a range goes whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " -> " + c.want);
    engine_ = make_engine();
    open(c.text);
    select(c.anchor, c.focus);
    const std::uint64_t generation = slot().generation;
    auto r = run("text.delete", json::Value::object({{"forward", c.forward}, {"word", c.word}}));
    ASSERT_TRUE(r) << r.error().display();
    // Deleting answers null and not a position; the new caret is read from the selection.
    EXPECT_EQ(*r, json::Value(nullptr));
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(range(), std::make_pair(c.caret, c.caret));
    // Backspace at 0 also counts as a command that ran, though the document stays as it was.
    EXPECT_EQ(slot().generation, generation + 1);
    // Backspace at the story's start deletes nothing: nothing to undo.
    EXPECT_EQ(slot().undo_list.size(), c.want == c.text ? 0u : 1u);
  }
}

// In a story of several pieces, Backspace and Delete take what the whole
// text gives at every caret around a piece's end, a break character's line
// feed and a word longer than the bytes first read around the caret, and
// read those bytes in place of the whole text.
TEST_F(TextFixture, DeletingInALongStoryTakesWhatTheWholeTextGives) {
  // The filler comes 17 bytes at a time, so what follows it starts 60 to 44 bytes short of two
  // piece lengths.
  std::string whole;
  while (whole.size() < 2 * doc::PieceText::kPieceBytes - 60) whole += "words of a story ";
  // In one stretch: an apostrophe, punctuation, a four-byte character, a break with its line feed,
  // an accented letter and a word of 5000 letters. The first thirty bytes come before the long
  // word.
  whole += "don't, stop" + std::string(kGrin) + "ab\uE004\ncd caf\u00E9 " + std::string(5000, 'w') + " end";
  while (whole.size() < 3 * doc::PieceText::kPieceBytes) whole += "words of a story ";
  open(whole);
  // With a single piece there would be no seam to test.
  ASSERT_GE(story().text.piece_count(), 2u);
  std::size_t seam = 0;
  // Keeps the size of the first piece and ignores the later ones, which is the offset where the
  // second piece begins.
  story().text.for_each_piece([&](std::string_view piece) { seam = seam ? seam : piece.size(); });
  const std::size_t long_word = whole.find('w', seam + 20);
  std::vector<std::size_t> carets;
  // Each byte for 80 on both sides of the seam. An offset may fall inside a character; it is moved
  // to a boundary before use.
  for (std::size_t at = seam - 80; at < seam + 80; ++at) carets.push_back(at);
  for (std::size_t at : {long_word, long_word + 2500, long_word + 5000, long_word + 5001}) carets.push_back(at);

  // Each round starts again from this document. Putting the reference back is enough, because an
  // edit makes a new document and leaves this one alone.
  const engine::DocumentRef original = slot().document;
  // Counts how often pieces are joined into one text. It is read before the rounds and compared
  // after them, so one join in any round fails the test.
  const std::uint64_t joins = doc::piece_text_joins();
  for (const std::size_t at : carets) {
    for (int mode = 0; mode < 5; ++mode) {
      // Modes 0 and 1 take a character backward and forward, 2 and 3 a word backward and forward.
      // Mode 4 is even and past the word modes, so it runs a plain Backspace on a selection.
      const bool forward = mode % 2 == 1, word = mode >= 2 && mode < 4;
      // The last mode selects the character after the caret.
      const std::size_t caret = doc::normalize_offset(whole, at);
      // The expected range is worked out on the joined string. It starts empty at the caret, or as
      // one character in mode 4, and then one end moves in the direction of the deletion.
      std::size_t start = caret, end = mode == 4 ? next_char_boundary(whole, caret) : caret;
      if (mode < 4) {
        if (forward)
          end = word ? next_word_end(whole, end) : next_char_boundary(whole, end);
        else
          start = word ? prev_word_start(whole, start) : prev_char_boundary(whole, start);
      }
      // Comes last, because the character or word just chosen may hold one half of a break and its
      // line feed, and the deletion then has to take the other half too.
      std::tie(start, end) = widen_deletion_for_breaks(whole, start, end);
      SCOPED_TRACE(testing::Message() << "caret " << at << " mode " << mode);
      slot().document = original;
      select(caret, mode == 4 ? next_char_boundary(whole, caret) : caret);
      ASSERT_TRUE(run("text.delete", json::Value::object({{"forward", forward}, {"word", word}})));
      // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both long texts on a failure; the
      // range is enough to find the case.
      EXPECT_TRUE(story().text == whole.substr(0, start) + whole.substr(end)) << start << ".." << end;
      EXPECT_EQ(range(), std::make_pair(start, start));
    }
  }
  // Neither the deletions nor the comparisons above joined the pieces.
  EXPECT_EQ(doc::piece_text_joins(), joins);
}

// A keystroke inside a paragraph leaves every paragraph format as it was:
// the edited story shares them with the undo snapshot instead of copying
// them (a book's story has thousands), while a line feed gives the story
// formats of its own and the snapshot keeps the old ones.
TEST_F(TextFixture, TypingInsideAParagraphSharesTheParagraphFormatsWithTheUndoSnapshot) {
  struct Case {
    std::string name, command;
    json::Value params;
    bool shared;
  };
  // The backspace takes the "o" of "second" and not a line feed, so the number of paragraphs stays
  // and the formats can be shared.
  const Case cases[] = {
      {"a letter", "text.insert", json::Value::object({{"text", "x"}}), true},
      {"a space", "text.insert", json::Value::object({{"text", " "}}), true},
      {"backspace", "text.delete", json::Value::object({{"forward", false}, {"word", false}}), true},
      {"a line feed", "text.insert", json::Value::object({{"text", "\n"}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = make_engine();
    doc::ParaFormat indented;
    // A value other than the default, so that a paragraph made with a default format would show.
    indented.para.first_line_indent = 12;
    open("first paragraph\nsecond paragraph\nthird", indented);
    // The second paragraph starts at 16, so 20 is inside it, behind "seco".
    select(20, 20);
    // Keeps the document from before the edit, as an undo step does, to compare its formats with
    // the new ones.
    const engine::DocumentRef before = slot().document;
    auto r = run(c.command, c.params);
    ASSERT_TRUE(r) << r.error().display();
    const doc::Story& was = *doc::story_by_id(*before, StoryId{1});
    // Makes sure that an edit took place; without one the formats would be shared in any case.
    EXPECT_NE(story().text, was.text);
    // Asks whether both stories use the same storage and not whether the formats are equal: after
    // the line feed they are equal in value and still stored apart.
    EXPECT_EQ(story().paras.shares(was.paras), c.shared);
    EXPECT_EQ(was.paras.size(), 3u);
    // The line feed splits the second paragraph, and both halves keep its indent, as the loop
    // below checks.
    EXPECT_EQ(story().paras.size(), c.shared ? 3u : 4u);
    for (const doc::ParaFormat& f : story().paras) EXPECT_EQ(f.para.first_line_indent, 12);
  }
}

TEST_F(TextFixture, BoundariesOfWordsAndCharacters) {
  // The words lie at 0 to 5, 6 to 10 and 11 to 16; the accented letters take two bytes each.
  const std::string text = "don't stop \u00E9t\u00E9";
  EXPECT_EQ(next_word_end(text, 0), 5u);
  // From a word's end the next end is that of the following word: the space at 5 is passed and the
  // search stops at 10.
  EXPECT_EQ(next_word_end(text, 5), 10u);
  EXPECT_EQ(next_word_end(text, 10), text.size());
  EXPECT_EQ(prev_word_start(text, text.size()), 11u);
  // An offset past the end counts as the end.
  EXPECT_EQ(prev_word_start(text, 99), 11u);
  EXPECT_EQ(next_char_boundary(text, 11), 13u);
  EXPECT_EQ(prev_char_boundary(text, 13), 11u);
  EXPECT_EQ(next_char_boundary(text, 99), text.size());
}

TEST_F(TextFixture, TypingAndDeletingFailWithoutTextOrStory) {
  open("hello");
  for (std::string_view id : {"text.insert", "text.delete"}) {
    Unchanged before(slot());
    auto r = run(id, json::Value::object({{"text", "x"}}));
    ASSERT_FALSE(r);
    // Without a selection the availability check answers before the command looks at its
    // parameters, so the error is of another kind and its text names no command.
    EXPECT_EQ(r.error().kind, CommandError::Kind::NotAvailable);
    EXPECT_EQ(r.error().text, "no text insertion point");
    before.expect_same(slot());
  }
  // The selection's story went away.
  select(2, 2);
  // Set by hand, because text.select refuses a story that does not exist. The caret is there, so
  // the command is available and fails later, at the story lookup.
  slot().selection.text->story = StoryId{42};
  for (std::string_view id : {"text.insert", "text.delete"}) {
    Unchanged before(slot());
    // Deleting takes no text.
    auto r = run(id, id == "text.insert" ? json::Value::object({{"text", "x"}}) : json::Value::empty_object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "no such story s42");
    before.expect_same(slot());
  }
  // A footnote that does not exist resolves to no text either.
  select(2, 2);
  slot().selection.text->cell = engine::CellRef{std::numeric_limits<std::uint64_t>::max(), 3, 0};
  Unchanged before(slot());
  auto r = run("text.insert", json::Value::object({{"text", "x"}}));
  ASSERT_FALSE(r);
  // Story 1 does exist. What cannot be found is the text inside it, and the message names the
  // story it was looked for in.
  EXPECT_EQ(r.error().display(), "no such story s1");
  before.expect_same(slot());
}

TEST_F(TextFixture, ReplaceRangeClampsOffsetsAndKeepsTheFormatFoundThere) {
  struct Case {
    std::uint64_t start, end;
    std::string text;
    std::string want;
  };
  const std::string base = "bold plain";  // "bold" bold, " plain" plain
  // Both offsets are clamped to 10, the length, so 40 to 50 appends. {2, 7} takes "ld pl" and
  // leaves "bo" and "ain". The new text takes the format of the character at the start when it
  // replaces some, and of the character before it when it is inserted: at 4 it follows the bold
  // word, at 5 the plain space.
  const Case cases[] = {
      {10, 10, "!", "bold plain!"},
      {5, 2, "X", "bold Xplain"},        // end before start inserts
      {40, 50, "!", "bold plain!"},      // past the end appends
      {2, 7, "X", "boXain"},             // bold start: the new text is bold
      {4, 4, "er", "bolder plain"},      // right after the bold word: bold
      {0, 0, "A\nB ", "A\nB bold plain"},  // line feeds make paragraphs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    engine_ = make_engine();
    open(base);
    doc::Story& s = story_mut();
  // The run lengths must add up to the text's bytes, here 4 + 6 = 10.
  s.chars = {doc::CharRun{4}, doc::CharRun{6}};
    // mut() gives this run a format of its own to change, so the second run stays plain.
    s.chars[0].format.mut().over.font_style = "Bold";
    auto r = run("story.replaceRange",
                 json::Value::object({{"story", 1}, {"start", c.start}, {"end", c.end}, {"text", c.text}}));
    ASSERT_TRUE(r) << r.error().display();
    // An end before the start is kept and said.
    json::Value want = json::Value::object({{"length", c.want.size()}});
    // True for one row, {5, 2}, which is why the warning can be written with its numbers.
    if (c.end < c.start)
      want.set("warnings", json::Value::array({"`end` 2 is before `start` 5: the text is inserted at 5, replacing nothing"}));
    EXPECT_EQ(*r, want);
    EXPECT_EQ(story().text, c.want);
    // Line feeds separate paragraphs, so there is one more paragraph than line feeds. "A\nB bold
    // plain" has two.
    EXPECT_EQ(story().paras.size(), static_cast<std::size_t>(std::count(c.want.begin(), c.want.end(), '\n') + 1));
    // Clamped as the command does it, so that 40 looks at the appended "!" at 10.
    const std::size_t at = std::min<std::size_t>(c.start, base.size());
    const bool bold_expected = at <= 4 && !(c.start == 10 || c.start == 40);
    // The format is read one byte past the start, behind the first inserted byte. For {4, 4} that
    // is offset 5, inside "er" and bold; for {5, 2} it is 6, behind the plain X.
    EXPECT_EQ(doc::run_format_at(story(), at + 1).over.font_style == std::optional<std::string>("Bold"), bold_expected);
  }
}

TEST_F(TextFixture, ReplaceRangeInsideACharacterIsRefusedByNameAndChangesNothing) {
  // A character outside the BMP (four bytes, 1 to 4) and a combining acute
  // accent (two bytes, 6 to 7) after the e it marks.
  const std::string text = "a" + std::string(kGrin) + "e\u0301b";
  open(text);
  select(1, 1);
  struct Case {
    int start, end;
    std::string_view refusal;
  };
  // text.select would move 3 back to 1, but an edit of given bytes is refused and both boundaries
  // are named. The range in the message counts its last byte, so a character at bytes 1 to 4
  // offers 1 or 5. An end that comes before the start is not examined, hence {3, 1} speaks of the
  // start.
  const Case cases[] = {
      {2, 4, "`start` 2 lies inside a character of story 1, bytes 1 to 4: give 1 or 5"},
      {1, 3, "`end` 3 lies inside a character of story 1, bytes 1 to 4: give 1 or 5"},
      // An end before the start is the start.
      {3, 1, "`start` 3 lies inside a character of story 1, bytes 1 to 4: give 1 or 5"},
      {7, 8, "`start` 7 lies inside a character of story 1, bytes 6 to 7: give 6 or 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
    Unchanged before(slot());
    auto r = run("story.replaceRange",
                 json::Value::object({{"story", 1}, {"start", c.start}, {"end", c.end}, {"text", "\u2014"}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `story.replaceRange`: " + std::string(c.refusal));
    // The same document object, not just an equal one: the refusal comes before anything is
    // copied.
    EXPECT_EQ(slot().document.get(), before.document.get());
    EXPECT_EQ(story().text, text);
  }
  // Between a letter and the mark that follows it is between characters.
  auto r = run("story.replaceRange", json::Value::object({{"story", 1}, {"start", 6}, {"end", 6}, {"text", "x"}}));
  ASSERT_TRUE(r) << r.error().display();
  // Characters are counted by code point here. Offset 6 is allowed, and the x takes over the
  // accent that stood on the e.
  EXPECT_EQ(story().text, "a" + std::string(kGrin) + "ex\u0301b");
}

TEST_F(TextFixture, SetTextKeepsTheCaretInsideTheNewText) {
  const std::string grin(kGrin);
  open("a longer text");
  // Chosen so that both ends are wrong for the new text of five bytes: 3 falls inside its emoji
  // and goes back to 1, and 12 lies past the end and becomes 5.
  select(3, 12);
  auto r = run("story.setText", json::Value::object({{"story", 1}, {"text", "x" + grin}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(story().text, "x" + grin);
  EXPECT_EQ(range(), (Range{1, 5}));
  // A caret inside the emoji after a shorter text moves back to its start.
  select(0, 0);
  // Written directly, since select() would already have moved 3 to the start of the emoji and left
  // nothing to correct.
  slot().selection.text->anchor = 3;
  ASSERT_TRUE(run("story.setText", json::Value::object({{"story", 1}, {"text", "y" + grin + grin}})));
  // In the new text the emoji again takes bytes 1 to 4, so 3 becomes 1. The focus at 0 was valid
  // and stays.
  EXPECT_EQ(range(), (Range{1, 0}));
}

// A caret in a table cell or a footnote that went with the story's old text
// comes back into the story; one whose cell is still there stays.
TEST_F(TextFixture, ReplacedTextTakesTheCaretOutOfACellOrFootnoteItRemoved) {
  using engine::TextCaret;
  using Cell = engine::CellRef;
  struct Case {
    std::string_view name;
    bool footnote;
    std::string_view id;
    json::Value params;
    // The cell the caret should still be in, or empty when it should have come back to the story
    // at `at`. In rows with a cell, `at` is not looked at.
    std::optional<Cell> cell;
    std::size_t at;
  };
  // The table is 7, at row 0 and column 1. The footnote uses the same type, with its id as the
  // row.
  const Cell cell{7, 0, 1}, note{engine::kFootnoteCellTable, 1, 0};
  // The end of 100 lies past the text and is clamped, so the range also covers the place where the
  // table or note hangs.
  const auto whole = [](std::string_view text) {
    return json::Value::object({{"story", 1}, {"start", 0}, {"end", 100}, {"text", text}});
  };
  // Setting the text puts a displaced caret at the start, 0. Replacing a range puts it behind the
  // new text, 3 for "Bye".
  const Case cases[] = {
      {"set text, cell", false, "story.setText", json::Value::object({{"story", 1}, {"text", "abc"}}), std::nullopt, 0},
      {"replace all, cell", false, "story.replaceRange", whole("Bye"), std::nullopt, 3},
      {"replace before the table", false, "story.replaceRange",
       json::Value::object({{"story", 1}, {"start", 0}, {"end", 1}, {"text", "J"}}), cell, 1},
      // The placeholder follows the text, so the table and the caret in it stay.
      {"placeholder, cell", false, "type.fillWithPlaceholder", json::Value::empty_object(), cell, 1},
      {"replace all, footnote", true, "story.replaceRange", whole("Bye"), std::nullopt, 3},
      {"set text, footnote", true, "story.setText", json::Value::object({{"story", 1}, {"text", "abc"}}), std::nullopt,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("Hello there", {}, 200);
    if (c.footnote) {
      ASSERT_EQ(doc::insert_footnote(story_mut(), 2, "a note", doc::ParaFormat{}), 1u);
    } else {
      doc::Table table = doc::new_table(7, 1, 2, 0, 0, 100);
      // The cell needs text of its own for the caret's 1 to 3 to be valid offsets. Of the two
      // cells in the one row, index 1 is column 1.
      table.cells[1].text = doc::new_story_with_text(0, "cell text", {});
      doc::insert_table_into_story(story_mut(), 5, std::move(table));
    }
    const Cell in = c.footnote ? note : cell;
    // Starts as a range and not a caret, so that both outcomes can be told apart: kept, it is
    // still 1 to 3; displaced, it becomes a single position.
    slot().selection.text = TextCaret{StoryId{1}, 1, 3, ItemId{10}, in};
    auto r = run(c.id, c.params);
    ASSERT_TRUE(r) << r.error().display();
    // Frame 10 stays in either case. Only the cell and the offsets depend on what was removed.
    const TextCaret expected = c.cell ? TextCaret{StoryId{1}, 1, 3, ItemId{10}, c.cell}
                                      : TextCaret{StoryId{1}, c.at, c.at, ItemId{10}, std::nullopt};
    EXPECT_EQ(slot().selection.text, expected);
  }
}

TEST_F(TextFixture, StoryCommandErrorsChangeNothing) {
  open("hello");
  // There is a caret in story 1 throughout. The rows without `story` still fail, so setText and
  // replaceRange do not fall back to the selection's story.
  select(1, 1);
  // A parameter that is missing or of the wrong type is reported against the command. A
  // well-formed id with no story behind it gives "no such story". A frame that leads to no story
  // gives "no story".
  const RefusedCase cases[] = {
      {"story.setText", json::Value::object({{"text", "x"}}), "invalid parameters for `story.setText`: missing story"},
      {"story.setText", json::Value::object({{"story", -1}, {"text", "x"}}),
       "invalid parameters for `story.setText`: `story` must be a non-negative integer"},
      {"story.setText", json::Value::object({{"story", 9}, {"text", "x"}}), "no such story s9"},
      {"story.replaceRange", json::Value::object({{"start", 0}}),
       "invalid parameters for `story.replaceRange`: missing story"},
      {"story.replaceRange", json::Value::object({{"story", 9}, {"start", 0}, {"end", 0}, {"text", "x"}}),
       "no such story s9"},
      {"story.replaceRange", json::Value::object({{"story", 1}, {"start", "0"}, {"end", 5}, {"text", "x"}}),
       "invalid parameters for `story.replaceRange`: `start` must be a UTF-8 byte offset (a non-negative integer)"},
      {"story.replaceRange", json::Value::object({{"story", 1}, {"start", 3}, {"end", 1.5}, {"text", "x"}}),
       "invalid parameters for `story.replaceRange`: `end` must be a UTF-8 byte offset (a non-negative integer)"},
      {"story.get", json::Value::object({{"story", 9}}), "no such story s9"},
      {"story.get", json::Value::object({{"frame", 77}}), "invalid parameters for `story.get`: no story"},
      {"story.setDirection", json::Value::object({{"story", 1}}),
       "invalid parameters for `story.setDirection`: missing direction"},
      {"story.setDirection", json::Value::object({{"story", 9}, {"direction", "rightToLeft"}}), "no such story s9"},
      {"story.setDirection", json::Value::object({{"frame", 77}, {"direction", "rightToLeft"}}),
       "invalid parameters for `story.setDirection`: no story"},
  };
  expect_refused(cases);
  auto bad = run("story.setDirection", json::Value::object({{"story", 1}, {"direction", "upward"}}));
  ASSERT_FALSE(bad);
  // Only the start of the message is pinned; the text about the unknown value may change.
  EXPECT_TRUE(bad.error().display().starts_with("invalid parameters for `story.setDirection`: ")) << bad.error().display();
}

TEST_F(TextFixture, SetDirectionByIdOrSelectionCommitsWhatChanges) {
  open("hello");
  struct Case {
    json::Value params;
    doc::TextDirection want;
    bool changes = true;
  };
  // The cases run one after the other on the same document: the last changes nothing because the
  // one before it set leftToRight. The second names no story and takes the selection's; it also
  // gives the direction as an object with one null member, which is read like the plain name.
  const Case cases[] = {
      {json::Value::object({{"story", 1}, {"direction", "rightToLeft"}}), doc::TextDirection::kRightToLeft},
      {json::Value::object({{"direction", json::Value::object({{"leftToRight", nullptr}})}}),
       doc::TextDirection::kLeftToRight},
      // The direction it already has: the document as it was, nothing to undo.
      {json::Value::object({{"story", 1}, {"direction", "leftToRight"}}), doc::TextDirection::kLeftToRight, false},
  };
  select(2, 2);
  for (const Case& c : cases) {
    // Read again in each round, because each case is compared with the state the last one left.
    const engine::DocumentRef before = slot().document;
    const std::uint64_t rev = story().rev;
    const std::size_t undo = slot().undo_list.size();
    auto r = run("story.setDirection", c.params);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_TRUE(r->is_null());
    EXPECT_EQ(slot().document.get() != before.get(), c.changes);
    EXPECT_EQ(story().direction, c.want);
    // The revision moves with a real change only, so asking for the direction already set does not
    // make the story look edited.
    EXPECT_EQ(story().rev, c.changes ? rev + 1 : rev);
    EXPECT_EQ(slot().undo_list.size(), c.changes ? undo + 1 : undo);
    EXPECT_EQ(range(), (Range{2, 2}));
  }
}

TEST_F(TextFixture, StoryGetByIdFrameOrSelection) {
  open("one\ntwo");
  // The length is in bytes with the line feed, 3 + 1 + 3 = 7. The text is the whole story though
  // no line of it is composed.
  const json::Value want = json::Value::object({{"direction", "leftToRight"},
                                                {"frames", json::Value::array({10})},
                                                {"id", 1},
                                                {"length", 7},
                                                {"lines", 0},
                                                {"overset", 0},  // its frame has no area
                                                {"paragraphs", 2},
                                                {"text", "one\ntwo"},
                                                {"vertical", false}});
  auto by_id = run("story.get", json::Value::object({{"story", 1}}));
  ASSERT_TRUE(by_id) << by_id.error().display();
  EXPECT_EQ(*by_id, want);
  auto by_frame = run("story.get", json::Value::object({{"frame", 10}}));
  ASSERT_TRUE(by_frame);
  EXPECT_EQ(*by_frame, want);
  select(0, 0);
  // With neither a story nor a frame given, the story comes from the text selection.
  auto by_selection = run("story.get");
  ASSERT_TRUE(by_selection);
  EXPECT_EQ(*by_selection, want);
  // With the selection gone there is nothing left to take the story from, and the single open
  // story is not assumed.
  slot().selection = {};
  auto nothing = run("story.get");
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().display(), "invalid parameters for `story.get`: no story");
}

TEST_F(TextFixture, MoveByCharacterWordAndStory) {
  const std::string grin(kGrin);
  struct Case {
    std::string text;
    std::size_t anchor, focus;
    json::Value params;
    std::size_t want_anchor, want_focus;
  };
  // A range without `extend` collapses and does not step: left goes to its lower end and right to
  // its upper end, whichever end is the focus, so 5 to 0 with right gives 5. With `extend` the
  // anchor stays and the focus moves one character, from 5 to 4. The Hebrew letters take two bytes
  // each, so right from 2 gives 0 and left gives 4.
  const Case cases[] = {
      {"hello", 0, 5, json::Value::object({{"dir", "left"}}), 0, 0},
      {"hello", 0, 5, json::Value::object({{"dir", "right"}}), 5, 5},
      {"hello", 0, 5, json::Value::object({{"dir", "left"}, {"extend", true}}), 0, 4},
      {"hello", 5, 0, json::Value::object({{"dir", "right"}}), 5, 5},  // a backwards range
      {"hello", 2, 2, json::Value::empty_object(), 3, 3},              // right by default
      {"don't stop", 0, 0, json::Value::object({{"dir", "right"}, {"word", true}}), 5, 5},
      {"don't stop", 5, 5, json::Value::object({{"dir", "right"}, {"word", true}}), 10, 10},
      {"don't stop", 10, 10, json::Value::object({{"dir", "left"}, {"word", true}}), 6, 6},
      {"a" + grin + "b", 1, 1, json::Value::object({{"dir", "right"}}), 5, 5},
      {"a" + grin + "b", 5, 5, json::Value::object({{"dir", "left"}}), 1, 1},
      {"abc", 0, 0, json::Value::object({{"dir", "left"}}), 0, 0},
      {"abc", 1, 2, json::Value::object({{"dir", "storyEnd"}, {"extend", true}}), 1, 3},
      {"abc", 2, 2, json::Value::object({{"dir", "storyStart"}}), 0, 0},
      // Right-to-left letters: the arrows move on screen, against the text's order.
      {"\u05D0\u05D1\u05D2", 2, 2, json::Value::object({{"dir", "right"}}), 0, 0},
      {"\u05D0\u05D1\u05D2", 2, 2, json::Value::object({{"dir", "left"}}), 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + *json::to_compact(c.params));
    engine_ = make_engine();
    open(c.text, {}, 400);
    select(c.anchor, c.focus);
    // Holds a reference, so the comparison after the move is between two live documents.
    const auto document = slot().document;
    const std::uint64_t generation = slot().generation;
    auto r = run("text.move", c.params);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, json::Value::object({{"pos", c.want_focus}}));
    EXPECT_EQ(range(), (Range{c.want_anchor, c.want_focus}));
    EXPECT_EQ(slot().document, document);  // moving never edits
    // Counts up even where the caret cannot go further, as for left at offset 0.
    EXPECT_EQ(slot().generation, generation + 1);
  }
}

TEST_F(TextFixture, MoveBetweenComposedLines) {
  open("one\ntwo\nthree", {}, 400);
  // Selects before each move, so the calls do not depend on one another. The focus is what moved.
  auto move = [&](std::size_t at, std::string_view dir) {
    select(at, at);
    auto r = run("text.move", json::Value::object({{"dir", dir}}));
    EXPECT_TRUE(r) << r.error().display();
    return range().second;
  };
  EXPECT_EQ(move(5, "lineStart"), 4u);
  // The lines start at 0, 4 and 8. The end of "two" is 7, in front of its line feed; 8 would
  // already be the next line.
  EXPECT_EQ(move(5, "lineEnd"), 7u);
  EXPECT_EQ(move(1, "down"), 5u);   // "o|ne" to "t|wo"
  EXPECT_EQ(move(5, "down"), 9u);   // to "t|hree"
  EXPECT_EQ(move(9, "up"), 5u);
  EXPECT_EQ(move(1, "up"), 1u);     // the first line: the caret stays
  EXPECT_EQ(move(10, "down"), 10u); // the last line
}

// A warichu sets its text in two rows within one line: up and down move
// between them before they move to another line.
TEST_F(TextFixture, MoveBetweenTheRowsOfAWarichu) {
  open("ab12345678cd\nnext", {}, 400);
  // Takes the eight digits at 2 to 10, which are then set in two rows, 2 to 6 and 6 to 10.
  select(2, 10);
  ASSERT_TRUE(run("type.warichu", json::Value::object({{"lines", 2}})));
  auto move = [&](std::size_t at, std::string_view dir) {
    select(at, at);
    auto r = run("text.move", json::Value::object({{"dir", dir}}));
    EXPECT_TRUE(r) << r.error().display();
    return range().second;
  };
  // The exact offset depends on the width of the digits, so only the row is checked. The way back
  // up must still end at 3.
  const std::size_t below = move(3, "down");
  EXPECT_GE(below, 6u);  // in the second row, "5678"
  EXPECT_LE(below, 10u);
  EXPECT_EQ(move(below, "up"), 3u);
  EXPECT_EQ(move(3, "up"), 3u);  // the first line has nothing above
  // The line feed is at 12 and "next" starts at 13. Past 13 means that the caret went into that
  // line and not to its start.
  EXPECT_GT(move(below, "down"), 13u);  // from the second row to the next line
}

TEST_F(TextFixture, MoveInOversetTextGoesToTheTextsEnds) {
  open("one\ntwo");  // the frame has no area: nothing is composed
  select(5, 5);
  // With no composed lines the move takes the whole text as the line. The caret in "two" goes to 0
  // and not to 4, where its paragraph starts.
  ASSERT_TRUE(run("text.move", json::Value::object({{"dir", "lineStart"}})));
  EXPECT_EQ(range(), (Range{0, 0}));
  ASSERT_TRUE(run("text.move", json::Value::object({{"dir", "lineEnd"}})));
  EXPECT_EQ(range(), (Range{7, 7}));
  ASSERT_TRUE(run("text.move", json::Value::object({{"dir", "down"}})));
  // Down finds no line below and leaves the caret at 7.
  EXPECT_EQ(range(), (Range{7, 7}));
}

TEST_F(TextFixture, MoveErrorsLeaveTheSelectionAlone) {
  open("hello", {}, 400);
  // Taken before anything is selected: the first refusal is the one for a missing caret, with no
  // mention of parameters.
  Unchanged none(slot());
  auto refused = run("text.move");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "no text insertion point");
  none.expect_same(slot());
  select(2, 3);
  struct Case {
    json::Value params;
    // When set, the selection is pointed at this story first, which reaches the story lookup with
    // a valid direction.
    std::optional<StoryId> story;
    std::string message;
  };
  const Case cases[] = {
      {json::Value::object({{"dir", "home"}}), std::nullopt, "invalid parameters for `text.move`: unknown dir `home`"},
      {json::Value::object({{"dir", "right"}}), StoryId{5}, "no such story s5"},
  };
  for (const Case& c : cases) {
    // Done before the snapshot, so that the test's own change is not held against the command.
    if (c.story) slot().selection.text->story = *c.story;
    Unchanged before(slot());
    auto r = run("text.move", c.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.message);
    before.expect_same(slot());
  }
}

TEST_F(TextFixture, PlaceCaretAndExtendByPointing) {
  open("hello world", {}, 400);  // the frame spans x 36..436 from y 36
  // The height of 45 lies in the first line; only the horizontal place differs between the clicks.
  auto click = [&](std::string_view id, double x) {
    auto r = run(id, json::Value::object({{"frame", 10}, {"point", json::Value::array({x, 45.0})}}));
    EXPECT_TRUE(r) << r.error().display();
    return r ? *r : json::Value(nullptr);
  };
  slot().selection.items = {10};
  // 30 lies left of the frame's edge and gives the line's start. 430 lies right of the text and
  // gives its end, 11.
  EXPECT_EQ(click("text.placeCaret", 30), json::Value::object({{"cell", nullptr}, {"pos", 0}, {"story", 1}}));
  EXPECT_TRUE(slot().selection.items.empty());
  EXPECT_EQ(slot().selection.text->frame, ItemId{10});
  EXPECT_EQ(click("text.placeCaret", 430), json::Value::object({{"cell", nullptr}, {"pos", 11}, {"story", 1}}));
  // Shift-click back to the start: the anchor stays at the end.
  EXPECT_EQ(click("text.extendTo", 20), json::Value::object({{"cell", nullptr}, {"pos", 0}, {"story", 1}}));
  // Only the focus moves, so the selection runs backwards and the next check needs no new one.
  EXPECT_EQ(range(), (Range{11, 0}));
  // A press inside the selected text may start a drag: nothing changes.
  Unchanged before(slot());
  // The whole text is selected, so 50 is inside the selection. The answer says `dragging` and
  // holds no position, because the caret has not been placed.
  const json::Value pressed = click("text.placeCaret", 50);
  EXPECT_EQ(pressed, json::Value::object({{"dragging", true}, {"story", 1}}));
  // The flag is set on the engine and not in the document's slot, which is why the snapshot below
  // can still match.
  EXPECT_TRUE(engine_.press_in_selection);
  before.expect_same(slot());
  // While the press is pending, extending is ignored as well; otherwise the start of a drag would
  // change the text it is to move.
  EXPECT_EQ(click("text.extendTo", 430), json::Value::object({{"dragging", true}, {"story", 1}}));
  before.expect_same(slot());
  // A click outside the selection places a fresh caret and ends the drag.
  engine_.press_in_selection = false;
  // A selection of "he" only, so that the click at 430 falls outside it.
  select(0, 2);
  const json::Value placed = click("text.placeCaret", 430);
  EXPECT_EQ(placed["pos"], json::Value(11));
  EXPECT_FALSE(engine_.press_in_selection);
  EXPECT_EQ(range(), (Range{11, 11}));
}

TEST_F(TextFixture, PlaceCaretFollowsTheFramesTransform) {
  open("hello world", {}, 400);
  auto& spread = slot().document->spreads.front();
  // Written in place on the shared item, with no undo step. The frame moves by 200 and 100 while
  // its path keeps its own coordinates.
  const_cast<doc::Item&>(*spread->items.front()).xf = Transform::translate(200, 100);
  // The point is in spread coordinates: 430 + 200 = 630 and 45 + 100 = 145 reach the same place in
  // the frame as 430, 45 without the transform. Below, 230 matches 30.
  auto r = run("text.placeCaret", json::Value::object({{"frame", 10}, {"point", json::Value::array({630.0, 145.0})}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["pos"], json::Value(11));
  r = run("text.placeCaret", json::Value::object({{"frame", 10}, {"point", json::Value::array({230.0, 145.0})}}));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["pos"], json::Value(0));
}

TEST_F(TextFixture, PlaceCaretErrorsLeaveTheSelectionAlone) {
  open("hello", {}, 400);
  // An item without text would be made a text frame by the click. Locked, it must be refused
  // before that happens.
  doc::Item empty = doc::new_item(ItemId{11}, LayerId{0}, doc::Shape::kRectangle, {});
  empty.locked = true;
  // Added in place after open(), behind frame 10 in the same spread.
  const_cast<doc::Spread&>(*slot().document->spreads.front()).items.push_back(doc::ItemRef(std::move(empty)));
  select(1, 3);
  struct Case {
    json::Value params;
    std::string message;
  };
  const Case cases[] = {
      {json::Value::object({{"point", json::Value::array({40.0, 40.0})}}),
       "invalid parameters for `text.placeCaret`: missing frame"},
      {json::Value::object({{"frame", 99}, {"point", json::Value::array({40.0, 40.0})}}),
       "invalid parameters for `text.placeCaret`: not a text frame"},
      {json::Value::object({{"frame", 11}, {"point", json::Value::array({40.0, 40.0})}}),
       "invalid parameters for `text.placeCaret`: the frame is locked"},
  };
  // Both commands refuse in the same words, and the message names text.placeCaret for
  // text.extendTo too.
  for (std::string_view id : {"text.placeCaret", "text.extendTo"})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      Unchanged before(slot());
      auto r = run(id, c.params);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.message);
      before.expect_same(slot());
    }
}

TEST(TextUnits, ParagraphSentenceAndWordBounds) {
  using R = std::pair<std::size_t, std::size_t>;
  struct Case {
    // The three helpers share one signature, text and byte offset in and start and end out, so a
    // row can name the function it tests.
    R (*fn)(std::string_view, std::size_t);
    std::string text;
    std::size_t pos;
    R want;
  };
  // A sentence runs up to the next one and so holds the space behind it: "One. " is 0 to 5, and
  // the space at 4 belongs to it. A closing quote stays with its full stop, the point in 3.14 ends
  // nothing, and the ideographic full stop needs no space: four characters of three bytes are 0 to
  // 12. An empty paragraph gives an empty range at its own offset, such as 3 to 3.
  const Case cases[] = {
      {paragraph_bounds_at, "ab\ncd", 2, {0, 2}},  // at the line feed: the paragraph it ends
      {paragraph_bounds_at, "ab\ncd", 3, {3, 5}},
      {paragraph_bounds_at, "ab\ncd", 9, {3, 5}},  // past the end: the last paragraph
      {paragraph_bounds_at, "\u00E9\n", 1, {0, 3}},  // inside a character: the whole text
      {paragraph_bounds_at, "ab\n\ncd", 3, {3, 3}},
      {sentence_bounds_at, "One. Two! Three", 0, {0, 5}},
      {sentence_bounds_at, "One. Two! Three", 4, {0, 5}},
      {sentence_bounds_at, "One. Two! Three", 5, {5, 10}},
      {sentence_bounds_at, "One. Two! Three", 12, {10, 15}},
      {sentence_bounds_at, "He said \u201CStop.\u201D Then left", 0, {0, 20}},
      {sentence_bounds_at, "Pi is 3.14 today. Yes", 3, {0, 18}},
      {sentence_bounds_at, "\u4ECA\u65E5\u306F\u3002\u660E\u65E5\u3082\u3002", 0, {0, 12}},
      {sentence_bounds_at, "\u4ECA\u65E5\u306F\u3002\u660E\u65E5\u3082\u3002", 12, {12, 24}},
      {sentence_bounds_at, "a\n\nb", 2, {2, 2}},
      {word_range_at, "don't stop", 2, {0, 5}},
      {word_range_at, "don't stop", 7, {6, 10}},
      {word_range_at, "a   b", 2, {1, 4}},  // the run of spaces
      {word_range_at, "x, y", 1, {1, 2}},   // the comma alone
      {word_range_at, "a\u00A0\u00A0b", 1, {1, 5}},  // no-break spaces are one run of space
      {word_range_at, "a--b", 2, {2, 3}},  // each hyphen alone, as other punctuation
      {word_range_at, "a \u216B", 2, {2, 5}},  // a letter number is a word
      {word_range_at, "ab\n\ncd", 3, {3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " @" << c.pos);
    EXPECT_EQ(c.fn(c.text, c.pos), c.want);
  }
}

TEST_F(TextFixture, SelectUnitsAtAPoint) {
  // The first paragraph has 14 bytes and its return makes 15; the second has 11, so the story ends
  // at 26.
  open("don't stop. Go\nsecond para", {}, 400);
  struct Case {
    std::string_view id;
    json::Value extra;
    std::size_t anchor, focus;
  };
  // Without a unit, text.selectAt takes the word. Its paragraph has the return, 0 to 15, while
  // text.selectParagraph stops in front of it at 14. The sentence takes the space behind its full
  // stop, 0 to 12.
  const Case cases[] = {
      {"text.selectWord", json::Value::empty_object(), 0, 5},
      {"text.selectAt", json::Value::empty_object(), 0, 5},
      {"text.selectAt", json::Value::object({{"unit", "line"}}), 0, 14},
      {"text.selectAt", json::Value::object({{"unit", "paragraph"}}), 0, 15},
      {"text.selectAt", json::Value::object({{"unit", "story"}}), 0, 26},
      {"text.selectSentence", json::Value::empty_object(), 0, 12},
      {"text.selectParagraph", json::Value::empty_object(), 0, 14},
      {"text.selectStory", json::Value::empty_object(), 0, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + *json::to_compact(c.extra));
    json::Value params = c.extra;
    params.set("frame", 10);
    // Just inside the frame's left edge at 36, so the point falls in the first word.
    params.set("point", json::Value::array({38.0, 45.0}));
    slot().selection.items = {10};
    // A press may still be pending when a double click comes. Selecting a unit must go ahead all
    // the same and not be taken for a drag.
    engine_.press_in_selection = true;
    auto r = run(c.id, params);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, json::Value::object({{"anchor", c.anchor}, {"focus", c.focus}, {"story", 1}}));
    EXPECT_EQ(range(), (Range{c.anchor, c.focus}));
    EXPECT_EQ(slot().selection.text->frame, ItemId{10});
    EXPECT_TRUE(slot().selection.items.empty());
  }
}

TEST_F(TextFixture, SelectAtErrorsLeaveTheSelectionAlone) {
  open("hello", {}, 400);
  select(1, 2);
  const json::Value point = json::Value::array({38.0, 45.0});
  // The refusals for text.selectWord name text.selectAt, while the sentence and story commands
  // name themselves. Frame 3 does not exist and is answered like an item that holds no text.
  const RefusedCase cases[] = {
      {"text.selectAt", json::Value::object({{"point", point}}), "invalid parameters for `text.selectAt`: missing frame"},
      {"text.selectWord", json::Value::object({{"frame", 10}}), "invalid parameters for `text.selectAt`: missing point"},
      {"text.selectAt", json::Value::object({{"frame", 3}, {"point", point}}),
       "invalid parameters for `text.selectAt`: not a text frame"},
      {"text.selectAt", json::Value::object({{"frame", 10}, {"point", point}, {"unit", "page"}}),
       "invalid parameters for `text.selectAt`: unknown unit `page` (word, line, paragraph or story)"},
      {"text.selectSentence", json::Value::object({{"point", point}}),
       "invalid parameters for `text.selectSentence`: missing frame"},
      {"text.selectStory", json::Value::object({{"frame", 3}, {"point", point}}),
       "invalid parameters for `text.selectStory`: not a text frame"},
  };
  expect_refused(cases);
}

TEST_F(TextFixture, ExitToFrameSelectsTheFrameOfTheText) {
  open("hello", {}, 400);
  select(1, 2);  // made from offsets: no frame of its own
  // Selected cells belong to the text as well and must go with it, or they would be left beside
  // the frame's item selection.
  slot().selection.cells = engine::CellSelection{StoryId{1}, 4, 0, 0, 1, 1};
  ASSERT_TRUE(run("text.exitToFrame"));
  EXPECT_FALSE(slot().selection.text);
  EXPECT_FALSE(slot().selection.cells);
  // The caret names no frame, so frame 10 has to come from the frames of its story.
  EXPECT_EQ(slot().selection.items, (std::vector<std::uint64_t>{10}));
}

// An edit of one story copies that story and nothing else: the document
// before it (as an undo step holds it) shares every other story and every
// spread with the one after.
TEST_F(TextFixture, TypingCopiesOnlyTheStoryItChanges) {
  open("Hello");
  // The slot's document is const, so the second story is added to a copy, which then takes its
  // place. Set directly, it leaves no undo step.
  doc::Document two = *slot().document;
  const auto other = doc::create_text_frame_with_story(two, doc::SpreadRef::doc(0), {36, 400}, {200, 500}, LayerId{0},
                                                        "Other", doc::ParaFormat{});
  // The answer is dereferenced below for the id of the new story, so the test cannot go on without
  // it.
  ASSERT_TRUE(other);
  slot().document = std::make_shared<const doc::Document>(std::move(two));
  const engine::DocumentRef before = slot().document;
  select(5, 5);
  ASSERT_TRUE(run("text.insert", json::Value::object({{"text", "!"}})));
  const engine::DocumentRef after = slot().document;
  ASSERT_NE(after.get(), before.get());
  EXPECT_EQ(doc::story_by_id(*before, StoryId{1})->text, "Hello");
  EXPECT_EQ(doc::story_by_id(*after, StoryId{1})->text, "Hello!");
  // same_as asks for shared storage and not for equal content. The story typed into must have
  // storage of its own, or the undo step would change with it.
  EXPECT_FALSE(after->stories.at(StoryId{1}).same_as(before->stories.at(StoryId{1})));
  EXPECT_TRUE(after->stories.at(other->second).same_as(before->stories.at(other->second)));
  // Must hold before the loop, which indexes both lists by the same number.
  ASSERT_EQ(after->spreads.size(), before->spreads.size());
  for (std::size_t i = 0; i < after->spreads.size(); ++i) EXPECT_TRUE(after->spreads[i].same_as(before->spreads[i])) << i;
}

}  // namespace
}  // namespace qw::commands
