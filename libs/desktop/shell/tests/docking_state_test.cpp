// The docking area's interactions kept between frames: owned widget ids,
// resets, the layout generation, panel and group drags and the keyboard
// nudge of floating windows.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "qw/desktop/shell/docking_state.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

using uikit::key_press;

TEST(DockingState, OwnedInteractionsHoldEachIdOnceAndAtMost32768) {
  uikit::WidgetStore store;
  const StateId area = main_docking_id();
  register_owned_interaction(store, area, 5);
  register_owned_interaction(store, area, 5);
  EXPECT_EQ(store.get<OwnedInteractions>(state_id(area, "owned-interactions")).size(), 1u);

  OwnedInteractions list;
  for (std::uint64_t id = 1; id <= kMaxOwnedInteractions; ++id) ASSERT_TRUE(add_owned_interaction(list, id));
  EXPECT_FALSE(add_owned_interaction(list, kMaxOwnedInteractions + 1)) << "the list is full";
  EXPECT_FALSE(add_owned_interaction(list, 3)) << "already there";
  store_owned_interactions(store, area, list);
  register_owned_interaction(store, area, kMaxOwnedInteractions + 1);
  EXPECT_FALSE(reset_docking_interaction(store, area, kMaxOwnedInteractions + 1)) << "never stored";
  store_owned_interactions(store, area, list);
  EXPECT_TRUE(reset_docking_interaction(store, area, 32768));
  EXPECT_FALSE(reset_docking_interaction(store, area, 32768)) << "the reset took the list";
}

TEST(DockingState, AResetRemovesAllThreeRecordsWithOrWithoutADraggedWidget) {
  uikit::WidgetStore store;
  const StateId area = main_docking_id(), other = state_id(state_id("floating"), "docking");
  ASSERT_TRUE(begin_panel_drag(store, area, "layers", ImVec2(15, 25), DockRect{10, 20, 110, 220}));
  begin_group_drag(store, area, GroupDrag{"right", ImVec2(1, 2), ImVec2(0, 0)});
  register_owned_interaction(store, area, 9);
  ASSERT_TRUE(begin_panel_drag(store, other, "pages", ImVec2(15, 25), DockRect{10, 20, 110, 220}));
  EXPECT_FALSE(reset_docking_interaction(store, area, std::nullopt));
  EXPECT_FALSE(store.find<PanelDrag>(state_id(area, "drag")));
  EXPECT_FALSE(store.find<GroupDrag>(state_id(area, "group-drag")));
  EXPECT_FALSE(store.find<OwnedInteractions>(state_id(area, "owned-interactions")));
  EXPECT_TRUE(store.find<PanelDrag>(state_id(other, "drag"))) << "another area keeps its own";
}

TEST(DockingState, PanelDragsStartOnlyFromUsableGeometry) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::optional<ImVec2> pointer;
    DockRect rect;
    bool starts;
    ImVec2 grab;
  } cases[] = {
      {"inside", ImVec2(30, 50), {10, 20, 110, 220}, true, ImVec2(20, 30)},
      {"left of the panel: grab clamped to 0", ImVec2(0, 500), {10, 20, 110, 220}, true, ImVec2(0, 200)},
      {"no pointer", std::nullopt, {10, 20, 110, 220}, false, {}},
      {"pointer not finite", ImVec2(inf, 0), {10, 20, 110, 220}, false, {}},
      {"rectangle not finite", ImVec2(0, 0), {0, 0, inf, 10}, false, {}},
      {"no width", ImVec2(0, 0), {5, 0, 5, 10}, false, {}},
      {"over a million points wide", ImVec2(0, 0), {0, 0, 1.5e6f, 10}, false, {}},
  };
  for (const Case& c : cases) {
    uikit::WidgetStore store;
    EXPECT_EQ(begin_panel_drag(store, 1, "p", c.pointer, c.rect), c.starts) << c.name;
    const PanelDrag* d = store.find<PanelDrag>(state_id(1, "drag"));
    EXPECT_EQ(d != nullptr, c.starts) << c.name;
    if (d) {
      EXPECT_EQ(d->grab.x, c.grab.x) << c.name;
      EXPECT_EQ(d->grab.y, c.grab.y) << c.name;
    }
  }
}

TEST(DockingState, TheGenerationCheckReportsEachChangeOnce) {
  uikit::WidgetStore store;
  EXPECT_FALSE(docking_generation_changed(store, 1, 4)) << "first call";
  EXPECT_FALSE(docking_generation_changed(store, 1, 4));
  EXPECT_TRUE(docking_generation_changed(store, 1, 5));
  EXPECT_FALSE(docking_generation_changed(store, 1, 5));
  EXPECT_FALSE(docking_generation_changed(store, 2, 9)) << "another area starts afresh";
}

struct Frame {
  uikit::HeadlessContext ui;
  std::vector<uikit::Event> events;
  Frame(std::vector<uikit::Event> e, bool primary_down, bool released) : events(std::move(e)) {
    ImGuiIO& io = ui.io();
    io.MousePos = ImVec2(300, 200);
    if (released) {  // down in a first frame, up in the one tested
      io.MouseDown[0] = true;
      ui.begin_frame();
      ui.end_frame();
    }
    io.MouseDown[0] = primary_down;
    for (const auto& k : events) io.KeysDown[k.key] = true;
    ui.begin_frame();
  }
  ~Frame() { ui.end_frame(); }
};

