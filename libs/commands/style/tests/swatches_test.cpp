/*
 * Checks how colours given as parameters become swatches, how swatches are reused, grouped,
 * renamed and deleted, and how spot inks map to output. Items, text and styles refer to a swatch
 * by its name, so colouring an object looks for an equal swatch first, and a rename has to reach
 * the places that hold the name. Tests run commands in sequence, with later steps relying on the
 * names left by earlier ones, and write directly through `edit` where they need a prepared state.
 * The refusal tables compare the full message and require an unchanged slot.
 */
#include <algorithm>

#include "colors.hpp"
#include "qw/doc/table_model.hpp"
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// Null when no swatch has the name. The pointer goes into the list of `d`, so it holds only while
// that record lives and its list isn't changed.
const doc::Swatch* swatch(const doc::Document& d, std::string_view name) {
  auto it = std::ranges::find_if(d.swatches, [&](const auto& s) { return s.name == name; });
  return it == d.swatches.end() ? nullptr : &*it;
}

TEST(ColorParam, ReadsEveryForm) {
  struct Case {
    Value value;
    std::optional<color::Color> expected;
  };
  // Hex digits pass with or without `#` and with outer spaces: 80 is 128, giving 128 / 255. An
  // array with one of its first three numbers above 1 is read on the 0 to 255 scale, so 2 becomes
  // 2 / 255, while 0.5 stays 0.5; a fourth number is ignored. The CMYK form is in percent, so 50
  // gives 0.5, and is refused without `k`. The `gray` form takes `k` as a fraction, where 1.0 is
  // full.
  const Case cases[] = {
      {Value("#FF8000"), color::Color::rgb(1, 128 / 255.0f, 0)},
      {Value(" ff8000 "), color::Color::rgb(1, 128 / 255.0f, 0)},
      {Value::array({255, 128, 0}), color::Color::rgb(1, static_cast<float>(128 / 255.0), 0)},
      {Value::array({0.5, 0.5, 0.5, 9}), color::Color::rgb(0.5f, 0.5f, 0.5f)},
      {Value::array({2, 0, 0}), color::Color::rgb(static_cast<float>(2 / 255.0), 0, 0)},
      {Value::object({{"c", 100}, {"m", 0}, {"y", 0}, {"k", 50}}), color::Color::cmyk(1, 0, 0, 0.5f)},
      {Value::object({{"model", "gray"}, {"k", 1.0}}), color::Color::gray(1)},
      {Value::object({{"c", 100}, {"m", 0}, {"y", 0}}), std::nullopt},
      {Value::object({{"model", "hsl"}}), std::nullopt},
      {Value::array({1, "x", 0}), std::nullopt},
      {Value(true), std::nullopt},
      {Value("not a colour at all"), std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = read_color_param(c.value);
    // Presence is compared first, as `*c.expected` below may only be read when there is an
    // expected colour.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << json::to_compact(c.value).value_or("?");
    if (got) {
      EXPECT_EQ(*got, *c.expected) << json::to_compact(c.value).value_or("?");
    }
  }
}

TEST_F(StyleFixture, SwatchCreateNamesFromTheColourAndMakesNamesFree) {
  open();
  // New documents list this process colour among their defaults.
  std::erase_if(edit().swatches, [](const doc::Swatch& s) { return s.name == "C=0 M=100 Y=0 K=0"; });
  const Value magenta = Value::object({{"color", Value::object({{"c", 0}, {"m", 100}, {"y", 0}, {"k", 0}})}});
  // Had the default not been erased, this first name would be taken already and the suffix would
  // appear one call early.
  EXPECT_EQ(ok("swatch.create", magenta)["name"], Value("C=0 M=100 Y=0 K=0"));
  EXPECT_EQ(ok("swatch.create", magenta)["name"], Value("C=0 M=100 Y=0 K=0 2"));
  // Name and colour are valid, so only the flag can cause the refusal. The lookup that follows
  // shows that no swatch was made before the flag was checked, which leaves `Brand` free for the
  // next call.
  auto bad_flag = run("swatch.create", Value::object({{"color", "#336699"}, {"name", "Brand"}, {"spot", "yes"}}));
  ASSERT_FALSE(bad_flag.has_value());
  EXPECT_EQ(bad_flag.error().display(), "invalid parameters for `swatch.create`: `spot` must be true or false");
  EXPECT_EQ(swatch(document(), "Brand"), nullptr);
  EXPECT_EQ(ok("swatch.create", Value::object({{"color", "#336699"}, {"name", "Brand"}}))["name"], Value("Brand"));
  const doc::Swatch* brand = swatch(document(), "Brand");
  ASSERT_NE(brand, nullptr);
  EXPECT_TRUE(brand->named);
  EXPECT_FALSE(brand->hidden);
  // A swatch is a process colour when `spot` isn't given.
  EXPECT_EQ(std::get<color::SwatchColor>(brand->value.value).color_type, color::ColorType::kProcess);
}

TEST_F(StyleFixture, ObjectColourAddsOneUnnamedColourAndReusesIt) {
  open();
  const std::size_t before = document().swatches.size();
  // Two spellings of one colour: the first call adds a hidden swatch and the second finds it
  // again, so the list grows by one.
  for (std::string_view text : {"#FF8000", " ff8000 "}) {
    auto result = ok("object.color", Value::object({{"color", text}, {"ids", Value::array({10})}}));
    EXPECT_EQ(result, Value::object({{"swatch", "R=255 G=128 B=0"}}));
  }
  EXPECT_EQ(document().swatches.size(), before + 1);
  const doc::Swatch* added = swatch(document(), "R=255 G=128 B=0");
  EXPECT_TRUE(added->hidden);
  EXPECT_FALSE(added->named);
  EXPECT_EQ((*doc::item_by_id(document(), ItemId{10}))->fill->swatch, "R=255 G=128 B=0");

  // A colour equal to a named process swatch takes its name; a spot colour
  // of the same value does not count.
  ok("swatch.create", Value::object({{"color", "#336699"}, {"name", "Spot"}, {"spot", true}}));
  // 0x33, 0x66 and 0x99 are 51, 102 and 153. `Spot` has this very colour but is passed over, so
  // the stroke gets a swatch named after the numbers.
  EXPECT_EQ(ok("object.color", Value::object({{"color", "#336699"}, {"ids", Value::array({10})}, {"target", "stroke"}}))["swatch"],
            Value("R=51 G=102 B=153"));
  // No number in the array exceeds 1, so 1 means full blue here, the same colour as `#0000ff`
  // below.
  ok("swatch.create", Value::object({{"color", Value::array({0, 0, 1})}, {"name", "Blue"}}));
  EXPECT_EQ(ok("object.color", Value::object({{"color", "#0000ff"}, {"ids", Value::array({10})}}))["swatch"], Value("Blue"));
  // The name of a grey comes from its display RGB.
  EXPECT_EQ(ok("object.color", Value::object({{"color", Value::object({{"model", "gray"}, {"k", 1.0}})}, {"ids", Value::array({10})}}))["swatch"],
            Value("R=0 G=0 B=0"));
}

TEST_F(StyleFixture, ObjectColourOnSelectedTextColoursOnlyTheRange) {
  open("Hello world");
  // Offsets 0 to 5 cover `Hello`. Colouring them splits the single run in two, and the second run
  // gets no fill of its own.
  select_text(0, 5);
  ok("object.color", Value::object({{"color", "#ff0000"}}));
  const auto& runs = story().chars;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].format->over.fill, "R=255 G=0 B=0");
  EXPECT_EQ(runs[0].format->over.fill_tint, 1.0f);
  EXPECT_FALSE(runs[1].format->over.fill.has_value());
  // With `ids` the objects are coloured even while text is selected.
  ok("object.color", Value::object({{"color", "#00ff00"}, {"ids", Value::array({10})}}));
  EXPECT_EQ((*doc::item_by_id(document(), ItemId{10}))->fill->swatch, "R=0 G=255 B=0");
  // Read through `story()` again, since `runs` refers into the record from before this command.
  EXPECT_FALSE(story().chars[1].format->over.fill.has_value());
}

