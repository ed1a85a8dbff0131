/*
 * These tests run the style commands against an open document and check the result in its styles,
 * stories and page items, or the error when a command is refused. Most tests open a text, put the
 * starting state in directly through edit(), set a selection and then run commands by id with JSON
 * parameters. Commands in a test share one slot, so each starts from the document the last one
 * left. RenameFixture adds a document with references in many places, which the rename, group and
 * delete tests use to show that they all move together.
 */
#include <algorithm>

#include "qw/doc/table_model.hpp"
#include "style_fixture.hpp"

namespace qw::commands::testing {

// Defined outside the unnamed namespace, so code in other source files can link to it. The colour
// settings rows come first and the rows of the other four builders follow in the order listed.
std::vector<engine::CommandDescriptor> all_style_rows() {
  std::vector<engine::CommandDescriptor> rows = color_settings_commands();
  for (auto builder : {list_commands, stroke_style_commands, style_commands, font_commands})
    for (engine::CommandDescriptor& row : builder()) rows.push_back(row);
  return rows;
}

namespace {

using json::Value;

// Returns null when no style bears the exact name. The pointer leads into the given document's own
// list, so look it up again after a command instead of keeping it.
const doc::CharacterStyle* char_style(const doc::Document& d, std::string_view name) {
  auto& list = d.styles->character;
  auto it = std::ranges::find_if(list, [&](const auto& s) { return s.name == name; });
  return it == list.end() ? nullptr : &*it;
}
// Searches paragraph styles only; a character style of the same name is not found here.
const doc::ParagraphStyle* para_style(const doc::Document& d, std::string_view name) {
  auto& list = d.styles->paragraph;
  auto it = std::ranges::find_if(list, [&](const auto& s) { return s.name == name; });
  return it == list.end() ? nullptr : &*it;
}

TEST_F(StyleFixture, NewStylesTakeFreeNames) {
  open();
  struct Case {
    std::string_view id;
    Value params;
    std::string expected;
  };
  // The rows run in order on one document, and each adds a style that the next must avoid. By the
  // third row "Paragraph Style 1" and "Paragraph Style 1 2" are both taken, so asking for the
  // first by name gives "Paragraph Style 1 3". Moving a row changes what the later ones should
  // expect.
  const Case cases[] = {
      {"style.paragraph.create", Value::empty_object(), "Paragraph Style 1"},
      {"style.paragraph.create", Value::empty_object(), "Paragraph Style 1 2"},
      {"style.paragraph.create", Value::object({{"name", "Paragraph Style 1"}}), "Paragraph Style 1 3"},
      {"style.character.create", Value::empty_object(), "Character Style 1"},
      {"style.character.create", Value::empty_object(), "Character Style 1 2"},
      {"style.object.create", Value::object({{"fromSelection", false}}), "Object Style 1"},
      {"style.object.create", Value::object({{"fromSelection", false}}), "Object Style 1 2"},
      {"style.object.create", Value::object({{"fromSelection", false}}), "Object Style 1 3"},
  };
  for (const Case& c : cases) {
    // Read anew for each row: one create must raise the generation by exactly one.
    const std::uint64_t generation = slot().generation;
    EXPECT_EQ(ok(c.id, c.params)["name"], Value(c.expected)) << c.id;
    EXPECT_EQ(slot().generation, generation + 1) << c.id;
  }
  // A style is found by its name: none is empty or holds a NUL (an empty
  // one was made).
  for (std::string_view id : {"style.paragraph.create", "style.character.create", "style.object.create"})
    for (std::string_view name : {std::string_view(""), std::string_view("a\0b", 3)}) {
      // Holding this handle keeps the old document alive, so its address can't be used again.
      // Equal pointers below then mean that the refused command put no new document in the slot.
      const auto before = slot().document;
      // The view was made with a length of 3, so the string keeps the NUL and the letter after it.
      // Without that length the name would end at "a" and be a valid one.
      auto r = run(id, Value::object({{"name", std::string(name)}}));
      ASSERT_FALSE(r) << id;
      EXPECT_NE(r.error().display().find(name.empty() ? "`name` must not be empty" : "`name` must not hold a NUL"),
                std::string::npos)
          << r.error().display();
      EXPECT_EQ(slot().document.get(), before.get());
    }
}

TEST_F(StyleFixture, CreateReadsAttributesAndBasedOn) {
  open();
  ok("style.character.create", Value::object({{"name", "Base"}, {"chars", Value::object({{"size", 9.0}})}}));
  // For a character style "[None]" as parent is stored as no parent at all, and a null `chars` is
  // taken as no attributes.
  ok("style.character.create", Value::object({{"name", "Free"}, {"basedOn", "[None]"}, {"chars", nullptr}}));
  ok("style.character.create", Value::object({{"name", "Child"}, {"basedOn", "Base"}}));
  // A next style that names no style is refused; one that does is kept.
  EXPECT_FALSE(run("style.paragraph.create", Value::object({{"name", "Body"}, {"nextStyle", "Nowhere"}})));
  // Once this style exists the same request can succeed. The refused one must have left no "Body"
  // behind, as the checks below look that name up.
  ok("style.paragraph.create", Value::object({{"name", "Nowhere"}}));
  ok("style.paragraph.create",
     Value::object({{"name", "Body"}, {"nextStyle", "Nowhere"}, {"para", Value::object({{"space_before", 6.0}})}}));
  const doc::Document& d = document();
  EXPECT_EQ(char_style(d, "Base")->chars.size, 9.0);
  EXPECT_FALSE(char_style(d, "Free")->based_on.has_value());
  EXPECT_EQ(char_style(d, "Child")->based_on, "Base");
  EXPECT_EQ(para_style(d, "Body")->next_style, "Nowhere");
  EXPECT_EQ(para_style(d, "Body")->para.space_before, 6.0);
}

TEST_F(StyleFixture, StyleCommandsRefuseBadInput) {
  open();
  // Builds the chain C on B on A, and Q on P, which the cycle rows below try to close.
  ok("style.character.create", Value::object({{"name", "A"}}));
  ok("style.character.create", Value::object({{"name", "B"}, {"basedOn", "A"}}));
  ok("style.character.create", Value::object({{"name", "C"}, {"basedOn", "B"}}));
  ok("style.paragraph.create", Value::object({{"name", "P"}}));
  ok("style.paragraph.create", Value::object({{"name", "Q"}, {"basedOn", "P"}}));
  // All rows are refused, so they share one document and don't affect each other. A cycle is
  // caught at any length shown here: A on itself, and A on C, which would run A, C, B and back to
  // A. Names are looked up within their own kind: `A` exists only as a character style, so
  // grouping it as a paragraph style finds nothing.
  const RefusedCase cases[] = {
      {"style.character.create", Value::object({{"chars", "big"}}),
       "invalid parameters for `style.character.create`: chars must be an object of attributes"},
      {"style.paragraph.create", Value::object({{"basedOn", "[None]"}}),
       "invalid parameters for `style.paragraph.create`: no style `[None]`"},
      {"style.character.create", Value::object({{"basedOn", "Nope"}}),
       "invalid parameters for `style.character.create`: `basedOn`: no character style `Nope`"},
      {"style.character.create", Value::object({{"chars", Value::object({{"fill", "Brand"}})}}),
       "invalid parameters for `style.character.create`: `chars.fill`: no swatch `Brand`"},
      {"style.character.edit", Value::object({{"name", "A"}, {"basedOn", "A"}}),
       "invalid parameters for `style.character.edit`: based-on would create a cycle"},
      {"style.character.edit", Value::object({{"name", "A"}, {"basedOn", "C"}}),
       "invalid parameters for `style.character.edit`: based-on would create a cycle"},
      {"style.paragraph.edit", Value::object({{"name", "P"}, {"basedOn", "Q"}}),
       "invalid parameters for `style.paragraph.edit`: based-on would create a cycle"},
      {"style.character.edit", Value::object({{"name", "A"}, {"basedOn", 3}}),
       "invalid parameters for `style.character.edit`: `basedOn` is a style name or null"},
      {"style.character.edit", Value::object({{"name", "[None]"}}),
       "invalid parameters for `style.character.edit`: [None] can't be edited"},
      {"style.character.edit", Value::object({{"name", "A"}, {"rename", "B"}}),
       "invalid parameters for `style.character.edit`: can't rename to `B`"},
      {"style.character.edit", Value::object({{"name", "A"}, {"rename", "[X]"}}),
       "invalid parameters for `style.character.edit`: can't rename to `[X]`"},
      {"style.paragraph.edit", Value::object({{"name", "P"}, {"rename", "Q"}}),
       "invalid parameters for `style.paragraph.edit`: can't rename to `Q`"},
      {"style.paragraph.edit", Value::object({{"name", "Q"}, {"rename", "[Basic Paragraph]"}}),
       "invalid parameters for `style.paragraph.edit`: can't rename to `[Basic Paragraph]`"},
      {"style.character.edit", Value::object({{"name", "Gone"}}),
       "invalid parameters for `style.character.edit`: no character style `Gone`"},
      {"style.paragraph.edit", Value::object({{"name", "Gone"}}),
       "invalid parameters for `style.paragraph.edit`: no paragraph style `Gone`"},
      {"style.paragraph.edit", Value::object({{"name", "P"}, {"para", Value::object({{"bogus", 1}})}}), ""},
      {"style.character.delete", Value::object({{"name", "[None]"}}),
       "invalid parameters for `style.character.delete`: built-in styles can't be deleted"},
      {"style.character.delete", Value::object({{"name", "A"}, {"replaceWith", "A"}}),
       "invalid parameters for `style.character.delete`: `replaceWith` can't be the deleted style"},
      {"style.character.delete", Value::object({{"name", "A"}, {"replaceWith", "Nope"}}),
       "invalid parameters for `style.character.delete`: `replaceWith`: no character style `Nope`"},
      {"style.paragraph.delete", Value::object({{"name", ""}}),
       "invalid parameters for `style.paragraph.delete`: missing name"},
      {"style.paragraph.apply", Value::object({{"name", "Nope"}}),
       "invalid parameters for `style.paragraph.apply`: no paragraph style `Nope`"},
      {"style.object.apply", Value::object({{"name", "Nope"}, {"ids", Value::array({10})}}),
       "invalid parameters for `style.object.apply`: no object style `Nope`"},
      {"style.group", Value::object({{"kind", "table"}, {"names", Value::array({"A"})}, {"group", "G"}}),
       "invalid parameters for `style.group`: unknown kind `table`"},
      {"style.group", Value::object({{"kind", "paragraph"}, {"names", Value::array({"A", "[Basic Paragraph]"})}, {"group", "G"}}),
       "invalid parameters for `style.group`: no style `A`"},
      {"style.group", Value::object({{"kind", "paragraph"}, {"names", Value::array({"P", "[Basic Paragraph]"})}, {"group", "G"}}),
       "invalid parameters for `style.group`: `[Basic Paragraph]` is built in"},
      {"style.exportTag", Value::object({{"style", "A"}}), "invalid parameters for `style.exportTag`: no style `A`"},
  };
  // Gives the apply rows a real text selection, so the missing style is the reason they are
  // refused.
  select_text(0, 1);
  for (const RefusedCase& c : cases) {
    // An empty message marks a row whose exact text is not checked here, only that it fails and
    // leaves the slot as it was.
    if (c.message.empty()) {  // the attribute service's own wording
      const Unchanged before(slot());
      EXPECT_FALSE(run(c.id, c.params).has_value());
      before.expect_same(slot(), "bogus attribute");
      continue;
    }
    expect_refused(c);
  }
}

TEST_F(StyleFixture, EditChangesAttributesBasedOnAndNextStyle) {
  open();
  ok("style.character.create", Value::object({{"name", "A"}, {"chars", Value::object({{"size", 9.0}, {"tracking", 20.0}})}}));
  // A null takes the one attribute off a character style. Attributes not named in the edit, here
  // tracking, keep their values.
  ok("style.character.edit", Value::object({{"name", "A"}, {"chars", Value::object({{"size", nullptr}})}}));
  EXPECT_FALSE(char_style(document(), "A")->chars.size.has_value());
  EXPECT_EQ(char_style(document(), "A")->chars.tracking, 20.0);

  ok("style.paragraph.create", Value::object({{"name", "P"}, {"chars", Value::object({{"size", 11.0}})}}));
  ok("style.paragraph.create", Value::object({{"name", "Next"}}));
  ok("style.paragraph.create", Value::object({{"name", "Elsewhere"}}));
  // One edit sets the parent, the next style and part of a paragraph rule together. The rule did
  // not exist before, so giving only its weight has to create it.
  ok("style.paragraph.edit", Value::object({{"name", "P"},
                                            {"chars", Value::object({{"size", nullptr}})},
                                            {"basedOn", "Elsewhere"},
                                            {"nextStyle", "Next"},
                                            {"para", Value::object({{"ruleAbove", Value::object({{"weight", 2.0}})}})}}));
  // Fetched after the edit and used only before the next one.
  const doc::ParagraphStyle* p = para_style(document(), "P");
  EXPECT_EQ(p->chars.size, 11.0);  // a null in a paragraph style's chars removes nothing
  EXPECT_EQ(p->based_on, "Elsewhere");
  EXPECT_EQ(p->next_style, "Next");
  ASSERT_TRUE(p->para.rule_above.has_value());
  EXPECT_EQ(p->para.rule_above->weight, 2.0);

  // An explicit null clears either link; no replacement style is put in its place.
  ok("style.paragraph.edit", Value::object({{"name", "P"}, {"basedOn", nullptr}, {"nextStyle", nullptr}}));
  EXPECT_FALSE(para_style(document(), "P")->based_on.has_value());
  EXPECT_FALSE(para_style(document(), "P")->next_style.has_value());
  // Bracketed names and taken names are accepted for paragraph styles.
  ok("style.paragraph.edit", Value::object({{"name", "P"}, {"rename", "[Odd]"}}));
  EXPECT_NE(para_style(document(), "[Odd]"), nullptr);
}

// A document whose every kind of reference names character style "Old"
// and paragraph style "Head": runs, paragraph overrides, a paragraph
// style's nested, line and GREP styles and drop cap, a footnote, a table
// cell, the footnote options, an object style and a second story.
class RenameFixture : public StyleFixture {
 protected:
  // The base SetUp must run first, as open() and edit() work on what it prepares. The references
  // are written straight into the document instead of through commands, so the tests don't depend
  // on the commands they check.
  void SetUp() override {
    StyleFixture::SetUp();
    open("Alpha\nBeta");
    doc::Document& d = edit();
    doc::Styles& styles = doc::styles_make_mut(d);
    styles.character.push_back({"Old", std::nullopt, {}, ""});
    // Kid exists only to hold a based-on link to Old.
    styles.character.push_back({"Kid", std::string("Old"), {}, ""});
    // Head names itself as its next style, so renaming it must also update a link inside the
    // renamed style.
    doc::ParagraphStyle head{"Head", std::nullopt, std::string("Head"), {}, {}, ""};
    head.para.drop_cap_style = "Old";
    head.para.nested_styles = std::vector<doc::NestedStyle>{{"Old", true, 1, {}}};
    head.para.nested_line_styles = std::vector<doc::NestedLineStyle>{{"Old", 1}};
    head.para.grep_styles = std::vector<doc::GrepStyle>{{"Old", "\\d+"}};
    styles.paragraph.push_back(head);
    doc::ObjectStyle object;
    object.name = "Frame";
    object.paragraph_style = "Head";
    styles.object.push_back(object);
    d.footnote_options.ref_char_style = "Old";

    doc::Story& s = doc::story_make_mut(d.stories.at(StoryId{1}));
    // Three characters use Old and the rest [None]; the second length is worked out from the text,
    // so the runs cover all of it.
    s.chars = {doc::CharRun{3, doc::CharFormat{"Old", {}}}, doc::CharRun{s.text.size() - 3, doc::CharFormat{"[None]", {}}}};
    s.paras.edit(0).style = "Head";
    // This GREP style sits on the paragraph itself, not on its style, so a rename that looked only
    // at the style list would miss it.
    s.paras.edit(1).para.grep_styles = std::vector<doc::GrepStyle>{{"Old", "a"}};
    doc::Footnote note;
    note.id = 7;
    note.text = doc::new_story_with_text(0, "note", doc::ParaFormat{});
    note.text.chars.front().format.mut().style = "Old";
    s.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(std::move(note)));
    // Only the second of the two cells holds references, so a walk that stopped after the first
    // cell would fail.
    doc::Table table = doc::new_table(5, 1, 2, 0, 0, 100);
    table.cells[1].text = doc::new_story_with_text(0, "cell", doc::ParaFormat{});
    table.cells[1].text.chars.front().format.mut().style = "Old";
    table.cells[1].text.paras.edit(0).style = "Head";
    s.extras.mut().tables.mut().emplace(5, qw::Shared<doc::Table>(std::move(table)));
    // Names neither Old nor Head. The character rename test uses it to see that a story with
    // nothing to change is left alone.
    d.stories[StoryId{2}] = doc::new_story_with_text(2, "untouched", doc::ParaFormat{});
  }
  // Checks each place where SetUp put Old, now expected to hold the given name. It reads through
  // the paragraph style Head and the character style Kid without a null check, so call it only
  // while both still bear those names.
  void expect_char_references(std::string_view name) {
    const doc::Document& d = document();
    const doc::Story& s = story();
    EXPECT_EQ(s.chars.front().format->style, name);
    EXPECT_EQ(s.paras[1].para.grep_styles->front().style, name);
    EXPECT_EQ(s.extras->notes.front()->text.chars.front().format->style, name);
    EXPECT_EQ(s.extras->tables.at(5)->cells[1].text.chars.front().format->style, name);
    EXPECT_EQ(d.footnote_options.ref_char_style, name);
    const doc::ParagraphStyle* head = para_style(d, "Head");
    EXPECT_EQ(head->para.drop_cap_style, name);
    EXPECT_EQ(head->para.nested_styles->front().style, name);
    EXPECT_EQ(head->para.nested_line_styles->front().style, name);
    EXPECT_EQ(head->para.grep_styles->front().style, name);
    EXPECT_EQ(char_style(d, "Kid")->based_on, name);
  }
};

TEST_F(RenameFixture, CharacterRenameReachesEveryUse) {
  // Keeps a handle to the story as it was, for the identity check at the end.
  const auto untouched = document().stories.at(StoryId{2});
  const std::uint64_t rev = story().rev;
  // The spaces around the new name are trimmed, so the style ends up as "New".
  ok("style.character.edit", Value::object({{"name", "Old"}, {"rename", " New "}}));
  EXPECT_NE(char_style(document(), "New"), nullptr);
  EXPECT_EQ(char_style(document(), "Old"), nullptr);
  expect_char_references("New");
  EXPECT_GT(story().rev, rev);
  // A story that does not name the style stays shared with the old state.
  EXPECT_TRUE(document().stories.at(StoryId{2}).same_as(untouched));
}

TEST_F(RenameFixture, ParagraphRenameReachesEveryUse) {
  // Paragraph references sit in other places than character ones: the paragraphs of the story and
  // of a cell, the next-style link and the object style.
  ok("style.paragraph.edit", Value::object({{"name", "Head"}, {"rename", "Title"}}));
  const doc::Document& d = document();
  EXPECT_EQ(story().paras[0].style, "Title");
  EXPECT_EQ(story().extras->tables.at(5)->cells[1].text.paras.front().style, "Title");
  EXPECT_EQ(para_style(d, "Title")->next_style, "Title");
  EXPECT_EQ(d.styles->object.back().paragraph_style, "Title");
  // The footnote options name another style, so the rename must pass them by.
  EXPECT_EQ(d.footnote_options.para_style, "[Basic Paragraph]");
}

TEST_F(RenameFixture, GroupRenamesEveryUse) {
  // A group is a prefix of the style's name, and the slashes around it are dropped: "/Heads/" and
  // "Old" give "Heads/Old". Moving a style into a group is therefore a rename, and every reference
  // has to follow.
  auto result = ok("style.group", Value::object({{"kind", "character"}, {"names", Value::array({"Old"})}, {"group", "/Heads/"}}));
  EXPECT_EQ(result, Value::object({{"renamed", Value::object({{"Old", "Heads/Old"}})}}));
  expect_char_references("Heads/Old");
  // Back out of the group, and a no-op move reports nothing.
  ok("style.group", Value::object({{"kind", "character"}, {"names", Value::array({"Heads/Old"})}, {"group", "/"}}));
  expect_char_references("Old");
  // Old is already outside any group, so its name would not change and the map of renames stays
  // empty.
  EXPECT_EQ(ok("style.group", Value::object({{"kind", "character"}, {"names", Value::array({"Old"})}, {"group", ""}}))["renamed"],
            Value::empty_object());
  // Left out, the kind is paragraph, the names none and the group none.
  EXPECT_EQ(ok("style.group", Value::empty_object())["renamed"], Value::empty_object());
  EXPECT_EQ(ok("style.group", Value::object({{"names", Value::array({"Head"})}, {"group", "Heads"}}))["renamed"],
            Value::object({{"Head", "Heads/Head"}}));
  // With no group given, the prefix comes off again. This runs after the last call to
  // expect_char_references, which needs the name Head.
  EXPECT_EQ(ok("style.group", Value::object({{"names", Value::array({"Heads/Head"})}}))["renamed"],
            Value::object({{"Heads/Head", "Head"}}));
}

TEST_F(RenameFixture, DeleteMovesUsesToTheReplacement) {
  // C is based on Old: replacing Old by C gives C Old's own parent (none).
  {
    // The extra block ends this reference before the command below runs and changes the document.
    doc::Styles& styles = doc::styles_make_mut(edit());
    styles.character.push_back({"C", std::string("Old"), {}, ""});
  }
  // Swapping the name alone would turn C's parent from Old into C itself, a cycle. That is why C
  // takes over Old's parent, while Kid now becomes based on C.
  ok("style.character.delete", Value::object({{"name", "Old"}, {"replaceWith", "C"}}));
  EXPECT_EQ(char_style(document(), "Old"), nullptr);
  expect_char_references("C");
  EXPECT_FALSE(char_style(document(), "C")->based_on.has_value());

  // Without `replaceWith`, uses of a paragraph style fall back to [Basic Paragraph], in the text
  // and in object styles alike.
  ok("style.paragraph.delete", Value::object({{"name", "Head"}}));
  EXPECT_EQ(story().paras[0].style, "[Basic Paragraph]");
  EXPECT_EQ(document().styles->object.back().paragraph_style, "[Basic Paragraph]");
}

TEST_F(StyleFixture, ApplyCharacterStyleSplitsRunsKeepingOverrides) {
  open("Hello world");
  {
    doc::Story& s = doc::story_make_mut(edit().stories.at(StoryId{1}));
    // The text is one run here, so this gives all eleven characters the size.
    s.chars.front().format.mut().over.size = 20.0;
  }
  ok("style.character.create", Value::object({{"name", "Em"}}));
  // The selection runs backwards, from 8 to 2, and must act like 2 to 8. The eleven characters
  // split into runs of 2, 6 and 3.
  select_text(8, 2);
  ok("style.character.apply", Value::object({{"name", "Em"}}));
  const auto& runs = story().chars;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].len, 2u);
  EXPECT_EQ(runs[1].len, 6u);
  EXPECT_EQ(runs[1].format->style, "Em");
  EXPECT_EQ(runs[1].format->over.size, 20.0);
  EXPECT_EQ(runs[2].format->style, "[None]");

  // An insertion point changes no run but still commits.
  const std::uint64_t generation = slot().generation;
  select_text(4, 4);
  // With nothing selected there are no characters to style, so the runs compare equal although the
  // generation moves on.
  ok("style.character.apply", Value::object({{"name", "Em"}}));
  EXPECT_EQ(story().chars, runs);
  EXPECT_EQ(slot().generation, generation + 1);
}

