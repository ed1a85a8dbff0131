// The values an outside check stored although no one could mean them, each
// now refused by name with the document unchanged, or kept in its range:
// attribute numbers past what the panels offer, frame options, moves and
// positions past any spread, colour components past 100 %, page numbers
// past what a folio shows, counts of 2^31, names no list can show again,
// names and indexes that name nothing, and keys no one reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/table.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/script.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

// Selects object 25, for commands that act on the selected object.
constexpr std::string_view kSelectDeck = R"(selection.set {"ids": [25]})";
// Selects a stretch of text, from 0 to 5 in story 26, for commands that act on characters. Anchor
// and focus differ, so this is more than a caret.
constexpr std::string_view kSelectText = R"(text.select {"story": 26, "anchor": 0, "focus": 5})";
// Three steps, one to a line, whose order matters: the equal anchor and focus set a caret at 5,
// the table goes in there, and only then are there cells to select. Rows and columns 0 and 1 cover
// all four cells of the 2 by 2 table.
constexpr std::string_view kCellsSelected = R"(text.select {"story": 26, "anchor": 5, "focus": 5}
table.insert {"rows": 2, "cols": 2}
table.select {"rows": [0, 1], "cols": [0, 1]})";


// The numbers are chosen around the limits of machine types. 1e40 is past the largest 32-bit
// float, about 3.4e38, while 1e308 still fits a double; 2147483648 is 2^31, one more than a signed
// 32-bit integer holds. Each must be compared with its range before it is narrowed, or it could
// arrive as infinity or a negative count.
TEST(DeclaredRanges, ParagraphAttributes) {
  // An attribute is named with a colon after it and no backquotes, unlike a parameter. In a tab
  // the refusal names the list first and then the member, `position`.
  const CallCase cases[] = {
      {kSelectDeck, "type.para", R"({"attrs": {"wordSpaceMin": 1e40}})",
       "wordSpaceMin: must be from 0 to 10, not 1e+40"},
      {kSelectDeck, "type.para", R"({"attrs": {"wordSpaceDesired": 1e308}})", "wordSpaceDesired: must be from 0"},
      {kSelectDeck, "type.para", R"({"attrs": {"letterSpaceMax": 3.4e38}})", "letterSpaceMax: must be from -1 to 5"},
      {kSelectDeck, "type.para", R"({"attrs": {"glyphScaleMin": 2147483648}})", "glyphScaleMin: must be from 0.5 to 2"},
      {kSelectDeck, "type.para", R"({"attrs": {"autoLeading": 1e40}})", "autoLeading: must be from 0 to 5"},
      {kSelectDeck, "type.para", R"({"attrs": {"hyphWeight": 1e40}})", "hyphWeight: must be from 0 to 1"},
      {kSelectDeck, "type.para", R"({"attrs": {"paragraphKashidaWidth": 1e40}})",
       "paragraphKashidaWidth: must be from 0 to 10"},
      {kSelectDeck, "type.para", R"({"attrs": {"tabs": [{"position": 1e40}]}})",
       "tabs: `position` must be from -15552 to 15552, not 1e+40"},
      {kSelectDeck, "type.para", R"({"attrs": {"dropCapLines": 2147483648}})", "dropCapLines: must be from 0 to 25"},
      {kSelectDeck, "type.para", R"({"attrs": {"dropCapChars": 2147483648}})", "dropCapChars: must be from 0 to 150"},
      {kSelectDeck, "type.para", R"({"attrs": {"hyphMinWord": 2147483648}})", "hyphMinWord: must be from 1 to 25"},
      {kSelectDeck, "type.para", R"({"attrs": {"hyphAfterFirst": 2147483648}})", "hyphAfterFirst: must be from 1"},
      {kSelectDeck, "type.para", R"({"attrs": {"hyphBeforeLast": 2147483648}})", "hyphBeforeLast: must be from 1"},
      {kSelectDeck, "type.para", R"({"attrs": {"hyphLimit": 2147483648}})", "hyphLimit: must be from 0 to 25"},
      {kSelectDeck, "type.para", R"({"attrs": {"keepFirst": 2147483648}})", "keepFirst: must be from 1 to 50"},
      {kSelectDeck, "type.para", R"({"attrs": {"keepLast": 2147483648}})", "keepLast: must be from 1 to 50"},
      {kSelectDeck, "type.para", R"({"attrs": {"startAt": 2147483648}})", "startAt: must be from 0 to 99999999"},
      // Given at the top level, or by a setter key, the same range holds.
      {kSelectDeck, "type.para", R"({"wordSpaceMax": -1})", "wordSpaceMax: must be from 0 to 10, not -1"},
      {kSelectDeck, "type.para", R"({"attrs": {"word_space_min": 1e40}})", "must be from 0 to 10, not 1e+40"},
      // At the bounds the attribute is kept.
      {kSelectDeck, "type.para", R"({"attrs": {"wordSpaceMin": 0, "wordSpaceMax": 10, "dropCapLines": 25}})", ""},
      {kSelectDeck, "type.para", R"({"attrs": {"tabs": [{"position": 15552}], "keepFirst": 50}})", ""},
  };
  run_call_cases(cases);
}

