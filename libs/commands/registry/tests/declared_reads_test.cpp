// What the handlers read is what their declarations say: a range the
// handler used to pass over or bring into itself is refused by name at the
// declared bound, with the document unchanged, and a parameter the
// command's algorithm defaults may be left out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

TEST(DeclaredReads, LayoutRangesAreTheDeclaredOnes) {
  const CallCase cases[] = {
      // `at`, the other coordinate, only finds the page of a horizontal
      // guide: any finite number will do, past every spread too.
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": 155521})", ""},
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": -155520})", ""},
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": "left"})", "`at` must be a finite number"},
      {"", "liquid.pageRule", R"({"rule": "stretch"})", "`rule`: off|scale"},
  };
  run_call_cases(cases);
}

// liquid.pageRule without a rule takes the pages' rule away, as the panel's
// Off does; it was refused as a missing parameter.
TEST(DeclaredReads, LiquidPageRuleDefaultsToOff) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  ASSERT_TRUE(engine::execute_command(engine, "liquid.pageRule", json::parse(R"({"rule": "scale"})").value()));
  auto rule_of_page = [&](std::size_t index) {
    const doc::Document& d = *engine::active_slot(engine)->document;
    auto pos = doc::page_position(d, index);
    return pos ? d.spreads[pos->first]->pages[pos->second].liquid : doc::LiquidRule::kOff;
  };
  ASSERT_EQ(rule_of_page(0), doc::LiquidRule::kScale);
  auto r = engine::execute_command(engine, "liquid.pageRule", json::parse(R"({"pages": [1]})").value());
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(rule_of_page(0), doc::LiquidRule::kOff);
  EXPECT_EQ(rule_of_page(1), doc::LiquidRule::kScale);
}

// A frame's inset, its wrap offset and a directional feather's widths are
// one number for every side or four sides, each a number or null (that
// side kept): any other form is refused in the same words, where the wrap
// and the feather passed it over and answered success.
TEST(DeclaredReads, SidesAreOneNumberOrFour) {
  const std::string_view kSetup = R"(selection.set={"ids": [25]})";
  struct Command {
    std::string_view id, key, rest;
  } commands[] = {
      {"object.textFrameOptions", "inset", ""},
      {"object.textWrap", "offset", R"(, "mode": "contour")"},
      {"object.directionalFeather", "widths", R"(, "on": true)"},
  };
  struct Form {
    std::string_view value, error;  // the error after the key's name
  } forms[] = {
      {R"("x")", "`: invalid type: string \"x\", expected an array of length 4"},
      {"[10, 10]", "`: invalid length 2, expected an array of length 4"},
      {"[1, 2, 3, 4, 5]", "`: invalid length 5, expected fewer elements in array"},
      {"{}", "`: invalid type: map, expected an array of length 4"},
      {R"([1, "2", 3, 4])", "[1]`: invalid type: string \"2\", expected f64"},
      {"[1, 2, true, 4]", "[2]`: invalid type: boolean `true`, expected f64"},
      {"[0, 0, 0, 1e40]", "[3]` must be "},
      {"1e40", "` must be "},
      {"6", ""},
      {"[1, null, 3, 4]", ""},
  };
  std::vector<std::string> params, errors;
  for (const Command& c : commands)
    for (const Form& f : forms) {
      params.push_back("{\"" + std::string(c.key) + "\": " + std::string(f.value) + std::string(c.rest) + "}");
      errors.push_back(f.error.empty() ? std::string() : "`" + std::string(c.key) + std::string(f.error));
    }
  std::vector<CallCase> cases;
  std::size_t k = 0;
  for (const Command& c : commands)
    for (std::size_t i = 0; i < std::size(forms); ++i, ++k) cases.push_back({kSetup, c.id, params[k], errors[k]});
  run_call_cases(cases);
}

// A side given as null keeps each target's own; a number below 0 is no
// inset and no feather width, where a wrap may reach inside its object.
TEST(DeclaredReads, SidesGivenAsNullAreKept) {
  Sample sample;
  const auto frame = [&]() -> const doc::Item& { return doc::item_by_id(*sample.slot().document, ItemId{25})->get(); };
  ASSERT_TRUE(sample.run("object.textWrap", R"({"offset": 6})"));
  ASSERT_TRUE(sample.run("object.textWrap", R"({"offset": [1, null, -3, null]})"));
  EXPECT_EQ(frame().extras->wrap->offsets, (doc::Insets{1, 6, -3, 6}));
  ASSERT_TRUE(sample.run("object.directionalFeather", R"({"on": true, "widths": 5})"));
  ASSERT_TRUE(sample.run("object.directionalFeather", R"({"widths": [null, 2, -1, null]})"));
  EXPECT_EQ(frame().extras->effects->directional_feather.widths, (doc::Insets{5, 2, 0, 5}));
  ASSERT_TRUE(sample.run("object.textFrameOptions", R"({"inset": 4})"));
  ASSERT_TRUE(sample.run("object.textFrameOptions", R"({"inset": [null, -2, 7, null]})"));
  const doc::TextFrame& text = *frame().content.text();
  EXPECT_EQ(text.options->inset, (doc::Insets{4, 0, 7, 4}));
}

