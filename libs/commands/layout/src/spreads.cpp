// Whole spreads and the Page tool: duplicating a spread with its pages and
// items, turning a spread on screen, the per-page options, the page the
// Page tool selects and showing the parent spreads on the canvas.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_copies.hpp"

namespace qw::commands {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

void select_objects(engine::DocumentSlot& slot, std::vector<std::uint64_t> ids) {
  slot.selection = engine::SelectionState{};
  slot.selection.items = std::move(ids);
}

namespace {

// The page that follows the last page of spread `index`.
std::size_t page_after_spread(const doc::Document& document, std::size_t index) {
  std::size_t p = 0;
  for (std::size_t s = 0; s <= index; ++s) p += document.spreads[s]->pages.size();
  return p;
}

// Whether the document or a parent spread has an item of that id, groups
// included.
bool item_exists(const doc::Document& document, std::uint64_t id) {
  return doc::item_by_id(document, ItemId(id)).has_value();
}

// The ids that name an item, in their order; an id given twice is kept
// twice.
std::vector<std::uint64_t> collect_existing_item_ids(const doc::Document& document,
                                                     const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> existing;
  for (std::uint64_t id : ids)
    if (item_exists(document, id)) existing.push_back(id);
  return existing;
}

// The first page of spread `index` turned on screen by `angle` (a multiple
// of 90; 0 turns it back); the rotation now.
CommandResult apply_layout_rotate_spread_view(Engine& engine, std::uint64_t index, std::int64_t angle) {
  constexpr std::string_view kId = "layout.rotateSpreadView";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    if (index >= edited.spreads.size()) return fail(engine::invalid_params_error(kId, "no such spread"));
    if (edited.spreads[index]->pages.empty()) return fail(engine::invalid_params_error(kId, "empty spread"));
    doc::Page& first = edited.spreads[index].mut().pages.front();
    if (angle == 0) {
      first.view_rotation = 0;
    } else {
      const std::int64_t turns = ((first.view_rotation + angle / 90) % 4 + 4) % 4;
      first.view_rotation = static_cast<std::uint8_t>(turns);
    }
    return json::Value::object({{"rotation", first.view_rotation * 90}});
  });
}

// Each page numbered (from 1) shows its parent's items over its own, or
// not, as `overlay` says; how many pages were named.
CommandResult apply_layout_page_options(Engine& engine, const std::vector<std::uint64_t>& pages,
                                        std::optional<bool> overlay) {
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    for (std::uint64_t n : pages) {
      auto pos = doc::page_position(edited, static_cast<std::size_t>(n - 1));
      if (!pos || !overlay) continue;
      edited.spreads[pos->first].mut().pages[pos->second].show_parent_overlay = *overlay;
    }
    return json::Value::object({{"pages", pages.size()}});
  });
}

}  // namespace

CommandResult cmd_rotate_spread_view(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.rotateSpreadView";
  const std::uint64_t index = view.integer<std::uint64_t>("spread").value_or(0);
  std::int64_t angle = 90;
  // Left out, the angle is the declared quarter turn; given as null, it is
  // none.
  {
    const json::Value* v = view.value("angle");
    // Whole quarter turns only, written as JSON integers (90.0 is refused).
    auto n = v && v->is_integer() ? v->get_i64() : std::nullopt;
    if (!n || *n % 90 != 0)
      return fail(engine::invalid_params_error(kId, "angle must be an integer multiple of 90 degrees"));
    angle = *n;
  }
  return apply_layout_rotate_spread_view(engine, index, angle);
}