// Character attributes are tried on selected text, not on a selected frame. The value 2.5 for
// `warichuLines` lies within 2 to 16 but is refused for its type, as the attribute is a whole
// number. The last row sets three attributes at a bound in one call: 1, 16 and -1296.
TEST(DeclaredRanges, CharacterAttributes) {
  const CallCase cases[] = {
      {kSelectText, "type.char", R"({"attrs": {"diacriticXOffset": 1e40}})", "diacriticXOffset: must be from -1296"},
      {kSelectText, "type.char", R"({"attrs": {"diacriticYOffset": 1e40}})", "diacriticYOffset: must be from -1296"},
      {kSelectText, "type.char", R"({"attrs": {"leadingAki": 1e40}})", "leadingAki: must be from 0 to 1"},
      {kSelectText, "type.char", R"({"attrs": {"trailingAki": 1e40}})", "trailingAki: must be from 0 to 1"},
      {kSelectText, "type.char", R"({"attrs": {"tsume": 1e40}})", "tsume: must be from 0 to 1"},
      {kSelectText, "type.char", R"({"attrs": {"tateChuYokoXOffset": 1e40}})", "tateChuYokoXOffset: must be from"},
      {kSelectText, "type.char", R"({"attrs": {"tateChuYokoYOffset": 1e40}})", "tateChuYokoYOffset: must be from"},
      {kSelectText, "type.char", R"({"attrs": {"warichuSize": 1e40}})", "warichuSize: must be from 1 to 1000"},
      {kSelectText, "type.char", R"({"attrs": {"warichuLineSpacing": 1e40}})", "warichuLineSpacing: must be from"},
      {kSelectText, "type.char", R"({"attrs": {"warichuLines": 2147483648}})", "warichuLines: must be from 2 to 16"},
      {kSelectText, "type.char", R"({"attrs": {"warichuCharsBeforeBreak": 2147483648}})",
       "warichuCharsBeforeBreak: must be from 0 to 100"},
      {kSelectText, "type.char", R"({"attrs": {"warichuCharsAfterBreak": 2147483648}})",
       "warichuCharsAfterBreak: must be from 0 to 100"},
      {kSelectText, "type.char", R"({"attrs": {"warichuLines": 2.5}})", "warichuLines: invalid type: floating point `2.5`, expected u32"},
      {kSelectText, "type.char", R"({"attrs": {"tsume": 1, "warichuLines": 16, "diacriticXOffset": -1296}})", ""},
  };
  run_call_cases(cases);
}

// The two ends of a range are treated differently here: an inset above 15552 pt is refused, while
// one of -5 is accepted and adjusted. A test that expects a refusal on both sides would be wrong
// for these options.
TEST(DeclaredRanges, FrameOptions) {
  // `inset` is taken as one number or as a list of four. In a list the refusal names the element,
  // so 2147483648 in third place is reported as `inset[2]`.
  const CallCase cases[] = {
      {kSelectDeck, "object.textFrameOptions", R"({"inset": 1e40})", "`inset` must be at most 15552 pt, not 1e+40"},
      {kSelectDeck, "object.textFrameOptions", R"({"inset": [0, 0, 2147483648, 0]})", "`inset[2]` must be at most 15552 pt"},
      {kSelectDeck, "object.textFrameOptions", R"({"gutter": 1e40})", "`gutter` must be at most 15552 pt, not 1e+40"},
      // Below their range the inset and the columns are brought into it (the
      // stored values are checked by the harness against the same ranges).
      {kSelectDeck, "object.textFrameOptions", R"({"inset": [0, -5, 0, 0], "columns": 2147483648})", ""},
      {kSelectDeck, "object.textFrameOptions", R"({"inset": [0, 15552, 0, 0], "gutter": 0})", ""},
  };
  run_call_cases(cases);
}