TEST_F(StyleFixture, SwatchAndInkCommandsRefuseBadInput) {
  open();
  ok("swatch.create", Value::object({{"color", "#336699"}, {"name", "Brand"}}));
  ok("swatch.create", Value::object({{"color", "#ff0000"}, {"name", "Red"}}));
  ok("swatch.create", Value::object({{"color", "#0000ff"}, {"name", "Spot"}, {"spot", true}}));
  ok("swatch.newColorGroup", Value::object({{"name", "Blues"}}));
  // With nothing selected, `object.color` would be refused for lack of a target before its
  // parameters are looked at. Id 999 belongs to no item of this document.
  slot().selection.items = {999};  // selected, but no text to colour
  // Some cases look alike but test different rules. A new group called `Blues` is a duplicate,
  // while `Blues` renamed to `Blues` is refused as a rename. An ink can't be its own alias, and
  // `Red`, created without `spot`, can't be an alias either. A name of spaces is refused as blank,
  // but one with a tab inside as holding a control character.
  const RefusedCase cases[] = {
      {"swatch.create", Value::empty_object(), "invalid parameters for `swatch.create`: missing color"},
      {"swatch.create", Value::object({{"color", "nope"}}), "invalid parameters for `swatch.create`: bad color"},
      {"object.color", Value::object({{"color", 5}}), "invalid parameters for `object.color`: missing or bad color"},
      // A colour in the document form that does not read says why.
      {"swatch.create", Value::object({{"color", Value::object({{"model", "Gray"}, {"k", 0.5}})}}),
       "invalid parameters for `swatch.create`: bad color: unknown variant `Gray`, expected one of `rgb`, `cmyk`, "
       "`gray`"},
      {"object.color",
       Value::object({{"color", Value::object({{"model", "Gray"}, {"k", 0.5}})}, {"ids", Value::array({10})}}),
       "invalid parameters for `object.color`: missing or bad color: unknown variant `Gray`, expected one of `rgb`, "
       "`cmyk`, `gray`"},
      {"object.color", Value::object({{"color", "#000000"}, {"text", true}}),
       "invalid parameters for `object.color`: select the text to colour"},
      {"swatch.delete", Value::object({{"name", "[Black]"}}),
       "invalid parameters for `swatch.delete`: special swatches can't be deleted"},
      {"swatch.addToSwatches", Value::object({{"swatch", "[Paper]"}}),
       "invalid parameters for `swatch.addToSwatches`: special swatches are already listed"},
      {"swatch.addToSwatches", Value::object({{"swatch", "Nope"}}),
       "invalid parameters for `swatch.addToSwatches`: no swatch `Nope`"},
      {"swatch.addToSwatches", Value::object({{"swatch", "Brand"}, {"name", "Red"}}),
       "invalid parameters for `swatch.addToSwatches`: a swatch named `Red` exists"},
      {"swatch.newColorGroup", Value::object({{"swatches", Value::array({"[Black]"})}}),
       "invalid parameters for `swatch.newColorGroup`: `[Black]` can't go in a group"},
      {"swatch.newColorGroup", Value::object({{"swatches", Value::array({"Gone"})}}),
       "invalid parameters for `swatch.newColorGroup`: `swatches[0]`: no swatch `Gone`"},
      {"swatch.newColorGroup", Value::object({{"name", "Blues"}}),
       "invalid parameters for `swatch.newColorGroup`: a group named `Blues` exists"},
      {"swatch.moveToGroup", Value::object({{"swatches", Value::array({"Brand"})}, {"group", "Reds"}}),
       "invalid parameters for `swatch.moveToGroup`: no color group `Reds`"},
      {"swatch.ungroupColorGroup", Value::object({{"name", "Reds"}}),
       "invalid parameters for `swatch.ungroupColorGroup`: no color group `Reds`"},
      {"swatch.renameColorGroup", Value::object({{"name", "Blues"}, {"to", "Blues"}}),
       "invalid parameters for `swatch.renameColorGroup`: can't rename to `Blues`"},
      {"swatch.renameColorGroup", Value::object({{"name", "Blues"}, {"to", "  "}}),
       "invalid parameters for `swatch.renameColorGroup`: `to` must not be only white space"},
      {"swatch.renameColorGroup", Value::object({{"name", "Blues"}, {"to", "Gr\teens"}}),
       "invalid parameters for `swatch.renameColorGroup`: `to` must not hold a control character (U+0009)"},
      {"ink.options", Value::object({{"ink", "Brand"}}), "invalid parameters for `ink.options`: `Brand` isn't a spot ink"},
      {"ink.options", Value::object({{"ink", "Spot"}, {"alias", "Spot"}}),
       "invalid parameters for `ink.options`: can't alias to `Spot`"},
      {"ink.options", Value::object({{"ink", "Spot"}, {"alias", "Red"}}),
       "invalid parameters for `ink.options`: can't alias to `Red`"},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
  // A selected object could stand in for the missing `swatch` parameter, so the selection has to
  // be empty for the last case.
  slot().selection.items.clear();
  expect_refused({"swatch.addToSwatches", Value::empty_object(),
                  "invalid parameters for `swatch.addToSwatches`: select an object or give `swatch`"});
}

TEST_F(StyleFixture, AddToSwatchesRenamesEveryUse) {
  open("Hello\nWorld");
  {
    // Plants the name in a tint, a colour group, items, text, a table, a footnote and a style, so
    // that the rename has to walk them all. The braces end the use of `d` before the command can
    // replace the record.
    doc::Document& d = edit();
    // The stored colour is black although the name reads 1, 2, 3: uses refer to the name, and the
    // command is given the name too, so the mismatch plays no part.
    d.swatches.push_back({"R=1 G=2 B=3", {color::SwatchColor{color::Color::rgb(0, 0, 0), {}}}, false, false, true});
    d.swatches.push_back({"Light", {color::SwatchTint{"R=1 G=2 B=3", 0.5f}}, false, true, false});
    d.color_groups.push_back({"G", {"R=1 G=2 B=3"}});
    doc::Item* frame = doc::item_by_id_mut(d, ItemId{10});
    frame->fill->swatch = "R=1 G=2 B=3";
    frame->stroke->swatch = "R=1 G=2 B=3";
    // A rectangle inside a group inside a group.
    doc::Item inner = doc::new_item(ItemId{21}, d.layers.front().id, doc::Shape::kRectangle, {});
    inner.fill->swatch = "R=1 G=2 B=3";
    doc::Item middle = doc::new_item(ItemId{22}, d.layers.front().id, doc::Shape::kRectangle, {});
    // Built from the inside out, because each group takes over its child by move.
    middle.content.value = doc::Content::Group{{doc::ItemRef(std::move(inner))}};
    doc::Item outer = doc::new_item(ItemId{23}, d.layers.front().id, doc::Shape::kRectangle, {});
    outer.content.value = doc::Content::Group{{doc::ItemRef(std::move(middle))}};
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(outer)));

    doc::Story& s = doc::story_make_mut(d.stories.at(StoryId{1}));
    s.chars.front().format.mut().over.fill = "R=1 G=2 B=3";
    // Index 1 is the paragraph `World`, so a rename that stopped after the first paragraph would
    // fail.
    s.paras.edit(1).para.border_color = "R=1 G=2 B=3";
    doc::Table table = doc::new_table(5, 1, 1, 0, 0, 100);
    table.cells[0].fill = "R=1 G=2 B=3";
    // The cell and the footnote carry stories of their own. These have no entry in `d.stories` and
    // are reached only through story 1.
    table.cells[0].text = doc::new_story_with_text(0, "c", doc::ParaFormat{});
    table.cells[0].text.chars.front().format.mut().over.underline_color = "R=1 G=2 B=3";
    s.extras.mut().tables.mut().emplace(5, qw::Shared<doc::Table>(std::move(table)));
    doc::Footnote note{7, doc::new_story_with_text(0, "n", doc::ParaFormat{})};
    note.text.chars.front().format.mut().over.stroke = "R=1 G=2 B=3";
    s.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(std::move(note)));
    // Story 2 doesn't use the swatch and serves as the control for the identity check below.
    d.stories[StoryId{2}] = doc::new_story_with_text(2, "plain", doc::ParaFormat{});
    doc::styles_make_mut(d).character.push_back({"Hot", std::nullopt, {}, ""});
    doc::styles_make_mut(d).character.back().chars.fill = "R=1 G=2 B=3";
  }
  // Keeps a handle on story 2, so that an equal copy can be told apart from the story itself.
  const auto untouched = document().stories.at(StoryId{2});
  const std::uint64_t rev = story().rev;
  EXPECT_EQ(ok("swatch.addToSwatches", Value::object({{"swatch", "R=1 G=2 B=3"}, {"name", "Ink"}})),
            Value::object({{"name", "Ink"}}));
  const doc::Document& d = document();
  const doc::Swatch* ink = swatch(d, "Ink");
  ASSERT_NE(ink, nullptr);
  EXPECT_TRUE(ink->named);
  EXPECT_FALSE(ink->hidden);
  EXPECT_EQ(d.color_groups.front().swatches, std::vector<std::string>{"Ink"});
  auto item = [&](std::uint64_t id) { return *doc::item_by_id(d, ItemId{id}); };
  EXPECT_EQ(item(10)->fill->swatch, "Ink");
  EXPECT_EQ(item(10)->stroke->swatch, "Ink");
  // Item 21 sits two groups down, in 22 inside 23, so the walk over items has to descend more than
  // one level.
  EXPECT_EQ(item(21)->fill->swatch, "Ink");
  const doc::Story& s = story();
  // Five uses within story 1 are rewritten: in its text, a paragraph, a cell, the cell's text and
  // a footnote. The revision still goes up just once for the whole command.
  EXPECT_EQ(s.rev, rev + 1);
  EXPECT_EQ(s.chars.front().format->over.fill, "Ink");
  EXPECT_EQ(s.paras[1].para.border_color, "Ink");
  EXPECT_EQ(s.extras->tables.at(5)->cells[0].fill, "Ink");
  EXPECT_EQ(s.extras->tables.at(5)->cells[0].text.chars.front().format->over.underline_color, "Ink");
  EXPECT_EQ(s.extras->notes.front()->text.chars.front().format->over.stroke, "Ink");
  // Still the same shared object: a story without the name must not be copied by the rename.
  EXPECT_TRUE(d.stories.at(StoryId{2}).same_as(untouched));
  // Tints and styles built on the swatch keep their colour.
  EXPECT_EQ(std::get<color::SwatchTint>(swatch(d, "Light")->value.value).base, "Ink");
  EXPECT_EQ(d.styles->character.back().chars.fill, "Ink");
}

