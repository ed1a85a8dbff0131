/*
 * Answers what the panels ask about the active document's selection (bounds, attributes, type
 * attributes, fill and stroke) and applies swatches to it. selection_paint_target chooses between
 * text, cells and objects, and both the reading of the current paint and the applying of a swatch
 * follow it, so a panel shows the colour of what a swatch would change. Readings use the document
 * of the active slot and come back empty without one. Type attributes come from an engine command
 * whose last answer is kept in the state's services, while swatches are applied through GUI
 * commands.
 */
#include "qw/desktop/widgets/selection_queries.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qw/color/swatches.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop {

namespace {

// The first swatch of that name decides; a name not in the document counts as no gradient.
bool is_gradient_swatch(const doc::Document& d, std::string_view name) {
  for (const color::Swatch& s : d.swatches)
    if (s.name == name) return s.value.kind() == color::SwatchKind::kGradient;
  return false;
}

// The readings of the selection, never changed.
const SelectionQueries& plain_queries() {
  static const SelectionQueries q{plain_selection_summary, plain_selection_involves_text, plain_current_fill_stroke,
                                  plain_apply_swatch};
  return q;
}

}  // namespace

// Every state gets the same table. selection_paint_target and plain_current_fill_stroke call
// through it instead of naming the plain functions, so a table returned here takes effect in them
// too.
const SelectionQueries& selection_queries(const AppState&) { return plain_queries(); }

namespace {

// The spread holding the item, searched in the document spreads and then in
// the parent spreads.
const doc::Spread* spread_holding(const doc::Document& d, ItemId id) {
  // Scratch space for the search: only whether the item was found matters here. The spread
  // returned belongs to the document and must not be used after it is gone.
  std::vector<std::size_t> path;
  for (const auto* list : {&d.spreads, &d.parents})
    for (const doc::SpreadHandle& spread : *list)
      if (doc::find_item_index_path(spread->items, id, path)) return spread.operator->();
  return nullptr;
}

// Every number in `v` that is not finite made null, in place: the answer
// is the panels' own, so it is kept rather than copied.
void make_numbers_finite(json::Value& v) {
  // Covers NaN and both infinities, at any depth: [1.5, NaN] becomes [1.5, null].
  if (v.is_f64()) {
    if (!std::isfinite(*v.get_f64())) v = json::Value();
  } else if (json::Array* a = v.as_array()) {
    for (json::Value& e : *a) make_numbers_finite(e);
  } else if (json::Object* o = v.as_object()) {
    for (json::Member& m : o->members_for_move()) make_numbers_finite(m.value);
  }
}

// A NaN edge leaves the running one as it is: with 10 running, NaN gives 10, and 4 under `lo`
// gives 4. Infinities are not filtered and go through `pick`.
double or_keep(double value, double running, const auto& pick) {
  return std::isnan(value) ? running : pick(running, value);
}

}  // namespace

// Content is tested before shape, so an oval that holds a picture is an "<image>"; the shape names
// only items without text, graphic or group content.
std::string item_kind_label(const doc::Item& item) {
  if (item.content.text()) return "<text frame>";
  if (item.content.graphic()) return "<image>";
  if (item.content.group()) return "<group>";
  switch (item.shape) {
    case doc::Shape::kRectangle: return "<rectangle>";
    case doc::Shape::kOval: return "<ellipse>";
    case doc::Shape::kPolygon: return "<polygon>";
    case doc::Shape::kGraphicLine: return "<line>";
    default: return "<path>";
  }
}

