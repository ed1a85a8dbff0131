// Linked stories: placing a linked copy, listing links, updating children
// from their parents, unlinking, and the copy's own anchor ids.
#include <gtest/gtest.h>

#include "qw/doc/anchored.hpp"
#include "qw/doc/story_markers.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {

// The groups and the table are function statics, built once on the first call, so the returned
// reference stays valid for the rest of the run whatever an engine keeps of it.
const engine::CommandTable& link_table() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, story_link_commands, text_commands,
                                                engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

json::Value q(std::initializer_list<json::Member> members) { return json::Value::object(members); }

class LinkFixture : public TextFixture {
 protected:
  // Puts an engine over link_table() in place of the fixture's own, so that run() finds the story
  // link commands. It has to happen before open(), which gives this engine its document.
  void SetUp() override { engine_ = engine::create_engine(link_table()); }
  json::Value ok(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run(id, params);
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning json
    // does not allow. A failed command is recorded here and gives null, so that the error is never
    // dereferenced as a result.
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value(nullptr);
  }
  // A linked copy of story 1; its story id.
  std::uint64_t place_copy() {
    const json::Value r = ok("story.placeAndLink", q({{"story", 1}, {"rect", json::Value::array({10, 10, 200, 100})}}));
    // A result without `story`, as after a refused command, gives 0.
    return r.find("story") ? *r.find("story")->as_u64() : 0;
  }
  // The id must exist, as the lookup is dereferenced unchecked. The reference points into the
  // current document and a command can put another in its place, so ask again after each command
  // and copy what has to be compared later.
  const doc::Story& story_of(std::uint64_t id) { return *doc::story_by_id(*slot().document, StoryId{id}); }
  void edit(std::uint64_t id, std::string text) {
    // Goes through the command and not through story_mut(), so that the edit counts as a change of
    // the story: an edit of the parent is what makes its children out of date.
    ok("story.setText", q({{"story", id}, {"text", std::move(text)}}));
  }
};

TEST_F(LinkFixture, PlaceAndLinkSelectsTheNewFrameWithACopy) {
  open("Parent text");
  select(0, 3);
  const json::Value r = ok("story.placeAndLink", q({{"story", 1}, {"rect", json::Value::array({10, 10, 200, 100})}}));
  const std::uint64_t frame = *r.find("id")->as_u64();
  const std::uint64_t child = *r.find("story")->as_u64();
  EXPECT_NE(child, 1u);
  // The new frame becomes the item selection and the text selection 0 to 3 made above is dropped.
  EXPECT_EQ(slot().selection.items, std::vector<std::uint64_t>{frame});
  EXPECT_FALSE(slot().selection.text);
  EXPECT_EQ(story_of(child).text, "Parent text");
  EXPECT_EQ(story_of(child).frames, std::vector<std::uint64_t>{frame});
  // A link is the parent's id with the parent's revision at the time of the copy.
  EXPECT_EQ(story_of(child).extras->link, std::make_pair(std::uint64_t{1}, story_of(1).rev));
  EXPECT_EQ(ok("story.links"), json::Value::array({q({{"outOfDate", false}, {"parent", 1}, {"story", child}})}));
}

TEST_F(LinkFixture, UpdateLinkReplacesTheChildsEditsWhenTheParentMoved) {
  open("one");
  const std::uint64_t a = place_copy();
  const std::uint64_t b = place_copy();
  // Read after both copies are placed, so that it moves only if the update that finds nothing to
  // do counts as a change.
  const std::uint64_t generation = slot().generation;
  EXPECT_EQ(ok("story.updateLink"), q({{"updated", 0}}));  // nothing out of date: no edit
  EXPECT_EQ(slot().generation, generation);
  // The child is edited before the parent, so that the update below has a local edit to overwrite;
  // the other child keeps its copied text.
  edit(a, "child edit");
  edit(1, "two");
  EXPECT_EQ(ok("story.links"), json::Value::array({q({{"outOfDate", true}, {"parent", 1}, {"story", a}}),
                                                   q({{"outOfDate", true}, {"parent", 1}, {"story", b}})}));
  // Copied by value, because the update replaces the document. The new text must flow through the
  // child's own frames and not the parent's.
  const std::vector<std::uint64_t> frames = story_of(a).frames;
  EXPECT_EQ(ok("story.updateLink"), q({{"updated", 2}}));
  EXPECT_EQ(story_of(a).text, "two");
  EXPECT_EQ(story_of(b).text, "two");
  EXPECT_EQ(story_of(a).frames, frames);
  // Naming an up-to-date child copies again, which changes nothing: the
  // count is 0 and the document keeps its record; an unlinked story counts
  // 0 too.
  const std::uint64_t rev = story_of(a).rev;
  // Holding the reference keeps the old document alive, so the pointer comparison below cannot be
  // fooled by a new document at a reused address.
  const engine::DocumentRef before = slot().document;
  EXPECT_EQ(ok("story.updateLink", q({{"story", a}})), q({{"updated", 0}}));
  EXPECT_EQ(story_of(a).rev, rev);
  EXPECT_EQ(slot().document.get(), before.get());
  EXPECT_EQ(ok("story.updateLink", q({{"story", 1}})), q({{"updated", 0}}));
  // A child edited since its copy is filled again when named, though its
  // parent has not moved.
  edit(a, "child edit");
  // A named child is filled whether or not it is out of date; only the unnamed form goes by the
  // parent's revision.
  EXPECT_EQ(ok("story.updateLink", q({{"story", a}})), q({{"updated", 1}}));
  EXPECT_EQ(story_of(a).text, "two");
}

