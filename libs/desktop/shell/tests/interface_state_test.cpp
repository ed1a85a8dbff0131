// The interface state's ids and the input questions of panels and the
// canvas.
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
  // Seven ids that must all differ. Leaving the number out is not the same as passing 0, the same
  // text under two parents gives two ids, and the empty text has an id of its own.
  std::set<StateId> ids{state_id("canvas_hold"),
                        state_id("canvas_hold", 0),
                        state_id("canvas_hold", 1),
                        state_id(state_id("a"), "drag"),
                        state_id(state_id("b"), "drag"),
                        state_id(""),
                        state_id("drag")};
  EXPECT_EQ(ids.size(), 7u) << "text, number and parent all change the id";
  EXPECT_FALSE(ids.contains(0));
  // Both 32-bit halves are 1 and cancel out to 0 when folded. Dear ImGui takes 0 to mean no id, so
  // 1 is used instead. A value whose upper half is 0 comes through unchanged.
  EXPECT_EQ(toolkit_id(0x0000'0001'0000'0001u), 1u) << "a fold to 0 becomes 1";
  EXPECT_EQ(toolkit_id(0x1234u), 0x1234u);
}

// The key questions, each on a fresh frame with the toolkit seeing the
// keys of the events held.
struct KeyFrame {
  uikit::HeadlessContext ui;
  std::vector<Event> events;
  // The keys must be set before the frame begins, because Dear ImGui works out at that point which
  // keys are newly pressed. With several key events, the modifiers of the last one stay.
  explicit KeyFrame(std::vector<Event> e) : events(std::move(e)) {
    for (const Event& k : events)
      if (k.kind == uikit::EventKind::key_down) {
        ui.io().KeysDown[k.key] = true;
        ui.io().KeyShift = k.mods & uikit::kModShift;
        ui.io().KeyCtrl = k.mods & uikit::kModCtrl;
      }
    ui.begin_frame();
  }
  // Ends the frame on every way out of the scope, so the next KeyFrame starts cleanly.
  ~KeyFrame() { ui.end_frame(); }
};

TEST(InputQueries, SpinKeysTakeOnlyPressesWithoutCtrl) {
  {
    KeyFrame f({key_press(uikit::kKeyUp, uikit::kModShift)});
    SpinKeys k = spin_keys(f.events, f.ui.io());
    EXPECT_TRUE(k.up && k.shift && !k.down);
    // A press that is taken also leaves the event list, so no later widget acts on it.
    EXPECT_TRUE(f.events.empty());
  }
  {
    KeyFrame f({key_press(uikit::kKeyUp, uikit::kModCtrl)});
    SpinKeys k = spin_keys(f.events, f.ui.io());
    EXPECT_FALSE(k.up || k.down);
    EXPECT_EQ(f.events.size(), 1u) << "left for other widgets";
    // The toolkit's own key state is untouched as well, so widgets that ask it directly still see
    // the press.
    EXPECT_TRUE(ImGui::IsKeyPressed(uikit::kKeyUp));
  }
}

TEST(InputQueries, ShortcutsConsumeTheirKey) {
  // Letter keys are counted from A, so 18 places on is S.
  KeyFrame f({key_press(uikit::kKeyA + 18, uikit::kModCtrl)});  // Ctrl+S
  const uikit::Modifiers ctrl{false, true, false, false, true};
  // The modifiers must match, and a question that does not match leaves the event for the one that
  // does.
  EXPECT_FALSE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, {})) << "plain S does not take Ctrl+S";
  EXPECT_TRUE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, ctrl));
  EXPECT_FALSE(consume_shortcut(f.events, f.ui.io(), uikit::kKeyA + 18, ctrl)) << "consumed";
}

TEST(InputQueries, ALongPressIsHeldForMoreThanThirtyFiveHundredths) {
  // The limit itself does not count: the time must be greater than 0.35 s.
  EXPECT_FALSE(is_long_press(true, 0.35)) << "0.35 s exactly";
  EXPECT_TRUE(is_long_press(true, 0.3501));
  EXPECT_FALSE(is_long_press(false, 5.0)) << "released";
}

TEST(InputQueries, TheWheelGestureLatchesAltUntilItEnds) {
  auto wheel = [](uikit::WheelPhase phase, bool alt) {
    Event e{uikit::EventKind::wheel, 0, 1};
    e.phase = phase;
    e.mods = alt ? uikit::kModAlt : 0;
    return e;
  };
  using P = uikit::WheelPhase;
  // The steps are successive frames of one story and share one store, so each expectation rests on
  // the steps before it; reordering them changes the results.
  struct Case {
    const char* name;
    std::vector<Event> frame;
    // First whether Alt counts for the wheel, then whether a gesture is running.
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
  // The input is set before the frame begins, so that the toolkit takes it in for this frame.
  ui.io().MousePos = ImVec2(50, 60);
  ui.io().MouseDown[0] = true;
  ui.io().KeysDown[uikit::kKeySpace] = true;
  ui.io().KeyAlt = true;
  ui.begin_frame();
  Event step{uikit::EventKind::wheel, 0, -2};
  step.mods = uikit::kModCtrl;
  Event drop{uikit::EventKind::drop_file};
  drop.text = "/tmp/photo.PNG";
  std::vector<Event> events{step, drop, Event{uikit::EventKind::wheel, 1, -1}};
  CanvasWheel w = canvas_wheel(events, ui.io());
  // The wheel events of the frame are added up: 0 + 1 across and -2 - 1 = -3 down.
  EXPECT_EQ(w.scroll.x, 1);
  EXPECT_EQ(w.scroll.y, -3);
  // The zoom stays at 1 although the first wheel event carries Ctrl.
  EXPECT_EQ(w.zoom, 1);
  EXPECT_FALSE(w.mods.ctrl) << "the modifiers of the frame's last wheel event";
  DroppedFiles files = dropped_files(events, ui.io());
  EXPECT_EQ(files.paths, std::vector<std::string>{"/tmp/photo.PNG"});
  ASSERT_TRUE(files.pointer);
  // The drop event carries no position of its own here; the place comes from the toolkit's mouse
  // position, set to (50, 60) above.
  EXPECT_EQ(files.pointer->y, 60);
  ui.end_frame();
}

}  // namespace
}  // namespace qw::desktop