TEST(DockingState, AGroupDragMovesDropsOrCancels) {
  const std::vector<DockRect> excluded{{280, 180, 320, 220}};
  struct Case {
    const char* name;
    std::vector<uikit::Event> keys;
    bool down, released, focused, exists;
    std::vector<DockRect> excluded;
    bool kept;
    int previews, drops;
  } cases[] = {
      {"held: a preview at the pointer", {}, true, false, true, true, {}, true, 1, 0},
      {"held over an excluded rectangle: no preview", {}, true, false, true, true, excluded, true, 0, 0},
      {"released: dropped", {}, false, true, true, true, {}, false, 0, 1},
      {"released over an excluded rectangle: stays", {}, false, true, true, true, excluded, false, 0, 0},
      {"Escape: cancelled", {key_press(uikit::kKeyEscape)}, true, false, true, true, {}, false, 0, 0},
      {"focus lost: ended without a drop", {}, true, false, false, true, {}, false, 0, 0},
      {"the group went away", {}, true, false, true, false, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    Frame f(c.keys, c.down, c.released);
    uikit::WidgetStore store;
    begin_group_drag(store, 1, GroupDrag{"left", ImVec2(0, 0), ImVec2(4, 4)});
    int previews = 0, drops = 0;
    GroupDragFrame frame;
    frame.group_exists = [&](std::string_view g) { return c.exists && g == "left"; };
    frame.excluded = c.excluded;
    frame.preview = [&](const GroupDrag&, ImVec2) { ++previews; };
    frame.drop = [&](const GroupDrag& d, ImVec2 at) {
      ++drops;
      EXPECT_EQ(d.group, "left");
      EXPECT_EQ(at.x, 300);
    };
    advance_group_drag(store, 1, f.events, f.ui.io(), c.focused, frame);
    EXPECT_EQ(store.find<GroupDrag>(state_id(1, "group-drag")) != nullptr, c.kept) << c.name;
    EXPECT_EQ(previews, c.previews) << c.name;
    EXPECT_EQ(drops, c.drops) << c.name;
  }
}

TEST(DockingState, ArrowKeysNudgeAFloatingWindowByEightPoints) {
  struct Case {
    const char* name;
    std::vector<uikit::Event> keys;
    float dx, dy;
  } cases[] = {
      {"Left", {key_press(uikit::kKeyLeft)}, -8, 0},
      {"Shift+Down", {key_press(uikit::kKeyDown, uikit::kModShift)}, 0, 8},
      {"Alt+Up", {key_press(uikit::kKeyUp, uikit::kModAlt)}, 0, -8},
      {"Ctrl+Left: not a nudge", {key_press(uikit::kKeyLeft, uikit::kModCtrl)}, 0, 0},
      {"Right twice in a frame", {key_press(uikit::kKeyRight), key_press(uikit::kKeyRight)}, 8, 0},
  };
  for (const Case& c : cases) {
    Frame f(c.keys, false, false);
    float dx = 0, dy = 0;
    keyboard_nudge(f.events, f.ui.io(), dx, dy);
    EXPECT_EQ(dx, c.dx) << c.name;
    EXPECT_EQ(dy, c.dy) << c.name;
  }
}

TEST(DockingState, AHeaderDragIsOverWithoutFocusOnEscapeOrWithTheButtonUp) {
  {
    Frame f({}, true, false);
    EXPECT_FALSE(interaction_over(f.events, f.ui.io(), true));
    EXPECT_TRUE(interaction_over(f.events, f.ui.io(), false));
    EXPECT_FALSE(group_drag_cancel(f.events, true));
  }
  {
    Frame f({}, false, true);
    EXPECT_FALSE(interaction_over(f.events, f.ui.io(), true)) << "released in this very frame";
    DragStep s = drag_step(f.ui.io(), true);
    EXPECT_TRUE(s.released && !s.primary_down);
  }
  {
    Frame f({key_press(uikit::kKeyEscape)}, true, false);
    EXPECT_TRUE(interaction_over(f.events, f.ui.io(), true));
    EXPECT_TRUE(group_drag_cancel(f.events, true));
  }
}

TEST(DockingState, LegacyOriginsAndGroupDragsAreRemovedByTheirArea) {
  uikit::WidgetStore store;
  store.insert(state_id(main_docking_id(), "legacy-origin"), LegacyOrigin{"layers", json::Value(), {}, 3});
  store.insert(state_id(7, "legacy-origin"), LegacyOrigin{});
  begin_group_drag(store, 7, GroupDrag{"g"});
  remove_legacy_origin(store);
  EXPECT_FALSE(store.find<LegacyOrigin>(state_id(main_docking_id(), "legacy-origin")));
  EXPECT_TRUE(store.find<LegacyOrigin>(state_id(7, "legacy-origin")));
  remove_legacy_origin(store, 7);
  remove_group_drag(store, 7);
  remove_group_drag(store, 7);  // nothing left: nothing happens
  EXPECT_EQ(store.size(), 0u);
}

TEST(DockingState, ATabDragHandsTheToolkitsDragToThePanelsTab) {
  uikit::HeadlessContext ui;
  ui.begin_frame();
  ImGui::Begin("dock");
  start_tab_drag(main_docking_id(), "layers");
  EXPECT_EQ(ImGui::GetActiveID(), panel_tab_widget(main_docking_id(), "layers"));
  EXPECT_NE(panel_tab_widget(main_docking_id(), "layers"), panel_tab_widget(main_docking_id(), "pages"));
  ImGui::End();
  ui.end_frame();
}

}  // namespace
}  // namespace qw::desktop
