// A paste lands where the user sees it, by real keys in the program's own
// frames: a frame copied on page 1 and pasted with page 3 in view went to
// page 3's spread at its old position, on page 2 and out of sight. Its
// copy now stands in the middle of the view; pasted again where it can be
// seen, it lands 12 points right of and below the copied frame.
#include <gtest/gtest.h>

#include "program_window.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/desktop/shell/views.hpp"

namespace qw::desktop {
namespace {

// The selected item's spread and the centre of its bounds.
std::pair<doc::SpreadRef, Point> pasted(ProgramWindow& p) {
  const engine::DocumentSlot& slot = *engine::active_slot(p.state().engine);
  EXPECT_EQ(slot.selection.items.size(), 1u);
  const ItemId id{slot.selection.items.empty() ? 0 : slot.selection.items.front()};
  const std::optional<doc::ItemLocation> where = doc::locate_item_by_id(*slot.document, id);
  auto item = doc::item_by_id(*slot.document, id);
  if (!where || !item) {
    ADD_FAILURE() << "nothing pasted";
    return {doc::SpreadRef::doc(0), Point{}};
  }
  return {where->spread, doc::item_bounds(**item).center()};
}

TEST(PasteInView, CopiesLandInTheViewTheUserPastesIn) {
  ProgramWindow p;
  p.run("frame.create", R"({"rect": [60, 100, 160, 180], "content": "unassigned"})");
  p.key(uikit::kKeyA + ('c' - 'a'), uikit::kModCtrl);
  p.key(uikit::kKeyA + ('v' - 'a'), uikit::kModCtrl);
  // In view, the copy keeps the copied place, 12 points on.
  auto [spread, centre] = pasted(p);
  EXPECT_EQ(spread, doc::SpreadRef::doc(0));
  EXPECT_DOUBLE_EQ(centre.x, 122);
  EXPECT_DOUBLE_EQ(centre.y, 152);

  center_view_on_page(p.state(), 2);
  p.frames();
  const std::optional<std::pair<doc::SpreadRef, Box>> shown = view_box_in_spread(p.state());
  ASSERT_TRUE(shown);
  ASSERT_NE(shown->first, doc::SpreadRef::doc(0));
  ASSERT_FALSE(shown->second.contains(Point{122, 152})) << "the copied place is in view";
  p.key(uikit::kKeyA + ('v' - 'a'), uikit::kModCtrl);
  std::tie(spread, centre) = pasted(p);
  EXPECT_EQ(spread, shown->first);
  EXPECT_TRUE(shown->second.contains(centre)) << "pasted at " << centre.x << ", " << centre.y << " out of sight";
}

}  // namespace
}  // namespace qw::desktop