// The box and the count cover the whole selection, while all other fields describe its first item.
// One selected id that is not in the document voids the whole summary, so a partial box is never
// returned.
std::optional<SelectionSummary> plain_selection_summary(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || slot->selection.items.empty()) return std::nullopt;
  const doc::Document& d = *slot->document;
  const bool with_stroke = state.engine.prefs.dimensions_include_stroke;
  SelectionSummary out;
  bool first = true;
  Box box;
  for (std::uint64_t raw : slot->selection.items) {
    const ItemId id{raw};
    std::optional<doc::ItemRef> item = doc::item_by_id(d, id);
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(d, id);
    if (!item || !loc) return std::nullopt;
    const Box own = with_stroke ? doc::item_visual_bounds(**item) : doc::item_bounds(**item);
    // Each box goes through the transform of the item's parents before it is joined, so that items
    // inside and outside groups are measured in one space.
    const Box b = own.transformed(doc::item_parent_transform(d, *loc));
    if (first) {
      box = b;
      first = false;
    } else {
      const auto lo = [](double a, double v) { return std::min(a, v); };
      const auto hi = [](double a, double v) { return std::max(a, v); };
      box = Box{or_keep(b.x0, box.x0, lo), or_keep(b.y0, box.y0, lo), or_keep(b.x1, box.x1, hi),
                or_keep(b.y1, box.y1, hi)};
    }
    ++out.count;
  }
  const ItemId first_id{slot->selection.items.front()};
  const doc::Spread* spread = spread_holding(d, first_id);
  if (!spread) return std::nullopt;
  double page_x = 0;
  // The page under the middle of the box gives the horizontal origin. A box from 700 to 800 has
  // its middle at 750; on a page whose x is 612, left becomes 88 and right 188. With no page
  // there, page_x stays 0. Top and bottom are not shifted.
  if (auto page = doc::spread_page_at_x(*spread, (box.x0 + box.x1) / 2)) page_x = spread->pages[*page].x;
  out.left = box.x0 - page_x;
  out.right = box.x1 - page_x;
  out.top = box.y0;
  out.bottom = box.y1;

  std::optional<doc::ItemRef> item = doc::item_by_id(d, first_id);
  if (!item) return std::nullopt;
  const doc::Item& it = **item;
  if (const doc::TextFrame* tf = it.content.text()) {
    out.first_is_text_frame = true;
    out.text_columns = tf->options->columns;
    out.story = tf->story.value;
  }
  out.is_graphic = it.content.graphic() != nullptr;
  out.kind_label = item_kind_label(it);
  out.fill = it.fill->swatch;
  out.stroke = it.stroke->swatch;
  // The type comes as a plain string or as an object that names it under "kind"; in any other form
  // stroke_type keeps its default.
  const json::Value type = doc::stroke_type_to_value(it.stroke->type);
  if (const auto name = type.as_string())
    out.stroke_type = *name;
  else if (const json::Value* kind = type.find("kind"); kind && kind->as_string())
    out.stroke_type = *kind->as_string();
  out.stroke_weight = it.stroke->weight;
  out.stroke_align = static_cast<std::uint8_t>(it.stroke->align);
  // The first corner stands for the whole item, even where the corners differ.
  out.corner_shape = static_cast<std::uint8_t>(it.extras->corners->corners[0].shape);
  out.corner_size = it.extras->corners->corners[0].size;
  out.wrap_mode = std::string(doc::enum_name(it.extras->wrap->mode));
  // The order is top, left, bottom, right, and readers of the array depend on it.
  out.wrap_offsets = {it.extras->wrap->offsets.top, it.extras->wrap->offsets.left, it.extras->wrap->offsets.bottom,
                      it.extras->wrap->offsets.right};
  out.wrap_invert = it.extras->wrap->invert;
  out.opacity = static_cast<double>(it.opacity);
  out.drop_shadow = it.extras->effects->drop_shadow.on;
  out.locked = it.locked;
  return out;
}

// The order of the tests matters: cells come first and follow the toggle alone, then a text
// selection counts whatever the toggle says, and selected items count only with the toggle on and
// at least one text frame among them.
bool plain_selection_involves_text(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return false;
  // Selected cells are a container of their own: the toggle chooses.
  if (slot->selection.cells) return state.ui.formatting_affects_text;
  if (slot->selection.text) return true;
  if (!state.ui.formatting_affects_text) return false;
  // Text frames only: an empty frame has no text to take the colour.
  for (std::uint64_t raw : slot->selection.items)
    if (auto item = doc::item_by_id(*slot->document, ItemId{raw}))
      if ((*item)->content.kind() == doc::ContentKind::kText) return true;
  return false;
}

