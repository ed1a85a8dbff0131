#include <gtest/gtest.h>

#include <cmath>

#include "doc_fixture.hpp"
#include "qw/engine/queries_items.hpp"

namespace qw::engine {
namespace {
using namespace testing;

std::vector<std::uint64_t> ids_of(const std::vector<SpreadItem>& items) {
  std::vector<std::uint64_t> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

TEST(QueriesItems, ExportListsSkipHiddenAndThreadedFrames) {
  doc::Item hidden = rect_item(1, 0, 0, 10, 10);
  hidden.hidden = true;
  hidden.export_options.rasterize = true;
  doc::Item raster = rect_item(2, 0, 0, 10, 10);
  raster.export_options.rasterize = true;
  doc::Item threaded = text_frame_item(3, 50);
  threaded.export_options.rasterize = true;
  doc::Item single = text_frame_item(4, 60);
  single.export_options.rasterize = true;
  doc::Item gradient_feather = rect_item(5, 0, 0, 10, 10);
  gradient_feather.effects.gradient_feather.on = true;
  gradient_feather.opacity = 0.5f;
  doc::Item feathered = rect_item(6, 0, 0, 10, 10);
  feathered.effects.feather = 0.1;
  doc::Item knockout = rect_item(7, 0, 0, 10, 10);
  knockout.knockout = true;
  doc::Document d = doc_with_items({hidden, raster, threaded, single, gradient_feather, feathered, knockout});
  d.stories[StoryId{50}] = doc::StoryRef(story_with_frames(50, {3, 99}));
  d.stories[StoryId{60}] = doc::StoryRef(story_with_frames(60, {4}));

  auto epub = epub_rasterized_items(d, d.spreads);
  EXPECT_EQ(ids_of(epub), (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(epub.front().spread, 0u);
  EXPECT_EQ(ids_of(pdf_effect_items(d, d.spreads)), (std::vector<std::uint64_t>{6, 7}));

  auto never = [](const doc::Document&, const doc::Item&) { return false; };
  auto always = [](const doc::Document&, const doc::Item&) { return true; };
  EXPECT_EQ(ids_of(pptx_rasterized_items(d, d.spreads, false, always)), (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(ids_of(pptx_rasterized_items(d, d.spreads, true, never)), (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(ids_of(pptx_rasterized_items(d, d.spreads, true, always)), (std::vector<std::uint64_t>{2, 4, 5, 6, 7}));
}

TEST(QueriesItems, PathfinderOperandsInStackingOrder) {
  doc::Item text = text_frame_item(3, 50);
  std::vector<doc::ItemRef> items = {doc::ItemRef(rect_item(1, 0, 0, 1, 1)), doc::ItemRef(rect_item(2, 0, 0, 1, 1)),
                                     doc::ItemRef(text), doc::ItemRef(group_item(4, {rect_item(5, 0, 0, 1, 1)}))};
  EXPECT_EQ(pathfinder_operand_ids(items, {2, 1, 3, 4}), (std::vector<std::uint64_t>{1, 2}));
}

TEST(QueriesItems, PageCentreTests) {
  doc::Spread spread = spread_with_pages({{0, 600}, {600, 600}, {1200, 600}});
  for (auto [id, x] : {std::pair<std::uint64_t, double>{1, -50}, {2, 600}, {3, 1900}})
    spread.items.push_back(doc::ItemRef(rect_item(id, x - 10, 0, x + 10, 10)));
  EXPECT_EQ(visible_items_centred_on_page(spread, 0), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(visible_items_centred_on_page(spread, 1), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(visible_items_centred_on_page(spread, 2), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(items_centred_on_page(spread.items, 0, 0, 600, 2), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(items_centred_on_page(spread.items, 1, 600, 1200, 2), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(items_centred_on_page(spread.items, 2, 1200, 1800, 2), (std::vector<std::uint64_t>{3}));

  doc::Spread parent = spread_with_pages({{0, 600}});
  doc::Item hidden = rect_item(8, 5000, 0, 5010, 10);
  hidden.hidden = true;
  parent.items = {doc::ItemRef(rect_item(7, 0, 0, 10, 10)), doc::ItemRef(hidden)};
  EXPECT_EQ(parent_items_on_page(parent, 0), (std::vector<std::uint64_t>{7, 8}));
}

TEST(QueriesItems, SelectionWithoutNestedKeepsOutermost) {
  using Loc = doc::ItemLocation;
  std::vector<LocatedId> sel = {{10, Loc{doc::SpreadRef::doc(0), {2}}},
                                {11, Loc{doc::SpreadRef::doc(0), {2, 0}}},
                                {12, Loc{doc::SpreadRef::doc(0), {3}}},
                                {13, Loc{doc::SpreadRef::parent(0), {2, 1}}}};
  EXPECT_EQ(selection_without_nested(sel), (std::vector<std::uint64_t>{10, 12, 13}));
}

TEST(QueriesItems, GapEdgesWithinHalfAPoint) {
  std::vector<ItemBox> items = {{1, 0, 0, 99.6, 50}, {2, 0, 0, 99.5, 50}, {3, 120, 0, 200, 50}, {4, 120, 60, 200, 90}};
  EXPECT_EQ(gap_low_side_ids(items, GapAxis::kSideBySide, {110, 25}, 100), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(gap_high_side_ids(items, GapAxis::kSideBySide, {110, 25}, 120), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(gap_low_side_ids(items, GapAxis::kAboveBelow, {150, 55}, 50), (std::vector<std::uint64_t>{3}));
}

TEST(QueriesItems, ItemSetQueries) {
  doc::Item locked_path = rect_item(3, 0, 0, 10, 10);
  locked_path.locked = true;
  doc::Item graphic = rect_item(4, 0, 0, 10, 10);
  graphic.content.value = doc::Graphic{};
  doc::Document d = doc_with_items({rect_item(12, 0, 0, 10, 10), text_frame_item(2, 50), locked_path, graphic,
                                    group_item(5, {rect_item(6, 0, 0, 1, 1)})});

  json::Array elements = {12, -3, 12.0, "7", 99, 12};
  EXPECT_EQ(collect_existing_item_ids(d, elements), (std::vector<std::uint64_t>{12, 12}));
  EXPECT_EQ(order_ids_by_stacking(d.spreads[0]->items, {5, 12, 5, 6}), (std::vector<std::uint64_t>{12, 5}));
  EXPECT_EQ(keep_joinable_path_ids(d, {12, 2, 3, 4, 5, 6}), (std::vector<std::uint64_t>{12, 4, 6}));
  EXPECT_EQ(text_frame_story_ids(d, {2, 12, 2}), (std::vector<StoryId>{StoryId{50}, StoryId{50}}));
  EXPECT_EQ(layer_ids_except_target({3, 5, 3}, 3), (std::vector<std::uint64_t>{5}));

  std::unordered_set<std::uint64_t> set{6, 5};
  auto locs = top_level_item_locations(d, set);
  ASSERT_EQ(locs.size(), 1u);
  EXPECT_EQ(locs[0].index, 4u);

  for (auto* q : {&collect_existing_item_ids}) EXPECT_TRUE((*q)(d, {}).empty());
  EXPECT_TRUE(order_ids_by_stacking({}, {1}).empty());
  EXPECT_TRUE(item_bounds_for_ids(d, {}).empty());
}

TEST(QueriesItems, ReversiblePathsDropLockedGroupsAndLayers) {
  doc::Document d = doc_with_items({});
  doc::Layer locked_layer = d.layers.front();
  locked_layer.id = LayerId{77};
  locked_layer.locked = true;
  d.layers.push_back(locked_layer);
  doc::Item locked_group = group_item(10, {rect_item(11, 0, 0, 1, 1)});
  locked_group.locked = true;
  doc::Item on_locked_layer = rect_item(12, 0, 0, 1, 1, 77);
  doc::Item free = rect_item(13, 0, 0, 1, 1, d.layers.front().id.value);
  auto& items = d.spreads.front().mut().items;
  for (auto* it : {&locked_group, &on_locked_layer, &free}) items.push_back(doc::ItemRef(*it));
  EXPECT_EQ(keep_reversible_path_ids(d, {11, 12, 13, 999}, {}), (std::vector<std::uint64_t>{13}));
}

TEST(QueriesItems, LayerQueriesAndSpreadRefs) {
  doc::Document d = doc_with_items({});
  doc::Item locked = rect_item(1, 0, 0, 1, 1, 4);
  locked.locked = true;
  doc::Item hidden = rect_item(2, 0, 0, 1, 1, 4);
  hidden.hidden = true;
  d.spreads.front().mut().items = {doc::ItemRef(locked), doc::ItemRef(hidden), doc::ItemRef(rect_item(3, 0, 0, 1, 1, 5))};
  d.parents.front().mut().items.push_back(doc::ItemRef(rect_item(9, 0, 0, 1, 1, 4)));
  EXPECT_EQ(item_ids_on_layer(d, 4), (std::vector<std::uint64_t>{1, 2, 9}));
  EXPECT_EQ(selectable_item_ids_on_layer(d, 4), (std::vector<std::uint64_t>{2}));

  auto refs = select_all_spread_refs(3, 2, false);
  EXPECT_EQ(refs, (std::vector<doc::SpreadRef>{doc::SpreadRef::doc(0), doc::SpreadRef::doc(1), doc::SpreadRef::doc(2)}));
  EXPECT_EQ(select_all_spread_refs(3, 2, true),
            (std::vector<doc::SpreadRef>{doc::SpreadRef::parent(0), doc::SpreadRef::parent(1)}));
}

TEST(QueriesItems, GapBoundsFollowLayers) {
  std::vector<doc::Layer> layers(2);
  layers[0].id = LayerId{1};
  layers[1].id = LayerId{2};
  layers[1].visible = false;
  std::vector<doc::ItemRef> items = {doc::ItemRef(rect_item(1, 0, 0, 1, 1, 1)), doc::ItemRef(rect_item(2, 0, 0, 1, 1, 2)),
                                     doc::ItemRef(rect_item(3, 0, 0, 1, 1, 42))};
  auto boxes = gap_item_bounds(items, layers);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].id, 1u);
  EXPECT_EQ(boxes[1].id, 3u);  // a layer id that names no layer qualifies
}

TEST(QueriesItems, BandUsesHalfOpenCentre) {
  std::vector<doc::ItemRef> items = {doc::ItemRef(rect_item(1, -1000, 0, -900, 1)), doc::ItemRef(rect_item(2, 90, 0, 110, 1)),
                                     doc::ItemRef(rect_item(3, -10, 0, 10, 1))};
  EXPECT_EQ(item_indices_centred_in_band(items, -INFINITY, 100), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(item_indices_centred_in_band(items, 0, 100), (std::vector<std::size_t>{2}));
}

TEST(QueriesItems, OverriddenItemsAndPageOfItem) {
  doc::NewDocumentOptions o;
  o.pages = 3;
  doc::Document d = doc::new_document(o);
  // Facing pages: spreads [1], [2, 3].
  ASSERT_EQ(d.spreads.size(), 2u);
  const doc::Page& second = d.spreads[1]->pages[1];
  doc::Item over = rect_item(50, second.x + 10, 0, second.x + 20, 10);
  over.overrides = ItemId{7};
  doc::Item plain = rect_item(51, second.x + 10, 0, second.x + 20, 10);
  d.spreads[1].mut().items = {doc::ItemRef(over), doc::ItemRef(plain)};
  EXPECT_EQ(item_page_index(d, ItemId{50}), std::optional<std::size_t>(2));
  EXPECT_EQ(overridden_items_on_page(d, *d.spreads[1], 2), (std::vector<std::uint64_t>{50}));
  EXPECT_TRUE(overridden_items_on_page(d, *d.spreads[1], 1).empty());
}

}  // namespace
}  // namespace qw::engine