TEST_F(StyleFixture, SwatchRenameRefusesTooDeeplyNestedStories) {
  open("x");
  {
    doc::Document& d = edit();
    d.swatches.push_back({"Old", {color::SwatchColor{color::Color::rgb(0, 0, 0), {}}}, false, true, false});
    // 33 footnotes nested one inside the other: the innermost is 33 deep.
    doc::Story inner = doc::new_story_with_text(0, "n", doc::ParaFormat{});
    // Each pass puts the story built so far into a footnote of a new one, so the chain grows
    // outwards. Hung into story 1 below, it goes past the 32 levels named in the message.
    for (int depth = 0; depth < 33; ++depth) {
      doc::Story outer = doc::new_story_with_text(0, "n", doc::ParaFormat{});
      outer.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(doc::Footnote{1, std::move(inner)}));
      inner = std::move(outer);
    }
    doc::story_make_mut(d.stories.at(StoryId{1})).extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(doc::Footnote{1, std::move(inner)}));
  }
  // The slot has to keep its very record, so a rename that gives up deep in a story may not leave
  // a partly renamed document behind.
  expect_refused({"swatch.addToSwatches", Value::object({{"swatch", "Old"}, {"name", "New"}}),
                  "invalid parameters for `swatch.addToSwatches`: story nesting exceeds 32 levels"});
}

