// The interface state kept between frames: ids, the title-dragged windows'
// offsets, the About box's animation start, and the input questions of
// panels and the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

using uikit::Event;
using uikit::key_press;

TEST(InterfaceState, IdsAreStableDistinctAndNeverZero) {
  EXPECT_EQ(state_id("canvas_hold"), state_id("canvas_hold"));
  std::set<StateId> ids{state_id("canvas_hold"),
                        state_id("canvas_hold", 0),
                        state_id("canvas_hold", 1),
                        state_id(state_id("a"), "drag"),
                        state_id(state_id("b"), "drag"),
                        state_id(""),
                        state_id("drag")};
  EXPECT_EQ(ids.size(), 7u) << "text, number and parent all change the id";
  EXPECT_FALSE(ids.contains(0));
  EXPECT_EQ(toolkit_id(0x0000'0001'0000'0001u), 1u) << "a fold to 0 becomes 1";
  EXPECT_EQ(toolkit_id(0x1234u), 0x1234u);
}

TEST(InterfaceState, SetOrClearStoresWhilePresentAndRemovesWhenAbsent) {
  uikit::WidgetStore store;
  const StateId id = state_id("layers_rename");
  set_or_clear<std::string>(store, id, "Layer 2");
  store.insert(id, 7);  // another type under the same id stays
  EXPECT_EQ(store.copy<std::string>(id), "Layer 2");
  set_or_clear<std::string>(store, id, std::nullopt);
  EXPECT_EQ(store.copy<std::string>(id), std::nullopt);
  EXPECT_EQ(store.copy<int>(id), 7);
}

TEST(InterfaceState, TitleDraggedWindowsStayReachableAndReopenCentred) {
  uikit::WidgetStore store;
  const StateId id = state_id(state_id("about"), "title_drag");
  const ImVec2 lo(0, 0), hi(1000, 800);
  const ImVec2 box(400, 300);  // centred at (300, 250)
  EXPECT_EQ(window_drag_offset(store, id, 1, lo, hi, box).x, 0) << "first use";
  title_bar_drag_update(store, id, ImVec2(-5000, 40), 0, 0);
  ImVec2 off = window_drag_offset(store, id, 2, lo, hi, box);
  EXPECT_FLOAT_EQ(off.x, 100 - 400 - 300) << "100 points of its width stay on screen";
  EXPECT_FLOAT_EQ(off.y, 40);
  title_bar_drag_update(store, id, ImVec2(0, -1000), 0, 0);
  EXPECT_FLOAT_EQ(window_drag_offset(store, id, 3, lo, hi, box).y, -250) << "its top edge stays inside";
  EXPECT_FLOAT_EQ(window_drag_offset(store, id, 4, lo, hi, std::nullopt).x, -600) << "no size: unclamped";

  // A window narrower than 100 points keeps all of its width on screen.
  const StateId narrow = state_id("narrow");
  window_drag_offset(store, narrow, 1, lo, hi, ImVec2(60, 40));
  title_bar_drag_update(store, narrow, ImVec2(-5000, 0), 0, 0);
  EXPECT_FLOAT_EQ(window_drag_offset(store, narrow, 2, lo, hi, ImVec2(60, 40)).x, -470);

  // Not shown for a frame, or shown on another screen size: centred again.
  EXPECT_EQ(window_drag_offset(store, id, 6, lo, hi, box).x, 0);
  title_bar_drag_update(store, id, ImVec2(30, 30), 0, 0);
  EXPECT_EQ(window_drag_offset(store, id, 7, lo, ImVec2(1200, 800), box).x, 0);
  // The title bar reaching below the limit keeps that much of it inside
  // vertically.
  title_bar_drag_update(store, id, ImVec2(0, 5000), 30, 10);
  EXPECT_FLOAT_EQ(window_drag_offset(store, id, 8, lo, ImVec2(1200, 800), box).y, 800 - 20 - 250);
}

TEST(InterfaceState, TheAboutAnimationRestartsOnEveryOpening) {
  uikit::WidgetStore store;
  const StateId about = state_id("about");
  EXPECT_EQ(animation_start(store, about, 10.0), 10.0);
  EXPECT_EQ(animation_start(store, about, 12.0), 10.0);
  clear_animation_start(store, about);
  EXPECT_EQ(animation_start(store, about, 15.0), 15.0);
}

TEST(InterfaceState, AreasAreFoundByTheRectangleTheToolkitRemembered) {
  uikit::HeadlessContext ui(800, 600);
  ui.begin_frame();
  ImGui::SetNextWindowPos(ImVec2(20, 30));
  ImGui::SetNextWindowSize(ImVec2(200, 100));
  ImGui::Begin("story_editor");
  ImGui::End();
  ui.end_frame();
  std::optional<AreaRect> r = area_rect("story_editor");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->min.x, 20);
  EXPECT_EQ(r->max.y, 130);
  EXPECT_FALSE(area_rect("dock"));
}

// The key questions, each on a fresh frame with the toolkit seeing the
// keys of the events held.
struct KeyFrame {
  uikit::HeadlessContext ui;
  std::vector<Event> events;
  explicit KeyFrame(std::vector<Event> e) : events(std::move(e)) {
    for (const Event& k : events)
      if (k.kind == uikit::EventKind::key_down) {
        ui.io().KeysDown[k.key] = true;
        ui.io().KeyShift = k.mods & uikit::kModShift;
        ui.io().KeyCtrl = k.mods & uikit::kModCtrl;
      }
    ui.begin_frame();
  }
  ~KeyFrame() { ui.end_frame(); }
};

TEST(InputQueries, SpinAndListKeysTakeOnlyPressesWithoutCtrl) {
  {
    KeyFrame f({key_press(uikit::kKeyUp, uikit::kModShift)});
    SpinKeys k = spin_keys(f.events, f.ui.io());
    EXPECT_TRUE(k.up && k.shift && !k.down);
    EXPECT_TRUE(f.events.empty());
  }
  {
    KeyFrame f({key_press(uikit::kKeyUp, uikit::kModCtrl)});
    SpinKeys k = spin_keys(f.events, f.ui.io());
    EXPECT_FALSE(k.up || k.down);
    EXPECT_EQ(f.events.size(), 1u) << "left for other widgets";
    EXPECT_TRUE(ImGui::IsKeyPressed(uikit::kKeyUp));
  }
  {
    KeyFrame f({key_press(uikit::kKeyDown, uikit::kModShift)});
    EXPECT_TRUE(list_navigation_keys(f.events, f.ui.io()).down);
  }
  {
    KeyFrame f({key_press(uikit::kKeyDown, uikit::kModCtrl), key_press(uikit::kKeyEscape)});
    ListNavigation n = list_navigation_keys(f.events, f.ui.io());
    EXPECT_FALSE(n.down);
    EXPECT_TRUE(n.escape);
  }
}

TEST(InputQueries, EnterConfirmsOnlyWithoutCtrlAndNotRepeated) {
  Event repeated = key_press(uikit::kKeyReturn);
  repeated.repeat = true;
  struct Case {
    const char* name;
    Event press;
    bool confirms;
  } cases[] = {{"plain", key_press(uikit::kKeyReturn), true},
               {"with Shift", key_press(uikit::kKeyReturn, uikit::kModShift), true},
               {"with Ctrl", key_press(uikit::kKeyReturn, uikit::kModCtrl), false},
               {"a key repeat", repeated, false},
               {"the keypad's Enter is another key", key_press(uikit::kKeyKeypadEnter), false}};
  for (const Case& c : cases) EXPECT_EQ(enter_pressed({c.press}), c.confirms) << c.name;
}

TEST(InputQueries, ShortcutsConsumeTheirKey) {
  KeyFrame f({key_press(uikit::kKeyA + 18, uikit::kModCtrl)});  // Ctrl+S
  const uikit::Modifiers ctrl{false, true, false, false, true};
  EXPECT_FALSE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, {})) << "plain S does not take Ctrl+S";
  EXPECT_TRUE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, ctrl));
  EXPECT_FALSE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, ctrl)) << "consumed";
}

