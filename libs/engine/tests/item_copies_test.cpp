// Copies of page items with fresh ids, stories and assets.
#include <gtest/gtest.h>

#include "qw/doc/anchored.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::engine {
namespace {

// One page gives the document a spread 0, which the tests use as the place for frames and copies.
doc::Document fresh_document() {
  doc::NewDocumentOptions options;
  options.pages = 1;
  return doc::new_document(options);
}

ItemId add_frame(doc::Document& d, doc::Content content = {}) {
  // The counter holds the last id handed out, so it is raised before use. Stories, items and
  // assets in these tests draw from the same counter.
  const ItemId id(++d.next_id);
  doc::Item item = doc::new_item(id, d.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({0, 0}, {10, 10}));
  item.content = std::move(content);
  // The expectation also performs the insertion, so it can't be dropped without leaving the frame
  // out of the document.
  EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(item)));
  return id;
}

// Three frames threaded through one story.
std::vector<ItemId> threaded_frames(doc::Document& d) {
  // The id is taken before the story exists because the frames have to name it. The story then
  // lists the frames, and both directions must agree.
  const StoryId story(++d.next_id);
  std::vector<ItemId> frames;
  for (int i = 0; i < 3; ++i)
    frames.push_back(add_frame(d, doc::Content{doc::TextFrame{story, doc::default_text_frame_options()}}));
  doc::Story s = doc::new_story_with_text(story.value, "threaded text", doc::default_para_format());
  for (ItemId f : frames) s.frames.push_back(f.value);
  d.stories.insert_or_assign(story, doc::StoryRef(std::move(s)));
  return frames;
}

TEST(DuplicateItems, FramesOfOneStoryShareOneNewStoryInCopyOrder) {
  doc::Document d = fresh_document();
  const std::vector<ItemId> frames = threaded_frames(d);
  // The source is a separate snapshot, so the copies added to d don't change what is being read.
  const doc::Document before = d;
  // The order 2, 0, 1 differs from the threading order, which shows that both the returned ids and
  // the frames of the new story follow the request.
  auto copies = duplicate_items(d, before, {frames[2], frames[0], frames[1]}, doc::SpreadRef::doc(0), 5, 7);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->size(), 3u);
  const StoryId story = (*doc::item_by_id(d, (*copies)[0]))->content.text()->story;
  const doc::Story& copy = *d.stories.at(story);
  EXPECT_EQ(copy.text, "threaded text");
  EXPECT_EQ(copy.frames, (std::vector<std::uint64_t>{(*copies)[0].value, (*copies)[1].value, (*copies)[2].value}));
  // The original frame has not been moved, so the transform of the copy is exactly the requested
  // offset.
  EXPECT_EQ((*doc::item_by_id(d, (*copies)[1]))->xf, Transform::translate(5, 7));

  // A second operation makes a second story.
  auto again = duplicate_items(d, before, {frames[0]}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(again);
  EXPECT_NE((*doc::item_by_id(d, again->front()))->content.text()->story, story);
}