// A distance between objects is held to 15552 pt, but a move or a position along a path to 155520
// pt, ten times as much. Anchors are pairs of subpath and index, both counted from 0, and the
// refusal shows the pair that broke the rule, `[0,-1]`.
TEST(DeclaredRanges, GeometryMovesAndPlaces) {
  const CallCase cases[] = {
      {kSelectDeck, "object.distribute", R"({"axis": "horizontal", "by": "spacing", "spacing": 1e40, "ids": [25, 27]})",
       "`spacing` must be from -15552 to 15552 pt, not 1e+40"},
      {"", "path.moveAnchors", R"({"id": 25, "anchors": [[0, 0]], "dx": 1e40, "dy": 0})",
       "`dx` must be from -155520 to 155520 pt, not 1e+40"},
      {"", "path.moveAnchors", R"({"id": 25, "anchors": [[0, -1]], "dx": 1, "dy": 0})",
       "`anchors` must hold [subpath, index] pairs of whole numbers from 0, not [0,-1]"},
      {"", "type.onPath", R"({"id": 25, "start": 1e40})", "`start` must be at most 155520 pt, not 1e+40"},
  };
  run_call_cases(cases);
}

// Numbers each in range can still add up to a place past any spread:
// gutters wider than the page they divide, a formula longer than any line,
// a squeeze after a shear. Each is refused with nothing stored.
TEST(DeclaredRanges, ResultsOfNumbersInRange) {
  // The letters need no escaping, so the text stays valid JSON at any length. Set on one line,
  // 5000 letters pass the limit of 15552 pt as soon as they average more than about 3.1 pt in
  // width.
  const std::string long_formula = R"({"latex": ")" + std::string(5000, 'a') + R"("})";
  // Three rows have two gutters between them: two of 987654 pt come to 1975308 pt, far past the
  // bound of 155520, while two of 2000 pt come to 4000 pt. The refusal speaks of the geometry and
  // not of `rowGutter`, because the sum is what is wrong. In the transform rows the shear of 85
  // degrees has a tangent of about 11.4, against about 0.36 for the accepted 20 degrees.
  const CallCase cases[] = {
      {"", "layout.createGuides", R"({"rows": 3, "rowGutter": 987654})", "guide geometry is outside the supported range"},
      {"", "layout.createGuides", R"({"rows": 3, "rowGutter": 2000})", ""},
      {"", "math.insert", long_formula, "larger than the largest page (15552 pt a side)"},
      {"", "math.insert", R"({"latex": "x^2 + y^2"})", ""},
      {kSelectDeck, "math.insert", long_formula, "larger than the largest page"},
      // The frame's path, squeezed to 19 pt after a shear of 85°, held a
      // point at 3,422,388 in its own space while its transform drew it on
      // the page.
      {"", "transform.set", R"({"ids": [25], "scaleX": 0.5, "scaleY": 0.25, "shear": 85, "width": 19, "x": 204, "y": -19})",
       "the change would take the object far past any page"},
      {"", "transform.set", R"({"ids": [25], "scaleX": 0.5, "shear": 20, "width": 190, "x": 204, "y": 19})", ""},
  };
  run_call_cases(cases);
}

// The range depends on how the colour is written. Components c, m, y and k are percentages up to
// 100; a record with the model `rgb` holds fractions, so r of 2 is refused; a plain list may go up
// to 255, so 255 is taken there. The first element of a list is still reported as `r`.
TEST(DeclaredRanges, Colours) {
  const CallCase cases[] = {
      {"", "swatch.create", R"({"color": {"c": 1e40, "m": 0, "y": 0, "k": 0}})",
       "`c` must be from 0 to 100 (a percentage), not 1e+40"},
      {"", "swatch.create", R"({"color": {"model": "rgb", "r": 2, "g": 0, "b": 0}})", "`r` must be from 0 to 1 (a fraction)"},
      {kSelectDeck, "object.color", R"({"color": {"c": 0, "m": 1e40, "y": 0, "k": 0}})", "`m` must be from 0 to 100"},
      {kSelectDeck, "object.color", R"({"color": [-5, 0, 0]})", "`r` must be from 0 to 255 (0..1 or 0..255), not -5"},
      {kSelectDeck, "object.color", R"({"color": {"c": 0, "m": 100, "y": 0, "k": 0}})", ""},
      {kSelectDeck, "object.color", R"({"color": [255, 0, 0]})", ""},
  };
  run_call_cases(cases);
}

