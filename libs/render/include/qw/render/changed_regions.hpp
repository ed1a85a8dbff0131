#pragma once
// The parts of the spreads that may draw differently after an edit. The
// canvas keeps the picture of the snapshot it last drew; after a command
// makes a new snapshot it asks which rectangles, in spread coordinates, can
// differ, and redraws only those. Records the two snapshots share are known
// unchanged without looking inside them, so the comparison costs a small
// fraction of a render. Wherever a difference cannot be bounded cheaply and
// safely (document-wide settings, parent pages, effects that spill, text
// wrap, text that depends on other parts of the document) the answer is
// that everything may have changed.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"

namespace qw::render {

struct ChangedRegion {
  doc::SpreadRef::Kind kind = doc::SpreadRef::Kind::kDoc;
  std::uint64_t index = 0;  // position in the document's spread list
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ChangedRegion&) const = default;
};

// None: redraw everything. Otherwise the rectangles (all of kind spread,
// unmerged, in no particular order) outside which `now` draws exactly like
// `before`; an empty list means nothing changed. With a composition cache,
// a changed story's text is boxed frame by frame where the cache still
// holds its composition in `before` (`before` is never composed; `now` is
// composed through the cache, where the next render finds it); without
// one, every frame of the story is. With `shown` only the regions it
// answers true for (those in a view) are asked for: a changed story is
// composed only through its last frame whose redraw box is shown, and the
// boxes of frames that are not may be left out.
using ShownRegion = std::function<bool(const ChangedRegion&)>;
std::optional<std::vector<ChangedRegion>> compute_changed_regions(const doc::Document& before,
                                                                  const doc::Document& now,
                                                                  compose::CompositionCache* cache,
                                                                  const ShownRegion* shown = nullptr);

// The area, in the coordinates of the item's parent, that the item can
// paint; none when effects or text wrap reach beyond its geometry.
std::optional<Box> item_redraw_box(const doc::Item& item);
// The geometric extent of the item (also a text frame's own path and every
// group descendant), in the coordinates of its parent.
Box item_repaint_bounds(const doc::Item& item);
// Where the text of the frame `id` can paint: its spread and a box in that
// spread's coordinates; none when no spread or parent spread holds it.
std::optional<ChangedRegion> frame_redraw_box(const doc::Document& doc, ItemId id);
// The stories of the item's text frame and of its group descendants' text
// frames, depth first.
std::vector<StoryId> collect_text_frame_story_ids(const doc::Item& item);
// A transparency effect or a text wrap on the item or a group descendant.
bool item_spills_beyond_bounds(const doc::Item& item);
// Some story has a cross-reference, a text-variable marker, or is the table
// of contents: editing text can then change text elsewhere. The text of a
// story `cache` knows to hold no markers is not looked through again.
bool any_story_with_dependent_text(const doc::Document& doc, compose::CompositionCache* cache = nullptr);

}  // namespace qw::render
