#include <gtest/gtest.h>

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
  body.xml_tag = "body";
  doc::Item shape = testing::rect_item(4, 0, 0, 10, 10);
  shape.xml_tag = "figure";
  const doc::Document d = testing::doc_with_items({untagged, body, shape});
  EXPECT_EQ(tagged_text_frames(d, {ItemId{2}, ItemId{99}, ItemId{4}, ItemId{1}}),
            (std::vector<TaggedFrame>{{"body", StoryId{20}, false}, {"", StoryId{10}, false}}));
}

}  // namespace
}  // namespace qw::engine
