// Character and paragraph formatting of the selection, the pending typing
// format at a caret, and the selection-attributes query.
#include <gtest/gtest.h>

#include "qw/doc/attr_ops.hpp"
#include "qw/engine/text_attrs.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {

// Runs the character and paragraph formatting commands through the engine and reads the results
// back from the story's runs and paragraph formats. A test opens a document, sets a selection,
// runs its commands, then checks. For a range, attributes land on the runs it covers; at a caret
// inside text they wait in the engine's `caret_format` until an insert takes them or the caret
// moves. Commands and checks share `engine_`, so a pending format or selection carries from one
// step to the next. This helper wraps attributes in the "attrs" member that the formatting
// commands accept.
json::Value char_attrs(json::Value attrs) { return json::Value::object({{"attrs", std::move(attrs)}}); }

class TypeFixture : public TextFixture {
 protected:
  // (length, size override) of every run of story 1.
  std::vector<std::pair<std::uint64_t, std::optional<double>>> sizes() {
    std::vector<std::pair<std::uint64_t, std::optional<double>>> out;
    // Reads the run's own override, not the size it is shown at, so nullopt means the run inherits
    // its size.
    for (const doc::CharRun& r : story().chars) out.emplace_back(r.len, r.format->over.size);
    return out;
  }
  // The ASSERT returns from this helper alone, so after a failed command the calling test still
  // runs its remaining checks.
  void ok(std::string_view id, json::Value params) {
    auto r = run(id, std::move(params));
    ASSERT_TRUE(r) << id << ": " << r.error().display();
  }
  // ASSERT needs a void function, hence EXPECT and a null result. A successful query with nothing
  // selected also gives null, but only a failed one records a test failure.
  json::Value attrs_query() {
    auto r = run("type.selectionAttrs");
    EXPECT_TRUE(r) << r.error().display();
    return r ? *r : json::Value(nullptr);
  }
};

using Sizes = std::vector<std::pair<std::uint64_t, std::optional<double>>>;

TEST_F(TypeFixture, CharOverASelectionSplitsSetsClearsAndMerges) {
  open("Hello world");
  select(2, 7);
  ok("type.char", char_attrs(json::Value::object({{"size", 14}})));
  // Offsets 2 to 7 cut the single run of 11 into 2 + 5 + 4.
  EXPECT_EQ(sizes(), (Sizes{{2, std::nullopt}, {5, 14.0}, {4, std::nullopt}}));
  // A range was there to format, so nothing is left pending.
  EXPECT_FALSE(engine_.caret_format);
  // Backwards over part of it, null clears: the runs merge again around.
  select(7, 4);
  ok("type.char", char_attrs(json::Value::object({{"size", nullptr}})));
  // Clearing 4 to 7 takes three characters off the run of 5, and they join the trailing 4 as one
  // run of 7.
  EXPECT_EQ(sizes(), (Sizes{{2, std::nullopt}, {2, 14.0}, {7, std::nullopt}}));
  // The parameters themselves when there is no "attrs" member.
  select(0, 11);
  ok("type.char", json::Value::object({{"size", nullptr}}));
  EXPECT_EQ(sizes(), (Sizes{{11, std::nullopt}}));
}

// A point size stays from 0.1 to 1296 points and a tint from 0 to 1, as the
// size steps and the attribute sets keep them.
TEST_F(TypeFixture, SizesAndTintsStayInTheirRanges) {
  open("Headline");
  select(0, 8);
  // Both spellings of a name are accepted, `fill_tint` as well as `strokeTint`. Values out of
  // range are clamped rather than refused: -5 becomes 0.1 as a size and 0 as a tint, and
  // 2147483648, one past the signed 32-bit maximum, becomes 1.
  ok("type.char", char_attrs(json::Value::object({{"size", -5}, {"fill_tint", -5}, {"strokeTint", 2147483648.0}})));
  // The reference points into the present document record, so it is read only before the next
  // command; after that the test goes through `story()` again.
  const doc::CharAttrs& over = story().chars.front().format->over;
  EXPECT_EQ(over.size, 0.1);
  EXPECT_EQ(over.fill_tint, 0.0f);
  EXPECT_EQ(over.stroke_tint, 1.0f);
  ok("type.char", char_attrs(json::Value::object({{"size", 5000}})));
  EXPECT_EQ(story().chars.front().format->over.size, 1296.0);
  // Like `type.char`, `type.para` takes its parameters as the attributes when there is no "attrs"
  // member.
  ok("type.para", json::Value::object({{"shading_tint", 7}}));
  EXPECT_EQ(story().paras.front().para.shading_tint, 1.0f);
}

