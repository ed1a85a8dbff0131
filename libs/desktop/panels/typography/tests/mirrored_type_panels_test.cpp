// The Character, Paragraph and Typography panels in Arabic and Hebrew: the
// rows start at the panel's right edge, each label stands right of its
// field, button groups begin at the right and keep their own order, and a
// control that moved still sends what it sent left to right.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/type_fields.hpp"

namespace qw::desktop::typography {
namespace {

using json::Value;
using testing::calls;

constexpr int kWidth = 340;

enum class Which { character, paragraph, typography };

void draw(Which which, AppState& state, uikit::Window& window) {
  switch (which) {
    case Which::character: show_character_panel(state, window); return;
    case Which::paragraph: show_paragraph_panel(state, window); return;
    case Which::typography: show_typography_panel(state, window); return;
  }
}

// A panel in the shared panel window with "Hello" selected; the underline
// and strikethrough options and the shading and border rows shown, so that
// every row is drawn.
struct Panel : testing::PanelWindow {
  explicit Panel(Which which, int width = kWidth)
      : testing::PanelWindow([which](AppState& s, uikit::Window& w) { draw(which, s, w); }, width, 1400) {
    text_document("Hello");
    select_text(0, 5);
    run("type.char", R"({"attrs": {"underline": true, "strikethrough": true}})");
    run("type.para", R"({"attrs": {"shadingOn": true, "borderOn": true}})");
    driver.frames();
    if (which == Which::character) {
      click("char_underline_options");
      click("char_strike_options");
    }
    (void)sent();
  }
  void in(const char* language) {
    state.ui.language = language;
    driver.frames();
  }
  WidgetRect rect(std::string_view name) {
    std::optional<WidgetRect> r = widget(name);
    EXPECT_TRUE(r) << name << " is not drawn in '" << state.ui.language << "'";
    return r.value_or(WidgetRect{});
  }
  std::map<std::string, WidgetRect> drawn() {
    driver.frames(2);
    return recent_widget_rects(window->widget_store());
  }
};

// Pairs of controls that swap sides: the first stands left of the second
// left to right, right of it in Arabic and Hebrew.
TEST(MirroredTypePanels, ControlsSwapSidesInArabicAndHebrew) {
  struct Case {
    Which which;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      // Character: size before leading, kerning before tracking, the
      // toggles' group before OpenType, colour chips before nothing else on
      // their rows but the weight before the offset of the line options.
      {Which::character, "pcs", "pcl"},
      {Which::character, "pck", "pct"},
      {Which::character, "char_super", "char_opentype"},
      {Which::character, "underlinew", "underlineo"},
      {Which::character, "strikethroughw", "strikethrougho"},
      // Paragraph: each grid row's two fields, the direction and composer
      // choices, the two check boxes of one row, shading's box before its
      // colour before its tint, the title's menu after the alignments.
      {Which::paragraph, "pp0a", "pp0b"},
      {Which::paragraph, "pp1a", "pp1b"},
      {Which::paragraph, "pp2a", "pp2b"},
      {Which::paragraph, "ppdl", "ppdc"},
      {Which::paragraph, "pdir0", "pdir1"},
      {Which::paragraph, "pcomp0", "pcomp1"},
      {Which::paragraph, "p_hyphenate", "p_grid"},
      {Which::paragraph, "p_shadingOn", "pbsShading"},
      {Which::paragraph, "pbsShading", "pshtint"},
      {Which::paragraph, "p_borderOn", "pbw"},
      {Which::paragraph, "ppalign6", "para_menu"},
  };
  for (Which which : {Which::character, Which::paragraph}) {
    Panel p(which);
    for (const char* language : {"", "ar", "he"}) {
      p.in(language);
      const bool rtl = *language != 0;
      for (const Case& c : cases) {
        if (c.which != which) continue;
        const WidgetRect a = p.rect(c.first), b = p.rect(c.second);
        EXPECT_EQ(a.min.x > b.min.x, rtl) << c.first << " and " << c.second << " in '" << language << "'";
      }
      // The paragraph menu's button ends the title's row at the far edge.
      if (which == Which::paragraph) {
        const WidgetRect menu = p.rect("para_menu");
        EXPECT_TRUE(rtl ? menu.min.x < 12 : menu.max.x > kWidth - 12) << menu.min.x << " in '" << language << "'";
      }
      // A group keeps its inner order in every language.
      EXPECT_LT(p.rect(which == Which::character ? "char_bold" : "ppalign0").min.x,
                p.rect(which == Which::character ? "char_italic" : "ppalign1").min.x)
          << "in '" << language << "'";
    }
  }
}

// Hebrew shows the English texts, so every control outside a group stands
// exactly where its left-to-right place reflected across the panel puts it:
// the label cells before the fields are mirrored with them. A group is
// reflected as a whole, its members keeping their order.
TEST(MirroredTypePanels, HebrewIsTheEnglishLayoutReflected) {
  const std::set<std::string> groups[] = {
      {"char_bold", "char_italic", "char_caps", "char_underline", "char_strike", "char_super"},
      {"ppalign0", "ppalign1", "ppalign2", "ppalign3", "ppalign6"},
  };
  for (Which which : {Which::character, Which::paragraph, Which::typography}) {
    Panel p(which);
    p.in("");
    const std::map<std::string, WidgetRect> ltr = p.drawn();
    p.in("he");
    const std::map<std::string, WidgetRect> rtl = p.drawn();
    ASSERT_GT(ltr.size(), 4u);
    for (const auto& [name, r] : ltr) {
      // A spin field's arrows and presets button are parts of the field,
      // which is held to the reflection whole.
      if (name.ends_with(".up") || name.ends_with(".down") || name.ends_with(".presets")) continue;
      auto it = rtl.find(name);
      ASSERT_NE(it, rtl.end()) << name << " is not drawn in Hebrew";
      const std::set<std::string>* group = nullptr;
      for (const std::set<std::string>& g : groups)
        if (g.contains(name)) group = &g;
      if (!group) {
        EXPECT_NEAR(it->second.min.x, kWidth - r.max.x, 1) << name;
        EXPECT_NEAR(it->second.max.x, kWidth - r.min.x, 1) << name;
        continue;
      }
      // The group's span is reflected; each member keeps its offset in it.
      float l0 = 1e9f, r0 = 1e9f;
      for (const std::string& member : *group) {
        l0 = std::min(l0, ltr.at(member).min.x);
        r0 = std::min(r0, rtl.at(member).min.x);
      }
      float l1 = -1e9f;
      for (const std::string& member : *group) l1 = std::max(l1, ltr.at(member).max.x);
      EXPECT_NEAR(r0, kWidth - l1, 1) << name << "'s group";
      EXPECT_NEAR(it->second.min.x - r0, r.min.x - l0, 1) << name;
    }
  }
}

// The rows keep inside the panel, in Arabic and also in a panel as narrow
// as the dock's flyout, where the grids' fields and OpenType narrow.
TEST(MirroredTypePanels, RowsStayInsideThePanel) {
  for (int width : {kWidth, 240}) {
    for (Which which : {Which::character, Which::paragraph, Which::typography}) {
      Panel p(which, width);
      for (const char* language : {"", "ar"}) {
        if (width == kWidth && *language == 0) continue;
        p.in(language);
        for (const auto& [name, r] : p.drawn()) {
          // A stylistic set's own name may be longer than any panel.
          if (name.starts_with("otf_ss")) continue;
          EXPECT_GE(r.min.x, 0) << name << " at " << width << " in '" << language << "'";
          EXPECT_LE(r.max.x, width) << name << " at " << width << " in '" << language << "'";
        }
      }
    }
  }
}

// Mirrored controls do what they did left to right.
TEST(MirroredTypePanels, MirroredControlsSendTheirCommands) {
  Panel c(Which::character);
  c.in("ar");
  c.driver.retype("pcs", "18");
  ASSERT_TRUE(c.click("char_caps"));
  c.driver.retype("underlinew", "2");
  EXPECT_EQ(calls(c.state), (std::vector<std::string>{R"(type.char {"attrs":{"size":18.0}})",
                                                      R"(type.char {"attrs":{"capitalization":"allCaps"}})",
                                                      R"(type.char {"attrs":{"underlineWeight":2.0}})"}));

  Panel p(Which::paragraph);
  p.in("ar");
  ASSERT_TRUE(p.click("pdir1"));
  ASSERT_TRUE(p.click("p_hyphenate"));
  ASSERT_TRUE(p.click("pcomp1"));
  p.driver.retype("ppdl", "3");
  EXPECT_EQ(calls(p.state),
            (std::vector<std::string>{R"(type.para {"attrs":{"align":"right","direction":"rightToLeft"}})",
                                      R"(type.para {"attrs":{"hyphenate":false}})",
                                      R"(type.para {"attrs":{"composer":"singleLine"}})",
                                      R"(type.para {"attrs":{"dropCapLines":3}})"}));
  const Value para = (*query_selection_type_attrs(p.state))["para"];
  EXPECT_EQ(para["direction"], Value("rightToLeft"));
  EXPECT_EQ(para["dropCapLines"].get_u64(), std::optional<std::uint64_t>(3));
}

// The Typography panel's sections fold from their headings, the arrow and
// title at the reading edge; a feature row's box stands at the right in
// Arabic and a click on it still switches its feature.
TEST(MirroredTypePanels, TypographySectionsAndFeatureRows) {
  Panel p(Which::typography);
  p.in("ar");
  const std::map<std::string, WidgetRect> shown = p.drawn();
  std::string row;
  for (const auto& [name, r] : shown)
    if (name.starts_with("otf_") && name.size() == 8) row = name;
  ASSERT_FALSE(row.empty()) << "the test font offers no feature the panel lists";
  const WidgetRect r = p.rect(row);
  EXPECT_GT(r.max.x, kWidth - 20) << row << " does not start at the right edge";
  ASSERT_TRUE(p.click(row));
  const std::vector<std::string> sent = calls(p.state);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].starts_with("type.feature {\"features\":{\"" + row.substr(4, 4))) << sent[0];

  ASSERT_TRUE(p.click("otf_section:Ligatures"));
  EXPECT_EQ(p.rect("otf_section:Ligatures").value, std::optional<std::string>("closed"));
  for (const char* tag : {"otf_liga", "otf_dlig", "otf_hlig", "otf_clig"}) EXPECT_FALSE(p.widget(tag)) << tag;
  ASSERT_TRUE(p.click("otf_section:Ligatures"));
  EXPECT_EQ(p.rect("otf_section:Ligatures").value, std::optional<std::string>("open"));
}

}  // namespace
}  // namespace qw::desktop::typography
