// The docking area's interactions kept between frames: owned widget ids,
// resets, the layout generation, panel drags and the keyboard nudge of
// floating windows.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "qw/desktop/shell/docking_state.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

using uikit::key_press;

// Registering 5 twice leaves one entry in the area's list.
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
  // This call's result isn't looked at, so the refusal by the full list is read off the reset
  // below, which answers whether the id was in the list.
  register_owned_interaction(store, area, kMaxOwnedInteractions + 1);
  EXPECT_FALSE(reset_docking_interaction(store, area, kMaxOwnedInteractions + 1)) << "never stored";
  // A reset takes the list away whatever it answers, so the list has to be stored again. The next
  // reset names 32768 as a number and not through the constant, so it fails if the limit is ever
  // set below that.
  store_owned_interactions(store, area, list);
  EXPECT_TRUE(reset_docking_interaction(store, area, 32768));
  EXPECT_FALSE(reset_docking_interaction(store, area, 32768)) << "the reset took the list";
}

TEST(DockingState, AResetRemovesBothRecordsWithOrWithoutADraggedWidget) {
  uikit::WidgetStore store;
  const StateId area = main_docking_id(), other = state_id(state_id("floating"), "docking");
  ASSERT_TRUE(begin_panel_drag(store, area, "layers", ImVec2(15, 25), DockRect{10, 20, 110, 220}));
  register_owned_interaction(store, area, 9);
  ASSERT_TRUE(begin_panel_drag(store, other, "pages", ImVec2(15, 25), DockRect{10, 20, 110, 220}));
  // With no dragged widget to look up the answer is false, yet both records of the area go: the
  // result says whether the named id was owned, not whether something was removed.
  EXPECT_FALSE(reset_docking_interaction(store, area, std::nullopt));
  EXPECT_FALSE(store.find<PanelDragState>(state_id(area, "drag")));
  EXPECT_FALSE(store.find<OwnedInteractions>(state_id(area, "owned-interactions")));
  EXPECT_TRUE(store.find<PanelDragState>(state_id(other, "drag"))) << "another area keeps its own";
}

TEST(DockingState, PanelDragsStartOnlyFromUsableGeometry) {
  const float inf = std::numeric_limits<float>::infinity();
  // The grab is the pointer's offset from the panel's left and top edges, held within its size.
  // The rectangle 10, 20, 110, 220 is 100 wide and 200 high: a pointer at 30, 50 gives 20, 30,
  // while 0, 500 gives -10, 480, clamped to 0, 200.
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
    const PanelDragState* d = store.find<PanelDragState>(state_id(1, "drag"));
    EXPECT_EQ(d != nullptr, c.starts) << c.name;
    if (d) {
      EXPECT_EQ(d->grab.x, c.grab.x) << c.name;
      EXPECT_EQ(d->grab.y, c.grab.y) << c.name;
    }
  }
}

TEST(DockingState, TheGenerationCheckReportsEachChangeOnce) {
  uikit::WidgetStore store;
  // The first call has no earlier number to compare with, so it notes 4 and answers false. The 5
  // is noted as it is reported, which is why asking with 5 again answers false.
  EXPECT_FALSE(docking_generation_changed(store, 1, 4)) << "first call";
  EXPECT_FALSE(docking_generation_changed(store, 1, 4));
  EXPECT_TRUE(docking_generation_changed(store, 1, 5));
  EXPECT_FALSE(docking_generation_changed(store, 1, 5));
  EXPECT_FALSE(docking_generation_changed(store, 2, 9)) << "another area starts afresh";
}

// The constructor begins a frame and the destructor ends it, so the code between runs inside one.
// Keys and mouse are set before begin_frame, where ImGui takes in the input for that frame.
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

TEST(DockingState, ArrowKeysNudgeAFloatingWindowByEightPoints) {
  // Shift and Alt leave the step at 8, Ctrl prevents it, and the same key twice in one frame still
  // moves 8, not 16.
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

}  // namespace
}  // namespace qw::desktop
