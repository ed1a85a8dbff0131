// The Properties panel's rows in Arabic and Hebrew: each row starts at the
// panel's right edge, labels stand right of their fields, button groups and
// the style switch begin at the right; a control that moved still sends
// what it sent left to right.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;
using testing::calls;
using testing::parse;

constexpr int kWidth = 400;

TEST(MirroredBlock, OffsetsAreMirroredAcrossTheBlock) {
  struct Case {
    bool rtl;
    float offset, width, left;
  };
  // A block from 100 to 340: an item at 0 stands at the right edge, one at
  // the far end at the left edge.
  const Case cases[] = {{false, 0, 20, 100}, {false, 40, 54, 140}, {true, 0, 20, 320},
                        {true, 40, 54, 246}, {true, 220, 20, 100}};
  for (const Case& c : cases) {
    const uikit::MirroredBlock block{100, 240, c.rtl};
    EXPECT_EQ(block.x(c.offset, c.width), c.left) << c.rtl << " " << c.offset;
  }
}

enum class Mode { document, object, text_frame, text };

struct Panel {
  AppState state = testing::engine_state(1);
  testing::PanelDriver driver{state, [](AppState& s, uikit::Window& w) { show_properties_panel(s, w); }, kWidth,
                              2400};
  std::uint64_t frame = 0;

  explicit Panel(Mode mode) {
    if (mode == Mode::document) return;
    const bool text = mode != Mode::object;
    const std::string rect = text ? R"({"rect": [72, 72, 300, 200], "content": "text"})"
                                  : R"({"rect": [72, 72, 172, 122]})";
    auto made = engine::execute_command(state.engine, "frame.create", parse(rect));
    EXPECT_TRUE(made);
    frame = made ? (*made)["id"].get_u64().value_or(0) : 0;
    testing::run(state, "selection.set", R"({"ids": [)" + std::to_string(frame) + "]}");
    if (mode == Mode::text) {
      testing::run(state, "text.placeCaret", R"({"frame": )" + std::to_string(frame) + R"(, "point": [80, 80]})");
      testing::run(state, "text.insert", R"({"text": "Hello"})");
    }
  }
  // A segment is named after its shown, translated text; "more#N" is the
  // Nth "more" button from the top, named by its row's top edge.
  WidgetRect rect(std::string_view name) {
    std::string shown(name);
    if (name.starts_with("seg:")) shown = "seg:" + std::string(translate_ui_text(state.ui.language, name.substr(4)));
    if (name.starts_with("more#")) {
      std::vector<WidgetRect> rows;
      for (const auto& [n, r] : uikit::recent_widget_rects(driver.window->widget_store()))
        if (n.find("more:") != std::string::npos) rows.push_back(r);
      std::ranges::sort(rows, {}, [](const WidgetRect& r) { return r.min.y; });
      const std::size_t index = static_cast<std::size_t>(std::stoi(std::string(name.substr(5))));
      EXPECT_LT(index, rows.size()) << name << " is not drawn";
      return index < rows.size() ? rows[index] : WidgetRect{};
    }
    std::optional<WidgetRect> r = find_widget_rect(driver.window->widget_store(), shown);
    EXPECT_TRUE(r) << name << " is not drawn";
    return r.value_or(WidgetRect{});
  }
  void in(const char* language) {
    state.ui.language = language;
    driver.frames();
  }
};

