// The object panels in Arabic and Hebrew: Effects, Stroke, Text Wrap,
// Align, Attributes, Pathfinder and Links read from the right, each label
// right of its field and button groups from the right edge in their own
// order; drop-down faces keep their chevron at the left; the flex rows'
// toggles stay inside a narrow dock; a control that moved still sends what
// it sent left to right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/flex_section.hpp"
#include "qw/desktop/panels/properties/links_preflight.hpp"
#include "qw/desktop/panels/properties/object_panels.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;
using testing::calls;

constexpr int kWidth = 360;

enum class Body { effects, stroke, wrap, align, attributes, pathfinder, links };

void draw(Body body, AppState& state, uikit::Window& window) {
  switch (body) {
    case Body::effects: return show_effects_panel(state, window);
    case Body::stroke: return show_stroke_panel(state, window);
    case Body::wrap: return show_text_wrap_panel(state, window);
    case Body::align: return show_align_panel(state, window);
    case Body::attributes: return show_attributes_panel(state, window);
    case Body::pathfinder: return show_pathfinder_panel(state, window);
    case Body::links: return show_links_panel(state, window);
  }
}

// A 1 × 1 PNG placed in a frame, so the Links panel has a row; a file of
// each test's own, as the tests may run at once.
std::string png_file() {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("mirrored_links_" + test + ".png");
  static const unsigned char kDot[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
      0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kDot), sizeof kDot);
  return path.string();
}

// One object panel drawn in a tall window (no scroll bar, so the content
// region is padded alike on both sides), a frame selected with its wrap
// and drop shadow on, or a placed image for the Links panel.
struct ObjectPanel : testing::PanelWindow {
  std::uint64_t frame = 0;
  explicit ObjectPanel(Body body, int width = kWidth)
      : testing::PanelWindow([body](AppState& s, uikit::Window& w) { draw(body, s, w); }, width, 1600) {
    run("file.new");
    frame = run("frame.create", R"({"rect": [72, 72, 172, 122]})")["id"].get_u64().value_or(0);
    run("selection.set", Value::object({{"ids", Value::array({frame})}}));
    run("object.textWrap", R"({"mode": "boundingBox"})");
    run("object.dropShadow", R"({"on": true})");
    if (body == Body::links) {
      run("file.place", Value::object({{"path", png_file()}, {"frame", frame}}));
      driver.frames();
      (void)click("link_row0");
    }
    driver.frames();
    (void)sent();
  }
  void in(const char* language) {
    state.ui.language = language;
    driver.frames();
  }
  // A name ending in ':' stands for the widget whose name starts so.
  WidgetRect rect(std::string_view name) {
    std::optional<WidgetRect> r;
    if (name.ends_with(':')) {
      for (const auto& [key, found] : recent_widget_rects(window->widget_store()))
        if (key.starts_with(name)) r = found;
    } else {
      r = find_widget_rect(window->widget_store(), name);
    }
    EXPECT_TRUE(r) << name << " is not drawn";
    return r.value_or(WidgetRect{});
  }
  std::vector<std::string> sent_calls() {
    std::vector<std::string> out = calls(state);
    state.command_record->clear();
    return out;
  }
};

// Pairs of controls: the first stands left of the second in English; in
// Arabic and Hebrew it stands right of it where the two swap, and still
// left of it inside a group that keeps its order.
TEST(MirroredObjectPanels, ControlsSwapSidesOrKeepTheirGroupsOrder) {
  struct Case {
    Body body;
    const char* first;
    const char* second;
    bool swaps;
  };
  const Case cases[] = {
      // Effects: the blend list, then the opacity field; the shadow's
      // fields stand after their labels.
      {Body::effects, "blend", "eop", true},
      {Body::effects, "blend", "dsd", true},
      // Stroke: a label column, then the fields and lists; the cap choices
      // are one group.
      {Body::stroke, "stroke_cap_butt", "stroke_cap_projecting", false},
      {Body::stroke, "stroke_join_miter", "stroke_join_bevel", false},
      // Text Wrap: the modes keep their order; Top, its link, then Left.
      {Body::wrap, "wrapmode0", "wrapmode4", false},
      {Body::wrap, "wrapmode4", "wrap_invert", true},
      {Body::wrap, "wo0", "wrap_offsets_linked", true},
      {Body::wrap, "wrap_offsets_linked", "wo1", true},
      {Body::wrap, "wo2", "wo3", true},
      // Align: the edges keep their order; the distribute buttons swap.
      {Body::align, "align_left", "align_bottom", false},
      {Body::align, "distribute_h", "distribute_v", true},
      // Pathfinder: each section's buttons in their order.
      {Body::pathfinder, "pf_paths0_0", "pf_paths0_3", false},
      {Body::pathfinder, "pf_ops0_0", "pf_ops0_4", false},
      // Links: the name column, then status and use; the action buttons.
      {Body::links, "link_row0", "link_row0_use:", true},
      {Body::links, "link_relink", "link_goto", true},
      {Body::links, "link_update", "link_embed", true},
  };
  for (Body body : {Body::effects, Body::stroke, Body::wrap, Body::align, Body::attributes, Body::pathfinder,
                    Body::links}) {
    ObjectPanel p(body);
    for (const char* language : {"", "ar", "he"}) {
      p.in(language);
      const bool rtl = *language != 0;
      for (const Case& c : cases) {
        if (c.body != body) continue;
        const WidgetRect a = p.rect(c.first), b = p.rect(c.second);
        EXPECT_EQ(a.min.x > b.min.x, rtl && c.swaps) << c.first << " and " << c.second << " in '" << language << "'";
      }
    }
  }
}

