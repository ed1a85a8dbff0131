// Rows in the reading direction: groups from the left, or from the right
// edge in reverse order, settling a frame after the row's width changes;
// and the edge cursor of bars placed by hand.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

TEST(DirectedRow, EdgeCursorTakesWidthsFromEitherEdge) {
  struct Case {
    bool from_right;
    std::vector<std::pair<float, float>> takes;  // width, gap
    std::vector<float> lefts;
  };
  const Case cases[] = {
      {false, {{10, 0}, {20, 5}, {5, 2}}, {100, 115, 137}},
      {true, {{10, 0}, {20, 5}, {5, 2}}, {90, 65, 58}},
  };
  for (const Case& c : cases) {
    EdgeCursor place{100, c.from_right};
    std::vector<float> lefts;
    for (auto [w, gap] : c.takes) lefts.push_back(place.take(w, gap));
    EXPECT_EQ(lefts, c.lefts) << c.from_right;
  }
  // A row wider than its space starts at the left edge and scrolls.
  EXPECT_EQ(directed_row_start(0, 500, 200), 300);
  EXPECT_EQ(directed_row_start(0, 500, 800), 0);
  // A fractional width starts the row on the whole pixel before.
  EXPECT_EQ(directed_row_start(0, 500.5f, 258.25f), 242);
}

TEST(DirectedRow, RightToLeftPutsTheFirstGroupAtTheRightEdge) {
  auto w = Window::open_offscreen(600, 100);
  ASSERT_TRUE(w) << w.error().message;
  for (const bool rtl : {false, true}) {
    std::vector<float> lefts(3);
    std::vector<std::size_t> gaps;
    auto frame = [&](Window&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(600, 100));
      ImGui::Begin("row", nullptr, ImGuiWindowFlags_NoDecoration);
      gaps.clear();
      std::vector<std::function<void()>> groups;
      for (int i = 0; i < 3; ++i)
        groups.emplace_back([&, i] {
          lefts[i] = ImGui::GetCursorScreenPos().x;
          ImGui::Dummy(ImVec2(50.0f * static_cast<float>(i + 1), 20));
        });
      directed_row(rtl ? "rtl" : "ltr", rtl, groups, [&](std::size_t i) {
        gaps.push_back(i);
        ImGui::SameLine(0, 10);
      });
      ImGui::End();
    };
    (*w)->frame(frame);
    (*w)->frame(frame);
    const std::vector<std::size_t> between = rtl ? std::vector<std::size_t>{2, 1} : std::vector<std::size_t>{1, 2};
    EXPECT_EQ(gaps, between);
    const float pad = ImGui::GetStyle().WindowPadding.x;
    if (rtl) {
      // 50 + 10 + 100 + 10 + 150 wide, ending at the content's right edge.
      EXPECT_FLOAT_EQ(lefts[0], 600 - pad - 50);
      EXPECT_FLOAT_EQ(lefts[1], 600 - pad - 50 - 10 - 100);
      EXPECT_FLOAT_EQ(lefts[2], 600 - pad - 320);
    } else {
      EXPECT_FLOAT_EQ(lefts[0], pad);
      EXPECT_FLOAT_EQ(lefts[1], pad + 60);
      EXPECT_FLOAT_EQ(lefts[2], pad + 170);
    }
  }
}

}  // namespace
}  // namespace qw::uikit