// Pairs of controls that swap sides: the first stands left of the second
// left to right, right of it in Arabic and Hebrew.
TEST(MirroredRows, ControlsSwapSidesInArabicAndHebrew) {
  struct Case {
    Mode mode;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      // Document: the size preset before orientation, W before the page
      // count, the margins' top before their right, the page list's buttons,
      // the quick actions' two halves.
      {Mode::document, "page_size", "orient_portrait"},
      {Mode::document, "orient_portrait", "orient_landscape"},
      {Mode::document, "width", "pagecount"},
      {Mode::document, "Top", "Outside"},
      {Mode::document, "page_pick", "page_insert"},
      {Mode::document, "import_file", "insert_page"},
      // Transform: the X column before W and the link; the rotate and flip
      // group before "more".
      {Mode::object, "x", "width"},
      {Mode::object, "width", "constrain_wh"},
      {Mode::object, "p_rot", "p_sx"},
      {Mode::object, "rotflip0", "more#0"},
      // Appearance: chip, link label, field and preview box in that order.
      {Mode::object, "fillchip", "properties_sw"},
      {Mode::object, "appearance_stroke", "properties_sw"},
      {Mode::object, "properties_sw", "stroketype"},
      {Mode::object, "opacity", "opmore"},
      {Mode::object, "appearance_fitting", "appearance_fx"},
      // Align To before the edges; the wrap modes before Invert; the
      // quick actions' halves.
      {Mode::object, "align_to", "objalign0"},
      {Mode::object, "properties_wrapmode0", "properties_wrap_invert"},
      {Mode::object, "properties_wrap_invert", "more#1"},
      {Mode::object, "quick_arrange", "quick_lock"},
      {Mode::object, "properties_flex_create", "properties_title:Rectangle"},
      // A text frame: columns before gutter before Options; the style
      // switch and its buttons.
      {Mode::text_frame, "tfcols", "tfgut"},
      {Mode::text_frame, "tfgut", "tf_options"},
      {Mode::text, "seg:Paragraph Styles", "seg:Character Styles"},
      {Mode::text, "tstyle_panel", "tstyle_new"},
      {Mode::text, "tstyle_clear", "tstyle_load"},
      {Mode::text, "list_bullets", "list_options"},
      {Mode::text, "csize", "cleadauto"},
      {Mode::text, "quick_case", "quick_story_editor"},
  };
  for (Mode mode : {Mode::document, Mode::object, Mode::text_frame, Mode::text}) {
    Panel p(mode);
    for (const char* language : {"", "ar", "he"}) {
      p.in(language);
      const bool rtl = *language != 0;
      for (const Case& c : cases) {
        if (c.mode != mode) continue;
        const WidgetRect a = p.rect(c.first), b = p.rect(c.second);
        if (std::string_view(c.second).starts_with("properties_title")) {
          // The box's own row stands at the right edge, its title too.
          EXPECT_EQ(a.max.x > kWidth - 40, rtl) << c.first << " in '" << language << "'";
          continue;
        }
        EXPECT_EQ(a.min.x > b.min.x, rtl) << c.first << " and " << c.second << " in '" << language << "'";
      }
    }
  }
}

// In Arabic every row keeps inside the panel, and the first item of a row
// stands as far from the right edge as it stood from the left one.
TEST(MirroredRows, RowsStartAtTheRightEdgeInsideThePanel) {
  Panel p(Mode::object);
  p.in("");
  const WidgetRect x_ltr = p.rect("x"), arrange_ltr = p.rect("quick_arrange");
  p.in("ar");
  for (const char* name : {"x", "width", "constrain_wh", "fillchip", "stroketype", "opmore", "align_to", "objalign5",
                           "more#1", "quick_arrange", "quick_lock", "properties_flex_size_link", "properties_flex_wrap"}) {
    const WidgetRect r = p.rect(name);
    EXPECT_GE(r.min.x, 0) << name;
    EXPECT_LE(r.max.x, kWidth) << name;
  }
  // The panel's window pads its content alike on both sides.
  const WidgetRect x_rtl = p.rect("x"), arrange_rtl = p.rect("quick_arrange");
  EXPECT_NEAR(kWidth - x_rtl.max.x, x_ltr.min.x, 1);
  EXPECT_NEAR(kWidth - arrange_rtl.max.x, arrange_ltr.min.x, 1);
}

