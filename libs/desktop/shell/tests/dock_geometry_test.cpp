/*
 * Checks the numbers behind the docking layout, then drives the divider handle through headless
 * frames. The layout tests mostly run tables of cases whose names appear in the failure messages,
 * with further checks for input that has to be refused or tamed. The style tests compare texts,
 * sizes and colours from their different sources. The handle's tests share one fixture, whose
 * context carries pointer, button and key state from frame to frame, so the order of their frames
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include <imgui.h>

#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::desktop {
namespace {

// Ordered comparisons with this value are all false, so a check such as "less than the minimum"
// does not catch it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Adds up the heights and leaves out the indices they are paired with: {0, 40} and {2, 20} give
// 60.
float total(const StackHeights& h) {
  return std::accumulate(h.sizes.begin(), h.sizes.end(), 0.0f, [](float s, const auto& e) { return s + e.second; });
}

TEST(StackHeights, SharesTheSpaceAsTheStackRendererAsksFor) {
  struct Case {
    const char* name;
    std::vector<float> desired;
    std::size_t active;
    float available;
    // Pairs of an entry's index and its height. Indices in the collapsed list have no pair here,
    // and the reserve is 0 when that list is empty.
    std::vector<std::pair<std::size_t, float>> sizes;
    std::vector<std::size_t> collapsed;
    float reserve;
  };
  // The cap at which three entries of 100 fill 250 exactly, about 83.33. With 300 and 50 in a
  // space of 200 the cap is 150 instead, because the small entry takes only its 50.
  const float third = 250.0f / 3;
  const Case cases[] = {
      {"nothing to share", {}, 0, 100, {}, {}, 0},
      {"all fit at their heights", {50, 60}, 1, 200, {{0, 50}, {1, 60}}, {}, 0},
      {"three shrunk by one cap", {100, 100, 100}, 0, 250, {{0, third}, {1, third}, {2, third}}, {}, 0},
      {"the small entry keeps its height", {300, 50}, 0, 200, {{0, 150}, {1, 50}}, {}, 0},
      {"a single tall entry gets the space", {900}, 0, 120, {{0, 120}}, {}, 0},
      // A second entry would need 80 points of minima, more than the 78
      // left after the reserve.
      {"only the active entry stays", {100, 100, 100, 100}, 2, 100, {{2, 78}}, {0, 1, 3}, 22},
      {"an active index past the end is the last", {100, 100, 100, 100}, 9, 100, {{3, 78}}, {0, 1, 2}, 22},
      // 40 + 20 fit in 78; the 100 entry between them is skipped.
      {"smaller entries after a skipped one stay",
       {40, 100, 20, 100},
       0,
       100,
       {{0, 40}, {2, 20}},
       {1, 3},
       22},
  };
  for (const auto& c : cases) {
    // The rows that collapse entries are worked out for a minimum of 40 and a reserve of 22, so a
    // change to either constant can change what they should expect.
    StackHeights h = distribute_stack_heights(c.desired, c.active, c.available, kStackMinimumEntryHeight,
                                              kStackCollapsedReserve);
    // Stops the test on a mismatch, since the loop below reads both lists by the same index.
    ASSERT_EQ(h.sizes.size(), c.sizes.size()) << c.name;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(h.sizes[i].first, c.sizes[i].first) << c.name;
      EXPECT_NEAR(h.sizes[i].second, c.sizes[i].second, 0.01f) << c.name;
    }
    EXPECT_EQ(h.collapsed, c.collapsed) << c.name;
    EXPECT_EQ(h.reserve, c.reserve) << c.name;
    // The small allowance is for rounding: three thirds of 250 need not add up to exactly 250.
    EXPECT_LE(total(h), std::max(0.0f, c.available - h.reserve) + 1e-3f) << c.name;
  }
}

TEST(StackHeights, HeightsFromOutsideAreSanitised) {
  // A height that is not a number counts as 0 and an infinite one as 1e6,
  // so the shares stay finite and within the space.
  StackHeights h = distribute_stack_heights({kNaN, kInf, -5, 30}, 0, 200, 40, 22);
  for (const auto& [index, height] : h.sizes) {
    EXPECT_TRUE(std::isfinite(height)) << index;
    EXPECT_GE(height, 0) << index;
  }
  EXPECT_LE(total(h), 200.0f + 1e-3f);

  // A space that is not a number leaves nothing to share, so the entries that stay get a height of
  // 0 and no NaN reaches the layout.
  StackHeights none = distribute_stack_heights({100, 100}, 0, kNaN, 40, 22);
  EXPECT_LE(total(none), 22.0f);
  for (const auto& e : none.sizes) EXPECT_EQ(e.second, 0) << e.first;
}

TEST(DividerDrag, MovesTheDividerWithinItsBounds) {
  struct Case {
    const char* name;
    // The first child's extent, then the extent both children share.
    SplitGeometry geometry;
    SplitKind kind;
    float delta;
    // In the unit of the split's kind. Moving the first child from 100 to 150 of 400 gives 0.375
    // as a ratio, 150 as the first child's extent and 250 as the second's.
    float expected;
  };
  // The first child's extent stays within [40, 360] of 400.
  const Case cases[] = {
      {"ratio", {100, 400}, SplitKind::Ratio, 50, 150.0f / 400},
      {"fixed first", {100, 400}, SplitKind::FixedFirst, 50, 150},
      {"fixed second", {100, 400}, SplitKind::FixedSecond, 50, 250},
      {"past the start", {100, 400}, SplitKind::FixedFirst, -500, 40},
      {"past the end", {100, 400}, SplitKind::FixedFirst, 500, 360},
      {"past the end, second child", {100, 400}, SplitKind::FixedSecond, 500, 40},
      // A stored extent outside the bounds is drawn at the bound: the drag starts there.
      {"from beyond the end", {390, 400}, SplitKind::FixedFirst, -10, 350},
  };
  for (const auto& c : cases) {
    // The bounds apply to the first child whatever the kind, so a drag far past the end leaves the
    // second child 400 - 360 = 40. Starting from 390, the extent is first brought to 360 and then
    // moved by -10; clamping only the result would give 360 and the divider would not follow the
    // pointer.
    auto r = divider_drag_value(c.geometry, c.kind, c.delta, 40, 360);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->first, c.kind) << c.name;
    EXPECT_NEAR(r->second, c.expected, 1e-5f) << c.name;
  }
}

TEST(DividerDrag, RefusesValuesItCannotUse) {
  const SplitGeometry ok{100, 400};
  EXPECT_FALSE(divider_drag_value(ok, SplitKind::Ratio, kNaN, 40, 360));
  EXPECT_FALSE(divider_drag_value(ok, SplitKind::Ratio, kInf, 40, 360));
  EXPECT_FALSE(divider_drag_value(ok, SplitKind::Ratio, 10, kNaN, 360));
  EXPECT_FALSE(divider_drag_value(ok, SplitKind::Ratio, 10, 40, kInf));
  EXPECT_FALSE(divider_drag_value(ok, SplitKind::Ratio, 10, 360, 40)) << "bounds that cross";
  // Bounds of 0 and 0 do not cross, so it is the shared extent of 0 that is refused; a ratio would
  // have to divide by it.
  EXPECT_FALSE(divider_drag_value({100, 0}, SplitKind::Ratio, 10, 0, 0));
  EXPECT_FALSE(divider_drag_value({100, -3}, SplitKind::Ratio, 10, 0, 0));
  EXPECT_FALSE(divider_drag_value({100, kNaN}, SplitKind::Ratio, 10, 40, 360));
}

TEST(DropZone, FindsTheZoneUnderThePointer) {
  const DockRect stack{100, 100, 300, 300};  // 200 × 200
  // Height of the strip at the stack's top where the edges do not count. The point (105, 110) is
  // 10 down and gives the centre although the left edge is only 5 away, while (200, 130) is 30
  // down and gives the top.
  const float band = 26;
  struct Case {
    const char* name;
    ImVec2 point;
    std::optional<Zone> zone;
  };
  // Below the band the nearest edge wins, provided it is near enough for the stack's size: 10% of
  // the width from the left is still the left zone, 26% is already the centre.
  const Case cases[] = {
      {"the middle", {200, 200}, Zone::Center},
      {"10% from the left, 40% from the top", {120, 180}, Zone::Left},
      {"26% from the left, halfway down", {152, 200}, Zone::Center},
      {"halfway across, 10% from the bottom", {200, 280}, Zone::Bottom},
      {"near the right", {290, 200}, Zone::Right},
      {"near the top below the band", {200, 130}, Zone::Top},
      {"in the header band", {105, 110}, Zone::Center},
      // Equally near the left and the top: the left wins.
      {"a tie between left and top", {140, 140}, Zone::Left},
      {"on the edge counts as inside", {300, 200}, Zone::Right},
      {"outside", {301, 200}, std::nullopt},
      {"not a number", {kNaN, 200}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(drop_zone_at(stack, band, c.point), c.zone) << c.name;
}

TEST(DropZone, RefusesRectanglesAndBandsItCannotUse) {
  EXPECT_FALSE(drop_zone_at({0, 0, 2e6f, 100}, 10, ImVec2(50, 50))) << "wider than 1e6 points";
  // The point lies on the rectangle's edge, which counts as inside, so it is the missing width
  // that refuses it.
  EXPECT_FALSE(drop_zone_at({0, 0, 0, 100}, 10, ImVec2(0, 50))) << "no width";
  EXPECT_FALSE(drop_zone_at({0, 0, kInf, 100}, 10, ImVec2(50, 50))) << "infinite";
  EXPECT_FALSE(drop_zone_at({0, 0, 100, 100}, -1, ImVec2(50, 50))) << "negative band";
  EXPECT_FALSE(drop_zone_at({0, 0, 100, 100}, kNaN, ImVec2(50, 50))) << "band not a number";
  // A band taller than the stack makes all of it the tab strip.
  EXPECT_EQ(drop_zone_at({0, 0, 100, 100}, 500, ImVec2(2, 98)), Zone::Center);
}

TEST(ZonePreview, HighlightsTheHalfTheDropWouldTake) {
  // The top is at 10 and not at 0, so that a middle reckoned from the height alone would show: it
  // lies at 10 + 100 / 2 = 60.
  const DockRect r{0, 10, 200, 110};
  EXPECT_EQ(zone_preview_rect(Zone::Center, r), r);
  EXPECT_EQ(zone_preview_rect(Zone::Left, r), (DockRect{0, 10, 100, 110}));
  EXPECT_EQ(zone_preview_rect(Zone::Right, r), (DockRect{100, 10, 200, 110}));
  EXPECT_EQ(zone_preview_rect(Zone::Top, r), (DockRect{0, 10, 200, 60}));
  EXPECT_EQ(zone_preview_rect(Zone::Bottom, r), (DockRect{0, 60, 200, 110}));
  EXPECT_FALSE(zone_preview_rect(Zone::Left, {0, 0, 2e6f, 10}));
  EXPECT_FALSE(zone_preview_rect(Zone::Left, {0, 0, kNaN, 10}));
}

TEST(DockStyle, StartsFromTheDefaultsAndTheToolkitsColours) {
  ImGuiStyle visuals;
  // Given a style to fill, ImGui needs no current context here; without the argument it would
  // write to the context's style.
  ImGui::StyleColorsDark(&visuals);
  // Three different channel values would reveal a swapped order, and 0.5 × 255 = 127.5 tells
  // rounding from truncation.
  visuals.Colors[ImGuiCol_Text] = ImVec4(1.0f, 0.5f, 0.0f, 1.0f);
  DockStyle s = dock_style_from_visuals(visuals);
  EXPECT_EQ(s.float_label, "Float panel");
  EXPECT_EQ(s.close_label, "Close panel");
  EXPECT_EQ(s.move_to_group_label, "Move to group");
  EXPECT_EQ(s.panels_menu_title, "Panels");
  EXPECT_EQ(s.resize_label, "Resize panels");
  EXPECT_EQ(s.resize_window_label, "Resize panel window");
  EXPECT_EQ(s.tab_height, 26.0f);
  EXPECT_EQ(s.tab_spacing, 4.0f);
  EXPECT_EQ(s.min_entry_height, 40.0f);
  EXPECT_EQ(s.panel_spacing, 12.0f);
  // Each channel scaled to 255 and rounded: 0.5 becomes 128.
  EXPECT_EQ(s.text, IM_COL32(255, 128, 0, 255));
}

TEST(DockStyle, TheInterfacesIsTranslatedAndInThePalettesColours) {
  ImGuiStyle visuals;
  ImGui::StyleColorsDark(&visuals);
  // A light palette against dark toolkit colours, so that a colour taken from the wrong source
  // does not pass for the right one.
  const UiPalette palette = build_ui_palette(Brightness::Light);
  DockStyle s = interface_dock_style(visuals, "de", &palette);
  EXPECT_EQ(s.float_label, "Bedienfeld lösen");
  EXPECT_EQ(s.close_label, "Bedienfeld schließen");
  EXPECT_EQ(s.move_to_group_label, "Gruppieren mit");
  EXPECT_EQ(s.panels_menu_title, "Bedienfelder");
  EXPECT_EQ(s.resize_label, "Bedienfeldgröße ändern");
  EXPECT_EQ(s.resize_window_label, "Größe des Bedienfeldfensters ändern");
  // The interface's tabs are one point taller than the default 26, while the spacing stays the
  // same.
  EXPECT_EQ(s.tab_height, 27.0f);
  EXPECT_EQ(s.tab_spacing, 4.0f);
  EXPECT_EQ(s.separator.width, 1.0f);
  EXPECT_EQ(s.text, palette[kPaletteText]);
  EXPECT_EQ(s.fill, palette[kPalettePanel]);
  // In English, before any palette: the English texts and the toolkit's colours.
  DockStyle plain = interface_dock_style(visuals, "", nullptr);
  // These are the interface's own English texts and differ from the defaults, which read "Float
  // panel" and "Move to group".
  EXPECT_EQ(plain.float_label, "Float Panel");
  EXPECT_EQ(plain.move_to_group_label, "Group with");
  EXPECT_EQ(plain.fill, dock_style_from_visuals(visuals).fill);
}

// ---- The divider handle, in frames without a window ----

class DividerHandle : public ::testing::Test {
 protected:
  uikit::HeadlessContext ui{400, 300};

  // Runs one whole frame with the given pointer and button state. The input is set before the
  // frame begins because ImGui reads it there and compares it with the frame before: a press
  // counts only after a frame with the button up, and movement is the difference between two
  // calls. Keys are left as the test last set them.
  DividerResponse frame(const DividerSpec& spec, ImVec2 pointer, bool down) {
    ImGuiIO& io = ui.io();
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    ui.begin_frame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    // Without NoMove, a drag that the handle does not take could move the window itself.
    ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    DividerResponse r = divider_handle(ImGui::GetWindowDrawList(), spec);
    ImGui::End();
    ui.end_frame();
    return r;
  }

  // A valid divider 2 points wide and 260 tall, which the tests use as it is or spoil in one
  // place.
  static DividerSpec vertical() {
    DividerSpec s;
    s.rect = {199, 20, 201, 280};
    s.id = 77;
    s.sensing_margin = 4;
    s.step = 10;
    s.hovered_color = IM_COL32(255, 0, 0, 255);
    s.dragged_color = IM_COL32(0, 255, 0, 255);
    s.focused_color = IM_COL32(0, 0, 255, 255);
    return s;
  }
};

TEST_F(DividerHandle, ReportsThePointersMovementAlongItsAxis) {
  const DividerSpec spec = vertical();
  // The margin widens only the sides across the divider, 199 - 4 = 195 and 201 + 4 = 205; its ends
  // stay at 20 and 280.
  EXPECT_EQ(divider_sense_rect(spec), (DockRect{195, 20, 205, 280}));
  // ImGui finds the hovered window among those of the frame before, so the window has to be shown
  // once before hovering can be reported.
  frame(spec, ImVec2(203, 100), false);
  DividerResponse hover = frame(spec, ImVec2(203, 100), false);
  EXPECT_TRUE(hover.hovered) << "within the sensing margin";
  EXPECT_FALSE(hover.changed);
  // The button goes down without movement, which fixes the starting point: the next frame's 231 -
  // 203 = 28 is then the whole delta.
  frame(spec, ImVec2(203, 100), true);
  DividerResponse drag = frame(spec, ImVec2(231, 140), true);
  EXPECT_TRUE(drag.dragged);
  EXPECT_TRUE(drag.changed);
  EXPECT_FLOAT_EQ(drag.delta, 28) << "only the movement across a vertical divider counts";
  // The delta is counted from frame to frame and not from the press, so a pointer held still
  // reports 0 although the button is down.
  DividerResponse still = frame(spec, ImVec2(231, 140), true);
  EXPECT_EQ(still.delta, 0);
  EXPECT_FALSE(still.changed);
}

TEST_F(DividerHandle, StepsWithTheArrowKeysOfItsAxisWhileFocused) {
  const DividerSpec spec = vertical();
  ImGuiIO& io = ui.io();
  // ImGui looks up its named keys through this map, so slots 1, 2 and 3 of KeysDown stand for
  // Left, Right and Up in this test.
  io.KeyMap[ImGuiKey_LeftArrow] = 1;
  io.KeyMap[ImGuiKey_RightArrow] = 2;
  io.KeyMap[ImGuiKey_UpArrow] = 3;
  // Not focused yet: the key does nothing.
  io.KeysDown[2] = true;
  EXPECT_EQ(frame(spec, ImVec2(50, 50), false).delta, 0);
  // The key is let go for a frame so that the later press counts as a new one. The same is done
  // between the steps below.
  io.KeysDown[2] = false;
  frame(spec, ImVec2(50, 50), false);
  // A click gives it the focus.
  frame(spec, ImVec2(200, 100), false);
  // With the frame before it, this makes the button go up, down and up over the divider, which is
  // a full click without a drag.
  frame(spec, ImVec2(200, 100), true);
  DividerResponse clicked = frame(spec, ImVec2(200, 100), false);
  EXPECT_TRUE(clicked.focused);
  io.KeysDown[2] = true;
  EXPECT_FLOAT_EQ(frame(spec, ImVec2(200, 100), false).delta, 10) << "Right moves a vertical divider on";
  io.KeysDown[2] = false;
  frame(spec, ImVec2(200, 100), false);
  io.KeysDown[1] = true;
  EXPECT_FLOAT_EQ(frame(spec, ImVec2(200, 100), false).delta, -10) << "Left moves it back";
  io.KeysDown[1] = false;
  frame(spec, ImVec2(200, 100), false);
  io.KeysDown[3] = true;
  EXPECT_EQ(frame(spec, ImVec2(200, 100), false).delta, 0) << "Up belongs to horizontal dividers";
}

TEST_F(DividerHandle, AnInvalidSpecSensesNothing) {
  struct Case {
    const char* name;
    void (*spoil)(DividerSpec&);
  };
  // Each row spoils one field of an otherwise valid spec, so that field alone has to be enough for
  // the refusal.
  const Case cases[] = {
      {"inverted", [](DividerSpec& s) { s.rect = {201, 20, 199, 280}; }},
      {"not finite", [](DividerSpec& s) { s.rect.max_y = kInf; }},
      {"margin too large", [](DividerSpec& s) { s.sensing_margin = 5000; }},
      {"step of zero", [](DividerSpec& s) { s.step = 0; }},
      {"range upside down", [](DividerSpec& s) { s.range = DividerRange{5, 10, 1}; }},
  };
  for (const auto& c : cases) {
    DividerSpec spec = vertical();
    c.spoil(spec);
    EXPECT_FALSE(divider_spec_is_valid(spec)) << c.name;
    // Hover, press and move, as for a working divider, which would report a delta of 30 here.
    frame(spec, ImVec2(200, 100), false);
    frame(spec, ImVec2(200, 100), true);
    DividerResponse r = frame(spec, ImVec2(230, 100), true);
    EXPECT_FALSE(r.dragged) << c.name;
    EXPECT_EQ(r.delta, 0) << c.name;
    EXPECT_EQ(r.sense_rect.width(), 0) << c.name;
    // Lets the button go, since the rows share one context and the next has to start with it up.
    frame(spec, ImVec2(230, 100), false);
  }
}

}  // namespace
}  // namespace qw::desktop
