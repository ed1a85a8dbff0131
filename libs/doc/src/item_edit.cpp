/*
 * Adds items to spreads, removes them, and creates text frames with their stories. A story lists
 * the ids of its frames and each frame names its story, so removing or creating a frame has to
 * deal with both sides. Failures come back as a DocResult error.
 */
#include "qw/doc/item_edit.hpp"

#include <algorithm>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {

DocResult<ItemId> add_item_to_spread(Document& doc, SpreadRef ref, Item item,
                                     std::optional<std::size_t> index) {
  Spread* spread = spread_mut(doc, ref);
  if (!spread)
    return doc_fail(DocError::message(
        fmt::format("no {}spread {}", ref.kind == SpreadRef::Kind::kParent ? "parent " : "", ref.index)));
  ItemId id = item.id;
  auto& items = spread->items;
  // An index past the end counts as none, and the item goes last.
  std::size_t at = index && *index <= items.size() ? *index : items.size();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), ItemRef(std::move(item)));
  return id;
}

DocResult<ItemRef> remove_item_by_id(Document& doc, ItemId id) {
  auto loc = locate_item_by_id(doc, id);
  if (!loc) return doc_fail(DocError::no_such_item(id));
  Spread* spread = spread_mut(doc, loc->spread);
  if (!spread) return doc_fail(DocError::no_such_item(id));
  std::vector<ItemRef>* list = &spread->items;
  // All steps but the last lead through groups; mut() is called on each, as the list inside is
  // about to change.
  for (std::size_t step = 0; step + 1 < loc->path.size(); ++step) {
    std::size_t i = loc->path[step];
    if (i >= list->size()) return doc_fail(DocError::no_such_item(id));
    auto* group = (*list)[i].mut().content.group();
    if (!group) return doc_fail(DocError::no_such_item(id));
    list = &group->items;
  }
  std::size_t last = loc->path.back();
  if (last >= list->size()) return doc_fail(DocError::no_such_item(id));
  // The reference is taken before the erase, as it is needed for the story clean-up and is what
  // the caller gets back.
  ItemRef detached = (*list)[last];
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(last));

  std::vector<std::pair<ItemId, StoryId>> frames;
  collect_text_frame_stories(*detached, frames);
  for (auto [frame, story_id] : frames) {
    StoryRef* ref = story_ref_by_id(doc, story_id);
    if (!ref) return doc_fail(DocError::no_such_story(story_id));
    const auto& thread = (*ref)->frames;
    bool listed = std::find(thread.begin(), thread.end(), frame.value) != thread.end();
    // The story has a thread that does not include this frame, so it is left as it is. With an
    // empty thread the code goes on, and the story is erased.
    if (!thread.empty() && !listed) continue;
    Story& story = ref->mut();
    qw::erase(story.frames, frame.value);
    if (story.frames.empty()) doc.stories.erase(story_id);
  }
  return detached;
}

DocResult<std::pair<ItemId, StoryId>> create_text_frame_with_story(
    Document& doc, SpreadRef spread, Point corner0, Point corner1, LayerId layer,
    const std::string& text, const ParaFormat& format) {
  // next_id is the last id used: at 10 the frame gets 11, the story 12, and next_id becomes 12.
  ItemId frame_id{doc.next_id + 1};
  StoryId story_id{doc.next_id + 2};
  doc.next_id += 2;

  Story story = new_story_with_text(story_id.value, text, format);
  story.frames = {frame_id.value};
  doc.stories.insert_or_assign(story_id, StoryRef(std::move(story)));

  Item frame = new_item(frame_id, layer, Shape::kRectangle, geom::make_rect_path(corner0, corner1));
  // Only the fill and stroke of the default text frame style apply here.
  frame.object_style = doc.styles->default_text_frame;
  for (const ObjectStyle& style : doc.styles->object)
    if (style.name == frame.object_style) {
      // A fill or stroke the style does not set stays as new_item left it.
      if (style.fill) frame.fill = *style.fill;
      if (style.stroke) frame.stroke = *style.stroke;
      break;
    }
  frame.content.value = TextFrame{story_id, default_text_frame_options()};
  auto added = add_item_to_spread(doc, spread, std::move(frame));
  if (!added) return doc_fail(added.error());
  return std::pair{frame_id, story_id};
}

}  // namespace qw::doc
