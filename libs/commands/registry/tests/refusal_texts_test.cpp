// A refusal names the parameter it refuses and echoes what it was given at a
// readable length.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

TEST(RefusalTexts, NameTheParameterAndCutLongValues) {
  const std::string long_name(100000, 'a');
  const std::string cut = std::string(80, 'a') + "\u2026";
  struct Case {
    std::string_view id;
    json::Value params;
    std::string error;
  };
  const Case cases[] = {
      {"footnote.options", json::Value::object({{"startAt", 1e40}}),
       "invalid parameters for `footnote.options`: `startAt`: invalid type: floating point `1e+40`, expected u32"},
      {"endnote.options", json::Value::object({{"prefix", "("}, {"startAt", -3}}),
       "invalid parameters for `endnote.options`: `startAt`: invalid value: integer `-3`, expected u32"},
      {"prefs.set", json::Value::object({{"polygonSides", 1e40}}),
       "invalid parameters for `prefs.set`: `polygonSides`: invalid type: floating point `1e+40`, expected u32"},
      // The longest name a style can have names none here.
      {"style.paragraph.apply", json::Value::object({{"name", std::string(255, 'a')}}),
       "invalid parameters for `style.paragraph.apply`: no paragraph style `" + cut + "`"},
      {long_name, json::Value::empty_object(), "unknown command `" + cut + "`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id.substr(0, 40)));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    ASSERT_TRUE(engine::execute_command(engine, "text.select",
                                        json::parse(R"({"story": 26, "anchor": 0, "focus": 5})").value()));
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto r = engine::execute_command(engine, c.id, c.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}


// A word that names none of what a parameter takes is refused before the
// command runs, in the command's words or as the readers of records word a
// name that is no variant, whatever the targets are.
TEST(RefusalTexts, AWordThatNamesNoneIsRefusedInItsCommandsWords) {
  const std::string kinds =
      "expected one of `solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, `thinThin`, `thickThick`, "
      "`thinThickThin`, `thickThinThick`, `wavy`, `hashed`, `stripes`, `style`";
  struct Case {
    std::string_view id;
    const char* params;
    std::string error;
  };
  const Case cases[] = {
      {"object.arrange", R"({"ids":[25],"to":"top"})", "unknown `to` `top`: use front, forward, backward or back"},
      // Answered as done with nothing changed before.
      {"object.content", R"({"ids":[25],"type":"txt"})", "`type` must be one of graphic, text, unassigned, not \"txt\""},
      {"object.stroke", R"({"ids":[25],"type":{"kind":"Solid"}})", "`type`: unknown variant `Solid`, " + kinds},
      {"object.stroke", R"({"ids":[25],"type":{"kind":3}})", "`type`: invalid type: integer `3`, expected variant identifier"},
      {"type.align", R"({"align":"Center"})",
       "`align`: unknown variant `Center`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, `rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
      {"type.align", R"({"align":1})", "`align`: invalid type: integer `1`, expected string or map"},
      {"text.move", R"({"dir":"home"})", "unknown dir `home`"},
      {"style.group", R"({"kind":"table","names":["Body"]})", "unknown kind `table`"},
      {"page.transition", R"({"kind":"spin"})", "unknown kind `spin`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.id, c.params));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    ASSERT_TRUE(engine::execute_command(engine, "text.select",
                                        json::parse(R"({"story": 26, "anchor": 0, "focus": 5})").value()));
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), fmt::format("invalid parameters for `{}`: {}", c.id, c.error));
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}

}  // namespace
}  // namespace qw::commands