// W and H are drawn through the translation table: in Arabic their labels
// (العرض:, الارتفاع:) are wider than the cells English needs, and the
// fields move along to hold them. Between the transform's X field and its
// W field, and between the document block's edge and its W field, there is
// room for the wider label and the point after it.
TEST(MirroredRows, TranslatedSizeLabelsHaveRoomBesideTheirFields) {
  const std::string_view w = translate_ui_text("ar", "W:"), h = translate_ui_text("ar", "H:");
  ASSERT_NE(w, "W:");
  ASSERT_NE(h, "H:");
  Panel object(Mode::object);
  const auto room = [&](uikit::Window& window) {
    return std::max(label_cell_width(window, w, 0), label_cell_width(window, h, 0)) + 1;
  };
  // The flex section's W starts 78 points into its block, after the
  // container's grid (48 wide) and its label from 4 points past the grid.
  object.in("");
  const float flex_edge = kWidth - (object.rect("properties_flex_width").min.x - 78);
  object.in("ar");
  for (const char* name : {"properties_flex_width", "properties_flex_height"})
    EXPECT_GE(flex_edge - 52 - object.rect(name).max.x, room(*object.driver.window)) << name;
  EXPECT_GE(object.rect("x").min.x - object.rect("width").max.x, room(*object.driver.window));
  EXPECT_GE(object.rect("y").min.x - object.rect("height").max.x, room(*object.driver.window));
  for (const char* name : {"width", "height", "constrain_wh", "x"}) EXPECT_GE(object.rect(name).min.x, 0) << name;

  Panel document(Mode::document);
  document.in("");
  // The block starts as far in from the right edge in Arabic as from the
  // left one in English, where its W field starts 21 points in.
  const float edge = kWidth - (document.rect("width").min.x - 21);
  document.in("ar");
  EXPECT_GE(edge - document.rect("width").max.x, room(*document.driver.window));
  EXPECT_GE(document.rect("pagecount").min.x, 0);
}

// Mirrored controls do what they did: typing W 200 with the link on, the
// wrap's Invert box, a style segment and a quick action.
TEST(MirroredRows, MirroredControlsSendTheirCommands) {
  Panel p(Mode::object);
  p.state.ui.ref_point = 0;
  p.in("ar");
  p.driver.click("constrain_wh");
  p.driver.click("properties_wrapmode1");
  p.state.command_record->clear();
  p.driver.retype("width", "200pt");
  p.driver.click("properties_wrap_invert");
  p.driver.click("quick_lock");
  EXPECT_EQ(calls(p.state), (std::vector<std::string>{R"(transform.set {"height":100.0,"ref":0,"width":200.0})",
                                                      R"(object.textWrap {"invert":true,"mode":"boundingBox"})",
                                                      R"(object.lock {})"}));

  Panel t(Mode::text);
  t.in("ar");
  t.driver.click("seg:" + std::string(translate_ui_text("ar", "Character Styles")));
  EXPECT_EQ(t.state.ui.text_style_tab, 1);
  t.state.command_record->clear();
  t.driver.click("list_bullets");
  EXPECT_EQ(calls(t.state), std::vector<std::string>{R"(type.para {"attrs":{"listType":"bullets"}})"});
}

