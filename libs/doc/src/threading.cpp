/*
 * Joins text frames into threads and takes them apart. A thread is the ordered frame list of a
 * story, and each text frame names its story in turn, so the edits here update both sides together
 * and bump the story's revision. check_thread_frames is the dry run: it covers locks, parent
 * spreads, generated stories and text already flowing in, which thread_frames does not test again.
 * thread_frames then either puts an empty frame before an existing thread or hands over to
 * thread_text_frames, which appends and merges. Whenever a story disappears, references to it are
 * moved to the one that takes its place.
 */
#include "qw/doc/threading.hpp"

#include <algorithm>
#include <limits>

#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_slice.hpp"

namespace qw::doc {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool is_empty_frame(const Item& item) { return item.content.kind() == ContentKind::kUnassigned; }

std::optional<StoryId> frame_story(const Item& item) {
  if (const TextFrame* tf = item.content.text()) return tf->story;
  return std::nullopt;
}

// Null both for a frame without text content and for a story id the document does not have.
const Story* story_of(const Document& doc, const Item& item) {
  auto id = frame_story(item);
  return id ? story_by_id(doc, *id) : nullptr;
}

// The endnote, contents and index stories count as generated. A contents or index story of 0 means
// there is none, so it must not match.
bool is_generated(const Document& doc, StoryId id) {
  if (doc.endnote_story == id) return true;
  if (doc.toc && doc.toc->story != 0 && doc.toc->story == id.value) return true;
  if (doc.index && doc.index->story != 0 && doc.index->story == id.value) return true;
  return false;
}

DocStatus check_frame(const Document& doc, ItemId id) {
  auto item = item_by_id(doc, id);
  if (!item) return doc_fail(DocError::no_such_item(id));
  const Item& it = **item;
  // A graphic line is refused whatever its content, even though it may be unassigned like an empty
  // frame.
  if ((!it.content.text() && !is_empty_frame(it)) || it.shape == Shape::kGraphicLine)
    return doc_fail(DocError::message(fmt::format("{} is not a text frame or an empty frame", id)));
  bool layer_locked = std::any_of(doc.layers.begin(), doc.layers.end(),
                                  [&](const Layer& l) { return l.id == it.layer && l.locked; });
  if (it.locked || layer_locked)
    return doc_fail(DocError::message(fmt::format("{} is locked or on a locked layer", id)));
  return {};
}

// Replaces the whole content, options included, so use it on a frame that has no text content yet.
void set_text_content(Item& item, StoryId story) {
  item.content.value = TextFrame{story, default_text_frame_options()};
}

// A new empty story with the next id holding `frames`; each text frame of
// them names it.
StoryId add_story_for_frames(Document& doc, const std::vector<std::uint64_t>& frames,
                             TextDirection direction, bool vertical) {
  // The counter moves first, so next_id is the last id given out.
  doc.next_id += 1;
  StoryId id{doc.next_id};
  Story story = new_story(id.value);
  story.frames = frames;
  story.direction = direction;
  story.vertical = vertical;
  doc.stories.insert_or_assign(id, StoryRef(std::move(story)));
  for (std::uint64_t f : frames)
    if (Item* item = item_by_id_mut(doc, ItemId{f}))
      if (TextFrame* tf = item->content.text()) tf->story = id;
  return id;
}

// Compares with kMax - b because a + b itself could wrap. For a = kMax - 1 and b = 5 the result is
// kMax.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

}  // namespace

// Refuses merges that would lose a story link or leave a story linked to itself. When prepending,
// the story of `from` is the one that goes away; otherwise it is the story of `to`.
DocStatus check_link_merge(const Document& doc, ItemId from, ItemId to, bool prepend) {
  const auto fail = [] {
    return doc_fail(DocError::message("unlink the linked story before merging its text"));
  };
  auto a = item_by_id(doc, from);
  if (!a) return doc_fail(DocError::no_such_item(from));
  auto b = item_by_id(doc, to);
  if (!b) return doc_fail(DocError::no_such_item(to));
  for (const ItemRef* item : {&*a, &*b})
    if (!(*item)->content.text() && !is_empty_frame(**item))
      return doc_fail(DocError::message("can only thread text frames or empty frames"));
  const Story* sa = story_of(doc, **a);
  const Story* sb = story_of(doc, **b);
  if (!prepend) {
    if (sb && sb->extras->link) return fail();
    // A linked story may still take over an empty one. It may not take text, nor the story it
    // links to, since retargeting would then point the link at its own story.
    if (sa && sa->extras->link && sb && (!sb->text.empty() || sa->extras->link->first == sb->id)) return fail();
  } else {
    if (sa && sa->extras->link) return fail();
    auto from_story = frame_story(**a);
    // The same loop from the other side: the story of `to` would be left linking to itself once
    // the story of `from` is replaced by it.
    if (from_story && sb && sb->extras->link && sb->extras->link->first == from_story->value) return fail();
  }
  return {};
}

