// "help.about": the tab by name in any case, opening and closing, and the
// error for an unknown tab that changes nothing.
#include <gtest/gtest.h>

#include "qw/desktop/shell/ui_state.hpp"
#include "qw/desktop/widgets/about_box.hpp"

namespace qw::desktop {
namespace {

// The calls share one `ui` and one `about`, so each step starts from the state the last one left,
// and their order matters.
TEST(HelpAbout, OpensAtATabClosesAndRefusesAnUnknownTab) {
  UiState ui = default_ui_state();
  AboutWindowState about;
  auto run = [&](const char* params) {
    auto value = json::parse(params);
    EXPECT_TRUE(value) << params;
    return help_about_action(ui, about, *value);
  };
  auto r = run(R"({"tab": "MODELS"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::Value(true));
  EXPECT_TRUE(ui.about_open);
  // Tabs count from 0 in the order the error text below lists them: about 0, contributors 1,
  // models 2.
  EXPECT_EQ(about.credits_tab, 2);
  r = run(R"({"open": false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::Value(false));
  EXPECT_FALSE(ui.about_open);
  EXPECT_EQ(about.credits_tab, 2) << "closing keeps the tab";
  // The box is closed and the tab is 2 here, so a call that opened it before checking the name
  // would fail below.
  r = run(R"({"tab": "licences"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "help.about: unknown tab `licences` (about, contributors, models)");
  EXPECT_FALSE(ui.about_open);
  EXPECT_EQ(about.credits_tab, 2) << "an error changes nothing";
  r = run(R"({"tab": "Contributors", "open": "yes"})");
  ASSERT_TRUE(r);
  EXPECT_TRUE(ui.about_open) << "an open that is not a boolean counts as absent";
  EXPECT_EQ(about.credits_tab, 1);
  // Parameters that are not an object, here a bare number, still succeed.
  EXPECT_TRUE(help_about_action(ui, about, json::Value(3)));
}

}  // namespace
}  // namespace qw::desktop