// 4294967295 is the largest unsigned 32-bit number, and 4294967297 is 2^32 + 1, which would become
// 1 if it were cut to 32 bits. As 1 is a valid page number, the range has to be checked on the
// number as given, and the refusal must print it in full.
TEST(DeclaredRanges, PageNumbers) {
  const CallCase cases[] = {
      {"", "layout.documentSetup", R"({"startPage": 4294967297})", "`startPage` must be at most 999999, not 4294967297"},
      {"", "layout.documentSetup", R"({"startPage": 4294967295})", "`startPage` must be at most 999999"},
      {"", "layout.section", R"({"page": 1, "startNumber": 4294967295})", "`startNumber` must be at most 999999"},
      {"", "layout.section", R"({"page": 1, "startNumber": 4294967297})", "`startNumber` must be at most 999999"},
      {"", "layout.section", R"({"page": 1, "startNumber": 999999})", ""},
      {"", "layout.documentSetup", R"({"startPage": 999999})", ""},
  };
  run_call_cases(cases);
}

// The same number, 2^31, meets two rules: as a count of alternating rows it is brought to the end
// of the range, and as a merge option it is refused by name.
TEST(DeclaredRanges, Counts) {
  // Negative lengths are refused wherever they stand: in a parameter, in a member of a record such
  // as `rule.weight`, or as an element of a dash pattern, even when the element before it is
  // valid.
  const CallCase cases[] = {
      // A count of an alternating pattern past its range is its end (2^31
      // was stored); the harness checks what is stored against the range.
      {"", "style.table.create", R"({"name": "Striped", "altRows": {"first": 2147483648}})", ""},
      {kCellsSelected, "table.options", R"({"altRows": {"first": 1, "next": 2147483648}})", ""},
      {"", "data.options", R"({"one": 2147483648})", "`one` must be from 1 to 1000000"},
      {"", "data.options", R"({"limit": 2147483648})", "`limit` must be from 1 to 1000000"},
      {"", "data.options", R"({"columnSpacing": -5})", "`columnSpacing` must be from 0 to 15552 pt, not -5"},
      {"", "strokeStyle.new", R"({"name": "Back", "type": "dash", "pattern": [12, -5]})",
       "a dash `pattern` holds lengths from 0 to 15552 pt, not -5"},
      {"", "footnote.options", R"({"rule": {"weight": -5}})", "`rule.weight` must be from 0 to 15552 pt, not -5"},
      {"", "footnote.options", R"({"rule": {"width": -5}})", "`rule.width` must be from 0 to 15552 pt, not -5"},
  };
  run_call_cases(cases);
  // The cases above show that the call is accepted; this part reads back what was stored, which
  // must be exactly the largest count allowed and not just some number within the range.
  engine::Engine engine = make_engine();
  ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  ASSERT_TRUE(engine::execute_command(engine, "style.table.create",
                                      json::parse(R"({"name": "Striped", "altRows": {"first": 2147483648}})").value()));
  // Read after the command has run, since the style is looked for in the document that is active
  // then.
  const auto& styles = engine::active_slot(engine)->document->styles->table;
  const auto striped = std::ranges::find(styles, std::string("Striped"), &doc::TableStyle::name);
  // Stops the test when the style is absent, because the lines below dereference the iterator.
  ASSERT_NE(striped, styles.end());
  ASSERT_TRUE(striped->alt_rows);
  EXPECT_EQ(striped->alt_rows->first, doc::kMaxAlternatingCount);
}

