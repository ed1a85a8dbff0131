// A document holding any number the commands take can be saved and opened
// again: a number that a 32-bit member cannot hold (1e40 and 1e308 become
// infinite there) is refused by name with nothing changed, and whatever a
// command keeps is saved, recovery copy included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "qw/base/json_non_finite.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace {

engine::Engine sample_with(std::string_view setup) {
  engine::Engine engine = make_engine();
  EXPECT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  auto script = engine::parse_script_steps(setup);
  EXPECT_TRUE(script) << setup;
  if (script)
    for (const engine::ScriptStep& step : *script) {
      auto r = engine::execute_command(engine, step.command, step.params);
      EXPECT_TRUE(r) << step.command << ": " << (r ? "" : r.error().display());
    }
  return engine;
}

constexpr std::string_view kSelectGrids = R"(text.select {"story": 26, "anchor": 0, "focus": 5})";
constexpr std::string_view kSelectFrame = R"(selection.set {"ids": [25]})";
constexpr std::string_view kCaretInTable = R"(text.select {"story": 26, "anchor": 5, "focus": 5}
table.insert {"rows": 2, "cols": 2})";

struct Refused {
  std::string_view setup;
  std::string_view id;
  std::string_view params;
  std::string_view message;  // after "invalid parameters for `{id}`: "
};

constexpr std::string_view kTintF32 = "must be a finite number within \u00b13.4e38";
// An object's stroke tints and effect opacities are fractions.

const Refused kRefused[] = {
    {kSelectGrids, "type.char", R"({"fill_tint": 1e40})",
     "fill_tint: invalid value: floating point `1e+40`, expected a finite f32"},
    {kSelectGrids, "type.char", R"({"underline_tint": -1e40})",
     "underline_tint: invalid value: floating point `-1e+40`, expected a finite f32"},
    {kSelectGrids, "type.para", R"({"shading_tint": 1e308})",
     "shading_tint: invalid value: floating point `1e+308`, expected a finite f32"},
    {kSelectFrame, "object.stroke", R"({"tint": 1e40})", "`tint` must be from 0 to 1, not 1e+40"},
    {kSelectFrame, "object.stroke", R"({"gapTint": -1e40, "weight": 2})", "`gapTint` must be from 0 to 1, not -1e+40"},
    {kSelectFrame, "object.dropShadow", R"({"opacity": 1e308})", "`opacity` must be from 0 to 1, not 1e+308"},
    {kSelectFrame, "object.bevel", R"({"highlightOpacity": 1e40})", "`highlightOpacity` must be from 0 to 1, not 1e+40"},
    {kSelectFrame, "object.satin", R"({"opacity": -1e40})", "`opacity` must be from 0 to 1, not -1e+40"},
};

TEST(NumbersKept, ANumberBeyondSinglePrecisionIsRefusedByName) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    engine::Engine engine = sample_with(c.setup);
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    const std::size_t undo = engine::active_slot(engine)->undo_list.size();
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, engine::CommandError::Kind::InvalidParams);
    std::string expected = "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message);
    if (c.message.ends_with("` ")) expected += kTintF32;
    EXPECT_EQ(r.error().display(), expected);
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
    EXPECT_EQ(engine::active_slot(engine)->undo_list.size(), undo);
  }
}

// A colour component too large for 32 bits is a bad colour.
TEST(NumbersKept, AColourComponentBeyondSinglePrecisionIsABadColour) {
  engine::Engine engine = sample_with("");
  // [1e300, 0, 0] is taken as 0..255 and divided by 255 first.
  for (std::string_view color : {R"([1e300, 0, 0])", R"({"c": 1e308, "m": 0, "y": 0, "k": 0})"}) {
    auto r = engine::execute_command(engine, "swatch.create",
                                     json::parse(R"({"color": )" + std::string(color) + "}").value());
    ASSERT_FALSE(r) << color;
    EXPECT_TRUE(r.error().display().starts_with("invalid parameters for `swatch.create`: bad color: `"))
        << r.error().display();
  }
}

// The largest numbers each command keeps: the document still saves and
// opens again.
TEST(NumbersKept, WhatTheCommandsKeepIsSavedAndReadBack) {
  engine::Engine engine = sample_with(kSelectGrids);
  const std::string_view steps[] = {
      R"(type.char {"fill_tint": 3e38, "stroke_tint": -3e38, "size": 1296})",
      R"(type.para {"shading_tint": 3.4e38})",
      R"(selection.set {"ids": [25]})",
      R"(object.stroke {"tint": 1, "gapTint": 0, "weight": 15552})",
      R"(object.dropShadow {"opacity": 1, "size": 15552})",
      R"(object.bevel {"highlightOpacity": 1, "shadowOpacity": 0})",
  };
  for (std::string_view step : steps) {
    auto script = engine::parse_script_steps(step).value();
    auto r = engine::execute_command(engine, script[0].command, script[0].params);
    EXPECT_TRUE(r) << step << ": " << (r ? "" : r.error().display());
  }
  auto saved = package::save_document_package(*engine::active_slot(engine)->document);
  ASSERT_TRUE(saved) << package::fmt_package_error(saved.error());
  auto opened = package::load_document_package_report(*saved);
  ASSERT_TRUE(opened) << package::fmt_package_error(opened.error());
  // Nothing of it is brought back into a range when it is read.
  EXPECT_EQ(opened->warnings, std::vector<std::string>{});
}

// A result with a number that is not finite is given with null there: a
// script or an agent always gets a result it can read.
TEST(NumbersKept, AResultHoldsNullForANumberThatIsNotFinite) {
  EXPECT_EQ(json::to_compact(json::with_null_for_non_finite(json::Value::object(
                {{"a", std::numeric_limits<double>::infinity()},
                 {"b", json::Value(json::Array{json::Value(1.5), json::Value(std::nan(""))})}})))
                .value(),
            R"({"a":null,"b":[1.5,null]})");
}

}  // namespace
}  // namespace qw::commands
