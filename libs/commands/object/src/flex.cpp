// Flex Rodove containers: the refresh after every edit, the options a new
// container starts with, the reordering of a dragged child, and the five
// commands of the group.
#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/flex_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/flex.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

constexpr double kTolerance = 0.5;
constexpr double kMaxLength = 100000;

bool holds_container(const doc::Item& item, int depth) {
  if (item.extras->flex) return true;
  const auto* group = item.content.group();
  if (!group || depth >= doc::kMaxItemDepth) return false;
  return std::any_of(group->items.begin(), group->items.end(),
                     [&](const doc::ItemRef& c) { return holds_container(*c, depth + 1); });
}

void refresh_spreads(std::vector<doc::SpreadHandle>& spreads) {
  for (doc::SpreadHandle& spread : spreads) {
    const auto& items = spread->items;
    if (std::none_of(items.begin(), items.end(), [](const doc::ItemRef& i) { return holds_container(*i, 0); }))
      continue;
    doc::refresh_flex_items(spread.mut().items);
  }
}

bool less_total(double a, double b) { return std::strong_order(a, b) < 0; }

// Whether every neighbour pair of the boxes, in the given order, agrees
// within the tolerance on the edge `edge` picks.
template <class Edge>
bool neighbours_agree(const std::vector<Box>& boxes, Edge edge) {
  for (std::size_t i = 1; i < boxes.size(); ++i)
    if (!(std::abs(edge(boxes[i]) - edge(boxes[i - 1])) <= kTolerance)) return false;
  return true;
}

doc::FlexAlign cross_alignment(const std::vector<Box>& boxes, bool row) {
  auto start = [&](const Box& b) { return row ? b.y0 : b.x0; };
  auto centre = [&](const Box& b) { return row ? (b.y0 + b.y1) / 2 : (b.x0 + b.x1) / 2; };
  auto end = [&](const Box& b) { return row ? b.y1 : b.x1; };
  if (neighbours_agree(boxes, start)) return doc::FlexAlign::kStart;
  if (neighbours_agree(boxes, centre)) return doc::FlexAlign::kCenter;
  if (neighbours_agree(boxes, end)) return doc::FlexAlign::kEnd;
  return doc::FlexAlign::kStart;
}

bool is_container(const doc::Item& item) { return item.extras->flex.has_value(); }

// A rectangle holding pasted objects or nothing, or a group; not yet a
// container.
bool convertible_in_place(const doc::Item& item) {
  if (is_container(item)) return false;
  if (item.shape == doc::Shape::kRectangle)
    return item.content.kind() == doc::ContentKind::kGroup || item.content.kind() == doc::ContentKind::kUnassigned;
  return item.is_group();
}

bool plain_container(const doc::Item& item) {
  const auto* group = item.content.group();
  const bool no_stroke = item.stroke->swatch == "[None]" || item.stroke->weight <= 0;
  return item.fill->swatch == "[None]" && no_stroke && group && !group->items.empty();
}

std::vector<doc::ItemRef> group_children(const doc::Item& item) {
  if (const auto* group = item.content.group()) return group->items;
  return {};
}

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

CommandError not_found(ItemId id) { return engine::command_error_from_doc_error(doc::DocError::no_such_item(id)); }

// The item holding the one at `loc` (through group contents), or nothing
// for a top-level item or a path that leaves the groups.
const doc::Item* parent_of(const doc::Document& d, const doc::ItemLocation& loc) {
  if (loc.path.size() < 2) return nullptr;
  const doc::Spread* spread = doc::spread_by_ref(d, loc.spread);
  if (!spread) return nullptr;
  const std::vector<doc::ItemRef>* items = &spread->items;
  const doc::Item* parent = nullptr;
  for (std::size_t k = 0; k + 1 < loc.path.size(); ++k) {
    if (loc.path[k] >= items->size()) return nullptr;
    parent = &*(*items)[loc.path[k]];
    const auto* group = parent->content.group();
    if (!group) return nullptr;
    items = &group->items;
  }
  return parent;
}

}  // namespace