// The character styles panel sends `clearOverrides` with every click, as
// the paragraph one does: false keeps the characters' own formatting, true
// (an Alt-click) takes it off the selected characters only.
TEST_F(StyleFixture, ApplyCharacterStyleWithAndWithoutClearingOverrides) {
  for (const bool clear : {false, true}) {
    // Opening inside the loop gives both passes the same start: one run with a size override and
    // no style named Em.
    open("Hello world");
    {
      doc::Story& s = doc::story_make_mut(edit().stories.at(StoryId{1}));
      s.chars.front().format.mut().over.size = 20.0;
    }
    ok("style.character.create", Value::object({{"name", "Em"}}));
    select_text(0, 5);
    ok("style.character.apply", Value::object({{"name", "Em"}, {"clearOverrides", clear}}));
    const auto& runs = story().chars;
    // Five characters are styled and six are not. Their styles differ, so the two runs can't merge
    // in either pass.
    ASSERT_EQ(runs.size(), 2u) << clear;
    EXPECT_EQ(runs[0].len, 5u);
    EXPECT_EQ(runs[0].format->style, "Em");
    if (clear)
      EXPECT_FALSE(runs[0].format->over.size.has_value());
    else
      EXPECT_EQ(runs[0].format->over.size, 20.0);
    EXPECT_EQ(runs[1].format->style, "[None]");
    // The characters outside the selection keep their size even when overrides are cleared.
    EXPECT_EQ(runs[1].format->over.size, 20.0) << clear;
  }
}

