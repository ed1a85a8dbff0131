// The per-frame event list: hooks and the split of a list into frames.
#include <gtest/gtest.h>

#include "qw/uikit/events.hpp"

namespace qw::uikit {
namespace {

TEST(EventPipeline, HooksDropChangeAndAddInOrder) {
  EventPipeline p;
  int drop = p.add_hook([](std::vector<Event>& list) {
    std::erase_if(list, [](const Event& e) { return e.kind == EventKind::text && e.text == "secret"; });
  });
  p.add_hook([](std::vector<Event>& list) {
    for (auto& e : list)
      if (e.kind == EventKind::mouse_move) e.x += 10;
    list.push_back(Event{EventKind::screenshot, 0, 0, MouseButton::left, 0, 0, "after-input"});
  });
  std::vector<Event> list{typed_text("secret"), mouse_move(1, 2), typed_text("ok")};
  p.filter(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], mouse_move(11, 2));
  EXPECT_EQ(list[1], typed_text("ok"));
  EXPECT_EQ(list[2].kind, EventKind::screenshot);

  p.remove_hook(drop);
  std::vector<Event> again{typed_text("secret")};
  p.filter(again);
  EXPECT_EQ(again.front(), typed_text("secret"));
}

TEST(EventPipeline, PressAndReleaseLandInSeparateFrames) {
  struct Case {
    const char* name;
    std::vector<Event> list;
    std::vector<std::size_t> frame_sizes;
  };
  const Case cases[] = {
      {"click", {mouse_press(5, 5), mouse_release(5, 5)}, {1, 1}},
      {"click then typing", {mouse_press(5, 5), mouse_release(5, 5), typed_text("hi")}, {1, 2}},
      {"typing after a press waits for it", {mouse_press(5, 5), typed_text("hi")}, {1, 1}},
      {"typing before a press goes first", {typed_text("hi"), mouse_press(5, 5)}, {2}},
      {"two buttons", {mouse_press(1, 1), mouse_press(1, 1, MouseButton::right), mouse_release(1, 1)}, {2, 1}},
      {"release of a button pressed earlier", {mouse_release(5, 5), mouse_move(6, 6)}, {1, 1}},
      {"a drag's start is seen where it was pressed", {mouse_move(1, 1), mouse_press(1, 1), mouse_move(30, 30)}, {2, 1}},
      {"a key pressed and released", {mouse_move(1, 1), key_press(4), key_release(4), typed_text("a")}, {2, 2}},
      {"two keys held together", {key_press(224), key_press(6), key_release(6), key_release(224)}, {2, 2}},
      {"double click", {mouse_press(5, 5), mouse_release(5, 5), mouse_press(5, 5), mouse_release(5, 5)}, {1, 1, 1, 1}},
      {"release then a press elsewhere", {mouse_release(5, 5), mouse_press(9, 9), mouse_release(9, 9)}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    auto pending = c.list;
    std::vector<std::size_t> sizes;
    std::vector<Event> seen;
    while (!pending.empty()) {
      auto f = EventPipeline::take_frame(pending);
      ASSERT_FALSE(f.empty()) << c.name;
      sizes.push_back(f.size());
      seen.insert(seen.end(), f.begin(), f.end());
    }
    EXPECT_EQ(sizes, c.frame_sizes) << c.name;
    EXPECT_EQ(seen, c.list) << c.name;  // order kept, nothing lost
  }
}

}  // namespace
}  // namespace qw::uikit
