// Where a dialog stands: centred, dragged by its title strip within the
// screen's limits, and centred again after it was closed or the screen
// changed size.
#include <gtest/gtest.h>

#include <limits>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/dialog_placement.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

const ImRect kScreen(ImVec2(0, 0), ImVec2(1600, 1000));

// A state placed in frame 10 with the offset and title depth given.
DialogDragState placed(ImVec2 offset, float title_depth = 30) {
  DialogDragState s;
  (void)place_dialog(s, 10, kScreen, std::nullopt);
  s.offset = offset;
  s.title_depth = title_depth;
  return s;
}

TEST(DialogPlacement, DraggedOffsetsAreKeptOnTheScreen) {
  struct Case {
    const char* name;
    ImVec2 offset, size, expected;
  };
  // The centred corner of a 600 × 400 window is (500, 300).
  const Case cases[] = {
      {"within the screen", {120, -80}, {600, 400}, {120, -80}},
      {"far right: 100 points stay", {5000, 0}, {600, 400}, {1000, 0}},
      {"far left: 100 points stay", {-5000, 0}, {600, 400}, {-1000, 0}},
      {"a narrow one stays whole", {5000, 0}, {60, 400}, {770, 0}},
      {"up: the top at the screen's top", {0, -5000}, {600, 400}, {0, -300}},
      {"down: the title strip at the bottom", {0, 5000}, {600, 400}, {0, 670}},
  };
  for (const Case& c : cases) {
    DialogDragState s = placed(c.offset);
    const ImVec2 o = place_dialog(s, 11, kScreen, c.size);
    EXPECT_FLOAT_EQ(o.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(o.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(s.offset.x, c.expected.x) << c.name;
  }
}

TEST(DialogPlacement, CentredAgainAfterAGapOrAResize) {
  DialogDragState s = placed({200, 100});
  EXPECT_FLOAT_EQ(place_dialog(s, 11, kScreen, ImVec2(600, 400)).x, 200) << "shown in the frame before";
  EXPECT_FLOAT_EQ(place_dialog(s, 13, kScreen, ImVec2(600, 400)).x, 0) << "not shown in frame 12";
  s = placed({200, 100});
  const ImRect smaller(ImVec2(0, 0), ImVec2(1200, 1000));
  EXPECT_FLOAT_EQ(place_dialog(s, 11, smaller, ImVec2(600, 400)).x, 0) << "the screen changed";
  // Without a size the offset is used as it is.
  s = placed({5000, 0});
  EXPECT_FLOAT_EQ(place_dialog(s, 11, kScreen, std::nullopt).x, 5000);
  // The frame counter at its end does not wrap round to a reset.
  s = placed({200, 0});
  s.last_frame = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FLOAT_EQ(place_dialog(s, std::numeric_limits<std::uint64_t>::max(), kScreen, ImVec2(600, 400)).x, 200);
  EXPECT_NE(dialog_drag_id("alert"), dialog_drag_id("newDocument"));
}

// A window shown for a few frames that then grows or shrinks keeps its top
// left corner, moved only as far as keeps it whole on the screen.
TEST(DialogPlacement, AGrowingWindowKeepsItsCornerWhereItStands) {
  struct Case {
    const char* name;
    ImVec2 offset, size, grown, expected;
  };
  // The centred corner of a 600 × 400 window is (500, 300).
  const Case cases[] = {
      {"grows down from the centre", {0, 0}, {600, 400}, {600, 600}, {0, 100}},
      {"grows wider and taller", {0, 0}, {600, 400}, {800, 500}, {100, 50}},
      {"shrinks back", {0, 0}, {600, 600}, {600, 400}, {0, -100}},
      {"dragged, then grows", {-300, -200}, {600, 400}, {600, 500}, {-300, -150}},
      {"grows past the bottom: moved up to fit", {0, 250}, {600, 400}, {600, 600}, {0, 200}},
      {"taller than the screen: the top at the screen's top", {0, 0}, {600, 400}, {600, 1400}, {0, 200}},
  };
  for (const Case& c : cases) {
    DialogDragState s = placed(c.offset);
    std::uint64_t frame = 11;
    for (int i = 0; i < 4; ++i) (void)place_dialog(s, frame++, kScreen, c.size);
    const ImVec2 o = place_dialog(s, frame++, kScreen, c.grown);
    EXPECT_FLOAT_EQ(o.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(o.y, c.expected.y) << c.name;
  }
  // In the frames that size a window opened afresh it is centred.
  DialogDragState s;
  (void)place_dialog(s, 10, kScreen, std::nullopt);
  (void)place_dialog(s, 11, kScreen, ImVec2(300, 200));
  const ImVec2 o = place_dialog(s, 12, kScreen, ImVec2(600, 400));
  EXPECT_FLOAT_EQ(o.x, 0);
  EXPECT_FLOAT_EQ(o.y, 0);
}

TEST(DialogPlacement, TheTitleStripDragsTheWindow) {
  auto w = uikit::Window::open_offscreen(1200, 800);
  ASSERT_TRUE(w) << w.error().message;
  const ImGuiID drag = dialog_drag_id("test");
  bool shown = true;
  auto frame = [&] {
    (*w)->frame([&](uikit::Window& win) {
      if (!shown) return;
      if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
      dialog_modal_area(win, "dialog", drag);
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove)) {
        ImGui::TextUnformatted("Title");
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const ImRect strip(ImVec2(min.x - 8, min.y - 8), ImVec2(min.x + 392, max.y));
        uikit::region({.name = "title"}, strip.Min, strip.Max);
        dialog_title_drag(win, drag, strip);
        ImGui::EndPopup();
      }
    });
  };
  for (int i = 0; i < 3; ++i) frame();
  std::optional<WidgetRect> before = find_widget_rect((*w)->widget_store(), "title");
  ASSERT_TRUE(before);
  EXPECT_NEAR((before->min.x + 200), 600, 1) << "opens centred";
  const float x = before->min.x + 50, y = (before->min.y + before->max.y) / 2;
  // The pointer comes from far off in the press's own frame, as over an
  // idle window, and is held over several frames.
  // The open hand over the strip, the closed one while it is held.
  (*w)->inject({uikit::mouse_move(x, y)});
  frame();
  EXPECT_EQ((*w)->current_cursor(), uikit::Cursor::grab);
  for (auto events : {std::vector{uikit::mouse_move(x, y), uikit::mouse_press(x, y)},
                      std::vector{uikit::mouse_move(x + 50, y + 30)}, std::vector{uikit::mouse_move(x + 80, y + 50)},
                      std::vector{uikit::mouse_move(x + 100, y + 60)}}) {
    (*w)->inject(events);
    frame();
    EXPECT_EQ((*w)->current_cursor(), uikit::Cursor::grabbing);
  }
  (*w)->inject({uikit::mouse_release(x + 100, y + 60)});
  frame();
  frame();
  std::optional<WidgetRect> after = find_widget_rect((*w)->widget_store(), "title");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->min.x - before->min.x, 100, 0.5);
  EXPECT_NEAR(after->min.y - before->min.y, 60, 0.5);

  // Closed for a frame and opened again: centred.
  shown = false;
  frame();
  shown = true;
  frame();
  frame();
  std::optional<WidgetRect> again = find_widget_rect((*w)->widget_store(), "title");
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->min.x, before->min.x, 0.5);
  EXPECT_NEAR(again->min.y, before->min.y, 0.5);
}

}  // namespace
}  // namespace qw::desktop