DocStatus check_thread_frames(const Document& doc, ItemId from, ItemId to) {
  if (from == to) return doc_fail(DocError::message("cannot thread a frame to itself"));
  if (auto ok = check_frame(doc, from); !ok) return ok;
  if (auto ok = check_frame(doc, to); !ok) return ok;
  auto la = locate_item_by_id(doc, from);
  auto lb = locate_item_by_id(doc, to);
  if (la && lb) {
    const bool a_parent = la->spread.kind == SpreadRef::Kind::kParent;
    const bool b_parent = lb->spread.kind == SpreadRef::Kind::kParent;
    // From a parent spread the target must be on that same spread; from an ordinary spread it must
    // not be on a parent. Two ordinary spreads may differ.
    if ((a_parent && lb->spread != la->spread) || (!a_parent && b_parent))
      return doc_fail(
          DocError::message("frames on a parent spread thread only to frames on the same parent"));
  }
  // Both lookups can be dereferenced because check_frame has already failed for a missing item.
  const Item& a = **item_by_id(doc, from);
  const Item& b = **item_by_id(doc, to);
  auto ida = frame_story(a), idb = frame_story(b);
  if (ida && idb && *ida == *idb)
    return doc_fail(DocError::message("the frames are already in the same thread"));
  const Story* sa = story_of(doc, a);
  const Story* sb = story_of(doc, b);
  if (ida && is_generated(doc, *ida) && idb && sb && !sb->text.empty())
    return doc_fail(DocError::message("cannot merge body text into a generated story"));
  if (ida && idb && is_generated(doc, *idb) && sa &&
      !story_is_empty_in_frame(doc.stories, from, *ida))
    return doc_fail(DocError::message("a generated story can only take a new empty first frame"));
  // This must stay the same condition as the one thread_frames uses to prepend, or the link rules
  // would be checked for the wrong direction.
  const bool prepend = idb && sb && !sb->frames.empty() && sb->frames.front() == to.value &&
                       (is_empty_frame(a) || (ida && story_is_empty_in_frame(doc.stories, from, *ida)));
  if (auto ok = check_link_merge(doc, from, to, prepend); !ok) return ok;
  // Without this check, threading into the middle of a thread would split it: thread_text_frames
  // gives the earlier frames a new story.
  if (previous_frame_in_thread(doc, to))
    return doc_fail(DocError::message(
        fmt::format("text already flows into {} from another frame: break that thread first", to)));
  return {};
}

DocStatus thread_frames(Document& doc, ItemId from, ItemId to) {
  auto a = item_by_id(doc, from);
  if (!a) return doc_fail(DocError::no_such_item(from));
  if (!(*a)->content.text() && !is_empty_frame(**a))
    return doc_fail(DocError::message("can only thread text frames or empty frames"));
  auto ida = frame_story(**a);
  const bool lone_empty =
      is_empty_frame(**a) || (ida && story_is_empty_in_frame(doc.stories, from, *ida));
  auto b = item_by_id(doc, to);
  if (!b) return doc_fail(DocError::no_such_item(to));
  // An unassigned target has no story to merge or prepend to, so it simply joins the thread of
  // `from`.
  if (is_empty_frame(**b)) return thread_text_frames(doc, from, to);
  if (!(*b)->content.text())
    return doc_fail(DocError::message("can only thread text frames or empty frames"));
  const StoryId idb = *frame_story(**b);
  const Story* sb = story_by_id(doc, idb);
  if (!(sb && !sb->frames.empty() && sb->frames.front() == to.value && from != to && lone_empty))
    return thread_text_frames(doc, from, to);

  // Prepend: the lone empty frame becomes the first frame of the story.
  if (auto ok = check_link_merge(doc, from, to, true); !ok) return ok;
  // An unassigned frame has no story to drop. Otherwise its story goes and references to it move
  // over with shift 0, because no text is put before the story that stays.
  if (ida) {
    doc.stories.erase(*ida);
    retarget_story_references(doc, *ida, idb, 0);
  }
  Story* story = story_by_id_mut(doc, idb);
  if (!story) return doc_fail(DocError::no_such_story(idb));
  // Story 8 with frames [4, 5] and a new frame 3 becomes [3, 4, 5]; its text is not touched.
  story->frames.insert(story->frames.begin(), from.value);
  bump_rev(*story);
  Item* item = item_by_id_mut(doc, from);
  if (!item) return doc_fail(DocError::no_such_item(from));
  if (TextFrame* tf = item->content.text()) tf->story = idb;
  else set_text_content(*item, idb);
  return {};
}

