// The colour panels in Arabic and Hebrew: a swatch row reads from the
// right (chip, then its name, the kind and the lock at the left end), group
// headers, the header row and the footer begin at the right edge, and a
// mirrored control still does what it did left to right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/shell/widget_rects.hpp"

namespace qw::desktop::panels {
namespace {

using json::Value;

constexpr int kWidth = 300;

struct Swatches {
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_swatches_panel(s, w); }, kWidth, 900};
  std::string group;

  Swatches() {
    panel.run("file.new");
    panel.run("frame.create", R"({"rect": [0, 0, 50, 50]})");
    panel.run("swatch.create", R"({"name": "Mine", "color": [10, 20, 30]})");
    panel.run("swatch.create", R"({"name": "Member", "color": [200, 20, 30]})");
    panel.run("swatch.newColorGroup", R"({"name": "Warm", "swatches": ["Member"]})");
    panel.run("edit.selectAll");
    group = engine::active_slot(panel.state.engine)->document->color_groups.at(0).name;
  }
  void in(const char* language) {
    panel.state.ui.language = language;
    for (int i = 0; i < 3; ++i) panel.frame();
  }
  WidgetRect rect(const std::string& name) {
    std::optional<WidgetRect> r = find_widget_rect(panel.window->widget_store(), name);
    EXPECT_TRUE(r) << name << " is not drawn";
    return r.value_or(WidgetRect{});
  }
};

// Pairs of controls: the first stands left of the second in English, right
// of it in Arabic and Hebrew.
TEST(MirroredSwatches, PartsSwapSidesInArabicAndHebrew) {
  Swatches s;
  const std::vector<std::pair<std::string, std::string>> pairs = {
      // A row: its chip, its name, the kind text; the lock before the
      // kind; a member of a group indented from the reading edge.
      {"swatch_chip:Mine", "swatch_name:Mine"},
      {"swatch_name:Mine", "swatch_kind:Mine"},
      {"swatch_name:[Black]", "swatch_lock:[Black]"},
      {"swatch_lock:[Black]", "swatch_kind:[Black]"},
      {"swatch_chip:Mine", "swatch_chip:Member"},
      // A group header: the chevron, then the name.
      {"swatch_group_chevron:" + s.group, "swatch_group_name:" + s.group},
      // The header: proxy, the two toggles, the tint field.
      {"swatches_proxy", "swatches_format_container"},
      {"swatches_format_container", "swatches_format_text"},
      {"swatches_format_text", "swatches_tint"},
      // The footer: delete, new, new group, the menu.
      {"swatch_delete", "swatch_new"},
      {"swatch_new", "swatch_new_group"},
      {"swatch_new_group", "swatches_menu"},
  };
  for (const char* language : {"", "ar", "he"}) {
    s.in(language);
    const bool rtl = *language != 0;
    for (const auto& [first, second] : pairs)
      EXPECT_EQ(s.rect(first).min.x > s.rect(second).min.x, rtl)
          << first << " and " << second << " in '" << language << "'";
  }
}

// Mirrored, a part stands as far from the right edge as it stood from the
// left one (the translated "Tint:" aside, whose width differs).
TEST(MirroredSwatches, PartsStandAsFarFromTheRightEdgeAsTheyStoodFromTheLeft) {
  Swatches s;
  const std::string names[] = {"swatch_chip:Mine",   "swatch_chip:Member", "swatch_lock:[Black]", "swatch_kind:Mine",
                               "swatches_proxy",     "swatches_format_text", "swatch_delete",     "swatches_menu",
                               "swatch_group_chevron:" + s.group};
  std::vector<WidgetRect> english;
  s.in("");
  for (const std::string& n : names) english.push_back(s.rect(n));
  s.in("ar");
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const WidgetRect r = s.rect(names[i]);
    EXPECT_NEAR(kWidth - r.max.x, english[i].min.x, 1) << names[i];
    EXPECT_NEAR(r.max.x - r.min.x, english[i].max.x - english[i].min.x, 1) << names[i];
    EXPECT_NEAR(r.min.y, english[i].min.y, 0.5) << names[i];
  }
}

// In Arabic a click on the row where its chip now stands applies the
// swatch, the mirrored footer's new button makes one, and the group header
// still closes its group.
TEST(MirroredSwatches, MirroredControlsSendWhatTheySentLeftToRight) {
  Swatches s;
  s.in("ar");
  s.panel.sent();
  ASSERT_TRUE(s.panel.click("swatch_chip:Mine"));
  std::vector<CommandCallRecord> ran = s.panel.sent();
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran[0].id, "object.fill");
  EXPECT_EQ(ran[0].params, Value::object({{"swatch", "Mine"}}));
  ASSERT_TRUE(s.panel.click("swatch_new"));
  ran = s.panel.sent();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].id, "swatch.create");
  ASSERT_TRUE(s.panel.click("swatch_group:" + s.group));
  for (int i = 0; i < 3; ++i) s.panel.frame();
  EXPECT_FALSE(find_widget_rect(s.panel.window->widget_store(), "swatch_chip:Member"));
}

}  // namespace
}  // namespace qw::desktop::panels
