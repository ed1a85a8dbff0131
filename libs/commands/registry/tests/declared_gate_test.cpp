// What `describe` says is what a command does: numbers past their ranges
// refused by name or brought to the declared clamp, counts that never wrap,
// parameters never passed over without a word, one names rule for every
// name a command creates, and refusals in the parameters' own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/table.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kSelectDeck = R"(selection.set {"ids": [25]})";
constexpr std::string_view kCaret = R"(text.select {"story": 26, "anchor": 5, "focus": 5})";

TEST(DeclaredGate, NumbersPastTheirRanges) {
  const CallCase cases[] = {
      // Opacities and tints are fractions.
      {kSelectDeck, "object.dropShadow", R"({"opacity": 50})", "`opacity` must be from 0 to 1, not 50"},
      {kSelectDeck, "object.innerShadow", R"({"opacity": 3.4e38})", "`opacity` must be from 0 to 1"},
      {kSelectDeck, "object.outerGlow", R"({"opacity": -1})", "`opacity` must be from 0 to 1, not -1"},
      {kSelectDeck, "object.innerGlow", R"({"opacity": 1.0000001})", "`opacity` must be from 0 to 1"},
      {kSelectDeck, "object.satin", R"({"opacity": 2})", "`opacity` must be from 0 to 1, not 2"},
      {kSelectDeck, "object.bevel", R"({"highlightOpacity": 75})", "`highlightOpacity` must be from 0 to 1"},
      {kSelectDeck, "object.bevel", R"({"shadowOpacity": -0.5})", "`shadowOpacity` must be from 0 to 1"},
      {kSelectDeck, "object.stroke", R"({"gapTint": 3.4e38})", "`gapTint` must be from 0 to 1"},
      {kSelectDeck, "object.dropShadow", R"({"opacity": 0.75})", ""},
      {kSelectDeck, "object.stroke", R"({"gapTint": 0, "tint": 1})", ""},
      // An angle past ten turns names no direction.
      {"", "object.globalLight", R"({"angle": 1e40})", "`angle` must be from -3600 to 3600 \u00b0, not 1e+40"},
      {"", "object.globalLight", R"({"angle": -3600})", ""},
      // An own_check member keeps its words, not its own range: an id of -1.
      {kCaret, "table.insert", R"({"rows": 2, "cols": 2})", ""},
      {"", "endnote.options", R"({"startAt": 4294967296})", "`startAt`"},
      // A declared clamp brings the number to its bound.
      {kSelectDeck, "object.feather", R"({"width": -1})", ""},
      {kSelectDeck, "object.opacity", R"({"opacity": 7})", ""},
      {"", "page.transition", R"({"all": true, "kind": "fade", "duration": 600})", ""},
  };
  run_call_cases(cases);
}

// A declared clamp is what the command stores, and what describe shows.
TEST(DeclaredGate, ClampsAreStoredAndShown) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(run_sample_setup(engine, kSelectDeck));
  ASSERT_TRUE(engine::execute_command(engine, "object.opacity", json::parse(R"({"opacity": 7})").value()));
  EXPECT_EQ(doc::item_by_id(*engine::active_slot(engine)->document, ItemId{25})->get().opacity, 1.0f);
  ASSERT_TRUE(engine::execute_command(engine, "object.stroke", json::parse(R"({"miterLimit": 1e9})").value()));
  EXPECT_EQ(doc::item_by_id(*engine::active_slot(engine)->document, ItemId{25})->get().stroke->miter_limit, 500);
  const engine::CommandDescriptor* row = get_command_table().find("object.stroke");
  ASSERT_TRUE(row && row->declared);
  const json::Value schema = engine::declared_params_schema(*row->declared);
  EXPECT_EQ(schema["properties"]["miterLimit"]["description"], json::Value("clamped to 1..500"));
  EXPECT_EQ(schema["properties"]["miterLimit"]["maximum"], json::Value(500.0));
  EXPECT_EQ(schema["properties"]["weight"]["description"], json::Value("clamped to at least 0 pt"));
  EXPECT_EQ(schema["properties"]["weight"]["maximum"], json::Value(engine::kMaxPageSide));
  EXPECT_EQ(schema["properties"]["gapTint"]["maximum"], json::Value(1.0));
}

