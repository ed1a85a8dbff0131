// The font family combo's shown text, the commands the swatch pickers run,
// their preview colours and the stroke type names.
#include <gtest/gtest.h>

#include "qw/color/swatches.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

// Covers the pickers at two levels: plain functions that give a label, a command or preview
// colours, and the swatch picker and menu drawn in contexts without a display. The drawing tests
// run whole frames, because a click injected between frames is only seen by the frames after it.
// The swatch tests share one document builder.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(FontFamilyCombo, TheClosedBoxShowsTheFamilysNameInItsOwnScriptUnlessAskedForEnglish) {
  // Each entry pairs the family's name, which the current value is compared with, and its name in
  // its own script, if it has one. A current name that matches no entry is shown as it stands, and
  // an empty one as a dash.
  const std::vector<FontFamilyEntry> families{{"Noto Sans CJK JP", "Noto Sans CJK JP"},
                                              {"Source Han Sans", "源ノ角ゴシック"},
                                              {"Inter", std::nullopt}};
  struct Case {
    const char* name;
    std::string_view current;
    bool english;
    std::string shown;
  } cases[] = {
      {"no family", "", false, "\u2014"},
      {"a family no longer installed", "Gone Sans", false, "Gone Sans"},
      {"its own script's name", "Source Han Sans", false, "源ノ角ゴシック"},
      {"names in English", "Source Han Sans", true, "Source Han Sans"},
      {"no own name", "Inter", false, "Inter"},
      {"matched exactly", "inter", false, "inter"},
  };
  for (const Case& c : cases) EXPECT_EQ(font_family_access_label(families, c.current, c.english), c.shown) << c.name;
}

TEST(SwatchPickers, EachTargetRunsItsCommand) {
  struct Case {
    SwatchTarget target;
    // Used for text_attribute, where it is the key's prefix: "underline" gives "underlineColor".
    // The other targets have fixed keys and leave it empty.
    std::string_view attribute;
    PickedCommand want;
  } cases[] = {
      {SwatchTarget::text_attribute, "underline", {"type.char", parse(R"({"attrs": {"underlineColor": "Red"}})")}},
      {SwatchTarget::text_attribute, "strikethrough", {"type.char", parse(R"({"attrs": {"strikethroughColor": "Red"}})")}},
      {SwatchTarget::object_fill, {}, {"object.fill", parse(R"({"swatch": "Red"})")}},
      {SwatchTarget::object_stroke, {}, {"object.stroke", parse(R"({"swatch": "Red"})")}},
      {SwatchTarget::stroke_gap, {}, {"object.stroke", parse(R"({"gapSwatch": "Red"})")}},
      {SwatchTarget::text_fill, {}, {"type.char", parse(R"({"attrs": {"fill": "Red"}})")}},
  };
  for (const Case& c : cases) EXPECT_EQ(swatch_command(c.target, "Red", c.attribute), c.want) << c.want.id;
}

// The default swatches, with a red to blue gradient named "Sunset" added last.
doc::Document with_swatches() {
  doc::Document d;
  d.swatches = color::build_default_swatches();
  color::Swatch g;
  g.name = "Sunset";
  color::Gradient grad;
  grad.stops.push_back({0, color::Color::rgb(1, 0, 0)});
  grad.stops.push_back({1, color::Color::rgb(0, 0, 1)});
  g.value.value = color::SwatchGradient{grad};
  d.swatches.push_back(g);
  return d;
}

TEST(SwatchPickers, PreviewColours) {
  const doc::Document d = with_swatches();
  // A gradient gives one colour per stop, in stop order, with components scaled from 0..1 to
  // 0..255. A plain colour gives one.
  EXPECT_EQ(swatch_preview_colors(d, "Sunset"), (std::vector<Rgb8>{{255, 0, 0}, {0, 0, 255}}));
  ASSERT_EQ(swatch_preview_colors(d, "[Paper]").size(), 1u);
  EXPECT_EQ(swatch_preview_colors(d, "[Paper]")[0], (Rgb8{255, 255, 255}));
  // "[None]" and an unknown name both give an empty list, so the result alone can't tell them
  // apart, and a caller can't count on a first colour.
  EXPECT_TRUE(swatch_preview_colors(d, "[None]").empty());
  EXPECT_TRUE(swatch_preview_colors(d, "Missing").empty());
}