void refresh_flex_layouts(doc::Document& doc) {
  refresh_spreads(doc.spreads);
  refresh_spreads(doc.parents);
}

std::vector<double> item_gaps(std::span<const Box> boxes, bool horizontal) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < boxes.size(); ++i)
    gaps.push_back(horizontal ? boxes[i].x0 - boxes[i - 1].x1 : boxes[i].y0 - boxes[i - 1].y1);
  return gaps;
}

AxisArrangement arranged_along_axis(const std::vector<Box>& boxes, FlexAxis axis) {
  const bool x = axis == FlexAxis::kX;
  std::vector<Box> order = boxes;
  std::stable_sort(order.begin(), order.end(),
                   [&](const Box& a, const Box& b) { return less_total(x ? a.x0 : a.y0, x ? b.x0 : b.y0); });
  AxisArrangement out;
  if (order.size() < 2) return out;
  const std::vector<double> gaps = item_gaps(order, x);
  out.arranged = std::ranges::all_of(gaps, [](double gap) { return gap >= -kTolerance; });
  double total = 0;
  for (double gap : gaps) total += gap;
  out.mean_gap = total / static_cast<double>(gaps.size());
  return out;
}

doc::FlexLayout infer_flex_layout(const std::vector<Box>& boxes) {
  doc::FlexLayout f;
  if (auto row = arranged_along_axis(boxes, FlexAxis::kX); row.arranged) {
    f.direction = doc::FlexDirection::kRow;
    f.justify = doc::FlexJustify::kSpaceBetween;
    f.width = f.height = doc::FlexSize::kAuto;
    f.gap_h = row.mean_gap > 0 ? row.mean_gap : 0;
    f.align = cross_alignment(boxes, true);
    return f;
  }
  if (auto column = arranged_along_axis(boxes, FlexAxis::kY); column.arranged) {
    f.direction = doc::FlexDirection::kColumn;
    f.justify = doc::FlexJustify::kSpaceBetween;
    f.width = f.height = doc::FlexSize::kAuto;
    f.gap_v = column.mean_gap > 0 ? column.mean_gap : 0;
    f.align = cross_alignment(boxes, false);
    return f;
  }
  f.direction = doc::FlexDirection::kRow;
  f.wrap = true;
  f.width = doc::FlexSize::kFixed;
  f.height = doc::FlexSize::kAuto;
  return f;
}

namespace {

struct NearestItem {
  std::size_t index = 0;  // in the list
  Point centre;           // of its bounds
};

// The item whose bounds' centre lies nearest to `p` (the first of equally
// near ones), none for an empty list.
std::optional<NearestItem> nearest_item_to_point(const std::vector<doc::ItemRef>& items, Point p) {
  if (items.empty()) return std::nullopt;
  NearestItem nearest;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Point c = doc::item_bounds(*items[i]).center();
    const double dist = std::hypot(c.x - p.x, c.y - p.y);
    if (dist < best) best = dist, nearest.index = i;
  }
  nearest.centre = doc::item_bounds(*items[nearest.index]).center();
  return nearest;
}

}  // namespace

