// Margins, columns and the document-wide page set-up, with the objects
// following the pages' margin boxes or their liquid rules.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/engine/record_params.hpp"

namespace qw::commands {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

namespace {

// `margins` (read once by the caller), `columns` and `gutter` of the
// parameters, each only when given; the column positions are never touched.
void apply_margin_params_to_page(doc::Page& page, const std::optional<doc::Margins>& margins,
                                 const engine::DeclaredView& view) {
  if (margins) page.margins = *margins;
  // Both brought into their ranges by the declaration.
  if (auto n = view.integer<std::uint32_t>("columns")) page.columns.count = *n;
  if (auto g = view.number("gutter")) page.columns.gutter = *g;
}

// The parent page that governs a document page of `side` in a parent spread
// of `count` pages: the only one, else the last for a right page and the
// first for any other.
std::optional<std::size_t> governing_parent_page(std::size_t count, doc::PageSide side) {
  if (count == 0) return std::nullopt;
  if (count == 1) return 0;
  return side == doc::PageSide::kRight ? count - 1 : 0;
}

bool same_box(const engine::PageMarginBox& a, const engine::PageMarginBox& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether `page` is, of the pages of its spread in `pages`, the one that
// lies nearest to the item's horizontal centre (the first of equally near
// pages; a centre within a page is at distance 0 from it).
bool is_nearest_page(const doc::Item& item, const std::vector<engine::PageMarginBox>& pages,
                     const engine::PageMarginBox& page) {
  const Box box = doc::item_bounds(item);
  const double cx = (box.x0 + box.x1) / 2;
  std::uint64_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (const engine::PageMarginBox& b : pages) {
    if (b.parent != page.parent || b.spread != page.spread) continue;
    const double d = cx < b.left ? b.left - cx : cx > b.right ? cx - b.right : 0;
    if (d < best) {
      best = d;
      nearest = b.page_id;
    }
  }
  return nearest == page.page_id;
}

// The top-level items of the spread that belong to `page`: those whose
// horizontal centre lies nearest to its old box among the old boxes of
// the spread's pages.
std::vector<ItemId> page_items_by_centre(const std::vector<doc::ItemRef>& items,
                                         const std::vector<engine::PageMarginBox>& before,
                                         const engine::PageMarginBox& page) {
  std::vector<ItemId> own;
  for (const doc::ItemRef& item : items)
    if (is_nearest_page(*item, before, page)) own.push_back(item->id);
  return own;
}

// Each page whose margin box changed since `before` takes its objects
// along: they are mapped from the old box onto the new one. An object
// belongs to the page whose old box lies nearest to its horizontal centre.
void follow_margin_changes(doc::Document& document, const std::vector<engine::PageMarginBox>& before) {
  const std::vector<engine::PageMarginBox> after = engine::page_margin_boxes(document);
  for (const engine::PageMarginBox& old : before) {
    auto now = std::ranges::find_if(after, [&](const engine::PageMarginBox& a) {
      return a.parent == old.parent && a.spread == old.spread && a.page_id == old.page_id;
    });
    if (now == after.end() || same_box(*now, old)) continue;
    if (old.right - old.left < 1e-6 || old.bottom - old.top < 1e-6) continue;
    auto& list = doc::spread_list(document, old.parent ? doc::SpreadRef::Kind::kParent : doc::SpreadRef::Kind::kDoc);
    if (old.spread >= list.size()) continue;

    const std::vector<ItemId> own = page_items_by_centre(list[old.spread]->items, before, old);
    if (own.empty()) continue;
    const Box from{old.left, old.top, old.right, old.bottom};
    const Box to{now->left, now->top, now->right, now->bottom};
    for (doc::ItemRef& ref : list[old.spread].mut().items)
      if (std::ranges::find(own, ref->id) != own.end()) map_item_between_boxes(ref, from, to, false);
  }
}

// Four non-negative sides from one number or an array of four numbers
// (top, bottom, inside, outside). Any other value is noted as the command's
// parameter fault: a bleed that does not read refuses the set-up rather
// than leaving the old bleed in place without a word.
std::optional<doc::PageInsets> read_insets(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = view.value(key);
  if (!v) return std::nullopt;
  // One side for all four or four numbers, each brought to at least 0 and
  // within the largest page by the declaration.
  if (auto n = v->get_f64()) return doc::PageInsets{*n, *n, *n, *n};
  const json::Array* a = v->as_array();
  if (!a || a->size() != 4) return std::nullopt;
  const auto side = [&](std::size_t i) { return (*a)[i].get_f64().value_or(0); };
  return doc::PageInsets{side(0), side(1), side(2), side(3)};
}


json::Value insets_json(const doc::PageInsets& insets) {
  return json::Value(json::Array{json::finite_or_null(insets.top), json::finite_or_null(insets.bottom),
                                 json::finite_or_null(insets.inside), json::finite_or_null(insets.outside)});
}

json::Value document_setup_json(const doc::Document& document) {
  const doc::DocSettings& st = document.settings;
  std::uint32_t start_page = 1;
  for (const doc::Section& s : document.sections)
    if (s.start == 0) {
      start_page = s.start_number.value_or(1);
      break;
    }
  return json::Value::object({
      {"binding", st.right_to_left_binding ? "rightToLeft" : "leftToRight"},
      {"bleed", insets_json(st.bleed)},
      {"facingPages", st.facing_pages},
      {"height", json::finite_or_null(st.page_height)},
      {"intent", doc::EnumTraits<doc::Intent>::names[static_cast<std::size_t>(st.intent)]},
      {"pages", doc::total_pages(document)},
      {"slug", insets_json(st.slug)},
      {"startPage", start_page},
      {"width", json::finite_or_null(st.page_width)},
  });
}

// A page of a liquid rule, named by its id so that it is found again after
// the spreads are rebuilt.
struct LiquidPage {
  std::uint64_t id = 0;
  double width = 0, height = 0;  // before the change
};

// The pages of the document spreads whose liquid rule is not off, as they
// are before the change; parent spreads are not read.
std::vector<LiquidPage> liquid_page_rects(const doc::Document& document) {
  std::vector<LiquidPage> liquid;
  for (const doc::SpreadHandle& spread : document.spreads)
    for (const doc::Page& page : spread->pages)
      if (page.liquid != doc::LiquidRule::kOff) liquid.push_back({page.id, page.width, page.height});
  return liquid;
}

// (spread index, position) of the document page with that id.
std::optional<std::pair<std::size_t, std::size_t>> find_page_by_id(const doc::Document& document, std::uint64_t id) {
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    const auto& pages = document.spreads[s]->pages;
    for (std::size_t p = 0; p < pages.size(); ++p)
      if (pages[p].id == id) return std::pair{s, p};
  }
  return std::nullopt;
}

// The margins and columns of the listed pages (all when none) of the
// document or of one parent spread; document pages that matched a changed
// parent page follow it, and with `adjust` the objects follow their pages'
// margins.
CommandResult apply_layout_margins_and_columns(Engine& engine, const std::optional<std::vector<std::uint64_t>>& pages,
                                               std::optional<std::uint64_t> parent, bool adjust,
                                               const engine::DeclaredView& view,
                                               const std::optional<doc::Margins>& margins) {
  return edit_active_pages(engine, "layout.marginsAndColumns", [&](doc::Document& edited) -> CommandResult {
    if (parent && *parent >= edited.parents.size())
      return fail(engine::invalid_params_error_owned("layout.marginsAndColumns",
                                                     fmt::format("no parent spread {}", *parent)));
    // A page index past the last names no page: refused, where it was
    // passed over and the call answered as done.
    if (pages) {
      const std::size_t count = parent ? edited.parents[*parent]->pages.size() : doc::total_pages(edited);
      for (std::uint64_t i : *pages)
        if (i >= count)
          return fail(engine::invalid_params_error_owned(
              "layout.marginsAndColumns", fmt::format("no page at index {} (there are {} pages)", i, count)));
    }
    std::vector<engine::PageMarginBox> before;
    if (adjust) before = engine::page_margin_boxes(edited);
    auto all_up_to = [](std::size_t n) {
      std::vector<std::uint64_t> all(n);
      for (std::size_t i = 0; i < n; ++i) all[i] = i;
      return all;
    };

    if (parent) {
      doc::SpreadHandle& handle = edited.parents[*parent];
      const std::vector<std::uint64_t> list = pages ? *pages : all_up_to(handle->pages.size());
      const std::vector<engine::PageMarginsSnapshot> old =
          engine::snapshot_page_margins_and_columns(handle->pages, list);
      doc::Spread& spread = handle.mut();
      for (std::uint64_t i : list)
        if (i < spread.pages.size()) apply_margin_params_to_page(spread.pages[i], margins, view);

      // Document pages based on this parent follow when they still matched
      // their parent page exactly.
      const std::uint64_t parent_id = spread.id;
      const std::size_t parent_pages = spread.pages.size();
      for (doc::SpreadHandle& doc_spread : edited.spreads)
        for (std::size_t k = 0; k < doc_spread->pages.size(); ++k) {
          const doc::Page& page = doc_spread->pages[k];
          if (page.parent != parent_id) continue;
          auto governing = governing_parent_page(parent_pages, page.side);
          if (!governing) continue;
          auto rec = std::ranges::find_if(old, [&](const auto& r) { return r.page == *governing; });
          if (rec == old.end()) continue;
          if (page.margins == rec->margins && page.columns.count == rec->count &&
              page.columns.gutter == rec->gutter && page.columns.positions == rec->positions)
            apply_margin_params_to_page(doc_spread.mut().pages[k], margins, view);
        }
    } else {
      const std::vector<std::uint64_t> list = pages ? *pages : all_up_to(doc::total_pages(edited));
      for (std::uint64_t i : list)
        if (auto pos = doc::page_position(edited, static_cast<std::size_t>(i)))
          apply_margin_params_to_page(edited.spreads[pos->first].mut().pages[pos->second], margins,
                                      view);
    }
    if (adjust) follow_margin_changes(edited, before);
    return json::Value();
  });
}

}  // namespace

CommandResult cmd_margins_and_columns(Engine& engine, const engine::DeclaredView& view) {
  std::optional<std::vector<std::uint64_t>> pages;
  if (array_param(view, "pages")) pages = uint_list_param(view, "pages");
  const bool adjust = view.flag("adjustLayout").value_or(false);
  const std::optional<std::uint64_t> parent = view.integer<std::uint64_t>("parent");
  // A margins object lacking a side, or margins of another kind, refuse the
  // command rather than leave the margins as they were without a word.
  const std::optional<doc::Margins> margins = engine::read_margins_param(view, "margins");
  return apply_layout_margins_and_columns(engine, pages, parent, adjust, view, margins);
}

namespace {

// The first section starts its page numbers at `n` (a section at the
// first page made where there is none).
void set_start_page_number(doc::Document& edited, std::uint64_t n) {
  auto at_first = [](const doc::Section& s) { return s.start == 0; };
  if (std::ranges::none_of(edited.sections, at_first)) edited.sections.insert(edited.sections.begin(), doc::Section{});
  auto first = std::ranges::find_if(edited.sections, at_first);
  first->start_number =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, static_cast<std::uint64_t>(engine::kMaxPageNumber)));
}