TEST(InputQueries, ALongPressIsHeldForMoreThanThirtyFiveHundredths) {
  EXPECT_FALSE(is_long_press(true, 0.25, 0.6)) << "0.35 s exactly";
  EXPECT_TRUE(is_long_press(true, 0.25, 0.6001));
  EXPECT_FALSE(is_long_press(false, 1.0, 5.0));
}

TEST(InputQueries, TheWheelGestureLatchesAltUntilItEnds) {
  auto wheel = [](uikit::WheelPhase phase, bool alt) {
    Event e{uikit::EventKind::wheel, 0, 1};
    e.phase = phase;
    e.mods = alt ? uikit::kModAlt : 0;
    return e;
  };
  using P = uikit::WheelPhase;
  struct Case {
    const char* name;
    std::vector<Event> frame;
    WheelGesture after;
  } steps[] = {
      {"a gesture starts with Alt", {wheel(P::start, true)}, {true, true}},
      {"Alt released on the way: still latched", {wheel(P::move, false), wheel(P::move, false)}, {true, true}},
      {"a frame without wheel events keeps it", {}, {true, true}},
      {"its end clears both", {wheel(P::end, false)}, {false, false}},
      {"the next gesture without Alt", {wheel(P::start, false), wheel(P::move, false)}, {false, true}},
      {"Alt pressed mid-gesture latches", {wheel(P::move, true), wheel(P::move, false)}, {true, true}},
      {"a cancel clears", {wheel(P::cancel, true)}, {false, false}},
      {"a wheel step outside a gesture counts its own Alt", {wheel(P::none, true)}, {true, false}},
      {"and the next one its own", {wheel(P::none, false)}, {false, false}},
  };
  uikit::WidgetStore store;
  for (const Case& c : steps) EXPECT_EQ(update_wheel_gesture(store, c.frame), c.after) << c.name;
}