void place_moved_flex_child(doc::Document& d, ItemId id) {
  auto loc = doc::locate_item_by_id(d, id);
  if (!loc || loc->path.size() < 2) return;
  const doc::Item* found = parent_of(d, *loc);
  if (!found || !is_container(*found)) return;
  doc::Item* parent = doc::item_by_id_mut(d, found->id);
  if (!parent || !is_container(*parent)) return;
  auto* group = parent->content.group();
  const std::size_t at = loc->path.back();
  if (!group || group->items.size() <= at) return;
  doc::ItemRef child = group->items[at];
  group->items.erase(group->items.begin() + static_cast<std::ptrdiff_t>(at));

  const Point centre = doc::item_bounds(*child).center();
  std::size_t index = 0;
  if (const std::optional<NearestItem> nearest = nearest_item_to_point(group->items, centre)) {
    const doc::FlexDirection dir = parent->extras->flex->direction;
    const bool row = dir == doc::FlexDirection::kRow || dir == doc::FlexDirection::kRowReverse;
    const bool reversed = dir == doc::FlexDirection::kRowReverse || dir == doc::FlexDirection::kColumnReverse;
    const Point other = nearest->centre;
    const bool nearest_greater = row ? other.x > centre.x : other.y > centre.y;
    const bool after = reversed ? nearest_greater : !nearest_greater;
    index = std::min(nearest->index + (after ? 1 : 0), group->items.size());
  }
  group->items.insert(group->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

Box union_item_bounds(const std::vector<doc::ItemRef>& items, Box start) {
  auto lower = [](double run, double v) { return std::isnan(run) || v < run ? v : run; };
  auto higher = [](double run, double v) { return std::isnan(run) || v > run ? v : run; };
  for (const doc::ItemRef& item : items) {
    const Box b = doc::item_bounds(*item);
    start.x0 = lower(start.x0, b.x0);
    start.y0 = lower(start.y0, b.y0);
    start.x1 = higher(start.x1, b.x1);
    start.y1 = higher(start.y1, b.y1);
  }
  return start;
}

// ---- commands ----

namespace {

const std::string_view kFlexMenu[] = {"Object", "Flex Rodove"};

std::optional<std::string> require_flex_container(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return "no document open";
  if (slot->selection.items.empty()) return "nothing selected";
  for (std::uint64_t id : slot->selection.items)
    if (auto item = doc::item_by_id(*slot->document, ItemId(id)); item && is_container(**item)) return std::nullopt;
  return "select a Flex Rodove container";
}

std::vector<Box> child_boxes(const std::vector<doc::ItemRef>& children) {
  std::vector<Box> boxes;
  boxes.reserve(children.size());
  for (const doc::ItemRef& c : children) boxes.push_back(doc::item_bounds(*c));
  return boxes;
}

// Installs the edit with the container alone selected: {"id"}.
CommandResult commit_selecting(Engine& engine, Edit& edit, ItemId id) {
  select_items(edit.selection, {id});
  commit(engine, edit);
  return json::Value::object({{"id", id.value}});
}

CommandResult apply_flex_convert(Engine& engine, ItemId id) {
  constexpr std::string_view kId = "flex.convert";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto found = doc::item_by_id(edit->doc, id);
  if (!found) return fail(not_found(id));
  if (!convertible_in_place(**found)) return fail(invalid(kId, "select one group or rectangle frame"));
  std::vector<doc::ItemRef> children = group_children(**found);
  doc::Item* item = doc::item_by_id_mut(edit->doc, id);
  if (!item) return fail(not_found(id));
  if (item->is_group()) {
    Box box;
    if (!children.empty())
      box = union_item_bounds({children.begin() + 1, children.end()}, doc::item_bounds(*children.front()));
    item->shape = doc::Shape::kRectangle;
    item->path = geom::make_rect_path({box.x0, box.y0}, {box.x1, box.y1});
  }
  const std::vector<Box> boxes = child_boxes(children);
  item->extras.mut().flex = boxes.empty() ? doc::FlexLayout{} : infer_flex_layout(boxes);
  item->content.value = doc::Content::Group{std::move(children)};
  return commit_selecting(engine, *edit, id);
}

CommandResult cmd_flex_convert(Engine& engine, const engine::DeclaredView& params) {
  auto targets = resolve_targets(engine, params);
  if (!targets) return fail(targets.error());
  if (targets->size() != 1) return fail(invalid("flex.convert", "select one group or rectangle frame"));
  return apply_flex_convert(engine, targets->front());
}

CommandResult apply_flex_add(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  auto loc = doc::locate_item_by_id(d, ids.front());
  if (!loc) return fail(not_found(ids.front()));
  doc::Spread* spread = doc::spread_mut(d, loc->spread);
  if (!spread) return fail(not_found(ids.front()));
  std::vector<std::uint64_t> raw;
  for (ItemId id : ids) raw.push_back(id.value);
  const std::vector<std::uint64_t> ordered = engine::order_ids_by_stacking(spread->items, raw);
  if (ordered.size() < ids.size())
    return fail(invalid("flex.add", "select objects on one spread, not inside a group or frame"));

  auto index_of = [&](std::uint64_t id) {
    for (std::size_t i = 0; i < spread->items.size(); ++i)
      if (spread->items[i]->id.value == id) return i;
    return spread->items.size();
  };
  const std::size_t insert_at = index_of(ordered.back()) + 1 - ordered.size();
  const LayerId layer = spread->items[index_of(ordered.front())]->layer;
  std::vector<doc::ItemRef> children;
  for (std::uint64_t id : ordered) {
    const std::size_t i = index_of(id);
    children.push_back(spread->items[i]);
    spread->items.erase(spread->items.begin() + static_cast<std::ptrdiff_t>(i));
  }

  const std::vector<Box> boxes = child_boxes(children);
  const doc::FlexLayout options = infer_flex_layout(boxes);
  const bool row_major = (options.direction == doc::FlexDirection::kRow && !options.wrap) ||
                         (options.direction == doc::FlexDirection::kColumn && options.wrap) ||
                         (options.direction == doc::FlexDirection::kRowReverse && !options.wrap) ||
                         (options.direction == doc::FlexDirection::kColumnReverse && options.wrap);
  std::vector<std::size_t> order(children.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Box &p = boxes[a], &q = boxes[b];
    const auto first = row_major ? std::strong_order(p.x0, q.x0) : std::strong_order(p.y0, q.y0);
    if (first != 0) return first < 0;
    return (row_major ? std::strong_order(p.y0, q.y0) : std::strong_order(p.x0, q.x0)) < 0;
  });
  std::vector<doc::ItemRef> sorted;
  for (std::size_t i : order) sorted.push_back(children[i]);

  const Box box = union_item_bounds({sorted.begin() + 1, sorted.end()}, doc::item_bounds(*sorted.front()));
  const ItemId id(++d.next_id);
  doc::Item container = doc::new_item(id, layer, doc::Shape::kRectangle,
                                      geom::make_rect_path({box.x0, box.y0}, {box.x1, box.y1}));
  container.extras.mut().flex = options;
  container.content.value = doc::Content::Group{std::move(sorted)};
  if (auto added = doc::add_item_to_spread(d, loc->spread, std::move(container), insert_at); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  return commit_selecting(engine, *edit, id);
}

CommandResult cmd_flex_add(Engine& engine, const engine::DeclaredView& params) {
  auto targets = resolve_targets(engine, params);
  if (!targets) return fail(targets.error());
  if (targets->empty()) return fail(invalid("flex.add", "select the objects to put in a Flex Rodove"));
  if (targets->size() == 1) {
    const engine::DocumentSlot* slot = engine::active_slot(engine);
    if (!slot) return fail(CommandError::no_active_document());
    if (auto item = doc::item_by_id(*slot->document, targets->front()); item && convertible_in_place(**item))
      return cmd_flex_convert(engine, params);
  }
  return apply_flex_add(engine, *targets);
}

CommandResult apply_flex_remove(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> result;
  for (ItemId id : ids) {
    auto loc = doc::locate_item_by_id(d, id);
    if (!loc) continue;
    const doc::Item* item = doc::item_at(d, *loc);
    if (!item || !is_container(*item)) continue;
    if (plain_container(*item) && loc->path.size() > 1)
      return fail(invalid("flex.remove",
                          "a Flex Rodove inside a group or another container keeps its objects; remove the outer one "
                          "first"));
    if (plain_container(*item)) {
      doc::Spread* spread = doc::spread_mut(d, loc->spread);
      if (!spread) continue;
      const std::size_t at = loc->path.front();
      doc::ItemRef container = spread->items[at];
      std::vector<doc::ItemRef> children = group_children(*container);
      doc::ItemRef replacement;
      if (children.size() == 1) {
        replacement = children.front();
        doc::Item& child = replacement.mut();
        child.xf = child.xf.then(container->xf);
      } else {
        doc::Item group = doc::new_item(container->id, container->layer, doc::Shape::kGroup, {});
        group.xf = container->xf;
        group.content.value = doc::Content::Group{std::move(children)};
        replacement = doc::ItemRef(std::move(group));
      }
      result.push_back(replacement->id);
      spread->items[at] = std::move(replacement);
    } else if (doc::Item* frame = doc::item_by_id_mut(d, id)) {
      frame->extras.mut().flex.reset();
      result.push_back(id);
    }
  }
  select_items(edit->selection, result);
  commit(engine, *edit);
  return json::Value::object({{"ids", ids_json(result)}});
}

CommandResult cmd_flex_remove(Engine& engine, const engine::DeclaredView& params) {
  auto targets = resolve_targets(engine, params);
  if (!targets) return fail(targets.error());
  return apply_flex_remove(engine, *targets);
}

struct FlexSettings {
  std::optional<doc::FlexDirection> direction;
  std::optional<doc::FlexJustify> justify;
  std::optional<doc::FlexAlign> align;
  std::optional<std::uint64_t> cell;
  std::optional<doc::Insets> padding;
  std::optional<doc::FlexSize> width_mode, height_mode;
  std::optional<double> width, height;
  std::optional<double> gap_h, gap_v;
  std::optional<bool> wrap;
};

std::string compact(const json::Value& v) { return json::to_compact(v).value_or("?"); }

template <class E>
Result<std::optional<E>, CommandError> read_enum_param(const DeclaredView& params, std::string_view key) {
  const json::Value* v = params.value(key);
  if (!v) return std::optional<E>();
  if (auto read = read_record<E>(v)) return std::optional<E>(*read);
  return fail(invalid("flex.set", fmt::format("`{}`: unknown value {}", key, compact(*v))));
}

double clamp_length(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, kMaxLength) : 0.0; }

Result<void, CommandError> read_flex_size_param(const DeclaredView& params, std::string_view key,
                                                std::optional<doc::FlexSize>& mode, std::optional<double>& size) {
  const json::Value* v = params.value(key);
  if (!v) return {};
  if (const std::string* s = v->as_string(); s && (*s == "auto" || *s == "fixed")) {
    mode = *s == "auto" ? doc::FlexSize::kAuto : doc::FlexSize::kFixed;
    return {};
  }
  if (v->is_number()) {
    const double n = v->get_f64().value_or(0);
    if (std::isfinite(n) && n > 0) {
      mode = doc::FlexSize::kFixed;
      size = std::min(n, kMaxLength);
    }
    if (std::isfinite(n)) return {};  // a size of 0 or less is ignored
  }
  return fail(invalid("flex.set", fmt::format("`{}`: auto, fixed or a size, not {}", key, compact(*v))));
}

Result<FlexSettings, CommandError> read_flex_settings(const DeclaredView& params) {
  FlexSettings s;
  auto direction = read_enum_param<doc::FlexDirection>(params, "direction");
  if (!direction) return fail(direction.error());
  s.direction = *direction;
  auto justify = read_enum_param<doc::FlexJustify>(params, "justify");
  if (!justify) return fail(justify.error());
  s.justify = *justify;
  auto align = read_enum_param<doc::FlexAlign>(params, "align");
  if (!align) return fail(align.error());
  s.align = *align;
  if (const std::optional<std::uint64_t> cell = params.integer<std::uint64_t>("cell")) s.cell = *cell;
  if (const json::Value* v = params.value("padding")) {
    const json::Array* list = v->as_array();
    if (v->is_number()) {
      const double p = clamp_length(v->get_f64().value_or(0));
      s.padding = doc::Insets{p, p, p, p};
    } else if (list && list->size() == 4 &&
               std::all_of(list->begin(), list->end(), [](const json::Value& e) { return e.is_number(); })) {
      auto at = [&](std::size_t i) { return clamp_length((*list)[i].get_f64().value_or(0)); };
      s.padding = doc::Insets{at(0), at(1), at(2), at(3)};
    } else {
      return fail(invalid("flex.set", "`padding`: a number or [top, left, bottom, right]"));
    }
  }
  if (auto r = read_flex_size_param(params, "width", s.width_mode, s.width); !r) return fail(r.error());
  if (auto r = read_flex_size_param(params, "height", s.height_mode, s.height); !r) return fail(r.error());
  if (auto g = engine::number_member(params, "gapH")) s.gap_h = clamp_length(*g);
  if (auto g = engine::number_member(params, "gapV")) s.gap_v = clamp_length(*g);
  s.wrap = params.flag("wrap");
  return s;
}

void apply_cell(doc::FlexLayout& f, std::uint64_t cell) {
  const int row = static_cast<int>(cell / 3), column = static_cast<int>(cell % 3);
  const bool row_dir = f.direction == doc::FlexDirection::kRow || f.direction == doc::FlexDirection::kRowReverse;
  const bool reversed =
      f.direction == doc::FlexDirection::kRowReverse || f.direction == doc::FlexDirection::kColumnReverse;
  int justify = row_dir ? column : row;
  const int align = row_dir ? row : column;
  if (reversed) justify = 2 - justify;
  if (f.justify == doc::FlexJustify::kFlexStart || f.justify == doc::FlexJustify::kCenter ||
      f.justify == doc::FlexJustify::kFlexEnd)
    f.justify = static_cast<doc::FlexJustify>(justify);
  f.align = static_cast<doc::FlexAlign>(align);
}

// The settings given, on one container.
void apply_flex_settings(doc::Item* item, const FlexSettings& s) {
  doc::FlexLayout& f = *item->extras.mut().flex;
  if (s.direction) f.direction = *s.direction;
  if (s.wrap) f.wrap = *s.wrap;
  if (s.justify) f.justify = *s.justify;
  if (s.align) f.align = *s.align;
  if (s.cell) apply_cell(f, *s.cell);
  if (s.padding) f.padding = *s.padding;
  if (s.gap_h) f.gap_h = *s.gap_h;
  if (s.gap_v) f.gap_v = *s.gap_v;
  const Box before = doc::path_box(item->path);
  Box box = before;
  if (s.width_mode) f.width = *s.width_mode;
  if (s.width) box.x1 = box.x0 + *s.width;
  if (s.height_mode) f.height = *s.height_mode;
  if (s.height) box.y1 = box.y0 + *s.height;
  if (box.x1 != before.x1 || box.y1 != before.y1 || std::isnan(box.x0) || std::isnan(box.y0))
    item->path = geom::make_rect_path({box.x0, box.y0}, {box.x1, box.y1});
}

CommandResult apply_flex_set(Engine& engine, const std::vector<ItemId>& ids, const FlexSettings& s) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (item && item->extras->flex) apply_flex_settings(item, s);
  }
  return changed_json(commit_changed(engine, *edit, ids));
}

