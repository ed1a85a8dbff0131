// Assets: equality, interning, merging, pruning and remapping; and the
// ink, stroke-style, story and fill lookups.
#include <gtest/gtest.h>

#include "qw/doc/asset_ops.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

AssetBytes bytes(std::vector<std::uint8_t> b) { return AssetBytes(std::move(b)); }

// The name is built from the id, so two assets made with different ids differ in both. Cases that
// expect a match therefore also show that neither counts as content.
Asset asset(AssetId id, std::string mime, AssetBytes data, std::optional<std::string> link = {}) {
  Asset a;
  a.id = id;
  a.name = "file" + std::to_string(id);
  a.mime = std::move(mime);
  a.data = std::move(data);
  a.link = std::move(link);
  return a;
}

// The asset id is stored without a lookup, so a frame may show an id that the document's asset map
// does not hold.
Item graphic_frame(std::uint64_t id, AssetId shows) {
  Item item = new_item(ItemId{id}, LayerId{1}, Shape::kRectangle, geom::make_rect_path({0, 0}, {10, 10}));
  Graphic g;
  g.asset = shows;
  g.size = {10, 10};
  item.content.value = g;
  return item;
}

// Content is the same when type, bytes, link and page agree. Empty bytes match only when both
// assets carry the same link: without one, nothing shows that two empty assets stand for the same
// picture.
TEST(StructureAssets, Equality) {
  struct Case {
    const char* name;
    Asset a;
    Asset b;
    bool same;
  };
  const Case cases[] = {
      {"equal bytes", asset(1, "image/png", bytes({1, 2})), asset(2, "image/png", bytes({1, 2})), true},
      {"other mime", asset(1, "image/png", bytes({1, 2})), asset(2, "image/jpeg", bytes({1, 2})), false},
      {"other bytes", asset(1, "image/png", bytes({1, 2})), asset(2, "image/png", bytes({1, 3})), false},
      {"linked without bytes", asset(1, "image/png", bytes({}), "a.png"), asset(2, "image/png", bytes({}), "a.png"), true},
      {"unlinked without bytes", asset(1, "image/png", bytes({})), asset(2, "image/png", bytes({})), false},
      {"other link", asset(1, "image/png", bytes({}), "a.png"), asset(2, "image/png", bytes({}), "b.png"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_asset_content(c.a, c.b), c.same) << c.name;
  // Both assets hold the same PDF bytes and only the page differs. Merging them would make a frame
  // show the wrong page.
  Asset page2 = asset(2, "application/pdf", bytes({1}));
  page2.page = 2;
  EXPECT_FALSE(same_asset_content(asset(1, "application/pdf", bytes({1})), page2));
}

// Interning returns the id under which the content is stored, which need not be the id offered.
// Callers must use the returned value.
TEST(StructureAssets, InterningReusesEqualAssetsAndSharesBuffers) {
  AssetMap assets;
  AssetBytes png = bytes({9, 9, 9});
  EXPECT_EQ(intern_asset(assets, asset(12, "image/png", png)), 12u);
  Asset same = asset(30, "image/png", bytes({9, 9, 9}));
  same.name = "other name";
  // Asset 30 has equal bytes in a buffer of its own and another name, yet the answer is 12 and the
  // map does not grow.
  EXPECT_EQ(intern_asset(assets, same), 12u);
  EXPECT_EQ(assets.size(), 1u);
  EXPECT_EQ(intern_asset(assets, asset(31, "image/x-raw", bytes({9, 9, 9}))), 31u);
  // The other type makes 31 an asset of its own, but its equal bytes are replaced by the buffer
  // that 12 already holds, so the data is kept once.
  EXPECT_TRUE(assets.at(31)->data.same_as(assets.at(12)->data));
}

TEST(StructureAssets, DedupeKeepsTheLowerIdAndRewritesReferences) {
  Document doc = new_document(NewDocumentOptions{});
  doc.assets.emplace(5, AssetRef(asset(5, "image/png", bytes({1, 2, 3}))));
  doc.assets.emplace(9, AssetRef(asset(9, "image/png", bytes({1, 2, 3}))));
  doc.assets.emplace(11, AssetRef(asset(11, "image/png", bytes({}))));  // embedded, empty
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), graphic_frame(100, 9)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), graphic_frame(101, 5)));
  // The copy shares its records with the document, so it shows afterwards which of them the merge
  // had to copy.
  Document before = doc;
  dedupe_assets(doc);
  // Assets 5 and 11 remain. The empty one has no equal, and merging alone does not remove unused
  // assets.
  EXPECT_EQ(doc.assets.size(), 2u);
  EXPECT_TRUE(doc.assets.contains(5));
  EXPECT_FALSE(doc.assets.contains(9));
  EXPECT_EQ(doc.spreads[0]->items[0]->content.graphic()->asset, 5u);
  // Item 101 already showed 5, so its record is not copied. Only item 100, which showed 9, gets a
  // new one.
  EXPECT_TRUE(doc.spreads[0]->items[1].same_as(before.spreads[0]->items[1]));
  // The rewrite goes into a copy of the item, so the earlier document still shows 9.
  EXPECT_EQ(before.spreads[0]->items[0]->content.graphic()->asset, 9u);
  prune_unused_assets(doc);
  EXPECT_EQ(doc.assets.size(), 1u);  // the empty embedded asset is unused
}

