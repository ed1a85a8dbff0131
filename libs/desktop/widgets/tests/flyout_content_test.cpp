// A flyout's content sized from its anchor side: beside a column the frame's
// height and the requested width, above or below a row the frame's width
// and the requested height; nothing that is not above 0.
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>

#include "qw/desktop/widgets/flyout_content.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

TEST(FlyoutContent, TheMinimumFollowsTheAnchorSide) {
  struct Case {
    std::string name;
    int side;
    float requested;
    ImVec2 available;
    FlyoutContentMinimum expect;
  };
  const Case cases[] = {
      {"left of a column", kFlyoutLeftOfStrip, 240, {300, 500}, {240.0f, 500.0f}},
      {"right of a column", kFlyoutRightOfStrip, 240, {300, 500}, {240.0f, 500.0f}},
      {"above a row", kFlyoutAboveStrip, 120, {300, 500}, {300.0f, 120.0f}},
      {"below a row", kFlyoutBelowStrip, 120, {300, 500}, {300.0f, 120.0f}},
      {"nothing asked across", kFlyoutLeftOfStrip, 0, {300, 500}, {std::nullopt, 500.0f}},
      {"no room along", kFlyoutBelowStrip, 120, {0, 500}, {std::nullopt, 120.0f}},
      {"a negative room", kFlyoutRightOfStrip, 80, {300, -4}, {80.0f, std::nullopt}},
      {"no side", 4, 80, {300, 500}, {}},
      {"a negative side", -1, 80, {300, 500}, {}},
  };
  for (const Case& c : cases) {
    const FlyoutContentMinimum got = flyout_content_minimum(c.side, c.requested, c.available);
    EXPECT_EQ(got.width, c.expect.width) << c.name;
    EXPECT_EQ(got.height, c.expect.height) << c.name;
  }
}

TEST(FlyoutContent, MarginsWiderThanTheRequestAskForNothingAcross) {
  EXPECT_EQ(flyout_size_across(262, 10, 1), 240);
  EXPECT_EQ(flyout_size_across(16, 10, 1), 0) << "clamped at 0";
  EXPECT_EQ(flyout_content_minimum(kFlyoutLeftOfStrip, flyout_size_across(16, 10, 1), {300, 500}).width, std::nullopt);
}

// Small content in a 300 × 400 frame: the group it is drawn in reaches the
// minimum, the content is drawn once and sees its own extent.
TEST(FlyoutContent, SmallContentGrowsToTheMinimumAndIsDrawnOnce) {
  auto window = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(window) << window.error().message;
  struct Case {
    int side;
    float requested;
    ImVec2 expect;
  };
  for (const Case& c : {Case{kFlyoutLeftOfStrip, 250, {250, 400}}, Case{kFlyoutBelowStrip, 90, {300, 90}},
                        Case{kFlyoutLeftOfStrip, 10, {40, 400}}}) {
    int drawn = 0;
    float content_end = 0;
    ImVec2 group{0, 0};
    (*window)->frame([&](uikit::Window&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::BeginChild("frame", ImVec2(300, 400));
      const float top = ImGui::GetCursorPosY();
      (void)fit_flyout_content(c.side, c.requested, [&] {
        ++drawn;
        ImGui::Dummy(ImVec2(40, 20));
        content_end = ImGui::GetCursorPosY() - top;
      });
      group = ImGui::GetItemRectSize();
      ImGui::EndChild();
      ImGui::End();
    });
    EXPECT_EQ(drawn, 1) << c.side;
    EXPECT_FLOAT_EQ(group.x, c.expect.x) << c.side;
    EXPECT_FLOAT_EQ(group.y, c.expect.y) << c.side;
    EXPECT_LT(content_end, 40) << "the content measures itself, not the minimum";
  }
}

}  // namespace
}  // namespace qw::desktop
