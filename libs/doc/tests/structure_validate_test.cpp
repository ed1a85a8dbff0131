// Document validation: each fault and its message.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/validate.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Makes a 10 by 10 graphic frame on layer 1. It carries no text content until a caller assigns a
// TextFrame, and the case of a story pointing at a graphic frame relies on that.
Item rect(std::uint64_t id) {
  return new_item(ItemId{id}, LayerId{1}, Shape::kRectangle, geom::make_rect_path({0, 0}, {10, 10}));
}

// A document with one text frame (i9 of story s3) and next_id 20.
Document base() {
  Document doc = new_document(NewDocumentOptions{});
  Item frame = rect(9);
  // Frame and story must name each other: the item's content holds s3, and the story's frames list
  // holds 9 below. Cases break one direction at a time, so both links have to be right here.
  frame.content.value = TextFrame{StoryId{3}, {}};
  (void)add_item_to_spread(doc, SpreadRef::doc(0), frame);
  Story story;
  story.id = 3;
  story.frames = {9};
  doc.stories.emplace(StoryId{3}, StoryRef(story));
  // Stays above the ids 7, 9, 11 and 12 used in the cases, so adding an item does not also trip
  // the next_id check and hide the fault under test.
  doc.next_id = 20;
  return doc;
}

// Each case spoils a fresh base() document in one way, and the whole message is compared, so a
// reworded message or a different fault being reported first fails the test.
TEST(StructureValidate, EachFaultHasItsMessage) {
  struct Case {
    const char* name;
    std::function<void(Document&)> spoil;
    const char* want;  // nullptr: valid
  };
  // The last four cases pin both bounds of next_id. The largest id in use is 9: a next_id of 9
  // passes and 8 is behind. At the top, 9007199254740992 is still accepted and one more is out of
  // range.
  const Case cases[] = {
      {"valid", [](Document&) {}, nullptr},
      {"composite font scale 0",
       [](Document& d) {
         CompositeFont f;
         f.name = "Mixed";
         f.entries.push_back(CompositeFontEntry{});
         // The first entry is valid, negative shift included, and only the second has a scale of
         // 0. The check therefore has to go past the first entry.
         f.entries.back().baseline_shift = -2;
         f.entries.push_back(CompositeFontEntry{});
         f.entries.back().horizontal_scale = 0;
         d.styles.mut().composite_fonts.push_back(f);
       },
       "invalid composite font metrics: Mixed"},
      {"negative baseline shift passes",
       [](Document& d) {
         CompositeFont f;
         f.name = "Shifted";
         f.entries.push_back(CompositeFontEntry{});
         f.entries.back().baseline_shift = -2;
         d.styles.mut().composite_fonts.push_back(f);
       },
       nullptr},
      {"mojikumi",
       [](Document& d) {
         MojikumiTable t;
         t.name = "Tight";
         t.overrides.push_back(MojikumiAki{});
         // One infinite value in one override is enough; the message names the table and not the
         // override.
         t.overrides.back().maximum = std::numeric_limits<double>::infinity();
         d.styles.mut().mojikumi_tables.push_back(t);
       },
       "non-finite mojikumi spacing: Tight"},
      {"duplicate across a parent spread",
       [](Document& d) {
         (void)add_item_to_spread(d, SpreadRef::doc(0), rect(7));
         (void)add_item_to_spread(d, SpreadRef::parent(0), rect(7));
       },
       "duplicate item id i7"},
      {"story key",
       [](Document& d) {
         Story s = *d.stories.at(StoryId{3});
         // Only the id inside the story changes while the map key stays s3, so the two disagree.
         s.id = 4;
         d.stories[StoryId{3}] = StoryRef(s);
       },
       "story key s3 != id s4"},
      {"frame that no item has",
       [](Document& d) { story_by_id_mut(d, StoryId{3})->frames.push_back(12); },
       "no such item i12"},
      {"frame that is a graphic frame",
       [](Document& d) {
         (void)add_item_to_spread(d, SpreadRef::doc(0), rect(11));
         // Item 11 exists but holds no text, so its story is reported as None. That differs from
         // the case above, where no item 12 exists at all.
         story_by_id_mut(d, StoryId{3})->frames.push_back(11);
       },
       "frame i11 in story s3 points at None"},
      {"frame of another story",
       [](Document& d) {
         Item other = rect(11);
         // Story s3 lists this frame while the frame names s5. The message shows the story the
         // frame itself claims.
         other.content.value = TextFrame{StoryId{5}, {}};
         (void)add_item_to_spread(d, SpreadRef::doc(0), other);
         story_by_id_mut(d, StoryId{3})->frames.push_back(11);
       },
       "frame i11 in story s3 points at Some(StoryId(5))"},
      {"frame outside its thread",
       [](Document& d) {
         Item other = rect(11);
         // The reverse of the two cases above: the item claims s3, but the story's frames list is
         // left at {9}. Walking the stories alone would not find it.
         other.content.value = TextFrame{StoryId{3}, {}};
         (void)add_item_to_spread(d, SpreadRef::doc(0), other);
       },
       "text frame i11 not in its story's thread"},
      {"next_id equal to the largest id", [](Document& d) { d.next_id = 9; }, nullptr},
      {"next_id behind", [](Document& d) { d.next_id = 8; }, "next_id behind existing ids"},
      {"next_id at the limit", [](Document& d) { d.next_id = 9007199254740992ull; }, nullptr},
      {"next_id out of range", [](Document& d) { d.next_id = 9007199254740993ull; },
       "next_id 9007199254740993 out of range"},
  };
  for (const Case& c : cases) {
    Document doc = base();
    c.spoil(doc);
    DocStatus got = validate_document(doc);
    // A null want means the document must pass. gtest evaluates the streamed text only on failure,
    // so error() is not called on a successful status.
    if (!c.want) {
      EXPECT_TRUE(got) << c.name << ": " << got.error().text();
    } else {
      // ASSERT and not EXPECT, because error() on the next line needs a failed status. It also
      // ends the whole test, so later cases do not run.
      ASSERT_FALSE(got) << c.name << ": passed";
      EXPECT_EQ(got.error().text(), c.want) << c.name;
    }
  }
  // A default-constructed document, with no spreads or stories added, passes as well.
  Document empty;
  EXPECT_TRUE(validate_document(empty));
}

}  // namespace
}  // namespace qw::doc