// The popups of the panel's menu buttons hang from the button's reading
// start, as its other popups do: left to right the popup's left edge at
// the button's left edge, in Arabic and Hebrew its right edge at the
// button's right edge. An entry of a mirrored popup (and the alignment the
// Align To pick leads to) sends what it sends left to right.
TEST(MirroredRows, MenuButtonPopupsHangFromTheButtonsReadingStart) {
  struct Case {
    Mode mode;
    const char* button;
    const char* entry;
    const char* then;  // clicked after the pick, or nothing
  };
  const Case cases[] = {
      {Mode::object, "quick_arrange", "quick_arrange_menu.object.bringToFront", nullptr},
      {Mode::object, "align_to", "align_to_menu.page", "objalign0"},
      {Mode::text_frame, "quick_convert", "quick_convert_menu.ellipse", nullptr},
      {Mode::text, "quick_case", "quick_case_menu.allCaps", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> english;
    for (const char* language : {"", "ar", "he"}) {
      const std::string what = std::string(c.button) + " in " + (*language ? language : "English");
      Panel p(c.mode);
      p.in(language);
      const WidgetRect button = p.rect(c.button);
      p.driver.click(c.button);
      p.driver.frames();
      const ImGuiContext& g = *GImGui;
      ASSERT_FALSE(g.OpenPopupStack.empty()) << what << ": no popup open";
      const ImRect popup = g.OpenPopupStack.back().Window->Rect();
      EXPECT_NEAR(popup.Min.y, button.max.y, 1) << what;
      if (right_to_left_language(language)) {
        EXPECT_NEAR(popup.Max.x, button.max.x, 1) << what << ": not hanging from the button's right edge";
      } else {
        EXPECT_NEAR(popup.Min.x, button.min.x, 1) << what << ": not hanging from the button's left edge";
      }
      p.state.command_record->clear();
      ASSERT_TRUE(p.driver.shown(c.entry)) << what << ": no entry " << c.entry;
      p.driver.click(c.entry);
      if (c.then) p.driver.click(c.then);
      if (!*language) english = calls(p.state);
      else EXPECT_EQ(calls(p.state), english) << what;
      EXPECT_FALSE(english.empty()) << what;
    }
  }
}

// The page size preset list is at least 140 points wide, where it took the
// face's 93 and cut "US Business Card"; its names are as stored in every
// language, each row within the list.
TEST(MirroredRows, ThePageSizePresetListIsAtLeast140Wide) {
  for (const char* language : {"", "ar"}) {
    Panel p(Mode::document);
    p.in(language);
    p.driver.click("page_size");
    p.driver.frames();
    const ImGuiContext& g = *GImGui;
    ASSERT_FALSE(g.OpenPopupStack.empty()) << language << ": the list did not open";
    const ImGuiWindow* list = g.OpenPopupStack.back().Window;
    ASSERT_TRUE(list);
    EXPECT_GE(list->Size.x, 140) << language;
    const WidgetRect last = p.rect("page_size:10");
    EXPECT_GE(last.min.x, list->Pos.x - 1) << language;
    EXPECT_LE(last.max.x, list->Pos.x + list->Size.x + 1) << language;
  }
}

// The Align To button is heard and shown as the entry chosen in its menu,
// in the interface's language, where it said "Align To: selection" in
// English in every language.
TEST(MirroredRows, TheAlignToButtonIsNamedByTheChosenEntry) {
  struct Case {
    const char* language;
    const char* pick;  // the menu entry clicked first, or nothing
    const char* entry;
  };
  const Case cases[] = {
      {"", nullptr, "Align to Selection"},    {"", "align_to_menu.page", "Align to Page"},
      {"ar", nullptr, "Align to Selection"},  {"ar", "align_to_menu.spread", "Align to Spread"},
      {"de", "align_to_menu.keyObject", "Align to Key Object"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.entry) + " in '" + c.language + "'";
    Panel p(Mode::object);
    p.in(c.language);
    if (c.pick) {
      p.driver.click("align_to");
      p.driver.frames();
      p.driver.click(c.pick);
      p.driver.frames();
    }
    const uikit::AccessTree tree =
        uikit::build_access_tree(p.driver.window->widget_store(), "t", ImVec2(kWidth, 2400));
    const auto node = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                   [](const uikit::AccessNode& n) { return n.id == "align_to"; });
    ASSERT_NE(node, tree.nodes.end()) << what;
    EXPECT_EQ(node->name, translate_ui_text(c.language, c.entry)) << what;
    if (*c.language) {
      EXPECT_NE(node->name, c.entry) << what << ": shown in English";
    }
  }
  EXPECT_EQ(translate_ui_text("ar", "Align to Selection"), "\u0645\u062d\u0627\u0630\u0627\u0629 \u0625\u0644\u0649 "
                                                            "\u0627\u0644\u062a\u062d\u062f\u064a\u062f");
}

}  // namespace
}  // namespace qw::desktop::properties