TEST_F(TypeFixture, CaretRecordsAPendingFormatThatTypingTakes) {
  open("Hello world");
  select(3, 3);
  const engine::DocumentRef before = slot().document;
  const std::uint64_t generation = slot().generation;
  // size 14 / fill / null / 18 at one caret
  struct Step {
    json::Value attrs;
    std::optional<double> size;
    bool fill;
    std::vector<std::string> clear;
  };
  // The steps build on each other. Null leaves the recorded 14 in place but adds "size" to
  // `clear`, and the later 18 replaces the 14 and removes "size" from `clear` again. The fill
  // stays throughout.
  const Step steps[] = {
      {json::Value::object({{"size", 14}}), 14.0, false, {}},
      {json::Value::object({{"fill", "[Black]"}}), 14.0, true, {}},
      {json::Value::object({{"size", nullptr}}), 14.0, true, {"size"}},
      {json::Value::object({{"size", 18}}), 18.0, true, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(json::to_compact(s.attrs).value_or(""));
    auto r = run("type.char", char_attrs(s.attrs));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_TRUE(r->is_null());
    // Recording a pending format is not a document edit: the record stays the same object and the
    // generation does not advance.
    EXPECT_EQ(slot().document.get(), before.get());
    EXPECT_EQ(slot().generation, generation);
    ASSERT_TRUE(engine_.caret_format);
    EXPECT_EQ(engine_.caret_format->attrs.size, s.size);
    EXPECT_EQ(engine_.caret_format->attrs.fill.has_value(), s.fill);
    EXPECT_EQ(engine_.caret_format->clear, s.clear);
  }
  ok("text.insert", json::Value::object({{"text", "XY"}}));
  EXPECT_FALSE(engine_.caret_format);
  // The two typed characters form their own run at offset 3, giving 3 + 2 + 8. They take the last
  // size, 18, and the insert uses up the pending format.
  EXPECT_EQ(sizes(), (Sizes{{3, std::nullopt}, {2, 18.0}, {8, std::nullopt}}));
  EXPECT_EQ(story().chars[1].format->over.fill, std::optional<std::string>("[Black]"));
}

TEST_F(TypeFixture, ClearedSizeAtACaretLeavesTypedTextWithoutOverride) {
  open("Hello world");
  select(0, 5);
  ok("type.char", char_attrs(json::Value::object({{"size", 20}})));
  select(3, 3);
  ok("type.char", char_attrs(json::Value::object({{"size", 14}})));
  ok("type.char", char_attrs(json::Value::object({{"size", nullptr}})));
  ok("text.insert", json::Value::object({{"text", "Z"}}));
  // The caret sits inside the 20 point run. "Z" gets neither the pending 14, which was cleared,
  // nor the 20 around it, and splits that run of 5 into 3 and 2.
  EXPECT_EQ(sizes(), (Sizes{{3, 20.0}, {1, std::nullopt}, {2, 20.0}, {6, std::nullopt}}));
}

TEST_F(TypeFixture, PendingFormatEndsWhenTheCaretMoves) {
  open("Hello world");
  select(3, 3);
  ok("type.char", char_attrs(json::Value::object({{"size", 14}})));
  // Moving by command drops the pending format outright, so "Z" merges into the plain text as one
  // run of 12.
  ok("text.move", json::Value::object({{"dir", "right"}}));
  EXPECT_FALSE(engine_.caret_format);
  ok("text.insert", json::Value::object({{"text", "Z"}}));
  EXPECT_EQ(sizes(), (Sizes{{12, std::nullopt}}));

  // A format left by a selection command that keeps it applies only to its
  // own range.
  select(3, 3);
  ok("type.char", char_attrs(json::Value::object({{"size", 14}})));
  // Writes the selection directly, so no command gets the chance to drop the format recorded at 3.
  // It must be ignored at 5 because its range no longer matches.
  slot().selection.text->focus = slot().selection.text->anchor = 5;
  EXPECT_FALSE(engine::current_typing_format(engine_));
  ok("text.insert", json::Value::object({{"text", "Q"}}));
  EXPECT_EQ(sizes(), (Sizes{{13, std::nullopt}}));
}

TEST_F(TypeFixture, EmptyParagraphsAndEmptyStoriesTakeTheAttributesThemselves) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t caret;
    bool pending;
    Sizes after;
  };
  // An empty paragraph that ends in a line feed has that character to carry the size: in "a\n\nb"
  // the one at offset 2 becomes a run of its own, 2 + 1 + 1. The empty last paragraph of "ab\n"
  // has none, so the format waits at the caret. An empty story keeps it on its run of length 0.
  const Case cases[] = {
      {"empty paragraph between line feeds: its line feed", "a\n\nb", 2, false,
       {{2, std::nullopt}, {1, 14.0}, {1, std::nullopt}}},
      {"empty first paragraph", "\nb", 0, false, {{1, 14.0}, {1, std::nullopt}}},
      {"empty last paragraph: pending", "ab\n", 3, true, {{3, std::nullopt}}},
      {"end of text: pending", "ab", 2, true, {{2, std::nullopt}}},
      {"empty story: its run", "", 0, false, {{0, 14.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so that no pending format or earlier document carries over.
    engine_ = make_engine();
    open(c.text);
    select(c.caret, c.caret);
    // The null tracking clears something that was never set, and must not change where the size
    // goes.
    ok("type.char", char_attrs(json::Value::object({{"size", 14}, {"tracking", nullptr}})));
    EXPECT_EQ(engine_.caret_format.has_value(), c.pending);
    EXPECT_EQ(sizes(), c.after);
  }
}

TEST_F(TypeFixture, SelectedFrameFormatsTheWholeStory) {
  open("ab\ncd");
  // Selects the frame as an item, with no text range, so both commands reach the story through the
  // frame.
  slot().selection.items = {10};
  ok("type.char", char_attrs(json::Value::object({{"size", 9}})));
  // Five characters, as the line feed between the paragraphs is formatted too.
  EXPECT_EQ(sizes(), (Sizes{{5, 9.0}}));
  ok("type.para", char_attrs(json::Value::object({{"align", "center"}})));
  for (const doc::ParaFormat& p : story().paras) EXPECT_EQ(p.para.align, doc::Align::kCenter);
}

TEST_F(TypeFixture, ShortcutRowsBuildTheirAttributes) {
  open("Hello world");
  select(0, 5);
  ok("type.underline", json::Value::empty_object());
  ok("type.allCaps", json::Value::empty_object());
  ok("type.ruby", json::Value::object({{"text", "h"}}));
  ok("type.kenten", json::Value::empty_object());  // toggles on
  ok("type.tateChuYoko", json::Value::object({{"on", true}}));
  const doc::CharAttrs& over = story().chars.front().format->over;
  EXPECT_EQ(over.underline, std::optional<bool>(true));
  EXPECT_EQ(over.capitalization, std::optional<doc::Capitalization>(doc::Capitalization::kAllCaps));
  EXPECT_EQ(over.ruby, std::optional<std::string>("h"));
  EXPECT_EQ(over.kenten, std::optional<bool>(true));
  EXPECT_EQ(over.tate_chu_yoko, std::optional<bool>(true));
  ok("type.kenten", json::Value::empty_object());  // and off again
  // Toggling off stores an explicit false; the override is not removed.
  EXPECT_EQ(story().chars.front().format->over.kenten, std::optional<bool>(false));

  struct Align {
    std::string_view id;
    json::Value params;
    doc::Align want;
  };
  // From the second row on, each row asks for an alignment other than the one before it, so a
  // command that did nothing would fail.
  const Align aligns[] = {
      {"type.alignLeft", json::Value::empty_object(), doc::Align::kLeft},
      {"type.alignCenter", json::Value::empty_object(), doc::Align::kCenter},
      {"type.alignRight", json::Value::empty_object(), doc::Align::kRight},
      {"type.justify", json::Value::empty_object(), doc::Align::kLeftJustified},
      {"type.align", json::Value::object({{"align", "right"}}), doc::Align::kRight},
      {"type.alignLeft", json::Value::empty_object(), doc::Align::kLeft},
      {"type.alignCenter", json::Value::empty_object(), doc::Align::kCenter},
      {"type.align", json::Value::object({{"align", "left"}}), doc::Align::kLeft},
  };
  for (const Align& a : aligns) {
    SCOPED_TRACE(a.id);
    ok(a.id, a.params);
    EXPECT_EQ(story().paras.front().para.align, a.want);
  }
}

TEST_F(TypeFixture, ParaChangesTheParagraphsTheSelectionTouches) {
  struct Case {
    std::string name;
    std::size_t anchor, focus;
    std::vector<bool> centered;
  };
  // "ab\ncd\nef": paragraphs at 0, 3, 6
  const Case cases[] = {
      {"caret: its paragraph", 4, 4, {false, true, false}},
      {"to just after a line feed: the next one too", 1, 3, {true, true, false}},
      {"backwards across all", 8, 0, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from uncentered paragraphs; otherwise the centering of an earlier case
    // would show in the next.
    engine_ = make_engine();
    open("ab\ncd\nef");
    select(c.anchor, c.focus);
    ok("type.para", char_attrs(json::Value::object({{"align", "center"}})));
    std::vector<bool> centered;
    for (const doc::ParaFormat& p : story().paras) centered.push_back(p.para.align == doc::Align::kCenter);
    EXPECT_EQ(centered, c.centered);
  }
  // Goes on with the document that the last case left open.
  select(0, 8);
  ok("type.para", char_attrs(json::Value::object({{"leftIndent", 12}})));
  select(0, 0);
  // `left_indent` and `leftIndent` name the same field. The caret at 0 clears it in the first
  // paragraph only, so the second keeps its 12.
  ok("type.para", char_attrs(json::Value::object({{"left_indent", nullptr}})));
  EXPECT_FALSE(story().paras[0].para.left_indent);
  EXPECT_EQ(story().paras[1].para.left_indent, std::optional<double>(12));
}

// A nested style's count and a line style's lines take the whole unsigned
// 32-bit range (0 composes as 1); one past it is refused.
TEST_F(TypeFixture, NestedCountsTakeTheirWholeUnsignedRange) {
  open("One, two; three");
  select(0, 0);
  // `n` is 64 bits wide so that 4294967296 reaches the command as it is, instead of wrapping to 0
  // on the way.
  auto nested = [](std::string_view list, std::string_view member, std::int64_t n) {
    json::Value entry = json::Value::object({{"style", "[None]"}, {std::string(member), n}});
    return char_attrs(json::Value::object({{std::string(list), json::Value::array({entry})}}));
  };
  ok("type.para", nested("nestedStyles", "count", 4294967295));
  ok("type.para", nested("nestedLineStyles", "lines", 0));
  const doc::ParaAttrs& para = story().paras.front().para;
  ASSERT_TRUE(para.nested_styles && para.nested_line_styles);
  EXPECT_EQ(para.nested_styles->at(0).count, 4294967295u);
  // Zero is stored as given; it is not raised to 1 here.
  EXPECT_EQ(para.nested_line_styles->at(0).lines, 0u);
  auto r = run("type.para", nested("nestedStyles", "count", 4294967296));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().display().find("4294967296"), std::string::npos) << r.error().display();
  // The refused value leaves the earlier count in place.
  EXPECT_EQ(story().paras.front().para.nested_styles->at(0).count, 4294967295u);
}

TEST_F(TypeFixture, PartialRuleAboveKeepsEachParagraphsOwnRuleFields) {
  doc::ParaFormat red;
  red.style = "Red Rule";
  open("one\ntwo", red);
  // Adds the styles straight to the open record, without a command. The paragraphs already carry
  // the name "Red Rule" from `open`, before a style of that name is added.
  doc::Document& d = const_cast<doc::Document&>(*slot().document);
  for (auto [name, color] : {std::pair{"Red Rule", "Red"}, std::pair{"Blue Rule", "Blue"}}) {
    doc::ParagraphStyle style;
    style.name = name;
    doc::Rule rule;
    rule.on = true;
    rule.color = color;
    rule.offset = 3;
    style.para.rule_above = rule;
    d.styles.mut().paragraph.push_back(style);
  }
  story_mut().paras.edit(1).style = "Blue Rule";
  // The second paragraph starts at 4, so a range to 5 touches both.
  select(0, 5);
  // Only the weight is given. The other fields must be filled in from each paragraph's own style:
  // the first ends with weight 2, Red, on, offset 3, and the second with the same but Blue.
  // Filling in from one paragraph for both would give them a single color.
  ok("type.para", char_attrs(json::Value::object({{"ruleAbove", json::Value::object({{"weight", 2}})}})));
  for (auto [index, color] : {std::pair{0, "Red"}, std::pair{1, "Blue"}}) {
    SCOPED_TRACE(color);
    const std::optional<doc::Rule>& rule = story().paras[index].para.rule_above;
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->weight, 2);
    EXPECT_EQ(rule->color, color);
    EXPECT_TRUE(rule->on);
    EXPECT_EQ(rule->offset, 3);
  }
}

TEST_F(TypeFixture, RefusalsLeaveDocumentSelectionTypingFormatAndCursorAlone) {
  open("Hello world");
  select(3, 3);
  // Leaves a pending format, so that the first group of refusals has one to preserve.
  ok("type.char", char_attrs(json::Value::object({{"size", 14}})));
  const RefusedCase at_caret[] = {
      {"type.char", char_attrs(json::Value::object({{"sise", 3}})),
       "invalid parameters for `type.char`: unknown attribute `sise`; did you mean `size`?"},
      {"type.char", char_attrs(json::Value::object({{"fill", "Nope"}})),
       "invalid parameters for `type.char`: `attrs.fill`: no swatch `Nope`"},
  };
  expect_refused(at_caret);
  select(0, 5);
  const RefusedCase ranged[] = {
      {"type.char", char_attrs(json::Value::object({{"fill", "Nope"}})),
       "invalid parameters for `type.char`: `attrs.fill`: no swatch `Nope`"},
      {"type.para", char_attrs(json::Value::object({{"alignn", "center"}})),
       "invalid parameters for `type.para`: unknown attribute `alignn`; did you mean `align`?"},
      // A reading longer than a line can show, from either command.
      {"type.ruby", json::Value::object({{"text", std::string(256, 'a')}}),
       "invalid parameters for `type.ruby`: `text` must be at most 255 characters, not 256"},
      {"type.char", char_attrs(json::Value::object({{"ruby", std::string(100000, 'a')}})),
       "invalid parameters for `type.char`: `attrs.ruby` must be at most 255 characters, not 100000"},
  };
  expect_refused(ranged);
  // Empties text and item selection alike. The parameters below are valid, so the refusal comes
  // from having nothing to format.
  slot().selection = {};
  const RefusedCase nothing[] = {
      {"type.char", char_attrs(json::Value::object({{"size", 3}})), "command `type.char` is not available right now: select text or a text frame"},
  };
  expect_refused(nothing);
}

TEST_F(TypeFixture, SelectionAttrsReportTheFirstCharacterAndParagraph) {
  open("Hello world\nNext");
  EXPECT_TRUE(attrs_query().is_null());  // nothing selected

  select(0, 5);
  ok("type.char", char_attrs(json::Value::object({{"size", 20}, {"tracking", 5}})));
  struct Case {
    std::string name;
    std::size_t anchor, focus;
    double size;
    std::uint64_t overrides;
    std::string selected;
  };
  // The third case starts on the space after "Hello", past the formatted run, so it reports size
  // 12 and no overrides. Its text " world\nNext" loses the leading space, and the line feed
  // becomes a space.
  const Case cases[] = {
      {"caret at a run boundary: the character before", 5, 5, 20, 2, ""},
      {"caret at the start: the first character", 0, 0, 20, 2, ""},
      {"selection: its first character", 5, 16, 12, 0, "world Next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.anchor, c.focus);
    const json::Value r = attrs_query();
    EXPECT_EQ(r.find("chars")->find("size")->get_f64().value_or(0), c.size);
    // Size and tracking were set on the first five characters, hence 2 there.
    EXPECT_EQ(*r.find("charOverrides")->as_u64(), c.overrides);
    EXPECT_EQ(*r.find("selectedText")->as_string(), c.selected);
    EXPECT_EQ(*r.find("story")->as_u64(), 1u);
    EXPECT_EQ(*r.find("paragraphStyle")->as_string(), "[Basic Paragraph]");
    EXPECT_EQ(*r.find("characterStyle")->as_string(), "[None]");
  }

  // A pending format shows at its caret and is counted, until the caret moves.
  select(8, 8);
  ok("type.char", char_attrs(json::Value::object({{"size", 30}})));
  json::Value r = attrs_query();
  EXPECT_EQ(r.find("chars")->find("size")->get_f64().value_or(0), 30);
  // The text around offset 8 has no overrides, so the 1 is the pending size alone.
  EXPECT_EQ(*r.find("charOverrides")->as_u64(), 1u);
  // Moved without a command, so the query itself must notice that the pending format belongs to 8
  // and not to 9.
  slot().selection.text->anchor = slot().selection.text->focus = 9;
  r = attrs_query();
  EXPECT_EQ(r.find("chars")->find("size")->get_f64().value_or(0), 12);
}

TEST(SelectedTextSummary, OneLineOfAtMostSixtyCharacters) {
  const std::string hundred(100, 'x');
  struct Case {
    std::string text, want;
  };
  // The limit of 60 cuts without an ellipsis, and blank text gives an empty summary. In the last
  // case the multi-byte character vanishes and the trailing space is trimmed. Its literal is split
  // because a hex escape takes in every hex digit that follows, and `b` is one.
  const Case cases[] = {
      {"\n\t  Hello", "Hello"},
      {"one\ntwo", "one two"},
      {hundred, std::string(60, 'x')},
      {"     ", ""},
      {"a\xEE\x80\x8E" "b ", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::selected_text_summary(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace qw::commands
