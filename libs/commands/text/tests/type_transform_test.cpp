// Type commands that transform the selected text: bold and italic by the
// family's faces, point-size steps, change of case, breaking the style
// link, warichu, story direction and the fill/stroke swap.
#include <gtest/gtest.h>

#include <random>

#include "qw/base/utf8.hpp"

#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_ranges.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {

// Runs text commands by id against a small document and checks the character runs, selection and
// result that each one leaves. The usual path is to open a text, plant formats straight in the
// story, select a range or caret, run the command through ok() and read the story back. Commands
// act on the engine's current selection, so select() has to come before the call it serves.
// Offsets and run lengths are UTF-8 bytes. Table-driven tests build a new engine for each case, so
// no pending caret format or selection carries over. The last test repeats the change of case over
// generated texts with marker characters.
class TransformFixture : public TextFixture {
 protected:
  json::Value ok(std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = run(id, std::move(params));
    // A failure is recorded without ending the test, and the message that reads the error is built
    // only then. The caller gets JSON null in that case, so a comparison with the expected object
    // fails as well instead of reading a missing result.
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value(nullptr);
  }
  // Sets character overrides on [start, end) of story 1 before any command.
  void format(std::size_t start, std::size_t end, const std::function<void(doc::CharAttrs&)>& set) {
    // Only the overrides are handed to the callback; the run's character style stays as it was.
    doc::edit_char_runs_in_range(story_mut(), start, end, [&](doc::CharFormat& f) { set(f.over); });
  }
  // (length, fontStyle override) of every run.
  std::vector<std::pair<std::uint64_t, std::string>> styles() {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    // A run that inherits its face reads as "", which differs from an explicit "Regular". The
    // expected lists rely on that difference to tell runs a command wrote to from runs it left
    // alone.
    for (const doc::CharRun& r : story().chars) out.emplace_back(r.len, r.format->over.font_style.value_or(""));
    return out;
  }
};

using Styles = std::vector<std::pair<std::uint64_t, std::string>>;

// ---- bold and italic (Source Serif 4 is built in: Regular 400, Semibold
// 600, Bold 700, Italic, Bold Italic) ----

TEST_F(TransformFixture, BoldAtACaretBecomesThePendingFormat) {
  open("Hello world");
  select(3, 3);
  const engine::DocumentRef before = slot().document;
  EXPECT_EQ(ok("type.bold"), json::Value::object({{"fontStyle", "Bold"}, {"on", true}}));
  // The same document pointer before and after shows that a caret toggle edits nothing; the face
  // waits in caret_format.
  EXPECT_EQ(slot().document.get(), before.get());
  ASSERT_TRUE(engine_.caret_format);
  EXPECT_EQ(engine_.caret_format->attrs.font_style, "Bold");
  ok("text.insert", json::Value::object({{"text", "X"}}));
  // The pending face covers just the typed byte: 3 before it, 1 for the X, and the remaining 8 of
  // "Hello world" still without an override.
  EXPECT_EQ(styles(), (Styles{{3, ""}, {1, "Bold"}, {8, ""}}));
}