TEST(SwatchPickers, WithoutADocumentNothingIsShownOrRun) {
  uikit::HeadlessContext ui;
  ui.begin_frame();
  ImGui::Begin("panel");
  // Vertices added to the window's draw list show whether anything was drawn. The count is taken
  // after Begin, as the window's own background adds some.
  const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
  EXPECT_FALSE(swatch_picker("fill", nullptr, SwatchTarget::object_fill, "[Black]"));
  EXPECT_EQ(ImGui::GetWindowDrawList()->VtxBuffer.Size, before);
  const doc::Document d = with_swatches();
  EXPECT_FALSE(swatch_picker("fill", &d, SwatchTarget::object_fill, "[Black]")) << "shown, nothing picked";
  EXPECT_GT(ImGui::GetWindowDrawList()->VtxBuffer.Size, before);
  ImGui::End();
  ui.end_frame();
}

// The swatch menu in a window without a display: a long list scrolls
// inside 320 points, every swatch is offered (hidden ones and "[None]"),
// and a click gives the name.
TEST(SwatchMenu, ALongListScrollsAndAClickGivesTheName) {
  auto w = uikit::Window::open_offscreen(600, 900);
  ASSERT_TRUE(w) << w.error().message;
  uikit::Window& window = **w;
  doc::Document d = with_swatches();
  d.swatches.front().hidden = true;
  const std::string first = d.swatches.front().name;
  // Enough rows to overflow the menu, so its height must come out at exactly the maximum.
  for (int i = 0; i < 500; ++i) {
    color::Swatch s;
    s.name = "Swatch " + std::to_string(i);
    s.value.value = color::SwatchColor{color::Color::rgb(0.5, 0.5, 0.5)};
    d.swatches.push_back(s);
  }
  std::optional<std::string> picked;
  ImVec2 menu_size;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      window.frame([&](uikit::Window& win) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        // Assigned only when a name comes back, so a pick made in one frame isn't wiped by later
        // frames that return nothing.
        if (auto p = show_swatch_menu(win, d, "[Black]")) picked = p;
        // Reads the size of the last item drawn, so it has to follow the menu directly.
        menu_size = ImGui::GetItemRectSize();
        ImGui::End();
      });
  };
  // An auto-sized window takes its size from contents measured in an earlier frame, so one frame
  // isn't enough to settle it. The row's rectangle also exists only once the menu has been drawn.
  frames(3);
  EXPECT_EQ(menu_size.y, kSwatchMenuMaxHeight);
  EXPECT_GE(menu_size.x, 200);
  EXPECT_LE(menu_size.x, 360);
  std::optional<WidgetRect> row = find_widget_rect(window.widget_store(), "swatch_menu." + first);
  ASSERT_TRUE(row) << "a hidden swatch is offered too";
  const ImVec2 at((row->min.x + row->max.x) / 2, (row->min.y + row->max.y) / 2);
  // Injecting only hands over the events; the frames run next are what turn them into a pick.
  window.inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
  frames(3);
  EXPECT_EQ(picked, first);
}

// The rows' colours are the ones their defaults name, with no palette
// stored and from the stored dark palette alike: the hovered row the strong
// accent (20, 115, 230), the current swatch's row the selected-row fill
// (45, 79, 124); a lighter scheme gives its own selected-row fill.
TEST(SwatchMenu, TheRowsTakeTheHighlightAndSelectionColoursOfThePalette) {
  auto w = uikit::Window::open_offscreen(400, 300);
  ASSERT_TRUE(w) << w.error().message;
  uikit::Window& window = **w;
  window.frame([](uikit::Window&) {});
  // Read before any theme is applied, so these are the fallback colours. The dark palette has to
  // give the same ones.
  const SwatchMenuColors none = swatch_menu_colors(window);
  EXPECT_EQ(none.text, IM_COL32(216, 216, 216, 255));
  EXPECT_EQ(none.highlight, IM_COL32(20, 115, 230, 255));
  EXPECT_EQ(none.selection, IM_COL32(45, 79, 124, 255));

  apply_ui_theme(window, build_ui_palette(Brightness::Dark));
  const SwatchMenuColors dark = swatch_menu_colors(window);
  EXPECT_EQ(dark.highlight, none.highlight);
  EXPECT_EQ(dark.selection, none.selection);
  EXPECT_EQ(dark.text, none.text);

  apply_ui_theme(window, build_ui_palette(Brightness::MediumLight));
  EXPECT_EQ(swatch_menu_colors(window).selection, IM_COL32(0x8E, 0xB2, 0xE0, 255));
}

}  // namespace
}  // namespace qw::desktop
