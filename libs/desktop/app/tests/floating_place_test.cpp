// A floating panel saved without a docking layout opens where it was left:
// the body's first, unmeasured frame stands as tall as the screen, and
// measured by it the window was pulled up to where that height fitted.
#include <gtest/gtest.h>

#include "program_window.hpp"

namespace qw::desktop {
namespace {

TEST(FloatingPlace, ASavedPanelOpensWhereItWasLeft) {
  ProgramWindow p({.width = 1272, .height = 764});
  p.state().ui.docking.reset();
  p.state().ui.floating = {{"swatches", UiPoint{300, 400}}, {"info", UiPoint{600, 60}}};
  p.frames(6);
  ASSERT_EQ(p.state().ui.floating.size(), 2u);
  EXPECT_EQ(p.state().ui.floating[0].second, (UiPoint{300, 400}));
  EXPECT_EQ(p.state().ui.floating[1].second, (UiPoint{600, 60}));
  const std::optional<WidgetRect> close = p.rect("fclose_swatches");
  ASSERT_TRUE(close);
  EXPECT_NEAR(close->min.y, 403, 1);

  // One saved below the screen is still brought up until its head and
  // first rows show.
  p.state().ui.floating = {{"swatches", UiPoint{300, 5000}}};
  p.frames(6);
  ASSERT_EQ(p.state().ui.floating.size(), 1u);
  EXPECT_LE(p.state().ui.floating[0].second[1], 764 - 120);
}

}  // namespace
}  // namespace qw::desktop
