// Footnote Options and New Cross-Reference without a window: what OK sends,
// the lengths left out or refused, and the destinations that read.
#include "dialog_driver.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/desktop/dialogs/long_document_dialogs.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

// Follows the footnote settings from the opened dialog into the parameters, then through OK into
// the document and back into a reopened dialog. The checks on the parameters work on copies of the
// dialog state, so the open dialog still holds its first values when it is committed at the end.
TEST(FootnoteOptions, OkSendsTheWholeSetWithTheSeparatorAndLengthsRead) {
  AppState state = dialog_state(1);
  open_dialog(state, "footnoteOptions", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["separator"], json::Value("^t"));  // the document's tab
  EXPECT_EQ(state.dialog->fields["tab"], json::Value("numbering"));
  EXPECT_TRUE(state.dialog->fields.find("rule.weight"));
  Result<json::Value, std::string> untouched = build_footnote_options_params(*state.dialog);
  ASSERT_TRUE(untouched);
  EXPECT_EQ((*untouched)["separator"], json::Value("\t"));
  // With nothing edited, the rule goes out without a tint rather than with a made-up one.
  EXPECT_FALSE((*untouched)["rule"].find("tint"));

  struct Case {
    std::string_view key;
    json::Value value;
    std::string_view sent;  // "-" for left out
  };
  // Start numbers are held to the range of an unsigned 32-bit value: "-4" becomes 0 and
  // 99999999999 becomes 4294967295. Lengths go out in points, so "1p" is 12, and an empty one is
  // left out. In "^^t" the first caret stays as it is and "^t" turns into a tab, so doubling a
  // caret does not escape it. The text "true" is not a boolean and reads as false.
  const Case cases[] = {
      {"startAt", json::Value("3"), "3"},
      {"startAt", json::Value("-4"), "0"},
      {"startAt", json::Value("99999999999"), "4294967295"},
      {"spaceBefore", json::Value("1p"), "12"},
      {"spaceBefore", json::Value("12"), "12"},
      {"spaceBefore", json::Value(""), "-"},
      {"separator", json::Value("^^t"), "\"^\\t\""},
      {"spanColumns", json::Value("true"), "false"},
  };
  for (const Case& c : cases) {
    // Each case edits a fresh copy, so no value carries over into the next one.
    DialogState d = *state.dialog;
    d.fields.set(std::string(c.key), c.value);
    json::Value params = build_footnote_options_params(d).value();
    if (c.sent == "-") EXPECT_FALSE(params.find(c.key)) << c.key;
    else EXPECT_SAME_JSON(params[c.key], parse(c.sent)) << c.key << " " << json::to_compact(c.value).value_or("");
  }
  // A start that is no number is refused by name: it was sent as 1.
  DialogState unread = *state.dialog;
  unread.fields.set("startAt", "abc");
  Result<json::Value, std::string> refused = build_footnote_options_params(unread);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("start at"), std::string::npos) << refused.error();
  DialogState rule = *state.dialog;
  // The dotted keys are flat names in the dialog but go out as members of one nested "rule"
  // object. As with spanColumns, the text "true" does not switch the rule on, and a width of
  // blanks is dropped like an empty one.
  rule.fields.set("rule.on", "true");
  rule.fields.set("rule.width", " ");
  json::Value sent = build_footnote_options_params(rule).value();
  EXPECT_EQ(sent["rule"]["on"], json::Value(false));
  EXPECT_FALSE(sent["rule"].find("width"));

  // The start number and separator round-trip through the document.
  set_dialog_field(*state.dialog, "startAt", "3");
  // "^m" is stored as U+2003, the em space, and must turn back into "^m" on reopening, or the
  // field would show a character that looks like a plain blank.
  set_dialog_field(*state.dialog, "separator", "^m");
  // An emptied length does not hold up OK.
  set_dialog_field(*state.dialog, "spaceBetween", "");
  ASSERT_TRUE(commit_dialog(state));
  const doc::FootnoteOptions& kept = state.engine.slots[0].document->footnote_options;
  EXPECT_EQ(kept.start_at, 3u);
  EXPECT_EQ(kept.separator, "\u2003");
  open_dialog(state, "footnoteOptions", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["separator"], json::Value("^m"));
  EXPECT_SAME_JSON(state.dialog->fields["startAt"], parse("3"));
}

TEST(FootnoteOptions, ALengthThatIsNoValueKeepsTheDialogOpenAndRunsNothing) {
  AppState state = dialog_state(1);
  // One key is a plain field and the other belongs to the rule. The message names each in words,
  // not by its key.
  for (auto [key, name] : {std::pair{"spaceBefore", "space before"}, {"rule.offset", "rule offset"}}) {
    open_dialog(state, "footnoteOptions", json::Value::empty_object());
    set_dialog_field(*state.dialog, key, "wide");
    CommandOutcome r = commit_dialog(state);
    ASSERT_FALSE(r) << key;
    EXPECT_EQ(r.error(), "Enter a valid " + std::string(name) + " value, e.g. 12 or 12 mm.");
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->fields["status"], json::Value(r.error()));
    cancel_dialog(state);
  }
  // Nothing was recorded in either round, so the refusal comes before a command is run.
  EXPECT_TRUE(state.command_record->empty());
}

