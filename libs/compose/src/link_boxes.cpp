// Where a link's source stands on a spread, for the exports' links.
#include "qw/compose/link_boxes.hpp"

#include "qw/compose/composed_story.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::compose {
namespace {

// The item and the transform of the groups holding it, when it lies on the
// regular spread `spread` (an item found first on another spread or on a
// parent spread gives nothing).
std::optional<std::pair<const doc::Item*, Transform>> locate_on_spread(const doc::Document& document, ItemId id,
                                                                        std::size_t spread) {
  const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, id);
  if (!loc || loc->spread.kind != doc::SpreadRef::Kind::kDoc || loc->spread.index != spread) return std::nullopt;
  const doc::Item* item = doc::item_at(document, *loc);
  if (!item) return std::nullopt;
  return std::make_pair(item, doc::item_parent_transform(document, *loc));
}

}  // namespace

// Gives at most one box per composed line, so a range running over three lines can yield three
// boxes. The story is composed whole and then filtered, and frames off the spread are skipped. A
// story that does not compose gives an empty list.
std::vector<Box> text_range_boxes(const doc::Document& document, CompositionCache& cache, StoryId story,
                                  std::uint64_t start, std::uint64_t end, std::size_t spread) {
  std::vector<Box> out;
  const ComposedStoryRef composed = compose_story_cached(cache, document, story, std::nullopt);
  if (!composed) return out;
  for (const ComposedFrame& frame : composed->frames) {
    const auto found = locate_on_spread(document, ItemId(frame.frame_id), spread);
    if (!found) continue;
    // The text transform is applied inside the transform of the enclosing groups, so the order of
    // this product matters.
    const Transform t = found->second * doc::text_frame_text_transform(document, *found->first);
    for (const ComposedLine& line : frame.lines) {
      // Both ranges are half-open: text 10 to 20 skips a line starting at 20.
      if (!(line.start < end && start < line.end)) continue;
      const PlacedGlyph* first = nullptr;
      const PlacedGlyph* last = nullptr;
      const UnpackedGlyphs glyphs = line.glyphs.unpack();
      for (const PlacedGlyph& g : glyphs) {
        // A glyph counts by where its text starts, so one starting at 4 is left out of a range
        // from 5 to 6, even if it covers both characters.
        const std::uint64_t at = glyph_text_start(line, g);
        if (at < start || at >= end) continue;
        if (!first) first = &g;
        last = &g;
      }
      // A line can overlap the range and still have no glyph starting in it, as with an empty
      // range.
      if (!first) continue;
      // Height comes from the line, width from the glyphs: x 20 to 50 with a last advance of 8
      // gives 20 to 58.
      const Box b{first->x, line.baseline - line.ascent, last->x + last->advance, line.baseline + line.descent};
      out.push_back(b.transformed(t));
    }
  }
  return out;
}

std::vector<Box> hyperlink_boxes(const doc::Document& document, CompositionCache& cache,
                                 const doc::HyperlinkSource& source, std::size_t spread) {
  if (const auto* item = std::get_if<doc::HyperlinkSource::Item>(&source.value)) {
    const auto found = locate_on_spread(document, item->id, spread);
    if (!found) return {};
    return {doc::item_bounds(*found->first).transformed(found->second)};
  }
  // std::get throws if the source holds neither an item nor text.
  const auto& text = std::get<doc::HyperlinkSource::Text>(source.value);
  return text_range_boxes(document, cache, text.story, text.start, text.end, spread);
}

}  // namespace qw::compose