TEST_F(StyleFixture, ApplyParagraphStyleWithAndWithoutClearingOverrides) {
  open("One\nTwo\nThree");
  {
    doc::Story& s = doc::story_make_mut(edit().stories.at(StoryId{1}));
    // All three paragraphs get the override, so the checks below can tell which of them lost it.
    s.paras.edit_each([](doc::ParaFormat& p) { p.para.space_after = 3.0; });
    s.chars.front().format.mut().over.size = 20.0;
  }
  ok("style.paragraph.create", Value::object({{"name", "Body"}}));
  // Offset 4 is the first character of "Two", and a selection that only reaches that point still
  // takes in its paragraph.
  select_text(1, 4);  // ends just after the first line feed: two paragraphs
  ok("style.paragraph.apply", Value::object({{"name", "Body"}}));
  EXPECT_EQ(story().paras[0].style, "Body");
  EXPECT_EQ(story().paras[1].style, "Body");
  EXPECT_EQ(story().paras[2].style, "[Basic Paragraph]");
  EXPECT_EQ(story().paras[0].para.space_after, 3.0);

  // Offset 9 lies within "Three", which starts at 8. An insertion point is enough here, because a
  // paragraph style goes to the whole paragraph around it.
  select_text(9, 9);
  ok("style.paragraph.apply", Value::object({{"name", "Body"}, {"clearOverrides", true}}));
  EXPECT_EQ(story().paras[2].style, "Body");
  // Clearing takes off the paragraph's own spacing as well as the overrides on its characters, but
  // only in the paragraph being styled.
  EXPECT_FALSE(story().paras[2].para.space_after.has_value());
  EXPECT_EQ(story().paras[1].para.space_after, 3.0);
  // Runs of the third paragraph lost their size; the first paragraph's kept it.
  EXPECT_EQ(story().chars.front().format->over.size, 20.0);
  EXPECT_FALSE(story().chars.back().format->over.size.has_value());
}