DocStatus thread_text_frames(Document& doc, ItemId from, ItemId to) {
  if (from == to) return doc_fail(DocError::message("cannot thread a frame to itself"));
  if (auto ok = check_link_merge(doc, from, to, false); !ok) return ok;
  auto b = item_by_id(doc, to);
  if (!b) return doc_fail(DocError::no_such_item(to));
  if (!(*b)->content.text() && !is_empty_frame(**b))
    return doc_fail(DocError::message("can only thread text frames or empty frames"));
  auto a = item_by_id(doc, from);
  if (!a) return doc_fail(DocError::no_such_item(from));
  StoryId sa;
  // An unassigned first frame gets a story of its own, so that the rest can treat both cases
  // alike.
  if (is_empty_frame(**a)) {
    auto made = make_empty_frame_text_frame(doc, from);
    if (!made) return doc_fail(made.error());
    sa = *made;
  } else if (auto id = frame_story(**a)) {
    sa = *id;
  } else {
    return doc_fail(DocError::message("can only thread text frames or empty frames"));
  }

  // The place just behind `from`: in [7, 9] with `from` 7, new frames go before 9. If `from` is
  // not listed, they go to the end.
  auto after_from = [&](auto& frames) {
    auto it = std::find(frames.begin(), frames.end(), from.value);
    return it == frames.end() ? frames.end() : it + 1;
  };

  auto idb = frame_story(**b);
  if (!idb) {
    Story* story = story_by_id_mut(doc, sa);
    if (!story) return doc_fail(DocError::no_such_story(sa));
    story->frames.insert(after_from(story->frames), to.value);
    bump_rev(*story);
    Item* item = item_by_id_mut(doc, to);
    if (!item) return doc_fail(DocError::no_such_item(to));
    set_text_content(*item, sa);
    return {};
  }

  const StoryId sb_id = *idb;
  if (sb_id == sa) return doc_fail(DocError::message("frames are already in the same story"));
  auto found = doc.stories.find(sb_id);
  if (found == doc.stories.end()) return doc_fail(DocError::no_such_story(sb_id));
  Story sb = found->second.get();
  doc.stories.erase(found);  // now the copy holds the only references it can

  // Frames from `to` onwards move and earlier ones stay: [3, 4, 5] with `to` 4 moves [4, 5] and
  // leaves [3]. If `to` is not listed, all of them move.
  auto split = std::find(sb.frames.begin(), sb.frames.end(), to.value);
  if (split == sb.frames.end()) split = sb.frames.begin();
  std::vector<std::uint64_t> moving(split, sb.frames.end());
  std::vector<std::uint64_t> staying(sb.frames.begin(), split);
  // Read these now, since sb is moved from below and they are needed afterwards for the frames
  // that stay.
  const TextDirection direction = sb.direction;
  const bool vertical = sb.vertical;

  Story* story = story_by_id_mut(doc, sa);
  if (!story) return doc_fail(DocError::no_such_story(sa));
  const std::size_t n = story->text.size();
  // Kept aside and set again after the append, so that the merged story reads in the direction of
  // `from`.
  const TextDirection own_direction = story->direction;
  const bool own_vertical = story->vertical;
  append_story(*story, std::move(sb));
  story->direction = own_direction;
  story->vertical = own_vertical;
  story->frames.insert(after_from(story->frames), moving.begin(), moving.end());
  bump_rev(*story);

  // Offsets into the old text follow it to its new place. With n = 10, offset 4 becomes 15, one
  // past the plain sum for the break between the texts; with an empty story nothing shifts.
  retarget_story_references(doc, sb_id, sa, n > 0 ? n + 1 : 0);
  for (std::uint64_t f : moving)
    if (Item* item = item_by_id_mut(doc, ItemId{f}))
      if (TextFrame* tf = item->content.text()) tf->story = sa;
  // The story of these frames is gone and its text went with the others, so they get a new empty
  // story with the old direction.
  if (!staying.empty()) add_story_for_frames(doc, staying, direction, vertical);
  return {};
}

DocResult<StoryId> make_empty_frame_text_frame(Document& doc, ItemId frame) {
  doc.next_id += 1;
  StoryId id{doc.next_id};
  Story story = new_story(id.value);
  story.frames = {frame.value};
  // Find the frame before storing the story, so that a missing frame leaves no story without a
  // frame behind.
  Item* item = item_by_id_mut(doc, frame);
  if (!item) return doc_fail(DocError::no_such_item(frame));
  set_text_content(*item, id);
  doc.stories.insert_or_assign(id, StoryRef(std::move(story)));
  return id;
}