TEST(InputQueries, PointerQuestionsReadTheFrame) {
  uikit::HeadlessContext ui;
  ui.io().MousePos = ImVec2(50, 60);
  ui.io().MouseDown[0] = true;
  ui.io().KeysDown[uikit::kKeySpace] = true;
  ui.io().KeyAlt = true;
  ui.begin_frame();
  EXPECT_TRUE(any_press(ui.io()));
  EXPECT_TRUE(space_held(ui.io()));
  CanvasHold hold = canvas_hold(ui.io());
  EXPECT_TRUE(hold.pressed && hold.alt && hold.primary_down);
  ButtonsDown down = buttons_down(ui.io());
  EXPECT_TRUE(down.any && !down.secondary);
  CanvasPress press = canvas_click(ui.io(), 4.5);
  ASSERT_TRUE(press.latest && press.origin);
  EXPECT_EQ(press.origin->x, 50);
  EXPECT_TRUE(press.pressed && !press.released);
  EXPECT_EQ(press.time, 4.5);

  Event step{uikit::EventKind::wheel, 0, -2};
  step.mods = uikit::kModCtrl;
  Event drop{uikit::EventKind::drop_file};
  drop.text = "/tmp/photo.PNG";
  std::vector<Event> events{step, drop, Event{uikit::EventKind::wheel, 1, -1}};
  CanvasWheel w = canvas_wheel(events, ui.io());
  EXPECT_EQ(w.scroll.x, 1);
  EXPECT_EQ(w.scroll.y, -3);
  EXPECT_EQ(w.zoom, 1);
  EXPECT_FALSE(w.mods.ctrl) << "the modifiers of the frame's last wheel event";
  DroppedFiles files = dropped_files(events, ui.io());
  EXPECT_EQ(files.paths, std::vector<std::string>{"/tmp/photo.PNG"});
  ASSERT_TRUE(files.pointer);
  EXPECT_EQ(files.pointer->y, 60);
  ui.end_frame();
}

}  // namespace
}  // namespace qw::desktop
