/*
 * Places two items on one page of a facing-pages document and checks that an item's page follows
 * from its position and that a page's list of overriding items leaves plain ones out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc_fixture.hpp"
#include "qw/engine/queries_items.hpp"

namespace qw::engine {
namespace {
using namespace testing;

TEST(QueriesItems, OverriddenItemsAndPageOfItem) {
  doc::NewDocumentOptions o;
  o.pages = 3;
  doc::Document d = doc::new_document(o);
  // Facing pages: spreads [1], [2, 3].
  ASSERT_EQ(d.spreads.size(), 2u);
  const doc::Page& second = d.spreads[1]->pages[1];
  doc::Item over = rect_item(50, second.x + 10, 0, second.x + 20, 10);
  over.extras.mut().overrides = ItemId{7};
  doc::Item plain = rect_item(51, second.x + 10, 0, second.x + 20, 10);
  // Both items cover the same spot on page index 2, so the override mark alone tells them apart.
  d.spreads[1].mut().items = {doc::ItemRef(over), doc::ItemRef(plain)};
  EXPECT_EQ(item_page_index(d, ItemId{50}), std::optional<std::size_t>(2));
  EXPECT_EQ(overridden_items_on_page(d, *d.spreads[1], 2), (std::vector<std::uint64_t>{50}));
  EXPECT_TRUE(overridden_items_on_page(d, *d.spreads[1], 1).empty());
}

}  // namespace
}  // namespace qw::engine