// Copies spread `index` (its pages' geometry, guides and liquid rules, and
// its items) after itself or, `at_end`, after the last spread; with `to`
// the copied pages then move before the page that had that index.
CommandResult apply_layout_pages_duplicate_spread(Engine& engine, std::uint64_t index, bool at_end,
                                                  std::optional<std::uint64_t> to) {
  constexpr std::string_view kId = "layout.pages.duplicateSpread";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    if (index >= edited.spreads.size()) return fail(engine::invalid_params_error(kId, "no such spread"));
    const std::size_t total = doc::total_pages(edited);
    if (to && *to > total) return fail(engine::invalid_params_error(kId, "no such page"));
    // The source as it is now: its pages and the ids of its items.
    const doc::SpreadHandle source = edited.spreads[index];
    std::vector<ItemId> item_ids;
    for (const doc::ItemRef& item : source->items) item_ids.push_back(item->id);
    const std::size_t count = source->pages.size();
    const std::size_t p = at_end ? total : page_after_spread(edited, index);

    std::optional<std::uint64_t> parent;
    if (!source->pages.empty()) parent = source->pages.front().parent;
    std::optional<std::uint64_t> after;
    if (p > 0) after = p - 1;
    if (auto inserted = doc::insert_pages(edited, after, count, parent); !inserted) return fail(from_doc(inserted.error()));

    for (std::size_t i = 0; i < count; ++i) {
      auto pos = doc::page_position(edited, p + i);
      if (!pos) continue;
      const doc::Page& from = source->pages[i];
      doc::Spread& spread = edited.spreads[pos->first].mut();
      doc::Page& page = spread.pages[pos->second];
      page.width = from.width;
      page.height = from.height;
      page.margins = from.margins;
      page.columns = from.columns;
      page.liquid = from.liquid;
      doc::layout_page_positions(spread.pages);
      // Vertical guides keep their place on the page.
      doc::Page& placed = spread.pages[pos->second];
      placed.guides = from.guides;
      for (doc::Guide& guide : placed.guides)
        if (guide.orientation == doc::Orientation::kVertical) guide.position += placed.x - from.x;
    }

    const doc::Document snapshot = engine::clone_document_snapshot(edited);
    auto target = doc::page_position(edited, p);
    if (!target) return fail(engine::invalid_params_error(kId, "insert failed"));
    auto copies = engine::duplicate_items(edited, snapshot, item_ids, doc::SpreadRef::doc(target->first), 0, 0);
    if (!copies) return fail(from_doc(copies.error()));
    if (!to) return json::Value::object({{"page", p}});

    // The copies move so that they stand before the page that had index
    // `to` before the copy.
    const std::uint64_t u = *to;
    if (p < u) {
      for (std::size_t k = count; k >= 1; --k)
        if (auto moved = doc::move_page(edited, p - 1 + k, u - 1 + k); !moved) return fail(from_doc(moved.error()));
    } else {
      for (std::size_t k = 0; k < count; ++k)
        if (auto moved = doc::move_page(edited, p + k, u + k); !moved) return fail(from_doc(moved.error()));
    }
    return json::Value::object({{"page", u}});
  });
}

CommandResult cmd_duplicate_spread(Engine& engine, const engine::DeclaredView& view) {
  const std::uint64_t index = view.integer<std::uint64_t>("spread").value_or(0);
  const bool at_end = view.flag("atEnd").value_or(false);
  return apply_layout_pages_duplicate_spread(engine, index, at_end, view.integer<std::uint64_t>("to"));
}

CommandResult cmd_parents_edit(Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::optional<bool> on = params.flag("on");
  (*slot)->show_parents = on ? *on : !(*slot)->show_parents;
  select_objects(**slot, {});
  ++(*slot)->generation;
  return json::Value();
}

CommandResult cmd_page_options(Engine& engine, const engine::DeclaredView& view) {
  const std::vector<std::uint64_t> pages = uint_list_param(view, "pages");
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::size_t total = doc::total_pages(*(*slot)->document);
  if (pages.empty() || std::ranges::any_of(pages, [&](std::uint64_t n) { return n == 0 || n > total; }))
    return fail(engine::invalid_params_error("layout.pageOptions", "give `pages` (1-based)"));
  return apply_layout_page_options(engine, pages, view.flag("showParentOverlay"));
}

CommandResult cmd_select_page(Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& document = *(*slot)->document;
  const json::Value* v = view.value("page");
  if (!v) {
    (*slot)->selection.page.reset();
    ++(*slot)->generation;
    return json::Value::object({{"page", json::Value()}});
  }
  const std::size_t total = doc::total_pages(document);
  const auto n = v->is_integer() ? v->get_u64() : std::nullopt;
  if (!n || *n == 0 || *n > total)
    return fail(engine::invalid_params_error_owned("layout.selectPage", fmt::format("`page`: 1\u2013{}", total)));
  select_objects(**slot, collect_existing_item_ids(document, uint_list_param(view, "ids")));
  (*slot)->selection.page = static_cast<std::size_t>(*n - 1);
  ++(*slot)->generation;
  return json::Value::object({{"page", *n}});
}

}  // namespace qw::commands
