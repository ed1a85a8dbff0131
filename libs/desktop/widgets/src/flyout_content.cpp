/*
 * Works out the least size a flyout's content must fill next to its strip, draws the content in a
 * group stretched to that size and hands the same minimum back to the caller.
 */
#include "qw/desktop/widgets/flyout_content.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw::desktop {

float flyout_size_across(float size, float inner_margin, float stroke) {
  const float left = size - 2 * inner_margin - 2 * stroke;
  // Margin and stroke count on both sides: size 100, margin 8 and stroke 1 leave 82. Borders wider
  // than the size give 0, as does a NaN or infinite result.
  return std::isfinite(left) ? std::max(left, 0.0f) : 0.0f;
}

FlyoutContentMinimum flyout_content_minimum(int side, float requested, ImVec2 available) {
  auto positive = [](float v) { return v > 0 && std::isfinite(v) ? std::optional<float>(v) : std::nullopt; };
  FlyoutContentMinimum out;
  if (side == kFlyoutLeftOfStrip || side == kFlyoutRightOfStrip) {
    // A column: the strip runs down, the flyout stands out across.
    out.height = positive(available.y);
    out.width = positive(requested);
  } else if (side == kFlyoutAboveStrip || side == kFlyoutBelowStrip) {
    out.width = positive(available.x);
    out.height = positive(requested);
  }
  return out;
}

FlyoutContentMinimum fit_flyout_content(int side, float requested, std::function<void()> content) {
  const FlyoutContentMinimum minimum = flyout_content_minimum(side, requested, ImGui::GetContentRegionAvail());
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  if (content) std::exchange(content, nullptr)();
  if (minimum.width || minimum.height) {
    // The group reaches at least the minimum from where it began.
    ImGui::SetCursorScreenPos(start);
    // Starting again from the group's origin makes its size the larger of content and minimum, not
    // their sum.
    ImGui::Dummy(ImVec2(minimum.width.value_or(0), minimum.height.value_or(0)));
  }
  ImGui::EndGroup();
  return minimum;
}

}  // namespace qw::desktop