// A container whose padding, gaps or size would grow it past the reach of
// any position is refused by name: it was stored 300,090 pt wide.
std::optional<engine::RuleBreach> container_past_the_reach(const Engine& engine, const DeclaredView& call) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  auto targets = engine::resolve_target_ids(engine, call);
  if (!targets) return std::nullopt;
  auto settings = read_flex_settings(call);
  if (!settings) return std::nullopt;
  for (std::uint64_t id : *targets) {
    auto found = doc::item_by_id(*slot->document, ItemId(id));
    if (!found || !(*found)->extras->flex) continue;
    doc::Item laid = **found;
    apply_flex_settings(&laid, *settings);
    doc::apply_flex_layout(laid);
    const Box b = doc::item_bounds(laid);
    if (std::abs(b.x0) <= kReach && std::abs(b.x1) <= kReach && std::abs(b.y0) <= kReach && std::abs(b.y1) <= kReach)
      continue;
    return engine::RuleBreach{fmt::format("the container {} would reach from ({}, {}) to ({}, {}) with its padding and "
                                          "gaps, past the {} pt from the spread's origin an object may lie",
                                          id, b.x0, b.y0, b.x1, b.y1, kReach)};
  }
  return std::nullopt;
}

CommandResult cmd_flex_set(Engine& engine, const engine::DeclaredView& params) {
  auto targets = resolve_targets(engine, params);
  if (!targets) return fail(targets.error());
  auto settings = read_flex_settings(params);
  if (!settings) return fail(settings.error());
  return apply_flex_set(engine, *targets, *settings);
}