TEST_F(StyleFixture, DeleteAndAddUnnamedSwatches) {
  open();
  ok("object.color", Value::object({{"color", "#010203"}, {"ids", Value::array({10})}}));
  ok("object.color", Value::object({{"color", "#040506"}, {"ids", Value::array({10})}}));
  // Item 10 is filled with the second colour by now, yet both are counted: an unnamed swatch
  // doesn't have to be in use to be added. The repeated call finds none left.
  EXPECT_EQ(ok("swatch.addUnnamed"), Value::object({{"added", 2}}));
  EXPECT_EQ(ok("swatch.addUnnamed"), Value::object({{"added", 0}}));
  ok("swatch.newColorGroup", Value::object({{"swatches", Value::array({"R=1 G=2 B=3"})}}));
  ok("swatch.newColorGroup", Value::object({{"name", "Two"}}));
  ok("swatch.delete", Value::object({{"name", "R=1 G=2 B=3"}}));
  EXPECT_EQ(swatch(document(), "R=1 G=2 B=3"), nullptr);
  // Deleting the swatch takes its name out of the group but leaves the group in place, now empty.
  EXPECT_TRUE(document().color_groups.front().swatches.empty());
  // Keeps the record alive, so the equal address at the end can only mean that the refused command
  // left it in the slot.
  const engine::DocumentRef before = slot().document;
  auto refused = run("swatch.delete", Value::object({{"name", "Nothing"}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `swatch.delete`: no swatch `Nothing`");
  EXPECT_EQ(slot().document.get(), before.get());
}

TEST_F(StyleFixture, ColourGroupsHoldEachSwatchOnce) {
  open();
  ok("swatch.create", Value::object({{"color", "#ff0000"}, {"name", "Red"}}));
  ok("swatch.create", Value::object({{"color", "#0000ff"}, {"name", "Blue"}}));
  EXPECT_EQ(ok("swatch.newColorGroup")["name"], Value("Color Group 1"));
  EXPECT_EQ(ok("swatch.newColorGroup", Value::object({{"swatches", Value::array({"Red"})}}))["name"],
            Value("Color Group 2"));
  // Removing the group frees its name, so the next group without a name becomes `Color Group 1`
  // again. It goes to the end of the list, which leaves `Color Group 2` at index 0 and `Color
  // Group 1` at index 1 for the checks below.
  ok("swatch.ungroupColorGroup", Value::object({{"name", "Color Group 1"}}));
  EXPECT_EQ(ok("swatch.newColorGroup", Value::object({{"swatches", Value::array({"Red", "Blue"})}}))["name"],
            Value("Color Group 1"));
  const auto& groups = document().color_groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(groups[0].swatches.empty());  // Red moved out of Color Group 2
  // A name that names no swatch is refused, and nothing moves.
  EXPECT_FALSE(run("swatch.moveToGroup",
                   Value::object({{"swatches", Value::array({"Red", "Gone"})}, {"group", "Color Group 2"}})));
  // `[Black]` is passed over here without a refusal, unlike in `swatch.newColorGroup`. Red leaves
  // `Color Group 1`, which keeps Blue.
  ok("swatch.moveToGroup", Value::object({{"swatches", Value::array({"Red", "[Black]"})}, {"group", "Color Group 2"}}));
  // Read from the document again, as `groups` refers into the record from before the move.
  EXPECT_EQ(document().color_groups[0].swatches, std::vector<std::string>{"Red"});
  EXPECT_EQ(document().color_groups[1].swatches, std::vector<std::string>{"Blue"});
  // A null `group` takes the swatch out of the group it is in, where an unknown group name would
  // be refused.
  ok("swatch.moveToGroup", Value::object({{"swatches", Value::array({"Red"})}, {"group", nullptr}}));
  EXPECT_TRUE(document().color_groups[0].swatches.empty());
  ok("swatch.renameColorGroup", Value::object({{"name", "Color Group 1"}, {"to", "  Blues "}}));
  EXPECT_EQ(document().color_groups[1].name, "Blues");
  // No-break and ideographic spaces are white space too.
  ok("swatch.renameColorGroup", Value::object({{"name", "Blues"}, {"to", "\u00A0Greens\u3000"}}));
  EXPECT_EQ(document().color_groups[1].name, "Greens");
  // Tab and line feed are control characters, but at the ends they are cut before that check.
  // Inside a name, as in `Gr\teens` in the refusal table, a tab is refused.
  ok("swatch.renameColorGroup", Value::object({{"name", "Greens"}, {"to", "\tReds\n"}}));
  EXPECT_EQ(document().color_groups[1].name, "Reds");
}

TEST_F(StyleFixture, InkManagerListsSpotInksAndTheirOutput) {
  open();
  // A new document has no spot inks, so the list starts empty and the swatches made below are the
  // only entries.
  EXPECT_EQ(ok("ink.list"), Value::object({{"allToProcess", false}, {"inks", Value::empty_array()}}));
  ok("swatch.create", Value::object({{"color", "#ff0000"}, {"name", "A"}, {"spot", true}}));
  ok("swatch.create", Value::object({{"color", "#0000ff"}, {"name", "B"}, {"spot", true}}));
  ok("ink.options", Value::object({{"ink", "B"}, {"toProcess", true}}));
  // Setting the same flag twice must not list the ink twice; the comparison below expects a single
  // `B`.
  ok("ink.options", Value::object({{"ink", "B"}, {"toProcess", true}}));
  ok("ink.options", Value::object({{"ink", "A"}, {"alias", "B"}}));
  EXPECT_EQ(document().inks.to_process, std::vector<std::string>{"B"});
  auto list = ok("ink.list");
  // Only B was set to process. A reports true because it follows its alias.
  EXPECT_EQ(list["inks"].at_index(0), Value::object({{"name", "A"}, {"process", true}, {"alias", "B"}}));
  // A number is neither an ink name nor null. The command succeeds all the same, and the alias to
  // B stays in place.
  ok("ink.options", Value::object({{"ink", "A"}, {"alias", 5}}));
  EXPECT_EQ(document().inks.aliases.size(), 1u);
  ok("ink.options", Value::object({{"ink", "A"}, {"alias", nullptr}}));
  ok("ink.options", Value::object({{"ink", "B"}, {"toProcess", false}}));
  // With the alias cleared and B no longer set to process, nothing is left that would turn A into
  // a process ink.
  EXPECT_EQ(ok("ink.list")["inks"].at_index(0), Value::object({{"name", "A"}, {"process", false}, {"alias", nullptr}}));
  ok("ink.options", Value::object({{"allToProcess", true}}));
  // Index 1 is B, whose own flag was just turned off: the setting for the whole document wins over
  // that of the ink.
  EXPECT_EQ(ok("ink.list")["inks"].at_index(1)["process"], Value(true));
}

}  // namespace
}  // namespace qw::commands::testing
