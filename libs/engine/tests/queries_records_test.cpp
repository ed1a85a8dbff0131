#include <gtest/gtest.h>

#include "qw/base/json.hpp"
#include "qw/engine/queries_records.hpp"
#include "doc_fixture.hpp"

namespace qw::engine {
namespace {

// The XML import takes the text frames in the order of the ids it is
// given, an untagged one with an empty tag; an id of no item and an item
// that shows no text give nothing.
TEST(QueriesRecords, TaggedTextFramesKeepTheOrderOfTheIds) {
  doc::Item untagged = testing::text_frame_item(1, 10);
  doc::Item body = testing::text_frame_item(2, 20);
  body.extras.mut().xml_tag = "body";
  doc::Item shape = testing::rect_item(4, 0, 0, 10, 10);
  shape.extras.mut().xml_tag = "figure";
  const doc::Document d = testing::doc_with_items({untagged, body, shape});
  EXPECT_EQ(tagged_text_frames(d, {ItemId{2}, ItemId{99}, ItemId{4}, ItemId{1}}),
            (std::vector<TaggedFrame>{{"body", StoryId{20}, false}, {"", StoryId{10}, false}}));
}

// Every row of the structure carries "text": the story's plain text for a
// text frame, null for a group, a frame with no story or anything else.
TEST(QueriesRecords, StructureRowsNameTheirTextOrNull) {
  doc::Item told = testing::text_frame_item(1, 10);
  told.extras.mut().xml_tag = "story";
  doc::Item lost = testing::text_frame_item(2, 99);
  lost.extras.mut().xml_tag = "lost";
  doc::Item group = testing::group_item(3, {testing::rect_item(5, 0, 0, 10, 10)});
  group.extras.mut().xml_tag = "box";
  doc::Document d = testing::doc_with_items({told, lost, group});
  d.stories[StoryId{10}] = doc::StoryRef(testing::story_with_frames(10, {1}, "Once\xE2\x80\xA8upon\xEE\x80\x81"));
  std::string rows;
  for (const json::Value& row : structure_element_rows(d, {ItemId{1}, ItemId{2}, ItemId{3}, ItemId{77}}, append_plain_text))
    rows += json::to_compact(row).value() + "\n";
  EXPECT_EQ(rows,
            "{\"id\":1,\"kind\":\"text\",\"tag\":\"story\",\"text\":\"Once\\nupon\"}\n"
            "{\"id\":2,\"kind\":\"text\",\"tag\":\"lost\",\"text\":null}\n"
            "{\"id\":3,\"kind\":\"object\",\"tag\":\"box\",\"text\":null}\n");
}

}  // namespace
}  // namespace qw::engine
