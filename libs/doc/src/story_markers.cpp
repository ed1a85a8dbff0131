/*
 * Puts marker characters into a story's text, fills the record that belongs to each, and finds a
 * text anchor's offset from its id. Records and markers are matched by order alone: the record at
 * index k of a list belongs to marker k of that kind, both counted from zero. So each insert adds
 * the marker first and only then writes to the list slot whose index insert_marker returned.
 */
#include "qw/doc/story_markers.hpp"

#include <algorithm>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::doc {
namespace {

// Inserts the marker in the run format in effect (tables reconciled) and
// returns the list index of the new record.
std::size_t insert_marker(Story& story, std::size_t offset, char32_t marker) {
  const std::size_t p = normalize_offset(story.text, offset);
  insert_text_at(story, p, marker_text(marker));
  // With two markers of this kind before p, the new one is the third and its record sits at index
  // 2.
  return count_markers_before(story, marker, p);
}

}  // namespace

std::uint64_t insert_text_anchor(Story& story, std::size_t offset, std::string_view name) {
  std::size_t k = insert_marker(story, offset, kTextAnchorMarker);
  TextAnchor& anchor = at(story.extras.mut().anchors.mut(), k).mut();
  // The slot's record already has its id by now, so only the name is written.
  anchor.name = std::string(name);
  return anchor.id;
}

Shared<CrossRef> insert_xref_marker(Story& story, std::size_t offset, CrossRef xref) {
  std::size_t k = insert_marker(story, offset, kCrossRefMarker);
  return at(story.extras.mut().xrefs.mut(), k) = Shared<CrossRef>(std::move(xref));
}

Shared<IndexRef> insert_index_marker(Story& story, std::size_t offset, IndexRef ref) {
  std::size_t k = insert_marker(story, offset, kIndexRefMarker);
  return at(story.extras.mut().index_refs.mut(), k) = Shared<IndexRef>(std::move(ref));
}

Shared<AnchoredObject> insert_anchored_object(Story& story, std::size_t offset,
                                              AnchoredObject object) {
  std::size_t k = insert_marker(story, offset, kAnchoredObjectMarker);
  return at(story.extras.mut().objects.mut(), k) = Shared<AnchoredObject>(std::move(object));
}

std::optional<std::size_t> anchor_position_in_story(const Story& story, std::uint64_t anchor_id) {
  auto it = std::find_if(story.extras->anchors.begin(), story.extras->anchors.end(),
                         [&](const auto& a) { return a->id == anchor_id; });
  if (it == story.extras->anchors.end()) return std::nullopt;
  std::size_t i = static_cast<std::size_t>(it - story.extras->anchors.begin());
  auto offsets = marker_offsets_in(story.text, kTextAnchorMarker, 0, story.text.size());
  // An anchor record with no marker at its index has no position.
  if (i >= offsets.size()) return std::nullopt;
  return offsets[i];
}

}  // namespace qw::doc