// The document given `wanted` pages: pages added after the last (with its
// parent), or the last pages deleted.
Result<void, CommandError> set_page_count(doc::Document& edited, std::uint64_t wanted) {
  const std::size_t t = doc::total_pages(edited);
  if (t < wanted) {
    std::optional<std::uint64_t> after, parent;
    if (t > 0) {
      after = t - 1;
      parent = doc::page_at(edited, t - 1)->parent;
    }
    if (auto done = doc::insert_pages(edited, after, wanted - t, parent); !done)
      return fail(from_doc(done.error()));
  } else if (wanted < t) {
    std::vector<std::uint64_t> doomed;
    for (std::uint64_t i = wanted; i < t; ++i) doomed.push_back(i);
    if (auto done = doc::delete_pages(edited, doomed); !done) return fail(from_doc(done.error()));
  }
  return {};
}

// Every page of the document and its parents made the document's page
// size; objects stay on their pages at their place from the top left,
// unless the layout is adjusted (the margin boxes carry them then).
void resize_pages(doc::Document& edited, bool adjust) {
  const doc::DocSettings& st = edited.settings;
  for (auto* list : {&edited.spreads, &edited.parents})
    for (doc::SpreadHandle& handle : *list) {
      doc::Spread& spread = handle.mut();
      std::vector<double> old_x, old_width;
      for (doc::Page& page : spread.pages) {
        old_x.push_back(page.x);
        old_width.push_back(page.width);
        page.width = st.page_width;
        page.height = st.page_height;
      }
      doc::layout_page_positions(spread.pages);
      // Objects stay on their pages, at their place from the top left;
      // with the layout adjusted the margin boxes carry them instead.
      if (!adjust) carry_items_with_pages(spread, old_x, old_width);
    }
}

