// The control bar's page options: what a preset, the orientation buttons,
// the liquid rule box and the overlay box send for the page.
#include <gtest/gtest.h>

#include <cmath>

#include "qw/desktop/widgets/page_options.hpp"

namespace qw::desktop {
namespace {

using json::Value;

Value parse(std::string_view text) { return *json::parse(text); }

TEST(PageOptions, PresetsAndOrientation) {
  const PagePreset a4{"A4", 595.276, 841.89};
  const PageOptions landscape{792, 612, 3};
  EXPECT_TRUE(landscape.landscape());
  EXPECT_EQ(preset_page_size_params(landscape, a4),
            parse(R"({"pages": [3], "width": 841.89, "height": 595.276})"));
  const PageOptions portrait{612, 792, 1};
  EXPECT_EQ(preset_page_size_params(portrait, a4),
            parse(R"({"pages": [1], "width": 595.276, "height": 841.89})"));
  // The page grows or shrinks around the control bar's reference point,
  // as it does from the W and H fields beside the list.
  PageOptions around = portrait;
  around.reference = 8;
  EXPECT_EQ(preset_page_size_params(around, a4),
            parse(R"({"pages": [1], "width": 595.276, "height": 841.89, "anchor": 8})"));
  EXPECT_EQ(turned_page_size_params(portrait), parse(R"({"pages": [1], "width": 792.0, "height": 612.0})"));
  // Turned, the page keeps the reference point chosen in the control bar
  // where it was: with the centre chosen it turns about its centre.
  PageOptions centred = portrait;
  centred.reference = 4;
  EXPECT_EQ(turned_page_size_params(centred),
            parse(R"({"pages": [1], "width": 792.0, "height": 612.0, "anchor": 4})"));
  // A square page counts as portrait.
  EXPECT_FALSE((PageOptions{500, 500, 1}).landscape());
}

TEST(PageOptions, PageSizePresetNames) {
  struct Case {
    double w, h;
    std::string_view name;
  };
  const Case cases[] = {
      {612, 792, "Letter"},     {792, 612, "Letter"},  {612.5, 792.4, "Letter"}, {612.6, 792, "Custom"},
      {612, 1008, "Legal"},     {595.276, 841.89, "A4"}, {841.89, 595.276, "A4"}, {144, 252, "US Business Card"},
      {504, 612, "Legal - Half"}, {100, 100, "Custom"},     {std::nan(""), 612, "Custom"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_size_preset_name(c.w, c.h), c.name) << c.w << " x " << c.h;
  ASSERT_EQ(page_size_presets().size(), 11u);
  EXPECT_EQ(page_size_presets().back().name, "US Business Card");
}

TEST(PageOptions, LiquidRuleAndOverlay) {
  struct Case {
    doc::LiquidRule rule;
    const char* label;
  };
  for (const Case& c : {Case{doc::LiquidRule::kOff, "Off"}, Case{doc::LiquidRule::kScale, "Scale"},
                        Case{doc::LiquidRule::kReCenter, "Re-center"}, Case{doc::LiquidRule::kGuideBased, "Guide-based"},
                        Case{doc::LiquidRule::kObjectBased, "Object-based"},
                        Case{doc::LiquidRule::kControlledByParent, "Off"}})
    EXPECT_EQ(liquid_rule_label(c.rule), c.label) << c.label;
  ASSERT_EQ(listed_liquid_rules().size(), 5u);
  EXPECT_EQ(listed_liquid_rules()[3], doc::LiquidRule::kObjectBased);

  PageOptions page{612, 792, 2};
  page.rule = doc::LiquidRule::kScale;
  EXPECT_FALSE(liquid_rule_pick_params(page, doc::LiquidRule::kScale)) << "the current rule runs nothing";
  EXPECT_EQ(liquid_rule_pick_params(page, doc::LiquidRule::kReCenter), parse(R"({"rule": "reCenter", "pages": [2]})"));
  // A page whose rule comes from its parent shows Off, and Off still runs.
  page.rule = doc::LiquidRule::kControlledByParent;
  EXPECT_EQ(liquid_rule_pick_params(page, doc::LiquidRule::kOff), parse(R"({"rule": "off", "pages": [2]})"));

  EXPECT_EQ(parent_overlay_params(page, true), parse(R"({"pages": [2], "showParentOverlay": true})"));
}

}  // namespace
}  // namespace qw::desktop
