// The colour panels in Arabic and Hebrew: a swatch row reads from the
// right (chip, then its name, the kind and the lock at the left end), group
// headers, the header row and the footer begin at the right edge, and a
// mirrored control still does what it did left to right.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/swatches/color_panel.hpp"
#include "qw/desktop/panels/swatches/gradient_panel.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widget_rects.hpp"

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
// left one (the translated "Tint:" aside, whose width differs); the
// footer 6 points farther, clear of a floating window's resize grip in
// the bottom-right corner.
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
    const bool footer = names[i] == "swatch_delete" || names[i] == "swatches_menu";
    EXPECT_NEAR(kWidth - r.max.x, english[i].min.x + (footer ? 6 : 0), 1) << names[i];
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

// The Color and Gradient panels with a frame selected: filled with a
// process swatch for the Color panel, with a gradient for the Gradient one.
struct ColourPanel {
  testing::PanelWindow panel;
  explicit ColourPanel(bool gradient)
      : panel(gradient ? testing::PanelDriver::Body([](AppState& s, uikit::Window& w) { show_gradient_panel(s, w); })
                       : testing::PanelDriver::Body([](AppState& s, uikit::Window& w) { show_color_panel(s, w); }),
              kWidth, 600) {
    panel.run("file.new");
    panel.run("frame.create", R"({"rect": [0, 0, 50, 50]})");
    panel.run("edit.selectAll");
    if (gradient)
      panel.run("object.gradient", R"({"target": "fill"})");
    else
      panel.run("object.fill", R"({"swatch": "C=100 M=0 Y=0 K=0"})");
  }
  WidgetRect in(const char* language, const std::string& name) {
    panel.state.ui.language = language;
    for (int i = 0; i < 3; ++i) panel.frame();
    std::optional<WidgetRect> r = find_widget_rect(panel.window->widget_store(), name);
    EXPECT_TRUE(r) << name << " is not drawn in '" << language << "'";
    return r.value_or(WidgetRect{});
  }
};

// The Color panel's chips before the mode, each slider's strip before its
// value field, the tint's slider before its field; the Gradient panel's
// type before Reverse, Location before Angle. Left to right in English,
// right to left in Arabic and Hebrew.
TEST(MirroredColourPanels, ControlsSwapSides) {
  struct Case {
    bool gradient;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {false, "color_chip_fill", "color_chip_stroke"}, {false, "color_chip_stroke", "color_mode"},
      {false, "color_strip_C", "color_value_C"},       {false, "color_strip_K", "color_value_K"},
      {false, "color_tint_slider", "color_tint"},      {true, "grad_type", "grad_reverse"},
      {true, "grad_loc", "grad_angle"},
  };
  for (bool gradient : {false, true}) {
    ColourPanel p(gradient);
    for (const char* language : {"", "ar", "he"})
      for (const Case& c : cases) {
        if (c.gradient != gradient) continue;
        const bool rtl = *language != 0;
        const WidgetRect a = p.in(language, c.first), b = p.in(language, c.second);
        EXPECT_EQ(a.min.x > b.min.x, rtl) << c.first << " and " << c.second << " in '" << language << "'";
      }
  }
  // The ramp keeps the gradient's own direction and stands as far from the
  // reading edge in Arabic as from the left one in English.
  ColourPanel p(true);
  const WidgetRect english = p.in("", "grad_ramp"), arabic = p.in("ar", "grad_ramp");
  EXPECT_NEAR(kWidth - arabic.max.x, english.min.x, 1);
}

// The header names a built-in swatch as the Swatches panel shows it, in
// the interface's language: in Arabic "[Black]" and "[None]" stood there
// in English.
TEST(MirroredColourPanels, TheHeaderNamesABuiltInSwatchInTheInterfacesLanguage) {
  ColourPanel p(false);
  p.panel.window->keep_plain_texts(true);
  for (const char* swatch : {"[Black]", "[None]"}) {
    p.panel.run("object.fill", fmt::format(R"({{"swatch": "{}"}})", swatch));
    for (const char* language : {"", "ar"}) {
      (void)p.in(language, "color_chip_fill");
      std::set<std::string> texts;
      for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.panel.window->widget_store())) texts.insert(t.text);
      EXPECT_TRUE(texts.contains(std::string(shown_name(language, swatch, NameList::kSwatches)))) << swatch << " in '" << language << "'";
    }
    EXPECT_NE(shown_name("ar", swatch, NameList::kSwatches), swatch);
  }
}

// A drag on a mirrored strip still reads its value from the left: pressing
// near the strip's left end in Arabic sends a low value.
TEST(MirroredColourPanels, AStripKeepsItsValuesRisingRightwards) {
  ColourPanel p(false);
  const WidgetRect strip = p.in("ar", "color_strip_M");
  p.panel.sent();
  const float x = strip.min.x + 2, y = (strip.min.y + strip.max.y) / 2;
  p.panel.window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
  for (int i = 0; i < 3; ++i) p.panel.frame();
  const std::vector<CommandCallRecord> ran = p.panel.sent();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].id, "object.color");
  EXPECT_LT(*ran[0].params["color"]["m"].get_f64(), 5);
}

}  // namespace
}  // namespace qw::desktop::panels