// In Hebrew (whose texts are the English ones) each row is the English
// row mirrored across the panel: a control, or a group from its first to
// its last member, stands as far from the right edge as it stood from the
// left one.
TEST(MirroredObjectPanels, RowsAreMirroredAcrossThePanel) {
  struct Case {
    Body body;
    const char* first;  // the group's first and last member; one control twice
    const char* last;
  };
  const Case cases[] = {
      {Body::effects, "blend", "blend"},          {Body::effects, "eop", "eop"},
      {Body::effects, "dsd", "dsd"},              {Body::effects, "drop_shadow", "drop_shadow"},
      {Body::effects, "ds_global", "ds_global"},  {Body::effects, "isolate_blending", "isolate_blending"},
      {Body::stroke, "sw", "sw"},                 {Body::stroke, "stroke_cap_butt", "stroke_cap_projecting"},
      {Body::stroke, "stype", "stype"},           {Body::stroke, "end", "end"},
      {Body::stroke, "spick", "spick"},           {Body::wrap, "wo1", "wo1"},
      {Body::wrap, "wrapmode0", "wrapmode4"},     {Body::align, "align_left", "align_bottom"},
      {Body::align, "distribute_v", "distribute_v"}, {Body::attributes, "attr_overprintGap", "attr_overprintGap"},
      {Body::pathfinder, "pf_shapes0_0", "pf_shapes0_8"}, {Body::links, "link_row0", "link_row0"},
      {Body::links, "link_embed", "link_embed"},  {Body::links, "link_relink_folder", "link_relink_folder"},
  };
  for (Body body : {Body::effects, Body::stroke, Body::wrap, Body::align, Body::attributes, Body::pathfinder,
                    Body::links}) {
    ObjectPanel p(body);
    std::vector<std::pair<WidgetRect, WidgetRect>> english;
    for (const Case& c : cases)
      if (c.body == body) english.emplace_back(p.rect(c.first), p.rect(c.last));
    p.in("he");
    std::size_t i = 0;
    for (const Case& c : cases) {
      if (c.body != body) continue;
      const auto& [first, last] = english[i++];
      EXPECT_NEAR(p.rect(c.first).min.x, kWidth - last.max.x, 1) << c.first;
      EXPECT_NEAR(p.rect(c.last).max.x, kWidth - first.min.x, 1) << c.last;
    }
  }
}

// Where a drop-down face's chevron segment begins, as drawn: the column of
// the line between the face and its segment, the one column inside the
// face (its outline aside) that differs from the face's fill from top to
// bottom.
std::optional<float> chevron_divider(uikit::Window& window, const WidgetRect& face) {
  auto image = window.screenshot(1);
  EXPECT_TRUE(image) << (image ? "" : image.error().message);
  if (!image) return std::nullopt;
  auto pixel = [&](int x, int y) { return &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4]; };
  const int x0 = static_cast<int>(face.min.x) + 3, x1 = static_cast<int>(face.max.x) - 3;
  const int y0 = static_cast<int>(face.min.y) + 3, y1 = static_cast<int>(face.max.y) - 3;
  const std::uint8_t* fill = pixel(x0, y0);
  std::optional<float> found;
  for (int x = x0; x < x1; ++x) {
    bool line = true;
    for (int y = y0; y < y1 && line; ++y) {
      const std::uint8_t* p = pixel(x, y);
      line = std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 12;
    }
    if (line) {
      EXPECT_FALSE(found) << "two full-height lines in the face, at " << *found << " and " << x;
      found = static_cast<float>(x);
    }
  }
  return found;
}

// The blend list's face, as every panel's face: its chevron segment at the
// right end in English, at the left end in Arabic and Hebrew.
TEST(MirroredObjectPanels, DropDownChevronsStandAtTheFarEnd) {
  ObjectPanel p(Body::effects);
  for (const char* language : {"", "ar", "he"}) {
    p.in(language);
    const WidgetRect face = p.rect("blend");
    const std::optional<float> divider = chevron_divider(*p.window, face);
    ASSERT_TRUE(divider) << "no chevron segment in '" << language << "'";
    const float from = *language ? face.min.x + 18 : face.max.x - 18;
    EXPECT_NEAR(*divider, from, 1.5) << language;
  }
}