std::optional<std::int64_t> int_param(const DeclaredView& params, std::string_view key) {
  const json::Value* v = params.value(key);
  if (!v) return std::nullopt;
  if (const std::int64_t* n = v->as_i64()) return *n;
  if (const std::uint64_t* n = v->as_u64())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(*n, std::numeric_limits<std::int64_t>::max()));
  engine::note_wrong_param_type(key, "an integer");
  return std::nullopt;
}

CommandResult apply_flex_reorder(Engine& engine, ItemId id, std::optional<std::int64_t> to,
                                 std::optional<std::int64_t> by) {
  constexpr std::string_view kId = "flex.reorder";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  auto loc = doc::locate_item_by_id(d, id);
  if (!loc) return fail(not_found(id));
  const doc::Item* found = parent_of(d, *loc);
  if (!found || !is_container(*found)) return fail(invalid(kId, "the object isn't in a Flex Rodove"));
  const ItemId parent_id = found->id;
  doc::Item* parent = doc::item_by_id_mut(d, parent_id);
  if (!parent) return fail(not_found(parent_id));
  auto* group = parent->content.group();
  if (!group) return fail(invalid(kId, "the object isn't in a Flex Rodove"));
  const auto n = static_cast<std::int64_t>(group->items.size());
  const std::int64_t i = static_cast<std::int64_t>(loc->path.back());
  std::int64_t k = 0;
  if (to) {
    k = *to;
  } else if (__builtin_add_overflow(i, *by, &k)) {
    k = *by < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  k = std::clamp<std::int64_t>(k, 0, n - 1);
  doc::ItemRef child = group->items[static_cast<std::size_t>(i)];
  group->items.erase(group->items.begin() + i);
  group->items.insert(group->items.begin() + k, std::move(child));
  select_items(edit->selection, {id});
  commit(engine, *edit);
  return json::Value::object({{"index", static_cast<std::uint64_t>(k)}});
}

CommandResult cmd_flex_reorder(Engine& engine, const engine::DeclaredView& view) {
  // Required: the declaration refuses a call without it.
  const std::uint64_t id = engine::uint_member(view, "id").value_or(0);
  const auto to = int_param(view, "to"), by = int_param(view, "by");
  if (!to && !by) return fail(invalid("flex.reorder", "give `to` or `by`"));
  return apply_flex_reorder(engine, ItemId(id), to, by);
}

// The options a container takes, in the handler's words: a kind of
// direction, justification or alignment it does not know is refused, a
// cell past 8 too; a padding, a gap or a size is brought into 0..100000 pt
// (a size of 0 or less is left as it was).
constexpr std::string_view kFlexDirections[] = {"row", "rowReverse", "column", "columnReverse"};
constexpr std::string_view kFlexJustify[] = {"flexStart", "center", "flexEnd", "spaceBetween", "spaceAround",
                                             "spaceEvenly"};
constexpr std::string_view kFlexAlign[] = {"start", "center", "end"};
// A width or a height: a length, or sized by the contents or the frame.
constexpr std::string_view kFlexSizes[] = {"auto", "fixed"};
constexpr engine::ParamDecl kFlexSetMembers[] = {
    {.name = "direction", .type = T::kAny, .values = kFlexDirections, .own_check = true},
    {.name = "wrap", .type = T::kBool},
    {.name = "justify", .type = T::kAny, .values = kFlexJustify, .own_check = true},
    {.name = "align", .type = T::kAny, .values = kFlexAlign, .own_check = true},
    {.name = "cell", .type = T::kInteger, .minimum = 0, .maximum = 8,
     .hint = "0..8; the alignment grid, row by row from the top left: sets justification and alignment by direction",
     .fault_words = "`cell` is 0..8", .above_words = "`cell` is 0..8"},
    {.name = "width", .type = T::kAny, .minimum = 0, .maximum = kMaxLength, .unit = "pt", .own_check = true,
     .clamp = engine::Clamp::kBoth, .hint = "auto or fixed or a number", .suggested = kFlexSizes},
    {.name = "height", .type = T::kAny, .minimum = 0, .maximum = kMaxLength, .unit = "pt", .own_check = true,
     .clamp = engine::Clamp::kBoth, .hint = "auto or fixed or a number", .suggested = kFlexSizes},
    {.name = "padding", .type = T::kAny, .minimum = 0, .maximum = kMaxLength, .unit = "pt", .own_check = true,
     .clamp = engine::Clamp::kBoth},
    {.name = "gapH", .type = T::kNumber, .minimum = 0, .maximum = kMaxLength, .unit = "pt",
     .clamp = engine::Clamp::kBoth},
    {.name = "gapV", .type = T::kNumber, .minimum = 0, .maximum = kMaxLength, .unit = "pt",
     .clamp = engine::Clamp::kBoth},
};
constexpr auto kFlexSetParams = joined<kFlexSetMembers, kTargetIdMembers>();
constexpr engine::ValueRule kFlexSetRules[] = {
    {"the container laid out with its padding and gaps lies within 155520 pt of the spread's origin",
     container_past_the_reach}};
const engine::ParamList kFlexSet{.members = kFlexSetParams, .rules = kFlexSetRules};

// A place past either end of the container's order is brought to it.
constexpr engine::ParamDecl kFlexReorderMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0, .hint = "an object in a container",
     .fault_words = "`id` must be a non-negative integer"},
    {.name = "to", .type = T::kInteger, .hint = "a position, counted from 0", .fault_words = "`to` must be an integer"},
    {.name = "by", .type = T::kInteger, .hint = "±n", .fault_words = "`by` must be an integer"},
};
const engine::ParamList kFlexReorder{kFlexReorderMembers};

}  // namespace