// A number outside the range that the command gives a meaning of its own
// is named by describe beside the range; the marks' record shows its
// members.
TEST(DeclaredGate, SpecialValuesAndRecordFormsAreShown) {
  const auto property = [](std::string_view id, const char* key) {
    const engine::CommandDescriptor* row = get_command_table().find(id);
    EXPECT_TRUE(row && row->declared) << id;
    return row && row->declared ? engine::declared_params_schema(*row->declared)["properties"][key] : json::Value();
  };
  const json::Value story = property("file.exportText", "story");
  EXPECT_EQ(json::to_compact(story).value_or(""),
            R"({"anyOf":[{"minimum":0.0,"type":"integer"},)"
            R"({"const":-1,"description":"the story being edited or of the selected frame"}]})");
  const json::Value pages = property("file.new", "pages");
  EXPECT_EQ(pages["anyOf"][1], json::Value::object({{"const", 0}, {"description", "one page"}}));
  EXPECT_EQ(pages["anyOf"][0]["description"], json::Value("clamped to at most 9999"));
  const json::Value marks = property("file.exportPdf", "marks");
  EXPECT_EQ(marks.find("type"), nullptr) << "true is a value too";
  EXPECT_EQ(marks["properties"]["offset"]["maximum"], json::Value(engine::kMaxPageSide));
  EXPECT_EQ(marks["additionalProperties"], json::Value(false));
  // The forms the attribute reader takes: an enumeration's words, kerning's
  // record alone, a tab's position required; a spread by its forms.
  const json::Value attrs = property("type.char", "attrs")["properties"];
  EXPECT_EQ(attrs["characterAlignment"]["enum"][1], json::Value("emTop"));
  EXPECT_EQ(attrs["kerning"]["type"], json::Value::array({json::Value("object"), json::Value("null")}));
  EXPECT_EQ(attrs["kerning"]["required"], json::Value::array({json::Value("kind")}));
  EXPECT_EQ(attrs["kerning"]["properties"]["value"]["maximum"], json::Value(10000.0));
  const json::Value para = property("type.para", "attrs")["properties"];
  EXPECT_EQ(para["tabs"]["anyOf"][0]["items"]["required"], json::Value::array({json::Value("position")}));
  EXPECT_EQ(para["borderWeights"]["anyOf"][0]["minItems"], json::Value(4));
  EXPECT_EQ(para["borderWeights"]["anyOf"][0]["items"]["type"], json::Value("number"))
      << "an element of a nullable list is no null";
  EXPECT_EQ(para["spanColumns"]["properties"]["columns"]["maximum"], json::Value(40.0));
  EXPECT_EQ(property("transform.move", "toSpread")["type"], json::Value("object"));
  EXPECT_EQ(property("story.placeAndLink", "spread")["type"],
            json::Value::array({json::Value("integer"), json::Value("object")}));
}

// A note numbered from the largest start number is the last one: the next
// would share its number (or wrap to 0), so it is refused by name, and the
// list says what the pages print.
TEST(DeclaredGate, NoteNumbersNeverWrap) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(run_sample_setup(engine, kCaret));
  ASSERT_TRUE(engine::execute_command(engine, "endnote.options", json::parse(R"({"startAt": 4294967295})").value()));
  ASSERT_TRUE(engine::execute_command(engine, "endnote.insert", json::parse(R"({"text": "One"})").value()));
  auto two = engine::execute_command(engine, "endnote.insert", json::parse(R"({"text": "Two"})").value());
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().display().find("would be numbered up to 4294967296, past the largest number"), std::string::npos)
      << two.error().display();
  auto list = engine::execute_command(engine, "endnote.list", json::Value::empty_object());
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->is_array());
  ASSERT_EQ(list->as_array()->size(), 1u);
  EXPECT_EQ((*list)[0]["number"], json::Value(std::uint64_t{4294967295}));
}

TEST(DeclaredGate, ParametersNeverDropped) {
  const CallCase cases[] = {
      {kSelectDeck, "flex.add", R"({"id": "abc", "ids": [25]})", "`id` must be an integer, not \"abc\""},
      {kSelectDeck, "object.caption", R"({"id": 99999, "ids": [25]})", "no object with id 99999"},
      {kSelectDeck, "object.fit", R"({"id": 99999, "ids": [25]})", "no object with id 99999"},
      {kSelectDeck, "form.clear", R"({"id": 99999, "ids": [25]})", "no object with id 99999"},
      // The declaration gives `kind` a default: not missing.
      {"", "page.transition", R"({"all": true})", ""},
      {"", "place.styles", R"({"base64": "bm90IGEgcGFja2FnZQ==", "name": "x.docx"})",
       "unsupported text file: x.docx is no Word package, RTF or tagged text file"},
      {"", "place.styles", R"({"base64": "bm90IGEgcGFja2FnZQ==", "name": "x.txt"})", "no Word package"},
  };
  run_call_cases(cases);
}

