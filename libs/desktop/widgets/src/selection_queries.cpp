#include "qw/desktop/widgets/selection_queries.hpp"

#include <algorithm>

#include "qw/color/swatches.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"

namespace qw::desktop {

namespace {

const doc::Document* active_document(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot ? slot->document.get() : nullptr;
}

bool is_gradient_swatch(const doc::Document& d, std::string_view name) {
  for (const color::Swatch& s : d.swatches)
    if (s.name == name) return s.value.kind() == color::SwatchKind::kGradient;
  return false;
}

SelectionQueries& queries() {
  static SelectionQueries q{plain_selection_summary, plain_selection_involves_text, plain_current_fill_stroke,
                            plain_apply_swatch};
  return q;
}

}  // namespace

const SelectionQueries& selection_queries() { return queries(); }

void install_selection_queries(SelectionQueries q) {
  SelectionQueries& in = queries();
  if (q.summarize) in.summarize = std::move(q.summarize);
  if (q.involves_text) in.involves_text = std::move(q.involves_text);
  if (q.current_fill_stroke) in.current_fill_stroke = std::move(q.current_fill_stroke);
  if (q.apply_swatch) in.apply_swatch = std::move(q.apply_swatch);
}

std::optional<SelectionSummary> plain_selection_summary(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || slot->selection.items.empty()) return std::nullopt;
  const doc::Document& d = *slot->document;
  SelectionSummary out;
  bool first = true;
  Box box;
  for (std::uint64_t raw : slot->selection.items) {
    const ItemId id{raw};
    std::optional<doc::ItemRef> item = doc::item_by_id(d, id);
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(d, id);
    if (!item || !loc) return std::nullopt;
    const Box b = doc::item_bounds(**item).transformed(doc::item_parent_transform(d, *loc));
    if (first) {
      box = b;
      const doc::Item& it = **item;
      out.first_is_text_frame = it.content.text() != nullptr;
      if (const doc::TextFrame* tf = it.content.text()) out.text_columns = tf->options.columns;
      out.first_is_image = it.content.graphic() != nullptr;
      out.fill = it.fill.swatch;
      out.stroke = it.stroke.swatch;
      out.stroke_weight = it.stroke.weight;
      first = false;
    } else {
      box = Box{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
    }
    ++out.count;
  }
  double page_x = 0;
  if (auto loc = doc::locate_item_by_id(d, ItemId{slot->selection.items.front()}))
    if (const doc::Spread* spread = doc::spread_by_ref(d, loc->spread))
      if (auto page = doc::spread_page_at_x(*spread, (box.x0 + box.x1) / 2)) page_x = spread->pages[*page].x;
  out.left = box.x0 - page_x;
  out.right = box.x1 - page_x;
  out.top = box.y0;
  out.bottom = box.y1;
  return out;
}

bool plain_selection_involves_text(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return false;
  if (slot->selection.text) return true;
  if (!state.ui.formatting_affects_text) return false;
  for (std::uint64_t raw : slot->selection.items)
    if (auto item = doc::item_by_id(*slot->document, ItemId{raw})) {
      const doc::ContentKind kind = (*item)->content.kind();
      if (kind == doc::ContentKind::kText || kind == doc::ContentKind::kUnassigned) return true;
    }
  return false;
}

std::optional<SelectionPaint> plain_current_fill_stroke(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || slot->selection.items.empty()) return std::nullopt;
  auto item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  if (!item) return std::nullopt;
  const doc::Item& it = **item;
  return SelectionPaint{it.fill.swatch, it.stroke.swatch, it.fill.tint, it.stroke.tint};
}

void remember_applied_swatch(AppState& state, std::string_view swatch) {
  const doc::Document* d = active_document(state);
  if (!d || swatch == color::kSwatchNone) return;
  if (is_gradient_swatch(*d, swatch))
    state.transients.last_gradient = std::string(swatch);
  else if (color::resolve_swatch_color(d->swatches, swatch, 1.0f))
    state.transients.last_color = std::string(swatch);
}

CommandAnswer plain_apply_swatch(AppState& state, PaintSide side, std::string_view swatch, std::optional<double> tint) {
  remember_applied_swatch(state, swatch);
  const bool stroke = side == PaintSide::stroke;
  if (selection_queries().involves_text(state)) {
    json::Object attrs;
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
