// Pointing into text: a point of a text frame turned into an offset of its
// story, one of its footnotes or a cell of one of its tables, and the
// commands that place the caret or select there.
#include <fmt/format.h>

#include "qw/commands/text/text_commands.hpp"
#include "qw/compose/caret.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "text_edit.hpp"

namespace qw::commands {
namespace {

using compose::ComposedStory;
using engine::TableCellRef;

struct TextHit {
  StoryId story;
  std::size_t offset = 0;
  std::optional<TableCellRef> cell;
};

// The composer's caret position nearest to a point of a frame.
using PositionFn = std::optional<std::uint64_t> (*)(const ComposedStory&, std::size_t frame, double x, double y);

std::optional<std::uint64_t> caret_at_point(const ComposedStory& text, std::size_t frame, double x, double y) {
  return compose::text_offset_at_point(text, frame, x, y);
}

std::optional<TextHit> hit_test_text_frame(Engine& engine, std::uint64_t frame_id, PositionFn position, Point point) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  const doc::Document& document = *slot->document;
  const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, ItemId{frame_id});
  const doc::Item* item = loc ? doc::item_at(document, *loc) : nullptr;
  const doc::TextFrame* frame = item ? item->content.text() : nullptr;
  if (!frame) return std::nullopt;
  const Transform to_spread = doc::item_parent_transform(document, *loc) * doc::text_frame_text_transform(document, *item);
  const std::optional<Transform> to_text = to_spread.invert();
  if (!to_text) return std::nullopt;
  const Point p = to_text->apply(point);

  compose::ComposedStoryRef composed =
      engine::composition_cache_of(engine)
          ? compose::compose_story_cached(*engine::composition_cache_of(engine), document, frame->story)
          : std::make_shared<const ComposedStory>(compose::compose_story(document, frame->story, {}));
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < composed->frames.size(); ++i)
    if (composed->frames[i].frame_id == frame_id) index = i;
  if (!index) return std::nullopt;
  const compose::ComposedFrame& placed = composed->frames[*index];

  for (const auto& table : placed.tables) {
    if (!(table->left <= p.x && p.x < table->right && table->top <= p.y && p.y < table->bottom)) continue;
    for (const compose::PlacedCell& cell : table->cells) {
      if (!(cell.box.x0 <= p.x && p.x < cell.box.x1 && cell.box.y0 <= p.y && p.y < cell.box.y1)) continue;
      std::size_t offset = 0;
      if (cell.text)
        offset = position(*cell.text, 0, p.x - cell.text_origin.x, p.y - cell.text_origin.y).value_or(0);
      return TextHit{frame->story, offset,
                     TableCellRef{table->table, static_cast<std::uint32_t>(cell.row),
                                  static_cast<std::uint32_t>(cell.column)}};
    }
  }
  const std::optional<compose::NoteHit> note =
      compose::hit_test_footnotes(*composed, *index, p, [&](const ComposedStory& body, Point at) {
        return position(body, 0, at.x, at.y);
      });
  if (note)
    return TextHit{frame->story, note->offset,
                   TableCellRef{kFootnoteCellTable, static_cast<std::uint32_t>(note->footnote_id), 0}};
  return TextHit{frame->story, position(*composed, *index, p.x, p.y).value_or(0), std::nullopt};
}

bool same_target(const engine::TextCaret& caret, const TextHit& hit) {
  return caret.story == hit.story && caret.cell == hit.cell;
}

json::Value cell_json(const std::optional<TableCellRef>& cell) {
  if (!cell) return json::Value(nullptr);
  return json::Value::object({{"col", cell->column}, {"row", cell->row}, {"table", cell->table}});
}

CommandResult place_or_extend_caret(Engine& engine, const json::Value& params, bool extend) {
  constexpr std::string_view kId = "text.placeCaret";
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const json::Value* frame_param = params.find("frame");
  const std::uint64_t* frame_id = frame_param ? frame_param->as_u64() : nullptr;
  if (!frame_id) return fail(engine::invalid_params_error(kId, "missing frame"));
  const Point point = engine::read_point_param(params, "point").value_or(Point{0, 0});

  // An empty frame becomes a text frame first, unless it is locked.
  {
    const doc::Document& document = *(*found)->document;
    const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, ItemId{*frame_id});
    const doc::Item* item = loc ? doc::item_at(document, *loc) : nullptr;
    if (item && std::holds_alternative<doc::Content::Unassigned>(item->content.value)) {
      bool locked = item->locked;
      for (const doc::Layer& layer : document.layers)
        if (layer.id == item->layer && layer.locked) locked = true;
      if (locked) return fail(engine::invalid_params_error(kId, "the frame is locked"));
      auto converted = engine::execute_command(
          engine, "object.content",
          json::Value::object({{"ids", json::Value::array({*frame_id})}, {"type", "text"}}));
      if (!converted) return fail(converted.error());
    }
  }

  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame_id, caret_at_point, point);
  if (!hit) return fail(engine::invalid_params_error(kId, "not a text frame"));
  engine::DocumentSlot& slot = *engine::active_slot(engine);
  const std::optional<engine::TextCaret>& current = slot.selection.text;
  std::size_t anchor = hit->offset;
  if (extend) {
    if (engine.text_drag) return json::Value::object({{"dragging", true}, {"story", hit->story.value}});
    if (current && current->story == hit->story && current->cell && hit->cell &&
        current->cell->table != kFootnoteCellTable && current->cell->table == hit->cell->table &&
        !(*current->cell == *hit->cell)) {
      const TableCellRef& a = *current->cell;
      const TableCellRef& b = *hit->cell;
      slot.selection.cells = engine::CellSelection{hit->story,         a.table,
                                                   std::min(a.row, b.row), std::min(a.column, b.column),
                                                   std::max(a.row, b.row), std::max(a.column, b.column)};
      slot.generation = engine::saturating_add(slot.generation, 1);
      const engine::CellSelection& c = *slot.selection.cells;
      return json::Value::object(
          {{"cell", json::Value::object({{"c0", c.c0}, {"c1", c.c1}, {"r0", c.r0}, {"r1", c.r1}})},
           {"story", hit->story.value}});
    }
    if (current && same_target(*current, *hit)) anchor = current->anchor;
  } else if (current) {
    const std::size_t start = std::min(current->anchor, current->focus);
    const std::size_t end = std::max(current->anchor, current->focus);
    engine.text_drag = same_target(*current, *hit) && start < end && start <= hit->offset && hit->offset < end;
    if (engine.text_drag) return json::Value::object({{"dragging", true}, {"story", hit->story.value}});
  } else {
    engine.text_drag = false;
  }
  set_text_selection(slot, engine::TextCaret{hit->story, anchor, hit->offset, ItemId{*frame_id}, hit->cell});
  return json::Value::object({{"cell", cell_json(hit->cell)}, {"pos", hit->offset}, {"story", hit->story.value}});
}

}  // namespace

CommandResult cmd_text_place_caret(Engine& engine, const json::Value& params) {
  return place_or_extend_caret(engine, params, false);
}

CommandResult cmd_text_extend_to(Engine& engine, const json::Value& params) {
  return place_or_extend_caret(engine, params, true);
}

}  // namespace qw::commands