TEST(DeclaredGate, SingularBesidePluralInATable) {
  const CallCase cases[] = {
      {R"(text.select {"story": 26, "anchor": 5, "focus": 5}
table.insert {"rows": 2, "cols": 2})",
       "table.splitVertically", R"({"row": "abc", "rows": [0]})", "`row` must be an integer, not \"abc\""},
  };
  run_call_cases(cases);
}

TEST(DeclaredGate, NoInternalForms) {
  const CallCase cases[] = {
      {"", "math.insert", R"({"latex": "x", "spread": 9})", "no spread 9"},
      {kSelectDeck, "transform.move", R"({"dx": 1, "dy": 0, "toSpread": 1})",
       "`toSpread` must be {kind: doc|parent, index}, not 1"},
      {kSelectDeck, "transform.move", R"({"dx": 1, "dy": 0, "toSpread": {"kind": "doc", "index": 9}})",
       "no spread 9"},
  };
  run_call_cases(cases);
}

TEST(DeclaredGate, OneNamesRule) {
  const CallCase cases[] = {
      {"", "variables.define", R"({"name": ""})", "`name` must not be empty"},
      {"", "variables.define", R"({"name": "   "})", "`name` must not be only white space"},
      {"", "variables.define", R"({"name": "a\u0000b"})", "`name` must not hold a NUL character"},
      {"", "variables.define", R"({"name": "a\u202Eb"})", "control character (U+202E)"},
      {"", "layout.createAlternate", R"({"name": "", "width": 300, "height": 400})", "`name` must not be empty"},
      {"", "layout.createAlternate", R"({"name": "a\nb", "width": 300, "height": 400})", "control character"},
      {kSelectDeck, "form.set", R"({"kind": "textField", "name": " "})", "`name` must not be only white space"},
      {kSelectDeck, "form.set", R"({"kind": "textField", "name": "a\u202Eb"})", "control character (U+202E)"},
      {"style.paragraph.create {\"name\": \"Body\"}", "style.group", R"({"names": ["Body"], "group": "a\nb"})",
       "`group` must not hold a control character"},
      {"style.paragraph.create {\"name\": \"Body\"}", "style.group", R"({"names": ["Body"], "group": " "})",
       "`group` must not be only white space"},
      {"", "bookmark.add", R"({"name": ""})", "`name` must not be empty"},
      // A name that differs only by white space at its ends is the same name.
      {"layer.new {\"name\": \"Layer A\"}", "layer.new", R"({"name": "Layer A "})", "a layer named `Layer A` exists"},
      {"condition.new {\"name\": \"Draft\"}", "condition.new", R"({"name": " Draft"})", "Draft"},
      {"", "variables.define", R"({"name": "Chapter "})", ""},
  };
  run_call_cases(cases);
}

// A name is stored without the white space at its ends; where a creating
// command numbers a name that is taken, the trimmed name is the one taken.
TEST(DeclaredGate, NamesAreStoredTrimmed) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(run_sample_setup(engine, ""));
  ASSERT_TRUE(engine::execute_command(engine, "layer.new", json::parse(R"({"name": " Notes  "})").value()));
  const auto& layers = engine::active_slot(engine)->document->layers;
  EXPECT_TRUE(std::ranges::any_of(layers, [](const doc::Layer& l) { return l.name == "Notes"; }));
  ASSERT_TRUE(engine::execute_command(engine, "style.paragraph.create", json::parse(R"({"name": "Lead"})").value()));
  auto again = engine::execute_command(engine, "style.paragraph.create", json::parse(R"({"name": "Lead "})").value());
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["name"], json::Value("Lead 2"));
  const std::string_view stroke = R"({"name": "Dots", "type": "dot"})";
  ASSERT_TRUE(engine::execute_command(engine, "strokeStyle.new", json::parse(stroke).value()));
  ASSERT_TRUE(engine::execute_command(engine, "strokeStyle.new", json::parse(R"({"name": " Dots", "type": "dot"})").value()));
  const auto& styles = engine::active_slot(engine)->document->stroke_styles;
  EXPECT_EQ(std::ranges::count_if(styles, [](const auto& s) { return s.name.starts_with("Dots") || s.name.starts_with(" Dots"); }), 1);
}

