// Create Outlines: the glyphs a text frame shows become path items, one
// compound path per line and paint, grouped when a frame gives several.
#include <algorithm>
#include <string>

#include "path_internal.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/geom/corners.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/render/text_outlines.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// The paint that decides which compound path a glyph joins.
struct OutlineKey {
  std::size_t line = 0;
  std::string fill;
  float fill_tint = 1;
  std::string stroke;
  float stroke_tint = 1;
  double stroke_weight = 0;
  bool stroke_behind_fill = false;
  bool operator==(const OutlineKey&) const = default;
};

struct OutlineSet {
  OutlineKey key;
  geom::CurvePath path;
};

// The outline set of line `line` that glyphs of `style` join, made when
// there is none yet.
geom::CurvePath& outline_set_path(std::vector<OutlineSet>& sets, std::size_t line, const compose::GlyphStyle& style) {
  const OutlineKey key{line, style.fill, style.fill_tint, style.stroke, style.stroke_tint, style.stroke_weight,
                       style.stroke_behind_fill};
  auto at = std::find_if(sets.begin(), sets.end(), [&](const OutlineSet& s) { return s.key == key; });
  if (at == sets.end()) {
    sets.push_back({key, {}});
    at = sets.end() - 1;
  }
  return at->path;
}

// The frame's outline sets in order of creation; empty when it shows no
// glyph with an outline.
std::vector<OutlineSet> frame_outline_sets(fonts::FontDatabase& db, const compose::ComposedStory& story,
                                           const compose::ComposedFrame& frame) {
  std::vector<OutlineSet> sets;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const render::LineOutlines outlines = render::line_outlines(db, story.styles, story.faces, frame.lines[i], frame.vertical);
    for (const render::GlyphGroup& group : outlines.groups) {
      if (group.path().empty() || group.style >= story.styles.size()) continue;
      outline_set_path(sets, i, story.styles[group.style]).append(group.path());
    }
  }
  return sets;
}

// The outline sets of type on a path, in frame coordinates: every glyph
// where the page draws it, bent onto the item's path (its corners as
// drawn), not the straight line it was composed on.
std::vector<OutlineSet> path_text_outline_sets(fonts::FontDatabase& db, const compose::ComposedStory& story,
                                               const compose::ComposedFrame& frame, const doc::Item& item,
                                               const doc::PathType& options) {
  std::vector<OutlineSet> sets;
  const geom::CurvePath path = geom::apply_corner_effects(item.path, item.extras->corners);
  std::size_t unpacked_line = frame.lines.size();
  compose::UnpackedGlyphs glyphs;
  for (const compose::PathGlyphPlacement& placed : compose::place_glyph_transforms_on_path(story, frame, path, options)) {
    if (placed.line != unpacked_line) {
      glyphs = frame.lines[placed.line].glyphs.unpack();
      unpacked_line = placed.line;
    }
    const compose::PlacedGlyph& g = glyphs[placed.glyph];
    const fonts::GlyphOutline outline =
        fonts::get_cached_glyph_outline(db, *compose::glyph_face(story.faces, g).face, g.glyph_id);
    if (!outline || outline->empty()) continue;
    compose::append_glyph_outline(*outline, placed.outline, outline_set_path(sets, placed.line, story.styles[g.style]));
  }
  return sets;
}

engine::TextOutline text_outline(const OutlineSet& set) {
  return {.path = set.path,
          .fill_swatch = set.key.fill,
          .fill_tint = set.key.fill_tint,
          .stroke_swatch = set.key.stroke,
          .stroke_weight = set.key.stroke_weight,
          .stroke_tint = set.key.stroke_tint,
          .stroke_behind_fill = set.key.stroke_behind_fill};
}

}  // namespace

CommandResult apply_type_create_outlines(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  fonts::FontDatabase& db = fonts::font_database();
  std::vector<ItemId> result;
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    if (!found) continue;
    const doc::ItemRef frame_item = *found;
    const doc::TextFrame* text = frame_item->content.text();
    if (!text) {
      result.push_back(id);
      continue;
    }
    const compose::ComposedStory story = compose::compose_story(d, text->story, compose::ComposeOptions{});
    auto frame = std::find_if(story.frames.begin(), story.frames.end(),
                              [&](const compose::ComposedFrame& f) { return f.frame_id == id.value; });
    if (frame == story.frames.end()) continue;
    const std::vector<OutlineSet> sets = text->options->path
                                             ? path_text_outline_sets(db, story, *frame, *frame_item, *text->options->path)
                                             : frame_outline_sets(db, story, *frame);
    if (sets.empty()) continue;

    auto located = locate_item_with_transform(d, id);
    if (!located) return fail(no_item(id));
    const std::optional<std::size_t> position =
        located->top_level() ? std::optional<std::size_t>(located->location.path.front()) : std::nullopt;
    // The outlines leave any group the frame was in, so they take its whole
    // transform into the spread (the frame's own at the top level).
    const Transform text_xf = doc::text_frame_local_text_transform(d, *frame_item).then(located->full);

    std::vector<engine::TextOutline> outlines;
    for (const OutlineSet& set : sets) outlines.push_back(text_outline(set));
    std::vector<doc::ItemRef> pieces =
        engine::outline_items(d, frame_item->layer, outlines, sets.size() == 1 ? text_xf : Transform{});
    if (auto removed = doc::remove_item_by_id(d, id); !removed)
      return fail(engine::command_error_from_doc_error(removed.error()));
    doc::Item replacement;
    if (pieces.size() == 1) {
      replacement = *pieces.front();
    } else {
      replacement = doc::new_item(ItemId(++d.next_id), frame_item->layer, doc::Shape::kGroup, doc::PathData{});
      replacement.xf = text_xf;
      doc::Content::Group group;
      group.items = std::move(pieces);
      replacement.content.value = std::move(group);
    }
    const ItemId replacement_id = replacement.id;
    if (auto added = doc::add_item_to_spread(d, located->location.spread, std::move(replacement), position); !added)
      return fail(engine::command_error_from_doc_error(added.error()));
    result.push_back(replacement_id);
  }
  select_items(edit->selection, result);
  commit(engine, *edit);
  return json::Value::object({{"ids", ids_json(result)}});
}

}  // namespace qw::commands
