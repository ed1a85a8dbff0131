// Copies taken before a change: a record's own members are duplicated, its
// shared parts stay shared until they are changed in their own turn.
#include <gtest/gtest.h>

#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/record_copies.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::engine {
namespace {

// Puts one element into each list of shared parts, so the sharing checks can look at index 0 of
// any of them. The table is stored under the same number as its id, 40, and that key is how the
// tests find it again.
doc::Story story_with_parts() {
  doc::Story s = doc::new_story_with_text(7, "body text", doc::default_para_format());
  doc::Table table;
  table.id = 40;
  s.tables.insert_or_assign(40, Shared<doc::Table>(std::move(table)));
  doc::Footnote note;
  note.id = 41;
  s.notes.push_back(Shared<doc::Footnote>(std::move(note)));
  s.endnotes.push_back(Shared<doc::Footnote>(doc::Footnote{}));
  s.anchors.push_back(Shared<doc::TextAnchor>(doc::TextAnchor{}));
  s.xrefs.push_back(Shared<doc::CrossRef>(doc::CrossRef{}));
  s.index_refs.push_back(Shared<doc::IndexRef>(doc::IndexRef{}));
  s.objects.push_back(Shared<doc::AnchoredObject>(doc::AnchoredObject{}));
  s.editorial.push_back(Shared<doc::EditorialNote>(doc::EditorialNote{42, "Ann", "check"}));
  return s;
}

TEST(RecordCopies, StoryCopiesItsTextAndSharesItsParts) {
  using Copy = doc::Story (*)(const doc::Story&);
  // Both functions have the same signature and must meet the same contract, so one table of
  // function pointers runs every check on each of them.
  const struct {
    const char* name;
    Copy copy;
  } cases[] = {{"clone_story", &clone_story}, {"clone_story_twin", &clone_story_twin}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const doc::Story original = story_with_parts();
    doc::Story copy = c.copy(original);
    EXPECT_EQ(copy, original);
    // Equality alone would also hold for a deep copy. same_as compares the object behind the two
    // handles, so these lines are what proves that the parts were shared and not duplicated.
    EXPECT_TRUE(copy.tables.at(40).same_as(original.tables.at(40)));
    EXPECT_TRUE(copy.notes[0].same_as(original.notes[0]));
    EXPECT_TRUE(copy.endnotes[0].same_as(original.endnotes[0]));
    EXPECT_TRUE(copy.anchors[0].same_as(original.anchors[0]));
    EXPECT_TRUE(copy.xrefs[0].same_as(original.xrefs[0]));
    EXPECT_TRUE(copy.index_refs[0].same_as(original.index_refs[0]));
    EXPECT_TRUE(copy.objects[0].same_as(original.objects[0]));
    EXPECT_TRUE(copy.editorial[0].same_as(original.editorial[0]));

    // The copy's own text and lists change alone; a shared part changed
    // through the copy is copied first and leaves the original's.
    copy.text = "changed";
    copy.notes.clear();
    copy.tables.at(40).mut().style = "Grid";
    EXPECT_EQ(original.text, "body text");
    EXPECT_EQ(original.notes.size(), 1u);
    EXPECT_EQ(original.tables.at(40)->style, "");
  }
}

// Unlike a story copy, which shares its parts, these two functions give a handle to a new object:
// equal content, another identity and no second owner. The handle they are given stays as it was.
TEST(RecordCopies, TableAndEditorialNoteCopiesHaveOneOwner) {
  const doc::Story holder = story_with_parts();
  const Shared<doc::Table>& table = holder.tables.at(40);
  Shared<doc::Table> table_copy = clone_table(table);
  EXPECT_FALSE(table_copy.same_as(table));
  EXPECT_FALSE(table_copy.is_shared());
  EXPECT_EQ(*table_copy, *table);

  const Shared<doc::EditorialNote>& note = holder.editorial[0];
  Shared<doc::EditorialNote> note_copy = clone_editorial_note(note);
  EXPECT_FALSE(note_copy.same_as(note));
  EXPECT_FALSE(note_copy.is_shared());
  EXPECT_EQ(note_copy->id, 42u);
  EXPECT_EQ(note_copy->author, "Ann");
  EXPECT_EQ(note_copy->text, "check");
}

// Copying a group duplicates its list of child handles but not the children behind them. Code that
// changes a child through a copy therefore has to go through mut(), or the original group would
// see the change as well.
TEST(RecordCopies, GroupCopiesShareTheirChildren) {
  doc::Item child = doc::new_item(ItemId(2), LayerId(1), doc::Shape::kRectangle, geom::make_rect_path({0, 0}, {10, 10}));
  doc::Item group = doc::new_item(ItemId(3), LayerId(1), doc::Shape::kRectangle, geom::make_rect_path({0, 0}, {10, 10}));
  group.content = doc::Content{doc::Content::Group{{doc::ItemRef(std::move(child))}}};

  using Copy = doc::Item (*)(const doc::Item&);
  const struct {
    const char* name;
    Copy copy;
  } cases[] = {{"clone_item", &clone_item}, {"clone_item_outlined", &clone_item_outlined}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Item copy = c.copy(group);
    EXPECT_EQ(copy, group);
    EXPECT_TRUE(copy.content.group()->items[0].same_as(group.content.group()->items[0]));
    // Emptying the copy's list must leave the original with its one child; a list shared between
    // the two would lose it in both.
    copy.content.group()->items.clear();
    EXPECT_EQ(group.content.group()->items.size(), 1u);
  }

  // The content copied without its item follows the same rule: an own list with shared children.
  doc::Content content = clone_item_content(group.content);
  EXPECT_EQ(content, group.content);
  EXPECT_TRUE(content.group()->items[0].same_as(group.content.group()->items[0]));
}

}  // namespace
}  // namespace qw::engine