// The mirrored controls do what they did: a typed opacity, a cap choice,
// an arrowhead from its list, a wrap offset, an edge, a distribute button,
// an attribute, a pathfinder button and a link action.
TEST(MirroredObjectPanels, MirroredControlsSendTheirCommands) {
  ObjectPanel effects(Body::effects);
  effects.in("ar");
  effects.driver.retype("eop", "35");
  ASSERT_TRUE(effects.click("knockout_group"));  // inert: a frame is no group
  ASSERT_TRUE(effects.click("drop_shadow"));
  EXPECT_EQ(effects.sent_calls(), (std::vector<std::string>{R"(object.opacity {"opacity":0.35})",
                                                            R"(object.dropShadow {"on":false})"}));

  ObjectPanel stroke(Body::stroke);
  stroke.in("ar");
  ASSERT_TRUE(stroke.click("stroke_cap_round"));
  ASSERT_TRUE(stroke.click("end"));
  ASSERT_TRUE(stroke.click("end:triangle"));
  EXPECT_EQ(stroke.sent_calls(),
            (std::vector<std::string>{R"(object.stroke {"cap":"round"})", R"(object.stroke {"end":"triangle"})"}));

  ObjectPanel wrap(Body::wrap);
  wrap.in("he");
  wrap.driver.retype("wo1", "9pt");
  EXPECT_EQ(wrap.sent_calls(),
            std::vector<std::string>{R"(object.textWrap {"mode":"boundingBox","offset":[9.0,9.0,9.0,9.0]})"});

  ObjectPanel align(Body::align);
  align.in("ar");
  ASSERT_TRUE(align.click("align_right"));
  ASSERT_TRUE(align.click("distribute_v"));
  EXPECT_EQ(align.sent_calls(), (std::vector<std::string>{R"(object.align {"edge":"right"})",
                                                          R"(object.distribute {"axis":"vertical"})"}));

  ObjectPanel attributes(Body::attributes);
  attributes.in("ar");
  ASSERT_TRUE(attributes.click("attr_nonprinting"));
  EXPECT_EQ(attributes.sent_calls(), std::vector<std::string>{R"(object.attributes {"nonprinting":true})"});

  ObjectPanel pathfinder(Body::pathfinder);
  pathfinder.in("ar");
  ASSERT_TRUE(pathfinder.click("pf_paths0_1"));
  EXPECT_EQ(pathfinder.sent_calls(), std::vector<std::string>{R"(object.convertShape {"to":"openPath"})"});

  ObjectPanel links(Body::links);
  links.in("ar");
  ASSERT_TRUE(links.click("link_embed"));
  const std::vector<std::string> embedded = links.sent_calls();
  ASSERT_EQ(embedded.size(), 1u);
  EXPECT_TRUE(embedded[0].starts_with(R"(links.embed {"asset":)")) << embedded[0];
}

// The flex rows' toggles (the size link, wrapping, the padding link) stay
// inside the panel in a dock at its narrowest, left to right and right to
// left, and no two controls of a row overlap.
TEST(MirroredObjectPanels, FlexTogglesStayInsideANarrowDock) {
  for (int width : {220, 200, 400}) {
    testing::PanelWindow p([](AppState& s, uikit::Window& w) { show_flex_layout_panel(s, w); }, width, 900);
    p.run("file.new");
    const std::uint64_t frame = p.run("frame.create", R"({"rect": [72, 72, 172, 122]})")["id"].get_u64().value_or(0);
    p.run("selection.set", Value::object({{"ids", Value::array({frame})}}));
    p.run("flex.add");
    for (const char* language : {"", "ar"}) {
      p.state.ui.language = language;
      p.driver.frames();
      auto r = [&](std::string_view name) {
        std::optional<WidgetRect> found = find_widget_rect(p.window->widget_store(), name);
        EXPECT_TRUE(found) << name;
        return found.value_or(WidgetRect{});
      };
      for (const char* name : {"flex_size_link", "flex_wrap", "flex_padding_link", "flex_grid0", "flex_justify"}) {
        EXPECT_GE(r(name).min.x, 0) << name << " at " << width << " in '" << language << "'";
        EXPECT_LE(r(name).max.x, width) << name << " at " << width << " in '" << language << "'";
      }
      // Neighbours in reading order, each pair apart.
      const std::pair<const char*, const char*> rows[] = {{"flex_width", "flex_mode_width"},
                                                          {"flex_mode_width", "flex_size_link"},
                                                          {"flex_justify", "flex_dir_row"},
                                                          {"flex_dir_columnReverse", "flex_wrap"},
                                                          {"flex_padding0", "flex_padding1"},
                                                          {"flex_padding1", "flex_padding_link"}};
      for (const auto& [a, b] : rows) {
        const WidgetRect x = r(a), y = r(b);
        EXPECT_TRUE(x.max.x <= y.min.x || y.max.x <= x.min.x)
            << a << " overlaps " << b << " at " << width << " in '" << language << "'";
      }
    }
  }
}

}  // namespace
}  // namespace qw::desktop::properties