TEST_F(TransformFixture, BoldToggleJudgesTheFirstCharactersWeight) {
  struct Case {
    std::string first;  // the face of the first two characters
    bool on;
    Styles want;
    // Counts runs as they stood before equal neighbours merge. In the Semibold case 0..2, 2..4 and
    // 6..7 change, which makes 3, though the first two come out as one run of 4; "Bold Italic" at
    // 4..6 is bold already and is not counted.
    std::uint64_t changed;
  };
  // The rest of the text is Regular, except "Bold Italic" at 4..6.
  const Case cases[] = {
      // 700 turns bold off; the regular run is left and not counted.
      {"Bold", false, {{2, "Regular"}, {2, ""}, {2, "Italic"}, {1, ""}}, 2},
      // 600 is below 650: bold goes on, the semibold face becomes Bold too.
      {"Semibold", true, {{4, "Bold"}, {2, "Bold Italic"}, {1, "Bold"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    engine_ = make_engine();
    open("abcdefg");
    format(0, 2, [&](doc::CharAttrs& a) { a.font_style = c.first; });
    format(4, 6, [](doc::CharAttrs& a) { a.font_style = "Bold Italic"; });
    select(0, 7);
    const json::Value r = ok("type.bold");
    EXPECT_EQ(r, json::Value::object({{"changed", c.changed}, {"on", c.on}}));
    EXPECT_EQ(styles(), c.want);
  }
}

TEST_F(TransformFixture, ItalicKeepsEachRunsWeightAndLineFeedsKeepTheirFace) {
  open("ab\ncd");
  format(0, 1, [](doc::CharAttrs& a) { a.font_style = "Bold"; });
  select(0, 5);
  // The unformatted run 1..5 is split around the line feed, so "a", "b" and "cd" change and make
  // 3, while the line feed keeps its empty override.
  EXPECT_EQ(ok("type.italic"), json::Value::object({{"changed", 3}, {"on", true}}));
  EXPECT_EQ(styles(), (Styles{{1, "Bold Italic"}, {1, "Italic"}, {1, ""}, {2, "Italic"}}));
}

TEST_F(TransformFixture, BoldRefusals) {
  open("abc");
  format(0, 3, [](doc::CharAttrs& a) { a.font_style = "Bold"; });
  select(0, 3);
  // An explicit `on` asks for a state instead of toggling. Without it the bold text would be
  // switched to regular and the command would succeed.
  const RefusedCase already[] = {{"type.bold", json::Value::object({{"on", true}}),
                                  "invalid parameters for `type.bold`: nothing to change"}};
  expect_refused(already);
  // A family without faces has no variant at a caret.
  engine_ = make_engine();
  open("abc");
  format(0, 3, [](doc::CharAttrs& a) { a.font_family = "No Such Family"; });
  select(1, 1);
  const RefusedCase missing[] = {{"type.italic", json::Value::empty_object(),
                                  "invalid parameters for `type.italic`: No Such Family has no style for that"}};
  expect_refused(missing);
}

// ---- point-size steps ----

TEST_F(TransformFixture, SizeStepsFromTheFirstCharacterWithinLimits) {
  struct Case {
    std::string_view id;
    double first;
    double want;
  };
  // The step is 2 points and the result is held within 0.1 to 1296: 12 gives 14, 1 - 2 = -1
  // becomes 0.1, and 1295 + 2 = 1297 becomes 1296.
  const Case cases[] = {{"type.sizeUp", 12, 14}, {"type.sizeDown", 1, 0.1}, {"type.sizeUp", 1295, 1296}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.first);
    engine_ = make_engine();
    open("abcd");
    format(0, 2, [&](doc::CharAttrs& a) { a.size = c.first; });
    format(2, 4, [](doc::CharAttrs& a) { a.size = 30; });
    select(0, 4);
    ok(c.id);
    // One run is left because the size worked out from the first character goes to the whole
    // selection. If each run stepped by itself, the second half would go from 30 to 32 or 28 and
    // stay separate.
    ASSERT_EQ(story().chars.size(), 1u);
    EXPECT_EQ(story().chars.front().format->over.size, c.want);
  }
}

TEST_F(TransformFixture, SizeUpTwiceAtACaretAddsToThePendingFormat) {
  open("abcd");
  select(2, 2);
  ok("type.sizeUp");
  ok("type.sizeUp");
  ASSERT_TRUE(engine_.caret_format);
  // The second step has to read the pending size, not the story's: 12 + 2 + 2 = 16, where starting
  // again from the text would give 14.
  EXPECT_EQ(engine_.caret_format->attrs.size, 16.0);
}

// ---- change of case ----

TEST(CaseReplacements, FullMappingsWordsAndSentences) {
  struct Case {
    std::string text;
    TextCase text_case;
    std::string want;
  };
  // One character may become several, as with the sharp s and the fi ligature. In titles a hyphen
  // starts a new word but an apostrophe does not. In sentences the digit of "3 apples" takes the
  // opening place, so "apples" stays lower case, and a line feed opens a new sentence just as a
  // full stop does.
  const Case cases[] = {
      {"Stra\u00DFe", TextCase::kUpper, "STRASSE"},
      {"\uFB01ne", TextCase::kUpper, "FINE"},
      {"\u0130", TextCase::kLower, "i\u0307"},  // root locale, not Turkish
      {"\u1F80", TextCase::kUpper, "\u1F08\u0399"},
      {"o'neill's rock-and-roll", TextCase::kTitle, "O'neill's Rock-And-Roll"},
      {"o\u2019neill", TextCase::kTitle, "O\u2019neill"},
      {"hello. WORLD! 3 apples? yes", TextCase::kSentence, "Hello. World! 3 apples? Yes"},
      {"one\ntwo", TextCase::kSentence, "One\nTwo"},
      {"\u10D0\u10D1 \u10D2", TextCase::kTitle, "\u10D0\u10D1 \u10D2"},  // mkhedruli stays lower
      {"ab\uE00Acd", TextCase::kUpper, "AB\uE00ACD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string got;
    // The texts are joined with nothing filled in between, so the replacements must also cover
    // characters that keep their form, such as spaces and U+E00A.
    for (const CaseReplacement& r : case_replacements(c.text, c.text_case)) got += r.text;
    EXPECT_EQ(got, c.want);
  }
  // Case names match exactly; a capitalised name gives none.
  EXPECT_EQ(text_case_from_name("Upper"), std::nullopt);
}

TEST_F(TransformFixture, ChangeCaseKeepsFormatsAndStretchesTheSelection) {
  struct Case {
    std::string text;
    // Byte offsets, with the anchor allowed to lie after the focus. The direction must survive the
    // command, so 9, 2 comes back as 9, 2 and not as 2, 9.
    std::size_t anchor, focus;
    std::string_view text_case;
    std::string want;
    std::pair<std::size_t, std::size_t> selection;
  };
  const Case cases[] = {
      {"a \uFB01", 0, 5, "upper", "A FI", {0, 4}},              // three bytes become two
      {"x Stra\u00DFe", 9, 2, "upper", "x STRASSE", {9, 2}},    // the larger end, backwards; as many bytes
      {"hello world", 3, 8, "title", "helLo Wor" "ld", {3, 8}},  // starts mid-word: capital
      {"abc", 1, 1, "upper", "abc", {1, 1}},                    // a caret changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine_ = make_engine();
    open(c.text);
    select(c.anchor, c.focus);
    const std::uint64_t generation = slot().generation;
    ok("type.changeCase", json::Value::object({{"case", c.text_case}}));
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(range(), c.selection);
    // The generation goes up by exactly one per call, even for the caret case, where the text
    // stays the same.
    EXPECT_EQ(slot().generation, generation + 1);
  }
}

TEST_F(TransformFixture, ChangeCaseKeepsBoldLettersAndFootnotes) {
  open("word tail");
  format(0, 2, [](doc::CharAttrs& a) { a.font_style = "Bold"; });
  doc::insert_footnote(story_mut(), 4, "note", {});
  ASSERT_EQ(story().text, "word\uE00A tail");
  // Kept to show that the same footnote record survives; a marker deleted and inserted again could
  // look identical in the text yet own a new record.
  const std::uint64_t note = story().extras->notes.front()->id;
  // The marker U+E00A takes three bytes, so the whole text is 4 + 3 + 5 = 12 bytes.
  select(0, 12);
  ok("type.changeCase", json::Value::object({{"case", "upper"}}));
  EXPECT_EQ(story().text, "WORD\uE00A TAIL");
  // The bold run must still end after "WO"; mapping the selection as a single piece with one
  // format would lose that edge.
  EXPECT_EQ(styles().front(), (std::pair<std::uint64_t, std::string>{2, "Bold"}));
  ASSERT_EQ(story().extras->notes.size(), 1u);
  EXPECT_EQ(story().extras->notes.front()->id, note);
  EXPECT_EQ(story().extras->notes.front()->text.text, "note");
  EXPECT_EQ(doc::validate_story(story()), Status{});
}

TEST_F(TransformFixture, ChangeCaseOfASelectedFrameChangesTheWholeStory) {
  open("one two");
  // Item 10 is the frame that shows story 1, so the command reaches the text through the frame and
  // needs no text range.
  slot().selection.items = {10};
  ok("type.changeCase", json::Value::object({{"case", "sentence"}}));
  EXPECT_EQ(story().text, "One two");
  ok("type.changeCase", json::Value::empty_object());
  EXPECT_EQ(story().text, "ONE TWO") << "without a case the text becomes upper case";
  const RefusedCase refused[] = {{"type.changeCase", json::Value::object({{"case", ""}}),
                                  "invalid parameters for `type.changeCase`: unknown case ``"},
                                 {"type.changeCase", json::Value::object({{"case", "UPPER"}}),
                                  "invalid parameters for `type.changeCase`: unknown case `UPPER`"}};
  expect_refused(refused);
}

// ---- break link to style ----

TEST_F(TransformFixture, BreakLinkKeepsTheLookAsLocalFormatting) {
  open("ab\ncd");
  {
    // The cast reaches past the slot's read-only document so that the two styles are in place
    // before any command runs.
    auto& styles = const_cast<doc::Document&>(*slot().document).styles.mut();
    doc::ParagraphStyle red;
    red.name = "Red";
    red.chars.fill = "C=0 M=100 Y=100 K=0";
    red.para.space_before = 6;
    styles.paragraph.push_back(red);
    doc::CharacterStyle strong;
    strong.name = "Strong";
    strong.chars.font_style = "Bold";
    styles.character.push_back(strong);
  }
  story_mut().paras.edit_each([](doc::ParaFormat& p) { p.style = "Red"; });
  // The range takes in the line feed at offset 2, so that it too starts out with the style
  // "Strong".
  doc::edit_char_runs_in_range(story_mut(), 0, 5, [](doc::CharFormat& f) {
    f.style = "Strong";
    f.over.fill = "C=0 M=100 Y=100 K=0";  // the same as the paragraph gives
  });
  // Character: both paragraphs' runs; the line feed keeps its style.
  select(1, 5);
  ok("style.breakLink", json::Value::object({{"kind", "character"}}));
  const auto& runs = story().chars;
  // The selection 1..5 leaves "a" outside and skips the line feed, so the one run splits into "a",
  // "b", the line feed and "cd".
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].format->style, "Strong");
  EXPECT_EQ(runs[1].format->style, "[None]");
  // The face came from "Strong" alone, so it must turn into an override once the link is gone, or
  // the text would lose its bold.
  EXPECT_EQ(runs[1].format->over.font_style, "Bold");
  EXPECT_FALSE(runs[1].format->over.fill);  // what the paragraph gives is no override
  EXPECT_EQ(runs[2].format->style, "Strong");
  EXPECT_EQ(runs[2].len, 1u);
  EXPECT_EQ(runs[3].format->style, "[None]");
  // A paragraph's link at a caret: that paragraph only.
  select(4, 4);
  ok("style.breakLink", json::Value::object({{"kind", "paragraph"}}));
  EXPECT_EQ(story().paras[0].style, "Red");
  EXPECT_EQ(story().paras[1].style, "[No Paragraph Style]");
  // The style's look moves into the paragraph's own attributes: the fill into its character
  // attributes and the space before into its paragraph attributes.
  EXPECT_EQ(story().paras[1].chars.fill, "C=0 M=100 Y=100 K=0");
  EXPECT_EQ(story().paras[1].para.space_before, 6.0);
  const RefusedCase refused[] = {{"style.breakLink", json::Value::object({{"kind", "Paragraph"}}),
                                  "invalid parameters for `style.breakLink`: unknown kind `Paragraph`"}};
  expect_refused(refused);
}

// ---- warichu ----

TEST_F(TransformFixture, WarichuSettingsAreLimited) {
  struct Case {
    json::Value params;
    json::Value want;  // the run's overrides that are set, as JSON
  };
  // Giving a setting without `on` also switches warichu on. Whole numbers outside a range go to
  // its nearest end, so lines of 1 become 2 and 40 become 16. A fractional line count is passed
  // over and leaves that override unset, and with `on` false the other settings are not written at
  // all.
  const Case cases[] = {
      {json::Value::object({{"lines", 1}}), json::Value::object({{"warichu", true}, {"warichuLines", 2}})},
      {json::Value::object({{"lines", 40}}), json::Value::object({{"warichu", true}, {"warichuLines", 16}})},
      {json::Value::object({{"size", 0}}), json::Value::object({{"warichu", true}, {"warichuSize", 1.0}})},
      // Below the range is its start, as the declared clamp says (-2 was
      // passed over).
      {json::Value::object({{"lines", -2}}), json::Value::object({{"warichu", true}, {"warichuLines", 2}})},
      {json::Value::object({{"lines", 2.5}}), json::Value::object({{"warichu", true}})},
      {json::Value::object({{"charsAfterBreak", 500}, {"lineSpacing", -1e9}}),
       json::Value::object({{"warichu", true}, {"warichuCharsAfterBreak", 100}, {"warichuLineSpacing", -10000.0}})},
      {json::Value::object({{"on", false}, {"lines", 3}}), json::Value::object({{"warichu", false}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json::to_compact(c.params).value_or(""));
    engine_ = make_engine();
    open("abc");
    select(0, 3);
    ok("type.warichu", c.params);
    const doc::CharAttrs& over = story().chars.front().format->over;
    // Only overrides that are set are copied in, so one that a command sets unasked makes the
    // comparison fail too.
    json::Object got;
    if (over.warichu) got.set("warichu", *over.warichu);
    if (over.warichu_lines) got.set("warichuLines", *over.warichu_lines);
    if (over.warichu_size) got.set("warichuSize", *over.warichu_size);
    if (over.warichu_line_spacing) got.set("warichuLineSpacing", *over.warichu_line_spacing);
    if (over.warichu_chars_after_break) got.set("warichuCharsAfterBreak", *over.warichu_chars_after_break);
    EXPECT_EQ(json::Value(got), c.want);
  }
}

TEST_F(TransformFixture, WarichuTogglesOnTheRunsOwnSetting) {
  open("abc");
  select(0, 3);
  ok("type.warichu");
  EXPECT_EQ(story().chars.front().format->over.warichu, true);
  ok("type.warichu");
  // Switching off writes an explicit false. An unset override would not compare equal to false, so
  // this also shows that the setting is not merely removed.
  EXPECT_EQ(story().chars.front().format->over.warichu, false);
}

// ---- story direction ----

TEST_F(TransformFixture, StoryDirectionCountsEachStoryOnce) {
  open("abc");
  // The caret and the selected frame both lead to story 1, which must be counted and changed once:
  // the result says 1 story and the revision goes up by one, not two.
  select(1, 1);
  slot().selection.items = {10};  // the frame of the same story
  const std::uint64_t rev = story().rev;
  EXPECT_EQ(ok("type.storyDirection", json::Value::object({{"vertical", true}})),
            json::Value::object({{"stories", 1}}));
  EXPECT_TRUE(story().vertical);
  EXPECT_EQ(story().rev, rev + 1);
  // Already vertical: counted, not changed.
  EXPECT_EQ(ok("type.storyDirection", json::Value::object({{"vertical", true}})),
            json::Value::object({{"stories", 1}}));
  EXPECT_EQ(story().rev, rev + 1);
  const RefusedCase refused[] = {{"type.storyDirection", json::Value::object({{"vertical", "yes"}}),
                                  "invalid parameters for `type.storyDirection`: `vertical` must be true or false"}};
  expect_refused(refused);
}

// ---- fill and stroke swap ----

TEST_F(TransformFixture, SwapFillStrokeExchangesEachRunsOwnColours) {
  open("abcd");
  // The first run sets only its stroke and the second only its fill, so each swap has to find the
  // other colour among the inherited values.
  format(0, 2, [](doc::CharAttrs& a) {
    a.stroke = "[Paper]";
    a.stroke_tint = 0.5f;
  });
  format(2, 4, [](doc::CharAttrs& a) { a.fill = "C=100 M=0 Y=0 K=0"; });
  select(0, 4);
  ok("type.swapFillStroke");
  const auto& runs = story().chars;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].format->over.fill, "[Paper]");
  EXPECT_EQ(runs[0].format->over.fill_tint, 0.5f);
  // The unset fill is swapped by its effective value, [Black] at tint 1, which is written out as
  // an override. Swapping only the overrides would leave the stroke without a colour.
  EXPECT_EQ(runs[0].format->over.stroke, "[Black]");
  EXPECT_EQ(runs[0].format->over.stroke_tint, 1.0f);
  EXPECT_EQ(runs[1].format->over.fill, "[None]");
  EXPECT_EQ(runs[1].format->over.stroke, "C=100 M=0 Y=0 K=0");
  // A second swap brings back the same look, but as explicit overrides: the fill now names
  // [Black], where it was unset at the start.
  ok("type.swapFillStroke");
  EXPECT_EQ(story().chars[0].format->over.fill, "[Black]");
  EXPECT_EQ(story().chars[0].format->over.stroke, "[Paper]");
  EXPECT_EQ(story().chars[0].format->over.stroke_tint, 0.5f);
}

TEST_F(TransformFixture, SwapFillStrokeAtACaretSwapsTheNextTyping) {
  open("abcd");
  format(0, 4, [](doc::CharAttrs& a) { a.stroke = "[Paper]"; });
  select(2, 2);
  const engine::DocumentRef before = slot().document;
  ok("type.swapFillStroke");
  // As with bold at a caret, the document stays untouched and the swapped colours wait for the
  // next typed text.
  EXPECT_EQ(slot().document.get(), before.get());
  ASSERT_TRUE(engine_.caret_format);
  EXPECT_EQ(engine_.caret_format->attrs.fill, "[Paper]");
  EXPECT_EQ(engine_.caret_format->attrs.stroke, "[Black]");
}

TEST_F(TransformFixture, SwapFillStrokeRefusesAStrokeWithoutSwatch) {
  open("abcd");
  format(1, 2, [](doc::CharAttrs& a) { a.stroke = "Ghost"; });
  select(0, 4);
  // One bad run in the middle of the selection refuses the whole command. The message speaks of a
  // fill because the swap would make the stroke's name the fill.
  const RefusedCase refused[] = {
      {"type.swapFillStroke", json::Value::empty_object(),
       "invalid parameters for `type.swapFillStroke`: unknown character fill `Ghost`; create a swatch with "
       "`swatch.create` and use its returned name as `fill`"}};
  expect_refused(refused);
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

// Random texts of letters that change length under case mapping, markers
// and line feeds, in random runs: every change of case keeps the story
// valid and its markers in place and in order.
TEST_F(TransformFixture, ChangeCaseNeverTouchesMarkers) {
  // Several pieces change their byte length: U+0130 grows from two bytes to three in lower case,
  // and the fi ligature shrinks from three to two in upper case. Every offset after such a piece
  // moves, which puts the markers and run edges behind it to the test.
  const std::vector<std::string> pieces = {"a", "Z", "\u00DF", "\uFB01", "\u0130", " ", "'", "\n", "\u00E9",
                                           "\uE00A", "\uE00B", "\uE00C", "\uE010", "\u10D0"};
  const std::string_view cases[] = {"upper", "lower", "title", "sentence"};
  // The seed is fixed and numbers are drawn with a plain remainder, so each run goes through the
  // same texts and a reported round can be repeated.
  const unsigned seed = 2912;
  std::mt19937 random(seed);
  auto markers = [](std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t from = at;
      const char32_t c = utf8::decode(text, at);
      // decode() has moved `at` past the character, so from..at spans all its bytes. Markers are
      // copied whole and in order, and everything else is dropped.
      if (c >= 0xE000 && c <= 0xE1FF) out += text.substr(from, at - from);
    }
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    std::string text;
    // The count is drawn once, from 0 to 23. At 0 the text is empty and the command runs with a
    // caret at 0.
    for (std::size_t n = random() % 24; n > 0; --n) text += pieces[random() % pieces.size()];
    engine_ = make_engine();
    open(text);
    // Anchors, cross-references and notes owned by the markers.
    doc::Story& s = story_mut();
    // The text was opened with bare marker characters, so their records have to be made here,
    // before the loops below can name them.
    doc::sync_marker_records(s);
    doc::sync_footnotes_to_markers(s);
    // Up to three cuts. An empty text is left out because the remainder by its size would divide
    // by zero.
    for (std::size_t cut = random() % 4; cut > 0 && !text.empty(); --cut) {
      // A random byte may fall inside a character such as the two-byte sharp s, so the offset is
      // brought to a valid position before the run is split there.
      const std::size_t at = doc::normalize_offset(s.text, random() % s.text.size());
      doc::split_char_run_at(s, at);
    }
    for (std::size_t i = 0; i < s.chars.size(); ++i)
      if (random() % 2) s.chars[i].format.mut().over.font_style = "Bold";
    // Records that a marker born again would not have: names and texts.
    for (std::size_t i = 0; i < s.extras->anchors.size(); ++i) s.extras.mut().anchors.mut()[i].mut().name = "anchor " + std::to_string(i);
    // Each note gets a text with its own index, so records that change places are noticed as well
    // as records that are lost.
    for (std::size_t i = 0; i < s.extras->notes.size(); ++i)
      doc::note_make_mut(s.extras.mut().notes.mut()[i]).text = doc::new_story_with_text(0, "note " + std::to_string(i), {});
    // Reads through story() at each call and not through `s`, so the second call sees the document
    // that the command leaves behind.
    auto records = [&] {
      std::vector<std::string> out;
      for (const auto& a : story().extras->anchors) out.push_back(a->name);
      for (const auto& n : story().extras->notes) out.push_back(n->text.text);
      return out;
    };
    // Both snapshots have to be taken before the command runs, since they are what its outcome is
    // compared with.
    const std::string before = markers(story().text);
    const std::vector<std::string> kept = records();
    select(0, story().text.size());
    ok("type.changeCase", json::Value::object({{"case", cases[random() % 4]}}));
    EXPECT_EQ(markers(story().text), before);
    EXPECT_EQ(records(), kept);
    EXPECT_EQ(doc::validate_story(story()), Status{});
  }
}

}  // namespace
}  // namespace qw::commands