std::vector<engine::CommandDescriptor> flex_commands() {
  using engine::require_document;
  using engine::require_selection;
  return {
      {std::nullopt, "flex.add", "Add to Flex Rodove", kFlexMenu,
       "{ids?} \u2014 the selected objects (top level, one spread) in a new Flex Rodove container where they are; "
       "aligned objects get that direction, Auto size and Space Between, others a wrapping row of their width. One "
       "group or empty rectangle frame is converted instead (flex.convert) \u2192 {id}",
       require_selection, cmd_flex_add, true, true, {}, &kTargetsOnly},
      {std::nullopt, "flex.convert", "Convert to Flex Rodove", kFlexMenu,
       "{ids?} \u2014 a group (its objects) or a rectangle frame (with what is pasted into it) becomes a Flex Rodove "
       "container \u2192 {id}",
       require_selection, cmd_flex_convert, true, true, {}, &kTargetsOnly},
      {std::nullopt, "flex.remove", "Remove Flex Rodove", kFlexMenu,
       "{ids?} \u2014 the container goes; its objects stay where they are, grouped when there are several (a "
       "container with its own fill or stroke stays as a frame holding them) \u2192 {ids}",
       require_flex_container, cmd_flex_remove, true, true, {}, &kTargetsOnly},
      {std::nullopt, "flex.set", "Flex Rodove Options", {},
       "{ids?, direction?: row|rowReverse|column|columnReverse, wrap?: bool, justify?: "
       "flexStart|center|flexEnd|spaceBetween|spaceAround|spaceEvenly, align?: start|center|end (across), cell?: "
       "0..8 (the alignment grid, row by row from the top left: sets justification and alignment by direction), "
       "width?: auto|fixed|number, height?: auto|fixed|number, padding?: number|[top, left, bottom, right], gapH?, "
       "gapV?} \u2192 {changed}",
       require_flex_container, cmd_flex_set, true, true, {}, &kFlexSet},
      {std::nullopt, "flex.reorder", "Reorder in Flex Rodove", {},
       "{id (an object in a container), to?: index | by?: \u00b1n} \u2014 its place in the container's order \u2192 {index}",
       require_document,
       cmd_flex_reorder, true, true, {}, &kFlexReorder},
  };
}

}  // namespace qw::commands
