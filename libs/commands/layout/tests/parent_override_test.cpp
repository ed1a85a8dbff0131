// Overriding parent items on a page, removing the overrides and detaching
// the local copies.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// A facing document whose parent A has an item on each of its two pages.
struct ParentFixture : Fixture {
  ItemId on_left, on_right;
  double parent_right_x = 0;

  ParentFixture() : Fixture(4, true) {
    edit([&](doc::Document& d) {
      doc::Spread& parent = d.parents[0].mut();
      parent_right_x = parent.pages[1].x;
      for (auto [x, id] : {std::pair{50.0, &on_left}, std::pair{parent_right_x + 50, &on_right}}) {
        doc::Item item;
        item.id = ItemId(++d.next_id);
        item.layer = LayerId(d.layers.front().id);
        item.path.subpaths.push_back(doc::SubPath{{doc::AnchorRepr::corner({x, 50}), doc::AnchorRepr::corner({x + 40, 50}),
                                                   doc::AnchorRepr::corner({x + 40, 90}), doc::AnchorRepr::corner({x, 90})},
                                                  true});
        *id = item.id;
        parent.items.push_back(doc::ItemRef(std::move(item)));
      }
    });
  }
  const doc::Page& page(std::size_t i) { return *doc::page_at(doc(), i); }
};

TEST(OverrideParentItems, CopiesOnceAndFromTheRightParentPage) {
  ParentFixture f;
  // Page 2 is a right page: its copy comes from the parent's right page,
  // moved by the difference of the two pages' x.
  ASSERT_EQ(f.page(2).side, doc::PageSide::kRight);
  const std::string first = f.run("layout.overrideParentItems", R"({"page": 2})");
  ASSERT_EQ(first.rfind(R"({"ids":[)", 0), 0u) << first;
  ASSERT_EQ(f.slot().selection.items.size(), 1u);
  const ItemId copy(f.slot().selection.items.front());
  const doc::Item& item = **doc::item_by_id(f.doc(), copy);
  EXPECT_EQ(item.extras->overrides, f.on_right);
  const Box b = doc::item_bounds(item);
  EXPECT_EQ(b.x0, f.page(2).x + 50);
  EXPECT_EQ(f.page(2).overridden, std::vector<ItemId>{f.on_right});

  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("layout.overrideParentItems", R"({"page": 2})"), R"({"ids":[]})");
  EXPECT_EQ(f.slot().generation, generation);

  // Only the items asked for, and only parent items of the page.
  EXPECT_EQ(f.run("layout.overrideParentItems", fmt::format(R"({{"page": 1, "ids": [{}]}})", f.on_right.value)),
            R"({"ids":[]})");
  EXPECT_EQ(f.run("layout.overrideParentItems", fmt::format(R"({{"page": 1, "ids": [{}]}})", f.on_left.value)).size(),
            first.size());
  EXPECT_EQ(f.page(1).overridden, std::vector<ItemId>{f.on_left});
}

TEST(OverrideParentItems, PagesAndRefusals) {
  ParentFixture f;
  EXPECT_EQ(f.run("layout.overrideParentItems", R"({"page": 4})"),
            "invalid parameters for `layout.overrideParentItems`: no page 4");
  EXPECT_EQ(f.run("layout.removeOverrides", R"({"page": 9})"), "invalid parameters for `layout.removeOverrides`: no page 9");
  f.edit([](doc::Document& d) { d.spreads[0].mut().pages[0].parent.reset(); });
  EXPECT_EQ(f.run("layout.overrideParentItems", R"({"page": 0})"),
            "invalid parameters for `layout.overrideParentItems`: the page has no parent");
  // Without `page`, the page of the first selected item.
  const ItemId on3 = f.add_rect({f.page(3).x + 10, 10, f.page(3).x + 20, 20}, 1, std::nullopt, 2);
  f.slot().selection.items = {on3.value};
  ASSERT_EQ(f.run("layout.overrideParentItems", "{}").rfind(R"({"ids":[)", 0), 0u);
  EXPECT_EQ(f.page(3).overridden.size(), 1u);
  // The copy is selected now: the other two take its page too.
  EXPECT_EQ(f.run("layout.detachAll", "{}"), R"({"detached":1})");
  EXPECT_EQ(f.run("layout.removeOverrides", "{}"), R"({"removed":0})");
  EXPECT_TRUE(f.page(3).overridden.empty());
  // With nothing selected, page 0 (which holds no copy), not page 1.
  ASSERT_NE(f.run("layout.overrideParentItems", R"({"page": 1})"), R"({"ids":[]})");
  f.slot().selection.items.clear();
  EXPECT_EQ(f.run("layout.removeOverrides", "{}"), R"({"removed":0})");
  EXPECT_EQ(f.page(1).overridden.size(), 1u);
}

TEST(RemoveOverridesAndDetach, ParentItemsShowAgain) {
  ParentFixture f;
  ASSERT_NE(f.run("layout.overrideParentItems", R"({"page": 2})"), R"({"ids":[]})");
  const ItemId copy(f.slot().selection.items.front());
  EXPECT_EQ(f.run("layout.detachAll", R"({"page": 2})"), R"({"detached":1})");
  EXPECT_FALSE((*doc::item_by_id(f.doc(), copy))->extras->overrides);
  EXPECT_EQ(f.page(2).overridden.size(), 1u);  // the parent item stays hidden
  EXPECT_EQ(f.run("layout.removeOverrides", R"({"page": 2})"), R"({"removed":0})");
  EXPECT_TRUE(doc::item_by_id(f.doc(), copy));
  EXPECT_TRUE(f.page(2).overridden.empty());

  ASSERT_NE(f.run("layout.overrideParentItems", R"({"page": 2})"), R"({"ids":[]})");
  const ItemId second(f.slot().selection.items.front());
  EXPECT_EQ(f.run("layout.removeOverrides", R"({"page": 2})"), R"({"removed":1})");
  EXPECT_FALSE(doc::item_by_id(f.doc(), second));
  EXPECT_TRUE(f.slot().selection.items.empty());
}

}  // namespace
}  // namespace qw::commands