// The liquid layout rules of the pages that had one, applied after a
// resize. Repagination may move a page into another spread, carrying its
// objects along: the page is found again by its id, and its old box
// stands where the page's top left corner stands now.
void apply_liquid_rules(doc::Document& edited, const std::vector<LiquidPage>& liquid) {
  for (const LiquidPage& record : liquid) {
    auto pos = find_page_by_id(edited, record.id);
    if (!pos) continue;
    const double x = edited.spreads[pos->first]->pages[pos->second].x;
    apply_liquid_rule_after_resize(edited, pos->first, pos->second, {x, 0, x + record.width, record.height});
  }
}

// What "layout.documentSetup" was given, read and checked; what is none
// stays as it is.
struct DocumentSetup {
  std::optional<doc::PageInsets> bleed, slug;
  std::optional<doc::Intent> intent;
  std::optional<bool> right_to_left;
  std::optional<std::uint64_t> pages;
  std::optional<double> width, height;
  bool adjust = false;
};

// The settings, the page count and the page size change in this order;
// with `adjust` the objects follow their pages' margins, else the pages'
// liquid rules refit them.
CommandResult apply_layout_document_setup(Engine& engine, const engine::DeclaredView& view,
                                          const DocumentSetup& setup) {
  constexpr std::string_view kId = "layout.documentSetup";
  return edit_active_pages(engine, kId, [&](doc::Document& edited) -> CommandResult {
    std::vector<engine::PageMarginBox> before;
    if (setup.adjust) before = engine::page_margin_boxes(edited);
    doc::DocSettings& st = edited.settings;
    const doc::DocSettings settings_were = st;
    const std::vector<doc::Section> sections_were = edited.sections;
    const std::size_t pages_were = doc::total_pages(edited);
    if (auto b = view.flag("facingPages")) st.facing_pages = *b;
    if (setup.right_to_left) st.right_to_left_binding = *setup.right_to_left;
    if (setup.bleed) st.bleed = *setup.bleed;
    if (setup.slug) st.slug = *setup.slug;
    if (setup.intent) st.intent = *setup.intent;
    // 0 numbers from 1.
    if (auto n = view.integer<std::uint64_t>("startPage")) set_start_page_number(edited, *n);
    if (setup.pages)
      if (auto done = set_page_count(edited, *setup.pages); !done) return fail(done.error());
    const std::vector<LiquidPage> liquid = setup.adjust ? std::vector<LiquidPage>{} : liquid_page_rects(edited);
    if (setup.width || setup.height) {
      st.page_width = setup.width.value_or(st.page_width);
      st.page_height = setup.height.value_or(st.page_height);
      resize_pages(edited, setup.adjust);
    }
    // The spreads are laid out again only where the pages moved: a value
    // given again (a bleed of 9 points twice) leaves the spreads and
    // their ids as they were, and the command changes nothing.
    if (st.facing_pages != settings_were.facing_pages ||
        st.right_to_left_binding != settings_were.right_to_left_binding || edited.sections != sections_were ||
        doc::total_pages(edited) != pages_were || st.page_width != settings_were.page_width ||
        st.page_height != settings_were.page_height)
      doc::repaginate_spreads(edited);
    if (setup.adjust) {
      follow_margin_changes(edited, before);
    } else {
      apply_liquid_rules(edited, liquid);
    }
    return document_setup_json(edited);
  });
}

}  // namespace