namespace {

// The last answer of "type.selectionAttrs" with what it was read from (the
// document snapshot, whose address stands for it while it lives, the
// selection and the pending typing format): the panels of a frame ask for
// it several times over one state, and a long story's caret costs each of
// them a walk over its text.
// The answer is shared with the panels that read it, so that each of them
// takes it without copying it.
struct SelectionAttrsMemo {
  // The slot's uid is part of the key because two slots could hold the same snapshot with equal
  // selections. The document is held weakly, so the memo does not keep a closed one alive.
  std::uint64_t slot = 0;
  std::weak_ptr<const doc::Document> document;
  engine::SelectionState selection;
  std::optional<engine::TypingFormat> typing;
  std::shared_ptr<const json::Value> answer;
};

}  // namespace

// Null means no document, a failed query or a null answer. The pointer shares ownership, so an
// answer stays valid for its reader after the memo has been replaced.
std::shared_ptr<const json::Value> selection_type_attrs(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return nullptr;
  // The query changes nothing; the engine takes it by exclusive reference
  // all the same, and the memo is kept with the state's services.
  engine::Engine& engine = const_cast<engine::Engine&>(state.engine);
  SelectionAttrsMemo& memo = const_cast<LayerServices&>(state.layer_services).get<SelectionAttrsMemo>();
  // A memo that is new or was reset has an empty weak pointer, which counts as expired, so it
  // never matches.
  if (!memo.document.expired() && memo.document.lock() == slot->document && memo.slot == slot->uid && memo.selection == slot->selection &&
      memo.typing == engine.caret_format)
    return memo.answer;
  engine::CommandResult r = engine::execute_command(engine, "type.selectionAttrs", json::Value::empty_object());
  std::shared_ptr<const json::Value> answer;
  // A null result is an answer, not a failure: `answer` stays empty but is still remembered below,
  // and the same state does not run the command again.
  if (r && !r->is_null()) {
    make_numbers_finite(*r);
    answer = std::make_shared<const json::Value>(std::move(*r));
  }
  // A query that failed is asked again.
  if (r) {
    const engine::DocumentSlot* now = engine::active_slot(engine);
    // The key is read from the slot after the command has run, hence the check that the active
    // slot is still at the same address. If it is not, the answer is returned without being
    // remembered.
    if (now == slot)
      memo = SelectionAttrsMemo{slot->uid, slot->document, slot->selection, engine.caret_format, answer};
  } else {
    memo = {};
  }
  return answer;
}

// Gives the caller a copy of its own to change; selection_type_attrs avoids that copy where
// reading is enough.
std::optional<json::Value> query_selection_type_attrs(const AppState& state) {
  const std::shared_ptr<const json::Value> answer = selection_type_attrs(state);
  if (!answer) return std::nullopt;
  return *answer;
}

// Text wins over cells: with cells selected, the toggle on gives text and off gives cells. Objects
// is the fallback, also with no document open.
PaintTarget selection_paint_target(const AppState& state) {
  if (selection_queries(state).selection_involves_text(state)) return PaintTarget::text;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->selection.cells ? PaintTarget::cells : PaintTarget::objects;
}

namespace {

// The first selected cell's fill and top stroke.
std::optional<SelectionFillStroke> selected_cells_paint(const doc::Document& d, const engine::CellSelection& cells) {
  const doc::Story* story = doc::story_by_id(d, cells.story);
  if (!story) return std::nullopt;
  auto table = story->extras->tables.find(cells.table);
  if (table == story->extras->tables.end()) return std::nullopt;
  const doc::Cell* cell = doc::table_cell(*table->second, cells.r0, cells.c0);
  if (!cell) return std::nullopt;
  const doc::CellStroke& stroke = cell->strokes[0];
  return SelectionFillStroke{cell->fill, stroke.color, cell->fill_tint, stroke.tint};
}

}  // namespace

