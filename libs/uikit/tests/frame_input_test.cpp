// Modifier patterns of shortcuts, and key presses consumed before the
// toolkit's widgets see them.
#include <gtest/gtest.h>

#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::uikit {
namespace {

// Shortcut patterns are matched against held modifiers, and a key press is taken out of a running
// frame. The helper builds both patterns and held sets, giving the fifth field the same value as
// Ctrl so that the two agree. The second test follows one key through two records, the event list
// and the toolkit's key state, which consume_key_presses has to change together. It works between
// begin_frame and end_frame, since IsKeyPressed answers for the current frame.
Modifiers mods(bool alt, bool ctrl, bool shift, bool mac_cmd = false) {
  return Modifiers{alt, ctrl, shift, mac_cmd, ctrl};
}

TEST(FrameInput, ShortcutModifierPatterns) {
  struct Case {
    const char* name;
    Modifiers pattern, held;
    bool match;
  } cases[] = {
      {"plain key, nothing held", {}, {}, true},
      {"plain key, Shift held may be", {}, mods(false, false, true), true},
      {"plain key, Alt held may be", {}, mods(true, false, false), true},
      {"plain key, Ctrl held may not", {}, mods(false, true, false), false},
      {"Ctrl named, Ctrl held", mods(false, true, false), mods(false, true, false), true},
      {"Ctrl named, Ctrl and Shift held", mods(false, true, false), mods(false, true, true), true},
      {"Ctrl+Shift named, only Ctrl held", mods(false, true, true), mods(false, true, false), false},
      {"Alt named, Alt missing", mods(true, false, false), {}, false},
      {"Mac command named: never held here", mods(false, false, false, true), mods(false, true, false), false},
  };
  for (const Case& c : cases) EXPECT_EQ(modifiers_match(c.pattern, c.held), c.match) << c.name;
  EXPECT_EQ(modifiers_of(kModCtrl | kModShift), mods(false, true, true));
}

TEST(FrameInput, AConsumedPressIsHeldButNotPressedForLaterWidgets) {
  HeadlessContext ui;
  // Set before begin_frame, which works out from KeysDown what is newly pressed in the frame.
  ui.io().KeysDown[kKeyUp] = true;
  ui.begin_frame();
  EXPECT_TRUE(ImGui::IsKeyPressed(kKeyUp));
  std::vector<Event> events{key_press(kKeyUp, kModCtrl), key_press(kKeyDown), key_release(kKeyUp)};
  auto without_ctrl = [](const Modifiers& m) { return !m.ctrl; };
  EXPECT_EQ(consume_key_presses(events, ui.io(), kKeyUp, without_ctrl), 0) << "Ctrl held: left to others";
  EXPECT_TRUE(ImGui::IsKeyPressed(kKeyUp));
  // With no filter the modifiers don't matter, so the Ctrl press refused above is now taken.
  EXPECT_EQ(consume_key_presses(events, ui.io(), kKeyUp, nullptr), 1) << "the release never counts";
  EXPECT_EQ(events, (std::vector<Event>{key_press(kKeyDown), key_release(kKeyUp)}));
  EXPECT_FALSE(ImGui::IsKeyPressed(kKeyUp));
  EXPECT_TRUE(ImGui::IsKeyDown(kKeyUp));
  ui.end_frame();
  ui.begin_frame();
  // Passing false leaves key repeat out, so only a change from up to down would count.
  EXPECT_FALSE(ImGui::IsKeyPressed(kKeyUp, false)) << "still held, not pressed again";
  ui.end_frame();

  Event repeated = key_press(kKeyReturn);
  repeated.repeat = true;
  // The last argument decides whether a repeated press counts.
  EXPECT_FALSE(has_key_press({repeated}, kKeyReturn, nullptr, false));
  EXPECT_TRUE(has_key_press({repeated}, kKeyReturn, nullptr, true));
}

}  // namespace
}  // namespace qw::uikit