TEST(CrossReference, OnlyATargetWhosePartsAreNumbersIsSent) {
  const AppState bare;  // no kinds installed: a dialog holds only the fields given
  struct Case {
    // Empty params mean that the target must be refused.
    std::string_view target, params;
  };
  // Two forms read: "a:" with an anchor number, and a story number with a paragraph number, as in
  // "7:2". A leading plus is accepted in both parts. Another letter, a third part or a lone number
  // is refused rather than read in part.
  const Case cases[] = {
      {"a:15", R"({"anchor": 15, "format": "Page Number"})"},
      {"7:2", R"({"story": 7, "para": 2, "format": "Page Number"})"},
      {"+7:+2", R"({"story": 7, "para": 2, "format": "Page Number"})"},
      {"a:x", ""},
      {"12:3:4", ""},
      {"b:2", ""},
      {"", ""},
      {"12", ""},
  };
  for (const Case& c : cases) {
    DialogState d =
        new_dialog(bare, "insertXref", json::Value::object({{"target", c.target}, {"format", "Page Number"}}));
    Result<json::Value, std::string> params = build_cross_reference_params(d);
    if (c.params.empty()) {
      ASSERT_FALSE(params) << c.target;
      EXPECT_EQ(params.error(), "Choose a destination paragraph or text anchor.");
    } else {
      EXPECT_SAME_JSON(params.value(), parse(c.params)) << c.target;
    }
  }
  AppState state = dialog_state(1);
  open_dialog(state, "insertXref", parse(R"({"target": "a:x"})"));
  CommandOutcome r = commit_dialog(state);
  ASSERT_FALSE(r);
  // OK reports one text to its caller and shows another in the dialog, so both are checked.
  EXPECT_EQ(r.error(), "no destination chosen");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value("Choose a destination paragraph or text anchor."));
  EXPECT_TRUE(state.command_record->empty());
}

TEST(CrossReference, ParagraphRowsAreNumberedPerStoryAndCut) {
  AppState state = dialog_state(1);
  const std::string long_text(60, 'x');
  // The text makes three paragraphs. In the second, the leading tab and trailing space go and the
  // line separator U+2028 becomes a space, which gives "Two lines". The third has 61 characters
  // and is cut to 52: the accented letter and 51 x. Since that letter takes two bytes in UTF-8, a
  // cut at 52 bytes would leave only 50 x.
  json::Value made = engine::execute_command(
      state.engine, "frame.create",
      json::Value::object({{"rect", parse("[10, 10, 200, 200]")}, {"content", "text"},
                           {"text", "One\n\tTwo\u2028lines \n\u00e9" + long_text}})).value();
  const std::string story = std::to_string(made["story"].get_u64().value_or(0));
  std::vector<XrefParagraphRow> rows = xref_paragraph_rows(*state.engine.slots[0].document);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value, story + ":0");
  EXPECT_EQ(rows[1].value, story + ":1");
  EXPECT_EQ(rows[1].label, "Two lines");
  EXPECT_EQ(rows[2].label, "\u00e9" + std::string(51, 'x'));  // 52 characters, not bytes
  EXPECT_EQ(rows[0].style, "[Basic Paragraph]");
}

// Empty paragraphs are not offered but keep their numbers; a story placed
// in no frame has nothing to point at.
TEST(CrossReference, EmptyParagraphsAndUnplacedStoriesAreLeftOut) {
  AppState state = dialog_state(1);
  // The paragraphs are 0, empty; 1, two spaces; 2, only the character U+E000; and 3, "Third". The
  // one row left must still say 3, because the number points into the story and not into the list
  // of rows.
  json::Value made = engine::execute_command(
      state.engine, "frame.create",
      json::Value::object({{"rect", parse("[10, 10, 200, 200]")}, {"content", "text"}, {"text", "\n  \n\uE000\nThird"}}))
      .value();
  const std::string story = std::to_string(made["story"].get_u64().value_or(0));
  std::vector<XrefParagraphRow> rows = xref_paragraph_rows(*state.engine.slots[0].document);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value, story + ":3");
  EXPECT_EQ(rows[0].label, "Third");

  doc::Document unplaced = *state.engine.slots[0].document;
  // The story keeps its text and loses just its frames, so the empty list is down to the
  // placement.
  doc::story_by_id_mut(unplaced, StoryId{made["story"].get_u64().value_or(0)})->frames.clear();
  EXPECT_TRUE(xref_paragraph_rows(unplaced).empty());
}

}  // namespace
}  // namespace qw::desktop::testing
