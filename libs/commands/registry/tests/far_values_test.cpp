// Lengths and positions far past any page, and numbers past the range the
// panels give, are refused by name with the document unchanged: a
// rectangle moved by 1e40 lost its width to rounding, and a left indent of
// 1e40 overset its story, for good.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

TEST(FarValues, AreRefusedByName) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view error;  // a part of the display text
  };
  const Case cases[] = {
      {"transform.move", R"({"dx": 1e40, "dy": 0})", "`dx` must be from -15552 to 15552 pt, not 1e+40"},
      {"transform.move", R"({"dx": 0, "dy": -15553})", "`dy` must be from -15552 to 15552 pt, not -15553"},
      {"layout.marginsAndColumns", R"({"margins": 1e40})", "`margins` must be from 0 to 15552 pt"},
      // A key no margin has is named as such, whatever it holds.
      {"layout.marginsAndColumns", R"({"margins": {"top": 36, "left": 3.4e38}})",
       "`margins`: unknown field `left`, expected one of `top`, `bottom`, `inside`, `outside`"},
      {"type.para", R"({"attrs": {"leftIndent": 1e40}})", "leftIndent: must be from -15552 to 15552, not 1e+40"},
      {"type.para", R"({"attrs": {"spaceBefore": 2147483648}})", "spaceBefore: must be from -15552 to 15552"},
      {"type.para", R"({"attrs": {"ruleAbove": {"offset": 1e40}}})", "ruleAbove: `offset` must be from -15552 to 15552"},
      {"type.char", R"({"attrs": {"tracking": 1e40}})", "tracking: must be from -1000 to 10000, not 1e+40"},
      {"type.char", R"({"attrs": {"baselineShift": 3.4e38}})", "baselineShift: must be from -5000 to 5000"},
      {"type.char", R"({"attrs": {"hScale": 2147483648}})", "hScale: must be from 0.01 to 10"},
      {"type.char", R"({"attrs": {"skew": 90}})", "skew: must be from -85 to 85, not 90"},
      {"type.char", R"({"attrs": {"leading": {"kind": "points", "value": 1e40}}})", "leading: must be from 0 to 5000"},
      {"type.char", R"({"attrs": {"underlineWeight": 1e40}})", "underlineWeight: must be from 0 to 800"},
      {"strokeStyle.new", R"({"name": "Long", "type": "dash", "pattern": ["12"]})",
       "a dash `pattern` holds lengths from 0 to 15552 pt, not \"12\""},
      {"strokeStyle.new", R"({"name": "Long", "type": "dash", "pattern": [12, 1e40]})",
       "a dash `pattern` holds lengths from 0 to 15552 pt, not 1e+40"},
      {"type.para", R"({"attrs": {"hyphZone": 1e40}})", "hyphZone: must be from 0 to 15552, not 1e+40"},
      {"type.para", R"({"attrs": {"borderOffsets": [0, 0, 3.4e38, 0]}})",
       "borderOffsets: must be from -15552 to 15552, not 3.4e+38"},
      {"object.dropShadow", R"({"on": true, "distance": 1e40})", "`distance` must be from -15552 to 15552 pt"},
      {"object.outerGlow", R"({"on": true, "size": 2147483648})", "`size` must be from 0 to 15552 pt"},
      {"object.satin", R"({"on": true, "distance": -1e40})", "`distance` must be from -15552 to 15552 pt"},
      {"object.directionalFeather", R"({"on": true, "widths": [1, 2, 1e40, 3]})",
       "`widths[2]` must be from -15552 to 15552 pt, not 1e+40"},
      {"object.feather", R"({"width": 3.4e38})", "`width` must be from 0 to 15552 pt"},
      {"object.stroke", R"({"weight": 1e300})", "`weight` must be from 0 to 15552 pt, not 1e+300"},
      // A scale whose stroke factor √|sx·sy| overflows, or whose corners
      // land past any spread.
      {"transform.scale", R"({"sx": 1e200})", "the change would take the object far past any page"},
      {"transform.scale", R"({"sx": 1e6, "sy": 1})", "the change would take the object far past any page"},
      {"object.textWrap", R"({"mode": "boundingBox", "offset": [0, 0, 0, 1e40]})",
       "`offset[3]` must be from -15552 to 15552 pt, not 1e+40"},
      {"object.textWrap", R"({"mode": "boundingBox", "offset": -2147483648})",
       "`offset` must be from -15552 to 15552 pt"},
      {"object.cornerOptions", R"({"size": 1e40})", "`size` must be from 0 to 15552 pt, not 1e+40"},
      {"object.cornerOptions", R"({"size": -5})", "`size` must be from 0 to 15552 pt, not -5"},
      {"form.set", R"({"kind": "textField", "fontSize": 1e40})", "`fontSize` must be from 0 to 15552 pt"},
      {"guide.add", R"({"orientation": "vertical", "position": 1e40})",
       "`position` must be from -155520 to 155520 pt for a vertical guide, not 1e+40"},
      {"guide.add", R"({"orientation": "horizontal", "position": 15553})",
       "`position` must be from -15552 to 15552 pt for a horizontal guide, not 15553"},
      // Lengths the table left unbounded (1e40 was kept and saved), and
      // lengths that have no sense below 0.
      {"file.new", R"({"bleed": 1e40})", "`bleed` must be from 0 to 15552 pt, not 1e+40"},
      {"file.new", R"({"margins": -5})", "`margins` must be from 0 to 15552 pt, not -5"},
      {"file.new", R"({"gutter": 1e40})", "`gutter` must be from 0 to 15552 pt, not 1e+40"},
      {"layout.documentSetup", R"({"bleed": 1e40})", "`bleed` must be from 0 to 15552 pt, not 1e+40"},
      {"layout.documentSetup", R"({"slug": [1, 2, 3, 1e40]})", "`slug` must be from 0 to 15552 pt, not 1e+40"},
      {"layout.marginsAndColumns", R"({"margins": -5})", "`margins` must be from 0 to 15552 pt, not -5"},
      {"frame.create", R"({"rect": [100, 300, 1e40, 400]})", "`rect[2]` must be from -155520 to 155520 pt, not 1e+40"},
      {"line.create", R"({"a": [100, 300], "b": [2147483648, 400]})",
       "`b[0]` must be from -155520 to 155520 pt, not 2147483648"},
      {"object.dropShadow", R"({"on": true, "angle": 1e40})", "`angle` must be from -360 to 360\u00b0, not 1e+40"},
      {"object.innerGlow", R"({"on": true, "choke": 1e40})", "`choke` must be from 0 to 100%, not 1e+40"},
      {"object.bevel", R"({"on": true, "depth": 2147483648})", "`depth` must be from 0 to 1000%, not 2147483648"},
      {"object.caption", R"({"offset": 1e40})", "`offset` must be from -15552 to 15552 pt, not 1e+40"},
      {"transform.set", R"({"width": 1e40})", "the change would take the object far past any page"},
      {"style.cell.create", R"({"name": "Wide", "insets": 1e40})", "`insets` must be from 0 to 15552 pt, not 1e+40"},
      {"style.table.create", R"({"name": "Heavy", "border": {"weight": 1e40}})",
       "`border.weight` must be from 0 to 15552 pt, not 1e+40"},
      {"footnote.options", R"({"firstBaselineMin": 1e40})", "`firstBaselineMin` must be from -15552 to 15552 pt"},
      {"document.preferences", R"({"baselineGrid": {"increment": 1e40}})",
       "`baselineGrid.increment` must be from 0 to 15552 pt, not 1e+40"},
      {"document.preferences", R"({"advancedType": {"subscriptSize": 1e40}})",
       "`advancedType.subscriptSize` must be from 1 to 200%, not 1e+40"},
      {"document.preferences", R"({"grid": {"horizontal": 2147483648}})",
       "`grid.horizontal` must be from 0 to 15552 pt, not 2147483648"},
      {"object.gradient", R"({"angle": 1e40})", "`angle` must be from -360 to 360\u00b0, not 1e+40"},
      {"object.gradientFeather", R"({"angle": 2147483648})", "`angle` must be from -360 to 360\u00b0, not 2147483648"},
      {"layout.marginsAndColumns", R"({"gutter": 1e40})", "`gutter` must be from 0 to 15552 pt, not 1e+40"},
      {"find.changeObjects", R"({"change": {"strokeWeight": 2147483648}})",
       "`change.strokeWeight` must be from 0 to 15552 pt, not 2147483648"},
      {"object.fittingOptions", R"({"ids": [25], "crop": 987654})", "`crop` must be from -15552 to 15552 pt, not 987654"},
      {"object.fittingOptions", R"({"ids": [25], "crop": [0, 0, 1e40, 0]})",
       "`crop[2]` must be from -15552 to 15552 pt, not 1e+40"},
      // A count past the unsigned 32 bits of the record, in the reader's words.
      {"footnote.options", R"({"startAt": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"endnote.options", R"({"startAt": -1})", "invalid value: integer `-1`, expected u32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample s;
    const engine::DocumentRef before = s.slot().document;
    auto r = s.run(c.id, c.params);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << r.error().display();
    EXPECT_EQ(s.slot().document.get(), before.get());
  }
}