// Covers the rule for names across the commands that create something: not empty, not only white
// space, no control character, at most 255 characters. The wide space U+3000 counts as white
// space, and the marks that turn the direction of text, U+202E and U+2066, count as control
// characters, since they can make a name look like another one.
TEST(DeclaredRanges, Names) {
  // One character past the longest name allowed; the name of 255 below is the longest that is
  // kept.
  const std::string long_name(256, 'x');
  const std::string kept_name(255, 'x');
  const std::string long_call = R"({"name": ")" + long_name + R"("})";
  const std::string kept_call = R"({"name": ")" + kept_name + R"("})";
  // In the raw strings the escapes reach the JSON parser as written, so it is the parser that
  // turns them into the characters being tested. For parents it is the prefix that must be unique:
  // the second `C` is refused although its name is different. The last row looks a style up
  // instead of naming one, so it is answered with `no paragraph style` and not with the rule for
  // names.
  const CallCase cases[] = {
      {"", "layer.new", R"({"name": "   "})", "`name` must not be only white space"},
      {"", "layer.new", R"({"name": "a\nb"})", "`name` must not hold a control character (U+000A)"},
      {"", "layer.new", R"({"name": "a\u202Eb"})", "`name` must not hold a control character (U+202E)"},
      {"", "layer.new", long_call, "`name` must be at most 255 characters, not 256"},
      {"", "layer.new", kept_call, ""},
      {"layer.new {\"name\": \"Twice\"}", "layer.new", R"({"name": "Twice"})", "a layer named `Twice` exists"},
      {"", "style.paragraph.create", R"({"name": " \u3000 "})", "`name` must not be only white space"},
      {"", "style.paragraph.create", R"({"name": "a\tb"})", "`name` must not hold a control character (U+0009)"},
      {"", "style.character.create", R"({"name": "a\u0007"})", "control character (U+0007)"},
      {"", "list.define", R"({"name": "a\nb"})", "control character"},
      {kSelectDeck, "article.new", R"({"name": " "})", "`name` must not be only white space"},
      {"", "swatch.newColorGroup", R"({"name": "a\u2066b"})", "control character (U+2066)"},
      {"", "layout.parents.new", R"({"name": ""})", "`name` must not be empty"},
      {"", "layout.parents.new", R"({"prefix": "C"})", ""},
      {"layout.parents.new {\"prefix\": \"C\"}", "layout.parents.new", R"({"prefix": "C", "name": "Other"})",
       "a parent with prefix `C` exists"},
      {"", "layout.parents.new", R"({"name": "a\u0000"})", "`name` must not hold a NUL character"},
      {"", "bookmark.add", R"({"name": ""})", "`name` must not be empty"},
      {"", "bookmark.add", R"({"name": " "})", "`name` must not be only white space"},
      {"", "bookmark.add", R"({"name": "a\u0000b"})", "`name` must not hold a NUL character"},
      {kSelectText, "anchor.create", R"({"name": ""})", "`name` must not be empty"},
      {"", "xref.defineFormat", R"({"name": "a\u0000", "definition": "<pageNum />"})", "NUL character"},
      {"", "endnote.options", R"({"headingStyle": "No such style\u0000x"})", "`headingStyle`: no paragraph style"},
  };
  run_call_cases(cases);
}