TEST_F(StyleFixture, ApplyToTableCellsStylesEachWholeCell) {
  open("x");
  {
    doc::Story& s = doc::story_make_mut(edit().stories.at(StoryId{1}));
    doc::Table table = doc::new_table(5, 1, 2, 0, 0, 100);
    table.cells[0].text = doc::new_story_with_text(0, "ab", doc::ParaFormat{});
    table.cells[1].text = doc::new_story_with_text(0, "cd", doc::ParaFormat{});
    s.extras.mut().tables.mut().emplace(5, qw::Shared<doc::Table>(std::move(table)));
  }
  ok("style.character.create", Value::object({{"name", "Em"}}));
  select_text(0, 0);
  // The text selection is empty, so the styling can only come from this cell range, which spans
  // both cells. No offsets within the cells are given: the whole text of each one is styled.
  slot().selection.cells = engine::CellSelection{StoryId{1}, 5, 0, 0, 0, 1};
  ok("style.character.apply", Value::object({{"name", "Em"}}));
  for (const doc::Cell& cell : story().extras->tables.at(5)->cells) EXPECT_EQ(cell.text.chars.front().format->style, "Em");
}

TEST_F(StyleFixture, ListAndExportTags) {
  open();
  auto list = ok("style.list");
  // Each kind must be present as an array, even in a document where no style of that kind was
  // added.
  for (std::string_view key : {"paragraph", "character", "object", "cell", "table"})
    EXPECT_TRUE(list[key].is_array()) << key;
  EXPECT_EQ(list["paragraph"].at_index(1), Value("[Basic Paragraph]"));

  ok("style.paragraph.create", Value::object({{"name", "Head"}}));
  // The reply holds both values, with an empty string for the class that was not set.
  EXPECT_EQ(ok("style.exportTag", Value::object({{"style", "Head"}, {"tag", "h1"}})),
            Value::object({{"tag", "h1"}, {"class", ""}}));
  // Only the class is sent, and the tag from the call before stays.
  EXPECT_EQ(ok("style.exportTag", Value::object({{"style", "Head"}, {"class", "big"}})),
            Value::object({{"tag", "h1"}, {"class", "big"}}));
  // The key is the style's name with "p:" in front of it.
  EXPECT_EQ(document().styles->export_tags.at("p:Head").class_name, "big");
  // Setting both values to empty removes the entry instead of keeping a blank one.
  ok("style.exportTag", Value::object({{"style", "Head"}, {"tag", ""}, {"class", ""}}));
  EXPECT_TRUE(document().styles->export_tags.empty());
}