// Where a placed object's top-left corner goes is a place on a spread, and
// the width it is placed at a length: far past any spread they are refused
// by name, whichever command places it (a file, a snippet, a library item,
// the conveyor's entry, the place cursor's picture). 1e40 was stored as the
// object's position before.
TEST(FarValues, PlacesOfPlacedObjectsAreRefusedByName) {
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAF0lEQVR4AWM8oaHBAAT/gZgRRDOSLgAAqDMMYWSGroYAAAAASUVORK5CYII=";
  const std::string place = R"("base64": ")" + png + R"(", "name": "dot.png")";
  struct Case {
    std::vector<std::pair<std::string, std::string>> setup;
    std::string id, params;
    std::string_view error;  // empty: taken
  };
  const std::pair<std::string, std::string> item = {"selection.set", R"({"ids": [25]})"};
  const std::vector<std::pair<std::string, std::string>> library = {
      {"library.new", "{}"}, item, {"library.add", "{}"}};
  const Case cases[] = {
      {{}, "file.place", "{" + place + R"(, "x": 1e40, "y": 72})", "`x` must be from -155520 to 155520 pt, not 1e+40"},
      {{}, "file.place", "{" + place + R"(, "x": 72, "y": -2147483648})",
       "`y` must be from -155520 to 155520 pt, not -2147483648"},
      {{}, "file.place", "{" + place + R"(, "width": 1e40})", "`width` must be from 0.01 to 15552 pt, not 1e+40"},
      {library, "library.place", R"({"index": 0, "x": 1e40, "y": 0})",
       "`x` must be from -155520 to 155520 pt, not 1e+40"},
      {{{"conveyor.collect", R"({"ids": [25]})"}}, "conveyor.place", R"({"x": 0, "y": 2147483648})",
       "`y` must be from -155520 to 155520 pt, not 2147483648"},
      {{{"place.load", "{" + place + "}"}}, "place.drop", R"({"x": 1e40, "y": 0})",
       "`x` must be from -155520 to 155520 pt, not 1e+40"},
      // At the bounds the object is placed, unless it would then lie past
      // them (a file would not open it where it was placed): the frame's
      // path is drawn 700 pt below its origin.
      {library, "library.place", R"({"index": 0, "x": 155520, "y": 155520})",
       "item 64: bounds [155520, 155520, 155898, 155580] lie outside -155520..155520, which a document file does not "
       "hold"},
      {library, "library.place", R"({"index": 0, "x": 155000, "y": 155000})", ""},
      {library, "library.place", R"({"index": 0, "x": 0, "y": -155520})",
       "the objects would lie past 155520 pt from the spread's origin"},
      {{}, "file.place", "{" + place + R"(, "x": -155520, "y": 0, "width": 15552})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " …" + c.params.substr(c.params.size() > 48 ? c.params.size() - 48 : 0));
    Sample s;
    for (const auto& [id, params] : c.setup) ASSERT_TRUE(s.run(id, params)) << id;
    const engine::DocumentRef before = s.slot().document;
    auto r = s.run(c.id, c.params);
    if (!refused_as_expected(r, c.error)) continue;
    EXPECT_EQ(s.slot().document.get(), before.get());
  }
}

// Values at the bounds still go through; a rule's tint clamps to 1 as every
// other tint does.
TEST(FarValues, ValuesWithinTheBoundsAreKept) {
  Sample s;
  for (const auto& [id, params] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"transform.move", R"({"dx": 15552, "dy": -15552})"},
           {"type.para", R"({"attrs": {"leftIndent": 12, "ruleAbove": {"on": true, "tint": 2147483648}}})"},
           {"type.char", R"({"attrs": {"tracking": -1000, "hScale": 10, "skew": -85}})"},
           {"strokeStyle.new", R"({"name": "Long", "type": "dash", "pattern": [12, 0, 4]})"},
           {"object.dropShadow", R"({"on": true, "distance": 15552, "size": 0})"},
           {"object.cornerOptions", R"({"size": 15552})"},
           {"guide.add", R"({"orientation": "vertical", "position": 155520})"},
           {"guide.add", R"({"orientation": "horizontal", "position": -15552})"},
           {"object.gradient", R"({"angle": -360})"},
           {"layout.marginsAndColumns", R"({"columns": 1, "gutter": 15552})"},
           // The first note's number is any unsigned 32-bit count.
           {"footnote.options", R"({"startAt": 2147483648})"},
           {"endnote.options", R"({"startAt": 4294967295})"}}) {
    auto r = s.run(id, params);
    EXPECT_TRUE(r) << id << " " << params << ": " << r.error().display();
  }
  const doc::Story& story = *doc::story_by_id(*s.slot().document, StoryId{26});
  ASSERT_TRUE(story.paras.front().para.rule_above);
  EXPECT_EQ(story.paras.front().para.rule_above->tint, 1.0f);
  EXPECT_EQ(s.slot().document->footnote_options.start_at, 2147483648u);
  EXPECT_EQ(s.slot().document->endnote_options.start_at, 4294967295u);
}

// A number nearer to zero than any normal double is no amount anyone
// meant: it reads as 0, so that no page is 1e-320 points wide and no guide
// stands 1e-320 from the edge.
TEST(FarValues, NumbersNearerZeroThanAnyNormalOneReadAsZero) {
  Sample s;
  auto page = s.run("file.new", R"({"width": 1e-320})");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().display(), "invalid parameters for `file.new`: page size out of range (0 < size \u2264 216 in)");
  ASSERT_TRUE(s.run("guide.add", R"({"orientation": "vertical", "position": 1e-320})"));
  const auto& guides = s.slot().document->spreads.front()->pages.front().guides;
  ASSERT_FALSE(guides.empty());
  EXPECT_EQ(guides.back().position, 0.0);
  EXPECT_FALSE(std::signbit(guides.back().position));
}

}  // namespace
}  // namespace qw::commands
