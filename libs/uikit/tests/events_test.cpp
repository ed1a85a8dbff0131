// The per-frame event list: hooks and the split of a list into frames.
#include <gtest/gtest.h>

#include "qw/uikit/events.hpp"

namespace qw::uikit {
namespace {

// Input events are edited, cut into frames and grouped into gestures here. Hooks change one list
// in place, in the order they were added, and take_frame then cuts one frame's share after another
// off the front of a pending list. WheelPhases and PinchTracker turn single wheel steps and
// touches into gestures with a start, moves and an end, and append the resulting events to a list
// the caller owns. WheelPhases gets its time as an argument, so the pauses tested cost no waiting.
TEST(EventPipeline, HooksDropChangeAndAddInOrder) {
  EventPipeline p;
  p.add_hook([](std::vector<Event>& list) {
    std::erase_if(list, [](const Event& e) { return e.kind == EventKind::text && e.text == "secret"; });
  });
  p.add_hook([](std::vector<Event>& list) {
    for (auto& e : list)
      if (e.kind == EventKind::mouse_move) e.x += 10;
    // Added after the loop, because push_back may reallocate the vector the loop is walking.
    list.push_back(Event{EventKind::screenshot, 0, 0, MouseButton::left, 0, 0, "after-input"});
  });
  std::vector<Event> list{typed_text("secret"), mouse_move(1, 2), typed_text("ok")};
  p.filter(list);
  ASSERT_EQ(list.size(), 3u);
  // The move comes first because the first hook removed the text ahead of it, and the second hook
  // took its x from 1 to 11.
  EXPECT_EQ(list[0], mouse_move(11, 2));
  EXPECT_EQ(list[1], typed_text("ok"));
  EXPECT_EQ(list[2].kind, EventKind::screenshot);
}

TEST(EventPipeline, PressAndReleaseLandInSeparateFrames) {
  struct Case {
    const char* name;
    std::vector<Event> list;
    std::vector<std::size_t> frame_sizes;
  };
  // A move just before a mouse press shares its frame, while a move or text after the press waits
  // for the next one. The whole drag comes out as move and press, then the second move, then
  // release and text: 2, 1, 2.
  const Case cases[] = {
      {"click", {mouse_press(5, 5), mouse_release(5, 5)}, {1, 1}},
      {"click then typing", {mouse_press(5, 5), mouse_release(5, 5), typed_text("hi")}, {1, 2}},
      {"typing after a press waits for it", {mouse_press(5, 5), typed_text("hi")}, {1, 1}},
      {"typing before a press goes first", {typed_text("hi"), mouse_press(5, 5)}, {2}},
      {"two buttons", {mouse_press(1, 1), mouse_press(1, 1, MouseButton::right), mouse_release(1, 1)}, {2, 1}},
      {"release of a button pressed earlier", {mouse_release(5, 5), mouse_move(6, 6)}, {1, 1}},
      {"a drag's start is seen where it was pressed", {mouse_move(1, 1), mouse_press(1, 1), mouse_move(30, 30)}, {2, 1}},
      // The drag's last move is seen with the button held, then the release.
      {"a drag's end is seen where it was released", {mouse_move(20, 20), mouse_move(30, 30), mouse_release(30, 30)},
       {2, 1}},
      {"a whole drag read at once",
       {mouse_move(1, 1), mouse_press(1, 1), mouse_move(30, 30), mouse_release(30, 30), typed_text("a")},
       {2, 1, 2}},
      {"a key pressed and released", {mouse_move(1, 1), key_press(4), key_release(4), typed_text("a")}, {2, 2}},
      {"two keys held together", {key_press(224), key_press(6), key_release(6), key_release(224)}, {2, 2}},
      // Ctrl let go before A: A is seen pressed with Ctrl held.
      {"a shortcut's modifier released first",
       {key_press(224, kModCtrl), key_press(4, kModCtrl), key_release(224), key_release(4)}, {2, 2}},
      {"shifted letters typed", {key_press(225, kModShift), key_press(4, kModShift), typed_text("A"), key_release(4, kModShift)},
       {3, 1}},
      {"double click", {mouse_press(5, 5), mouse_release(5, 5), mouse_press(5, 5), mouse_release(5, 5)}, {1, 1, 1, 1}},
      {"release then a press elsewhere", {mouse_release(5, 5), mouse_press(9, 9), mouse_release(9, 9)}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    // take_frame removes what it returns, so a copy is used up and c.list stays whole for the last
    // comparison.
    auto pending = c.list;
    std::vector<std::size_t> sizes;
    std::vector<Event> seen;
    while (!pending.empty()) {
      auto f = EventPipeline::take_frame(pending);
      // Leaves the test at once: an empty frame that took nothing off the list would keep this
      // loop running forever.
      ASSERT_FALSE(f.empty()) << c.name;
      sizes.push_back(f.size());
      seen.insert(seen.end(), f.begin(), f.end());
    }
    EXPECT_EQ(sizes, c.frame_sizes) << c.name;
    EXPECT_EQ(seen, c.list) << c.name;  // order kept, nothing lost
  }
}

// SDL gives a touchpad's scroll no phases: a fraction of a notch starts a
// gesture, steps within the pause move it, and the pause ends it.
TEST(WheelPhases, AFractionalStepStartsAGestureThatAPauseEnds) {
  using namespace std::chrono_literals;
  const WheelPhases::Clock::time_point t0{};
  auto wheel = [](float y, std::uint16_t mods = 0) {
    Event e{EventKind::wheel, 0, y};
    e.mods = mods;
    return e;
  };
  auto phases = [](const std::vector<Event>& out) {
    std::vector<WheelPhase> p;
    for (const Event& e : out) p.push_back(e.phase);
    return p;
  };
  using P = WheelPhase;
  WheelPhases w;
  std::vector<Event> out;
  w.step(wheel(1), t0, out);
  w.step(wheel(-2), t0 + 10ms, out);
  EXPECT_EQ(phases(out), (std::vector<P>{P::none, P::none})) << "a wheel's whole steps";
  EXPECT_FALSE(w.deadline());

  out.clear();
  w.step(wheel(0.25f, kModAlt), t0 + 1s, out);
  // A whole step counts as a move here because a gesture is already open. It also sets the
  // deadline anew, 300 ms after itself: 100 + 300 = 400.
  w.step(wheel(1, kModShift), t0 + 1s + 100ms, out);
  // This is 299 ms after the last step, one short of the pause. At exactly 300 ms, below, the
  // gesture does end.
  w.end_if_paused(t0 + 1s + 399ms, out);
  EXPECT_EQ(phases(out), (std::vector<P>{P::start, P::move})) << "no end within the pause";
  EXPECT_EQ(w.deadline(), t0 + 1s + 400ms);
  w.end_if_paused(t0 + 1s + 400ms, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].phase, P::end);
  EXPECT_EQ(out[2].kind, EventKind::wheel);
  EXPECT_EQ(out[2].y, 0);
  EXPECT_EQ(out[2].mods, kModShift) << "ended with the modifiers of its last step";
  EXPECT_FALSE(w.deadline());

  // A step after a pause no frame looked at ends the old gesture first.
  out.clear();
  w.step(wheel(0.5f), t0 + 2s, out);
  w.step(wheel(0.5f), t0 + 3s, out);
  // Three steps give five events. The second comes a second after the first, so it adds an end and
  // its own start; the third adds an end too, but as a whole step with no gesture open it passes
  // with phase none.
  w.step(wheel(2), t0 + 4s, out);
  EXPECT_EQ(phases(out), (std::vector<P>{P::start, P::end, P::start, P::end, P::none}));
}

TEST(PinchTracker, TwoFingersOfOneSurfaceSpreadingOrClosingPinch) {
  struct Touch {
    enum { down, move, up, read } what;  // read: the end of what one frame reads
    // A finger id counts only together with its device: finger 1 on two surfaces makes no pair.
    std::int64_t device, finger;
    float x = 0, y = 0;
  };
  struct Case {
    const char* name;
    std::vector<Touch> touches;
    // Each scale is relative to the spread last reported, not to the first one: 100 to 150 gives
    // 1.5, then fingers at 75 and 150 are 75 apart and give 0.5. An end carries 1.
    std::vector<std::pair<WheelPhase, float>> pinch;  // phase and scale of each event
  };
  using P = WheelPhase;
  // Moves ahead of one read are judged together. Two fingers that each moved by 30 are still 100
  // apart, though after the first move alone they were 70 apart.
  const Touch read{Touch::read, 0, 0};
  // In the slop case 105 reports nothing and leaves the base at 100, so 110 gives 1.1. After the
  // third finger lifts, the base is the spread at that moment, 300, so 600 gives 2.
  const Case cases[] = {
      {"spread from 100 to 150, then to 75, then a finger lifts",
       {{Touch::down, 1, 1, 0, 0}, {Touch::down, 1, 2, 100, 0}, {Touch::move, 1, 2, 150, 0}, read,
        {Touch::move, 1, 1, 75, 0}, read, {Touch::up, 1, 1}},
       {{P::start, 1.5f}, {P::move, 0.5f}, {P::end, 1}}},
      {"a change within the slop does not start a pinch, the one past it counts all of it",
       {{Touch::down, 1, 1, 0, 0}, {Touch::down, 1, 2, 100, 0}, {Touch::move, 1, 2, 105, 0}, read,
        {Touch::move, 1, 2, 110, 0}, read, read},
       {{P::start, 1.1f}}},
      {"two fingers moving together, read in one go, scroll",
       {{Touch::down, 1, 1, 0, 0}, {Touch::down, 1, 2, 100, 0}, {Touch::move, 1, 1, 30, 0},
        {Touch::move, 1, 2, 130, 0}, read, {Touch::move, 1, 1, 30, 40}, {Touch::move, 1, 2, 130, 40}, read,
        {Touch::up, 1, 2}},
       {}},
      {"one finger alone", {{Touch::down, 1, 1, 0, 0}, {Touch::move, 1, 1, 300, 0}, read, {Touch::up, 1, 1}}, {}},
      {"fingers on two surfaces",
       {{Touch::down, 1, 1, 0, 0}, {Touch::down, 2, 1, 100, 0}, {Touch::move, 2, 1, 300, 0}, read},
       {}},
      {"a third finger ends the pinch, and lifting it lets the two left pinch again",
       {{Touch::down, 1, 1, 0, 0}, {Touch::down, 1, 2, 100, 0}, {Touch::move, 1, 2, 200, 0}, read,
        {Touch::down, 1, 3, 50, 50}, {Touch::move, 1, 2, 300, 0}, read, {Touch::up, 1, 3},
        {Touch::move, 1, 2, 600, 0}, read},
       {{P::start, 2}, {P::end, 1}, {P::start, 2}}},
      {"fingers on one spot have no spread to measure",
       {{Touch::down, 1, 1, 5, 5}, {Touch::down, 1, 2, 5, 5}, {Touch::move, 1, 2, 80, 5}, read},
       {}},
      {"a move of a finger never seen down", {{Touch::move, 1, 9, 10, 10}, read}, {}},
  };
  for (const Case& c : cases) {
    PinchTracker t;
    std::vector<Event> out;
    for (const Touch& touch : c.touches) {
      // A finger going down or up can end a pinch at once, so both calls get the output list. A
      // move is only noted, and shows at the next take_steps.
      if (touch.what == Touch::down) t.finger_down(touch.device, touch.finger, touch.x, touch.y, 0, out);
      if (touch.what == Touch::move) t.finger_move(touch.device, touch.finger, touch.x, touch.y);
      if (touch.what == Touch::up) t.finger_up(touch.device, touch.finger, 0, out);
      if (touch.what == Touch::read) t.take_steps(0, out);
    }
    // Must stop the test on a mismatch, as the loop below indexes c.pinch by the size of out.
    ASSERT_EQ(out.size(), c.pinch.size()) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, EventKind::pinch) << c.name;
      EXPECT_EQ(out[i].phase, c.pinch[i].first) << c.name << " #" << i;
      EXPECT_NEAR(out[i].scale, c.pinch[i].second, 1e-6) << c.name << " #" << i;
    }
  }
}

}  // namespace
}  // namespace qw::uikit