// Texts the commands store are as long as their declaration says, counted
// in characters: at the length they are taken, a character past it refused
// by name, and a name found again by it refused empty; describe shows the
// same lengths to the clients. Before, a layer of 100,000 characters, a
// section prefix and a variable's text of any length were stored.
TEST(DeclaredRanges, TextLengths) {
  // One text parameter of one command, with all that is needed to call it, to check its length and
  // to look up its description.
  struct Case {
    std::string_view setup, id, call, key;  // `key` joins the call
    // The greatest length taken, itself included, and also the number the schema must show.
    std::uint32_t longest;
    bool found;  // a name found again by it: not empty either
  };
  // `call` holds whatever else the command needs, such as a page for layout.section or an action
  // for button.set, so that only the tested key can cause a refusal. A limit of 255 does not by
  // itself mean that an empty text is refused: a section's prefix has that limit and `found` is
  // false for it.
  const Case cases[] = {
      {"", "layer.new", "{}", "name", 255, true},
      {"", "style.paragraph.create", "{}", "name", 255, true},
      {"", "style.character.create", "{}", "name", 255, true},
      {"", "list.define", "{}", "name", 255, true},
      {"", "layout.parents.new", "{}", "prefix", 255, true},
      {kSelectDeck, "article.new", "{}", "name", 255, true},
      {"", "swatch.newColorGroup", "{}", "name", 255, true},
      {"", "xml.newTag", "{}", "name", 255, true},
      {"", "layout.section", R"({"page": 1})", "prefix", 255, false},
      {"", "layout.section", R"({"page": 1})", "marker", 1024, false},
      {"", "variables.define", R"({"name": "Edition"})", "text", 1024, false},
      {kSelectDeck, "object.label", "{}", "label", 1024, false},
      {kSelectDeck, "object.altText", "{}", "text", 1024, false},
      {"", "find.find", "{}", "find", 1024, false},
      {"", "file.exportHtml", "{}", "title", 1024, false},
      {kSelectDeck, "button.set", R"({"action": "url"})", "url", 2048, false},
      {"", "font.replace", R"({"toFamily": "Arial"})", "family", 255, false},
      {"", "hyphenation.addException", "{}", "word", 255, false},
  };
  // Parses the call afresh each time and adds the text as a JSON value, so the three calls of a
  // case share nothing and the text needs no escaping.
  const auto with = [](std::string_view call, std::string_view key, std::string text) {
    json::Value params = json::parse(call).value();
    params.set(std::string(key), std::move(text));
    return params;
  };
  // Two bytes a character.
  const auto letters = [](std::size_t n) {
    std::string out;
    // The letter takes two bytes in UTF-8, so 255 of them are 510 bytes. A check that counted
    // bytes would refuse the call at the full length, which must succeed.
    for (std::size_t i = 0; i < n; ++i) out += "\u00e9";
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.key));
    engine::Engine engine = make_engine();
    // A setup that fails ends only this case, and the loop goes on with the next one.
    if (!run_sample_setup(engine, c.setup)) continue;
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    // The refusals are tried first and the accepted call last, because that call may change the
    // document and the comparison with `before` would no longer hold.
    auto past = engine::execute_command(engine, c.id, with(c.call, c.key, letters(c.longest + 1)));
    ASSERT_FALSE(past);
    // The whole message is compared here, not a piece of it. For layer.new it ends in: `name` must
    // be at most 255 characters, not 256.
    EXPECT_EQ(past.error().display(), "invalid parameters for `" + std::string(c.id) + "`: `" + std::string(c.key) +
                                          "` must be at most " + std::to_string(c.longest) + " characters, not " +
                                          std::to_string(c.longest + 1));
    // The same address shows that the refused call put no other document in the slot.
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
    if (c.found) {
      // An empty text is tried only for names that are looked up again; for the other texts this
      // test makes no claim about it.
      auto empty = engine::execute_command(engine, c.id, with(c.call, c.key, ""));
      ASSERT_FALSE(empty);
      EXPECT_NE(empty.error().display().find("`" + std::string(c.key) + "` must not be empty"), std::string::npos)
          << empty.error().display();
    }
    auto at = engine::execute_command(engine, c.id, with(c.call, c.key, letters(c.longest)));
    EXPECT_TRUE(at) << at.error().display();

    const engine::CommandDescriptor* row = engine.table().find(c.id);
    ASSERT_TRUE(row && row->declared);
    // Takes the description from the command's declaration, so the limit shown to clients is
    // tested against the same number as the limit enforced above.
    const json::Value schema = engine::declared_params_schema(*row->declared)["properties"][std::string(c.key)];
    EXPECT_EQ(schema["maxLength"], json::Value(c.longest)) << json::to_compact(schema).value();
    // A name that may not be empty shows a least length of 1. For other texts the key must be
    // absent altogether; a least length of 0 would fail the check too.
    if (c.found) EXPECT_EQ(schema["minLength"], json::Value(std::uint32_t{1})) << json::to_compact(schema).value();
    else EXPECT_EQ(schema.find("minLength"), nullptr) << json::to_compact(schema).value();
  }
}

// A swatch that does not exist is refused by the name given, and inside a record by the member's
// path as well, such as `stroke.color`. The row with `[Paper]` shows that the same parameter takes
// a name that is found.
TEST(DeclaredRanges, NamesThatNameNothing) {
  const CallCase cases[] = {
      {kCellsSelected, "table.setCell", R"({"fill": "NoSuchName"})", "`fill`: no swatch `NoSuchName`"},
      {kCellsSelected, "table.setCell", R"({"stroke": {"color": "AlsoNothing"}})", "`stroke.color`: no swatch `AlsoNothing`"},
      {"", "swatch.moveToGroup", R"({"swatches": ["NoSuchName"], "group": null})", "no swatch `NoSuchName`"},
      {kCellsSelected, "table.setCell", R"({"fill": "[Paper]"})", ""},
  };
  run_call_cases(cases);
}