CommandResult cmd_document_setup(Engine& engine, const engine::DeclaredView& view) {
  // No member given: a query that changes nothing.
  if (std::ranges::none_of(kDocumentSetup.members, [&](const engine::ParamDecl& d) { return view.has(d.name); })) {
    auto slot = engine::get_active_document_slot(engine);
    if (!slot) return fail(slot.error());
    return document_setup_json(*(*slot)->document);
  }
  const std::optional<doc::PageInsets> bleed = read_insets(view, "bleed");
  const std::optional<doc::PageInsets> slug = read_insets(view, "slug");
  // An intent or a binding that does not read is refused by name, never
  // taken as the default.
  const std::optional<doc::Intent> intent = engine::read_record_param<doc::Intent>(view, "intent");
  std::optional<bool> right_to_left;
  if (std::optional<std::string> binding = string_param(view, "binding")) right_to_left = *binding == "rightToLeft";
  std::optional<std::uint64_t> wanted_pages;
  if (auto n = uint_param(view, "pages")) wanted_pages = *n == 0 ? 1 : std::min(*n, kMaxInsertPages);
  const bool adjust = view.flag("adjustLayout").value_or(false);
  // Page sides stay in the range a new document accepts; a size of zero
  // or below would leave the objects nowhere to be fitted to.
  const std::optional<double> width = view.number("width"), height = view.number("height");
  const DocumentSetup setup{bleed, slug, intent, right_to_left, wanted_pages, width, height, adjust};
  return apply_layout_document_setup(engine, view, setup);
}

}  // namespace qw::commands
