// What the handlers read is what their declarations say: a range the
// handler used to pass over or bring into itself is refused by name at the
// declared bound, with the document unchanged, and a parameter the
// command's algorithm defaults may be left out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/doc/pages.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

TEST(DeclaredReads, LayoutRangesAreTheDeclaredOnes) {
  const CallCase cases[] = {
      // The other coordinate only finds the page; past every spread it was
      // taken and found none.
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": 155521})",
       "`at` must be from -155520 to 155520 pt, not 155521"},
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": -155520})", ""},
      {"", "guide.add", R"({"orientation": "horizontal", "position": 10, "at": "left"})", "`at` must be a number"},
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

}  // namespace
}  // namespace qw::commands