// The copy of a frame's story holds copies of its anchored items, with ids
// of their own: no id names two items.
TEST(DuplicateItems, AnchoredItemsOfACopiedStoryTakeNewIds) {
  doc::Document d = fresh_document();
  const std::vector<ItemId> frames = threaded_frames(d);
  const StoryId story = (*doc::item_by_id(d, frames[0]))->content.text()->story;
  doc::AnchoredObject object;
  object.item = doc::new_item(ItemId(++d.next_id), d.layers.front().id, doc::Shape::kRectangle, {});
  const ItemId anchored = object.item.id;
  doc::insert_anchored_object(doc::story_make_mut(d.stories.at(story)), 0, object);
  // The snapshot has to come after the anchored object is inserted, or the source story would have
  // nothing anchored to copy.
  const doc::Document before = d;
  auto copies = duplicate_items(d, before, {frames[0]}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(copies);
  const StoryId copied = (*doc::item_by_id(d, copies->front()))->content.text()->story;
  const doc::Story& copy = *d.stories.at(copied);
  ASSERT_EQ(copy.extras->objects.size(), 1u);
  EXPECT_NE(copy.extras->objects.front()->item.id, anchored);
  // An id above the counter would be handed out again later, so the new id must have come from the
  // counter.
  EXPECT_LE(copy.extras->objects.front()->item.id.value, d.next_id);
  EXPECT_EQ(d.stories.at(story)->extras->objects.front()->item.id, anchored);
}

TEST(DuplicateItems, GroupsTakeOneIdPerItemAndMissingIdsAreSkipped) {
  doc::Document d = fresh_document();
  const ItemId a = add_frame(d), b = add_frame(d);
  doc::Item group = doc::new_item(ItemId(++d.next_id), d.layers.front().id, doc::Shape::kGroup, {});
  doc::Content::Group members;
  // The members are taken off the spread before they join the group, so each id still names one
  // item.
  members.items.push_back(*doc::remove_item_by_id(d, a));
  members.items.push_back(*doc::remove_item_by_id(d, b));
  group.content.value = std::move(members);
  const ItemId group_id = group.id;
  ASSERT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(group)));

  const std::uint64_t counter = d.next_id;
  const doc::Document before = d;
  // Id 999 names nothing in the source. It is passed over without an error and yields no entry in
  // the result.
  auto copies = duplicate_items(d, before, {ItemId(999), group_id}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(copies);
  EXPECT_EQ(copies->size(), 1u);
  // The group and its two members take one id each, 1 + 2 = 3, and the skipped id takes none.
  EXPECT_EQ(d.next_id, counter + 3);

  // The document has no spread at index 4, and unlike an unknown item id, an unknown target spread
  // fails the whole call.
  auto bad = duplicate_items(d, before, {group_id}, doc::SpreadRef::doc(4), 0, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "no spread 4");
}

TEST(DuplicateItems, AssetsAreReusedInOneDocumentAndCopiedOnceIntoAnother) {
  doc::Document source = fresh_document();
  doc::Asset asset;
  asset.id = ++source.next_id;
  asset.mime = "image/png";
  asset.data = doc::AssetBytes(std::vector<std::uint8_t>{1, 2, 3});
  source.assets.emplace(asset.id, doc::AssetRef(asset));
  doc::Graphic graphic;
  graphic.asset = asset.id;
  const ItemId frame = add_frame(source, doc::Content{graphic});

  const doc::Document before = source;
  // Within one document the asset is already there, so the copy points at the same id and the
  // table keeps its single entry.
  auto same = duplicate_items(source, before, {frame}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(same);
  EXPECT_EQ((*doc::item_by_id(source, same->front()))->content.graphic()->asset, asset.id);
  EXPECT_EQ(source.assets.size(), 1u);

  doc::Document other = fresh_document();
  // Moves the ids given out by the target well away from the few used in the source, so the two
  // ranges don't overlap.
  other.next_id = 500;
  // Both source frames show the same asset. The target must receive it once and have both copies
  // refer to that one entry.
  auto first = duplicate_items(other, source, {frame, same->front()}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(first);
  // This must stop the test on an empty table, because the next line reads its first entry.
  ASSERT_EQ(other.assets.size(), 1u);
  const doc::AssetId copied = other.assets.begin()->first;
  EXPECT_EQ((*doc::item_by_id(other, (*first)[0]))->content.graphic()->asset, copied);
  EXPECT_EQ((*doc::item_by_id(other, (*first)[1]))->content.graphic()->asset, copied);
}

TEST(DuplicateItems, AMissingAssetKeepsItsIdUnlessTheTargetUsesIt) {
  doc::Document source = fresh_document();
  doc::Graphic graphic;
  graphic.asset = 77;
  // Asset 77 was never added to the source, so the graphic refers to something that can't be
  // copied.
  const ItemId frame = add_frame(source, doc::Content{graphic});
  doc::Document target = fresh_document();
  doc::Asset unrelated;
  unrelated.id = 77;
  // In the target 77 belongs to another asset. Keeping the id would make the copied graphic show
  // that unrelated picture.
  target.assets.emplace(77, doc::AssetRef(unrelated));
  // New ids start above 77, so the replacement can't land on the occupied id by chance.
  target.next_id = 100;
  auto copies = duplicate_items(target, source, {frame}, doc::SpreadRef::doc(0), 0, 0);
  ASSERT_TRUE(copies);
  const doc::AssetId now = (*doc::item_by_id(target, copies->front()))->content.graphic()->asset;
  EXPECT_NE(now, 77u);
  // The replacement id must also have no entry, so the asset still counts as missing in the
  // target.
  EXPECT_FALSE(target.assets.contains(now));
}

}  // namespace
}  // namespace qw::engine