TEST_F(LinkFixture, UnlinkKeepsTheTextAndEndsTheLink) {
  open("one");
  const std::uint64_t child = place_copy();
  EXPECT_EQ(ok("story.unlink", q({{"story", child}})), json::Value());
  EXPECT_FALSE(story_of(child).extras->link);
  EXPECT_EQ(story_of(child).text, "one");
  // Read after the first unlink, which is a real change; the second must leave it as it is.
  const std::uint64_t generation = slot().generation;
  EXPECT_EQ(ok("story.unlink", q({{"story", child}})), json::Value());  // already unlinked: no step
  EXPECT_EQ(slot().generation, generation);
  EXPECT_EQ(ok("story.links"), json::Value::empty_array());
}

TEST_F(LinkFixture, TheCopysAnchorsHaveIdsOfItsOwn) {
  open("see here");
  // The anchor goes in first: the cross-reference needs its id, and offset 4 still counts plain
  // text, in front of "here".
  const std::uint64_t anchor = doc::insert_text_anchor(story_mut(), 4, "here");
  doc::CrossRef xref;
  xref.target = anchor;
  doc::insert_xref_marker(story_mut(), 0, xref);
  const std::uint64_t child = place_copy();
  ASSERT_EQ(story_of(child).extras->anchors.size(), 1u);
  const std::uint64_t copy_anchor = story_of(child).extras->anchors.front()->id;
  EXPECT_NE(copy_anchor, anchor);
  // The id carries its story above the low 24 bits: in story 2 the ids would start at 2 * 16777216
  // = 33554432. Copies in different stories therefore cannot share an id.
  EXPECT_EQ(copy_anchor >> 24, child);
  EXPECT_EQ(story_of(child).extras->anchors.front()->name, "here");
  // The copied cross-reference must follow the copied anchor. Left as it was, it would point from
  // the child into the parent.
  EXPECT_EQ(story_of(child).extras->xrefs.front()->target, copy_anchor);
  EXPECT_EQ(story_of(1).extras->anchors.front()->id, anchor);
  EXPECT_EQ(story_of(1).extras->xrefs.front()->target, anchor);
}

// An anchored item of the copy is an item of its own: its id is new, as a
// pasted item's is, and a group's members take new ids with it.
TEST_F(LinkFixture, TheCopysAnchoredItemsTakeNewIds) {
  open("pic here");
  doc::Document& d = const_cast<doc::Document&>(*slot().document);
  // Ids come from the document's own counter, raised before use, so that ids given out later do
  // not meet these.
  doc::Item member = doc::new_item(ItemId{++d.next_id}, d.layers.front().id, doc::Shape::kRectangle, {});
  doc::Item group = doc::new_item(ItemId{++d.next_id}, d.layers.front().id, doc::Shape::kGroup, {});
  // The group takes a copy of the member. The locals keep the ids they were made with, and the
  // checks below compare against those.
  group.content.value = doc::Content::Group{{doc::ItemRef(member)}};
  doc::AnchoredObject object;
  object.item = group;
  doc::insert_anchored_object(story_mut(), 3, object);
  const std::uint64_t child = place_copy();
  ASSERT_EQ(story_of(child).extras->objects.size(), 1u);
  const doc::Item& copied = story_of(child).extras->objects.front()->item;
  EXPECT_NE(copied.id, group.id);
  ASSERT_TRUE(copied.content.group());
  ASSERT_EQ(copied.content.group()->items.size(), 1u);
  EXPECT_NE(copied.content.group()->items.front()->id, member.id);
  // The counter holds the last id given out, so a new id above it would be handed out a second
  // time later.
  EXPECT_LE(copied.id.value, slot().document->next_id);
  // The parent's item keeps its id.
  EXPECT_EQ(story_of(1).extras->objects.front()->item.id, group.id);
  EXPECT_EQ(story_of(1).extras->objects.front()->item.content.group()->items.front()->id, member.id);
}

TEST_F(LinkFixture, Refusals) {
  open("one");
  const std::uint64_t child = place_copy();
  // The parent removed: naming the child fails, updating all skips it.
  const_cast<doc::Document&>(*slot().document).stories.erase(StoryId{1});
  EXPECT_EQ(ok("story.updateLink"), q({{"updated", 0}}));
  const std::string no_parent = "invalid parameters for `story.link`: no story 1";
  // The child still exists and still names story 1 as its parent, so the refusal for it comes from
  // the parent lookup and not from its own id.
  const RefusedCase cases[] = {
      {"story.updateLink", q({{"story", child}}), no_parent},
      {"story.placeAndLink", q({{"rect", json::Value::array({0, 0, 1, 1})}}),
       "invalid parameters for `story.placeAndLink`: missing story"},
      {"story.placeAndLink", q({{"story", child}, {"rect", "big"}}),
       "invalid parameters for `story.placeAndLink`: `rect` must be an array of four numbers [x0, y0, x1, y1]"},
      {"story.placeAndLink", q({{"story", 99}, {"rect", json::Value::array({0, 0, 1, 1})}}),
       "invalid parameters for `story.placeAndLink`: no story 99"},
      {"story.unlink", q({{"story", "1"}}), "invalid parameters for `story.unlink`: `story` must be a non-negative integer"},
      {"story.unlink", q({{"story", 99}}), "invalid parameters for `story.unlink`: no such story"},
  };
  expect_refused(cases);
  // The child keeps its link after the parent is gone, and a parent that cannot be found is
  // reported as out of date.
  EXPECT_EQ(ok("story.links"), json::Value::array({q({{"outOfDate", true}, {"parent", 1}, {"story", child}})}));
}

}  // namespace
}  // namespace qw::commands