TEST(StructureAssets, StoriesHoldReferencesToo) {
  Document doc = new_document(NewDocumentOptions{});
  doc.assets.emplace(3, AssetRef(asset(3, "image/png", bytes({1}))));
  doc.assets.emplace(4, AssetRef(asset(4, "image/png", bytes({2}))));
  doc.assets.emplace(6, AssetRef(asset(6, "image/png", bytes({2}))));
  Story note_text;
  AnchoredObject anchored;
  // Asset 3 is reached only through an object anchored in the text of a footnote, so the search
  // has to descend into nested stories.
  anchored.item = graphic_frame(200, 3);
  note_text.extras.mut().objects.mut().emplace_back(anchored);
  Story story;
  story.id = 50;
  story.extras.mut().notes.mut().emplace_back(Footnote{1, note_text});
  Table table;
  table.id = 1;
  Cell cell;
  Graphic g;
  // Asset 6 is shown only by a table cell. Its equal, 4, is shown by nothing before the merge.
  g.asset = 6;
  cell.graphic = g;
  table.cells.push_back(cell);
  story.extras.mut().tables.mut().emplace(1, Shared<Table>(table));
  doc.stories.emplace(StoryId{50}, StoryRef(story));
  EXPECT_EQ(collect_used_asset_ids(doc), (std::set<AssetId>{3, 6}));
  prune_unused_assets(doc);  // 6 merges into 4, which the cell then shows
  // Merging has to come before pruning. No reference names 4 until 6 is folded into it, so pruning
  // first would drop 4 and keep 6.
  EXPECT_EQ(doc.assets.size(), 2u);
  EXPECT_EQ(doc.stories.at(StoryId{50})->extras->tables.at(1)->cells[0].graphic->asset, 4u);
  EXPECT_TRUE(doc.assets.contains(3));
}

TEST(StructureAssets, DeepTreesAreLeftAlone) {
  Document doc = new_document(NewDocumentOptions{});
  doc.assets.emplace(5, AssetRef(asset(5, "image/png", bytes({1}))));
  doc.assets.emplace(9, AssetRef(asset(9, "image/png", bytes({1}))));
  Item deep = graphic_frame(1000, 9);
  // Each pass wraps the previous item in a new group, which leaves the frame that shows 9 under 70
  // levels of groups.
  for (int level = 0; level < 70; ++level) {
    Item g = new_item(ItemId{static_cast<std::uint64_t>(2000 + level)}, LayerId{1}, Shape::kGroup, PathData{});
    g.content.value = Content::Group{{ItemRef(deep)}};
    deep = g;
  }
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), deep));
  // Asset 5 equals 9 and is shown by nothing, so in a shallow tree one of them would go. With a
  // tree this deep both stay, so no asset is removed while a frame may still refer to it.
  prune_unused_assets(doc);
  EXPECT_EQ(doc.assets.size(), 2u);  // neither merged nor pruned
}

TEST(StructureAssets, EmptyMapLeavesEverythingShared) {
  Document doc = new_document(NewDocumentOptions{.pages = 2});
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), graphic_frame(100, 9)));
  Document before = doc;
  apply_asset_id_map(doc, {});
  // The only frame shows 9, so a map that names just 77 has nothing to rewrite. No spread may be
  // copied for it, as the record checks below confirm.
  apply_asset_id_map(doc, {{77, 78}});
  for (std::size_t i = 0; i < doc.spreads.size(); ++i)
    EXPECT_TRUE(doc.spreads[i].same_as(before.spreads[i]));
}