// A name given to find something is read as the names are stored, without
// the white space at its ends; only white space finds nothing.
TEST(DeclaredGate, NamesAreFoundTrimmed) {
  constexpr std::string_view kRed = "swatch.create {\"name\": \"Red\", \"color\": \"#ff0000\"}\n";
  const std::string red_deck = std::string(kRed) + std::string(kSelectDeck);
  const std::string lead = std::string("style.paragraph.create {\"name\": \"Lead\"}\n") + std::string(kCaret);
  const CallCase cases[] = {
      {red_deck, "object.fill", R"({"swatch": "Red "})", ""},
      {red_deck, "object.stroke", R"({"swatch": "\tRed"})", ""},
      {kRed, "swatch.delete", R"({"name": " Red "})", ""},
      {lead, "style.paragraph.apply", R"({"name": "Lead\n"})", ""},
      {"", "layout.pages.insert", R"({"parent": "A "})", ""},
      {red_deck, "object.fill", R"({"swatch": "  "})", "`swatch`: no swatch `  `"},
  };
  run_call_cases(cases);

  // A style's base is stored as the name of the style it finds.
  engine::Engine styles = make_engine();
  ASSERT_TRUE(run_sample_setup(styles, "style.cell.create {\"name\": \"Base\"}"));
  ASSERT_TRUE(engine::execute_command(styles, "style.cell.create",
                                      json::parse(R"({"name": "Child", "basedOn": "Base "})").value()));
  const auto& cell_styles = engine::active_slot(styles)->document->styles->cell;
  const auto child = std::ranges::find_if(cell_styles, [](const doc::CellStyle& s) { return s.name == "Child"; });
  ASSERT_NE(child, cell_styles.end());
  EXPECT_EQ(child->based_on, std::optional<std::string>("Base"));

  engine::Engine engine = make_engine();
  ASSERT_TRUE(run_sample_setup(engine, red_deck));
  ASSERT_TRUE(engine::execute_command(engine, "object.fill", json::parse(R"({"swatch": " Red "})").value()));
  auto found = engine::execute_command(engine, "find.objects", json::parse(R"({"fill": "Red  "})").value());
  ASSERT_TRUE(found) << found.error().display();
  EXPECT_EQ(json::to_compact(*found).value(), R"({"ids":[25]})");
}

// The texts an attribute draws keep the spaces and tabs at their ends (the
// tab after a list's number is what sets the text off from it), where the
// attributes that name a swatch or a style are still found trimmed.
TEST(DeclaredGate, DrawnAttributeTextsKeepTheirSpaces) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(run_sample_setup(engine, R"(text.select {"story": 26, "anchor": 0, "focus": 5})"));
  const std::string_view para =
      R"({"attrs": {"listType": "numbers", "numberExpression": "^#.\t", "listSeparator": " of ", "bulletChar": "\u2022 ",
          "shadingColor": "[Black] "}})";
  auto set = engine::execute_command(engine, "type.para", json::parse(para).value());
  ASSERT_TRUE(set) << set.error().display();
  set = engine::execute_command(engine, "type.char", json::parse(R"({"ruby": " ka ", "fill": " [Paper]"})").value());
  ASSERT_TRUE(set) << set.error().display();
  auto attrs = engine::execute_command(engine, "type.selectionAttrs", json::Value::empty_object());
  ASSERT_TRUE(attrs) << attrs.error().display();
  EXPECT_EQ((*attrs)["para"]["numberExpression"], json::Value("^#.\t"));
  EXPECT_EQ((*attrs)["para"]["listSeparator"], json::Value(" of "));
  EXPECT_EQ((*attrs)["para"]["bulletChar"], json::Value("\u2022 "));
  EXPECT_EQ((*attrs)["para"]["shadingColor"], json::Value("[Black]"));
  EXPECT_EQ((*attrs)["chars"]["ruby"], json::Value(" ka "));
  EXPECT_EQ((*attrs)["chars"]["fill"], json::Value("[Paper]"));
  // A style made with such a text keeps it as given too.
  auto made = engine::execute_command(
      engine, "style.paragraph.create", json::parse(R"({"name": "Steps", "para": {"numberExpression": "Step ^# "}})").value());
  ASSERT_TRUE(made) << made.error().display();
  const auto& styles = engine::active_slot(engine)->document->styles->paragraph;
  const auto steps = std::ranges::find_if(styles, [](const doc::ParagraphStyle& s) { return s.name == "Steps"; });
  ASSERT_NE(steps, styles.end());
  EXPECT_EQ(steps->para.number_expression, std::optional<std::string>("Step ^# "));
}

}  // namespace
}  // namespace qw::commands
