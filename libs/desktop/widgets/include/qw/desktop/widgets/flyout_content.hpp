#pragma once
// The content of a flyout, sized before it is drawn: a flyout opens from an
// anchor strip (beside a column of icons, or above or below a row of them)
// and its content fills the frame along the strip and takes the size asked
// for across it.
#include <functional>
#include <optional>

#include <imgui.h>

namespace qw::desktop {

// Where a flyout opens from its anchor strip: beside it (left or right of
// a column), or above or below it (a row).
inline constexpr int kFlyoutLeftOfStrip = 0, kFlyoutRightOfStrip = 1, kFlyoutAboveStrip = 2,
                     kFlyoutBelowStrip = 3;

// The size asked for across the strip less the frame's inner margins and
// its stroke (each counted on both sides), never below 0.
float flyout_size_across(float size, float inner_margin, float stroke);

// The content's minimum size: along the strip, the frame's available
// inner length; across it, the requested size; each only when above 0. A
// side code outside 0–3 asks for no minimum.
struct FlyoutContentMinimum {
  std::optional<float> width, height;
  bool operator==(const FlyoutContentMinimum&) const = default;
};
FlyoutContentMinimum flyout_content_minimum(int side, float requested, ImVec2 available);

// Draws `content` (once, then lets it go) as a group at least that
// minimum in the current drawing area; gives the minimum applied.
FlyoutContentMinimum fit_flyout_content(int side, float requested, std::function<void()> content);

}  // namespace qw::desktop