// Moves links, hyperlink sources, data merge placeholders and the primary story setting from one
// story to another. The new story should be in the document already, since its revision is read
// here.
void retarget_story_references(Document& doc, StoryId old_story, StoryId new_story,
                               std::uint64_t shift) {
  std::uint64_t r = 0;
  // Picks a revision that differs from the present one: 7 gives 6, and 0 gives kMax because there
  // is nothing below it. Redirected links therefore do not record the current revision.
  if (const Story* s = story_by_id(doc, new_story)) r = s->rev == 0 ? kMax : s->rev - 1;
  for (auto& [id, ref] : doc.stories)
    if (ref->extras->link && ref->extras->link->first == old_story.value)
      story_make_mut(ref).extras.mut().link = std::make_pair(new_story.value, r);
  for (Hyperlink& link : doc.hyperlinks)
    if (auto* text = std::get_if<HyperlinkSource::Text>(&link.source.value);
        text && text->story == old_story) {
      text->story = new_story;
      // Saturating, so that a range end already at the maximum stays there and does not wrap round
      // to a small offset.
      text->start = saturating_add(text->start, shift);
      text->end = saturating_add(text->end, shift);
    }
  for (Placeholder& p : doc.data_merge.placeholders)
    if (auto* text = std::get_if<PlaceholderAnchor::Text>(&p.anchor.value);
        text && text->story == old_story) {
      text->story = new_story;
      text->start = saturating_add(text->start, shift);
      text->end = saturating_add(text->end, shift);
    }
  if (doc.settings.primary_story == old_story) doc.settings.primary_story = new_story;
}

// The frames up to this one keep the story and its text; those after it go to a new empty story.
// Breaking after the last frame succeeds and creates no story.
DocStatus break_thread_after(Document& doc, ItemId frame) {
  auto item = item_by_id(doc, frame);
  if (!item || !(*item)->content.text()) return doc_fail(DocError::no_such_item(frame));
  const StoryId id = (*item)->content.text()->story;
  Story* story = story_by_id_mut(doc, id);
  if (!story) return doc_fail(DocError::no_such_story(id));
  auto it = std::find(story->frames.begin(), story->frames.end(), frame.value);
  if (it == story->frames.end()) return doc_fail(DocError::no_such_item(frame));
  // Copy the tail before erasing it, as the new story is built from this list.
  std::vector<std::uint64_t> cut(it + 1, story->frames.end());
  story->frames.erase(it + 1, story->frames.end());
  bump_rev(*story);
  if (!cut.empty()) add_story_for_frames(doc, cut, story->direction, story->vertical);
  return {};
}

DocStatus remove_frame_from_thread(Document& doc, ItemId frame) {
  auto item = item_by_id(doc, frame);
  if (!item || !(*item)->content.text()) return doc_fail(DocError::no_such_item(frame));
  const StoryId id = (*item)->content.text()->story;
  const Story* current = story_by_id(doc, id);
  if (!current) return doc_fail(DocError::no_such_story(id));
  // Checked on the const story, before mutable access is asked for. A lone frame would only swap
  // its story for an empty one and leave the text without a frame.
  if (current->frames.size() <= 1)
    return doc_fail(DocError::message(fmt::format("frame {} is not threaded to another frame", frame)));
  Story* story = story_by_id_mut(doc, id);
  qw::erase(story->frames, frame.value);
  bump_rev(*story);
  // Taking 2 out of [1, 2, 3] leaves [1, 3] with all the text, and frame 2 starts an empty story
  // with the same direction.
  add_story_for_frames(doc, {frame.value}, story->direction, story->vertical);
  return {};
}

namespace {

// Only the sign of step counts: below zero gives the frame before, anything else the one after.
// The ends of the thread, unknown frames and frames without text give nullopt.
std::optional<ItemId> neighbour(const Document& doc, ItemId frame, int step) {
  auto item = item_by_id(doc, frame);
  if (!item || !(*item)->content.text()) return std::nullopt;
  const Story* story = story_by_id(doc, (*item)->content.text()->story);
  if (!story) return std::nullopt;
  auto it = std::find(story->frames.begin(), story->frames.end(), frame.value);
  if (it == story->frames.end()) return std::nullopt;
  if (step < 0) {
    // Test for the first frame before stepping back, since moving an iterator before begin is
    // undefined.
    if (it == story->frames.begin()) return std::nullopt;
    return ItemId{*(it - 1)};
  }
  if (it + 1 == story->frames.end()) return std::nullopt;
  return ItemId{*(it + 1)};
}

}  // namespace

std::optional<ItemId> next_frame_in_thread(const Document& doc, ItemId frame) {
  return neighbour(doc, frame, 1);
}

std::optional<ItemId> previous_frame_in_thread(const Document& doc, ItemId frame) {
  return neighbour(doc, frame, -1);
}

}  // namespace qw::doc
