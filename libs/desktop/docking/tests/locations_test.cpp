/*
 * Closes panels and puts them back at a location taken beforehand, checking that they land where
 * they were or are refused. Most tests go through close_and_restore, which keeps the order of
 * lookup, close, optional change and restore. Results are mostly compared as whole layouts, so a
 * shifted tab, a lost size or a half-made change shows up too.
 */
#include <gtest/gtest.h>

#include "docking_test_support.hpp"
#include "qw/desktop/docking/actions.hpp"
#include "qw/desktop/docking/locations.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

// The lookup gives either a location or a DockingError. An error is recorded as a failure and
// replaced by an empty Location, so the test runs on instead of std::get throwing.
Location where(const DockLayout& l, std::string_view panel) {
  auto r = location_of_panel(l, panel);
  EXPECT_TRUE(std::holds_alternative<Location>(r)) << panel;
  return std::holds_alternative<Location>(r) ? std::get<Location>(r) : Location{};
}

// Closes the panel, lets `between` change the layout, and restores it.
std::optional<DockingError> close_and_restore(DockLayout& l, std::string_view panel,
                                              const std::function<void(DockLayout&)>& between = {}) {
  // Taken before the close: afterwards the panel is not in the layout and the lookup would answer
  // PanelNotFound.
  Location at = where(l, panel);
  EXPECT_EQ(apply_docking_action(l, action::Close{PanelId(panel)}), std::nullopt);
  if (between) between(l);
  return restore_panel_at_location(l, panel, at);
}

TEST(PanelLocations, AMiddleTabComesBackBetweenItsNeighbours) {
  // layers, at index 2, is shown at first. The restored pages returns to index 1 and is shown
  // instead, hence active 1 in the expected text.
  DockLayout l = layout(docked(tabs(R"("properties","pages","layers")", 2)));
  const std::string original = normal(docked(tabs(R"("properties","pages","layers")", 1)));
  EXPECT_EQ(close_and_restore(l, "pages"), std::nullopt);
  EXPECT_EQ(text_of(l), original);  // and it is the shown tab

  // Its right neighbour left the group meanwhile: the place is gone.
  DockLayout m = layout(docked(tabs(R"("properties","pages","layers")")));
  DockLayout before;
  EXPECT_EQ(close_and_restore(m, "pages",
                              [&](DockLayout& x) {
                                EXPECT_EQ(apply_docking_action(x, action::Close{"layers"}), std::nullopt);
                                // Copied after both closes, so the comparison below shows that the
                                // refused restore left the layout as it found it.
                                before = x;
                              }),
            DockingError::DestinationMissing);
  EXPECT_EQ(m, before);

  DockLayout last = layout(docked(tabs(R"("properties","pages","layers")")));
  EXPECT_EQ(close_and_restore(last, "layers"), std::nullopt);
  EXPECT_EQ(text_of(last), normal(docked(tabs(R"("properties","pages","layers")", 2))));
}

TEST(PanelLocations, ALonePanelComesBackBesideTheSameNeighbours) {
  const std::string left = vsplit(tabs(R"("pages")"), tabs(R"("layers")"));
  DockLayout l = layout(docked(hsplit(left, tabs(R"("info")"), R"({"FixedSecond":280})")));
  // info fills the second side of a horizontal split, so its zone is Right. The anchor is the
  // first panel of the other side, and sibling lists that whole side in layout order.
  Location at = where(l, "info");
  EXPECT_EQ(at.anchor, "pages");
  EXPECT_EQ(at.placement, Placement::split(Zone::Right));
  EXPECT_EQ(at.size, (SplitSize{SplitKind::FixedSecond, 280}));
  EXPECT_EQ(at.sibling, (std::vector<PanelId>{"pages", "layers"}));
  const std::string original = text_of(l);
  EXPECT_EQ(close_and_restore(l, "info"), std::nullopt);
  EXPECT_EQ(text_of(l), original);

  // Another panel joined Pages and Layers: that side is not the old one.
  DockLayout m = layout(original);
  EXPECT_EQ(close_and_restore(m, "info",
                              [](DockLayout& x) {
                                // The other side now holds links besides pages and layers, which
                                // no longer matches the remembered siblings.
                                EXPECT_EQ(apply_docking_action(x, action::Open{"links", "layers"}), std::nullopt);
                              }),
            DockingError::DestinationMissing);
}

TEST(PanelLocations, StacksAndFloatingWindowsComeBackAsTheyWere) {
  // color is the stack's sole entry, so the texts match only if the stack itself, the closed state
  // and the height of 90 all come back.
  DockLayout l = layout(docked(
      hsplit(tabs(R"("pages")"), R"({"Stack":{"entries":[{"panel":"color","open":false,"height":90}]}})")));
  const std::string original = text_of(l);
  EXPECT_EQ(close_and_restore(l, "color"), std::nullopt);
  EXPECT_EQ(text_of(l), original);

  // The window returns with its rectangle but at the end of the list: info stood before links and
  // now follows it.
  DockLayout f = layout(docked(tabs(R"("pages")"), group(R"("info")", 0, "[30,40,280,360]") + "," + group(R"("links")")));
  EXPECT_EQ(close_and_restore(f, "info"), std::nullopt);
  EXPECT_EQ(text_of(f), normal(docked(tabs(R"("pages")"),
                                      group(R"("links")") + "," + group(R"("info")", 0, "[30,40,280,360]"))));
}

TEST(PanelLocations, RefusedRestoresChangeNothing) {
  DockLayout l = layout(docked(tabs(R"("properties","pages")")));
  const DockLayout original = l;
  // This location would also fail for want of a destination, as below, so the answer shows that a
  // panel already present is noticed first.
  EXPECT_EQ(restore_panel_at_location(l, "pages", Location{}), DockingError::DuplicatePanel);
  Location bad;
  bad.anchor = "pages";
  bad.placement = Placement::split(Zone::Left);
  bad.size = SplitSize::ratio(-0.5f);
  EXPECT_EQ(restore_panel_at_location(l, "info", bad), DockingError::InvalidGeometry);
  // No anchor and no window: only into an empty dock.
  EXPECT_EQ(restore_panel_at_location(l, "info", Location{}), DockingError::DestinationMissing);
  EXPECT_EQ(l, original);
  DockLayout empty;
  EXPECT_EQ(restore_panel_at_location(empty, "info", Location{}), std::nullopt);
  EXPECT_EQ(text_of(empty), normal(docked(tabs(R"("info")"))));
  EXPECT_EQ(std::get<DockingError>(location_of_panel(l, "info")), DockingError::PanelNotFound);
}

}  // namespace
}  // namespace qw::desktop::docking
