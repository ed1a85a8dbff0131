// The footnote and endnote options rows: reading, merging, refusing and
// committing only a change.
#include "services_fixture.hpp"

namespace qw::engine {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

struct NoteOptionsTest : ::testing::Test {
  struct Refusal {
    const char* params;
    const char* message;
  };
  void SetUp() override { add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt)); }
  DocumentSlot& slot() { return e.slots[0]; }
  // Each call is refused with the command's prefix and its message.
  void expect_footnote_refusals(std::initializer_list<Refusal> cases) {
    for (const Refusal& c : cases) {
      auto r = execute_command(e, "footnote.options", parse(c.params));
      ASSERT_FALSE(r) << c.params;
      EXPECT_EQ(r.error().display(), std::string("invalid parameters for `footnote.options`: ") + c.message);
    }
  }
  Engine e = create_engine(commands::services_test::services_context());
};

TEST(NoteOptionsRows, ListedAndRefusedWithoutADocument) {
  Engine e = create_engine(commands::services_test::services_context());
  for (std::string_view id : {"footnote.options", "endnote.options"}) {
    const CommandDescriptor* row = e.table().find(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_TRUE(row->changes_state && row->edits_document);
    auto r = execute_command(e, id, json::Value::object({}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "command `" + std::string(id) + "` is not available right now: no document open");
  }
}

TEST_F(NoteOptionsTest, FootnoteOptionsReadWithoutChange) {
  auto before = slot().document;
  for (const json::Value& params : {json::Value(), json::Value::object({}), json::Value::array({1})}) {
    auto r = execute_command(e, "footnote.options", params);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->size(), 16u);
    EXPECT_EQ((*r)["rule"]["weight"], json::Value(1.0));
  }
  EXPECT_EQ(slot().document.get(), before.get());
  EXPECT_TRUE(slot().undo_list.empty());
}

TEST_F(NoteOptionsTest, FootnoteOptionsMergeNestedAndCommitOnce) {
  auto r = execute_command(e, "footnote.options", parse(R"({"rule":{"on":false},"startAt":3})"));
  ASSERT_TRUE(r) << r.error().display();
  const doc::FootnoteOptions& o = slot().document->footnote_options;
  EXPECT_FALSE(o.rule.on);
  EXPECT_EQ(o.rule, (doc::NoteRule{false}));  // the other six rule fields kept
  EXPECT_EQ(o.start_at, 3u);
  EXPECT_EQ((*r)["rule"]["on"], json::Value(false));
  ASSERT_EQ(slot().undo_list.size(), 1u);
  EXPECT_EQ(slot().undo_list[0].label, "Document Footnote Options\u2026");

  // The same values again change nothing.
  auto same = slot().document;
  ASSERT_TRUE(execute_command(e, "footnote.options", parse(R"({"startAt":3})")));
  EXPECT_EQ(slot().document.get(), same.get());
  EXPECT_EQ(slot().undo_list.size(), 1u);
}

TEST_F(NoteOptionsTest, FootnoteOptionsErrorsLeaveTheDocument) {
  auto before = slot().document;
  expect_footnote_refusals({
      {R"({"rule":null})", "`rule`: invalid type: unit value, expected struct NoteRule"},
      {R"({"startAt":1.5})", "`startAt`: invalid type: floating point `1.5`, expected u32"},
      {R"({"startAt":-1})", "`startAt`: invalid value: integer `-1`, expected u32"},
      // A member the options do not have, at the top or in the rule: it
      // was passed over.
      {R"({"colour":"x"})", "unknown option colour"},
      {R"({"rule":{"colour":"x"}})",
       "`rule`: unknown field `colour`, expected one of `on`, `weight`, `color`, `tint`, `width`, `offset`, "
       "`leftIndent`"},
  });
  auto prefix = execute_command(e, "footnote.options", parse(R"({"prefix":null})"));
  ASSERT_FALSE(prefix);
  EXPECT_NE(prefix.error().display().find("invalid type: unit value"), std::string::npos);
  EXPECT_EQ(slot().document.get(), before.get());
  EXPECT_TRUE(slot().undo_list.empty());
}

// The rule is also read as its values in order, held to the same ranges;
// the members it leaves out keep their record defaults.
TEST_F(NoteOptionsTest, TheRuleReadsFromAnArrayOfItsValuesInOrder) {
  auto r = execute_command(e, "footnote.options", parse(R"({"rule":[false, 2.5]})"));
  ASSERT_TRUE(r) << r.error().display();
  doc::NoteRule expected{false};
  expected.weight = 2.5;
  EXPECT_EQ(slot().document->footnote_options.rule, expected);
  EXPECT_EQ((*r)["rule"]["weight"], json::Value(2.5));

  auto before = slot().document;
  expect_footnote_refusals({
      {R"({"rule":[true, -2]})", "`rule[1]` must be from 0 to 15552 pt, not -2"},
      {R"({"rule":[true, 1, 5]})", "`rule`: invalid type: integer `5`, expected a string"},
      {R"({"rule":[true, 1, "[Black]", 1, 72, 0, 0, 9]})", "`rule`: invalid length 8, expected fewer elements in array"},
      {R"({"rule":"x"})", "`rule` must be an object or an array"},
  });
  EXPECT_EQ(slot().document.get(), before.get());
}

// The numbering style and the reference position are read by their names,
// as a name or a one-key object whose value is null; a null in their place
// is a parameter value and is described as "unit value".
TEST_F(NoteOptionsTest, EnumerationValuesAreReadByNameOnly) {
  const std::string styles =
      "expected one of `arabic`, `upperRoman`, `lowerRoman`, `upperLetters`, `lowerLetters`, `arabicLeadingZero`, "
      "`arabicThreeDigits`, `arabicFourDigits`, `symbols`";
  auto before = slot().document;
  const std::string arabic = "`style`: unknown variant `Arabic`, " + styles;
  const std::string snake = "`style`: unknown variant `arabic_leading_zero`, " + styles;
  const std::string empty = "`style`: unknown variant ``, " + styles;
  expect_footnote_refusals({
      {R"({"style":"Arabic"})", arabic.c_str()},
      {R"({"style":"arabic_leading_zero"})", snake.c_str()},
      {R"({"style":""})", empty.c_str()},
      {R"({"style":null})", "`style`: invalid type: unit value, expected string or map"},
      {R"({"style":[1]})", "`style`: invalid type: sequence, expected string or map"},
      {R"({"style":3})", "`style`: invalid type: integer `3`, expected string or map"},
      {R"({"style":{}})", "`style`: invalid value: map, expected map with a single key"},
      {R"({"refPosition":{"normal":null,"subscript":null}})",
       "`refPosition`: invalid value: map, expected map with a single key"},
      {R"({"refPosition":{"normal":0}})", "`refPosition`: invalid type: integer `0`, expected unit"},
      {R"({"refPosition":{"normal":{}}})", "`refPosition`: invalid type: map, expected unit"},
      {R"({"refPosition":null})", "`refPosition`: invalid type: unit value, expected string or map"},
  });
  EXPECT_EQ(slot().document.get(), before.get());
  EXPECT_TRUE(slot().undo_list.empty());

  for (const char* given : {R"({"style":"arabicFourDigits"})", R"({"style":{"arabicFourDigits":null}})"}) {
    auto r = execute_command(e, "footnote.options", parse(given));
    ASSERT_TRUE(r) << given << ": " << r.error().display();
    EXPECT_EQ(slot().document->footnote_options.style, doc::NumberStyle::kArabicFourDigits) << given;
    EXPECT_EQ((*r)["style"], json::Value("arabicFourDigits")) << given;
  }
}

TEST_F(NoteOptionsTest, EndnoteOptionsReplaceWholeAndRefuseUnknownKeys) {
  auto before = slot().document;
  auto unknown = execute_command(e, "endnote.options", parse(R"({"heading":"Notes","colour":"x"})"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().display(), "invalid parameters for `endnote.options`: unknown option colour");
  auto bad = execute_command(e, "endnote.options", parse(R"({"startAt":"one"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(slot().document.get(), before.get());

  auto same = execute_command(e, "endnote.options", parse(R"({"heading":"Endnotes"})"));
  ASSERT_TRUE(same) << same.error().display();
  EXPECT_EQ(slot().document.get(), before.get());

  auto notes = execute_command(e, "endnote.options", parse(R"({"heading":"Notes","style":{"upperRoman":null}})"));
  ASSERT_TRUE(notes) << notes.error().display();
  EXPECT_EQ(notes->size(), 8u);
  EXPECT_EQ((*notes)["heading"], json::Value("Notes"));
  EXPECT_EQ((*notes)["style"], parse(R"({"upperRoman":null})"));  // the laid-over value as given
  EXPECT_EQ(slot().document->endnote_options.heading, "Notes");
  EXPECT_EQ(slot().document->endnote_options.style, doc::NumberStyle::kUpperRoman);
  EXPECT_EQ(slot().undo_list.size(), 1u);
}

// The texts the options hold have a length: at it they are taken, one
// character past it refused by name with the document as it was. Before,
// a prefix of 100,000 characters was stored and drawn at every reference.
TEST_F(NoteOptionsTest, TextsAreHeldToTheirLengths) {
  const auto call = [](std::string_view key, std::size_t chars) {
    // Two bytes a character: the length is counted in characters.
    std::string text;
    for (std::size_t i = 0; i < chars; ++i) text += "\u00e9";
    return json::Value::object({{std::string(key), text}});
  };
  struct Case {
    std::string_view id, key;
    std::size_t longest;
  } cases[] = {
      {"footnote.options", "prefix", 255},      {"footnote.options", "suffix", 255},
      {"footnote.options", "separator", 255},   {"endnote.options", "prefix", 255},
      {"endnote.options", "suffix", 255},       {"endnote.options", "separator", 255},
      {"endnote.options", "heading", 1024},     {"footnote.options", "paraStyle", 255},
      {"footnote.options", "refCharStyle", 255}, {"endnote.options", "headingStyle", 255},
      {"endnote.options", "paraStyle", 255},
  };
  for (const Case& c : cases) {
    auto before = slot().document;
    auto past = execute_command(e, c.id, call(c.key, c.longest + 1));
    ASSERT_FALSE(past) << c.id << " " << c.key;
    EXPECT_EQ(past.error().display(), fmt::format("invalid parameters for `{}`: `{}` must be at most {} characters, not {}",
                                                  c.id, c.key, c.longest, c.longest + 1));
    EXPECT_EQ(slot().document.get(), before.get());
    if (c.key.ends_with("tyle")) continue;  // a style of that name does not exist
    auto at = execute_command(e, c.id, call(c.key, c.longest));
    EXPECT_TRUE(at) << c.id << " " << c.key << ": " << at.error().display();
  }
  EXPECT_EQ(slot().document->footnote_options.separator.size(), 2u * 255);
  EXPECT_EQ(slot().document->endnote_options.heading.size(), 2u * 1024);
  // The rule's colour names a swatch, no longer than a name.
  auto colour = execute_command(e, "footnote.options",
                                json::Value::object({{"rule", json::Value::object({{"color", std::string(256, 'a')}})}}));
  ASSERT_FALSE(colour);
  EXPECT_EQ(colour.error().display(),
            "invalid parameters for `footnote.options`: `rule.color` must be at most 255 characters, not 256");
}

}  // namespace
}  // namespace qw::engine