std::optional<SelectionFillStroke> plain_current_fill_stroke(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return std::nullopt;
  const PaintTarget target = selection_paint_target(state);
  // The target is cells only when the selection has them, so the optional holds a value here.
  if (target == PaintTarget::cells) return selected_cells_paint(*slot->document, *slot->selection.cells);
  if (target == PaintTarget::text) {
    const std::shared_ptr<const json::Value> attrs = selection_type_attrs(state);
    if (!attrs) return std::nullopt;
    const json::Value* chars = attrs->find("chars");
    if (!chars) return std::nullopt;
    const json::Value* fill = chars->find("fill");
    const json::Value* stroke = chars->find("stroke");
    // Both paints have to be strings; if either is missing or of another kind, no pair is reported
    // at all.
    if (!fill || !stroke || !fill->is_string() || !stroke->is_string()) return std::nullopt;
    // A tint that is missing or does not read as a number counts as full, 1.0. That includes one
    // that make_numbers_finite turned into null.
    auto tint = [&](std::string_view key) {
      const json::Value* v = chars->find(key);
      return v ? v->get_f64().value_or(1.0) : 1.0;
    };
    return SelectionFillStroke{std::string(*fill->as_string()), std::string(*stroke->as_string()),
                          static_cast<float>(tint("fillTint")), static_cast<float>(tint("strokeTint"))};
  }
  const std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
  if (!summary) return std::nullopt;
  SelectionFillStroke out{summary->fill, summary->stroke, 1.0, 1.0};
  // The summary carries no tints, so they are read from the first item, the same one its swatches
  // came from. A summary exists only for a selection with items, so front() has one to return.
  if (auto item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()})) {
    out.fill_tint = (*item)->fill->tint;
    out.stroke_tint = (*item)->stroke->tint;
  }
  return out;
}

// Gradients and plain colours are remembered apart, so applying one keeps the last of the other.
// The none swatch and names that resolve to no colour change neither.
void remember_applied_swatch(AppState& state, std::string_view swatch) {
  const doc::Document* d = active_document(state);
  if (!d || swatch == color::kSwatchNone) return;
  if (is_gradient_swatch(*d, swatch))
    state.transients.last_gradient = std::string(swatch);
  else if (color::resolve_swatch_color(d->swatches, swatch, 1.0f))
    state.transients.last_color = std::string(swatch);
}

// The swatch is remembered before the command runs, whatever its outcome. In all three branches an
// absent tint is left out of the parameters instead of being sent as 1.0.
CommandAnswer plain_apply_swatch(AppState& state, PaintSide side, std::string_view swatch, std::optional<double> tint) {
  remember_applied_swatch(state, swatch);
  const bool stroke = side == PaintSide::stroke;
  const PaintTarget target = selection_paint_target(state);
  if (target == PaintTarget::cells) {
    json::Object params;
    // For cells a stroke is an object of its own, {"stroke": {"color": ..., "tint": ...}}, while a
    // fill is a plain name with "tint" beside it.
    if (stroke) {
      json::Object edges;
      edges.set("color", json::Value(std::string(swatch)));
      if (tint) edges.set("tint", json::Value(*tint));
      params.set("stroke", json::Value(std::move(edges)));
    } else {
      params.set("fill", json::Value(std::string(swatch)));
      if (tint) params.set("tint", json::Value(*tint));
    }
    return run_command_from_gui(state, "table.setCell", json::Value(std::move(params)));
  }
  if (target == PaintTarget::text) {
    json::Object attrs;
    // For text one command takes both sides, so the side is told by the attribute names; for
    // objects, below, it is told by the command.
    attrs.set(stroke ? "stroke" : "fill", json::Value(std::string(swatch)));
    if (tint) attrs.set(stroke ? "strokeTint" : "fillTint", json::Value(*tint));
    json::Object params;
    params.set("attrs", json::Value(std::move(attrs)));
    return run_command_from_gui(state, "type.char", json::Value(std::move(params)));
  }
  json::Object params;
  params.set("swatch", json::Value(std::string(swatch)));
  if (tint) params.set("tint", json::Value(*tint));
  return run_command_from_gui(state, stroke ? "object.stroke" : "object.fill", json::Value(std::move(params)));
}

}  // namespace qw::desktop