// Where null is a value of its own it is read as given: it takes a start
// number, a limit, a based-on or next style or the alternating fills away,
// and it is refused where it names nothing (a number style, a liquid rule,
// an offset, a data source, the merge's removed spread).
TEST(DeclaredReads, NullIsAValueOfItsOwn) {
  constexpr std::string_view kTable = R"(text.select {"story": 26, "anchor": 5, "focus": 5}
table.insert {"rows": 2, "cols": 2}
table.options {"altRows": {"first": 2}})";
  const CallCase refused[] = {
      {"", "layout.section", R"({"page": 1, "style": null})", "invalid type: unit value, expected string or map"},
      {"", "liquid.pageRule", R"({"rule": null})", "`rule`: off|scale"},
      {"", "text.select", R"({"story": 26, "anchor": null})", "`anchor` must be a UTF-8 byte offset"},
      {"", "text.select", R"({"story": 26, "anchor": 1, "focus": null})", "`focus` must be a UTF-8 byte offset"},
      {"", "story.replaceRange", R"({"story": 26, "end": null, "text": "x"})", "`end` must be a UTF-8 byte offset"},
      {"", "data.fields", R"({"rows": null})", "rows must be an array"},
      {"", "data.fields", R"({"csv": null})", "csv must be a string"},
      {"", "data.merge", R"({"spread": null})", "the spread parameter has been removed"},
      {kTable, "table.options", R"({"altRows": 3})", "`altRows` must be an object, true or null"},
      {kTable, "table.options", R"({"border": 3})", "`border` must be an object"},
  };
  run_call_cases(refused);

  struct Taken {
    std::string_view setup, id, params;
    std::string_view has, lacks;  // in the compact answer
  } taken[] = {
      {R"(layout.section {"page": 2, "startNumber": 7})", "layout.section", R"({"page": 2, "startNumber": null})",
       R"("names":["1","2","3")", ""},
      {R"(data.options {"limit": 3})", "data.options", R"({"limit": null})", R"("records")", R"("limit")"},
      {kTable, "table.options", R"({"altRows": null})", R"("options")", R"("altRows":{)"},
  };
  for (const Taken& t : taken) {
    SCOPED_TRACE(std::string(t.id) + " " + std::string(t.params));
    engine::Engine engine = make_engine();
    if (!run_sample_setup(engine, t.setup)) continue;
    auto r = engine::execute_command(engine, t.id, json::parse(t.params).value());
    ASSERT_TRUE(r) << r.error().display();
    const std::string answer = json::to_compact(*r).value_or("");
    EXPECT_NE(answer.find(t.has), std::string::npos) << answer;
    if (!t.lacks.empty()) {
      EXPECT_EQ(answer.find(t.lacks), std::string::npos) << answer;
    }
  }
}

// A based-on or next style of null takes it away; a name sets it.
TEST(DeclaredReads, StyleLinksOfNullAreNone) {
  Sample sample;
  ASSERT_TRUE(sample.run("style.paragraph.create", R"({"name": "Base"})"));
  ASSERT_TRUE(sample.run("style.paragraph.create", R"({"name": "Child", "basedOn": "Base", "nextStyle": "Base"})"));
  ASSERT_TRUE(sample.run("style.character.create", R"({"name": "Inner"})"));
  ASSERT_TRUE(sample.run("style.character.create", R"({"name": "Outer", "basedOn": "Inner"})"));
  const auto paragraph = [&](std::string_view name) {
    for (const auto& s : sample.slot().document->styles->paragraph)
      if (s.name == name) return s;
    ADD_FAILURE() << "no style " << name;
    return sample.slot().document->styles->paragraph.front();
  };
  ASSERT_EQ(paragraph("Child").based_on, std::optional<std::string>("Base"));
  ASSERT_TRUE(sample.run("style.paragraph.edit", R"({"name": "Child", "basedOn": null})"));
  EXPECT_EQ(paragraph("Child").based_on, std::nullopt);
  EXPECT_EQ(paragraph("Child").next_style, std::optional<std::string>("Base"));
  ASSERT_TRUE(sample.run("style.paragraph.edit", R"({"name": "Child", "nextStyle": null})"));
  EXPECT_EQ(paragraph("Child").next_style, std::nullopt);
  ASSERT_TRUE(sample.run("style.character.edit", R"({"name": "Outer", "basedOn": null})"));
  for (const auto& s : sample.slot().document->styles->character)
    if (s.name == "Outer") {
      EXPECT_EQ(s.based_on, std::nullopt);
    }
}

}  // namespace
}  // namespace qw::commands
