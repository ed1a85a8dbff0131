// Control input fed to the interface one batch a frame, and the control
// clipboard flag that keeps its copies off the system clipboard.
#include <gtest/gtest.h>

#include <imgui.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "qw/desktop/shell/control_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using namespace uikit;

// What each frame's raw input receives until the queue is empty.
std::vector<std::vector<Event>> frames_of(std::vector<Event> queue, std::vector<bool>* flags = nullptr) {
  std::atomic<bool> flag{false};
  std::vector<std::vector<Event>> frames;
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<Event> frame;
    feed_control_input(queue, flag, frame);
    if (flags) flags->push_back(flag.load());
    if (frame.empty()) break;
    frames.push_back(std::move(frame));
  }
  return frames;
}

TEST(ControlInput, ADoubleClickTakesFiveFramesEachButtonEventAfterAMoveToIt) {
  const std::vector<Event> click{mouse_move(10, 20), mouse_press(10, 20), mouse_release(10, 20),
                                 mouse_press(10, 20), mouse_release(10, 20)};
  std::vector<bool> flags;
  auto frames = frames_of(click, &flags);
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0], (std::vector<Event>{mouse_move(10, 20), mouse_move(10, 20)}));
  for (std::size_t i = 1; i < 5; ++i) {
    ASSERT_EQ(frames[i].size(), 2u);
    EXPECT_EQ(frames[i][0], mouse_move(10, 20));
    EXPECT_EQ(frames[i][1], click[i]);
  }
  // The flag is set in every frame that finds input waiting, and clear in
  // the first that finds none.
  EXPECT_EQ(flags, (std::vector<bool>{true, true, true, true, true, false}));
}

TEST(ControlInput, KeysArriveTogetherUpToTheFirstRelease) {
  auto frames = frames_of({key_press(kKeyA), key_release(kKeyA), typed_text("a")});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (std::vector<Event>{key_press(kKeyA), key_release(kKeyA)}));
  EXPECT_EQ(frames[1], (std::vector<Event>{typed_text("a")}));

  frames = frames_of({key_press(kKeyLeft, kModShift), key_press(kKeyA), key_release(kKeyA), mouse_move(1, 1)});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].size(), 3u) << "two presses and the first release";
  EXPECT_EQ(frames[1].size(), 2u) << "the pointer event on its own";

  frames = frames_of({typed_text("x"), typed_text("y")});
  ASSERT_EQ(frames.size(), 1u) << "no release: all of it";
}

// A queued key with modifiers lets them go after its release, as the
// keyboard would: the toolkit otherwise kept Ctrl held after Ctrl+A, and
// the text typed next was dropped.
TEST(ControlInput, ModifiersOfAQueuedKeyAreLetGoAfterIt) {
  auto frames = frames_of({key_press(kKeyA, kModCtrl), key_release(kKeyA, kModCtrl), typed_text("red")});
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].size(), 3u);
  EXPECT_EQ(frames[0][1], key_release(kKeyA, kModCtrl));
  EXPECT_EQ(frames[0][2].kind, EventKind::key_up);
  EXPECT_EQ(frames[0][2].mods, 0u);
  EXPECT_EQ(frames[0][2].key, 224) << "the left Ctrl key";
  EXPECT_EQ(frames[1], (std::vector<Event>{typed_text("red")}));

  // Shift and Alt together: one release with nothing held.
  frames = frames_of({key_press(kKeyA, kModShift | kModAlt), key_release(kKeyA, kModShift | kModAlt)});
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].size(), 3u);
  EXPECT_EQ(frames[0][2].mods, 0u);

  // A key without modifiers is followed by nothing.
  frames = frames_of({key_press(kKeyA), key_release(kKeyA)});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size(), 2u);
}

// A button pressed and let go with modifiers: the modifiers are pressed
// before it and let go after it, and held while it is down.
TEST(ControlInput, ModifiersOfAQueuedClickAreHeldWhileItsButtonIsDown) {
  Event press = mouse_press(10, 20), release = mouse_release(30, 20);
  press.mods = release.mods = kModShift;
  const auto frames = frames_of({mouse_move(10, 20), press, mouse_move(30, 20), release, mouse_press(5, 5)});
  ASSERT_EQ(frames.size(), 5u);
  ASSERT_EQ(frames[1].size(), 3u);
  EXPECT_EQ(frames[1][1], key_press(225, kModShift)) << "the left Shift key, held";
  EXPECT_EQ(frames[1][2], press);
  EXPECT_EQ(frames[2].size(), 2u) << "the move while it is held";
  ASSERT_EQ(frames[3].size(), 3u);
  EXPECT_EQ(frames[3][1], release);
  EXPECT_EQ(frames[3][2], key_release(225));
  EXPECT_EQ(frames[4].size(), 2u) << "a click without modifiers gets none";
}

TEST(ControlInput, TheBatchRule) {
  EXPECT_EQ(control_input_batch({}), 0u);
  EXPECT_EQ(control_input_batch({mouse_press(0, 0), mouse_release(0, 0)}), 1u);
  EXPECT_EQ(control_input_batch({typed_text("t"), key_press(kKeyA), key_release(kKeyA), key_release(kKeyA + 1)}), 3u);
}

// The platform's paste in a text field while a control client's clipboard
// text is held inserts that text and nothing of the system clipboard's;
// with none held it pastes the system clipboard's as usual. A copy the
// user makes lets the client's text go; one made while control input waits
// is refused and keeps it.
TEST(ControlClipboard, AFieldsPasteTakesTheClientsTextWhileItIsHeld) {
  auto opened = Window::open_offscreen(300, 120);
  ASSERT_TRUE(opened) << opened.error().message;
  Window& w = **opened;
  auto input = std::make_shared<std::atomic<bool>>(false);
  auto held = std::make_shared<std::optional<std::string>>();
  bool installed = false;
  install_control_clipboard_hook(w, input, held, installed);
  ASSERT_TRUE(w.copy_text("system"));

  std::array<char, 256> field{};
  bool focus = true;
  auto frame = [&] {
    w.frame([&](Window&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 120));
      ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration);
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      ImGui::InputText("##f", field.data(), field.size());
      ImGui::End();
    });
  };
  constexpr int kKeyV = kKeyA + ('V' - 'A'), kLeftCtrl = 224;
  auto paste = [&] {
    for (int i = 0; i < 2; ++i) frame();
    w.inject({key_press(kLeftCtrl, kModCtrl), key_press(kKeyV, kModCtrl)});
    frame();
    w.inject({key_release(kKeyV, kModCtrl), key_release(kLeftCtrl)});
    frame();
  };

  *held = "client";
  paste();
  EXPECT_EQ(std::string(field.data()), "client");
  *held = std::nullopt;
  paste();
  EXPECT_EQ(std::string(field.data()), "clientsystem");

  *held = "client";
  input->store(true);
  EXPECT_FALSE(w.copy_text("queued"));
  EXPECT_EQ(*held, std::optional<std::string>("client"));
  input->store(false);
  ASSERT_TRUE(w.copy_text("the user's"));
  EXPECT_FALSE(held->has_value());
  EXPECT_EQ(w.paste_text(), "the user's");
}

}  // namespace
}  // namespace qw::desktop