TEST(StructureLookups, InkAliases) {
  InkManager inks;
  inks.aliases = {{"A", "B"}, {"B", "C"}};
  // The chain is followed to its end, A to B to C, and the flag tells whether that last ink is
  // converted to process.
  EXPECT_EQ(resolve_ink_alias(inks, "A"), (std::pair<std::string, bool>{"C", false}));
  inks.to_process = {"C"};
  // Only C is listed, so the flag is looked up for the resolved name, not for the name asked
  // about.
  EXPECT_EQ(resolve_ink_alias(inks, "A").second, true);
  InkManager cycle;
  cycle.aliases = {{"A", "B"}, {"B", "A"}};
  // A cycle has no last ink. The walk must still end, and it gives back the name it started from,
  // as it does for an ink aliased to itself.
  EXPECT_EQ(resolve_ink_alias(cycle, "A").first, "A");
  InkManager self;
  self.aliases = {{"A", "A"}};
  EXPECT_EQ(resolve_ink_alias(self, "A").first, "A");
}

TEST(StructureLookups, InkSettingsAreDefaultOnlyWhenNothingIsSet) {
  struct Case {
    const char* name;
    InkManager inks;
    bool is_default;
  };
  // Each case after the first sets a single field, so a field left out of the check would fail its
  // own case.
  const Case cases[] = {
      {"nothing set", {}, true},
      {"all to process", {.all_to_process = true}, false},
      {"one ink to process", {.to_process = {"PANTONE 300 C"}}, false},
      {"one alias", {.aliases = {{"Spot", "Other"}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ink_manager_is_default(c.inks), c.is_default) << c.name;
}

TEST(StructureLookups, FillWithSwatchSetsTheSwatchAlone) {
  const Fill red = fill_with_swatch("Red");
  EXPECT_EQ(red.swatch, "Red");
  EXPECT_EQ(red.tint, 1.0f);
  EXPECT_FALSE(red.gradient_angle || red.gradient_vector || red.overprint);
  // Naming "[None]" gives exactly the default fill, so the two compare equal.
  EXPECT_EQ(fill_with_swatch("[None]"), default_fill());
}

TEST(StructureLookups, StrokeStylesResolveOneLevel) {
  Document doc;
  doc.stroke_styles = {{"Dots", StrokeType::of(StrokeKind::kDotted)},
                       {"Alias", StrokeType::style("Dots")}};
  EXPECT_EQ(resolve_stroke_type(doc, StrokeType::style("Dots")).kind(), StrokeKind::kDotted);
  // "Alias" leads to "Dots", which is itself a named style. Only one step is taken, so the result
  // falls back to solid instead of dotted, and two styles naming each other cannot loop.
  EXPECT_EQ(resolve_stroke_type(doc, StrokeType::style("Alias")).kind(), StrokeKind::kSolid);
  EXPECT_EQ(resolve_stroke_type(doc, StrokeType::style("Missing")).kind(), StrokeKind::kSolid);
  EXPECT_EQ(resolve_stroke_type(doc, StrokeType::of(StrokeKind::kWavy)).kind(), StrokeKind::kWavy);
}

TEST(StructureLookups, EmptyStoryInOneFrame) {
  StoryMap stories;
  Story s;
  s.id = 3;
  s.frames = {7};
  stories.emplace(StoryId{3}, StoryRef(s));
  // All three must hold: the story exists, it runs in that frame, and it has no text. Each check
  // that follows breaks one of them.
  EXPECT_TRUE(story_is_empty_in_frame(stories, ItemId{7}, StoryId{3}));
  EXPECT_FALSE(story_is_empty_in_frame(stories, ItemId{8}, StoryId{3}));
  EXPECT_FALSE(story_is_empty_in_frame(stories, ItemId{7}, StoryId{4}));
  s.text = "x";
  // The map holds its own copy of the story, so the changed text has to be stored again before the
  // lookup can see it.
  stories[StoryId{3}] = StoryRef(s);
  EXPECT_FALSE(story_is_empty_in_frame(stories, ItemId{7}, StoryId{3}));
}

}  // namespace
}  // namespace qw::doc