TEST_F(StyleFixture, ObjectStylesCaptureAndApply) {
  open("One\nTwo");
  {
    doc::Document& d = edit();
    // Gives the frame a fill and a stroke weight of its own, so the captured values can be told
    // from the ones passed as parameters.
    doc::Item* frame = doc::item_by_id_mut(d, ItemId{10});
    frame->fill->swatch = "[Paper]";
    frame->stroke->weight = 3;
    doc::story_make_mut(d.stories.at(StoryId{1})).paras.edit(1).para.space_after = 2.0;
  }
  // The new style takes its settings from the selected item.
  slot().selection.items = {10};
  // The fill passed here wins over the frame's own "[Paper]", while the stroke weight of 3, which
  // is not passed, comes from the frame.
  EXPECT_EQ(ok("style.object.create", Value::object({{"name", "Boxed"}, {"fill", "[Black]"}, {"paragraphStyle", "[Basic Paragraph]"}}))["name"],
            Value("Boxed"));
  const doc::ObjectStyle& style = document().styles->object.back();
  EXPECT_EQ(style.fill->swatch, "[Black]");
  EXPECT_EQ(style.stroke->weight, 3);
  EXPECT_TRUE(style.text_frame.has_value());

  {
    // Moves the frame away from the style's values; otherwise the checks after the apply would
    // pass even if it did nothing.
    doc::Item* frame = doc::item_by_id_mut(edit(), ItemId{10});
    frame->fill->swatch = "[None]";
    frame->stroke->weight = 1;
  }
  slot().selection.items = {999, 10};  // a gone item is skipped
  // No `ids` are passed, so the command works on the selected items.
  ok("style.object.apply", Value::object({{"name", "Boxed"}}));
  auto item = doc::item_by_id(document(), ItemId{10});
  EXPECT_EQ((*item)->object_style, "Boxed");
  EXPECT_EQ((*item)->fill->swatch, "[Black]");
  EXPECT_EQ((*item)->stroke->weight, 3);
  EXPECT_EQ(story().paras[1].para.space_after, 2.0);  // overrides stay
}

}  // namespace
}  // namespace qw::commands::testing