// An index is checked in two steps: -1 is out of range by itself, while 99 is a proper index that
// finds no page. If -1 were turned into an unsigned number first, it would be a huge index and get
// the second answer in place of the first.
TEST(DeclaredRanges, IdsAndIndexesOfMinusOne) {
  // Two wordings are expected. Some commands name the element, as in `pages[0]` or `rows[0]`, and
  // others speak of the whole list, as in `pages` must hold whole numbers from 0.
  const CallCase cases[] = {
      {"", "layout.pages.delete", R"({"pages": [-1]})", "`pages[0]` must be at least 0, not -1"},
      {"", "layout.pages.delete", R"({"pages": [99]})", "no page at index 99"},
      {"", "layout.marginsAndColumns", R"({"pages": [-1], "margins": 36})", "`pages` must hold whole numbers from 0, not -1"},
      {"", "layout.pages.applyParent", R"({"pages": [-1], "parent": "A"})", "`pages` must hold whole numbers from 0, not -1"},
      {"", "page.transition", R"({"pages": [-1], "kind": "dissolve"})", "`pages` must hold whole numbers from 0, not -1"},
      {kCellsSelected, "table.select", R"({"rows": [-1, 0]})", "`rows[0]` must be at least 0, not -1"},
      {"", "links.relinkFolder", R"({"dir": "/tmp", "assets": [-1]})", "`assets` must hold whole numbers from 0, not -1"},
  };
  run_call_cases(cases);
}

TEST(DeclaredRanges, KeysNoOneReads) {
  // A script step holds its command and its parameters: "parms" would run
  // the command with its defaults.
  auto steps = engine::parse_script_steps(R"([{"command": "layout.pages.insert", "parms": {"count": 3}}])");
  ASSERT_FALSE(steps);
  // The parser's error is plain text, searched directly. It must name the wrong key and list the
  // two a step may hold.
  EXPECT_NE(steps.error().find("unknown key `parms` (command, params)"), std::string::npos) << steps.error();
  // `insets` is refused although the real key is `inset`: close spellings are not matched. A wrong
  // key inside the footnote rule is called an unknown field, after the name of the record that
  // holds it.
  const CallCase cases[] = {
      {kSelectDeck, "object.textWrap", R"({"mode": "boundingBox", "offest": 4})", "unknown parameter `offest`"},
      {kSelectDeck, "object.textFrameOptions", R"({"insets": 4})", "unknown parameter `insets`"},
      {"", "footnote.options", R"({"rule": {"wieght": 1}})", "`rule`: unknown field `wieght`"},
  };
  run_call_cases(cases);
}

// A parameter the command's algorithm defaults is optional: a note without
// text is an empty note, a wrap without a mode the bounding box's.
TEST(DeclaredRanges, DefaultedParametersAreOptional) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  // Sets a caret, with anchor and focus both at 3, as the place where the note goes.
  ASSERT_TRUE(engine::execute_command(engine, "text.select", json::parse(R"({"story": 26, "anchor": 3, "focus": 3})").value()));
  auto note = engine::execute_command(engine, "note.new", json::Value::empty_object());
  ASSERT_TRUE(note) << note.error().display();
  // Moves from the text to object 25, so that the wrap below has a selected object to act on.
  ASSERT_TRUE(engine::execute_command(engine, "selection.set", json::parse(R"({"ids": [25]})").value()));
  auto wrap = engine::execute_command(engine, "object.textWrap", json::Value::empty_object());
  ASSERT_TRUE(wrap) << wrap.error().display();
  auto frame = doc::item_by_id(*engine::active_slot(engine)->document, ItemId{25});
  ASSERT_TRUE(frame);
  // Success alone would not tell which mode was chosen, so the frame is read back to see that the
  // default was stored.
  EXPECT_EQ((*frame)->extras->wrap->mode, doc::WrapMode::kBoundingBox);
}

}  // namespace
}  // namespace qw::commands
